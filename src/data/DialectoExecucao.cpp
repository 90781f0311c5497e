#include "data/DialectoExecucao.h"

#include "data/DialectoColacao.h"
#include "data/DialectoErros.h"
#include "data/SaudeLigacao.h"

#include <QElapsedTimer>
#include <QSqlDriver>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlResult>

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

namespace Dialecto {

namespace {
// A statement longer than the largest packet the session's server takes (in bytes, as sent).
bool excedePacote(const QSqlDriver* driver, const QString& texto)
{
    const qint64 limite = ModBD::limitePacote(driver);
    // A UTF-8 byte is at most three for each UTF-16 unit: most statements need no count.
    if (limite <= 0 || qint64(texto.size()) * 3 + 1024 < limite)
        return false;
    return qint64(texto.toUtf8().size()) + 1024 > limite;
}

// A statement's text sent on MySQL: after the beginning of a transaction still to begin, in the
// same round trip (the driver runs the several statements of one text), its own result read next.
bool correTextoMySQL(QSqlQuery& q, const QString& texto)
{
    if (!inicioPendente(q.driver()))
        return q.exec(texto);
    marcaInicioPendente(q.driver(), false);
    return q.exec(QStringLiteral("START TRANSACTION; ") + texto) && q.nextResult();
}

} // namespace

// A transaction that begins with the connection's next statement (Transacao with
// inicioComPrimeira): the mark is on the driver.
namespace {
const char* const kInicioPendente = "ovintra_inicio_pendente";
}

bool inicioPendente(const QSqlDriver* driver)
{
    return driver && driver->property(kInicioPendente).toBool();
}

void marcaInicioPendente(const QSqlDriver* driver, bool pendente)
{
    if (driver && (pendente || inicioPendente(driver)))
        const_cast<QSqlDriver*>(driver)->setProperty(kInicioPendente, pendente);
}

bool corre(QSqlQuery& q, const QString& sql, const QVariantList& valores)
{
    if (q.driver() && q.driver()->dbmsType() == QSqlDriver::MySqlServer) {
        if (valores.isEmpty())
            return correTextoMySQL(q, sql);
        if (const std::optional<QString> texto = textoComValores(q.driver(), sql, valores)) {
            if (excedePacote(q.driver(), *texto)) {
                // The server would drop the connection on a statement past its packet size: it
                // is refused here, and the connection stays.
                q.exec(QString::fromUtf8("SIGNAL SQLSTATE '22001' SET MYSQL_ERRNO = 1153, MESSAGE_TEXT = "
                                         "'Os dados a gravar são demasiado longos para o servidor da base de dados.'"));
                return false;
            }
            return correTextoMySQL(q, *texto);
        }
        // A count of values that does not match the statement: the server refuses it, so that
        // the failure is in q.lastError() like any other.
        q.exec(QStringLiteral("SIGNAL SQLSTATE '07001' SET MESSAGE_TEXT = 'Wrong number of bound values'"));
        return false;
    }
    if (!q.prepare(sql))
        return false;
    for (const QVariant& v : valores)
        q.addBindValue(v);
    return q.exec();
}

bool reutilizaPreparadas(const QSqlDriver* driver)
{
    return driver && driver->dbmsType() == QSqlDriver::SQLite;
}

namespace {

// The names a statement kept prepared on SQLite gives its placeholders, in order: ":v0", ":v1",
// ... Qt's binding of a value by its position makes the position's name anew on every bind (most
// of the cost of a bind), while a value bound by name takes the name given; so these are made
// once.
constexpr qsizetype kNomesFeitos = 1024;

const QString& nomeMarcador(qsizetype i)
{
    static const std::vector<QString> nomes = [] {
        std::vector<QString> r;
        r.reserve(kNomesFeitos);
        for (qsizetype k = 0; k < kNomesFeitos; ++k)
            r.push_back(QStringLiteral(":v") + QString::number(k));
        return r;
    }();
    return nomes[std::size_t(i)];
}

// The statement with its "?" placeholders named (nomeMarcador), read as SQLite reads the text:
// not inside quoted texts or names, or comments. Empty when the text is better left as it is: a
// placeholder of another form (named, numbered), or more placeholders than there are names.
QString comMarcadoresNomeados(const QString& sql)
{
    QString r;
    const qsizetype n = sql.size();
    const QChar* p = sql.constData();
    qsizetype corrida = 0, postos = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\'' && c != u'"' && c != u'`' && c != u'[' && c != u'-' && c != u'/' && c != u'?' && c != u':'
            && c != u'@' && c != u'$')
            continue;
        const char16_t seg = i + 1 < n ? p[i + 1].unicode() : 0;
        if (c == u'\'' || c == u'"' || c == u'`' || c == u'[') {
            const char16_t fecho = c == u'[' ? u']' : c;
            // A doubled quote inside stands for itself: the scan goes on past it, as a new one.
            for (++i; i < n && p[i].unicode() != fecho; ++i) {
            }
        } else if (c == u'-' && seg == u'-') {
            while (i < n && p[i].unicode() != u'\n')
                ++i;
        } else if (c == u'/' && seg == u'*') {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = (fim < 0 ? n : fim + 2) - 1;
        } else if (c == u'?') {
            if ((seg >= u'0' && seg <= u'9') || postos >= kNomesFeitos)
                return {};
            if (r.isEmpty())
                r.reserve(n + 4 * 16);
            r.append(p + corrida, i - corrida);
            r += nomeMarcador(postos++);
            corrida = i + 1;
        } else if ((c == u':' || c == u'@' || c == u'$') && (seg == u'_' || QChar(seg).isLetterOrNumber())) {
            // ":name", "@name" or "$name": a named parameter of the caller's.
            return {};
        }
    }
    if (postos == 0)
        return {};
    r.append(p + corrida, n - corrida);
    return r;
}

