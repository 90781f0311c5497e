// A second desk on the open company: its own connection to the company's database, opened as
// the program opens the company's (ModBD::preparaLigacao on the company of the working context,
// then Dialecto::preparaSessao: the same file, server and login, the same lock wait), under the
// Qt connection name given. It is made, used and gone in the thread that uses it; when it goes
// the connection is closed and removed. A connection that cannot be opened is not open, and
// erro() says why (the current test is not failed: a desk may run in a thread of its own).
//
//   testsupport::OutraSecretaria outra(QStringLiteral("outra"));
//   QVERIFY2(outra.aberta(), qPrintable(outra.erro()));
//   OVINTRA_EXECUTA(outra.bd(), QStringLiteral("BEGIN IMMEDIATE"));
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace testsupport {

class OutraSecretaria {
public:
    explicit OutraSecretaria(const QString& nome);
    ~OutraSecretaria();
    OutraSecretaria(const OutraSecretaria&) = delete;
    OutraSecretaria& operator=(const OutraSecretaria&) = delete;

    QSqlDatabase bd() const { return m_bd; }
    bool aberta() const { return m_bd.isOpen() && m_erro.isEmpty(); }
    const QString& erro() const { return m_erro; }

private:
    QString m_nome;
    QSqlDatabase m_bd;
    QString m_erro;
};

} // namespace testsupport
