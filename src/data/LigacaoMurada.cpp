/*
 * Opens the restricted session in which statements from layouts and user queries read one
 * company's database. On MySQL it logs in with a separate account, takes the company's reading
 * role, enters the database, and then checks which databases it can see before handing the
 * connection out; the order matters, because each step depends on the rights gained in the one
 * before. Views that read with their maker's rights are converted last, through a short-lived
 * connection under the program's own account. On other databases the company's connection itself
 * is returned. LigacaoMurada ties the opened connection to an object's lifetime.
 */
#include "data/LigacaoMurada.h"

#include "base/ModMain.h"
#include "data/Dialecto.h"
#include "data/DialectoErros.h"
#include "data/DialectoDdl.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace ModBD {

namespace {

const QString kManual = QString::fromUtf8("(veja \"As contas do servidor\" no manual de instalação)");

// The fixed opening ends in the middle of a sentence, so texto has to be a clause that continues
// it and brings its own full stop.
Resultado recusa(const QString& texto)
{
    return Resultado::recusada(QString::fromUtf8("Por segurança, as instruções dos formatos e as consultas só correm com "
                                                 "acesso à empresa aberta, e ")
                                   + texto,
                               Prompt::tituloPrograma(), Prompt::Icone::Critico);
}

// Whether the walled session may see the database: the server's own, the main database and
// every other company's (and their staging databases) are not for it.
bool baseAlheia(const QString& vista, int codigo)
{
    static const QStringList doServidor{QStringLiteral("mysql"), QStringLiteral("performance_schema"), QStringLiteral("sys")};
    if (doServidor.contains(vista, Qt::CaseInsensitive) || vista.compare(nomeBDPrincipal(), Qt::CaseInsensitive) == 0)
        return true;
    // Looser than the pattern in empresaDaBase on purpose of the test below: a name that begins
    // like a company's but does not parse as one is refused. For company 3, vrel3 and vrel3_r1a
    // pass, while vrel4, vrel3x and VREL3 do not.
    static const QRegularExpression deEmpresa(QStringLiteral("^vrel[0-9]"), QRegularExpression::CaseInsensitiveOption);
    if (!deEmpresa.match(vista).hasMatch())
        return false;
    const std::optional<int> dela = empresaDaBase(vista);
    return !dela || *dela != codigo;
}

// The company's views that read with their maker's rights, made to read with their reader's:
// the same statement, under the program's own account (a connection of its own beside empresa).
Resultado vistasComDireitosDeQuemLe(const QSqlDatabase& empresa, const QStringList& vistas, const QString& nome)
{
    // Declared outside the block below, so that the database handle and the queries inside it are
    // gone before this object removes the connection; Qt requires that no handle is still in use
    // at removal.
    const LigacaoTemporaria ligacao(nome + QStringLiteral("-vistas"));
    Resultado r;
    {
        QSqlDatabase bd = QSqlDatabase::cloneDatabase(empresa, ligacao.nome());
        if (!bd.open()) {
            r = Resultado::falha(Dialecto::erroLigacaoPerdida(bd.lastError(), TipoBD::MySQL)
                                     ? textoServidorInacessivel(bd)
                                     : QString::fromUtf8("Não foi possível abrir a base de dados da empresa para rever as suas "
                                                         "consultas."));
        }
        for (const QString& v : vistas) {
            // Ends the loop after a failed open as well as after the first view that could not be
            // changed. Views changed before that stay changed, since MySQL commits each ALTER VIEW
            // by itself.
            if (!r)
                break;
            QSqlQuery q(bd);
            QString definicao;
            if (corre(q, QStringLiteral("SELECT VIEW_DEFINITION FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() "
                                        "AND TABLE_NAME = ?"),
                      {v})
                && q.next())
                definicao = q.value(0).toString();
            q.finish();
            // MySQL has no statement that changes only a view's security, so the view is altered
            // with its own definition read back. An empty definition means that it could not be
            // read, and is refused rather than used.
            if (definicao.isEmpty()
                || !corre(q, QStringLiteral("ALTER SQL SECURITY INVOKER VIEW ") + Dialecto::citaNomeLido(TipoBD::MySQL, v)
                                 + QStringLiteral(" AS ") + definicao,
                          {})) {
                qWarning("consultas: %s: %s", qPrintable(v), qPrintable(q.lastError().text()));
                r = recusa(QString::fromUtf8("a consulta %1 da empresa lê com os direitos de quem a fez (foi gravada por uma "
                                             "versão anterior do programa, ou fora dele) e não foi possível mudá-la para ler "
                                             "só com os de quem a lê: grave-a de novo, ou apague-a, na janela das consultas.")
                               .arg(v));
            }
        }
    }
    return r;
}

} // namespace

