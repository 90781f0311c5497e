#include "data/administracao/TrocaCopia.h"

#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/administracao/EscritorCopia.h"
#include "data/administracao/GuardaCopia.h"
#include "base/FicheirosPrivados.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace Copias {

namespace {

struct FechaSqlite {
    void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using Sqlite = std::unique_ptr<sqlite3, FechaSqlite>;

// A connection with no busy handler of its own: a lock that another desk holds is waited for by
// the caller's tries, 100 ms apart, between which a cancel is asked (SQLite's handler would wait
// its whole time inside each try).
Sqlite abreSqlite(const QString& caminho, int modo, QString* erro)
{
    sqlite3* d = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(caminho).constData(), &d, modo, nullptr);
    Sqlite r(d);
    if (rc != SQLITE_OK) {
        qWarning("copias: %s", d ? sqlite3_errmsg(d) : sqlite3_errstr(rc));
        *erro = QString::fromUtf8("Não foi possível abrir a base de dados %1.").arg(QDir::toNativeSeparators(caminho));
        return {};
    }
    return r;
}

ResultadoTroca mantida(Resultado r)
{
    return {std::move(r), EstadoEmpresa::Mantida};
}

bool todasEm(const QStringList& tabelas, const QStringList& base)
{
    return std::all_of(tabelas.cbegin(), tabelas.cend(), [&](const QString& t) { return base.contains(t, Qt::CaseInsensitive); });
}

// Where the company's tables stand, read on the connection given: every staged table in the
// live database and none left in the staging one, replaced; none moved (the staging database
// whole, nothing set aside), kept; anything else to be checked; nothing when they cannot be read.
std::optional<EstadoEmpresa> estadoEm(QSqlDatabase srv, const PedidoTroca& p, const QStringList& novas)
{
    const auto viva = tabelasDe(srv, ModBD::nomeBDEmpresa(p.codigo));
    const auto estagio = tabelasDe(srv, baseEstagio(p.codigo, p.execucao));
    const auto antiga = tabelasDe(srv, baseAntiga(p.codigo, p.execucao));
    if (!viva || !estagio || !antiga)
        return std::nullopt;
    if (todasEm(novas, *viva) && estagio->isEmpty())
        return EstadoEmpresa::Substituida;
    if (todasEm(novas, *estagio) && antiga->isEmpty())
        return EstadoEmpresa::Mantida;
    qWarning("restauro: tabelas da empresa %d: %s | %s | %s", p.codigo, qPrintable(viva->join(QLatin1Char(','))),
             qPrintable(estagio->join(QLatin1Char(','))), qPrintable(antiga->join(QLatin1Char(','))));
    return EstadoEmpresa::PorSaber;
}

// Where the company's tables stand after a swap whose connection was lost, read through a new
// connection (on a cluster after what the cluster committed) once the server has ended the
// swap's own session (ligacao), whose statement a lost connection does not stop at once; no
// answer, to be checked.
EstadoEmpresa estadoDasTabelas(const PedidoTroca& p, const QStringList& novas, qint64 ligacao)
{
    for (int tentativa = 0; tentativa < 6; ++tentativa) {
        if (tentativa > 0)
            QThread::msleep(1000);
        ModBD::LigacaoTemporaria l(QStringLiteral("reporestado"));
        ResultadoDe<QSqlDatabase> srv = abreLigacaoRestauro(l, QString(), QStringLiteral("servidor"), p.conta);
        if (!srv)
            continue;
        bool terminada = false;
        for (int espera = 0; espera < 300 && !terminada; ++espera) {
            QSqlQuery q(*srv);
            if (!Dialecto::corre(q, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = ?"), {ligacao}) || !q.next())
                break;
            terminada = q.value(0).toLongLong() == 0;
            if (!terminada)
                QThread::msleep(100);
        }
        if (!terminada)
            continue;
        if (const std::optional<EstadoEmpresa> e = estadoEm(*srv, p, novas))
            return *e;
    }
    return EstadoEmpresa::PorSaber;
}

// The desks that keep the company's tables from the swap: the other sessions on the company's
// database that hold a transaction open, or run a statement, named by their computer.
QStringList quemOcupa(QSqlDatabase srv, const QString& base)
{
    QSqlQuery q(srv);
    if (!Dialecto::corre(q, QStringLiteral("SELECT DISTINCT p.HOST FROM information_schema.PROCESSLIST p "
                                           "LEFT JOIN information_schema.INNODB_TRX t ON t.trx_mysql_thread_id = p.ID "
                                           "WHERE p.ID <> CONNECTION_ID() AND p.DB = ? AND (t.trx_id IS NOT NULL OR p.COMMAND <> 'Sleep') "
                                           "ORDER BY p.HOST"),
                         {base})) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return {};
    }
    QStringList r;
    while (q.next()) {
        const QString posto = q.value(0).toString().section(QLatin1Char(':'), 0, 0);
        if (!posto.isEmpty() && !r.contains(posto))
            r << posto;
    }
    return r;
}

} // namespace

namespace {

// The tries of a wait for a lock that another desk holds, 100 ms apart: as long as a save waits
// (about 15 s).
constexpr int kEsperasBloqueio = 150;

// The online backup of an open database into another, to its end: SQLITE_DONE, or the code it
// stopped on (SQLITE_INTERRUPT: cancelled while it waited). A writer that keeps the destination
// locked is waited for as long as a save waits; cancelado, when given, is asked between the
// tries.
int backupEntre(sqlite3* src, sqlite3* dst, const std::function<bool()>& cancelado)
{
    sqlite3_backup* b = sqlite3_backup_init(dst, "main", src, "main");
    if (!b) {
        qWarning("copias: %s", sqlite3_errmsg(dst));
        return sqlite3_errcode(dst);
    }
    int rc = SQLITE_OK;
    int esperas = 0;
    do {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (cancelado && cancelado()) {
                rc = SQLITE_INTERRUPT;
                break;
            }
            sqlite3_sleep(100);
        }
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++esperas < kEsperasBloqueio));
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE)
        qWarning("copias: %s", sqlite3_errstr(rc));
    return rc;
}

