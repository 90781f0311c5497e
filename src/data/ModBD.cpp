#include "data/ModBD.h"
#include "data/regras/DocumentoMostrado.h"

#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoLeituraCausal.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/empresa/AberturaEmpresa.h"
#include "base/Dinheiro.h"
#include "base/FicheirosPrivados.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <cstdlib>

namespace ModBD {

using Dialecto::TipoBD;
using ModMain::ctx;

LigacaoTemporaria::LigacaoTemporaria(const QString& prefixo)
    : m_nome(prefixo + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128))
{
}

LigacaoTemporaria::~LigacaoTemporaria()
{
    if (QSqlDatabase::contains(m_nome)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_nome, false);
            esqueceLigacao(db.driver());
            db.close();
        }
        QSqlDatabase::removeDatabase(m_nome);
    }
}

namespace {

// The kind of the configuration when this module can open it.
std::optional<TipoBD> tipoSuportado(QString* erro)
{
    const QString k = ModMain::tipoBD();
    if (k == QLatin1String("ACCESS"))
        return TipoBD::SQLite;
    if (k == QLatin1String("ODBC"))
        return TipoBD::MySQL;
    if (k == QLatin1String("SQL"))
        return TipoBD::SQLServer;
    if (erro)
        *erro = QStringLiteral("Tipo de base de dados não suportado: ") + ctx().sConnect;
    return std::nullopt;
}

// A server name as the configuration gives it: a host name or address, with a SQL Server
// instance after a backslash. Anything else could change the ODBC connection string.
bool servidorValido(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9._-]+(\\\\[A-Za-z0-9_$-]+)?$"));
    return re.match(s).hasMatch();
}

QString textoErro(const QSqlError& e)
{
    const QString t = e.text().trimmed();
    return t.isEmpty() ? QStringLiteral("Erro desconhecido") : t;
}

void removeLigacao(const QString& nome)
{
    if (!QSqlDatabase::contains(nome))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(nome, false);
        esqueceLigacao(db.driver());
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// Creates a database: the SQLite file under a temporary name, moved into place when complete;
// on a server the database (when missing) and its tables.
Resultado criaBD(const QString& base, const QString& ficheiro, const std::function<Resultado(QSqlDatabase)>& criaEsquema)
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return Resultado::falha(e);
    if (*tipo == TipoBD::SQLite) {
        if (QFileInfo::exists(ficheiro))
            return Resultado::falha(QStringLiteral("A base de dados já existe: ") + ficheiro);
        const QString temporario = ficheiro + QStringLiteral(".novo");
        QFile::remove(temporario);
        Resultado r;
        // The file is its owner's only, and so are the log files SQLite makes beside it.
        if (!FicheirosPrivados::criaVazio(temporario))
            return Resultado::falha(QStringLiteral("Não foi possível criar o ficheiro ") + ficheiro);
        {
            LigacaoTemporaria l(QStringLiteral("cria"));
            QSqlDatabase db = QSqlDatabase::addDatabase(Dialecto::driverDe(TipoBD::SQLite), l.nome());
            db.setDatabaseName(temporario);
            if (!db.open())
                r = falhaDe(db.lastError(), db, textoErro(db.lastError()));
            else if (!Dialecto::preparaSessao(db))
                r = Resultado::falha(QStringLiteral("Não foi possível preparar a base de dados ") + ficheiro);
            else
                r = criaEsquema(db);
            db.close();
        }
        if (r && !QFile::rename(temporario, ficheiro))
            r = Resultado::falha(QStringLiteral("Não foi possível criar o ficheiro ") + ficheiro);
        if (!r)
            QFile::remove(temporario);
        return r;
    }

    // Server: the database itself, then its tables. A database this call made is dropped again
    // when its tables cannot be made, so that no half schema is left behind.
    LigacaoTemporaria ls(QStringLiteral("cria_servidor"));
    ResultadoDe<QSqlDatabase> srv = preparaLigacao(ls.nome(), QString());
    if (!srv)
        return srv;
    if (!srv->open())
        return falhaDe(srv->lastError(), *srv, textoErro(srv->lastError()));
    bool criada = false;
    {
        QSqlQuery q(*srv);
        criada = ModBD::corre(q, Dialecto::sqlCriaBase(*tipo, base), {});
        if (!criada && !Dialecto::erroJaExiste(q.lastError(), *tipo))
            return falhaDe(q.lastError(), *srv, textoErro(q.lastError()));
    }
    Resultado r;
    {
        LigacaoTemporaria l(QStringLiteral("cria"));
        ResultadoDe<QSqlDatabase> db = preparaLigacao(l.nome(), base);
        if (!db)
            r = db;
        else if (!db->open())
            r = falhaDe(db->lastError(), *db, textoErro(db->lastError()));
        else
            r = tabelas(*db).comValor([&](const QStringList& t) {
                return t.isEmpty() ? criaEsquema(*db) : Resultado::falha(QStringLiteral("A base de dados já existe: ") + base);
            });
    }
    if (!r && criada) {
        QSqlQuery q(*srv);
        ModBD::corre(q, Dialecto::sqlApagaBase(*tipo, base), {});
    }
    return r;
}

