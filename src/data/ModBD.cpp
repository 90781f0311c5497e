#include "data/ModBD.h"

#include "data/Dialecto.h"
#include "data/Esquema.h"
#include "windows/empresa/FrmCriAno.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "base/Rotinas.h"

#include <QApplication>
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

// A connection of its own for one job, removed when it goes.
class LigacaoTemporaria {
public:
    explicit LigacaoTemporaria(const QString& prefixo)
        : m_nome(prefixo + QLatin1Char('_') + QUuid::createUuid().toString(QUuid::Id128)) {}
    ~LigacaoTemporaria()
    {
        if (QSqlDatabase::contains(m_nome)) {
            {
                QSqlDatabase db = QSqlDatabase::database(m_nome, false);
                db.close();
            }
            QSqlDatabase::removeDatabase(m_nome);
        }
    }
    LigacaoTemporaria(const LigacaoTemporaria&) = delete;
    LigacaoTemporaria& operator=(const LigacaoTemporaria&) = delete;
    const QString& nome() const { return m_nome; }

private:
    QString m_nome;
};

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
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

// Creates a database: the SQLite file under a temporary name, moved into place when complete;
// on a server the database (when missing) and its tables.
bool criaBD(const QString& base, const QString& ficheiro,
            const std::function<bool(QSqlDatabase, QString*)>& criaEsquema, QString* erro)
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo) {
        if (erro)
            *erro = e;
        return false;
    }
    if (*tipo == TipoBD::SQLite) {
        if (QFileInfo::exists(ficheiro)) {
            if (erro)
                *erro = QStringLiteral("A base de dados já existe: ") + ficheiro;
            return false;
        }
        const QString temporario = ficheiro + QStringLiteral(".novo");
        QFile::remove(temporario);
        bool ok = false;
        {
            LigacaoTemporaria l(QStringLiteral("cria"));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), l.nome());
            db.setDatabaseName(temporario);
            if (!db.open())
                e = textoErro(db.lastError());
            else
                ok = criaEsquema(db, &e);
            db.close();
        }
        if (ok && !QFile::rename(temporario, ficheiro)) {
            ok = false;
            e = QStringLiteral("Não foi possível criar o ficheiro ") + ficheiro;
        }
        if (!ok) {
            QFile::remove(temporario);
            if (erro)
                *erro = e;
        }
        return ok;
    }

    // Server: the database itself, then its tables. A database this call made is dropped again
    // when its tables cannot be made, so that no half schema is left behind.
    LigacaoTemporaria ls(QStringLiteral("cria_servidor"));
    QSqlDatabase srv = preparaLigacao(ls.nome(), QString(), &e);
    if (!srv.isValid() || !srv.open()) {
        if (erro)
            *erro = srv.isValid() ? textoErro(srv.lastError()) : e;
        return false;
    }
    bool criada = false;
    {
        QSqlQuery q(srv);
        criada = q.exec(Dialecto::sqlCriaBase(*tipo, base));
        if (!criada && !Dialecto::erroJaExiste(q.lastError(), *tipo)) {
            if (erro)
                *erro = textoErro(q.lastError());
            return false;
        }
    }
    bool ok = false;
    {
        LigacaoTemporaria l(QStringLiteral("cria"));
        QSqlDatabase db = preparaLigacao(l.nome(), base, &e);
        if (!db.isValid() || !db.open()) {
            if (db.isValid())
                e = textoErro(db.lastError());
        } else if (!db.tables(QSql::Tables).isEmpty()) {
            e = QStringLiteral("A base de dados já existe: ") + base;
        } else {
            ok = criaEsquema(db, &e);
        }
    }
    if (!ok) {
        if (criada) {
            QSqlQuery q(srv);
            q.exec(Dialecto::sqlApagaBase(*tipo, base));
        }
        if (erro)
            *erro = e;
    }
    return ok;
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

