#include "data/administracao/TrocaCopia.h"

#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ModBD.h"
#include "data/administracao/EscritorCopia.h"
#include "data/administracao/GuardaCopia.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <memory>

namespace Copias {

namespace {

struct FechaSqlite {
    void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using Sqlite = std::unique_ptr<sqlite3, FechaSqlite>;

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
    sqlite3_busy_timeout(d, 15000);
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

// Where the company's tables stand after a swap that failed, read through a new connection (the
// one that ran it may be gone; on a cluster after what the cluster committed) once the server
// has ended the swap's own session (ligacao), whose statement a lost connection does not stop at
// once: every staged table in the live database and none left in the staging one, replaced;
// none moved (the staging database whole, nothing set aside), kept; anything else, or no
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
        const auto viva = tabelasDe(*srv, ModBD::nomeBDEmpresa(p.codigo));
        const auto estagio = tabelasDe(*srv, baseEstagio(p.codigo, p.execucao));
        const auto antiga = tabelasDe(*srv, baseAntiga(p.codigo, p.execucao));
        if (!viva || !estagio || !antiga)
            continue;
        if (todasEm(novas, *viva) && estagio->isEmpty())
            return EstadoEmpresa::Substituida;
        if (todasEm(novas, *estagio) && antiga->isEmpty())
            return EstadoEmpresa::Mantida;
        qWarning("restauro: tabelas da empresa %d: %s | %s | %s", p.codigo, qPrintable(viva->join(QLatin1Char(','))),
                 qPrintable(estagio->join(QLatin1Char(','))), qPrintable(antiga->join(QLatin1Char(','))));
        return EstadoEmpresa::PorSaber;
    }
    return EstadoEmpresa::PorSaber;
}

} // namespace

Resultado copiaSqlite(const QString& origem, const QString& destino)
{
    QString e;
    Sqlite src = abreSqlite(origem, SQLITE_OPEN_READONLY, &e);
    if (!src)
        return Resultado::falha(e);
    Sqlite dst = abreSqlite(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &e);
    if (!dst)
        return Resultado::falha(e);
    sqlite3_backup* b = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!b)
        return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados."));
    // A writer that keeps the file locked is waited for as long as a save waits (about 15 s).
    int rc = SQLITE_OK;
    int esperas = 0;
    do {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            sqlite3_sleep(100);
    } while (rc == SQLITE_OK || ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && ++esperas < 150));
    sqlite3_backup_finish(b);
    if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
        return Resultado::falha(QString::fromUtf8("A base de dados está bloqueada por outro utilizador; tente mais tarde."), {}, {},
                                Resultado::Tipo::Conflito);
    if (rc != SQLITE_DONE)
        return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados."));
    return {};
}

ResultadoTroca trocaSqlite(const QString& estagio, const QString& viva)
{
    // The backup writes the live file in one transaction of its own: done, or rolled back.
    Resultado r = copiaSqlite(estagio, viva);
    if (r)
        return {{}, EstadoEmpresa::Substituida};
    return mantida(r.conflito() ? r : Resultado::falha(QString::fromUtf8("Não foi possível repor a base de dados da empresa.")));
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

ResultadoTroca trocaServidor(const PedidoTroca& p)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("reportroca"));
    ResultadoDe<QSqlDatabase> aberta = abreLigacaoRestauro(l, QString(), QStringLiteral("servidor"), p.conta);
    if (!aberta)
        return mantida(aberta);
    QSqlDatabase srv = *aberta;
    const QString viva = ModBD::nomeBDEmpresa(p.codigo);
    const QString estagio = baseEstagio(p.codigo, p.execucao);
    const QString antiga = baseAntiga(p.codigo, p.execucao);
    const auto novas = tabelasDe(srv, estagio);
    const auto velhas = tabelasDe(srv, viva);
    if (!novas || !velhas || novas->isEmpty())
        return mantida(Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados temporária do restauro.")));
    QSqlQuery q(srv);
    // The session that runs the swap, to wait for its end when its answer is lost.
    const qint64 ligacao = q.exec(QStringLiteral("SELECT CONNECTION_ID()")) && q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (!q.exec(Dialecto::sqlCriaBase(Dialecto::TipoBD::MySQL, antiga))) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return mantida(Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro.")));
    }
    // Every table of the live database aside and every staged one in its place, in one
    // statement; the live database's views (the users' queries) stay where they are.
    const auto cita = [&](const QString& n) { return Dialecto::citaIdentificador(srv, n); };
    QStringList passos;
    for (const QString& t : *velhas)
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(cita(viva), cita(t), cita(antiga));
    for (const QString& t : *novas)
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(cita(estagio), cita(t), cita(viva));
    if (q.exec(QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", "))))
        return {{}, EstadoEmpresa::Substituida};
    const QSqlError e = q.lastError();
    qWarning("restauro: %s", qPrintable(e.text()));
    // Where the tables are tells the outcome: a rename whose answer was lost may have been done.
    const EstadoEmpresa estado = estadoDasTabelas(p, *novas, ligacao);
    if (estado == EstadoEmpresa::Substituida)
        return {{}, estado};
    const Resultado falha = Dialecto::erroLigacaoPerdida(e, Dialecto::TipoBD::MySQL)
                                ? Resultado::falha(textoLigacaoPerdida(srv), {}, e.nativeErrorCode(), Resultado::Tipo::LigacaoPerdida)
                                : Resultado::falha(QString::fromUtf8("Não foi possível repor as tabelas da empresa."));
    return {falha, estado};
}

} // namespace Copias