struct Moedas {
    quint8 euro = 0, escudo = 0, activa = 0;
    double cambio = 0;
    bool definidas = false;
};

// A currency code read as the number of its text; false when it does not fit a byte.
bool codigoMoeda(const QVariant& v, quint8& destino, QString* erro)
{
    const QString t = v.isNull() ? QString() : v.toString().trimmed();
    const double n = t.isEmpty() ? 0 : t.toDouble();
    if (n < 0 || n > 255) {
        *erro = QStringLiteral("Código de moeda fora dos limites: ") + t;
        return false;
    }
    destino = static_cast<quint8>(n);
    return true;
}

// Whether a database the server said it lacks exists: on a node of a Galera cluster (as the
// main database's connection knows its server), read through that connection once the node has
// applied what the cluster committed; elsewhere the server's answer stands.
enum class Existencia { Existe, NaoExiste, PorSaber };
Existencia baseNoCluster(const QString& base)
{
    QSqlDatabase principal = bdPrincipal();
    if (!principal.isOpen() || Dialecto::tipoDe(principal) != TipoBD::MySQL || !ligacaoEmCluster(principal.driver()))
        return Existencia::NaoExiste;
    const Dialecto::LeituraCausal causal(principal);
    QSqlQuery q(principal);
    if (!causal.falha()
        || !corre(q, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?"), {base})
        || !q.next()) {
        qWarning("empresa: %s", qPrintable(q.lastError().text()));
        return Existencia::PorSaber;
    }
    return q.value(0).toLongLong() > 0 ? Existencia::Existe : Existencia::NaoExiste;
}

bool leMoedas(QSqlDatabase db, Moedas& m, QString* erro)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("SELECT vrelmda.EURO_MDA, vrelmda.EURO_ESC, vrelmda.EURO_ACT, vrelmoe.MOEDAS_CAMB "
                               "FROM vrelmda LEFT OUTER JOIN vrelmoe ON vrelmda.EURO_ACT = vrelmoe.MOEDAS_COD"), {})) {
        // A table the company lost since it was opened, or a file damaged, is told in
        // Portuguese, with what to do.
        const int codigo = q.lastError().nativeErrorCode().toInt() & 0xff;
        if (Dialecto::tipoDe(db) == TipoBD::SQLite && (codigo == 11 || codigo == 26)) {   // SQLITE_CORRUPT, SQLITE_NOTADB
            qWarning("empresa: %s", qPrintable(q.lastError().text()));
            *erro = Empresas::textoBaseDanificada();
        } else {
            *erro = q.lastError().text().trimmed().isEmpty() ? textoErro(q.lastError()) : falhaCompletaDe(q, db).mensagem;
        }
        return false;
    }
    if (!q.next())
        return true;
    if (!codigoMoeda(q.value(0), m.euro, erro) || !codigoMoeda(q.value(1), m.escudo, erro)
        || !codigoMoeda(q.value(2), m.activa, erro))
        return false;
    m.cambio = q.value(3).isNull() ? 0 : q.value(3).toDouble();
    m.definidas = true;
    return true;
}

} // namespace

// ---- Names and connection parameters -------------------------------------------------------

QString nomeBDPrincipal() { return QStringLiteral("tivorn"); }
QString nomeBDEmpresa(int codEmpresa) { return QStringLiteral("vrel") + QString::number(codEmpresa); }

QString ficheiroBDPrincipal()
{
    return QDir(ctx().sDataDir).filePath(nomeBDPrincipal() + QStringLiteral(".db"));
}

QString ficheiroBDEmpresa(int codEmpresa)
{
    return QDir(ctx().sDataDir).filePath(nomeBDEmpresa(codEmpresa) + QStringLiteral(".db"));
}