// The online backup of one file into another; *erro gets the text of a file that could not be
// opened.
int backupSqlite(const QString& origem, const QString& destino, QString* erro, const std::function<bool()>& cancelado = {})
{
    Sqlite src = abreSqlite(origem, SQLITE_OPEN_READONLY, erro);
    if (!src)
        return SQLITE_CANTOPEN;
    // A company file made here (the company was gone) is its owner's only, as every database of
    // the data folder.
    if (!FicheirosPrivados::criaVazio(destino)) {
        *erro = QString::fromUtf8("Não foi possível criar a base de dados %1.").arg(QDir::toNativeSeparators(destino));
        return SQLITE_CANTOPEN;
    }
    Sqlite dst = abreSqlite(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, erro);
    if (!dst)
        return SQLITE_CANTOPEN;
    return backupEntre(src.get(), dst.get(), cancelado);
}

// The failure of a backup that stopped on rc, in the program's words: a file kept locked by
// another desk (a conflict), a full disk, a file the account may not write, or the text given.
Resultado falhaBackupSqlite(int rc, const QString& erro, const QString& outra)
{
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Resultado::falha(QString::fromUtf8("A base de dados está bloqueada por outro utilizador; tente mais tarde."), {}, {},
                                Resultado::Tipo::Conflito);
    case SQLITE_FULL:
        return Resultado::falha(textoCausaCarga(Dialecto::CausaEscrita::DiscoCheio));
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Resultado::falha(textoCausaCarga(Dialecto::CausaEscrita::SemPermissao));
    case SQLITE_CANTOPEN:
        return Resultado::falha(erro.isEmpty() ? outra : erro);
    case SQLITE_INTERRUPT:
        return Resultado::recusada(QString::fromUtf8("O restauro foi cancelado."));
    default: break;
    }
    return Resultado::falha(outra);
}

} // namespace

Resultado copiaSqlite(const QString& origem, const QString& destino)
{
    QString e;
    const int rc = backupSqlite(origem, destino, &e);
    if (rc == SQLITE_DONE)
        return {};
    // The company's file, or its folder, that only lets it be read is named as such.
    if (const QString s = ModBD::textoSoLeitura(Dialecto::soLeituraSqlite(rc, origem), origem); !s.isEmpty())
        return Resultado::falha(s);
    return falhaBackupSqlite(rc, e, QString::fromUtf8("Erro na cópia da base de dados."));
}

