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
#include "data/administracao/ColunasDocumento.h"
#include "data/administracao/EsquemaPrincipal.h"
#include "data/administracao/LeitorCopia.h"
#include "data/Actualizacao.h"
#include "data/DialectoErros.h"
#include "data/DialectoInstrucoes.h"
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
#include <QDateTime>
#include <QSqlRecord>
#include <QSysInfo>
#include <QThread>
#include <QUuid>

#include <condition_variable>
#include <mutex>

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
        qWarning("copias: %s", d ? sqlite3_errmsg(d) : sqlite3_errstr(rc));
        *erro = QString::fromUtf8("Não foi possível abrir a base de dados %1.").arg(QDir::toNativeSeparators(caminho));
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
        return Resultado::falha(QString::fromUtf8("A base de dados está bloqueada por outro utilizador; tente a cópia mais tarde."),
                                {}, {}, Resultado::Tipo::Conflito);
    if (rc != SQLITE_DONE)
        return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados."));
    return {};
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
            return Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados."));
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
        qWarning("copias: %s: %s", qPrintable(programa), qPrintable(erro));
        return Resultado::falha(QString::fromUtf8("O programa %1 terminou com erro.").arg(QFileInfo(programa).fileName()));
    }
    return {};
}

// A working folder of a backup or a restore, beside the company's data, held while the work runs
// by two locks: one beside it ("<folder>.lock"), taken before the folder is made and let go only
// once it is removed, so that the cleanup of another desk never finds the folder of a run that is
// alive without its lock; and one inside it, the lock older versions of the program look for.
// The next start removes the folder of a run that was killed (its locks no longer held), never
// one still at work on another desk.
constexpr char kTrancaTrabalho[] = "trabalho.lock";
constexpr char kSufixoTranca[] = ".lock";

class PastaTrabalho {
public:
    // modelo: the folder's path, ending in "XXXXXX" where the run's own letters go.
    explicit PastaTrabalho(const QString& modelo)
    {
        const QString base = modelo.endsWith(QLatin1String("XXXXXX")) ? modelo.chopped(6) : modelo;
        for (int tentativa = 0; tentativa < 50 && m_caminho.isEmpty(); ++tentativa) {
            const QString caminho = base + QUuid::createUuid().toString(QUuid::Id128).left(6);
            auto fora = std::make_unique<QLockFile>(caminho + QLatin1String(kSufixoTranca));
            fora->setStaleLockTime(0);
            if (!fora->tryLock(0)) {
                if (fora->error() != QLockFile::LockFailedError) {
                    m_erro = QString::fromUtf8("não foi possível criar %1").arg(QDir::toNativeSeparators(caminho + QLatin1String(kSufixoTranca)));
                    return;
                }
                continue;
            }
            if (::mkdir(QFile::encodeName(caminho).constData(), S_IRWXU) != 0) {
                if (errno == EEXIST)
                    continue;
                m_erro = QString::fromLocal8Bit(std::strerror(errno));
                return;
            }
            auto dentro = std::make_unique<QLockFile>(QDir(caminho).filePath(QString::fromLatin1(kTrancaTrabalho)));
            dentro->setStaleLockTime(0);
            if (!dentro->tryLock(0)) {
                QDir(caminho).removeRecursively();
                m_erro = QString::fromUtf8("não foi possível criar %1").arg(QDir::toNativeSeparators(dentro->fileName()));
                return;
            }
            m_caminho = caminho;
            m_fora = std::move(fora);
            m_dentro = std::move(dentro);
        }
        if (m_caminho.isEmpty() && m_erro.isEmpty())
            m_erro = QString::fromUtf8("não foi possível criar uma pasta em %1").arg(QDir::toNativeSeparators(QFileInfo(base).absolutePath()));
    }
    ~PastaTrabalho()
    {
        if (m_caminho.isEmpty())
            return;
        m_dentro->unlock();
        QDir(m_caminho).removeRecursively();
        m_fora->unlock();
    }
    PastaTrabalho(const PastaTrabalho&) = delete;
    PastaTrabalho& operator=(const PastaTrabalho&) = delete;