QString opcoesLigacaoServidor(bool sqlServer, Espera espera)
{
    const int resposta = espera == Espera::Administracao ? kEsperaAdministracaoSegundos : kEsperaRespostaSegundos;
    if (sqlServer)
        return QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2").arg(kEsperaLigacaoSegundos).arg(resposta);
    return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1;MYSQL_OPT_READ_TIMEOUT=%2;MYSQL_OPT_WRITE_TIMEOUT=%2")
        .arg(kEsperaLigacaoSegundos)
        .arg(resposta);
}

ResultadoDe<QSqlDatabase> preparaLigacao(const QString& conexao, const QString& base, Espera espera)
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return Resultado::falha(e);
    const auto& c = ctx();
    if (*tipo != TipoBD::SQLite && !servidorValido(c.sODBCPCS))
        return Resultado::falha(QStringLiteral("Nome de servidor inválido: ") + c.sODBCPCS);
    if (!base.isEmpty() && !Dialecto::identificadorValido(base))
        return Resultado::falha(QStringLiteral("Nome de base de dados inválido: ") + base);
    const QString driver = Dialecto::driverDe(*tipo);
    if (QSqlDatabase::contains(conexao)) {
        QSqlDatabase antiga = QSqlDatabase::database(conexao, false);
        antiga.close();
        if (antiga.driverName() != driver) {
            antiga = QSqlDatabase();
            QSqlDatabase::removeDatabase(conexao);
        }
    }
    QSqlDatabase db = QSqlDatabase::contains(conexao) ? QSqlDatabase::database(conexao, false)
                                                      : QSqlDatabase::addDatabase(driver, conexao);
    switch (*tipo) {
    case TipoBD::SQLite:
        db.setDatabaseName(QDir(c.sDataDir).filePath(base + QStringLiteral(".db")));
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Dialecto::kEsperaBloqueioMs));
        break;
    case TipoBD::MySQL:
        db.setHostName(c.sODBCPCS);
        if (c.iPortaServidor > 0)
            db.setPort(c.iPortaServidor);
        db.setDatabaseName(base);
        db.setUserName(c.sUtilMySQL);
        db.setPassword(c.sPassMySQL);
        db.setConnectOptions(opcoesLigacaoServidor(false, espera));
        break;
    case TipoBD::SQLServer: {
        // FreeTDS through ODBC: the connection string names only the driver, the server and the
        // database; the credentials go through the driver's setters.
        QString s = QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;TDS_Version=7.4;ClientCharset=UTF-8")
                        .arg(c.sODBCPCS)
                        .arg(c.iPortaServidor > 0 ? c.iPortaServidor : 1433);
        if (!base.isEmpty())
            s += QStringLiteral(";DATABASE=") + base;
        db.setDatabaseName(s);
        db.setUserName(c.sUtilSQL);
        db.setPassword(c.sPassSQL);
        db.setConnectOptions(opcoesLigacaoServidor(true, espera));
        break;
    }
    }
    return db;
}

// ---- The shared connections ----------------------------------------------------------------

QString textoPrincipalEmFalta()
{
    const QString pasta = QDir::toNativeSeparators(QDir(ctx().sDataDir).absolutePath());
    QString t = QString::fromUtf8("A base de dados principal não foi encontrada na pasta de dados \"%1\".").arg(pasta);
    if (ctx().sDataDir.trimmed().isEmpty())
        t += QString::fromUtf8("\nO ficheiro de configuração não indica a pasta de dados (DataDir).");
    return t;
}

Resultado AbreBDPrincipal()
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return Resultado::falha(e);
    // A main database is made by the installation or the companion program, never here: a
    // configuration that names no data folder, or the wrong one, must not leave an empty main
    // database where the users and companies are looked for.
    if (*tipo == TipoBD::SQLite && !QFileInfo::exists(ficheiroBDPrincipal()))
        return Resultado::falha(textoPrincipalEmFalta());
    ResultadoDe<QSqlDatabase> db = preparaLigacao(QString::fromLatin1(ModMain::kCnPrincipal), nomeBDPrincipal());
    if (!db)
        return db;
    if (!db->open())
        return falhaDe(db->lastError(), *db, textoErro(db->lastError()));
    Dialecto::preparaSessao(*db);
    return {};
}

QSqlDatabase bdPrincipal()
{
    return QSqlDatabase::database(QString::fromLatin1(ModMain::kCnPrincipal), false);
}

bool empresaAberta()
{
    const QString n = QString::fromLatin1(ModMain::kCnEmpresa);
    if (!QSqlDatabase::contains(n))
        return false;
    // A company whose server went away stays the open one: its next statement opens the
    // connection again (SaudeLigacao), and nothing goes to the main database meanwhile.
    const QSqlDatabase db = QSqlDatabase::database(n, false);
    return db.isOpen() || ligacaoMarcadaPerdida(db.driver());
}