// The placeholders of the statement the query holds prepared on SQLite (-1 without one).
qsizetype marcadoresPreparados(const QSqlQuery& q)
{
    const QSqlResult* r = q.result();
    const QVariant h = r ? r->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3_stmt*") != 0)
        return -1;
    sqlite3_stmt* st = *static_cast<sqlite3_stmt* const*>(h.constData());
    return st ? sqlite3_bind_parameter_count(st) : -1;
}

} // namespace

bool correRepetida(QSqlQuery& q, const QString& sql, const QVariantList& valores, QString& preparada)
{
    if (!reutilizaPreparadas(q.driver())) {
        preparada.clear();
        return corre(q, sql, valores);
    }
    if (preparada != sql) {
        preparada.clear();
        const QString nomeada = comMarcadoresNomeados(sql);
        if (!q.prepare(nomeada.isEmpty() ? sql : nomeada))
            return false;
        preparada = sql;
    }
    // A count of values that is not the statement's is refused as the driver refuses it, on the
    // text as given prepared anew: the driver keeps the values of the run before, and would take
    // them for the ones missing. The next run prepares the statement again.
    const qsizetype esperados = marcadoresPreparados(q);
    if (esperados >= 0 && valores.size() != esperados) {
        preparada.clear();
        if (!q.prepare(sql))
            return false;
        for (qsizetype i = 0; i < valores.size(); ++i)
            q.bindValue(int(i), valores.at(i));
        q.exec();
        return false;
    }
    // The query holds the text with its placeholders named when it holds another text than the
    // one given.
    if (q.lastQuery().size() != sql.size()) {
        for (qsizetype i = 0; i < valores.size(); ++i)
            q.bindValue(nomeMarcador(i), valores.at(i));
    } else {
        for (qsizetype i = 0; i < valores.size(); ++i)
            q.bindValue(int(i), valores.at(i));
    }
    return q.exec();
}

