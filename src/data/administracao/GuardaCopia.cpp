#include "data/administracao/GuardaCopia.h"

#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/empresa/AberturaEmpresa.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace Copias {

namespace {

// How often a run says it is alive, and how long a row may stay silent on the server's clock
// before it counts as left by a run that died.
constexpr int kSinalSegundos = 10;
constexpr qint64 kCaducaSegundos = 120;
const QString kPrincipal = QString::fromUtf8("base de dados principal");

QString horaDoServidor(qint64 segundos)
{
    return QDateTime::fromSecsSinceEpoch(segundos).toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

// Whether the run that wrote a row is alive: its heartbeat within the bound on the server's
// clock (agora: the server's seconds when the row was read), or on SQLite its folder's lock held.
bool viva(Dialecto::TipoBD tipo, const QString& pastaTrabalhos, int codigo, const QString& execucao, qint64 sinal, qint64 agora)
{
    if (tipo != Dialecto::TipoBD::SQLite)
        return agora - sinal < kCaducaSegundos;
    QLockFile tranca(pastaRestauro(pastaTrabalhos, codigo, execucao) + QStringLiteral(".lock"));
    tranca.setStaleLockTime(0);
    if (!tranca.tryLock(0))
        return tranca.error() == QLockFile::LockFailedError;
    tranca.unlock();
    return false;
}

} // namespace

ResultadoDe<QSqlDatabase> abreLigacaoRestauro(const ModBD::LigacaoTemporaria& l, const QString& base, const QString& qual,
                                              const ContaServidor& conta)
{
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), base, ModBD::Espera::Administracao);
    if (!db)
        return Resultado::falha(QString::fromUtf8("Não foi possível ligar à %1.").arg(qual));
    if (Dialecto::tipoBDActual() == Dialecto::TipoBD::MySQL && !conta.servidor.isEmpty()) {
        db->setHostName(conta.servidor);
        if (conta.porta > 0)
            db->setPort(conta.porta);
        db->setUserName(conta.utilizador);
        db->setPassword(conta.senha);
    }
    if (!db->open()) {
        qWarning("restauro: %s", qPrintable(db->lastError().text()));
        return Resultado::falha(QString::fromUtf8("Não foi possível ligar à %1.").arg(qual), {}, {}, Resultado::Tipo::LigacaoPerdida);
    }
    Dialecto::preparaSessao(*db);
    // On a Galera cluster a read waits for what the other nodes committed before it: a guard row
    // or a staging database another node made a moment ago is seen here.
    if (Dialecto::tipoDe(*db) == Dialecto::TipoBD::MySQL) {
        QSqlQuery q(*db);
        q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
        // A table a desk's open transaction uses (the swap's rename waits for it): the row locks
        // are bounded by the session's preparation already.
        if (!q.exec(QStringLiteral("SET SESSION lock_wait_timeout = %1").arg(kEsperaBloqueioRestauro)))
            qWarning("restauro: %s", qPrintable(q.lastError().text()));
    }
    return *db;
}

QString novaExecucao()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(12).toLower();
}

QString pastaRestauro(const QString& pastaTrabalhos, int codigo, const QString& execucao)
{
    return QDir(pastaTrabalhos).filePath(QStringLiteral(".vrel%1-repor-%2").arg(codigo).arg(execucao));
}

GuardaRestauro::GuardaRestauro(int codigo, const QString& execucao, const ContaServidor& conta, const QString& pastaTrabalhos)
    : m_codigo(codigo)
    , m_execucao(execucao)
    , m_conta(conta)
    , m_pastaTrabalhos(pastaTrabalhos)
{
}

GuardaRestauro::~GuardaRestauro()
{
    liberta();
}

