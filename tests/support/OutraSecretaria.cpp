/*
 * Opens a second connection to the working company's database, keeps the reason of a failure as
 * text, and unregisters the connection on destruction.
 */
#include "support/OutraSecretaria.h"

#include "base/ModMain.h"
#include "data/Dialecto.h"
#include "data/DialectoExecucao.h"
#include "data/ModBD.h"

#include <QSqlError>

namespace testsupport {

OutraSecretaria::OutraSecretaria(const QString& nome)
    : m_nome(nome)
{
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(nome, ModBD::nomeBDEmpresa(ModMain::ctx().iCodEmpresa));
    if (!db) {
        m_erro = db.mensagem;
        return;
    }
    m_bd = *db;
    if (!m_bd.open())
        m_erro = m_bd.lastError().text();
    else if (!Dialecto::preparaSessao(m_bd))
        m_erro = QStringLiteral("the session settings could not be made");
}

OutraSecretaria::~OutraSecretaria()
{
    if (m_bd.isValid())
        m_bd.close();
    // removeDatabase wants no QSqlDatabase copy left in use, so the member lets go of its own
    // first.
    m_bd = QSqlDatabase();
    if (QSqlDatabase::contains(m_nome))
        QSqlDatabase::removeDatabase(m_nome);
}

} // namespace testsupport