int linhasPorInsercao(TipoBD tipo, int maximo)
{
    return tipo == TipoBD::SQLite ? 1 : qMax(1, maximo);
}

bool ligaComoNulo(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return static_cast<const QString*>(v.constData())->isNull();
    case QMetaType::QByteArray: return static_cast<const QByteArray*>(v.constData())->isNull();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

namespace {

// Where the comment that begins at i ends (past its last character), or i when none begins
// there: "--" to the end of the line, "/* */" but an executable one ("/*!", "/*M!"), whose text
// the server runs. A statement of a layout or a user reads so under every engine's rules (its
// check refuses one that an engine reads otherwise), and the program writes none.
qsizetype fimDeComentario(const QString& sql, qsizetype i)
{
    const QStringView resto = QStringView(sql).mid(i);
    if (resto.startsWith(QLatin1String("--"))) {
        const qsizetype fim = sql.indexOf(QLatin1Char('\n'), i);
        return fim < 0 ? sql.size() : fim;
    }
    if (resto.startsWith(QLatin1String("/*")) && !resto.mid(2).startsWith(QLatin1Char('!'))
        && !resto.mid(2).startsWith(QLatin1String("M!"), Qt::CaseInsensitive)) {
        const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
        return fim < 0 ? sql.size() : fim + 2;
    }
    return i;
}

} // namespace

Posicional posicional(const QString& sql, const QVariantMap& valores)
{
    // The names become positional placeholders, read outside quotes and comments.
    Posicional r;
    QString& texto = r.sql;
    QVariantList& ordem = r.valores;
    bool falta = false;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            const qsizetype inicio = i;
            for (++i; i < n && sql.at(i) != c; ++i)
                if (sql.at(i) == QLatin1Char('\\') && c != QLatin1Char('`'))
                    ++i;
            texto += QStringView(sql).mid(inicio, qMin(i, n - 1) - inicio + 1);
        } else if (const qsizetype fim = fimDeComentario(sql, i); fim > i) {
            texto += QStringView(sql).mid(i, fim - i);
            i = fim - 1;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                   && (i == 0 || sql.at(i - 1) != QLatin1Char(':'))) {
            qsizetype fim = i + 1;
            while (fim < n && (sql.at(fim).isLetterOrNumber() || sql.at(fim) == QLatin1Char('_')))
                ++fim;
            const QString nome = sql.mid(i + 1, fim - i - 1);
            if (!valores.contains(nome))
                falta = true;
            ordem << valores.value(nome);
            texto += QLatin1Char('?');
            i = fim - 1;
        } else {
            texto += c;
        }
    }
    if (falta)
        ordem << QVariant();   // one value too many: refused as a wrong count
    return r;
}

bool correNomeado(QSqlQuery& q, const QString& sql, const QVariantMap& valores)
{
    const Posicional p = posicional(sql, valores);
    return corre(q, p.sql, p.valores);
}

// ---- Sessions -----------------------------------------------------------------------------