    bool isValid() const { return !m_caminho.isEmpty(); }
    QString errorString() const { return m_erro; }
    QString path() const { return m_caminho; }
    QString filePath(const QString& n) const { return QDir(m_caminho).filePath(n); }

private:
    QString m_caminho;
    QString m_erro;
    std::unique_ptr<QLockFile> m_fora, m_dentro;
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

// Made at each call: no object of a restore lives in a static that the program's end destroys.
QRegularExpression reBaseCopias()
{
    return QRegularExpression(QStringLiteral("^vrel(\\d+)\\.(db|sql|mdb|bak)$"), QRegularExpression::CaseInsensitiveOption);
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
        return Resultado::falha(QString::fromUtf8("Não foi possível ligar à base de dados principal."));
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

static ResultadoDe<Copia> copiaDaEmpresa(const Ambiente& ambiente, int codigo, qint16 utilizador, const QString& pasta, const QDate& dia,
                                         const Acompanhamento& acomp)
{
    Q_UNUSED(utilizador);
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
                return Resultado::falha(QString::fromUtf8("Não foi possível ligar ao servidor."));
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
                         QStringLiteral("--complete-insert"),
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
                r = Resultado::falha(QString::fromUtf8("Não foi possível ligar à base de dados da empresa."));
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

namespace {

// How often a restore tells the main database it is alive, and how long a guard row may stay
// silent before it counts as left by a run that died.
constexpr int kSinalSegundos = 10;
constexpr qint64 kCaducaSegundos = 120;
// A batch of rows: at most this many bytes of values in one statement.
constexpr qint64 kBytesPorInsercao = 1 << 20;
// On the servers, the batches of one transaction.
constexpr int kInsercoesPorTransaccao = 1;
constexpr char kNaoAlterada[] = "A empresa não foi alterada.";

// Every refusal and failure of a restore says that the live company was not changed.
Resultado semAlteracao(Resultado r)
{
    if (r.ok)
        return r;
    const QString fim = QString::fromUtf8(kNaoAlterada);
    if (r.mensagem.contains(fim))
        return r;
    QString t = r.mensagem.trimmed();
    if (!t.isEmpty() && !t.endsWith(QLatin1Char('.')))
        t += QLatin1Char('.');
    t += (t.isEmpty() ? QString() : QStringLiteral(" ")) + fim;
    if (r.recusa) {
        Prompt::Mensagem m = *r.recusa;
        m.texto = t;
        return Resultado::recusada(m);
    }
    r.mensagem = t;
    return r;
}

// A connection of its own to a database of the server or the main database, opened and
// prepared; the failure in the program's words (the driver's text goes to the log).
// On the server, through the account and server handed in (the desk's own, or one node of a
// cluster).
ResultadoDe<QSqlDatabase> abreRestauro(const ModBD::LigacaoTemporaria& l, const QString& base, const QString& qual,
                                       const ContaServidor& conta)
{
    ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), base);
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
        return Resultado::falha(QString::fromUtf8("Não foi possível ligar à %1.").arg(qual));
    }
    Dialecto::preparaSessao(*db);
    // On a Galera cluster a read waits for what the other nodes committed before it: a guard row
    // or a staging database another node made a moment ago is seen here.
    if (Dialecto::tipoDe(*db) == Dialecto::TipoBD::MySQL) {
        QSqlQuery q(*db);
        q.exec(QStringLiteral("SET SESSION wsrep_sync_wait = 1"));
    }
    return *db;
}

Resultado correRestauro(QSqlDatabase db, const QString& sql, const QString& falha, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    if (Dialecto::corre(q, sql, valores))
        return {};
    qWarning("restauro: %s", qPrintable(q.lastError().text()));
    return Resultado::falha(falha);
}

QString horaDe(qint64 segundos)
{
    return QDateTime::fromSecsSinceEpoch(segundos).toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss"));
}

// The guard of one company's restore: its row in the main database, which every node of a
// cluster sees and whose key (the company) lets only one run hold it; a thread of its own keeps
// saying the run is alive, so that a row left by a run that died counts as free after a while.
class GuardaRestauro {
public:
    GuardaRestauro(int codigo, const ContaServidor& conta)
        : m_codigo(codigo)
        , m_conta(conta)
        , m_execucao(QUuid::createUuid().toString(QUuid::Id128).left(12).toLower())
    {
    }
    ~GuardaRestauro() { liberta(); }
    GuardaRestauro(const GuardaRestauro&) = delete;
    GuardaRestauro& operator=(const GuardaRestauro&) = delete;

    const QString& execucao() const { return m_execucao; }

    Resultado toma()
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("guardarestauro"));
        ResultadoDe<QSqlDatabase> db = abreRestauro(l, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), m_conta);
        if (!db)
            return db;
        if (Resultado r = Tivorn::garanteTabelaRestauros(*db); !r)
            return r;
        const QString posto = QSysInfo::machineHostName();
        for (int tentativa = 0; tentativa < 12; ++tentativa) {
            if (tentativa > 0)
                QThread::msleep(100 * tentativa);
            Dialecto::Transacao t(*db);
            if (!t.activa())
                continue;
            QSqlQuery q(*db);
            if (!Dialecto::corre(q, QStringLiteral("SELECT POSTO, INICIO, SINAL, EXECUCAO FROM restauros WHERE EMPRESA = ?"), {m_codigo}))
                continue;
            const qint64 agora = QDateTime::currentSecsSinceEpoch();
            if (q.next()) {
                const QString outro = q.value(0).toString();
                const qint64 inicio = q.value(1).toLongLong();
                const qint64 sinal = q.value(2).toLongLong();
                const QString execucao = q.value(3).toString();
                q.finish();
                if (agora - sinal < kCaducaSegundos)
                    return Resultado::recusada(QString::fromUtf8("A empresa %1 está a ser restaurada no posto %2 desde %3: só pode "
                                                                 "haver um restauro de cada vez. Tente mais tarde. %4")
                                                   .arg(m_codigo)
                                                   .arg(outro, horaDe(inicio), QString::fromUtf8(kNaoAlterada)));
                QSqlQuery d(*db);
                if (!Dialecto::corre(d, QStringLiteral("DELETE FROM restauros WHERE EMPRESA = ? AND EXECUCAO = ?"), {m_codigo, execucao}))
                    continue;
            }
            q.finish();
            QSqlQuery i(*db);
            if (!Dialecto::corre(i, QStringLiteral("INSERT INTO restauros (EMPRESA, POSTO, EXECUCAO, INICIO, SINAL) VALUES (?, ?, ?, ?, ?)"),
                                 {m_codigo, posto.left(100), m_execucao, agora, agora}))
                continue;
            if (!t.confirma())
                continue;
            m_tomada = true;
            m_sinal.reset(QThread::create([this] { sinaliza(); }));
            m_sinal->start();
            return {};
        }
        return Resultado::falha(QString::fromUtf8("Não foi possível reservar o restauro da empresa %1 na base de dados principal; "
                                                  "tente mais tarde.")
                                    .arg(m_codigo));
    }

    void liberta()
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
        if (ResultadoDe<QSqlDatabase> db = abreRestauro(l, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), m_conta))
            correRestauro(*db, QStringLiteral("DELETE FROM restauros WHERE EMPRESA = ? AND EXECUCAO = ?"), {}, {m_codigo, m_execucao});
    }

private:
    void sinaliza()
    {
        ModBD::LigacaoTemporaria l(QStringLiteral("sinalrestauro"));
        ResultadoDe<QSqlDatabase> db = abreRestauro(l, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), m_conta);
        std::unique_lock<std::mutex> g(m_m);
        while (!m_cv.wait_for(g, std::chrono::seconds(kSinalSegundos), [this] { return m_parar; })) {
            if (!db)
                continue;
            QSqlQuery q(*db);
            Dialecto::corre(q, QStringLiteral("UPDATE restauros SET SINAL = ? WHERE EMPRESA = ? AND EXECUCAO = ?"),
                            {QDateTime::currentSecsSinceEpoch(), m_codigo, m_execucao});
        }
    }

    int m_codigo;
    ContaServidor m_conta;
    QString m_execucao;
    bool m_tomada = false;
    std::unique_ptr<QThread> m_sinal;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_parar = false;
};

// What of the live company a restore keeps: the key form of its headers, the users' own header
// columns, and the users' queries (views).
struct EmpresaViva {
    bool guid = false;
    QList<Administracao::ColunaDocumento> colunas;
    QList<QPair<QString, QString>> vistas;   // name, SELECT
};

