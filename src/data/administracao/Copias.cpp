#include "data/administracao/Copias.h"

#include "base/ModMain.h"
#include "data/Dialecto.h"
#include "data/DialectoColacao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoVistas.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/InstrucoesCopia.h"
#include "data/DialectoMySql.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QLockFile>
#include <QSet>
#include <QStorageInfo>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <memory>

namespace Copias {

Ambiente ambienteDe(const ModMain::Contexto& c)
{
    return {c.sDataDir, c.sMainDir, c.sErpsDir, {c.sUtilMySQL, c.sPassMySQL, c.sODBCPCS, c.iPortaServidor}};
}

namespace {

void copiasLinha(const Acompanhamento& a, const QString& t)
{
    if (a.linha)
        a.linha(t);
}

void copiasPercentagem(const Acompanhamento& a, int p)
{
    if (a.percentagem)
        a.percentagem(p);
}

struct FechaSqliteCopias {
    void operator()(sqlite3* d) const { sqlite3_close_v2(d); }
};
using SqliteCopias = std::unique_ptr<sqlite3, FechaSqliteCopias>;

SqliteCopias abreSqliteCopias(const QString& caminho, int modo, QString* erro)
{
    sqlite3* d = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(caminho).constData(), &d, modo, nullptr);
    SqliteCopias r(d);
    if (rc != SQLITE_OK) {
        *erro = QString::fromUtf8("Não foi possível abrir %1: %2")
                    .arg(QDir::toNativeSeparators(caminho), QString::fromUtf8(d ? sqlite3_errmsg(d) : sqlite3_errstr(rc)));
        return {};
    }
    sqlite3_busy_timeout(d, 15000);
    return r;
}

// A snapshot of the live file through SQLite's online backup: one read transaction, so the
// copy is consistent whatever other connections write meanwhile.
Resultado instantaneoSqlite(const QString& origem, const QString& destino)
{
    QString e;
    SqliteCopias src = abreSqliteCopias(origem, SQLITE_OPEN_READONLY, &e);
    if (!src)
        return Resultado::falha(e);
    SqliteCopias dst = abreSqliteCopias(destino, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &e);
    if (!dst)
        return Resultado::falha(e);
    sqlite3_backup* b = sqlite3_backup_init(dst.get(), "main", src.get(), "main");
    if (!b)
        return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados: ") + QString::fromUtf8(sqlite3_errmsg(dst.get())));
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
        return Resultado::falha(QString::fromUtf8("A base de dados está bloqueada por outro utilizador; tente a cópia mais tarde."),
                                {}, {}, Resultado::Tipo::Conflito);
    if (rc != SQLITE_DONE)
        return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados: ") + QString::fromUtf8(sqlite3_errstr(rc)));
    return {};
}

// A staged SQLite file is whole and of a schema this program knows. Read through the
// program's own kind of connection: its indexes use the program's collation.
Resultado verificaSqlite(const QString& caminho)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("verificacopia"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), l.nome());
    db.setDatabaseName(caminho);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return Resultado::falha(QString::fromUtf8("Não foi possível abrir %1: %2").arg(QDir::toNativeSeparators(caminho), db.lastError().text()));
    Dialecto::registaColacao(db);
    Dialecto::registaFuncoesTexto(db);
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next() || q.value(0).toString() != QLatin1String("ok"))
        return Resultado::falha(QString::fromUtf8("A base de dados do arquivo está danificada."));
    if (!q.exec(QStringLiteral("SELECT numero FROM versao")) || !q.next())
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    if (q.value(0).toLongLong() > Esquema::kVersaoActual)
        return Resultado::falha(QString::fromUtf8("A base de dados do arquivo é de uma versão mais recente do programa."));
    return {};
}

// The objects of a staged SQLite file that the program's schema never makes: views,
// triggers, virtual tables, anything but tables and their indexes. Empty when there are none.
ResultadoDe<QString> objectoEstranhoSqlite(sqlite3* d)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(d, "SELECT type, name, COALESCE(sql, '') FROM sqlite_master", -1, &st, nullptr) != SQLITE_OK)
        return Resultado::falha(QString::fromUtf8("A base de dados do arquivo está danificada."));
    QString achado;
    int rc;
    while (achado.isEmpty() && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        const QString nome = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).simplified();
        if (tipo == QLatin1String("trigger"))
            achado = QString::fromUtf8("um gatilho (%1)").arg(nome);
        else if (tipo == QLatin1String("view"))
            achado = QString::fromUtf8("uma vista (%1)").arg(nome);
        else if (tipo == QLatin1String("table") && sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive))
            achado = QString::fromUtf8("uma tabela virtual (%1)").arg(nome);
        else if (tipo != QLatin1String("table") && tipo != QLatin1String("index"))
            achado = QString::fromUtf8("um objecto desconhecido (%1 %2)").arg(tipo, nome);
    }
    sqlite3_finalize(st);
    return achado;
}