bool leMoedas(QSqlDatabase db, Moedas& m, QString* erro)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT vrelmda.EURO_MDA, vrelmda.EURO_ESC, vrelmda.EURO_ACT, vrelmoe.MOEDAS_CAMB "
                               "FROM vrelmda LEFT OUTER JOIN vrelmoe ON vrelmda.EURO_ACT = vrelmoe.MOEDAS_COD"))) {
        *erro = textoErro(q.lastError());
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

QSqlDatabase preparaLigacao(const QString& conexao, const QString& base, QString* erro)
{
    const auto tipo = tipoSuportado(erro);
    if (!tipo)
        return {};
    const auto& c = ctx();
    if (*tipo != TipoBD::SQLite && !servidorValido(c.sODBCPCS)) {
        if (erro)
            *erro = QStringLiteral("Nome de servidor inválido: ") + c.sODBCPCS;
        return {};
    }
    if (!base.isEmpty() && !Dialecto::identificadorValido(base)) {
        if (erro)
            *erro = QStringLiteral("Nome de base de dados inválido: ") + base;
        return {};
    }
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
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        break;
    case TipoBD::MySQL:
        db.setHostName(c.sODBCPCS);
        if (c.iPortaServidor > 0)
            db.setPort(c.iPortaServidor);
        db.setDatabaseName(base);
        db.setUserName(c.sUtilMySQL);
        db.setPassword(c.sPassMySQL);
        db.setConnectOptions(QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=15"));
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
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=15"));
        break;
    }
    }
    return db;
}

// ---- The shared connections ----------------------------------------------------------------

bool abreBDPrincipal(QString* erro)
{
    QString e;
    const auto tipo = tipoSuportado(&e);
    if (tipo && *tipo == TipoBD::SQLite && !QFileInfo::exists(ficheiroBDPrincipal())) {
        if (!criaBDPrincipal(&e)) {
            if (erro)
                *erro = e;
            return false;
        }
    }
    QSqlDatabase db = tipo ? preparaLigacao(QString::fromLatin1(ModMain::kCnPrincipal), nomeBDPrincipal(), &e)
                           : QSqlDatabase();
    if (!db.isValid()) {
        if (erro)
            *erro = e;
        return false;
    }
    if (!db.open()) {
        if (erro)
            *erro = textoErro(db.lastError());
        return false;
    }
    Dialecto::registaColacao(db);
    return true;
}

void AbreBDPrincipal()
{
    QString erro;
    if (!abreBDPrincipal(&erro))
        throw ErroBD(erro);
}

QSqlDatabase bdPrincipal()
{
    return QSqlDatabase::database(QString::fromLatin1(ModMain::kCnPrincipal), false);
}

bool empresaAberta()
{
    const QString n = QString::fromLatin1(ModMain::kCnEmpresa);
    return QSqlDatabase::contains(n) && QSqlDatabase::database(n, false).isOpen();
}

QSqlDatabase bdEmpresa()
{
    if (empresaAberta())
        return QSqlDatabase::database(QString::fromLatin1(ModMain::kCnEmpresa), false);
    return bdPrincipal();
}

std::optional<qint16> codigoEmpresaAberta()
{
    if (!empresaAberta())
        return std::nullopt;
    static const QRegularExpression re(QStringLiteral("(?:^|[/\\\\=])vrel(\\d{1,3})(?:\\.db)?(?:;|$)"));
    const auto m = re.match(bdEmpresa().databaseName());
    if (!m.hasMatch())
        return std::nullopt;
    return static_cast<qint16>(m.captured(1).toInt());
}

