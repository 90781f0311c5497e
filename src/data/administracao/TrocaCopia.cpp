#include "data/administracao/TrocaCopia.h"

#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/administracao/EscritorCopia.h"
#include "data/administracao/GuardaCopia.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace Copias {

namespace {

// On a cluster the swap's transaction is replicated every so many rows.
constexpr int kLinhasPorFragmento = 10000;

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

// A table of the server with its columns, in their order.
struct TabelaServidor {
    QString nome;
    QStringList colunas;
};
using EstruturaServidor = QMap<QString, TabelaServidor>;   // by the name in lower case

ResultadoDe<EstruturaServidor> estruturaDe(QSqlDatabase db, const QString& base)
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q,
                         QStringLiteral("SELECT c.TABLE_NAME, c.COLUMN_NAME FROM information_schema.COLUMNS c JOIN information_schema.TABLES t "
                                        "ON t.TABLE_SCHEMA = c.TABLE_SCHEMA AND t.TABLE_NAME = c.TABLE_NAME "
                                        "WHERE c.TABLE_SCHEMA = ? AND t.TABLE_TYPE = 'BASE TABLE' ORDER BY c.TABLE_NAME, c.ORDINAL_POSITION"),
                         {base})) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados %1.").arg(base));
    }
    EstruturaServidor r;
    while (q.next()) {
        TabelaServidor& t = r[q.value(0).toString().toLower()];
        t.nome = q.value(0).toString();
        t.colunas << q.value(1).toString();
    }
    return r;
}

bool contem(const QStringList& l, const QString& n)
{
    return l.contains(n, Qt::CaseInsensitive);
}

ResultadoTroca mantida(Resultado r)
{
    return {std::move(r), EstadoEmpresa::Mantida};
}

// After the connection was lost in the swap: whether its transaction was committed, read from
// the run's guard row (deleted by that transaction) through a new connection, with a lock that
// waits for the server to settle the transaction it still holds.
EstadoEmpresa estadoDepoisDaPerda(const PedidoTroca& p)
{
    for (int tentativa = 0; tentativa < 6; ++tentativa) {
        if (tentativa > 0)
            QThread::msleep(1000);
        ModBD::LigacaoTemporaria l(QStringLiteral("reporestado"));
        ResultadoDe<QSqlDatabase> db = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), p.conta);
        if (!db)
            continue;
        Dialecto::Transacao t(*db);
        QSqlQuery q(*db);
        if (!t.activa()
            || !Dialecto::corre(q,
                                QStringLiteral("SELECT COUNT(*) FROM restauros WHERE EMPRESA = ? AND EXECUCAO = ?")
                                    + Dialecto::paraActualizar(Dialecto::tipoDe(*db)),
                                {p.codigo, p.execucao})
            || !q.next())
            continue;
        return q.value(0).toLongLong() == 0 ? EstadoEmpresa::Substituida : EstadoEmpresa::Mantida;
    }
    return EstadoEmpresa::PorSaber;
}

// The failure of a statement of the swap's transaction, with where the company stands.
ResultadoTroca falhaTroca(const QSqlError& e, QSqlDatabase db, const PedidoTroca& p)
{
    qWarning("restauro: %s", qPrintable(e.text()));
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    if (!Dialecto::erroLigacaoPerdida(e, tipo)) {
        if (Dialecto::erroConflito(e, tipo))
            return mantida(Resultado::falha(QString::fromUtf8("A empresa está a ser alterada noutro posto e as suas tabelas não puderam ser "
                                                              "repostas; tente o restauro mais tarde."),
                                            {}, {}, Resultado::Tipo::Conflito));
        return mantida(Resultado::falha(QString::fromUtf8("Não foi possível repor as tabelas da empresa.")));
    }
    const EstadoEmpresa estado = estadoDepoisDaPerda(p);
    if (estado == EstadoEmpresa::Substituida)
        return {{}, estado};
    return {Resultado::falha(textoLigacaoPerdida(db), {}, e.nativeErrorCode(), Resultado::Tipo::LigacaoPerdida), estado};
}