// A backup's snapshot keeps the company's tables and indexes alone: the views (the users'
// queries) and any trigger stay out of the archive.
Resultado soTabelasSqlite(const QString& caminho)
{
    QString e;
    SqliteCopias d = abreSqliteCopias(caminho, SQLITE_OPEN_READWRITE, &e);
    if (!d)
        return Resultado::falha(e);
    sqlite3_stmt* st = nullptr;
    QStringList instrucoes;
    if (sqlite3_prepare_v2(d.get(), "SELECT type, name FROM sqlite_master WHERE type IN ('view', 'trigger')", -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString tipo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            QString nome = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            nome.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            instrucoes << QStringLiteral("DROP %1 IF EXISTS \"%2\"").arg(tipo.toUpper(), nome);
        }
    }
    sqlite3_finalize(st);
    for (const QString& i : std::as_const(instrucoes))
        if (sqlite3_exec(d.get(), i.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
            return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados: ") + QString::fromUtf8(sqlite3_errmsg(d.get())));
    return {};
}

// The finished archive into the chosen folder in one step: renamed when both folders share a
// disk, else copied beside its final name first.
Resultado colocaArquivo(const QString& novo, const QString& destino)
{
    if (std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(destino).constData()) == 0)
        return {};
    QTemporaryFile parte(destino + QStringLiteral(".XXXXXX"));
    QFile origem(novo);
    bool ok = parte.open() && parte.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) && origem.open(QIODevice::ReadOnly);
    while (ok && !origem.atEnd()) {
        const QByteArray b = origem.read(1 << 20);
        ok = parte.write(b) == b.size();
    }
    ok = ok && parte.flush() && origem.error() == QFileDevice::NoError;
    if (ok && std::rename(QFile::encodeName(parte.fileName()).constData(), QFile::encodeName(destino).constData()) == 0) {
        parte.setAutoRemove(false);
        return {};
    }
    return Resultado::falha(QString::fromUtf8("Não foi possível escrever o arquivo %1.").arg(QDir::toNativeSeparators(destino)));
}

// The server's named lock of a company's restore: held by the connection of the restore while
// it runs, released when that connection ends, killed or not.
QString nomeTrancaRestauro(const QString& base) { return QStringLiteral("ovintra-restauro-") + base; }

bool trancaRestauro(QSqlDatabase srv, const QString& base)
{
    QSqlQuery q(srv);
    return Dialecto::corre(q, QStringLiteral("SELECT GET_LOCK(?, 0)"), {nomeTrancaRestauro(base)}) && q.next() && q.value(0).toInt() == 1;
}

void libertaRestauro(QSqlDatabase srv, const QString& base)
{
    QSqlQuery q(srv);
    Dialecto::corre(q, QStringLiteral("SELECT RELEASE_LOCK(?)"), {nomeTrancaRestauro(base)});
}

QString programaCopias(const QStringList& nomes)
{
    for (const QString& n : nomes) {
        const QString p = QStandardPaths::findExecutable(n);
        if (!p.isEmpty())
            return p;
    }
    return {};
}

// A value of a client options file, quoted.
QString valorOpcaoCopias(QString v)
{
    v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    v.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// The server account for a client program, in an options file that has no name on disk: a
// memory file the child inherits and reads as /proc/self/fd/N, gone when the last descriptor
// closes, so that no password is left behind by a run that is killed.
class ContaCopias {
public:
    ContaCopias() = default;
    ContaCopias(const ContaCopias&) = delete;
    ContaCopias& operator=(const ContaCopias&) = delete;
    ~ContaCopias()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    Resultado prepara(const ContaServidor& c)
    {
        for (const QString& v : {c.utilizador, c.senha, c.servidor})
            if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))
                return Resultado::falha(QString::fromUtf8("A configuração do servidor contém caracteres inválidos."));
        QString t = QStringLiteral("[client]\nuser=%1\npassword=%2\nhost=%3\n")
                        .arg(valorOpcaoCopias(c.utilizador), valorOpcaoCopias(c.senha), valorOpcaoCopias(c.servidor));
        if (c.porta > 0)
            t += QStringLiteral("port=%1\nprotocol=TCP\n").arg(c.porta);
        const QByteArray b = t.toUtf8();
        m_fd = static_cast<int>(::syscall(SYS_memfd_create, "ovintra-conta", 1U /* MFD_CLOEXEC */));
        if (m_fd < 0 || ::fchmod(m_fd, S_IRUSR | S_IWUSR) != 0
            || ::write(m_fd, b.constData(), static_cast<size_t>(b.size())) != static_cast<ssize_t>(b.size()))
            return Resultado::falha(QString::fromUtf8("Não foi possível preparar a conta do servidor: ")
                                    + QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    QString argumento() const { return QStringLiteral("--defaults-extra-file=/proc/self/fd/%1").arg(m_fd); }
    // Only the child that runs the client keeps the descriptor open across exec.
    void entrega(QProcess& p) const
    {
        const int fd = m_fd;
        p.setChildProcessModifier([fd] { ::fcntl(fd, F_SETFD, 0); });
    }

private:
    int m_fd = -1;
};

// Runs a client program to its end; the failure carries what it wrote on its error output.
Resultado correClienteCopias(const QString& programa, const QStringList& args, const ContaCopias& conta)
{
    QProcess p;
    p.setProgram(programa);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardInputFile(QProcess::nullDevice());
    conta.entrega(p);
    p.start();
    if (!p.waitForStarted())
        return Resultado::falha(QString::fromUtf8("Não foi possível executar %1: %2").arg(programa, p.errorString()));
    p.waitForFinished(-1);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString erro = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return Resultado::falha(QString::fromUtf8("%1 terminou com erro: %2").arg(QFileInfo(programa).fileName(), erro));
    }
    return {};
}