ResultadoDe<EmpresaViva> leEmpresaViva(int codigo, Dialecto::TipoBD tipo, const ContaServidor& conta)
{
    if (tipo == Dialecto::TipoBD::SQLite && !QFileInfo(ModBD::ficheiroBDEmpresa(codigo)).isFile())
        return Resultado::falha(QString::fromUtf8("A base de dados da empresa %1 não existe.").arg(codigo));
    ModBD::LigacaoTemporaria l(QStringLiteral("reporviva"));
    ResultadoDe<QSqlDatabase> db = abreRestauro(l, ModBD::nomeBDEmpresa(codigo), QString::fromUtf8("base de dados da empresa %1").arg(codigo), conta);
    if (!db)
        return db;
    const QString ler = QString::fromUtf8("Não foi possível ler a base de dados da empresa %1.").arg(codigo);
    EmpresaViva e;
    const QString cabecalhos = QStringLiteral("vrelcabstk");
    const auto colunas = Dialecto::colunasTabela(*db, cabecalhos);
    if (!colunas)
        return Resultado::falha(ler);
    if (const Esquema::Tabela* modelo = Esquema::tabela(cabecalhos)) {
        for (const Esquema::Campo& c : modelo->campos) {
            if (c.tipo != Dialecto::TipoCampo::Chave)
                continue;
            for (const Dialecto::ColunaTabela& x : *colunas)
                if (x.nome.compare(c.nome, Qt::CaseInsensitive) == 0)
                    e.guid = x.tipo && *x.tipo == Dialecto::TipoCampo::Texto;
            break;
        }
    }
    if (!colunas->isEmpty()) {
        const auto documento = Administracao::colunasDocumento(*db, QStringLiteral("ADMIN"));
        if (!documento)
            return Resultado::falha(ler);
        for (const Administracao::ColunaDocumento& c : *documento)
            if (Administracao::colunaDoUtilizador(c.nome))
                e.colunas << c;
    }
    const auto vistas = Dialecto::vistas(*db);
    if (!vistas)
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as consultas da empresa %1.").arg(codigo));
    for (const QString& v : *vistas) {
        const auto d = Dialecto::definicaoVista(*db, v);
        if (!d)
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a consulta %1 da empresa %2.").arg(v).arg(codigo));
        e.vistas << qMakePair(v, *d);
    }
    return e;
}

// The version an archive states: its versao row's number (the leading number of a text; 0 for
// none).
double versaoDe(const QVariant& v)
{
    if (v.isNull())
        return 0;
    const QString t = v.toString().trimmed();
    qsizetype n = 0;
    while (n < t.size() && (t.at(n).isDigit() || t.at(n) == QLatin1Char('.') || (n == 0 && t.at(n) == QLatin1Char('-'))))
        ++n;
    return t.left(n).toDouble();
}

// The company's tables, made by the program on the staging database at the archive's version:
// the current schema, or the schema before the first upgrade step and every step up to that
// version; then the live company's own header columns.
Resultado criaTabelasEstagio(QSqlDatabase db, double versao, bool guid, const QList<Administracao::ColunaDocumento>& colunas)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    QList<QPair<QString, QVariantList>> instrucoes;
    if (versao >= Esquema::kVersaoActual) {
        for (const QString& s : Esquema::ddlEmpresa(tipo, guid))
            instrucoes << qMakePair(s, QVariantList());
    } else {
        for (const QString& s : ModBD::ddlAnterior(tipo, guid))
            instrucoes << qMakePair(s, QVariantList());
        for (const ModBD::Passo& p : ModBD::passosActualizacao())
            if (p.versao <= versao)
                for (const ModBD::Instrucao& i : ModBD::instrucoesPasso(tipo, p, guid))
                    instrucoes << qMakePair(i.sql, i.valores);
    }
    for (const auto& [sql, valores] : std::as_const(instrucoes)) {
        QSqlQuery q(db);
        if (!Dialecto::corre(q, sql, valores) && !Dialecto::erroJaExiste(q.lastError(), tipo)) {
            qWarning("restauro: %s\n%s", qPrintable(q.lastError().text()), qPrintable(sql));
            return Resultado::falha(QString::fromUtf8("Não foi possível criar as tabelas da empresa na base de dados temporária."));
        }
    }
    for (const Administracao::ColunaDocumento& c : colunas)
        if (!Administracao::adicionaColuna(db, QStringLiteral("ADMIN"), c.nome, c.tipo, c.tamanho))
            return Resultado::falha(QString::fromUtf8("Não foi possível criar a coluna %1 dos cabeçalhos na base de dados temporária.").arg(c.nome));
    return {};
}

// The tables of the staging database with their columns: by the table's name in lower case, its
// name and its columns (by the column's name in lower case).
struct TabelaEstagio {
    QString nome;
    QHash<QString, QString> colunas;
};
using EsquemaEstagio = QHash<QString, TabelaEstagio>;

EsquemaEstagio esquemaDe(QSqlDatabase db)
{
    EsquemaEstagio r;
    for (const QString& t : db.tables(QSql::Tables)) {
        if (t.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue;
        TabelaEstagio e{t, {}};
        const QSqlRecord registo = db.record(t);
        for (int i = 0; i < registo.count(); ++i)
            e.colunas.insert(registo.fieldName(i).toLower(), registo.fieldName(i));
        r.insert(t.toLower(), e);
    }
    return r;
}

// The archive's tables against the program's: a table or a column the program does not know,
// and a table of the program's that the archive lacks, refuse it, named.
Resultado confereTabelas(const QHash<QString, QStringList>& arquivo, const EsquemaEstagio& esquema)
{
    QStringList nomes = arquivo.keys();
    std::sort(nomes.begin(), nomes.end());
    QSet<QString> vistas;
    for (const QString& n : std::as_const(nomes)) {
        const QString t = n.toLower();
        vistas.insert(t);
        const auto e = esquema.constFind(t);
        if (e == esquema.cend())
            return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém a tabela %1, "
                                                         "que o programa não conhece.")
                                           .arg(n));
        for (const QString& c : arquivo.value(n))
            if (!e->colunas.contains(c.toLower()))
                return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: a base de dados do arquivo contém a coluna "
                                                             "%1.%2, que o programa não conhece.")
                                               .arg(n, c));
    }
    QStringList faltam;
    for (auto it = esquema.cbegin(); it != esquema.cend(); ++it)
        if (!vistas.contains(it.key()))
            faltam << it->nome;
    std::sort(faltam.begin(), faltam.end());
    if (!faltam.isEmpty())
        return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: faltam-lhe tabelas da empresa (%1). %2")
                                       .arg(faltam.join(QStringLiteral(", ")), QString::fromUtf8(kNaoAlterada)));
    return {};
}

