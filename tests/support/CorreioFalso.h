// A mail service for tests: records every message handed to it, and fails on request.
#pragma once

#include "platform/Correio.h"

#include <QList>

namespace testsupport {

class CorreioFalso final : public Correio::Servico {
public:
    CorreioFalso() : m_instalacao(*this) {}

    QList<Correio::Mensagem> mensagens;
    QString falha;   // non-empty: every send fails with this reason

    bool envia(const Correio::Mensagem& m, QString* erro) override
    {
        if (!falha.isEmpty()) {
            if (erro)
                *erro = falha;
            return false;
        }
        mensagens << m;
        return true;
    }

private:
    Correio::Instalacao m_instalacao;
};

} // namespace testsupport