bool preparaSessao(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    switch (tipoDe(db)) {
    case TipoBD::SQLite: {
        if (!registaColacao(db))
            return false;
        sqlite3* handle = *static_cast<sqlite3* const*>(db.driver()->handle().constData());
        // Write-ahead logging: readers never block the desk that saves, and a commit costs one
        // sync of the log; full sync keeps a committed document through a power cut.
        bool ok = sqlite3_exec(handle, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = sqlite3_exec(handle, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr) == SQLITE_OK && ok;
        return sqlite3_busy_timeout(handle, kEsperaBloqueioMs) == SQLITE_OK && ok;
    }
    case TipoBD::MySQL: {
        QSqlQuery q(db);
        const bool ok =
            q.exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = %1").arg(qMax(1, kEsperaBloqueioMs / 1000)));
        // The largest statement the server takes, so that a longer one is refused before it is
        // sent (the server would drop the connection); and whether the server is a node of a
        // Galera cluster (a server without it has no such variable, or has it off).
        qint64 pacote = 0;
        bool cluster = false;
        if (q.exec(QStringLiteral("SHOW VARIABLES WHERE Variable_name IN ('max_allowed_packet', 'wsrep_on')")))
            while (q.next()) {
                if (q.value(0).toString().compare(QLatin1String("max_allowed_packet"), Qt::CaseInsensitive) == 0)
                    pacote = q.value(1).toLongLong();
                else
                    cluster = q.value(1).toString().compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0;
            }
        ModBD::registaLigacao(db, pacote, cluster);
        return ok;
    }
    case TipoBD::SQLServer: {
        QSqlQuery q(db);
        ModBD::registaLigacao(db);
        return q.exec(QStringLiteral("SET LOCK_TIMEOUT %1").arg(kEsperaBloqueioMs));
    }
    }
    return false;
}

// ---- Write transactions -------------------------------------------------------------------

namespace {

using Relogio = std::chrono::steady_clock;

// The turns of this program's write transactions on each SQLite file (by its device and inode):
// the tickets of those that wait, in the order they asked, and whether one holds the turn.
struct FilaEscrita {
    std::deque<quint64> espera;
    bool ocupada = false;
};

struct Vezes {
    std::mutex trinco;
    std::condition_variable mudou;
    std::map<QByteArray, FilaEscrita> filas;
    quint64 bilhetes = 0;
};

Vezes& vezes()
{
    static Vezes v;
    return v;
}

sqlite3* handleSqlite(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// The file of the connection's main database, as the queue knows it: empty for one without a
// file (in memory, temporary).
QByteArray chaveFicheiro(sqlite3* handle)
{
    const char* nome = handle ? sqlite3_db_filename(handle, "main") : nullptr;
    if (!nome || !*nome)
        return {};
    struct stat st {};
    if (::stat(nome, &st) != 0)
        return QByteArray(nome);
    return QByteArray::number(quint64(st.st_dev)) + ':' + QByteArray::number(quint64(st.st_ino));
}

// Waits for the file's turn until prazo: true with it held.
bool tomaVez(const QByteArray& chave, Relogio::time_point prazo)
{
    Vezes& v = vezes();
    std::unique_lock l(v.trinco);
    FilaEscrita& f = v.filas[chave];
    const quint64 bilhete = ++v.bilhetes;
    f.espera.push_back(bilhete);
    if (!v.mudou.wait_until(l, prazo, [&] { return !f.ocupada && f.espera.front() == bilhete; })) {
        f.espera.erase(std::find(f.espera.begin(), f.espera.end(), bilhete));
        if (f.espera.empty() && !f.ocupada)
            v.filas.erase(chave);
        // The one behind may be first now.
        v.mudou.notify_all();
        return false;
    }
    f.espera.pop_front();
    f.ocupada = true;
    return true;
}

void largaVezDe(const QByteArray& chave)
{
    Vezes& v = vezes();
    {
        const std::lock_guard l(v.trinco);
        const auto i = v.filas.find(chave);
        if (i == v.filas.end())
            return;
        i->second.ocupada = false;
        if (i->second.espera.empty())
            v.filas.erase(i);
    }
    v.mudou.notify_all();
}

// SQLite's answer to a write that found the file busy for the whole wait.
QSqlError erroOcupado()
{
    return QSqlError(QStringLiteral("Unable to begin transaction"), QStringLiteral("database is locked"),
                     QSqlError::TransactionError, QStringLiteral("5"));
}

// Whether the connection's file is in write-ahead logging, locked as every connection shares it,
// as it stands now (a connection may leave it after preparaSessao, or lock the file for itself
// alone): its pager then holds the file's shared lock and nothing above it, and leaves the
// reserved lock unused. Then a read, which in that mode waits for no writer, so that a connection
// that has not read since its file went into that mode opens its log and takes its shared lock
// itself; a file in any other mode is never read here (a reader there may wait for a writer).
bool emRegistoPartilhado(sqlite3* handle)
{
    // The statements run in order, and a mode that is not the one looked for stops them (the
    // callback's non-zero answer): read means both modes were found.
    bool lido = false;
    const int rc = sqlite3_exec(
        handle, "PRAGMA main.journal_mode; PRAGMA main.locking_mode; PRAGMA main.schema_version",
        [](void* r, int n, char** valores, char** colunas) {
            if (n < 1 || !valores[0] || !colunas[0])
                return 1;
            if (sqlite3_stricmp(colunas[0], "journal_mode") == 0)
                return sqlite3_stricmp(valores[0], "wal") == 0 ? 0 : 1;
            if (sqlite3_stricmp(colunas[0], "locking_mode") == 0)
                return sqlite3_stricmp(valores[0], "normal") == 0 ? 0 : 1;
            *static_cast<bool*>(r) = true;
            return 0;
        },
        &lido, nullptr);
    return rc == SQLITE_OK && lido;
}

// BEGIN IMMEDIATE for the connection that holds its file's turn in this program (vez), which
// then waits for the write lock as the connection waits for a busy file. On a file in
// write-ahead logging, locked as every connection shares it (emRegistoPartilhado), the file's
// reserved lock is taken first and held while it waits, another process's connection that holds
// it waited for until prazo. Anywhere else the pager's own locks are left alone: a connection
// with a rollback journal takes the reserved lock itself for its write, one that locks the file
// for itself holds the exclusive lock, and lowering either to the shared lock after the
// beginning would let another writer in; a connection inside a transaction already (no turn) is
// refused by SQLite at once.
bool comecaImediata(QSqlQuery& q, sqlite3* handle, bool vez, Relogio::time_point prazo, QSqlError& erro)
{
    sqlite3_file* f = nullptr;
    bool reservado = false;
    if (handle && vez && emRegistoPartilhado(handle)
        && sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f
        && f->pMethods && f->pMethods->xLock(f, SQLITE_LOCK_SHARED) == SQLITE_OK) {
        for (;;) {
            const int rc = f->pMethods->xLock(f, SQLITE_LOCK_RESERVED);
            if (rc == SQLITE_OK) {
                reservado = true;
                break;
            }
            // Anything but another connection before this one: the write lock as it is.
            if (rc != SQLITE_BUSY)
                break;
            if (Relogio::now() >= prazo) {
                erro = erroOcupado();
                return false;
            }
            sqlite3_sleep(1);
        }
    }
    const bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Back to the shared lock that every connection in write-ahead logging holds.
    if (reservado)
        f->pMethods->xUnlock(f, SQLITE_LOCK_SHARED);
    if (!ok)
        erro = q.lastError();
    return ok;
}

} // namespace

int escritasNaVez(const QSqlDatabase& db)
{
    if (tipoDe(db) != TipoBD::SQLite)
        return 0;
    const QByteArray chave = chaveFicheiro(handleSqlite(db));
    if (chave.isEmpty())
        return 0;
    Vezes& v = vezes();
    const std::lock_guard l(v.trinco);
    const auto i = v.filas.find(chave);
    return i == v.filas.end() ? 0 : int(i->second.espera.size()) + (i->second.ocupada ? 1 : 0);
}

Transacao::Transacao(QSqlDatabase db, bool inicioComPrimeira)
    : m_db(std::move(db))
{
    if (inicioComPrimeira && tipoDe(m_db) == TipoBD::MySQL) {
        // A connection the driver reported lost is opened again first, as below.
        ModBD::garanteLigacao(m_db);
        if (m_db.isOpen()) {
            marcaInicioPendente(m_db.driver(), true);
            m_activa = true;
            ModBD::marcaTransacao(m_db.driver(), true);
            return;
        }
    }
    if (tipoDe(m_db) == TipoBD::SQLite) {
        const Relogio::time_point prazo = Relogio::now() + std::chrono::milliseconds(kEsperaBloqueioMs);
        sqlite3* handle = handleSqlite(m_db);
        // A connection inside a transaction already is refused by SQLite as it stands.
        const QByteArray chave = handle && sqlite3_get_autocommit(handle) ? chaveFicheiro(handle) : QByteArray();
        if (!chave.isEmpty() && !tomaVez(chave, prazo)) {
            m_erroBD = erroOcupado();
        } else {
            m_vez = chave;
            QSqlQuery q(m_db);
            m_activa = comecaImediata(q, handle, !m_vez.isEmpty(), prazo, m_erroBD);
            if (!m_activa)
                largaVez();
        }
    } else {
        // A connection the driver reported lost is opened again before the transaction begins;
        // one the server dropped unseen is opened again when the beginning meets the loss, and
        // the transaction begun there (nothing of it was done yet).
        ModBD::garanteLigacao(m_db);
        m_activa = m_db.transaction();
        if (!m_activa && erroLigacaoPerdida(m_db.lastError(), tipoDe(m_db))) {
            ModBD::marcaLigacaoPerdida(m_db.driver());
            if (ModBD::reabreLigacao(m_db))
                m_activa = m_db.transaction();
        }
        if (!m_activa) {
            m_erroBD = m_db.lastError();
            if (erroLigacaoPerdida(m_erroBD, tipoDe(m_db)) || !m_db.isOpen())
                ModBD::marcaLigacaoPerdida(m_db.driver());
        }
        ModBD::marcaTransacao(m_db.driver(), m_activa);
    }
    if (!m_activa)
        m_erro = m_erroBD.text();
}

Transacao::~Transacao()
{
    if (m_activa)
        desfaz();
}

bool Transacao::confirma()
{
    if (!m_activa)
        return false;
    // Begun by nothing: nothing to commit.
    if (inicioPendente(m_db.driver())) {
        marcaInicioPendente(m_db.driver(), false);
        m_activa = false;
        ModBD::marcaTransacao(m_db.driver(), false);
        return true;
    }
    // SQLite's COMMIT runs as a statement, whose error keeps the database's code (the driver's
    // own commit drops it); the servers commit through the driver, which keeps it.
    QElapsedTimer relogio;
    relogio.start();
    if (tipoDe(m_db) == TipoBD::SQLite) {
        QSqlQuery q(m_db);
        if (q.exec(QStringLiteral("COMMIT"))) {
            m_activa = false;
            largaVez();
            return true;
        }
        m_erroBD = q.lastError();
    } else if (m_db.commit()) {
        m_activa = false;
        ModBD::marcaTransacao(m_db.driver(), false);
        return true;
    } else {
        m_erroBD = m_db.lastError();
        // A COMMIT whose answer is no certain rollback is in doubt (ModBD::respostaConfirmacao):
        // its connection is taken as lost, so that the outcome is looked up as after a loss and
        // the next statement opens the connection again.
        if (ModBD::confirmacaoEmDuvida(m_erroBD, tipoDe(m_db))) {
            ModBD::marcaLigacaoPerdida(m_db.driver());
            // No answer within the read timeout: the server stopped answering.
            if (erroLigacaoPerdida(m_erroBD, tipoDe(m_db)) && ModBD::semRespostaNoPrazo(m_db, relogio.elapsed()))
                ModBD::marcaSemResposta(m_db.driver());
        }
    }
    m_erro = m_erroBD.text();
    m_falhouConfirmacao = true;
    desfaz();
    return false;
}

void Transacao::desfaz()
{
    if (!m_activa)
        return;
    if (inicioPendente(m_db.driver()))
        marcaInicioPendente(m_db.driver(), false);
    else
        m_db.rollback();
    m_activa = false;
    largaVez();
    ModBD::marcaTransacao(m_db.driver(), false);
}

void Transacao::largaVez()
{
    if (m_vez.isEmpty())
        return;
    largaVezDe(m_vez);
    m_vez.clear();
}

} // namespace Dialecto