Resultado GuardaRestauro::toma()
{
    ModBD::LigacaoTemporaria l(QStringLiteral("guardarestauro"));
    ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta);
    if (!db)
        return db;
    if (Resultado r = Tivorn::garanteTabelaRestauros(*db); !r)
        return r;
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(*db);
    const QString agora = Dialecto::segundosAgora(tipo);
    const QString posto = QSysInfo::machineHostName().left(100);
    for (int tentativa = 0; tentativa < 12; ++tentativa) {
        if (tentativa > 0)
            QThread::msleep(100 * tentativa);
        Dialecto::Transacao t(*db);
        if (!t.activa())
            continue;
        QSqlQuery q(*db);
        if (!Dialecto::corre(q, QStringLiteral("SELECT POSTO, INICIO, SINAL, EXECUCAO, %1 FROM restauros WHERE EMPRESA = ?").arg(agora), {m_codigo}))
            continue;
        bool propria = false;
        if (q.next()) {
            const QString outro = q.value(0).toString();
            const qint64 inicio = q.value(1).toLongLong();
            const QString execucao = q.value(3).toString();
            // This run's own row: an earlier attempt's COMMIT whose answer was lost had stored it.
            propria = execucao == m_execucao;
            const bool outraViva = !propria && viva(tipo, m_pastaTrabalhos, m_codigo, execucao, q.value(2).toLongLong(), q.value(4).toLongLong());
            q.finish();
            if (outraViva)
                return Resultado::recusada(QString::fromUtf8("A empresa %1 está a ser restaurada no posto %2 desde %3: só pode "
                                                             "haver um restauro de cada vez. Tente mais tarde. %4")
                                               .arg(m_codigo)
                                               .arg(outro, horaDoServidor(inicio), QString::fromUtf8("A empresa não foi alterada.")));
            QSqlQuery d(*db);
            if (!propria
                && !Dialecto::corre(d, QStringLiteral("DELETE FROM restauros WHERE EMPRESA = ? AND EXECUCAO = ?"), {m_codigo, execucao}))
                continue;
        }
        q.finish();
        QSqlQuery i(*db);
        if (!propria
            && !Dialecto::corre(i, QStringLiteral("INSERT INTO restauros (EMPRESA, POSTO, EXECUCAO, INICIO, SINAL) VALUES (?, ?, ?, %1, %1)").arg(agora),
                                {m_codigo, posto, m_execucao}))
            continue;
        if (!t.confirma())
            continue;
        m_tomada = true;
        m_parar = false;
        m_sinal.reset(QThread::create([this] { sinaliza(); }));
        m_sinal->start();
        return {};
    }
    return Resultado::falha(QString::fromUtf8("Não foi possível reservar o restauro da empresa %1 na base de dados principal; "
                                              "tente mais tarde.")
                                .arg(m_codigo));
}

void GuardaRestauro::liberta()
{
    if (!m_tomada)
        return;
    m_tomada = false;
    {
        std::lock_guard<std::mutex> g(m_m);
        m_parar = true;
    }
    m_cv.notify_all();
    if (m_sinal) {
        m_sinal->wait();
        m_sinal.reset();
    }
    ModBD::LigacaoTemporaria l(QStringLiteral("guardarestauro"));
    if (ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta)) {
        QSqlQuery q(*db);
        Dialecto::corre(q, QStringLiteral("DELETE FROM restauros WHERE EMPRESA = ? AND EXECUCAO = ?"), {m_codigo, m_execucao});
    }
}

void GuardaRestauro::sinaliza()
{
    ModBD::LigacaoTemporaria l(QStringLiteral("sinalrestauro"));
    ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta);
    const QString sql = db ? QStringLiteral("UPDATE restauros SET SINAL = %1 WHERE EMPRESA = ? AND EXECUCAO = ?")
                                 .arg(Dialecto::segundosAgora(Dialecto::tipoDe(*db)))
                           : QString();
    std::unique_lock<std::mutex> g(m_m);
    while (!m_cv.wait_for(g, std::chrono::seconds(kSinalSegundos), [this] { return m_parar; })) {
        if (!db)
            continue;
        QSqlQuery q(*db);
        Dialecto::corre(q, sql, {m_codigo, m_execucao});
    }
}

MarcaRestauro::MarcaRestauro(int codigo, const QString& execucao, const ContaServidor& conta, const QString& arquivo)
    : m_codigo(codigo)
    , m_execucao(execucao)
    , m_conta(conta)
    , m_arquivo(arquivo)
{
}