void fechaBDEmpresa()
{
    const QString n = QString::fromLatin1(ModMain::kCnEmpresa);
    if (QSqlDatabase::contains(n))
        QSqlDatabase::database(n, false).close();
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

bool AbreBDEmpresa()
{
    return AbreBDEmpresa([] { std::exit(0); });
}

bool AbreBDEmpresa(const std::function<void()>& terminar)
{
    const qint16 cod = ctx().iCodEmpresa;
    const std::optional<qint16> anterior = codigoEmpresaAberta();
    auto falha = [&](const QString& descricao) {
        Prompt::mensagem(QStringLiteral("Erro ao aceder à base de dados\n") + descricao, Prompt::Botoes::Ok,
                         Prompt::Icone::Nenhum, QStringLiteral("Erro"));
        if (anterior)
            ctx().iCodEmpresa = *anterior;
        return false;
    };

    QString e;
    const auto tipo = tipoSuportado(&e);
    if (!tipo)
        return falha(e);

    // A missing company file is offered for creation; declining ends the program.
    if (*tipo == TipoBD::SQLite && !QFileInfo::exists(ficheiroBDEmpresa(cod))) {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return falha(QStringLiteral("A base de dados da empresa não existe: ") + ficheiroBDEmpresa(cod));
        // The company's name as the company list shows it; without the list (a print request
        // from the command line), from the main database.
        QString nomeEmpresa = ctx().sNomeEmpresa;
        if (nomeEmpresa.trimmed().isEmpty() && bdPrincipal().isOpen()) {
            QSqlQuery q(bdPrincipal());
            if (q.prepare(QStringLiteral("SELECT EMPNOME FROM mainempresas WHERE EMPCOD = ?"))
                && (q.addBindValue(cod), q.exec()) && q.next())
                nomeEmpresa = q.value(0).toString();
        }
        FrmCriAno frm(nomeEmpresa, cod, QApplication::activeWindow());
        if (frm.exec() != QDialog::Accepted) {
            terminar();
            return false;
        }
    }

    // The new database is tried on a connection of its own first, so that a failure leaves the
    // company that is open untouched.
    Moedas m;
    {
        LigacaoTemporaria sonda(QStringLiteral("cnEmpresa_sonda"));
        QSqlDatabase db = preparaLigacao(sonda.nome(), nomeBDEmpresa(cod), &e);
        if (!db.isValid())
            return falha(e);
        if (!db.open())
            return falha(textoErro(db.lastError()));
        Dialecto::registaColacao(db);
        if (!leMoedas(db, m, &e))
            return falha(e);
        db.close();
    }

    const QString nome = QString::fromLatin1(ModMain::kCnEmpresa);
    QSqlDatabase db = preparaLigacao(nome, nomeBDEmpresa(cod), &e);
    if (!db.isValid() || !db.open()) {
        const QString motivo = db.isValid() ? textoErro(db.lastError()) : e;
        if (anterior) {
            QSqlDatabase volta = preparaLigacao(nome, nomeBDEmpresa(*anterior));
            if (volta.isValid() && volta.open())
                Dialecto::registaColacao(volta);
        } else {
            removeLigacao(nome);
        }
        return falha(motivo);
    }
    Dialecto::registaColacao(db);

    reiniciaValoresEmpresa();
    auto& c = ctx();
    c.byMoedaEuro = m.euro;
    c.byMoedaEscudo = m.escudo;
    c.byMoedaActiva = m.activa;
    c.dblCambioActiva = m.cambio;
    if (!m.definidas)
        Prompt::mensagem(QStringLiteral("ATENÇÃO! As moedas não estão definidas.\n"
                                        "Por favor defina as moedas em Ficheiros\\Tabelas\\Moedas."),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Protector do software"));
    return true;
}

// ---- Creating databases --------------------------------------------------------------------

bool criaBDPrincipal(QString* erro)
{
    return criaBD(nomeBDPrincipal(), ficheiroBDPrincipal(),
                  [](QSqlDatabase db, QString* e) { return Esquema::criaEsquemaPrincipal(db, e); }, erro);
}

bool criaBDEmpresa(int codEmpresa, QString* erro)
{
    if (codEmpresa < 0 || codEmpresa > 999) {
        if (erro)
            *erro = QStringLiteral("Código de empresa inválido: ") + QString::number(codEmpresa);
        return false;
    }
    return criaBD(nomeBDEmpresa(codEmpresa), ficheiroBDEmpresa(codEmpresa),
                  [](QSqlDatabase db, QString* e) { return Esquema::criaEsquemaEmpresa(db, e); }, erro);
}

// ---- Keys and rates ------------------------------------------------------------------------

QString novaChaveGuid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

QVariant novaChave(QSqlDatabase db, const QString& tabela, const QString& coluna)
{
    if (ctx().bUseGUID)
        return novaChaveGuid();
    if (!Dialecto::identificadorValido(tabela) || !Dialecto::identificadorValido(coluna))
        return {};
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MAX(%1) FROM %2").arg(coluna, tabela)) || !q.next())
        return {};
    return q.value(0).isNull() ? qlonglong(1) : qlonglong(q.value(0).toDouble()) + 1;
}

double cambioEfectivo(const QVariant& cambio)
{
    const double c = cambio.isNull() ? 0 : cambio.toDouble();
    return c == 0 ? 1 : c;
}

QString sqlCambioEfectivo(const QString& coluna)
{
    return QStringLiteral("(CASE WHEN %1 IS NULL OR %1 = 0 THEN 1 ELSE %1 END)").arg(coluna);
}

// ---- Parameters and last cost --------------------------------------------------------------

QString LeParametro(const QString& chave, bool* ok)
{
    QSqlQuery q(bdEmpresa());
    const bool feito = q.prepare(QStringLiteral("SELECT dados FROM param WHERE chave = ?"))
                    && (q.addBindValue(chave), q.exec());
    if (ok)
        *ok = feito;
    if (!feito || !q.next())
        return {};
    return q.value(0).isNull() ? QString() : q.value(0).toString();
}

bool GravaParametro(const QString& chave, const QString& valor, QString* erro)
{
    QSqlDatabase db = bdEmpresa();
    QSqlQuery q(db);
    const QString sql = Dialecto::upsert(Dialecto::tipoDe(db), QStringLiteral("param"),
                                         {QStringLiteral("chave"), QStringLiteral("dados")}, {QStringLiteral("chave")});
    if (!q.prepare(sql)) {
        if (erro)
            *erro = textoErro(q.lastError());
        return false;
    }
    q.addBindValue(chave);
    q.addBindValue(valor);
    if (!q.exec()) {
        if (erro)
            *erro = textoErro(q.lastError());
        return false;
    }
    return true;
}

double BuscaUltimoCusto(const QString& codArtigo, const QDate& data, bool* ok)
{
    QSqlDatabase db = bdEmpresa();
    const TipoBD tipo = Dialecto::tipoDe(db);
    const QString sql = Dialecto::primeiras(
        tipo,
        QStringLiteral("SELECT vrellinstk.PRECO_LS, vrelcabstk.CAMBIO_S, vrelcabstk.CHAVE_CABECALHO "
                       "FROM (vrellinstk LEFT OUTER JOIN vreldocstk ON vrellinstk.TIPO_DOC_LS = vreldocstk.DOC_COD) "
                       "LEFT OUTER JOIN vrelcabstk ON vrellinstk.CAB_NUMERO = vrelcabstk.CHAVE_CABECALHO "
                       "WHERE vrellinstk.CODART_LS = ? AND vrellinstk.DATA_DOC_LS <= ? AND vreldocstk.DOC_PRMSTK = 'A' "
                       "ORDER BY vrellinstk.DATA_DOC_LS DESC, vrellinstk.CAB_NUMERO DESC, vrellinstk.CAB_LINHA DESC"),
        1);
    QSqlQuery q(db);
    const bool feito = q.prepare(sql) && (q.addBindValue(codArtigo), q.addBindValue(data), q.exec());
    if (ok)
        *ok = feito;
    if (!feito || !q.next())
        return 0;
    // A line without its header has no rate to convert by: no price.
    if (q.value(0).isNull() || q.value(2).isNull())
        return 0;
    // A document without a rate is in the base currency.
    return ModMain::ArredondaValor(q.value(0).toDouble() / cambioEfectivo(q.value(1)), 4);
}

} // namespace ModBD