QSqlDatabase bdEmpresa()
{
    // With no company open, the company connection as it stands (closed, or none at all): a
    // statement on it fails, and nothing meant for a company reaches the main database.
    return QSqlDatabase::database(QString::fromLatin1(ModMain::kCnEmpresa), false);
}

std::optional<qint16> codigoEmpresaAberta()
{
    if (!empresaAberta())
        return std::nullopt;
    return Regras::empresaDaLigacao(bdEmpresa());
}

void fechaBDEmpresa()
{
    const QString n = QString::fromLatin1(ModMain::kCnEmpresa);
    if (QSqlDatabase::contains(n)) {
        QSqlDatabase db = QSqlDatabase::database(n, false);
        // Closed on purpose: never opened again by a statement.
        esqueceLigacao(db.driver());
        db.close();
    }
}

void reiniciaValoresEmpresa()
{
    auto& c = ctx();
    c.bExpPelmora = false;
    c.sPelmoraDir.clear();
    c.sBaseTesouraria.clear();
    c.vDataFecho.reset();
    c.sEmpNome.clear();
    c.sEmpEnd1.clear();
    c.sEmpEnd2.clear();
    c.sEmpEnd3.clear();
    c.sEmpContrib.clear();
    c.sEmpConserv.clear();
    c.lEmpConservN = 0;
    c.sEmpActP.clear();
    c.dblEmpCapSoc = 0;
    c.sEmpTelef1.clear();
    c.sEmpTelef2.clear();
    c.sEmpMovel.clear();
    c.sEmpFax.clear();
    c.sEmpEmail.clear();
    for (QString& v : c.sVias)
        v.clear();
    for (QString& o : c.sObservacoes)
        o.clear();
}