// A working folder of a backup or a restore, beside the company's data, held by a lock file
// while the work runs: the next start removes the folder of a run that was killed (its lock no
// longer held), never one still at work on another desk.
constexpr char kTrancaTrabalho[] = "trabalho.lock";

class PastaTrabalho {
public:
    explicit PastaTrabalho(const QString& modelo)
        : m_dir(modelo)
    {
        if (!m_dir.isValid())
            return;
        QFile::setPermissions(m_dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        m_tranca = std::make_unique<QLockFile>(m_dir.filePath(QString::fromLatin1(kTrancaTrabalho)));
        m_tranca->setStaleLockTime(0);
        if (!m_tranca->tryLock(0))
            m_tranca.reset();
    }
    ~PastaTrabalho()
    {
        if (m_tranca)
            m_tranca->unlock();
    }
    bool isValid() const { return m_dir.isValid() && m_tranca; }
    QString errorString() const { return m_dir.errorString(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& n) const { return m_dir.filePath(n); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<QLockFile> m_tranca;
};

// Where the working folders go: the data folder, or the system's temporary folder when there is
// none.
QString pastaTrabalhos(const Ambiente& ambiente)
{
    const QString d = ambiente.pastaDados;
    return !d.isEmpty() && QFileInfo(d).isDir() ? d : QDir::tempPath();
}

QString citaCopias(const QSqlDatabase& db, const QString& nome)
{
    return db.driver()->escapeIdentifier(nome, QSqlDriver::TableName);
}

ResultadoDe<QStringList> tabelasCopias(QSqlDatabase srv, const QString& base, const QString& tipo)
{
    QSqlQuery q(srv);
    if (!Dialecto::corre(q, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = ? ORDER BY TABLE_NAME"),
                         {base, tipo}))
        return ModBD::falhaCompletaDe(q, srv);
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

Resultado executaCopias(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q, sql, valores))
        return ModBD::falhaCompletaDe(q, db);
    return {};
}

// Layouts staged in a folder, installed over the layouts folder all or nothing: each file it
// replaces is kept aside until every one is in place.
class InstalacaoFormatos {
public:
    Resultado instala(const QString& origem, const QString& destino, const QString& reserva)
    {
        QDir().mkpath(destino);
        QDir().mkpath(reserva);
        const QStringList nomes = QDir(origem).entryList({QStringLiteral("*.rpx")}, QDir::Files);
        for (const QString& n : nomes) {
            const QString alvo = QDir(destino).filePath(n);
            const QString aparte = QDir(reserva).filePath(n);
            const bool existia = QFileInfo::exists(alvo);
            if (existia && !QFile::rename(alvo, aparte)) {
                desfaz();
                return Resultado::falha(QString::fromUtf8("Não foi possível substituir o formato %1.").arg(n));
            }
            m_feitos << Passo{alvo, existia ? aparte : QString()};
            if (!QFile::rename(QDir(origem).filePath(n), alvo) && !QFile::copy(QDir(origem).filePath(n), alvo)) {
                desfaz();
                return Resultado::falha(QString::fromUtf8("Não foi possível instalar o formato %1.").arg(n));
            }
        }
        return {};
    }
    void desfaz()
    {
        for (auto it = m_feitos.crbegin(); it != m_feitos.crend(); ++it) {
            QFile::remove(it->alvo);
            if (!it->aparte.isEmpty())
                QFile::rename(it->aparte, it->alvo);
        }
        m_feitos.clear();
    }

private:
    struct Passo {
        QString alvo, aparte;
    };
    QList<Passo> m_feitos;
};

const QRegularExpression& reBaseCopias()
{
    static const QRegularExpression re(QStringLiteral("^vrel(\\d+)\\.(db|sql|mdb|bak)$"), QRegularExpression::CaseInsensitiveOption);
    return re;
}

} // namespace

QString textoEmpresa(const QString& nome, int codigo)
{
    return nome.left(40).trimmed().leftJustified(40, QLatin1Char(' ')) + QLatin1Char('(') +
           QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0')) + QLatin1Char(')');
}