// Gives the bare name; it has to be quoted before it goes into SET ROLE, and has to match the role
// the administrator's procedure creates.
QString papelLeitura(int codigo)
{
    return QStringLiteral("vrel%1_leitura").arg(codigo);
}

std::optional<int> empresaDaBase(const QString& base)
{
    // At most nine digits, so the number always fits an int. For example, vrel12 and vrel12_r0a
    // both give 12, while vrel12_leitura gives nothing.
    static const QRegularExpression nome(QStringLiteral("^vrel([0-9]{1,9})(?:_r[0-9a-z]+)?$"));
    const QRegularExpressionMatch m = nome.match(base);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

ResultadoDe<QSqlDatabase> abreLigacaoMurada(const QSqlDatabase& empresa, const QString& nome)
{
    if (Dialecto::tipoDe(empresa) != TipoBD::MySQL)
        return empresa;
    const ModMain::Contexto& c = ModMain::ctx();
    // Without an account of its own the statement is refused; it never falls back to the company's
    // connection on MySQL.
    if (c.sUtilFormatosMySQL.isEmpty())
        return recusa(QString::fromUtf8("o ficheiro de configuração (tivorn.ini) não indica a conta do servidor que o faz "
                                        "(LAYOUTMYSQLUSER e LAYOUTMYSQLPASSWORD) %1.")
                          .arg(kManual));
    const QString base = empresa.databaseName();
    const std::optional<int> codigo = empresaDaBase(base);
    if (!codigo)
        return recusa(QString::fromUtf8("a base de dados %1 não é a de uma empresa.").arg(base));

    // No database yet: the account may open none before it takes the company's role.
    QSqlDatabase bd = QSqlDatabase::cloneDatabase(empresa, nome);
    // Only the clone's settings change, before it is opened; empresa keeps its own account and
    // stays connected.
    bd.setUserName(c.sUtilFormatosMySQL);
    bd.setPassword(c.sPassFormatosMySQL);
    bd.setDatabaseName(QString());
    if (!bd.open())
        return Resultado::falha(Dialecto::erroLigacaoPerdida(bd.lastError(), TipoBD::MySQL)
                                    ? textoServidorInacessivel(bd)
                                    : QString::fromUtf8("Não foi possível entrar no servidor com a conta dos formatos (%1): %2")
                                          .arg(c.sUtilFormatosMySQL, bd.lastError().databaseText()));
    const QString papel = Dialecto::citaNomeLido(TipoBD::MySQL, papelLeitura(*codigo));
    QSqlQuery q(bd);
    // On most calls the role exists and this is enough. A failure of any kind leads to the
    // procedure call, and the second SET ROLE then decides: being granted a role does not make it
    // active in a session that is already open.
    if (!corre(q, QStringLiteral("SET ROLE ") + papel, {})) {
        // The company's role is made, or given to the account, the first time.
        if (!corre(q, QStringLiteral("CALL %1(?)").arg(kProcedimentoPapel), {*codigo})) {
            qWarning("formatos: %s", qPrintable(q.lastError().text()));
            return recusa(QString::fromUtf8("o servidor não dá à conta dos formatos (%1) o acesso de leitura da empresa: o "
                                            "administrador do servidor deve criar o procedimento %2 e deixar a conta "
                                            "executá-lo %3.")
                              .arg(c.sUtilFormatosMySQL, kProcedimentoPapel, kManual));
        }
        if (!corre(q, QStringLiteral("SET ROLE ") + papel, {})) {
            qWarning("formatos: %s", qPrintable(q.lastError().text()));
            return recusa(QString::fromUtf8("a conta dos formatos (%1) não pode tomar o papel %2 %3.")
                              .arg(c.sUtilFormatosMySQL, papelLeitura(*codigo), kManual));
        }
    }
    // Has to follow SET ROLE, as the right to enter the database comes from the role.
    if (!corre(q, QStringLiteral("USE ") + Dialecto::citaNomeLido(TipoBD::MySQL, base), {}))
        return Resultado::falha(Dialecto::erroLigacaoPerdida(q.lastError(), TipoBD::MySQL)
                                    ? textoServidorInacessivel(bd)
                                    : QString::fromUtf8("A conta dos formatos (%1) não consegue abrir a base de dados %2.")
                                          .arg(c.sUtilFormatosMySQL, base));
    // What the session can reach, and the company's views that read with their maker's rights.
    QStringList definidas;
    // One query brings both lists, told apart by the second column: 0 for a database, 1 for a
    // view. MySQL shows a session only the databases it holds some right on, so the first list is
    // what this account can reach with the role active.
    if (!corre(q, QStringLiteral("SELECT SCHEMA_NAME, 0 FROM information_schema.SCHEMATA UNION ALL "
                                 "SELECT TABLE_NAME, 1 FROM information_schema.VIEWS WHERE TABLE_SCHEMA = DATABASE() "
                                 "AND SECURITY_TYPE = 'DEFINER'"),
               {}))
        return Resultado::falha(Dialecto::erroLigacaoPerdida(q.lastError(), TipoBD::MySQL)
                                    ? textoServidorInacessivel(bd)
                                    : QString::fromUtf8("Não foi possível ler o que a conta dos formatos (%1) alcança no servidor.")
                                          .arg(c.sUtilFormatosMySQL));
    while (q.next()) {
        const QString n = q.value(0).toString();
        if (q.value(1).toInt() == 1)
            definidas << n;
        else if (baseAlheia(n, *codigo))
            return recusa(QString::fromUtf8("o servidor deixa a conta dos formatos (%1) ler a base de dados %2, que não é a "
                                            "desta empresa: o administrador do servidor deve retirar-lhe esse direito %3.")
                              .arg(c.sUtilFormatosMySQL, n, kManual));
    }
    q.finish();
    // Done only once the whole list has been read without a refusal, so no view is altered for a
    // session that is going to be rejected.
    if (!definidas.isEmpty())
        if (Resultado r = vistasComDireitosDeQuemLe(empresa, definidas, nome); !r)
            return r;
    return bd;
}

LigacaoMurada::LigacaoMurada(const QSqlDatabase& empresa)
{
    QString nome;
    // Outside MySQL the name stays empty and m_propria unset, so the destructor removes nothing
    // and the company's connection stays registered.
    if (Dialecto::tipoDe(empresa) == TipoBD::MySQL)
        nome = m_propria.emplace(QStringLiteral("ovintra-murada")).nome();
    ResultadoDe<QSqlDatabase> aberta = abreLigacaoMurada(empresa, nome);
    // On a refusal m_bd remains an invalid QSqlDatabase, so callers have to look at estado()
    // before using bd().
    if (aberta)
        m_bd = *aberta;
    else
        m_estado = aberta;
}

// Members are destroyed in reverse order of declaration: m_bd lets go of the connection before
// m_propria removes it. Copies obtained from bd() have to be gone by then too.
LigacaoMurada::~LigacaoMurada() = default;

} // namespace ModBD