namespace {

// The file of a connection's main database, as SQLite's own layer holds it open.
sqlite3_file* ficheiroDe(sqlite3* d)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(d, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods)
        return nullptr;
    return f;
}

// The lock of that level on the file, waited for as a save waits while another desk holds it
// (cancelado asked between the tries): SQLITE_OK, or the code it stopped on (SQLITE_INTERRUPT:
// cancelled).
int trancaSqlite(sqlite3_file* f, int nivel, const std::function<bool()>& cancelado)
{
    for (int esperas = 0;; ++esperas) {
        const int rc = f->pMethods->xLock(f, nivel);
        if (rc != SQLITE_BUSY || esperas >= kEsperasBloqueio)
            return rc;
        if (cancelado && cancelado())
            return SQLITE_INTERRUPT;
        sqlite3_sleep(100);
    }
}

// A free name beside the live file for what a damaged one holds: "<file>.danificada-<moment>".
QString nomeRestos(const QString& viva)
{
    const QString base = viva + QStringLiteral(".danificada-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString nome = base;
    for (int n = 2; QFileInfo::exists(nome) || QFileInfo::exists(nome + QStringLiteral("-wal")); ++n)
        nome = base + QStringLiteral("-%1").arg(n);
    return nome;
}

// What the file holds, read through SQLite's own handle (closing another handle of this process
// on the file would let go of its locks), copied into a new file; its logs copied beside it.
bool guardaRestos(sqlite3_file* f, const QString& viva, const QString& destino)
{
    QFile saida(destino);
    if (!saida.open(QIODevice::NewOnly | QIODevice::WriteOnly))
        return false;
    bool ok = saida.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    sqlite3_int64 tamanho = 0;
    ok = ok && f->pMethods->xFileSize(f, &tamanho) == SQLITE_OK;
    QByteArray bloco(1 << 20, Qt::Uninitialized);
    for (sqlite3_int64 lido = 0; ok && lido < tamanho;) {
        const int n = static_cast<int>(std::min<sqlite3_int64>(bloco.size(), tamanho - lido));
        ok = f->pMethods->xRead(f, bloco.data(), n, lido) == SQLITE_OK && saida.write(bloco.constData(), n) == n;
        lido += n;
    }
    ok = ok && saida.flush();
    for (const char* s : {"-wal", "-journal"})
        if (ok && QFileInfo(viva + QLatin1String(s)).size() > 0)
            ok = QFile::copy(viva + QLatin1String(s), destino + QLatin1String(s));
    if (!ok) {
        saida.remove();
        for (const char* s : {"-wal", "-journal"})
            QFile::remove(destino + QLatin1String(s));
    }
    return ok;
}

// A live file that is no database: held under the exclusive lock a save takes, its content
// copied aside, then emptied and written through the connection that holds the lock, so that
// no desk meets it emptied but by this swap.
ResultadoTroca repoeDanificada(const QString& estagio, const QString& viva, const std::function<bool()>& cancelado)
{
    QString e;
    Sqlite src = abreSqlite(estagio, SQLITE_OPEN_READONLY, &e);
    Sqlite dst = src ? abreSqlite(viva, SQLITE_OPEN_READWRITE, &e) : Sqlite();
    sqlite3_file* f = dst ? ficheiroDe(dst.get()) : nullptr;
    if (!f)
        return mantida(Resultado::falha(e.isEmpty() ? QString::fromUtf8("Não foi possível abrir a base de dados da empresa.") : e));
    const auto solta = qScopeGuard([f] { f->pMethods->xUnlock(f, SQLITE_LOCK_NONE); });
    for (int nivel : {SQLITE_LOCK_SHARED, SQLITE_LOCK_RESERVED, SQLITE_LOCK_EXCLUSIVE})
        if (const int rc = trancaSqlite(f, nivel, cancelado); rc != SQLITE_OK)
            return mantida(falhaBackupSqlite(rc, {}, QString::fromUtf8("Não foi possível repor a base de dados da empresa.")));
    const QString restos = nomeRestos(viva);
    if (!guardaRestos(f, viva, restos))
        return mantida(Resultado::falha(QString::fromUtf8("A base de dados da empresa está danificada e não foi possível guardar o que ela "
                                                          "tem antes de a repor (em %1): o disco está cheio, ou a pasta não se pode escrever.")
                                            .arg(QDir::toNativeSeparators(restos))));
    if (f->pMethods->xTruncate(f, 0) != SQLITE_OK) {
        QFile::remove(restos);
        return mantida(Resultado::falha(QString::fromUtf8("A base de dados da empresa está danificada e não foi possível esvaziá-la para a repor.")));
    }
    for (const char* s : {"-wal", "-shm", "-journal"})
        QFile::remove(viva + QLatin1String(s));
    const int rc = backupEntre(src.get(), dst.get(), {});
    if (rc != SQLITE_DONE) {
        Resultado r = falhaBackupSqlite(rc, {}, QString::fromUtf8("Não foi possível gravar nela a do arquivo."));
        r.mensagem = QString::fromUtf8("A base de dados da empresa estava danificada e foi esvaziada, mas não foi possível "
                                       "gravar nela a do arquivo: %1 Restaure o arquivo de novo.")
                         .arg(r.mensagem);
        return {r, EstadoEmpresa::Substituida, restos};
    }
    return {{}, EstadoEmpresa::Substituida, restos};
}

} // namespace