// Writes an archive's rows into the staging database: batched inserts of bound values, the
// table and column names the staging database's own (never the archive's text).
class EscritorLinhas {
public:
    EscritorLinhas(QSqlDatabase db, const EsquemaEstagio& esquema)
        : m_db(db)
        , m_esquema(esquema)
        , m_tipo(Dialecto::tipoDe(db))
        , m_porInsercao(Dialecto::linhasPorInsercao(m_tipo, 200))
        , m_q(db)
    {
    }
    ~EscritorLinhas()
    {
        if (m_emTransaccao)
            m_db.rollback();
    }

    Resultado escreve(const LinhaCopia& l)
    {
        // The reader hands the same table's rows with one shared list of columns: the insert is
        // made again only when they change.
        if (!m_temTabela || l.tabela != m_tabelaArquivo || l.colunas != m_colunasArquivo) {
            if (Resultado r = despeja(); !r)
                return r;
            const auto t = m_esquema.constFind(l.tabela.toLower());
            if (t == m_esquema.cend())
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("a tabela %1, que o programa não conhece").arg(l.tabela), 0));
            QStringList nomes, marcas;
            for (const QString& c : l.colunas) {
                const QString n = t->colunas.value(c.toLower());
                if (n.isEmpty())
                    return Resultado::recusada(mensagemRecusa(QString::fromUtf8("a coluna %1.%2, que o programa não conhece").arg(l.tabela, c), 0));
                nomes << Dialecto::citaIdentificador(m_db, n);
                marcas << QStringLiteral("?");
            }
            m_tabela = t->nome;
            m_cabeca = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(Dialecto::citaIdentificador(m_db, t->nome), nomes.join(QStringLiteral(", ")));
            m_grupo = QLatin1Char('(') + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
            m_tabelaArquivo = l.tabela;
            m_colunasArquivo = l.colunas;
            m_temTabela = true;
        }
        for (const QVariant& v : l.valores) {
            m_valores << v;
            m_bytes += v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.typeId() == QMetaType::QString ? v.toString().size() * 2 : 8;
        }
        ++m_linhas;
        ++m_total;
        if (m_linhas >= m_porInsercao || m_bytes >= kBytesPorInsercao)
            return despeja();
        return {};
    }

    Resultado termina()
    {
        if (Resultado r = despeja(); !r)
            return r;
        if (m_emTransaccao) {
            m_emTransaccao = false;
            if (!m_db.commit())
                return Resultado::falha(QString::fromUtf8("Não foi possível gravar as linhas na base de dados temporária."));
        }
        return {};
    }

    qint64 total() const { return m_total; }

private:
    Resultado despeja()
    {
        if (m_linhas == 0)
            return {};
        if (!m_emTransaccao) {
            m_emTransaccao = m_db.transaction();
            m_instrucoes = 0;
        }
        QString sql = m_cabeca;
        for (int i = 0; i < m_linhas; ++i)
            sql += (i ? QStringLiteral(", ") : QString()) + m_grupo;
        const bool ok = Dialecto::correRepetida(m_q, sql, m_valores, m_preparada);
        m_valores.clear();
        m_linhas = 0;
        m_bytes = 0;
        if (!ok) {
            qWarning("restauro: %s", qPrintable(m_q.lastError().text()));
            return Resultado::falha(QString::fromUtf8("Não foi possível carregar as linhas da tabela %1 do arquivo: um valor não cabe "
                                                      "na sua coluna ou uma chave repete-se.")
                                        .arg(m_tabela));
        }
        // The servers commit every batch: no transaction grows with the archive, and on a cluster
        // each write set stays small, so that when the other nodes fall behind the load (and the
        // cluster holds every node's commits until they catch up) they catch up in a moment, and
        // the desks' saves on them go on.
        if (m_emTransaccao && m_tipo != Dialecto::TipoBD::SQLite && ++m_instrucoes >= kInsercoesPorTransaccao) {
            m_emTransaccao = false;
            if (!m_db.commit())
                return Resultado::falha(QString::fromUtf8("Não foi possível gravar as linhas na base de dados temporária."));
        }
        return {};
    }

    QSqlDatabase m_db;
    const EsquemaEstagio& m_esquema;
    Dialecto::TipoBD m_tipo;
    int m_porInsercao;
    QSqlQuery m_q;
    QString m_preparada;
    QString m_tabela, m_cabeca, m_grupo;
    QString m_tabelaArquivo;   // the table being written and its columns, as the archive names them
    QStringList m_colunasArquivo;
    bool m_temTabela = false;
    QVariantList m_valores;
    int m_linhas = 0;
    qint64 m_bytes = 0;
    qint64 m_total = 0;
    int m_instrucoes = 0;
    bool m_emTransaccao = false;
};