ResultadoAbertura AbreBDEmpresa(const OfertaCriacao& ofereceCriacao, const std::function<void()>& terminar)
{
    const qint16 cod = ctx().iCodEmpresa;
    const std::optional<qint16> anterior = codigoEmpresaAberta();
    auto falha = [&](const QString& descricao) {
        ResultadoAbertura r;
        static_cast<Resultado&>(r) = Resultado::falha(QStringLiteral("Erro ao aceder à base de dados\n") + descricao);
        if (anterior)
            ctx().iCodEmpresa = *anterior;
        return r;
    };

    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return falha(e);

    // A missing company file is offered for creation; declining ends the program.
    if (*tipo == TipoBD::SQLite && !QFileInfo::exists(ficheiroBDEmpresa(cod))) {
        if (!ofereceCriacao)
            return falha(QStringLiteral("A base de dados da empresa não existe: ") + ficheiroBDEmpresa(cod));
        // The company's name as the company list shows it; without the list (a print request
        // from the command line), from the main database.
        QString nomeEmpresa = ctx().sNomeEmpresa;
        if (nomeEmpresa.trimmed().isEmpty() && bdPrincipal().isOpen()) {
            QSqlQuery q(bdPrincipal());
            if (corre(q, QStringLiteral("SELECT EMPNOME FROM mainempresas WHERE EMPCOD = ?"), {cod}) && q.next())
                nomeEmpresa = q.value(0).toString();
        }
        if (!ofereceCriacao(cod, nomeEmpresa)) {
            if (terminar)
                terminar();
            else
                std::exit(0);
            ResultadoAbertura r = falha(QString());
            r.recusar({});   // nothing to show: the program ends
            return r;
        }
    }

    // The new database is tried on a connection of its own first, so that a failure leaves the
    // company that is open untouched.
    Moedas m;
    std::optional<bool> chavesGuid;
    {
        LigacaoTemporaria sonda(QStringLiteral("cnEmpresa_sonda"));
        ResultadoDe<QSqlDatabase> db = preparaLigacao(sonda.nome(), nomeBDEmpresa(cod));
        if (!db)
            return falha(db.mensagem);
        if (!db->open()) {
            // 1049: the server has no database of that name. A cluster node behind the others
            // may not have one another node made a moment ago: missing only when a read that
            // waits for the cluster does not find it either; found, it is opened again.
            const auto semBase = [](const QSqlDatabase& b) {
                return b.lastError().nativeErrorCode().trimmed() == QLatin1String("1049");
            };
            const auto porDisponivel = [&] {
                return falha(QString::fromUtf8("A base de dados da empresa %1 ainda não está disponível no servidor da base "
                                               "de dados. Tente de novo dentro de momentos.")
                                 .arg(cod));
            };
            if (semBase(*db)) {
                qWarning("empresa: %s", qPrintable(db->lastError().text()));
                switch (baseNoCluster(nomeBDEmpresa(cod))) {
                case Existencia::Existe:
                    if (db->open())
                        break;
                    // The cluster has it, but the node this connection reaches (another than
                    // the main database's, as behind a balancer) has not made it yet.
                    if (semBase(*db)) {
                        qWarning("empresa: %s", qPrintable(db->lastError().text()));
                        return porDisponivel();
                    }
                    return falha(textoErro(db->lastError()));
                case Existencia::PorSaber:
                    return porDisponivel();
                case Existencia::NaoExiste:
                    return falha(textoSemBaseNoServidor(cod));
                }
            } else {
                return falha(textoErro(db->lastError()));
            }
        }
        Dialecto::preparaSessao(*db);
        // Its tables are checked before any is read: a company that lacks one is refused saying
        // what to do, never with the engine's words about the table.
        const ResultadoDe<QStringList> falta = Empresas::tabelasEmFalta(*db);
        if (!falta)
            return falha(falta.mensagem);
        // A SQLite file that only lets the desk read it (the file, or its folder) is refused
        // here, named as such: nothing could be saved in it.
        if (const QString s = textoSoLeitura(*db); !s.isEmpty())
            return falha(s);
        if (!falta->isEmpty()) {
            ResultadoAbertura r = falha(QString());
            r.recusar({Empresas::textoTabelasEmFalta(*falta), QString(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
            // The same company, open before it lost them, is closed: nothing of it is read or
            // saved until it is put right.
            if (anterior && *anterior == cod) {
                db = ResultadoDe<QSqlDatabase>();
                fechaBDEmpresa();
            }
            return r;
        }
        if (!leMoedas(*db, m, &e))
            return falha(e);
        // The key form is the company's, as its tables have it: every desk writes the company's
        // keys in that form, whatever its configuration file says, so a company never holds
        // both. A database whose form cannot be read (its headers' table missing) is left to the
        // opening's check of its tables, which refuses it.
        if (const ResultadoDe<bool> g = Chaves::chavesGuidDaBase(*db))
            chavesGuid = *g;
        db->close();
    }

    const QString nome = QString::fromLatin1(ModMain::kCnEmpresa);
    ResultadoDe<QSqlDatabase> db = preparaLigacao(nome, nomeBDEmpresa(cod));
    if (!db || !db->open()) {
        const QString motivo = db ? textoErro(db->lastError()) : db.mensagem;
        if (anterior) {
            ResultadoDe<QSqlDatabase> volta = preparaLigacao(nome, nomeBDEmpresa(*anterior));
            if (volta && volta->open())
                Dialecto::preparaSessao(*volta);
        } else {
            removeLigacao(nome);
        }
        return falha(motivo);
    }
    Dialecto::preparaSessao(*db);

    reiniciaValoresEmpresa();
    auto& c = ctx();
    c.byMoedaEuro = m.euro;
    c.byMoedaEscudo = m.escudo;
    c.byMoedaActiva = m.activa;
    c.dblCambioActiva = m.cambio;
    if (chavesGuid)
        c.bUseGUID = *chavesGuid;
    ResultadoAbertura r;
    if (!m.definidas)
        r.avisoMoedas = QStringLiteral("ATENÇÃO! As moedas não estão definidas.\n"
                                       "Por favor defina as moedas em Ficheiros\\Tabelas\\Moedas.");
    return r;
}

Resultado recarregaMoedas(QSqlDatabase empresa)
{
    Moedas m;
    QString e;
    if (!leMoedas(empresa, m, &e))
        return Resultado::falha(e);
    if (!m.definidas)
        return {};
    auto& c = ctx();
    c.byMoedaEuro = m.euro;
    c.byMoedaEscudo = m.escudo;
    c.byMoedaActiva = m.activa;
    c.dblCambioActiva = m.cambio;
    return {};
}

// ---- Creating databases --------------------------------------------------------------------

Resultado criaBDPrincipal()
{
    return criaBD(nomeBDPrincipal(), ficheiroBDPrincipal(), [](QSqlDatabase db) { return Esquema::criaEsquemaPrincipal(db); });
}

namespace {

// A connection of a company's making on the server to the database named (empty: the server
// itself), opened with the program's session.
ResultadoDe<QSqlDatabase> abreCriacao(const LigacaoTemporaria& l, const QString& base)
{
    ResultadoDe<QSqlDatabase> db = preparaLigacao(l.nome(), base);
    if (!db)
        return db;
    if (!db->open()) {
        qWarning("empresa: %s", qPrintable(db->lastError().text()));
        return falhaDe(db->lastError(), *db, textoErro(db->lastError()));
    }
    Dialecto::preparaSessao(*db);
    return db;
}

// A statement of a company's making on the server: the engine's words to the log.
Resultado correCriacao(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    if (corre(q, sql, valores))
        return {};
    qWarning("empresa: %s", qPrintable(q.lastError().text()));
    return falhaDe(q.lastError(), db, QString::fromUtf8("O servidor não criou a base de dados da empresa."));
}

// Makes the database named when the server has none of that name.
Resultado criaBaseSeFalta(QSqlDatabase srv, TipoBD tipo, const QString& base)
{
    QSqlQuery q(srv);
    if (corre(q, Dialecto::sqlCriaBase(tipo, base), {}) || Dialecto::erroJaExiste(q.lastError(), tipo))
        return {};
    qWarning("empresa: %s", qPrintable(q.lastError().text()));
    return falhaDe(q.lastError(), srv, QString::fromUtf8("O servidor não criou a base de dados da empresa."));
}

// The database an earlier making of the company's left apart (named vrel<code>_n<run>): never
// the company's, its tables not yet moved into the company's (or moved already).
bool restoCriacao(int codEmpresa, const QString& base)
{
    static const QRegularExpression re(QStringLiteral("^vrel(\\d+)_n[0-9a-f]{12}$"));
    const QRegularExpressionMatch m = re.match(base);
    return m.hasMatch() && m.captured(1).toInt() == codEmpresa;
}

// The key form of the tables a company's database holds (headers, lines or movements, the first
// found); nothing when it holds none of them.
ResultadoDe<std::optional<bool>> chavesDasTabelas(QSqlDatabase db, const QStringList& tabelas)
{
    for (const QString& t : {QStringLiteral("vrelcabstk"), QStringLiteral("vrellinstk"), QStringLiteral("vrelmov")}) {
        if (!tabelas.contains(t, Qt::CaseInsensitive))
            continue;
        const ResultadoDe<QList<Dialecto::ColunaTabela>> colunas = Dialecto::colunasTabela(db, t);
        if (!colunas)
            return Resultado(colunas);
        if (const std::optional<bool> guid = Esquema::chavesGuid(t, *colunas))
            return std::optional<bool>(guid);
    }
    return std::optional<bool>();
}

// A company's database that holds tables, made whole as this version makes a company when its
// making was cut short: the tables it lacks, then its starting rows (Esquema::completaLinhasModelo).
// One of an older version is the upgrade's, when the company is opened: left as it is. Its key
// form is the one its tables have; guid only for a database that has none of the keyed tables.
Resultado completaEmpresa(QSqlDatabase db, const QStringList& tabelas, bool guid)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    if (tabelas.contains(QStringLiteral("versao"), Qt::CaseInsensitive)) {
        QSqlQuery q(db);
        if (!corre(q, QStringLiteral("SELECT MIN(numero) FROM versao"), {}) || !q.next())
            return falhaDe(q, db);
        if (!q.value(0).isNull() && q.value(0).toDouble() < Esquema::kVersaoActual)
            return {};
    }
    const ResultadoDe<std::optional<bool>> forma = chavesDasTabelas(db, tabelas);
    if (!forma)
        return forma;
    const bool chaves = forma->value_or(guid);
    for (const Esquema::Tabela& t : Esquema::tabelasEmpresa()) {
        if (tabelas.contains(t.nome, Qt::CaseInsensitive))
            continue;
        for (const QString& sql : Esquema::ddlTabela(tipo, t, chaves)) {
            QSqlQuery q(db);
            if (!corre(q, sql, {}) && !Dialecto::erroJaExiste(q.lastError(), tipo)) {
                qWarning("empresa: %s", qPrintable(q.lastError().text()));
                return falhaDe(q.lastError(), db, QString::fromUtf8("O servidor não criou a tabela %1.").arg(t.nome));
            }
        }
    }
    return Esquema::completaLinhasModelo(db);
}

// A company's database on a server. MySQL commits each statement that makes a table by itself,
// so the database is made apart, under a name of its own (vrel<code>_n<run>), with every table
// and its starting rows, and only then are its tables moved into the company's database in one
// statement that does all or nothing: a making cut short at any step leaves the company without
// tables, or with all of them, and what it left apart is dropped by the next making. SQL Server
// makes the tables and rows in one transaction. A company's database that holds tables already
// is refused (completa false) or made whole (completaEmpresa); one without tables is filled.
Resultado criaEmpresaServidor(TipoBD tipo, int codEmpresa, bool guid, bool completa)
{
    const QString base = nomeBDEmpresa(codEmpresa);
    LigacaoTemporaria ls(QStringLiteral("cria_servidor"));
    ResultadoDe<QSqlDatabase> srv = abreCriacao(ls, QString());
    if (!srv)
        return srv;
    const Dialecto::Comando lista = Dialecto::sqlBasesDoServidor(tipo, base, base + QStringLiteral("_n"));
    QStringList bases;
    {
        // On a cluster node, what another node made or dropped a moment ago is read too.
        const Dialecto::LeituraCausal causal(*srv);
        QSqlQuery q(*srv);
        if (!corre(q, lista.sql, lista.valores)) {
            qWarning("empresa: %s", qPrintable(q.lastError().text()));
            return falhaDe(q.lastError(), *srv, QString::fromUtf8("Não foi possível ler as bases de dados do servidor."));
        }
        while (q.next())
            bases << q.value(0).toString();
    }
    for (const QString& b : std::as_const(bases))
        if (restoCriacao(codEmpresa, b))
            if (Resultado r = correCriacao(*srv, Dialecto::sqlApagaBase(tipo, b)); !r)
                return r;
    const bool existe = bases.contains(base, Qt::CaseInsensitive);
    if (!existe && tipo == TipoBD::SQLServer)
        if (Resultado r = criaBaseSeFalta(*srv, tipo, base); !r)
            return r;
    if (existe || tipo == TipoBD::SQLServer) {
        LigacaoTemporaria l(QStringLiteral("cria"));
        ResultadoDe<QSqlDatabase> db = abreCriacao(l, base);
        if (!db)
            return db;
        const ResultadoDe<QStringList> tabelas =
            ModBD::tabelas(*db).comValor([](const QStringList& t) -> ResultadoDe<QStringList> { return t; });
        if (!tabelas)
            return Resultado(tabelas);
        if (!tabelas->isEmpty()) {
            if (!completa)
                return Resultado::falha(QStringLiteral("A base de dados já existe: ") + base);
            return completaEmpresa(*db, *tabelas, guid);
        }
        if (tipo == TipoBD::SQLServer)
            return Esquema::criaEsquemaEmpresa(*db, guid);
    }
    const QString aParte = base + QStringLiteral("_n") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    if (Resultado r = correCriacao(*srv, Dialecto::sqlCriaBase(tipo, aParte)); !r)
        return r;
    Resultado feita;
    {
        LigacaoTemporaria l(QStringLiteral("cria"));
        ResultadoDe<QSqlDatabase> db = abreCriacao(l, aParte);
        feita = db ? Esquema::criaEsquemaEmpresa(*db, guid) : Resultado(db);
    }
    if (feita && !existe)
        feita = criaBaseSeFalta(*srv, tipo, base);
    if (feita) {
        QStringList nomes;
        for (const Esquema::Tabela& t : Esquema::tabelasEmpresa())
            nomes << t.nome;
        feita = correCriacao(*srv, Dialecto::sqlMoveTabelas(tipo, aParte, base, nomes));
        if (feita) {
            // Left for the next making when it cannot go now: the company is whole.
            if (const Resultado r = correCriacao(*srv, Dialecto::sqlApagaBase(tipo, aParte)); !r)
                qWarning("empresa: %s", qPrintable(r.mensagem));
            return {};
        }
    }
    // What was made apart goes when the server can still be reached; otherwise the next making
    // drops it.
    if (ligacaoMarcadaPerdida(srv->driver()))
        return feita;
    correCriacao(*srv, Dialecto::sqlApagaBase(tipo, aParte));
    // Another desk's making of the same company, at the same time, may have taken what this one
    // made apart for a leftover, or moved its own tables in first: the company made whole by it
    // is the one asked for.
    LigacaoTemporaria l(QStringLiteral("cria"));
    if (ResultadoDe<QSqlDatabase> db = abreCriacao(l, base)) {
        const ResultadoDe<QStringList> feitas =
            ModBD::tabelas(*db).comValor([](const QStringList& t) -> ResultadoDe<QStringList> { return t; });
        const auto inteira = [&] {
            for (const Esquema::Tabela& t : Esquema::tabelasEmpresa())
                if (!feitas->contains(t.nome, Qt::CaseInsensitive))
                    return false;
            return true;
        };
        if (feitas && inteira())
            return {};
    }
    return feita;
}

} // namespace

Resultado criaBDEmpresa(int codEmpresa, bool chavesGuid)
{
    if (codEmpresa < 0 || codEmpresa > 999)
        return Resultado::falha(QStringLiteral("Código de empresa inválido: ") + QString::number(codEmpresa));
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return Resultado::falha(e);
    if (*tipo != TipoBD::SQLite)
        return criaEmpresaServidor(*tipo, codEmpresa, chavesGuid, false);
    return criaBD(nomeBDEmpresa(codEmpresa), ficheiroBDEmpresa(codEmpresa),
                  [chavesGuid](QSqlDatabase db) { return Esquema::criaEsquemaEmpresa(db, chavesGuid); });
}

QString textoSemBaseNoServidor(int cod)
{
    return QString::fromUtf8("A base de dados da empresa %1 não existe no servidor. Para a criar, abra a empresa na manutenção "
                             "das empresas (tivorn /empresas) e grave-a. Se a empresa já tinha dados que se perderam, restaure "
                             "a sua última cópia de segurança (Cópias de segurança).")
        .arg(cod);
}

Resultado garanteBDEmpresaServidor(int codEmpresa, bool chavesGuid)
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return Resultado::falha(e);
    if (*tipo == TipoBD::SQLite)
        return {};
    if (codEmpresa < 0 || codEmpresa > 999)
        return Resultado::falha(QStringLiteral("Código de empresa inválido: ") + QString::number(codEmpresa));
    return criaEmpresaServidor(*tipo, codEmpresa, chavesGuid, true);
}

// ---- Parameters and last cost --------------------------------------------------------------

ResultadoDe<QString> LeParametro(const QString& chave)
{
    QSqlDatabase db = bdEmpresa();
    QSqlQuery q(db);
    if (!corre(q, QStringLiteral("SELECT dados FROM param WHERE chave = ?"), {chave}))
        return falhaCompletaDe(q, db);
    if (!q.next() || q.value(0).isNull())
        return QString();
    return q.value(0).toString();
}

Resultado GravaParametro(const QString& chave, const QString& valor)
{
    QSqlDatabase db = bdEmpresa();
    QSqlQuery q(db);
    const QString sql = Dialecto::upsert(Dialecto::tipoDe(db), QStringLiteral("param"),
                                         {QStringLiteral("chave"), QStringLiteral("dados")}, {QStringLiteral("chave")});
    if (!corre(q, sql, {chave, valor}))
        return falhaCompletaDe(q, db);
    return {};
}

ResultadoDe<double> BuscaUltimoCusto(const QString& codArtigo, const QDate& data)
{
    return BuscaUltimoCusto(bdEmpresa(), codArtigo, data);
}

ResultadoDe<double> BuscaUltimoCusto(QSqlDatabase db, const QString& codArtigo, const QDate& data)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    const QString sql = Dialecto::primeiras(
        tipo,
        QStringLiteral("SELECT vrellinstk.PRECO_LS, vrelcabstk.CAMBIO_S, vrelcabstk.CHAVE_CABECALHO "
                       "FROM (vrellinstk LEFT OUTER JOIN vreldocstk ON vrellinstk.TIPO_DOC_LS = vreldocstk.DOC_COD) "
                       "LEFT OUTER JOIN vrelcabstk ON vrellinstk.CAB_NUMERO = vrelcabstk.CHAVE_CABECALHO "
                       "WHERE vrellinstk.CODART_LS = ? AND vrellinstk.DATA_DOC_LS <= ? AND vreldocstk.DOC_PRMSTK = 'A' "
                       "ORDER BY vrellinstk.DATA_DOC_LS DESC, vrelcabstk.%1 DESC, vrellinstk.CAB_LINHA DESC")
            .arg(QLatin1String(Esquema::kOrdemCabecalho)),
        1);
    QSqlQuery q(db);
    if (!corre(q, sql, {codArtigo, data}))
        return falhaCompletaDe(q, db);
    if (!q.next())
        return 0.0;
    // A line without its header has no rate to convert by: no price.
    if (q.value(0).isNull() || q.value(2).isNull())
        return 0.0;
    // A document without a rate is in the base currency.
    return *Dinheiro::converte(q.value(0).toDouble(), q.value(1), Dinheiro::SemCambio::ContaUm, 4);
}

} // namespace ModBD