ResultadoTroca trocaSqlite(const QString& estagio, const QString& viva, const std::function<bool()>& cancelado)
{
    // The backup writes the live file in one transaction of its own: done, or rolled back. A
    // live file that is no database (overwritten, cut short) is never renamed (desks may have it
    // open): it is emptied in place, once the swap holds it.
    QString e;
    const int rc = backupSqlite(estagio, viva, &e, cancelado);
    if (rc == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT)
        return repoeDanificada(estagio, viva, cancelado);
    if (rc == SQLITE_DONE)
        return {{}, EstadoEmpresa::Substituida};
    if (const QString s = ModBD::textoSoLeitura(Dialecto::soLeituraSqlite(rc, viva), viva); !s.isEmpty())
        return mantida(Resultado::falha(s));
    return mantida(falhaBackupSqlite(rc, e, QString::fromUtf8("Não foi possível repor a base de dados da empresa.")));
}

ResultadoDe<QStringList> tabelasDe(QSqlDatabase srv, const QString& base, const QString& tipo)
{
    QSqlQuery q(srv);
    if (!Dialecto::corre(q, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = ? "
                                           "ORDER BY TABLE_NAME"),
                         {base, tipo})) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados %1.").arg(base));
    }
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

QString baseEstagio(int codigo, const QString& execucao)
{
    return ModBD::nomeBDEmpresa(codigo) + QStringLiteral("_r") + execucao;
}

QString baseAntiga(int codigo, const QString& execucao)
{
    return ModBD::nomeBDEmpresa(codigo) + QStringLiteral("_a") + execucao;
}