// The connection's own SQLite handle, or null when it is not on SQLite.
sqlite3* sqliteDe(const QSqlDatabase& db)
{
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

// Writes a SQLite archive's rows into the SQLite staging file, engine to engine: each value of
// the archive's row is bound as it stands (sqlite3_bind_value) to one prepared insert per table,
// whose table and column names are the staging file's own, quoted; no text of the archive is
// ever part of a statement. Commits every kLinhasPorTransaccaoSqlite rows. The staging file's
// own indexes (those the program made on it, beside the keys) are set aside while the rows go in
// and made again at the end, each in one sorted pass instead of one lookup per row.
class EscritorSqlite;
class EscritorSqlite {
public:
    static constexpr int kLinhasPorTransaccaoSqlite = 50000;

    EscritorSqlite(QSqlDatabase db, const EsquemaEstagio& esquema)
        : m_db(db)
        , m_esquema(esquema)
        , m_handle(sqliteDe(db))
    {
    }
    ~EscritorSqlite()
    {
        if (m_st)
            sqlite3_finalize(m_st);
        if (m_emTransaccao)
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    EscritorSqlite(const EscritorSqlite&) = delete;
    EscritorSqlite& operator=(const EscritorSqlite&) = delete;

    // Sets the staging file's own indexes aside until termina().
    Resultado adiaIndices()
    {
        if (!m_handle)
            return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_handle, "SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1, &st,
                               nullptr)
            != SQLITE_OK) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            return falhaGravacao();
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            m_indices.append({QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                              QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))),
                              QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)))});
        sqlite3_finalize(st);
        for (const Indice& i : std::as_const(m_indices)) {
            const QByteArray sql = (QStringLiteral("DROP INDEX ") + Dialecto::citaIdentificador(m_db, i.nome)).toUtf8();
            if (sqlite3_exec(m_handle, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                qWarning("restauro: %s", sqlite3_errmsg(m_handle));
                return falhaGravacao();
            }
        }
        return {};
    }

    // The insert of a table's rows, the columns in the order the reader gives them.
    Resultado comeca(const QString& tabela, const QStringList& colunas)
    {
        if (m_st) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
        }
        if (!m_handle)
            return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
        const auto t = m_esquema.constFind(tabela.toLower());
        if (t == m_esquema.cend())
            return Resultado::recusada(mensagemRecusa(QString::fromUtf8("a tabela %1, que o programa não conhece").arg(tabela), 0));
        QStringList nomes, marcas;
        for (const QString& c : colunas) {
            const QString n = t->colunas.value(c.toLower());
            if (n.isEmpty())
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("a coluna %1.%2, que o programa não conhece").arg(tabela, c), 0));
            nomes << Dialecto::citaIdentificador(m_db, n);
            marcas << QStringLiteral("?");
        }
        m_tabela = t->nome;
        m_colunas = static_cast<int>(colunas.size());
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(Dialecto::citaIdentificador(m_db, t->nome), nomes.join(QStringLiteral(", ")), marcas.join(QStringLiteral(", ")))
                                   .toUtf8();
        if (sqlite3_prepare_v3(m_handle, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &m_st, nullptr) != SQLITE_OK) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            m_st = nullptr;
            return falhaCarga();
        }
        return {};
    }

    // One row, on the reader's statement (its columns in the order given to comeca).
    Resultado escreve(sqlite3_stmt* origem)
    {
        if (!m_emTransaccao) {
            if (sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
                return falhaGravacao();
            m_emTransaccao = true;
            m_linhas = 0;
        }
        int rc = SQLITE_OK;
        for (int i = 0; i < m_colunas && rc == SQLITE_OK; ++i)
            rc = sqlite3_bind_value(m_st, i + 1, sqlite3_column_value(origem, i));
        if (rc == SQLITE_OK)
            rc = sqlite3_step(m_st);
        sqlite3_reset(m_st);
        if (rc != SQLITE_DONE) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            return falhaCarga();
        }
        ++m_total;
        if (++m_linhas >= kLinhasPorTransaccaoSqlite)
            return fechaTransaccao();
        return {};
    }

    Resultado termina()
    {
        if (m_st) {
            sqlite3_finalize(m_st);
            m_st = nullptr;
        }
        if (m_emTransaccao)
            if (Resultado r = fechaTransaccao(); !r)
                return r;
        if (m_indices.isEmpty())
            return {};
        // The indexes as the program made them on this file (their text is the staging file's,
        // never the archive's), all in one transaction.
        if (sqlite3_exec(m_handle, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK)
            return falhaGravacao();
        m_emTransaccao = true;
        for (const Indice& i : std::as_const(m_indices))
            if (sqlite3_exec(m_handle, i.sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
                qWarning("restauro: %s", sqlite3_errmsg(m_handle));
                m_tabela = i.tabela;
                return falhaCarga();
            }
        m_indices.clear();
        return fechaTransaccao();
    }

    qint64 total() const { return m_total; }

private:
    Resultado fechaTransaccao()
    {
        m_emTransaccao = false;
        if (sqlite3_exec(m_handle, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
            qWarning("restauro: %s", sqlite3_errmsg(m_handle));
            sqlite3_exec(m_handle, "ROLLBACK", nullptr, nullptr, nullptr);
            return falhaGravacao();
        }
        return {};
    }
    Resultado falhaCarga() const
    {
        return Resultado::falha(QString::fromUtf8("Não foi possível carregar as linhas da tabela %1 do arquivo: um valor não cabe "
                                                  "na sua coluna ou uma chave repete-se.")
                                    .arg(m_tabela));
    }
    static Resultado falhaGravacao()
    {
        return Resultado::falha(QString::fromUtf8("Não foi possível gravar as linhas na base de dados temporária."));
    }

    struct Indice {
        QString nome, tabela;
        QByteArray sql;
    };

    QSqlDatabase m_db;
    const EsquemaEstagio& m_esquema;
    sqlite3* m_handle;
    QList<Indice> m_indices;
    sqlite3_stmt* m_st = nullptr;
    QString m_tabela;
    int m_colunas = 0;
    int m_linhas = 0;
    qint64 m_total = 0;
    bool m_emTransaccao = false;
};

// The rows of an archive's database, whichever its format, handed one at a time to a function.
class LeituraArquivo {
public:
    LeituraArquivo(Dialecto::TipoBD tipo, QString ficheiro)
        : m_tipo(tipo)
        , m_ficheiro(std::move(ficheiro))
    {
    }

    // The first reading: the archive's tables and columns, and the version it states. On the
    // dump every row is read and checked before anything is written.
    Resultado examina(const std::function<bool()>& cancelado)
    {
        if (m_tipo == Dialecto::TipoBD::SQLite) {
            LeitorSqlite l;
            if (Resultado r = l.abre(m_ficheiro); !r)
                return r;
            auto t = l.tabelas();
            if (!t)
                return t;
            m_tabelas = *t;
            QString versao;
            for (auto it = m_tabelas.cbegin(); it != m_tabelas.cend(); ++it)
                if (it.key().compare(QLatin1String("versao"), Qt::CaseInsensitive) == 0)
                    versao = it.key();
            if (versao.isEmpty())
                return faltaVersao();
            if (Resultado r = l.comeca(versao, {QStringLiteral("numero")}); !r)
                return faltaVersao();
            LinhaCopia linha;
            if (!l.proxima(&linha))
                return l.erro().isEmpty() ? faltaVersao() : Resultado::falha(l.erro());
            m_versao = versaoDe(linha.valores.value(0));
            return {};
        }
        QFile f(m_ficheiro);
        if (!f.open(QIODevice::ReadOnly))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a base de dados do arquivo."));
        LeitorDump l(&f);
        LinhaCopia linha;
        bool temVersao = false;
        qint64 n = 0;
        while (l.proxima(&linha)) {
            if (!temVersao && linha.tabela.compare(QLatin1String("versao"), Qt::CaseInsensitive) == 0) {
                const qsizetype i = linha.colunas.indexOf(QRegularExpression(QStringLiteral("^numero$"), QRegularExpression::CaseInsensitiveOption));
                if (i >= 0) {
                    m_versao = versaoDe(linha.valores.value(i));
                    temVersao = true;
                }
            }
            if ((++n & 0x3ff) == 0 && cancelado && cancelado())
                return cancelamento();
        }
        if (!l.erro().isEmpty())
            return Resultado::recusada(mensagemRecusa(l.erro(), l.linha()));
        for (auto it = l.tabelas().cbegin(); it != l.tabelas().cend(); ++it)
            m_tabelas.insert(l.nomeTabela(it.key()), it.value());
        if (!temVersao)
            return faltaVersao();
        return {};
    }

    const QHash<QString, QStringList>& tabelas() const { return m_tabelas; }
    double versao() const { return m_versao; }

    // The second reading: every row to escreve; progresso gets the share read (0 to 100).
    Resultado carrega(const std::function<Resultado(const LinhaCopia&)>& escreve, const std::function<void(int)>& progresso)
    {
        LinhaCopia linha;
        if (m_tipo == Dialecto::TipoBD::SQLite) {
            LeitorSqlite l;
            if (Resultado r = l.abre(m_ficheiro); !r)
                return r;
            int feitas = 0;
            for (auto it = m_tabelas.cbegin(); it != m_tabelas.cend(); ++it) {
                if (Resultado r = l.comeca(it.key(), it.value()); !r)
                    return r;
                while (l.proxima(&linha))
                    if (Resultado r = escreve(linha); !r)
                        return r;
                if (!l.erro().isEmpty())
                    return l.recusado() ? Resultado::recusada(l.erro()) : Resultado::falha(l.erro());
                progresso(static_cast<int>(++feitas * 100 / qMax<qsizetype>(1, m_tabelas.size())));
            }
            return {};
        }
        QFile f(m_ficheiro);
        if (!f.open(QIODevice::ReadOnly))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a base de dados do arquivo."));
        const qint64 tamanho = qMax<qint64>(1, f.size());
        LeitorDump l(&f);
        qint64 n = 0;
        while (l.proxima(&linha)) {
            if (Resultado r = escreve(linha); !r)
                return r;
            if ((++n & 0xff) == 0)
                progresso(static_cast<int>(f.pos() * 100 / tamanho));
        }
        if (!l.erro().isEmpty())
            return Resultado::recusada(mensagemRecusa(l.erro(), l.linha()));
        return {};
    }

    // The second reading of a SQLite archive into the SQLite staging file, engine to engine:
    // every row checked by the reader (its size) and handed to the writer as it stands.
    Resultado carregaSqlite(EscritorSqlite& escritor, const std::function<bool()>& cancelado, const std::function<void(int)>& progresso)
    {
        LeitorSqlite l;
        if (Resultado r = l.abre(m_ficheiro); !r)
            return r;
        int feitas = 0;
        qint64 n = 0;
        for (auto it = m_tabelas.cbegin(); it != m_tabelas.cend(); ++it) {
            if (Resultado r = l.comeca(it.key(), it.value()); !r)
                return r;
            if (Resultado r = escritor.comeca(it.key(), it.value()); !r)
                return r;
            while (sqlite3_stmt* linha = l.proximaNativa()) {
                if ((++n & 0x3ff) == 0 && cancelado())
                    return cancelamento();
                if (Resultado r = escritor.escreve(linha); !r)
                    return r;
            }
            if (!l.erro().isEmpty())
                return l.recusado() ? Resultado::recusada(l.erro()) : Resultado::falha(l.erro());
            progresso(static_cast<int>(++feitas * 100 / qMax<qsizetype>(1, m_tabelas.size())));
        }
        return escritor.termina();
    }

    static Resultado cancelamento()
    {
        return Resultado::recusada(QString::fromUtf8("O restauro foi cancelado. %1").arg(QString::fromUtf8(kNaoAlterada)));
    }

private:
    static Resultado faltaVersao()
    {
        return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: não contém uma base de dados de empresa válida "
                                                     "(falta-lhe a versão, na tabela versao). %1")
                                       .arg(QString::fromUtf8(kNaoAlterada)));
    }

    Dialecto::TipoBD m_tipo;
    QString m_ficheiro;
    QHash<QString, QStringList> m_tabelas;
    double m_versao = 0;
};

