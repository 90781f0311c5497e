// A script object for report tests: answers each call from a table of keys and records
// the calls in order.
#pragma once

#include "platform/relatorios/MotorRelatorio.h"

#include <QHash>
#include <QStringList>

namespace testsupport {

class ScriptFalso final : public Relatorios::ObjectoScript {
public:
    QHash<QString, QVariant> campo, campoC, campoX, campoOL;   // keys upper-cased
    QStringList chamadas;                                      // "Campo:KEY", ...

    QVariant Campo(const QString& chave) override { return responde(QStringLiteral("Campo"), campo, chave); }
    QVariant CampoC(const QString& nome, const QVariant&) override
    {
        return responde(QStringLiteral("CampoC"), campoC, nome);
    }
    QVariant CampoX(const QString& nome) override { return responde(QStringLiteral("CampoX"), campoX, nome); }
    QVariant CampoOL(const QString& nome) override { return responde(QStringLiteral("CampoOL"), campoOL, nome); }

private:
    QVariant responde(const QString& membro, const QHash<QString, QVariant>& tabela, const QString& chave)
    {
        chamadas << membro + QLatin1Char(':') + chave;
        return tabela.value(chave.toUpper(), QString());
    }
};

} // namespace testsupport