ResultadoTroca trocaServidor(const PedidoTroca& p, const std::function<bool()>& cancelado)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("reportroca"));
    ResultadoDe<QSqlDatabase> aberta = abreLigacaoRestauro(l, QString(), QStringLiteral("servidor"), p.conta);
    if (!aberta)
        return mantida(aberta);
    QSqlDatabase srv = *aberta;
    const QString viva = ModBD::nomeBDEmpresa(p.codigo);
    const QString estagio = baseEstagio(p.codigo, p.execucao);
    const QString antiga = baseAntiga(p.codigo, p.execucao);
    QSqlQuery q(srv);
    // A company whose database is gone gets an empty one to take the staged tables.
    const bool criada = q.exec(Dialecto::sqlCriaBase(Dialecto::TipoBD::MySQL, viva));
    if (!criada && !Dialecto::erroJaExiste(q.lastError(), Dialecto::TipoBD::MySQL)) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return mantida(falhaServidor(q.lastError(), srv, QString::fromUtf8("Não foi possível criar a base de dados da empresa.")));
    }
    const auto novas = tabelasDe(srv, estagio);
    const auto todas = tabelasDe(srv, viva);
    if (!novas || !todas || novas->isEmpty())
        return mantida(Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados temporária do restauro.")));
    // The program's tables go aside; any other table of the company (one made outside the
    // program, with the SQL console) stays where it is, with its views.
    QStringList velhas;
    for (const QString& t : *todas)
        if (novas->contains(t, Qt::CaseInsensitive)
            || std::any_of(Esquema::tabelasEmpresa().cbegin(), Esquema::tabelasEmpresa().cend(),
                           [&](const Esquema::Tabela& e) { return e.nome.compare(t, Qt::CaseInsensitive) == 0; }))
            velhas << t;
    // The session that runs the swap, to wait for its end when its answer is lost.
    const qint64 ligacao = q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (!q.exec(Dialecto::sqlCriaBase(Dialecto::TipoBD::MySQL, antiga))) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return mantida(falhaServidor(q.lastError(), srv, QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro.")));
    }
    // Every table of the program's aside and every staged one in its place, in one statement.
    const auto cita = [&](const QString& n) { return Dialecto::citaIdentificador(srv, n); };
    QStringList passos;
    for (const QString& t : std::as_const(velhas))
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(cita(viva), cita(t), cita(antiga));
    for (const QString& t : *novas)
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(cita(estagio), cita(t), cita(viva));
    // The rename waits for the desks' open transactions on the company a second at a time, up
    // to kEsperaBloqueioRestauro seconds, the cancel asked before each try: a try that came back
    // for want of the lock did nothing (the rename is one statement, done whole or not at all),
    // and where the tables are is read to be sure.
    if (!q.exec(QStringLiteral("SET SESSION lock_wait_timeout = 1")))
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
    const QString renomeia = QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", "));
    QSqlError e;
    for (int tentativa = 1;; ++tentativa) {
        if (cancelado && cancelado()) {
            if (criada && !q.exec(Dialecto::sqlApagaBase(Dialecto::TipoBD::MySQL, viva)))
                qWarning("restauro: %s", qPrintable(q.lastError().text()));
            return mantida(Resultado::recusada(QString::fromUtf8("O restauro foi cancelado.")));
        }
        if (q.exec(renomeia))
            return {{}, EstadoEmpresa::Substituida};
        e = q.lastError();
        if (tentativa >= kEsperaBloqueioRestauro || e.nativeErrorCode().trimmed() != QLatin1String("1205"))
            break;
        const std::optional<EstadoEmpresa> onde = estadoEm(srv, p, *novas);
        if (onde == EstadoEmpresa::Substituida)
            return {{}, EstadoEmpresa::Substituida};
        if (onde != EstadoEmpresa::Mantida)
            break;
    }
    qWarning("restauro: %s", qPrintable(e.text()));
    if (Dialecto::erroLigacaoPerdida(e, Dialecto::TipoBD::MySQL)) {
        // Where the tables are tells the outcome: a rename whose answer was lost may have been
        // done, once the server ended its session.
        const EstadoEmpresa estado = estadoDasTabelas(p, *novas, ligacao);
        if (estado == EstadoEmpresa::Substituida)
            return {{}, estado};
        return {Resultado::falha(textoLigacaoPerdida(srv), {}, e.nativeErrorCode(), Resultado::Tipo::LigacaoPerdida), estado};
    }
    // The statement came back on a connection still up: the server refused the one rename
    // whole, and its answer says so. Where the tables are is read at once, on the same
    // connection, to be sure.
    const EstadoEmpresa estado = estadoEm(srv, p, *novas).value_or(EstadoEmpresa::PorSaber);
    if (estado == EstadoEmpresa::Substituida)
        return {{}, estado};
    if (Dialecto::erroConflito(e, Dialecto::TipoBD::MySQL)) {
        const QStringList postos = quemOcupa(srv, viva);
        const QString quem = postos.isEmpty() ? QString::fromUtf8("Outros postos")
                                              : QString::fromUtf8("Os postos %1").arg(postos.join(QStringLiteral(", ")));
        return {Resultado::falha(QString::fromUtf8("Não foi possível repor as tabelas da empresa: %1 têm a empresa ocupada e o "
                                                   "restauro não esperou mais de %2 segundos por eles. Peça que fechem o que "
                                                   "têm aberto na empresa e restaure de novo.")
                                     .arg(quem)
                                     .arg(kEsperaBloqueioRestauro),
                                 {}, e.nativeErrorCode(), Resultado::Tipo::Conflito),
                estado};
    }
    return {falhaServidor(e, srv, QString::fromUtf8("Não foi possível repor as tabelas da empresa.")), estado};
}

} // namespace Copias