// The staging database of a run on the server: vrel<code>_r<run>, and where the live tables go
// aside, vrel<code>_a<run>. Both match the program's grants on vrel%.
QString baseEstagio(int codigo, const QString& execucao) { return ModBD::nomeBDEmpresa(codigo) + QStringLiteral("_r") + execucao; }
QString baseAntiga(int codigo, const QString& execucao) { return ModBD::nomeBDEmpresa(codigo) + QStringLiteral("_a") + execucao; }

Resultado restauraEmpresa(const Ambiente& ambiente, const PedidoRestauro& pedido, const Acompanhamento& acomp)
{
    const auto tipo = Dialecto::tipoBDActual();
    if (tipo == Dialecto::TipoBD::SQLServer)
        return Resultado::recusada(QString::fromUtf8("As bases de dados SQL Server só podem ser restauradas no servidor."));
    auto cancelado = [&acomp] { return acomp.cancelado && acomp.cancelado(); };

    // What the archive holds, checked before anything is written.
    QList<Arquivo::Entrada> todas;
    if (const Arquivo::Resultado l = Arquivo::lista(pedido.arquivo, &todas); !l)
        return Resultado::falha(l.erro);
    const QString propria = entradaBaseDados(pedido.codigo);
    bool tem = false;
    qint64 tamanhoBase = 0, tamanhoFormatos = 0;
    const QRegularExpression reBase = reBaseCopias();
    for (const Arquivo::Entrada& e : std::as_const(todas)) {
        if (!Arquivo::nomeSeguro(e.nome))
            return Resultado::recusada(QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: %1").arg(e.nome));
        if (e.nome.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
            tamanhoFormatos += e.tamanho;
        const auto m = reBase.match(e.nome);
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
                                                     "descomprimida, mais do que o espaço disponível (%2 MB).")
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
    copiasPercentagem(acomp, 10);

    // The archive read through once: its tables, its version, and on the dump every row checked.
    copiasLinha(acomp, QString::fromUtf8("A verificar a base de dados..."));
    LeituraArquivo leitura(tipo, ficheiro);
    if (Resultado r = leitura.examina(cancelado); !r)
        return r;
    if (leitura.versao() > Esquema::kVersaoActual)
        return Resultado::recusada(QString::fromUtf8("A base de dados do arquivo é de uma versão mais recente do programa."));
    copiasPercentagem(acomp, 20);

    // One restore of a company at a time, on any desk and any node.
    GuardaRestauro guarda(pedido.codigo, ambiente.conta);
    if (Resultado r = guarda.toma(); !r)
        return r;
    const auto viva = leEmpresaViva(pedido.codigo, tipo, ambiente.conta);
    if (!viva)
        return viva;

    // The staging database: the program's own tables at the archive's version, then the rows.
    const QString ficheiroEstagio = estagio.filePath(QStringLiteral("estagio.db"));
    const QString repor = baseEstagio(pedido.codigo, guarda.execucao());
    const QString antiga = baseAntiga(pedido.codigo, guarda.execucao());
    ModBD::LigacaoTemporaria ls(QStringLiteral("reporservidor"));
    QSqlDatabase servidor;
    struct Limpa {
        std::function<void()> f;
        ~Limpa()
        {
            if (f)
                f();
        }
    } limpa;
    if (tipo == Dialecto::TipoBD::MySQL) {
        ResultadoDe<QSqlDatabase> s = abreRestauro(ls, QString(), QStringLiteral("servidor"), ambiente.conta);
        if (!s)
            return s;
        servidor = *s;
        if (Resultado r = correRestauro(servidor, Dialecto::sqlCriaBase(tipo, repor),
                                        QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
            !r)
            return r;
        limpa.f = [&] {
            correRestauro(servidor, Dialecto::sqlApagaBase(tipo, repor), {});
            correRestauro(servidor, Dialecto::sqlApagaBase(tipo, antiga), {});
        };
    }
    {
        ModBD::LigacaoTemporaria le(QStringLiteral("reporcarga"));
        QSqlDatabase db;
        if (tipo == Dialecto::TipoBD::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), le.nome());
            db.setDatabaseName(ficheiroEstagio);
            if (!db.open() || !Dialecto::registaColacao(db) || !Dialecto::registaFuncoesTexto(db))
                return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
        } else {
            ResultadoDe<QSqlDatabase> d = abreRestauro(le, repor, QString::fromUtf8("base de dados temporária do restauro"), ambiente.conta);
            if (!d)
                return d;
            db = *d;
        }
        copiasLinha(acomp, QString::fromUtf8("A criar as tabelas da empresa..."));
        if (tipo == Dialecto::TipoBD::SQLite)
            db.transaction();
        if (Resultado r = criaTabelasEstagio(db, leitura.versao(), viva->guid, viva->colunas); !r)
            return r;
        if (tipo == Dialecto::TipoBD::SQLite && !db.commit())
            return Resultado::falha(QString::fromUtf8("Não foi possível criar as tabelas da empresa na base de dados temporária."));
        const EsquemaEstagio esquema = esquemaDe(db);
        if (Resultado r = confereTabelas(leitura.tabelas(), esquema); !r)
            return r;
        if (cancelado())
            return LeituraArquivo::cancelamento();

        copiasLinha(acomp, QString::fromUtf8("A carregar a base de dados..."));
        {
            int ultima = -1;
            const auto progresso = [&](int p) {
                const int agora = 20 + p * 60 / 100;
                if (agora != ultima)
                    copiasPercentagem(acomp, ultima = agora);
            };
            Resultado r;
            if (tipo == Dialecto::TipoBD::SQLite) {
                // File to file: the values pass from engine to engine without being copied out.
                EscritorSqlite escritor(db, esquema);
                r = escritor.adiaIndices();
                if (r)
                    r = leitura.carregaSqlite(escritor, cancelado, progresso);
            } else {
                EscritorLinhas escritor(db, esquema);
                r = leitura.carrega([&](const LinhaCopia& l) -> Resultado {
                    if (cancelado())
                        return LeituraArquivo::cancelamento();
                    return escritor.escreve(l);
                }, progresso);
                if (r)
                    r = escritor.termina();
            }
            if (!r)
                return r;
        }
        {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM versao")) || !q.next() || q.value(0).toLongLong() == 0)
                return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: não contém uma base de dados de empresa válida "
                                                             "(falta-lhe a versão, na tabela versao)."));
        }
        // The users' queries go with the file: recreated on it before it takes the live one's
        // place. On the server they stay in the live database, whose tables alone change.
        if (tipo == Dialecto::TipoBD::SQLite) {
            for (const auto& [nome, select] : viva->vistas) {
                QSqlQuery q(db);
                if (!q.exec(Dialecto::sqlCriaVista(tipo, Dialecto::citaIdentificador(db, nome), select))) {
                    qWarning("restauro: %s", qPrintable(q.lastError().text()));
                    return Resultado::falha(QString::fromUtf8("A consulta %1 da empresa não pode ser criada sobre as tabelas do arquivo.").arg(nome));
                }
            }
        }
    }
    copiasPercentagem(acomp, 80);
    if (cancelado())
        return LeituraArquivo::cancelamento();

    InstalacaoFormatos formatos;
    if (pedido.formatos) {
        copiasLinha(acomp, QString::fromUtf8("A instalar os formatos..."));
        if (Resultado r = formatos.instala(pastaFormatos, ambiente.pastaFormatos, estagio.filePath(QStringLiteral("formatos-antigos"))); !r)
            return r;
    }

    copiasLinha(acomp, QString::fromUtf8("A repor a base de dados..."));
    if (tipo == Dialecto::TipoBD::SQLite) {
        // The restored pages go into the live file through SQLite's online backup, under the
        // file's write lock: the file is never renamed away from the desks that have it open,
        // and their next reads and saves meet the restored company.
        if (Resultado r = instantaneoSqlite(ficheiroEstagio, ModBD::ficheiroBDEmpresa(pedido.codigo)); !r) {
            formatos.desfaz();
            return r.conflito() ? r : Resultado::falha(QString::fromUtf8("Não foi possível repor a base de dados da empresa."));
        }
    } else {
        // Every table of the live database moves aside and every table of the staging one takes
        // its place, in one RENAME TABLE; the live database's views (the users' queries) stay.
        const QString vivaBase = ModBD::nomeBDEmpresa(pedido.codigo);
        const auto novas = tabelasCopias(servidor, repor, QStringLiteral("BASE TABLE"));
        const auto velhas = tabelasCopias(servidor, vivaBase, QStringLiteral("BASE TABLE"));
        if (!novas || !velhas || novas->isEmpty()) {
            formatos.desfaz();
            return Resultado::falha(QString::fromUtf8("Não foi possível ler as tabelas da base de dados temporária do restauro."));
        }
        if (Resultado r = correRestauro(servidor, Dialecto::sqlCriaBase(tipo, antiga),
                                        QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
            !r) {
            formatos.desfaz();
            return r;
        }
        QStringList passos;
        for (const QString& t : *velhas)
            passos << QStringLiteral("%1.%2 TO %3.%2").arg(citaCopias(servidor, vivaBase), citaCopias(servidor, t), citaCopias(servidor, antiga));
        for (const QString& t : *novas)
            passos << QStringLiteral("%1.%2 TO %3.%2").arg(citaCopias(servidor, repor), citaCopias(servidor, t), citaCopias(servidor, vivaBase));
        if (Resultado r = correRestauro(servidor, QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", ")),
                                        QString::fromUtf8("Não foi possível repor as tabelas da empresa."));
            !r) {
            formatos.desfaz();
            return r;
        }
    }
    copiasPercentagem(acomp, 100);
    copiasLinha(acomp, QString::fromUtf8("Restauro terminado."));
    return {};
}

} // namespace