Resultado MarcaRestauro::marca(PassoRestauro passo, const QStringList& consultas)
{
    const Resultado falha = Resultado::falha(QString::fromUtf8("Não foi possível marcar o restauro da empresa %1 na base de dados principal.")
                                                 .arg(m_codigo));
    ModBD::LigacaoTemporaria l(QStringLiteral("marcarestauro"));
    ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta);
    if (!db)
        return db;
    if (Resultado r = Tivorn::garanteTabelaMarcasRestauro(*db); !r)
        return r;
    const QString colunas = QStringLiteral("EMPRESA, EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS");
    Dialecto::Transacao t(*db);
    if (!t.activa())
        return falha;
    QSqlQuery q(*db);
    // The mark of an earlier run, which stands only when that run was killed (this one holds
    // the company's guard), read once: what it tells holds again if this one leaves the company
    // as it was.
    if (!m_lida) {
        if (!Dialecto::corre(q, QStringLiteral("SELECT %1 FROM marcasrestauro WHERE EMPRESA = ?").arg(colunas), {m_codigo}))
            return falha;
        if (q.next() && q.value(1).toString() != m_execucao)
            for (int i = 0; i < 7; ++i)
                m_anterior << q.value(i);
        q.finish();
        m_lida = true;
    }
    if (!Dialecto::corre(q, QStringLiteral("DELETE FROM marcasrestauro WHERE EMPRESA = ?"), {m_codigo}))
        return falha;
    if (!Dialecto::corre(q, QStringLiteral("INSERT INTO marcasrestauro (%1) VALUES (?, ?, ?, %2, ?, ?, ?)")
                                .arg(colunas, Dialecto::segundosAgora(Dialecto::tipoDe(*db))),
                         {m_codigo, m_execucao, QSysInfo::machineHostName().left(100), int(passo), m_arquivo,
                          consultas.join(QLatin1Char('\n'))}))
        return falha;
    if (!t.confirma())
        return falha;
    m_escrita = true;
    return {};
}

void MarcaRestauro::retira()
{
    if (!m_escrita)
        return;
    m_escrita = false;
    ModBD::LigacaoTemporaria l(QStringLiteral("marcarestauro"));
    if (ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta)) {
        QSqlQuery q(*db);
        if (!Dialecto::corre(q, QStringLiteral("DELETE FROM marcasrestauro WHERE EMPRESA = ? AND EXECUCAO = ?"), {m_codigo, m_execucao}))
            qWarning("restauro: %s", qPrintable(q.lastError().text()));
    }
}