// What the live database lacks of the staging one's tables, made as the program makes them; a
// column the program's upgrade would add refuses (the live company is of another version).
Resultado completaViva(QSqlDatabase viva, const PedidoTroca& p, const EstruturaServidor& estagio, const EstruturaServidor& actual)
{
    QStringList criar, adicionar;
    for (auto it = estagio.cbegin(); it != estagio.cend(); ++it) {
        const auto v = actual.constFind(it.key());
        if (v == actual.cend()) {
            if (!Esquema::tabela(it->nome))
                return Resultado::falha(QString::fromUtf8("A base de dados temporária do restauro tem uma tabela que o programa não conhece."));
            criar << it->nome;
            continue;
        }
        for (const QString& c : it->colunas) {
            if (contem(v->colunas, c))
                continue;
            if (it.key() == QLatin1String("vrelcabstk") && Administracao::colunaDoUtilizador(c)) {
                adicionar << c;
                continue;
            }
            return Resultado::recusada(QString::fromUtf8("A base de dados da empresa %1 não está na versão deste programa (falta-lhe a coluna "
                                                         "%2.%3): abra a empresa no programa, aceite a actualização da base de dados e "
                                                         "restaure o arquivo depois. A empresa não foi alterada.")
                                           .arg(p.codigo)
                                           .arg(it->nome, c));
        }
    }
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(viva);
    for (const QString& t : std::as_const(criar))
        for (const QString& sql : Esquema::ddlTabela(tipo, *Esquema::tabela(t), p.guid)) {
            QSqlQuery q(viva);
            if (!q.exec(sql) && !Dialecto::erroJaExiste(q.lastError(), tipo)) {
                qWarning("restauro: %s", qPrintable(q.lastError().text()));
                return Resultado::falha(QString::fromUtf8("Não foi possível criar a tabela %1 da empresa.").arg(t));
            }
        }
    if (adicionar.isEmpty())
        return {};
    // The users' columns with the types the staging database gives them.
    ModBD::LigacaoTemporaria l(QStringLiteral("reporcolunas"));
    ResultadoDe<QSqlDatabase> e = abreLigacaoRestauro(l, p.baseEstagio, QString::fromUtf8("base de dados temporária do restauro"), p.conta);
    if (!e)
        return e;
    const auto colunas = Administracao::colunasDocumento(*e, QStringLiteral("ADMIN"));
    if (!colunas)
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as colunas dos cabeçalhos na base de dados temporária do restauro."));
    for (const Administracao::ColunaDocumento& c : *colunas)
        if (contem(adicionar, c.nome))
            if (!Administracao::adicionaColuna(viva, QStringLiteral("ADMIN"), c.nome, c.tipo, c.tamanho))
                return Resultado::falha(QString::fromUtf8("Não foi possível criar a coluna %1 dos cabeçalhos da empresa.").arg(c.nome));
    return {};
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

ResultadoTroca trocaServidor(const PedidoTroca& p)
{
    const QString vivaBase = ModBD::nomeBDEmpresa(p.codigo);
    ModBD::LigacaoTemporaria l(QStringLiteral("reportroca"));
    ResultadoDe<QSqlDatabase> aberta = abreLigacaoRestauro(l, vivaBase, QString::fromUtf8("base de dados da empresa %1").arg(p.codigo), p.conta);
    if (!aberta)
        return mantida(aberta);
    QSqlDatabase db = *aberta;
    const auto estagio = estruturaDe(db, p.baseEstagio);
    const auto actual = estruturaDe(db, vivaBase);
    if (!estagio || !actual)
        return mantida(!estagio ? Resultado(estagio) : Resultado(actual));
    if (estagio->isEmpty())
        return mantida(Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados temporária do restauro.")));
    if (Resultado r = completaViva(db, p, *estagio, *actual); !r)
        return mantida(r);

    // The staging tables' counters.
    QHash<QString, qint64> contadores;
    {
        QSqlQuery q(db);
        if (!Dialecto::corre(q, QStringLiteral("SELECT TABLE_NAME, AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? "
                                               "AND AUTO_INCREMENT IS NOT NULL"),
                             {p.baseEstagio}))
            return mantida(Resultado::falha(QString::fromUtf8("Não foi possível ler os contadores da base de dados temporária do restauro.")));
        while (q.next())
            contadores.insert(q.value(0).toString().toLower(), q.value(1).toLongLong());
    }

    // On a cluster, the transaction goes to the other nodes in fragments.
    bool fragmentos = false;
    {
        QSqlQuery q(db);
        fragmentos = q.exec(QStringLiteral("SELECT @@wsrep_on")) && q.next() && q.value(0).toInt() == 1;
        q.finish();
        if (fragmentos)
            fragmentos = q.exec(QStringLiteral("SET SESSION wsrep_trx_fragment_unit = 'rows', wsrep_trx_fragment_size = %1").arg(kLinhasPorFragmento));
    }
    struct SemFragmentos {
        QSqlDatabase db;
        bool activo;
        ~SemFragmentos()
        {
            if (activo && db.isOpen())
                QSqlQuery(db).exec(QStringLiteral("SET SESSION wsrep_trx_fragment_size = 0"));
        }
    } semFragmentos{db, fragmentos};

    const QString guarda = QStringLiteral("%1.restauros").arg(Dialecto::citaIdentificador(db, ModBD::nomeBDPrincipal()));
    const QString origem = Dialecto::citaIdentificador(db, p.baseEstagio);
    Dialecto::Transacao t(db);
    if (!t.activa())
        return falhaTroca(t.erroBD(), db, p);
    QSqlQuery q(db);
    if (!Dialecto::corre(q, QStringLiteral("DELETE FROM %1 WHERE EMPRESA = ? AND EXECUCAO = ?").arg(guarda), {p.codigo, p.execucao}))
        return falhaTroca(q.lastError(), db, p);
    if (q.numRowsAffected() != 1) {
        t.desfaz();
        return mantida(Resultado::falha(QString::fromUtf8("O restauro deixou de estar reservado para este posto (outro posto tomou-o): "
                                                          "as tabelas da empresa não foram repostas.")));
    }
    for (const TabelaServidor& e : *estagio) {
        const QString tabela = Dialecto::citaIdentificador(db, e.nome);
        QStringList colunas;
        for (const QString& c : e.colunas)
            colunas << Dialecto::citaIdentificador(db, c);
        const QString lista = colunas.join(QStringLiteral(", "));
        if (!Dialecto::corre(q, QStringLiteral("DELETE FROM %1").arg(tabela), {})
            || !Dialecto::corre(q, QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3.%1").arg(tabela, lista, origem), {}))
            return falhaTroca(q.lastError(), db, p);
        // The counter brought up to the staging table's: a number handed out once is not
        // handed out again (a place-holder row at the number before it, inserted and deleted).
        const QString coluna = colunaAutoNumero(e.nome);
        const qint64 contador = contadores.value(e.nome.toLower(), -1);
        if (coluna.isEmpty() || contador <= 1)
            continue;
        if (!Dialecto::corre(q, QStringLiteral("SELECT AUTO_INCREMENT FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_NAME = ?"),
                             {vivaBase, e.nome}))
            return falhaTroca(q.lastError(), db, p);
        const qint64 vivo = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        if (vivo >= contador)
            continue;
        const QString c = Dialecto::citaIdentificador(db, coluna);
        if (!Dialecto::corre(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tabela, c), {contador - 1})
            || !Dialecto::corre(q, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(tabela, c), {contador - 1}))
            return falhaTroca(q.lastError(), db, p);
    }
    if (!t.confirma())
        return falhaTroca(t.erroBD(), db, p);
    return {{}, EstadoEmpresa::Substituida};
}

} // namespace Copias