ResultadoDe<Copia> fazCopia(const Ambiente& ambiente, int codigo, qint16 utilizador, const QString& pasta, const QDate& dia,
                            const Acompanhamento& acomp)
{
    if (codigo <= 0)
        return Resultado::recusada(QString::fromUtf8("Seleccione a empresa."));
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return Resultado::recusada(QString::fromUtf8("A pasta de destino não existe."));
    if (Resultado r = podeCopiar(codigo, utilizador); !r)
        return r;
    ResultadoDe<Copia> r = copiaDaEmpresa(ambiente, codigo, utilizador, pasta, dia, acomp);
    if (!r)
        return semAlteracao(r);
    return r;
}

Resultado restaura(const Ambiente& ambiente, const PedidoRestauro& pedido, const Acompanhamento& acomp)
{
    // What the window asks for first: nothing is tried without them.
    if (Resultado r = Administracao::exigeAdministrador(pedido.perfil); !r)
        return r;
    if (pedido.arquivo.isEmpty() || !QFileInfo(pedido.arquivo).isFile())
        return Resultado::recusada(QString::fromUtf8("Seleccione o arquivo a restaurar."));
    if (pedido.codigo <= 0)
        return Resultado::recusada(QString::fromUtf8("Seleccione a empresa."));
    return semAlteracao(restauraEmpresa(ambiente, pedido, acomp));
}