ResultadoDe<QList<ItemEmpresa>> empresas(QSqlDatabase principal, qint16 utilizador)
{
    const auto permitidas = Empresas::lista(principal, utilizador);
    if (!permitidas)
        return static_cast<const Resultado&>(permitidas);
    QSet<int> codigos;
    for (const Empresas::Item& i : *permitidas)
        codigos.insert(i.codigo);
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT empcod, EmpNome FROM mainempresas")))
        return ModBD::falhaCompletaDe(q, principal);
    QList<ItemEmpresa> r;
    while (q.next()) {
        const QString nome = q.value(1).toString();
        if (nome.isEmpty() || !codigos.contains(q.value(0).toInt()))
            continue;
        const auto cod = static_cast<qint16>(q.value(0).toInt());
        r << ItemEmpresa{textoEmpresa(nome, cod), cod};
    }
    return r;
}

static Resultado podeCopiar(int codigo, qint16 utilizador)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("copiadireitos"));
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDPrincipal());
    if (!db)
        return db;
    if (!db->open())
        return Resultado::falha(db->lastError().text());
    const auto lista = empresas(*db, utilizador);
    if (!lista)
        return lista;
    for (const ItemEmpresa& e : *lista)
        if (e.codigo == codigo)
            return {};
    return Resultado::recusada(QString::fromUtf8("Não tem permissão para abrir a empresa %1, nem para fazer a sua cópia de segurança.").arg(codigo));
}

QString nomeArquivo(int codigo, const QDate& dia)
{
    return QStringLiteral("vrl%1%2.zip").arg(codigo).arg(dia.toString(QStringLiteral("yyyyMMdd")));
}

QString ficheiroBackupSqlServer(const QString& pastaPrincipal, int codigo, const QDate& dia)
{
    return QDir(pastaPrincipal).filePath(QStringLiteral("Backup/Vrel%1_backup_%2.bak").arg(codigo).arg(dia.toString(QStringLiteral("yyyyMMdd"))));
}

Instrucao instrucaoBackupSqlServer(int codigo, const QString& caminho)
{
    const QString base = QStringLiteral("Vrel%1").arg(codigo);
    return {QStringLiteral("BACKUP DATABASE [%1] TO  DISK = ? WITH NOFORMAT, NOINIT,  NAME = ?, SKIP, NOREWIND, NOUNLOAD,  STATS = 10").arg(base),
            {QDir::toNativeSeparators(caminho), base + QStringLiteral("-Full Database Backup")}};
}

QString entradaBaseDados(int codigo)
{
    switch (Dialecto::tipoBDActual()) {
    case Dialecto::TipoBD::SQLite: return ModBD::nomeBDEmpresa(codigo) + QStringLiteral(".db");
    case Dialecto::TipoBD::MySQL: return ModBD::nomeBDEmpresa(codigo) + QStringLiteral(".sql");
    case Dialecto::TipoBD::SQLServer: break;
    }
    return QStringLiteral("Vrel%1_backup").arg(codigo);
}