void MarcaRestauro::repoe()
{
    if (!m_escrita)
        return;
    if (m_anterior.isEmpty()) {
        retira();
        return;
    }
    m_escrita = false;
    ModBD::LigacaoTemporaria l(QStringLiteral("marcarestauro"));
    ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), kPrincipal, m_conta);
    if (!db)
        return;
    Dialecto::Transacao t(*db);
    QSqlQuery q(*db);
    const bool ok = t.activa() && Dialecto::corre(q, QStringLiteral("DELETE FROM marcasrestauro WHERE EMPRESA = ?"), {m_codigo})
        && Dialecto::corre(q, QStringLiteral("INSERT INTO marcasrestauro (EMPRESA, EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           m_anterior)
        && t.confirma();
    if (!ok)
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
}

ResultadoDe<std::optional<RestauroInterrompido>> restauroInterrompido(QSqlDatabase principal, int codigo, const QString& pastaTrabalhos)
{
    // Tables that cannot be read are no answer: a mark may be there.
    const ResultadoDe<bool> comMarcas = Dialecto::existeTabela(principal, QString::fromLatin1(Tivorn::kTabelaMarcasRestauro))
                                            .comValor([](bool existe) -> ResultadoDe<bool> { return existe; });
    if (!comMarcas)
        return Resultado(comMarcas);
    if (!*comMarcas)
        return std::optional<RestauroInterrompido>();
    struct Marca {
        QString execucao;
        RestauroInterrompido r;
    };
    const auto leMarca = [&]() -> ResultadoDe<std::optional<Marca>> {
        QSqlQuery q(principal);
        if (!ModBD::corre(q, QStringLiteral("SELECT EXECUCAO, POSTO, INICIO, PASSO, ARQUIVO, CONSULTAS FROM marcasrestauro WHERE EMPRESA = ?"),
                          {codigo}))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler os restauros interrompidos."));
        if (!q.next())
            return std::optional<Marca>();
        Marca m;
        m.execucao = q.value(0).toString();
        m.r.posto = q.value(1).toString();
        m.r.inicio = q.value(2).toLongLong();
        m.r.passo = static_cast<PassoRestauro>(std::clamp(q.value(3).toInt(), int(PassoRestauro::Formatos), int(PassoRestauro::Consultas)));
        m.r.arquivo = q.value(4).toString();
        m.r.consultas = q.value(5).toString().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return std::optional<Marca>(m);
    };
    const auto antes = leMarca();
    if (!antes)
        return static_cast<const Resultado&>(antes);
    if (!*antes)
        return std::optional<RestauroInterrompido>();
    // A run still at work (on this desk or another) is no interrupted one.
    const auto vivos = restaurosVivos(principal, pastaTrabalhos);
    if (!vivos)
        return static_cast<const Resultado&>(vivos);
    if (vivos->execucoes.contains((*antes)->execucao))
        return std::optional<RestauroInterrompido>();
    // A run that ends whole takes its mark away before it lets its guard go: the mark read
    // before the run was seen gone may belong to a run that has since ended whole. Only the same
    // run's mark, at the same step, read again now that the run is gone, tells of a run cut short.
    const auto depois = leMarca();
    if (!depois)
        return static_cast<const Resultado&>(depois);
    if (!*depois || (*depois)->execucao != (*antes)->execucao || (*depois)->r.passo != (*antes)->r.passo)
        return std::optional<RestauroInterrompido>();
    return std::optional<RestauroInterrompido>((*depois)->r);
}

ResultadoDe<RestaurosVivos> restaurosVivos(QSqlDatabase principal, const QString& pastaTrabalhos)
{
    RestaurosVivos r;
    const ResultadoDe<bool> comGuardas = Dialecto::existeTabela(principal, QString::fromLatin1(Tivorn::kTabelaRestauros))
                                             .comValor([](bool existe) -> ResultadoDe<bool> { return existe; });
    if (!comGuardas)
        return Resultado(comGuardas);
    if (!*comGuardas)
        return r;
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(principal);
    QSqlQuery q(principal);
    if (!ModBD::corre(q, QStringLiteral("SELECT EMPRESA, EXECUCAO, SINAL, %1 FROM restauros").arg(Dialecto::segundosAgora(tipo)), {}))
        return Resultado::falha(QString::fromUtf8("Não foi possível ler os restauros em curso."));
    while (q.next())
        if (viva(tipo, pastaTrabalhos, q.value(0).toInt(), q.value(1).toString(), q.value(2).toLongLong(), q.value(3).toLongLong())) {
            r.empresas.insert(q.value(0).toInt());
            r.execucoes.insert(q.value(1).toString());
        }
    return r;
}

Resultado limpaBasesRestauro(const ContaServidor& conta, const QString& pastaTrabalhos, QList<RestoPreso>* presas)
{
    // The databases are listed first and the guard rows read after: a run's row is committed
    // before its staging database is made, so a staging database listed here has its row seen
    // below.
    ModBD::LigacaoTemporaria l(QStringLiteral("limparestos"));
    ResultadoDe<QSqlDatabase> srv = abreLigacaoRestauro(l, QString(), QStringLiteral("servidor"), conta);
    if (!srv)
        return srv;
    QSqlQuery q(*srv);
    if (!q.exec(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel%\\_%'")))
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as bases de dados do servidor."));
    QStringList bases;
    while (q.next())
        bases << q.value(0).toString();
    q.finish();
    RestaurosVivos vivos;
    {
        ModBD::LigacaoTemporaria lp(QStringLiteral("limpaguarda"));
        ResultadoDe<QSqlDatabase> p = abreLigacaoRestauro(lp, ModBD::nomeBDPrincipal(), kPrincipal, conta);
        if (!p)
            return p;
        auto v = restaurosVivos(*p, pastaTrabalhos);
        if (!v)
            return v;
        vivos = *v;
    }
    const QRegularExpression re(QStringLiteral("^vrel(\\d+)_(?:([ra])([0-9a-f]{12})|(repor|antiga))$"));
    for (const QString& b : std::as_const(bases)) {
        const auto m = re.match(b);
        if (!m.hasMatch())
            continue;
        const int codigo = m.captured(1).toInt();
        if (m.captured(3).isEmpty() ? vivos.empresas.contains(codigo) : vivos.execucoes.contains(m.captured(3)))
            continue;
        // A run that ended without knowing where the company's tables were may have left the only
        // copy of some of them here: kept while the company lacks any of its own.
        {
            ModBD::LigacaoTemporaria le(QStringLiteral("limpaempresa"));
            ResultadoDe<QSqlDatabase> e = abreLigacaoRestauro(le, ModBD::nomeBDEmpresa(codigo), QStringLiteral("empresa"), conta);
            if (!e)
                continue;
            const auto falta = Empresas::tabelasEmFalta(*e);
            if (!falta || !falta->isEmpty())
                continue;
        }
        // One that cannot be dropped now (its run dropping it too) is left for the next login;
        // one whose folder the server cannot remove (files it does not know, left by a server
        // that stopped while it dropped it) is given with its folder, to remove by hand.
        QSqlQuery d(*srv);
        if (d.exec(Dialecto::sqlApagaBase(Dialecto::TipoBD::MySQL, b)))
            continue;
        qWarning("restauro: %s", qPrintable(d.lastError().text()));
        // 1010: the server could not remove the database's folder.
        if (presas && (d.lastError().nativeErrorCode().trimmed() == QLatin1String("1010")
                       || d.lastError().databaseText().contains(QLatin1String("rmdir"), Qt::CaseInsensitive))) {
            QSqlQuery p(*srv);
            const QString dados = p.exec(QStringLiteral("SELECT @@datadir")) && p.next() ? p.value(0).toString() : QString();
            *presas << RestoPreso{b, dados.isEmpty() ? b : QDir(dados).filePath(b)};
        }
    }
    return {};
}

QString pastaTrabalhos(const Ambiente& ambiente)
{
    const QString d = ambiente.pastaDados;
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QDir::tempPath();
}

QString textoRestosPresos(const QList<RestoPreso>& presas)
{
    QStringList bases, pastas;
    for (const RestoPreso& p : presas) {
        bases << p.base;
        pastas << p.pasta;
    }
    return QString::fromUtf8("O servidor não consegue apagar %1, que um restauro interrompido deixou: a pasta dos seus "
                             "dados tem ficheiros que o servidor não conhece. Peça ao administrador do servidor que apague "
                             "no servidor %2, com o servidor parado: não tem nada da empresa.")
        .arg(bases.size() == 1 ? QString::fromUtf8("a base de dados %1").arg(bases.first())
                               : QString::fromUtf8("as bases de dados %1").arg(bases.join(QStringLiteral(", "))),
             pastas.size() == 1 ? QString::fromUtf8("a pasta %1").arg(pastas.first())
                                : QString::fromUtf8("as pastas %1").arg(pastas.join(QStringLiteral(", "))));
}

Resultado limpaRestos(const Ambiente& ambiente, QList<RestoPreso>* presas)
{
    Resultado r;
    // Working folders whose lock no run holds any more.
    const QDir dados(pastaTrabalhos(ambiente));
    const QStringList padroes{QStringLiteral(".vrl-copia-*"), QStringLiteral(".vrel*-repor-*")};
    for (const QString& n : dados.entryList(padroes, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString pasta = dados.filePath(n);
        // The lock beside it first: a run holds it from before its folder exists.
        QLockFile fora(pasta + QLatin1String(kSufixoTranca));
        fora.setStaleLockTime(0);
        if (!fora.tryLock(0))
            continue;
        QLockFile dentro(QDir(pasta).filePath(QString::fromLatin1(kTrancaTrabalho)));
        dentro.setStaleLockTime(0);
        if (!dentro.tryLock(0))
            continue;
        dentro.unlock();
        if (!QDir(pasta).removeRecursively())
            r = Resultado::falha(QString::fromUtf8("Não foi possível apagar a pasta temporária %1.").arg(QDir::toNativeSeparators(pasta)));
    }
    // The locks of runs killed before they made their folder.
    QStringList padroesTranca;
    for (const QString& p : padroes)
        padroesTranca << p + QLatin1String(kSufixoTranca);
    for (const QString& n : dados.entryList(padroesTranca, QDir::Files | QDir::Hidden)) {
        if (QFileInfo::exists(dados.filePath(n.chopped(int(std::strlen(kSufixoTranca))))))
            continue;
        QLockFile t(dados.filePath(n));
        t.setStaleLockTime(0);
        if (t.tryLock(0))
            t.unlock();
    }
    // Account files that older versions of the program wrote for the mariadb programs.
    const QDir tmp(QDir::tempPath());
    for (const QString& n : tmp.entryList({QStringLiteral("ovintra-conta-*.cnf")}, QDir::Files | QDir::Hidden))
        QFile::remove(tmp.filePath(n));
    if (Dialecto::tipoBDActual() != Dialecto::TipoBD::MySQL)
        return r;
    if (Resultado b = limpaBasesRestauro(ambiente.conta, pastaTrabalhos(ambiente), presas); !b)
        return b;
    return r;
}

} // namespace Copias
