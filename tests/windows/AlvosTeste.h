// Stand-in calling windows for the search dialogs: a window of a given name with the controls
// a caller code reads and writes (a combo for a name starting with "Cmb"/"cmb", a label for
// "lab", a line edit otherwise), which records every write it receives, with the working
// context's bCarregando at that moment, and every reaction.
#pragma once

#include "base/ModMain.h"
#include "windows/Chamadores.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace testealvos {

struct Escrita {
    QString campo;
    QString valor;
    bool carregando = false;
    bool operator==(const Escrita&) const = default;
};

inline char* toString(const Escrita& e)
{
    return qstrdup(qPrintable(QStringLiteral("%1=%2%3").arg(e.campo, e.valor, e.carregando ? QStringLiteral(" (carregando)") : QString())));
}

class AlvoFalso : public QWidget, public Janelas::CamposPesquisa {
public:
    // The combos list the types "CLI", "FOR" and "F" (the document types' combo the codes 501
    // and 502 as item data) and show tipo.
    AlvoFalso(const QString& nome, const QStringList& campos, const QString& tipo = QStringLiteral("FOR"))
    {
        setObjectName(nome);
        for (const QString& c : campos)
            acrescenta(c, tipo);
    }

    QWidget* acrescenta(const QString& campo, const QString& tipo = QStringLiteral("FOR"))
    {
        QWidget* w = nullptr;
        if (campo.startsWith(QLatin1String("cmb"), Qt::CaseInsensitive)) {
            auto* c = new QComboBox(this);
            if (campo == QLatin1String("CmbTipDoc")) {
                c->addItem(QStringLiteral("(T1 ) Tipo 501"), 501);
                c->addItem(QStringLiteral("(T2 ) Tipo 502"), 502);
            } else {
                c->addItems({QStringLiteral("CLI"), QStringLiteral("FOR"), QStringLiteral("F")});
                c->setCurrentText(tipo);
            }
            w = c;
        } else if (campo.startsWith(QLatin1String("lab"))) {
            w = new QLabel(this);
        } else {
            w = new QLineEdit(this);
        }
        w->setObjectName(campo);
        registaCampo(campo, w);
        return w;
    }

    // A control of another window that this one answers for (the entries list's type).
    void acrescentaDe(const QString& janela, const QString& campo, QWidget* controlo)
    {
        registaCampoDe(janela, campo, controlo);
    }

    bool escreveCampo(const QString& campo, const QVariant& valor) override
    {
        escritas << Escrita{campo, valor.toString(), ModMain::ctx().bCarregando};
        return CamposPesquisa::escreveCampo(campo, valor);
    }

    void escolhaEscrita(qint16 codigo) override { reaccoes << codigo; }

    QString texto(const QString& campo) const
    {
        const QVariant v = leCampo(QString(), campo, false);
        return v.toString();
    }

    QList<Escrita> escritas;
    QList<qint16> reaccoes;
};

} // namespace testealvos