ResultadoDe<Copia> fazCopia(const Ambiente& ambiente, int codigo, qint16 utilizador, const QString& pasta, const QDate& dia, const Acompanhamento& acomp)
{
    if (codigo <= 0)
        return Resultado::recusada(QString::fromUtf8("Seleccione a empresa."));
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return Resultado::recusada(QString::fromUtf8("A pasta de destino não existe."));
    if (Resultado r = podeCopiar(codigo, utilizador); !r)
        return r;
    const QString destino = QDir(pasta).filePath(nomeArquivo(codigo, dia));
    PastaTrabalho tmp(QDir(pastaTrabalhos(ambiente)).filePath(QStringLiteral(".vrl-copia-XXXXXX")));
    if (!tmp.isValid())
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a pasta temporária: ") + tmp.errorString());

    QStringList especificacoes;
    copiasLinha(acomp, QString());
    copiasPercentagem(acomp, 0);
    switch (Dialecto::tipoBDActual()) {
    case Dialecto::TipoBD::SQLite: {
        const QString origem = ModBD::ficheiroBDEmpresa(codigo);
        if (!QFileInfo::exists(origem))
            return Resultado::falha(QString::fromUtf8("A base de dados da empresa %1 não existe.").arg(codigo));
        copiasLinha(acomp, QString::fromUtf8("Cópia da base de dados..."));
        const QString instantaneo = tmp.filePath(entradaBaseDados(codigo));
        if (Resultado r = instantaneoSqlite(origem, instantaneo); !r)
            return r;
        // The copy carries the company's tables and indexes: a restore refuses anything else.
        if (Resultado r = soTabelasSqlite(instantaneo); !r)
            return r;
        especificacoes << instantaneo;
        break;
    }
    case Dialecto::TipoBD::MySQL: {
        const QString dump = programaCopias({QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")});
        if (dump.isEmpty())
            return Resultado::falha(QString::fromUtf8("O programa mariadb-dump não está instalado."));
        ContaCopias conta;
        if (Resultado r = conta.prepara(ambiente.conta); !r)
            return r;
        // The company's tables alone: the views (the users' queries) stay with the installation,
        // and a restore refuses views, triggers and routines.
        const QString base = ModBD::nomeBDEmpresa(codigo);
        QStringList vistas;
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("copiavistas"));
            ResultadoDe<QSqlDatabase> srv = ModBD::preparaLigacao(l.nome(), QString());
            if (!srv)
                return srv;
            if (!srv->open())
                return Resultado::falha(srv->lastError().text());
            const auto v = tabelasCopias(*srv, base, QStringLiteral("VIEW"));
            if (!v)
                return v;
            vistas = *v;
        }
        copiasLinha(acomp, QString::fromUtf8("Cópia da base de dados..."));
        const QString saida = tmp.filePath(entradaBaseDados(codigo));
        QStringList args{conta.argumento(),
                         QStringLiteral("--single-transaction"),
                         QStringLiteral("--quick"),
                         QStringLiteral("--hex-blob"),
                         QStringLiteral("--skip-triggers"),
                         QStringLiteral("--skip-routines"),
                         QStringLiteral("--skip-events"),
                         QStringLiteral("--no-tablespaces"),
                         QStringLiteral("--default-character-set=utf8mb4"),
                         QStringLiteral("--result-file=") + saida};
        for (const QString& v : std::as_const(vistas))
            args << QStringLiteral("--ignore-table=%1.%2").arg(base, v);
        args << base;
        if (Resultado r = correClienteCopias(dump, args, conta); !r)
            return r;
        especificacoes << saida;
        break;
    }
    case Dialecto::TipoBD::SQLServer: {
        const QString bak = ficheiroBackupSqlServer(ambiente.pastaPrincipal, codigo, dia);
        QDir().mkpath(QFileInfo(bak).absolutePath());
        copiasLinha(acomp, QStringLiteral("SQL Backup database..."));
        Resultado r;
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("copia"));
            ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo));
            if (!db)
                r = db;
            else if (!db->open())
                r = Resultado::falha(db->lastError().text());
            else {
                const Instrucao i = instrucaoBackupSqlServer(codigo, bak);
                r = executaCopias(*db, i.sql, i.valores);
            }
        }
        if (!r) {
            copiasLinha(acomp, QStringLiteral("SQL Backup deu erro!"));
            return Resultado::falha(QString::fromUtf8("Erro ao efectuar backup da base de dados SQL!\nNão se esqueça que backups SQL só podem ser efectuados no servidor.\n") + r.texto());
        }
        copiasLinha(acomp, QStringLiteral("SQL Backup terminado."));
        if (!QFileInfo::exists(bak))
            return Resultado::falha(QString::fromUtf8("O ficheiro de backup %1 não foi encontrado.").arg(QDir::toNativeSeparators(bak)));
        especificacoes << bak;
        break;
    }
    }
    copiasPercentagem(acomp, 50);

    const QDir formatos(ambiente.pastaFormatos);
    for (const QString& n : formatos.entryList({QStringLiteral("*.rpx")}, QDir::Files, QDir::Name))
        especificacoes << formatos.filePath(n);

    const QString novo = tmp.filePath(nomeArquivo(codigo, dia));
    CZip zip;
    zip.setZipFile(novo);
    zip.setStoreFolderNames(false);
    zip.setRecurseSubDirs(false);
    zip.ClearFileSpecs();
    for (const QString& s : std::as_const(especificacoes))
        zip.AddFileSpec(s);
    QObject::connect(&zip, &CZip::Progress, [&acomp](qint32, const QString& s) { copiasLinha(acomp, s.trimmed()); });
    if (zip.Zip() != CZip::Ok)
        return Resultado::falha(zip.erro());
    CUnZip prova;
    prova.setZipFile(novo);
    if (!prova.Directory() || prova.FileCount() != especificacoes.size())
        return Resultado::falha(QString::fromUtf8("O arquivo %1 não ficou completo.").arg(QDir::toNativeSeparators(destino)));
    // Owner-only: the archive holds the whole company.
    if (!QFile::setPermissions(novo, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever o arquivo %1.").arg(QDir::toNativeSeparators(destino)));
    if (Resultado r = colocaArquivo(novo, destino); !r)
        return r;
    copiasPercentagem(acomp, 100);
    return Copia{destino, zip.entradas()};
}

Resultado restaura(const Ambiente& ambiente, const PedidoRestauro& pedido, const Acompanhamento& acomp)
{
    if (Resultado r = Administracao::exigeAdministrador(pedido.perfil); !r)
        return r;
    if (pedido.arquivo.isEmpty() || !QFileInfo(pedido.arquivo).isFile())
        return Resultado::recusada(QString::fromUtf8("Seleccione o arquivo a restaurar."));
    if (pedido.codigo <= 0)
        return Resultado::recusada(QString::fromUtf8("Seleccione a empresa."));
    const auto tipo = Dialecto::tipoBDActual();
    if (tipo == Dialecto::TipoBD::SQLServer)
        return Resultado::recusada(QString::fromUtf8("As bases de dados SQL Server só podem ser restauradas no servidor."));

    // What the archive holds, checked before anything is written.
    QList<Arquivo::Entrada> todas;
    if (const Arquivo::Resultado l = Arquivo::lista(pedido.arquivo, &todas); !l)
        return Resultado::falha(l.erro);
    const QString propria = entradaBaseDados(pedido.codigo);
    bool tem = false;
    qint64 tamanhoBase = 0, tamanhoFormatos = 0;
    for (const Arquivo::Entrada& e : std::as_const(todas)) {
        if (!Arquivo::nomeSeguro(e.nome))
            return Resultado::recusada(QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: %1").arg(e.nome));
        if (e.nome.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
            tamanhoFormatos += e.tamanho;
        const auto m = reBaseCopias().match(e.nome);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toInt() != pedido.codigo)
            return Resultado::recusada(QString::fromUtf8("O arquivo contém a base de dados de outra empresa (%1).").arg(e.nome));
        if (e.nome == propria) {
            tem = true;
            tamanhoBase = e.tamanho;
        }
    }
    if (!tem)
        return Resultado::recusada(QString::fromUtf8("O arquivo não contém a base de dados da empresa %1 (%2).").arg(pedido.codigo).arg(propria));

    PastaTrabalho estagio(QDir(pastaTrabalhos(ambiente)).filePath(QStringLiteral(".vrel%1-repor-XXXXXX").arg(pedido.codigo)));
    if (!estagio.isValid())
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a pasta temporária: ") + estagio.errorString());
    // Nothing is unpacked beyond the free space (less a margin) or the bound asked for: the
    // sizes the archive declares are checked first, the bytes actually unpacked as they come.
    constexpr qint64 kMargem = 64LL * 1024 * 1024;
    qint64 limite = std::max<qint64>(0, QStorageInfo(estagio.path()).bytesAvailable() - kMargem);
    if (pedido.limiteBytes >= 0)
        limite = std::min(limite, pedido.limiteBytes);
    if (tamanhoBase > limite || (pedido.formatos && tamanhoFormatos > limite - tamanhoBase))
        return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo ocupa %1 MB "
                                                     "descomprimida, mais do que o espaço disponível (%2 MB). Nada foi alterado.")
                                       .arg((tamanhoBase + (1 << 20) - 1) >> 20)
                                       .arg(limite >> 20));

    CUnZip unzip;
    QObject::connect(&unzip, &CUnZip::Progress, [&acomp](qint32, const QString& s) { copiasLinha(acomp, s.trimmed()); });
    unzip.setZipFile(pedido.arquivo);
    if (!unzip.Directory())
        return Resultado::falha(unzip.erro());
    auto extrai = [&](const std::function<bool(int)>& escolhe, const QString& pasta, qint64 maximo) -> ResultadoDe<int> {
        int escolhidas = 0;
        for (int i = 1; i <= unzip.FileCount(); ++i) {
            const bool s = escolhe(i);
            unzip.setFileSelected(i, s);
            escolhidas += s ? 1 : 0;
        }
        if (escolhidas == 0)
            return 0;   // nothing of the kind: an empty selection would unpack everything
        unzip.setOverwriteExisting(true);
        unzip.setUseFolderNames(false);
        unzip.setUnzipFolder(pasta);
        unzip.setLimiteBytes(maximo);
        if (!unzip.Unzip())
            return Resultado::falha(unzip.erro());
        return escolhidas;
    };
    copiasLinha(acomp, QString::fromUtf8("A extrair a base de dados..."));
    const QString pastaBase = estagio.filePath(QStringLiteral("base"));
    if (auto r = extrai([&](int i) { return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i) == propria; }, pastaBase, limite); !r)
        return r;
    const QString ficheiro = QDir(pastaBase).filePath(propria);
    const QString pastaFormatos = estagio.filePath(QStringLiteral("formatos"));
    if (pedido.formatos) {
        auto r = extrai([&](int i) {
            return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i).endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive);
        }, pastaFormatos, std::max<qint64>(0, limite - QFileInfo(ficheiro).size()));
        if (!r)
            return r;
    }
    copiasPercentagem(acomp, 30);

    InstalacaoFormatos formatos;
    auto instalaFormatos = [&]() -> Resultado {
        if (!pedido.formatos)
            return {};
        copiasLinha(acomp, QString::fromUtf8("A instalar os formatos..."));
        return formatos.instala(pastaFormatos, ambiente.pastaFormatos, estagio.filePath(QStringLiteral("formatos-antigos")));
    };

    if (tipo == Dialecto::TipoBD::SQLite) {
        copiasLinha(acomp, QString::fromUtf8("A verificar a base de dados..."));
        {
            QString e;
            SqliteCopias d = abreSqliteCopias(ficheiro, SQLITE_OPEN_READONLY, &e);
            if (!d)
                return Resultado::falha(e);
            const auto estranho = objectoEstranhoSqlite(d.get());
            if (!estranho)
                return estranho;
            if (!estranho->isEmpty())
                return Resultado::recusada(mensagemRecusa(*estranho, 0));
        }
        if (Resultado r = verificaSqlite(ficheiro); !r)
            return r;
        if (Resultado r = instalaFormatos(); !r)
            return r;
        // The restored pages go into the live file through SQLite's online backup, under the
        // file's write lock: the file is never renamed away from the desks that have it open,
        // and their next reads and saves meet the restored company.
        copiasLinha(acomp, QString::fromUtf8("A repor a base de dados..."));
        if (Resultado r = instantaneoSqlite(ficheiro, ModBD::ficheiroBDEmpresa(pedido.codigo)); !r) {
            formatos.desfaz();
            return r;
        }
        copiasPercentagem(acomp, 100);
        copiasLinha(acomp, QString::fromUtf8("Restauro terminado."));
        return {};
    }

    // MySQL: every statement of the dump is checked before any runs; then they run, through a
    // connection of the program (the mariadb client is never used), into a staging database;
    // then every table of the live database moves aside and every table of the staging one
    // takes its place in one RENAME TABLE. The live database's views (the users' queries) stay.
    copiasLinha(acomp, QString::fromUtf8("A verificar a base de dados..."));
    {
        QFile dump(ficheiro);
        if (!dump.open(QIODevice::ReadOnly))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler %1: %2").arg(propria, dump.errorString()));
        LeitorInstrucoes leitor(&dump);
        QByteArray instrucao;
        bool alguma = false;
        while (leitor.proxima(&instrucao)) {
            if (const QString recusa = recusaInstrucao(instrucao); !recusa.isEmpty())
                return Resultado::recusada(mensagemRecusa(recusa, leitor.linha()));
            alguma = true;
        }
        if (!leitor.erro().isEmpty())
            return Resultado::recusada(leitor.erro());
        if (!alguma)
            return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    }
    const QString viva = ModBD::nomeBDEmpresa(pedido.codigo);
    const QString repor = viva + QStringLiteral("_repor");
    const QString antiga = viva + QStringLiteral("_antiga");
    ModBD::LigacaoTemporaria l(QStringLiteral("repor"));
    ResultadoDe<QSqlDatabase> srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv)
        return srv;
    if (!srv->open())
        return Resultado::falha(srv->lastError().text());
    QSqlDatabase s = *srv;
    // One restore of a company at a time; the next start of any desk removes the staging
    // databases of a restore that was killed, never those of one at work.
    if (!trancaRestauro(s, viva))
        return Resultado::recusada(QString::fromUtf8("Está a decorrer outro restauro desta empresa; tente mais tarde."));
    auto apagaBase = [&](const QString& b) { executaCopias(s, Dialecto::sqlApagaBase(tipo, b)); };
    apagaBase(repor);
    apagaBase(antiga);
    if (Resultado r = executaCopias(s, Dialecto::sqlCriaBase(tipo, repor)); !r)
        return r;
    struct Limpa {
        std::function<void()> f;
        ~Limpa() { f(); }
    } limpa{[&] { apagaBase(repor); apagaBase(antiga); }};

    copiasLinha(acomp, QString::fromUtf8("A carregar a base de dados..."));
    {
        ModBD::LigacaoTemporaria lc(QStringLiteral("reporcarga"));
        ResultadoDe<QSqlDatabase> dc = ModBD::preparaLigacao(lc.nome(), repor);
        if (!dc)
            return dc;
        if (!dc->open())
            return Resultado::falha(dc->lastError().text());
        if (!Dialecto::umaInstrucaoPorTextoMySQL(*dc))
            return Resultado::falha(QString::fromUtf8("Não foi possível preparar a ligação ao servidor para o restauro."));
        // The texts are read as the check read them: backslashes escape.
        if (Resultado r = executaCopias(*dc, QStringLiteral("SET SESSION sql_mode = 'NO_ENGINE_SUBSTITUTION'")); !r)
            return r;
        QFile dump(ficheiro);
        if (!dump.open(QIODevice::ReadOnly))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler %1: %2").arg(propria, dump.errorString()));
        LeitorInstrucoes leitor(&dump);
        QByteArray instrucao;
        QSqlQuery q(*dc);
        while (leitor.proxima(&instrucao)) {
            if (const QString recusa = recusaInstrucao(instrucao); !recusa.isEmpty())
                return Resultado::recusada(mensagemRecusa(recusa, leitor.linha()));
            if (soComentarios(instrucao))
                continue;
            if (!q.exec(QString::fromUtf8(instrucao)))
                return Resultado::falha(QString::fromUtf8("Erro ao carregar a base de dados do arquivo (linha %1): %2")
                                            .arg(leitor.linha())
                                            .arg(q.lastError().databaseText()));
            q.finish();
        }
    }
    copiasPercentagem(acomp, 70);
    copiasLinha(acomp, QString::fromUtf8("A verificar a base de dados..."));
    {
        QSqlQuery q(s);
        if (!q.exec(QStringLiteral("SELECT numero FROM %1.versao").arg(citaCopias(s, repor))) || !q.next())
            return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
        if (q.value(0).toLongLong() > Esquema::kVersaoActual)
            return Resultado::falha(QString::fromUtf8("A base de dados do arquivo é de uma versão mais recente do programa."));
    }
    const auto novas = tabelasCopias(s, repor, QStringLiteral("BASE TABLE"));
    const auto velhas = tabelasCopias(s, viva, QStringLiteral("BASE TABLE"));
    for (const Resultado* r : {static_cast<const Resultado*>(&novas), static_cast<const Resultado*>(&velhas)})
        if (!*r)
            return *r;
    if (novas->isEmpty())
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    if (Resultado r = instalaFormatos(); !r)
        return r;
    if (Resultado r = executaCopias(s, Dialecto::sqlCriaBase(tipo, antiga)); !r) {
        formatos.desfaz();
        return r;
    }
    QStringList passos;
    for (const QString& t : *velhas)
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(citaCopias(s, viva), citaCopias(s, t), citaCopias(s, antiga));
    for (const QString& t : *novas)
        passos << QStringLiteral("%1.%2 TO %3.%2").arg(citaCopias(s, repor), citaCopias(s, t), citaCopias(s, viva));
    if (Resultado r = executaCopias(s, QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", "))); !r) {
        formatos.desfaz();
        return r;
    }
    copiasPercentagem(acomp, 100);
    copiasLinha(acomp, QString::fromUtf8("Restauro terminado."));
    return {};
}