Resultado limpaRestos(const Ambiente& ambiente)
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
    // Staging databases of runs that are no longer alive: no guard row of theirs that still
    // speaks (and, for the names of older versions, none of their company's). The databases are
    // listed first and the guard rows read after: a run's row is committed before its staging
    // database is made, so a staging database listed here has its row seen below.
    ModBD::LigacaoTemporaria l(QStringLiteral("limparestos"));
    ResultadoDe<QSqlDatabase> srv = abreRestauro(l, QString(), QStringLiteral("servidor"), ambiente.conta);
    if (!srv)
        return srv;
    QSqlQuery q(*srv);
    if (!q.exec(QStringLiteral("SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME LIKE 'vrel%\\_%'")))
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as bases de dados do servidor."));
    QStringList bases;
    while (q.next())
        bases << q.value(0).toString();
    QSet<QString> execucoesVivas;
    QSet<int> empresasVivas;
    {
        ModBD::LigacaoTemporaria lp(QStringLiteral("limpaguarda"));
        ResultadoDe<QSqlDatabase> p = abreRestauro(lp, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), ambiente.conta);
        if (!p)
            return p;
        if (Dialecto::existeTabela(*p, QString::fromLatin1(Tivorn::kTabelaRestauros))) {
            QSqlQuery q(*p);
            if (!q.exec(QStringLiteral("SELECT EMPRESA, EXECUCAO, SINAL FROM restauros")))
                return Resultado::falha(QString::fromUtf8("Não foi possível ler os restauros em curso."));
            const qint64 agora = QDateTime::currentSecsSinceEpoch();
            while (q.next())
                if (agora - q.value(2).toLongLong() < kCaducaSegundos) {
                    empresasVivas.insert(q.value(0).toInt());
                    execucoesVivas.insert(q.value(1).toString());
                }
        }
    }
    const QRegularExpression re(QStringLiteral("^vrel(\\d+)_(?:[ra]([0-9a-f]{12})|repor|antiga)$"));
    for (const QString& b : std::as_const(bases)) {
        const auto m = re.match(b);
        if (!m.hasMatch())
            continue;
        const bool viva = m.captured(2).isEmpty() ? empresasVivas.contains(m.captured(1).toInt()) : execucoesVivas.contains(m.captured(2));
        if (!viva)
            correRestauro(*srv, Dialecto::sqlApagaBase(Dialecto::TipoBD::MySQL, b), {});
    }
    return r;
}


} // namespace Copias