Resultado limpaRestos(const Ambiente& ambiente)
{
    Resultado r;
    // Working folders whose lock no run holds any more.
    const QDir dados(pastaTrabalhos(ambiente));
    for (const QString& n : dados.entryList({QStringLiteral(".vrl-copia-*"), QStringLiteral(".vrel*-repor-*")},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString pasta = dados.filePath(n);
        QLockFile tranca(QDir(pasta).filePath(QString::fromLatin1(kTrancaTrabalho)));
        tranca.setStaleLockTime(0);
        if (!tranca.tryLock(0))
            continue;
        tranca.unlock();
        if (!QDir(pasta).removeRecursively())
            r = Resultado::falha(QString::fromUtf8("Não foi possível apagar a pasta temporária %1.").arg(QDir::toNativeSeparators(pasta)));
    }
    // Account files that older versions of the program wrote for the mariadb programs.
    const QDir tmp(QDir::tempPath());
    for (const QString& n : tmp.entryList({QStringLiteral("ovintra-conta-*.cnf")}, QDir::Files | QDir::Hidden))
        QFile::remove(tmp.filePath(n));
    if (Dialecto::tipoBDActual() != Dialecto::TipoBD::MySQL)
        return r;
    // Staging databases of restores that no connection holds any more.
    ModBD::LigacaoTemporaria l(QStringLiteral("limparestos"));
    ResultadoDe<QSqlDatabase> srv = ModBD::preparaLigacao(l.nome(), QString());
    if (!srv)
        return srv;
    if (!srv->open())
        return Resultado::falha(srv->lastError().text());
    QSqlQuery q(*srv);
    if (!q.exec(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel%\\_repor' "
                               "OR SCHEMA_NAME LIKE 'vrel%\\_antiga'")))
        return ModBD::falhaCompletaDe(q, *srv);
    QStringList bases;
    while (q.next())
        bases << q.value(0).toString();
    static const QRegularExpression re(QStringLiteral("^(vrel\\d+)_(repor|antiga)$"));
    for (const QString& b : std::as_const(bases)) {
        const auto m = re.match(b);
        if (!m.hasMatch() || !trancaRestauro(*srv, m.captured(1)))
            continue;
        executaCopias(*srv, Dialecto::sqlApagaBase(Dialecto::TipoBD::MySQL, b));
        libertaRestauro(*srv, m.captured(1));
    }
    return r;
}

} // namespace Copias
