#include "data/administracao/Copias.h"

#include "base/ModMain.h"
#include "data/Actualizacao.h"
#include "data/CadeiasConsultas.h"
#include "data/ConsultaLayout.h"
#include "data/Dialecto.h"
#include "data/DialectoColacao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoErros.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoVistas.h"
#include "data/Esquema.h"
#include "data/LigacaoMurada.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "data/administracao/Administrador.h"
#include "data/administracao/ColunasDocumento.h"
#include "data/administracao/EscritorCopia.h"
#include "data/administracao/GuardaCopia.h"
#include "data/administracao/LeitorCopia.h"
#include "data/administracao/TrocaCopia.h"
#include "data/empresa/AberturaEmpresa.h"
#include "platform/Arquivo.h"
#include "platform/Zip.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// A user query as a backup carries it: its name and its SELECT.
struct ConsultaCopia {
    QString nome;
    QString select;
};

// The queries (views) of a company database, with their SELECTs as the database keeps them.
ResultadoDe<QList<ConsultaCopia>> consultasDe(QSqlDatabase db)
{
    const auto vistas = Dialecto::vistas(db);
    if (!vistas)
        return Resultado::falha(QString::fromUtf8("Não foi possível ler as consultas da empresa."));
    QList<ConsultaCopia> r;
    for (const QString& v : *vistas) {
        const auto d = Dialecto::definicaoVista(db, v);
        if (!d)
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a consulta %1 da empresa.").arg(v));
        r << ConsultaCopia{v, *d};
    }
    return r;
}

// The queries entry of an archive, {"consultas": [{"nome": ..., "select": ...}, ...]}: its list.
QJsonArray listaConsultas(const QList<ConsultaCopia>& consultas)
{
    QJsonArray lista;
    for (const ConsultaCopia& c : consultas)
        lista.append(QJsonObject{{QStringLiteral("nome"), c.nome}, {QStringLiteral("select"), c.select}});
    return lista;
}

// The names a message gives of the queries left out for one reason; the others are counted.
constexpr int kNomesNaMensagem = 5;

// Why a query of an archive was left out.
enum class MotivoConsulta { Excedente, NomeInvalido, NomeRepetido, Longa, NomeDeTabela, Profunda, Pesada, Recusada, SemBase, NaoCriada };

// The queries left out for one reason: the first names, as the archive gives them, and how many.
struct Deixadas {
    QStringList nomes;
    qint64 total = 0;
    void junta(const QString& nome)
    {
        if (nomes.size() < kNomesNaMensagem)
            nomes << (nome.isEmpty() ? QStringLiteral("?") : textoDoArquivo(nome.toUtf8(), 64));
        ++total;
    }
    // "A, B e C", or "A, B, C, D, E e mais 12".
    QString lista() const
    {
        const qint64 mais = total - nomes.size();
        if (mais > 0)
            return nomes.join(QStringLiteral(", ")) + QString::fromUtf8(" e mais %1").arg(mais);
        if (nomes.size() > 1)
            return nomes.mid(0, nomes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" e ") + nomes.last();
        return nomes.value(0);
    }
};
using DeixadasPorMotivo = std::map<MotivoConsulta, Deixadas>;

// Why a query was left out, as a message gives it.
QString porqueDeixada(MotivoConsulta motivo)
{
    switch (motivo) {
    case MotivoConsulta::Excedente:
        return QString::fromUtf8("a empresa ficaria com mais de %1 consultas, o máximo que o programa aceita").arg(ModBD::kMaximoConsultas);
    case MotivoConsulta::NomeInvalido: return QString::fromUtf8("o nome não é um nome que uma consulta possa ter");
    case MotivoConsulta::NomeRepetido: return QString::fromUtf8("o arquivo já tem uma consulta com esse nome");
    case MotivoConsulta::Longa:
        return QString::fromUtf8("a instrução tem mais de %1 caracteres, o máximo que o programa aceita").arg(ModBD::kMaximoTextoConsulta);
    case MotivoConsulta::NomeDeTabela: return QString::fromUtf8("o nome já é de uma tabela da empresa");
    case MotivoConsulta::Profunda: return ModBD::textoExcesso(ModBD::ExcessoCadeia::Profunda);
    case MotivoConsulta::Pesada: return ModBD::textoExcesso(ModBD::ExcessoCadeia::Pesada);
    case MotivoConsulta::Recusada: return QString::fromUtf8("a instrução não passa a verificação de uma consulta");
    case MotivoConsulta::SemBase: return QString::fromUtf8("lê uma consulta do arquivo que não foi reposta");
    case MotivoConsulta::NaoCriada: return QString::fromUtf8("a base de dados não a aceitou como consulta");
    }
    return {};
}

// The names a company holds where a restore makes an archive's queries, letter case folded
// (QString::toCaseFolded): those of its own queries, which it keeps, and of its tables.
struct NomesEmpresa {
    QSet<QString> consultas;
    QSet<QString> tabelas;
    // The company's queries as the database keeps them (name, SELECT), which the archive's may
    // read: they stand with them in every chain.
    QList<std::pair<QString, QString>> selects;
    Dialecto::TipoBD tipo = Dialecto::TipoBD::SQLite;   // the engine that reads them
};

// Makes one of an archive's queries; why it could not, or nothing once made.
using CriaConsulta = std::function<std::optional<MotivoConsulta>(const ConsultaCopia&)>;

// The one rule by which a restore takes an archive's queries, which a backup also follows to
// tell what the restore of its archive leaves out. In the archive's order: a query whose name
// one of the company's queries holds is the company's, neither made nor told. Any other is left
// out when its name is no name a query may have, an earlier query of the archive took its name,
// its SELECT is longer than a query may be or empty, a table of the company holds its name, or
// the company would keep more than ModBD::kMaximoConsultas queries (its own counted first, the
// places left going to the archive's queries in its order); the rest in an order that puts each
// after the queries of the archive it names (ModBD::cadeiasConsultas, with the company's queries
// as their SELECTs stand, or each one level when its SELECT is not given): one past the bounds
// of what a query reads through others
// (ModBD::excesso: deeper than ModBD::kMaximaProfundidadeConsultas levels, or more to plan than
// ModBD::kMaximaCargaConsultas) is left out for that, from the texts alone, never planned; the
// others are made through cria, each once: one cria refuses is left out for the reason it met,
// never tried again, as every query it may read was tried before it, or, when it reads a query
// of the archive that was left out, for that. parar, when given, is asked before each query is
// taken: false when it stopped the work.
bool tomaConsultas(const QJsonArray& lista, const NomesEmpresa& empresa, const CriaConsulta& cria, const std::function<bool()>& parar,
                   DeixadasPorMotivo* deixadas)
{
    const auto deixa = [deixadas](MotivoConsulta m, const QString& nome) { (*deixadas)[m].junta(nome); };
    const qsizetype lugares = std::max<qsizetype>(0, ModBD::kMaximoConsultas - empresa.consultas.size());
    QSet<QString> doArquivo;
    QList<ConsultaCopia> aFazer;
    for (const QJsonValue& v : lista) {
        const QJsonObject o = v.toObject();
        ConsultaCopia c{o.value(QStringLiteral("nome")).toString(), o.value(QStringLiteral("select")).toString()};
        const QString chave = c.nome.toCaseFolded();
        if (empresa.consultas.contains(chave))
            continue;
        if (!Dialecto::identificadorValido(c.nome))
            deixa(MotivoConsulta::NomeInvalido, c.nome);
        else if (doArquivo.contains(chave))
            deixa(MotivoConsulta::NomeRepetido, c.nome);
        else if (ModBD::consultaLonga(c.select))
            deixa(MotivoConsulta::Longa, c.nome);
        else if (c.select.trimmed().isEmpty())
            deixa(MotivoConsulta::Recusada, c.nome);
        else {
            doArquivo.insert(chave);
            if (empresa.tabelas.contains(chave))
                deixa(MotivoConsulta::NomeDeTabela, c.nome);
            else if (aFazer.size() >= lugares)
                deixa(MotivoConsulta::Excedente, c.nome);
            else
                aFazer << std::move(c);
        }
    }
    QList<std::pair<QString, QString>> textos;
    textos.reserve(aFazer.size() + empresa.selects.size());
    for (const ConsultaCopia& c : std::as_const(aFazer))
        textos.append({c.nome, c.select});
    // The company's, after them: read through, never made.
    textos.append(empresa.selects);
    const ModBD::CadeiasConsultas cadeias = ModBD::cadeiasConsultas(textos, empresa.tipo, empresa.consultas);
    QList<bool> deixada(textos.size(), false);
    for (const qsizetype i : cadeias.ordem) {
        if (i >= aFazer.size())
            continue;
        if (parar && parar())
            return false;
        const ConsultaCopia& c = aFazer.at(i);
        const ModBD::LeituraConsulta& l = cadeias.leituras.at(i);
        std::optional<MotivoConsulta> m;
        switch (ModBD::excesso(l)) {
        case ModBD::ExcessoCadeia::Profunda: m = MotivoConsulta::Profunda; break;
        case ModBD::ExcessoCadeia::Pesada: m = MotivoConsulta::Pesada; break;
        case ModBD::ExcessoCadeia::Nenhum: m = cria(c); break;
        }
        if (!m)
            continue;
        deixada[i] = true;
        if (*m == MotivoConsulta::Recusada && std::any_of(l.le.cbegin(), l.le.cend(), [&](qsizetype d) { return deixada.at(d); }))
            m = MotivoConsulta::SemBase;
        deixa(*m, c.nome);
    }
    return true;
}

// What a restore of its archive would leave out of the company's queries (their list as the
// archive carries it), told when the backup is made: a restore over the company keeps its
// queries, but one that finds it lost makes only those the rule takes (tomaConsultas), over
// the program's tables.
QStringList notasConsultasCopia(const QJsonArray& lista)
{
    NomesEmpresa perdida;
    perdida.tipo = Dialecto::tipoBDActual();
    for (const Esquema::Tabela& t : Esquema::tabelasEmpresa())
        perdida.tabelas.insert(t.nome.toCaseFolded());
    DeixadasPorMotivo deixadas;
    tomaConsultas(lista, perdida, [](const ConsultaCopia&) { return std::optional<MotivoConsulta>(); }, {}, &deixadas);
    QStringList r;
    for (const auto& [motivo, d] : deixadas)
        r << (d.total == 1 ? QString::fromUtf8("A consulta %1 da empresa vai na cópia, mas um restauro não a repõe: %2.")
                           : QString::fromUtf8("As consultas %1 da empresa vão na cópia, mas um restauro não as repõe: %2."))
                 .arg(d.lista(), porqueDeixada(motivo));
    if (!r.isEmpty())
        r << QString::fromUtf8("Ficam no seu lugar quando a empresa for restaurada, mas perdem-se se a base de dados da empresa se perder.");
    return r;
}

// An archive's queries entry as read: its list, in the archive's order, or why it could not be
// read (every query left out); then the queries the restore left out, by reason.
struct ConsultasArquivo {
    QJsonArray lista;
    QString ilegivel;
    DeixadasPorMotivo deixadas;
    bool vazio() const { return lista.isEmpty() && ilegivel.isEmpty(); }
};
ConsultasArquivo leConsultas(const QString& ficheiro, const QString& entrada)
{
    ConsultasArquivo r;
    QFile f(ficheiro);
    if (!f.exists())
        return r;
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaximoEntradaConsultas) {
        r.ilegivel = QString::fromUtf8("a entrada %1 do arquivo não pode ser lida").arg(entrada);
        return r;
    }
    QJsonParseError e;
    const QJsonDocument d = QJsonDocument::fromJson(f.readAll(), &e);
    if (e.error != QJsonParseError::NoError || !d.isObject() || !d.object().value(QStringLiteral("consultas")).isArray()) {
        r.ilegivel = QString::fromUtf8("a entrada %1 do arquivo não é uma lista de consultas").arg(entrada);
        return r;
    }
    r.lista = d.object().value(QStringLiteral("consultas")).toArray();
    return r;
}

// What the user is told of the archive's queries left out: a line per reason, with the first
// names and how many more.
QStringList notasConsultas(const ConsultasArquivo& c)
{
    QStringList r;
    if (!c.ilegivel.isEmpty())
        r << QString::fromUtf8("As consultas do arquivo não foram repostas: %1.").arg(c.ilegivel);
    for (const auto& [motivo, d] : c.deixadas)
        r << (d.total == 1 ? QString::fromUtf8("A consulta %1 do arquivo não foi reposta: %2.")
                           : QString::fromUtf8("As consultas %1 do arquivo não foram repostas: %2."))
                 .arg(d.lista(), porqueDeixada(motivo));
    return r;
}

// Whether a company table is one of the program's (any of its versions): a table made outside
// the program (the SQL console's) is the company's own.
bool tabelaDoPrograma(const QString& nome)
{
    const auto& todas = Esquema::tabelasEmpresa();
    return std::any_of(todas.cbegin(), todas.cend(), [&](const Esquema::Tabela& t) { return t.nome.compare(nome, Qt::CaseInsensitive) == 0; });
}

// A backup's snapshot keeps the program's tables and indexes alone: the views (the users'
// queries, which travel in an entry of their own, entradaConsultas) and any trigger go, and so do
// the tables made outside the program, which a restore keeps where they are and never takes
// from an archive. The snapshot's queries and those tables' names come back.
struct ForaDasTabelas {
    QList<ConsultaCopia> consultas;
    QStringList tabelas;
};
ResultadoDe<ForaDasTabelas> soTabelasSqlite(const QString& caminho)
{
    const Resultado erro = Resultado::falha(QString::fromUtf8("Erro na cópia da base de dados."));
    ModBD::LigacaoTemporaria l(QStringLiteral("copiatabelas"));
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), l.nome());
    d.setDatabaseName(caminho);
    if (!d.open())
        return erro;
    ForaDasTabelas r;
    const auto consultas = consultasDe(d);
    if (!consultas)
        return consultas;
    r.consultas = *consultas;
    QSqlQuery q(d);
    if (!q.exec(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN ('view', 'trigger', 'table') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
        return erro;
    QStringList instrucoes;
    while (q.next()) {
        const QString tipo = q.value(0).toString().toUpper();
        const QString nome = q.value(1).toString();
        if (tipo == QLatin1String("TABLE")) {
            if (tabelaDoPrograma(nome))
                continue;
            r.tabelas << nome;
        }
        instrucoes << QStringLiteral("DROP %1 IF EXISTS \"%2\"").arg(tipo, QString(nome).replace(QLatin1Char('"'), QStringLiteral("\"\"")));
    }
    q.finish();
    for (const QString& i : std::as_const(instrucoes))
        if (!q.exec(i))
            return erro;
    return r;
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
// one still at work on another desk (limpaRestos). The locks' names: kTrancaTrabalho and
// kSufixoTranca (GuardaCopia.h).

class PastaTrabalho {
public:
    // modelo: the folder's path, ending in "XXXXXX" where the run's own letters go; any other
    // path is the folder's own (a run that has its name already).
    explicit PastaTrabalho(const QString& modelo)
    {
        const bool proprio = !modelo.endsWith(QLatin1String("XXXXXX"));
        const QString base = proprio ? modelo : modelo.chopped(6);
        for (int tentativa = 0; tentativa < (proprio ? 1 : 50) && m_caminho.isEmpty(); ++tentativa) {
            const QString caminho = proprio ? base : base + QUuid::createUuid().toString(QUuid::Id128).left(6);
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

// A working folder that could not be made; on SQLite, in the company's folder that only lets it
// be read, named as such.
Resultado falhaPastaTrabalho(const PastaTrabalho& p, int codigo)
{
    const QString ficheiro = ModBD::ficheiroBDEmpresa(codigo);
    const QFileInfo dela(QFileInfo(ficheiro).absolutePath());
    if (Dialecto::tipoBDActual() == Dialecto::TipoBD::SQLite && dela.isDir() && !dela.isWritable())
        return Resultado::falha(ModBD::textoSoLeitura(Dialecto::SoLeitura::Pasta, ficheiro));
    return Resultado::falha(QString::fromUtf8("Não foi possível criar a pasta temporária: ") + p.errorString());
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
    if (!ModBD::corre(q, QStringLiteral("SELECT empcod, EmpNome FROM mainempresas"), {}))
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

QString entradaConsultas(int codigo)
{
    return ModBD::nomeBDEmpresa(codigo) + QStringLiteral("-consultas.json");
}

static ResultadoDe<Copia> copiaDaEmpresa(const Ambiente& ambiente, int codigo, qint16 utilizador, const QString& pasta, const QDate& dia,
                                         const Acompanhamento& acomp)
{
    Q_UNUSED(utilizador);
    const QString destino = QDir(pasta).filePath(nomeArquivo(codigo, dia));
    PastaTrabalho tmp(QDir(pastaTrabalhos(ambiente)).filePath(QStringLiteral(".vrl-copia-XXXXXX")));
    if (!tmp.isValid())
        return falhaPastaTrabalho(tmp, codigo);

    QStringList especificacoes;
    QList<ConsultaCopia> consultas;
    QStringList proprias;
    copiasLinha(acomp, QString());
    copiasPercentagem(acomp, 0);
    // Creation orders that no restore would take (a typed statement's) are numbered again first.
    if (Resultado r = ModBD::reparaOrdensCriacao(codigo); !r)
        return r;
    switch (Dialecto::tipoBDActual()) {
    case Dialecto::TipoBD::SQLite: {
        const QString origem = ModBD::ficheiroBDEmpresa(codigo);
        if (!QFileInfo::exists(origem))
            return Resultado::falha(QString::fromUtf8("A base de dados da empresa %1 não existe.").arg(codigo));
        copiasLinha(acomp, QString::fromUtf8("Cópia da base de dados..."));
        const QString instantaneo = tmp.filePath(entradaBaseDados(codigo));
        if (Resultado r = copiaSqlite(origem, instantaneo); !r)
            return r;
        // The copy carries the program's tables and indexes: a restore refuses anything else.
        const auto fora = soTabelasSqlite(instantaneo);
        if (!fora)
            return fora;
        consultas = fora->consultas;
        proprias = fora->tabelas;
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
        // The program's tables alone: the views (the users' queries) travel in an entry of their
        // own, the tables made outside the program stay with the company, and a restore refuses
        // views, triggers and routines.
        const QString base = ModBD::nomeBDEmpresa(codigo);
        QStringList vistas;
        {
            ModBD::LigacaoTemporaria l(QStringLiteral("copiavistas"));
            ResultadoDe<QSqlDatabase> srv = ModBD::preparaLigacao(l.nome(), base);
            if (!srv)
                return srv;
            if (!srv->open())
                return Resultado::falha(QString::fromUtf8("Não foi possível ligar à base de dados da empresa %1.").arg(codigo));
            const auto v = tabelasDe(*srv, base, QStringLiteral("VIEW"));
            if (!v)
                return v;
            vistas = *v;
            const auto t = tabelasDe(*srv, base);
            if (!t)
                return t;
            for (const QString& n : *t)
                if (!tabelaDoPrograma(n))
                    proprias << n;
            const auto c = consultasDe(*srv);
            if (!c)
                return c;
            consultas = *c;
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
        for (const QString& v : vistas + proprias)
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
            ResultadoDe<QSqlDatabase> db = ModBD::preparaLigacao(l.nome(), ModBD::nomeBDEmpresa(codigo), ModBD::Espera::Administracao);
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
    // The users' queries, by name and SELECT: a restore makes them again through the check a
    // query typed in its window passes.
    const QJsonArray listaDasConsultas = listaConsultas(consultas);
    if (!consultas.isEmpty()) {
        const QString ficheiro = tmp.filePath(entradaConsultas(codigo));
        QFile f(ficheiro);
        const QByteArray json = QJsonDocument(QJsonObject{{QStringLiteral("consultas"), listaDasConsultas}}).toJson(QJsonDocument::Indented);
        if (!f.open(QIODevice::WriteOnly) || f.write(json) != json.size() || !f.flush())
            return Resultado::falha(QString::fromUtf8("Não foi possível escrever as consultas da empresa na pasta temporária."));
        especificacoes << ficheiro;
    }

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
    // Each file as it goes into the archive, in the user's words (the archiver's own line,
    // "adding: <file>", is the zip tool's).
    QObject::connect(&zip, &CZip::Progress, [&acomp](qint32, const QString& s) {
        const QString ficheiro = s.section(QLatin1Char(':'), 1, -1).trimmed();
        if (!ficheiro.isEmpty())
            copiasLinha(acomp, QString::fromUtf8("Guardado no arquivo: %1").arg(ficheiro));
    });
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
    ResultadoDe<Copia> r = Copia{destino, zip.entradas(), proprias};
    QStringList notas;
    if (!proprias.isEmpty())
        notas << QString::fromUtf8("A cópia não contém %1 da empresa, que não %2 do programa: %3 no seu lugar quando a "
                                       "empresa for restaurada, mas perde%4 se a base de dados da empresa se perder.")
                         .arg(proprias.size() == 1 ? QString::fromUtf8("a tabela %1").arg(proprias.first())
                                                   : QString::fromUtf8("as tabelas %1").arg(proprias.join(QStringLiteral(", "))),
                              proprias.size() == 1 ? QStringLiteral("é") : QStringLiteral("são"),
                              proprias.size() == 1 ? QStringLiteral("fica") : QStringLiteral("ficam"),
                              proprias.size() == 1 ? QStringLiteral("-se") : QStringLiteral("m-se"));
    notas << notasConsultasCopia(listaDasConsultas);
    r.mensagem = notas.join(QLatin1Char('\n'));
    return r;
}

namespace {

constexpr char kNaoAlterada[] = "A empresa não foi alterada.";
// The free space a restore leaves on the disk of its working folder.
constexpr qint64 kMargemDisco = 64LL * 1024 * 1024;

// Bytes in MB as a message gives them: what is needed rounded up, what there is rounded down.
qint64 mbAcima(qint64 bytes)
{
    return (bytes + (1 << 20) - 1) >> 20;
}
qint64 mbAbaixo(qint64 bytes)
{
    return std::max<qint64>(0, bytes) >> 20;
}

// A failure or refusal of a restore that left the live company as it was: its text ends by
// saying so.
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

// What a restore keeps of the live company on SQLite, whose file it replaces whole: the users'
// queries (views) and the tables made outside the program, made again on the staging file. A
// restore needs none of it: a company whose file is missing keeps nothing, and one whose file is
// no database, or is damaged where they are read, keeps nothing and says so. (On the servers the
// swap moves the program's tables alone, and the rest stays where it is.)
struct EmpresaViva {
    bool existe = false;
    bool danificada = false;
    QList<ConsultaCopia> vistas;
    QStringList proprias;
};

// Whether a SQLite error says the file is no database, or is damaged.
bool sqliteDanificado(const QSqlError& e)
{
    const int codigo = e.nativeErrorCode().toInt() & 0xff;
    const QString t = e.text().toLower();
    return codigo == 26 || codigo == 11 || t.contains(QLatin1String("file is not a database"))
        || t.contains(QLatin1String("malformed"));
}

ResultadoDe<EmpresaViva> leEmpresaViva(int codigo)
{
    EmpresaViva e;
    const QString ficheiro = ModBD::ficheiroBDEmpresa(codigo);
    if (!QFileInfo(ficheiro).isFile())
        return e;
    e.existe = true;
    ModBD::LigacaoTemporaria l(QStringLiteral("reporviva"));
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), l.nome());
    db.setDatabaseName(ficheiro);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(Dialecto::kEsperaBloqueioMs));
    const QString ler = QString::fromUtf8("Não foi possível ler a base de dados da empresa %1.").arg(codigo);
    if (!db.open() || !Dialecto::registaColacao(db)) {
        qWarning("restauro: %s", qPrintable(db.lastError().text()));
        return Resultado::falha(ler);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT type, name, COALESCE(sql, '') FROM sqlite_master WHERE type IN ('table', 'view') "
                               "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name"))) {
        qWarning("restauro: %s", qPrintable(q.lastError().text()));
        if (!sqliteDanificado(q.lastError()))
            return Resultado::falha(ler);
        e.danificada = true;
        return e;
    }
    QStringList vistas;
    while (q.next()) {
        const QString nome = q.value(1).toString();
        if (q.value(0).toString() == QLatin1String("view"))
            vistas << nome;
        else if (!tabelaDoPrograma(nome))
            e.proprias << nome;
    }
    q.finish();
    for (const QString& v : std::as_const(vistas)) {
        const auto d = Dialecto::definicaoVista(db, v);
        if (!d)
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a consulta %1 da empresa %2.").arg(v).arg(codigo));
        e.vistas << ConsultaCopia{v, *d};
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

// The company's tables, made by the program on the staging database at the archive's version
// and in the archive's key form: the current schema (without the columns of the program's own
// that the archive's tables lack, which the upgrade then gives them as it gives them to the
// company the archive was made of), or the schema before the first upgrade step and every step
// up to that version; then the archive's user header columns.
Resultado criaTabelasEstagio(QSqlDatabase db, double versao, bool guid, const TabelasArquivo& arquivo,
                             const QList<Administracao::ColunaDocumento>& colunas)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    QList<QPair<QString, QVariantList>> instrucoes;
    if (versao >= Esquema::kVersaoActual) {
        const auto falta = [&](const ModBD::ColunaPrograma& c) {
            return !arquivo.value(c.tabela.toLower()).colunas.contains(c.campo.nome, Qt::CaseInsensitive);
        };
        for (const QString& s : ModBD::ddlEmpresaSem(tipo, guid, falta))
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
            qWarning("restauro: %s", qPrintable(sql));
            return falhaServidor(q.lastError(), db, QString::fromUtf8("Não foi possível criar as tabelas da empresa na base de dados temporária."));
        }
    }
    for (const Administracao::ColunaDocumento& c : colunas) {
        const ResultadoDe<QString> sql = Dialecto::sqlAdicionaColunaUtilizador(db, QStringLiteral("vrelcabstk"), c.nome, c.tipo,
                                                                               c.tipo == 202 ? int(c.tamanho) : 0);
        QSqlQuery q(db);
        if (!sql || !Dialecto::corre(q, *sql, {}))
            return sql ? falhaServidor(q.lastError(), db, QString::fromUtf8("Não foi possível criar a coluna %1 dos cabeçalhos na base de dados "
                                                                            "temporária.")
                                                              .arg(c.nome))
                       : Resultado(sql);
    }
    return {};
}


Resultado cancelamento()
{
    return Resultado::recusada(QString::fromUtf8("O restauro foi cancelado. %1").arg(QString::fromUtf8(kNaoAlterada)));
}

Resultado faltaVersao()
{
    return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: não contém uma base de dados de empresa válida "
                                                 "(falta-lhe a versão, na tabela versao). %1")
                                   .arg(QString::fromUtf8(kNaoAlterada)));
}

// The archive's database read through the reader of its format: once to know its tables and
// version (on the dump every row checked), then again to hand its rows to the writer.
class LeituraArquivo {
public:
    LeituraArquivo(Dialecto::TipoBD tipo, QString ficheiro, const CatalogoCopia& catalogo)
        : m_tipo(tipo)
        , m_ficheiro(std::move(ficheiro))
        , m_catalogo(catalogo)
    {
    }

    Resultado examina(const std::function<bool()>& cancelado)
    {
        if (m_tipo == Dialecto::TipoBD::SQLite) {
            LeitorSqlite l;
            if (Resultado r = l.abre(m_ficheiro); !r)
                return r;
            auto t = l.tabelas(m_catalogo);
            if (!t)
                return t;
            m_tabelas = *t;
            if (!m_tabelas.value(QStringLiteral("versao")).colunas.contains(QStringLiteral("numero")))
                return faltaVersao();
            if (Resultado r = l.comeca(QStringLiteral("versao"), {QStringLiteral("numero")}); !r)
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
        LeitorDump l(&f, m_catalogo);
        LinhaCopia linha;
        bool temVersao = false;
        qint64 n = 0;
        while (l.proxima(&linha)) {
            if (!temVersao && linha.tabela == QLatin1String("versao")) {
                const qsizetype i = linha.colunas.indexOf(QStringLiteral("numero"));
                if (i >= 0) {
                    m_versao = versaoDe(linha.valores.value(i));
                    temVersao = true;
                }
            }
            if ((++n & 0x3ff) == 0 && cancelado())
                return cancelamento();
        }
        if (!l.erro().isEmpty())
            return Resultado::recusada(l.mensagem());
        m_tabelas = l.tabelas();
        if (!temVersao)
            return faltaVersao();
        return {};
    }

    const TabelasArquivo& tabelas() const { return m_tabelas; }
    double versao() const { return m_versao; }

    // The dump's rows to the servers' writer; progresso gets the share read (0 to 100).
    Resultado carregaDump(EscritorLinhas& escritor, const std::function<bool()>& cancelado, const std::function<void(int)>& progresso)
    {
        QFile f(m_ficheiro);
        if (!f.open(QIODevice::ReadOnly))
            return Resultado::falha(QString::fromUtf8("Não foi possível ler a base de dados do arquivo."));
        const qint64 tamanho = qMax<qint64>(1, f.size());
        LeitorDump l(&f, m_catalogo);
        LinhaCopia linha;
        QString tabela;
        qint64 n = 0;
        while (l.proxima(&linha)) {
            // Asked at each table's first row, and every 256 rows.
            const bool outraTabela = linha.tabela != tabela;
            if (outraTabela)
                tabela = linha.tabela;
            if ((++n & 0xff) == 0 || outraTabela) {
                if (cancelado())
                    return cancelamento();
                progresso(static_cast<int>(f.pos() * 100 / tamanho));
            }
            if (Resultado r = escritor.escreve(linha); !r)
                return r;
        }
        if (!l.erro().isEmpty())
            return Resultado::recusada(l.mensagem());
        return escritor.termina();
    }

    // A SQLite archive's rows to the SQLite writer, engine to engine: every row checked by the
    // reader (its size) and handed to the writer as it stands.
    Resultado carregaSqlite(EscritorSqlite& escritor, const std::function<bool()>& cancelado, const std::function<void(int)>& progresso)
    {
        LeitorSqlite l;
        if (Resultado r = l.abre(m_ficheiro); !r)
            return r;
        int feitas = 0;
        qint64 n = 0;
        for (const TabelaArquivo& t : std::as_const(m_tabelas)) {
            if (cancelado())
                return cancelamento();
            if (Resultado r = l.comeca(t.nome, t.colunas); !r)
                return r;
            if (Resultado r = escritor.comeca(t); !r)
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

private:
    Dialecto::TipoBD m_tipo;
    QString m_ficheiro;
    const CatalogoCopia& m_catalogo;
    TabelasArquivo m_tabelas;
    double m_versao = 0;
};

// One restore, step by step: the archive checked and unpacked, its database read through once,
// the company's guard taken, the staging database made by the program and loaded from the
// archive (then brought to the program's version), the layouts installed, and the swap. Where
// the live company stands after a failure is kept in estado().
class Restauro {
public:
    Restauro(const Ambiente& ambiente, const PedidoRestauro& pedido, const Acompanhamento& acomp)
        : m_ambiente(ambiente)
        , m_pedido(pedido)
        , m_acomp(acomp)
        , m_tipo(Dialecto::tipoBDActual())
        , m_execucao(novaExecucao())
        , m_catalogo(CatalogoCopia::daEmpresa())
    {
    }
    ~Restauro()
    {
        // The run's databases go once the outcome is settled; otherwise a login's cleanup judges
        // them later (GuardaCopia.h).
        if (m_servidor.isOpen() && m_estado != EstadoEmpresa::PorSaber)
            for (const QString& b : {baseEstagio(m_pedido.codigo, m_execucao), baseAntiga(m_pedido.codigo, m_execucao)}) {
                QSqlQuery q(m_servidor);
                q.exec(Dialecto::sqlApagaBase(m_tipo, b));
            }
    }
    Restauro(const Restauro&) = delete;
    Restauro& operator=(const Restauro&) = delete;

    EstadoEmpresa estado() const { return m_estado; }

    Resultado corre()
    {
        if (m_tipo == Dialecto::TipoBD::SQLServer)
            return Resultado::recusada(QString::fromUtf8("As bases de dados SQL Server só podem ser restauradas no servidor."));
        // A cancel is honoured between the steps and within them, up to the swap.
        for (Resultado (Restauro::*passo)() : {&Restauro::confereArquivo, &Restauro::extrai, &Restauro::examina, &Restauro::reserva,
                                               &Restauro::preparaEstagio})
            if (Resultado r = (this->*passo)(); !r || cancelado())
                return r ? cancelamento() : r;
        // From the first step that cannot be undone (the layouts installed, the swap) to the end,
        // a mark in the main database tells the next opening of the company what a kill left
        // undone; a restore that ends with the company as it was puts back the mark it found.
        m_marca = std::make_unique<MarcaRestauro>(m_pedido.codigo, m_execucao, m_ambiente.conta, m_pedido.arquivo);
        if (Resultado r = m_marca->marca(m_pedido.formatos ? PassoRestauro::Formatos : PassoRestauro::Troca); !r)
            return semAlteracao(r);
        Resultado r = instalaFormatos();
        if (r && cancelado())
            r = cancelamento();
        if (r && m_pedido.formatos)
            if (Resultado m = m_marca->marca(PassoRestauro::Troca); !m)
                r = semAlteracao(m);
        if (!r) {
            m_formatos.desfaz();
            m_marca->repoe();
            return r;
        }
        if (r = troca(); !r) {
            if (m_estado == EstadoEmpresa::Mantida)
                m_marca->repoe();
            return r;
        }
        // The queries still to make on the servers, named in the mark.
        if (m_tipo != Dialecto::TipoBD::SQLite && !m_feitas.isEmpty()) {
            QStringList nomes;
            for (const ConsultaCopia& c : std::as_const(m_feitas))
                nomes << c.nome;
            if (Resultado m = m_marca->marca(PassoRestauro::Consultas, nomes); !m)
                qWarning("restauro: %s", qPrintable(m.mensagem));
        }
        if (r = consultasNoServidor(); !r)
            return r;
        m_marca->retira();
        copiasPercentagem(m_acomp, 100);
        copiasLinha(m_acomp, QString::fromUtf8("Restauro terminado."));
        r.mensagem = m_notas.join(QLatin1Char('\n'));
        return r;
    }

private:
    bool cancelado() const { return m_acomp.cancelado && m_acomp.cancelado(); }

    // What the archive holds, checked before anything is written: every entry's name, the
    // company's own database and no other company's, and the sizes unpacked within the free
    // space. An archive the zip library cannot read (no zip, an entry twice) is said to be so, in
    // the program's words.
    Resultado confereArquivo()
    {
        QList<Arquivo::Entrada> todas;
        if (const Arquivo::Resultado l = Arquivo::lista(m_pedido.arquivo, &todas); !l) {
            qWarning("restauro: %s", qPrintable(l.erro));
            return Resultado::falha(QString::fromUtf8("O arquivo %1 não pode ser lido: não é um arquivo zip, ou está danificado.")
                                        .arg(QDir::toNativeSeparators(m_pedido.arquivo)));
        }
        m_propria = entradaBaseDados(m_pedido.codigo);
        const QString consultas = entradaConsultas(m_pedido.codigo);
        bool tem = false;
        qint64 tamanhoFormatos = 0, tamanhoConsultas = 0;
        const QRegularExpression reBase = reBaseCopias();
        for (const Arquivo::Entrada& e : std::as_const(todas)) {
            const QString nome = textoDoArquivo(e.nome.toUtf8());
            if (!Arquivo::nomeSeguro(e.nome))
                return Resultado::recusada(QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: %1").arg(nome));
            if (e.nome.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
                tamanhoFormatos += e.tamanho;
            if (e.nome == consultas && e.tamanho <= kMaximoEntradaConsultas)   // a larger one is not unpacked
                tamanhoConsultas = e.tamanho;
            const auto m = reBase.match(e.nome);
            if (!m.hasMatch())
                continue;
            if (m.captured(1).toInt() != m_pedido.codigo)
                return Resultado::recusada(QString::fromUtf8("O arquivo contém a base de dados de outra empresa (%1).").arg(nome));
            if (e.nome == m_propria) {
                tem = true;
                m_tamanhoBase = e.tamanho;
            }
        }
        if (!tem)
            return Resultado::recusada(
                QString::fromUtf8("O arquivo não contém a base de dados da empresa %1 (%2).").arg(m_pedido.codigo).arg(m_propria));

        m_pasta = std::make_unique<PastaTrabalho>(pastaRestauro(pastaTrabalhos(m_ambiente), m_pedido.codigo, m_execucao));
        if (!m_pasta->isValid())
            return falhaPastaTrabalho(*m_pasta, m_pedido.codigo);
        // Nothing is unpacked beyond the free space (less a margin) or the bound asked for: the
        // sizes the archive declares are checked first, the bytes actually unpacked as they come.
        // On SQLite the disk holds, beside what is unpacked, the staging file and the write into
        // the company's file (its journal, or the file itself when it grows), each about the
        // archive's database again: the free space must hold them all.
        const qint64 livre = QStorageInfo(m_pasta->path()).bytesAvailable();
        m_limite = std::max<qint64>(0, livre - kMargemDisco);
        const qint64 extraido = m_tamanhoBase + tamanhoConsultas + (m_pedido.formatos ? tamanhoFormatos : 0);
        const qint64 copiasBase = m_tipo == Dialecto::TipoBD::SQLite ? 2 * m_tamanhoBase : 0;
        const QString oQue = QString::fromUtf8("o que o restauro extrai do arquivo (a base de dados%1) ocupa %2 MB descomprimido")
                                 .arg(m_pedido.formatos && tamanhoFormatos > 0 ? QString::fromUtf8(" e os formatos") : QString())
                                 .arg(mbAcima(extraido));
        if (extraido + copiasBase > m_limite) {
            const QString copias = copiasBase == 0 ? QStringLiteral(" e,")
                                                   : QString::fromUtf8(", e a base de dados de trabalho do restauro e a sua gravação na "
                                                                       "base de dados da empresa ocupam mais %1 MB (cada uma, o tamanho "
                                                                       "da base de dados do arquivo);")
                                                         .arg(mbAcima(copiasBase));
            return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: %1%2 com os %3 MB que o restauro deixa sempre "
                                                         "livres, precisa de %4 MB livres no disco da pasta %5, que tem %6 MB livres.")
                                           .arg(oQue, copias)
                                           .arg(mbAcima(kMargemDisco))
                                           .arg(mbAcima(extraido) + mbAcima(copiasBase) + mbAcima(kMargemDisco))
                                           .arg(QDir::toNativeSeparators(pastaTrabalhos(m_ambiente)))
                                           .arg(mbAbaixo(livre)));
        }
        // The bound asked for holds what is unpacked, checked here, and the staging file, bounded
        // as it is written.
        if (m_pedido.limiteBytes >= 0 && m_pedido.limiteBytes < m_limite) {
            m_limite = m_pedido.limiteBytes;
            if (extraido > m_limite)
                return Resultado::recusada(QString::fromUtf8("O arquivo não foi restaurado: %1, mais do que os %2 MB a que o restauro foi limitado.")
                                               .arg(oQue)
                                               .arg(mbAbaixo(m_limite)));
        }
        return {};
    }

    // The company's database, and on request the layouts, into the working folder.
    Resultado extrai()
    {
        CUnZip unzip;
        // Each file as it comes out of the archive, in the user's words (the extractor's own
        // line, "inflating: <file>", is the unzip tool's).
        QObject::connect(&unzip, &CUnZip::Progress, [this](qint32, const QString& s) {
            const QString ficheiro = s.section(QLatin1Char(':'), 1, -1).trimmed();
            if (!ficheiro.isEmpty())
                copiasLinha(m_acomp, QString::fromUtf8("Extraído do arquivo: %1").arg(ficheiro));
        });
        unzip.setZipFile(m_pedido.arquivo);
        const Resultado danificado = Resultado::falha(QString::fromUtf8("Não foi possível extrair o arquivo %1: está danificado.")
                                                          .arg(QDir::toNativeSeparators(m_pedido.arquivo)));
        if (!unzip.Directory()) {
            qWarning("restauro: %s", qPrintable(unzip.erro()));
            return danificado;
        }
        auto extraiEntradas = [&](const std::function<bool(int)>& escolhe, const QString& pasta, qint64 maximo) -> bool {
            int escolhidas = 0;
            for (int i = 1; i <= unzip.FileCount(); ++i) {
                const bool s = escolhe(i);
                unzip.setFileSelected(i, s);
                escolhidas += s ? 1 : 0;
            }
            if (escolhidas == 0)
                return true;   // nothing of the kind: an empty selection would unpack everything
            unzip.setOverwriteExisting(true);
            unzip.setUseFolderNames(false);
            unzip.setUnzipFolder(pasta);
            unzip.setLimiteBytes(maximo);
            if (unzip.Unzip())
                return true;
            qWarning("restauro: %s", qPrintable(unzip.erro()));
            return false;
        };
        copiasLinha(m_acomp, QString::fromUtf8("A extrair a base de dados..."));
        const QString pastaBase = m_pasta->filePath(QStringLiteral("base"));
        if (!extraiEntradas([&](int i) { return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i) == m_propria; }, pastaBase, m_limite))
            return danificado;
        m_ficheiro = QDir(pastaBase).filePath(m_propria);
        if (cancelado())
            return cancelamento();
        // The users' queries the archive carries, when it carries any: an entry larger than the
        // most the program writes, or that cannot be unpacked, leaves the queries out, and only
        // them.
        const QString consultas = entradaConsultas(m_pedido.codigo);
        qint64 tamanhoConsultas = -1;
        for (int i = 1; i <= unzip.FileCount(); ++i)
            if (unzip.FileDirectory(i).isEmpty() && unzip.Filename(i) == consultas)
                tamanhoConsultas = unzip.FileSize(i);
        if (tamanhoConsultas > kMaximoEntradaConsultas)
            m_consultasArquivo.ilegivel = QString::fromUtf8("a entrada %1 do arquivo ocupa %2 MB, mais do que as consultas que o "
                                                            "programa aceita (%3 MB)")
                                              .arg(consultas)
                                              .arg(mbAcima(tamanhoConsultas))
                                              .arg(mbAbaixo(kMaximoEntradaConsultas));
        else if (tamanhoConsultas >= 0) {
            if (extraiEntradas([&](int i) { return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i) == consultas; }, pastaBase,
                               std::min(kMaximoEntradaConsultas, std::max<qint64>(0, m_limite - QFileInfo(m_ficheiro).size()))))
                m_consultasArquivo = leConsultas(QDir(pastaBase).filePath(consultas), consultas);
            else
                m_consultasArquivo.ilegivel = QString::fromUtf8("a entrada %1 do arquivo não pode ser extraída").arg(consultas);
        }
        if (cancelado())
            return cancelamento();
        m_pastaFormatos = m_pasta->filePath(QStringLiteral("formatos"));
        if (m_pedido.formatos
            && !extraiEntradas([&](int i) {
                   return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i).endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive);
               }, m_pastaFormatos, std::max<qint64>(0, m_limite - QFileInfo(m_ficheiro).size())))
            return danificado;
        copiasPercentagem(m_acomp, 10);
        return {};
    }

    // The archive read through once: its tables, its version, and on the dump every row checked.
    Resultado examina()
    {
        copiasLinha(m_acomp, QString::fromUtf8("A verificar a base de dados..."));
        m_leitura = std::make_unique<LeituraArquivo>(m_tipo, m_ficheiro, m_catalogo);
        if (Resultado r = m_leitura->examina([this] { return cancelado(); }); !r)
            return r;
        if (m_leitura->versao() > Esquema::kVersaoActual)
            return Resultado::recusada(QString::fromUtf8("A base de dados do arquivo é de uma versão mais recente do programa."));
        // The key form is the archive's, as its tables declare it, one form for every table
        // with a key column: the company is restored whole in that form, whatever the live
        // company's.
        std::optional<bool> forma;
        for (const TabelaArquivo& t : m_leitura->tabelas()) {
            const std::optional<bool> f = Esquema::chavesGuid(t.nome, t.declaradas);
            if (!f)
                continue;
            if (forma && *forma != *f)
                return Resultado::recusada(mensagemRecusa(QString::fromUtf8("chaves de duas formas (números e textos GUID)"), 0));
            forma = f;
        }
        // An archive without the header table is refused for it when the tables are compared.
        const auto cabecalhos = m_leitura->tabelas().constFind(QStringLiteral("vrelcabstk"));
        if (cabecalhos != m_leitura->tabelas().cend() && !Esquema::chavesGuid(cabecalhos->declaradas))
            return Resultado::recusada(mensagemRecusa(QString::fromUtf8("uma tabela vrelcabstk sem a chave dos documentos numa forma que "
                                                                        "o programa lhe dá"),
                                                      0));
        m_guid = forma.value_or(false);
        copiasPercentagem(m_acomp, 20);
        return {};
    }

    // One restore of a company at a time, on any desk and any node; then what of the live
    // company the restore keeps.
    Resultado reserva()
    {
        m_guarda = std::make_unique<GuardaRestauro>(m_pedido.codigo, m_execucao, m_ambiente.conta, pastaTrabalhos(m_ambiente));
        if (Resultado r = m_guarda->toma(); !r)
            return r;
        if (m_tipo != Dialecto::TipoBD::SQLite)
            return {};
        auto viva = leEmpresaViva(m_pedido.codigo);
        if (!viva)
            return viva;
        m_viva = *viva;
        if (m_viva.danificada)
            nota(QString::fromUtf8("A base de dados da empresa estava danificada: nada dela foi mantido (nem as consultas nem as "
                                   "tabelas feitas fora do programa que não vêm no arquivo)."));
        return {};
    }

    void nota(const QString& n)
    {
        copiasLinha(m_acomp, n);
        m_notas << n;
    }

    // The header columns of the staging database: the archive's user columns.
    QList<Administracao::ColunaDocumento> colunasUtilizador() const
    {
        QList<Administracao::ColunaDocumento> r;
        for (const ColunaUtilizadorCopia& c : m_leitura->tabelas().value(QStringLiteral("vrelcabstk")).doUtilizador)
            r << Administracao::ColunaDocumento{c.nome, c.tipo, c.tamanho, {}};
        return r;
    }

    // The staging database: the program's own tables at the archive's version, then the rows
    // and the counters, then the program's upgrade steps; on SQLite the users' queries last.
    Resultado preparaEstagio()
    {
        const QString repor = baseEstagio(m_pedido.codigo, m_execucao);
        if (m_tipo == Dialecto::TipoBD::MySQL) {
            ResultadoDe<QSqlDatabase> s = abreLigacaoRestauro(m_ligacaoServidor, QString(), QStringLiteral("servidor"), m_ambiente.conta);
            if (!s)
                return s;
            m_servidor = *s;
            QSqlQuery q(m_servidor);
            if (!q.exec(Dialecto::sqlCriaBase(m_tipo, repor)))
                return falhaServidor(q.lastError(), m_servidor, QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
        }
        ModBD::LigacaoTemporaria le(QStringLiteral("reporcarga"));
        QSqlDatabase db;
        if (m_tipo == Dialecto::TipoBD::SQLite) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), le.nome());
            db.setDatabaseName(m_pasta->filePath(QStringLiteral("estagio.db")));
            if (!db.open() || !Dialecto::registaColacao(db) || !Dialecto::registaFuncoesTexto(db))
                return Resultado::falha(QString::fromUtf8("Não foi possível criar a base de dados temporária do restauro."));
            // The staging file takes no more than the free space left (less a margin, and within
            // the bound asked for): a disk that cannot hold the company is told as full before
            // the desks' own saves find it so.
            QSqlQuery q(db);
            const qint64 pagina = q.exec(QStringLiteral("PRAGMA page_size")) && q.next() ? q.value(0).toLongLong() : 4096;
            q.finish();
            const qint64 livre = std::max<qint64>(0, QStorageInfo(m_pasta->path()).bytesAvailable() - kMargemDisco);
            const qint64 limite = m_pedido.limiteBytes >= 0 ? std::min(livre, std::max<qint64>(0, m_pedido.limiteBytes - QFileInfo(m_ficheiro).size()))
                                                            : livre;
            q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(std::max<qint64>(2, limite / std::max<qint64>(512, pagina))));
        } else {
            ResultadoDe<QSqlDatabase> d = abreLigacaoRestauro(le, repor, QString::fromUtf8("base de dados temporária do restauro"), m_ambiente.conta);
            if (!d)
                return d;
            db = *d;
        }
        Resultado r = criaECarrega(db);
        db = QSqlDatabase();
        return r;
    }

    Resultado criaECarrega(QSqlDatabase db)
    {
        copiasLinha(m_acomp, QString::fromUtf8("A criar as tabelas da empresa..."));
        {
            std::optional<Dialecto::Transacao> t;
            if (m_tipo == Dialecto::TipoBD::SQLite)
                t.emplace(db);
            if (Resultado r = criaTabelasEstagio(db, m_leitura->versao(), m_guid, m_leitura->tabelas(), colunasUtilizador()); !r)
                return r;
            if (t && !t->confirma())
                return falhaServidor(t->erroBD(), db, QString::fromUtf8("Não foi possível criar as tabelas da empresa na base de dados temporária."));
        }
        const ResultadoDe<EsquemaEstagio> lido = esquemaDe(db);
        if (!lido)
            return lido;
        const EsquemaEstagio& esquema = *lido;
        if (Resultado r = confereTabelas(m_leitura->tabelas(), esquema); !r)
            return r;
        if (cancelado())
            return cancelamento();

        copiasLinha(m_acomp, QString::fromUtf8("A carregar a base de dados..."));
        int ultima = -1;
        const auto progresso = [&](int p) {
            const int agora = 20 + p * 60 / 100;
            if (agora != ultima)
                copiasPercentagem(m_acomp, ultima = agora);
        };
        const auto parar = [this] { return cancelado(); };
        Resultado r;
        if (m_tipo == Dialecto::TipoBD::SQLite) {
            // File to file: the values pass from engine to engine without being copied out.
            EscritorSqlite escritor(db, esquema, m_catalogo);
            r = escritor.adiaIndices();
            if (r)
                r = m_leitura->carregaSqlite(escritor, parar, progresso);
        } else {
            EscritorLinhas escritor(db, esquema);
            r = m_leitura->carregaDump(escritor, parar, progresso);
        }
        if (!r)
            return r;
        if (Resultado c = escreveContadores(db, m_leitura->tabelas(), esquema); !c)
            return c;
        // The version the archive states, in the rows loaded.
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM versao")) || !q.next() || q.value(0).toLongLong() == 0)
            return faltaVersao();
        q.finish();
        return actualizaEstagio(db);
    }

    // An archive of an older version brought to the program's by its own upgrade steps, so that
    // the company takes the live one's place at the program's version; then, on SQLite, what the
    // live company keeps (its own tables and its queries) made on the file; then on every kind
    // the archive's queries checked and made on the staging database, within the cancel.
    Resultado actualizaEstagio(QSqlDatabase db)
    {
        if (Empresas::precisaActualizacao(db, static_cast<qint32>(m_leitura->versao()))) {
            copiasLinha(m_acomp, QString::fromUtf8("A actualizar a base de dados do arquivo..."));
            ModBD::ActualizaBD actualizacao;
            if (Resultado r = actualizacao.executaEm(db, m_leitura->versao(), m_guid); !r) {
                qWarning("restauro: %s", qPrintable(r.mensagem));
                return Resultado::falha(QString::fromUtf8("Não foi possível actualizar a base de dados do arquivo para a versão do programa."));
            }
        }
        if (cancelado())
            return cancelamento();
        if (m_tipo != Dialecto::TipoBD::SQLite) {
            if (Resultado r = criaConsultasArquivo(db); !r)
                return r;
            copiasPercentagem(m_acomp, 80);
            return {};
        }
        if (Resultado r = mantemProprias(db); !r)
            return r;
        Deixadas vivasDeixadas;
        for (const ConsultaCopia& v : std::as_const(m_viva.vistas)) {
            if (cancelado())
                return cancelamento();
            QSqlQuery q(db);
            if (!q.exec(Dialecto::sqlCriaVista(m_tipo, Dialecto::citaNomeLido(m_tipo, v.nome), v.select))) {
                qWarning("restauro: %s\n%s", qPrintable(q.lastError().text()), qPrintable(v.select));
                vivasDeixadas.junta(v.nome);
            }
        }
        if (vivasDeixadas.total > 0)
            nota(vivasDeixadas.total == 1
                     ? QString::fromUtf8("A consulta %1 da empresa não foi mantida: não serve às tabelas do arquivo.").arg(vivasDeixadas.lista())
                     : QString::fromUtf8("As consultas %1 da empresa não foram mantidas: não servem às tabelas do arquivo.").arg(vivasDeixadas.lista()));
        if (Resultado r = criaConsultasArquivo(db); !r)
            return r;
        for (const QString& n : notasConsultas(m_consultasArquivo))
            nota(n);
        copiasPercentagem(m_acomp, 80);
        return {};
    }

    // The live company's own tables (made outside the program), with their rows, indexes and
    // counters, made again on the staging file from the live file's definitions (never the
    // archive's); those that cannot be read (a damaged file) are named.
    Resultado mantemProprias(QSqlDatabase db)
    {
        if (m_viva.proprias.isEmpty())
            return {};
        copiasLinha(m_acomp, QString::fromUtf8("A manter as tabelas próprias da empresa..."));
        QStringList falhadas;
        bool parou = false;
        QSqlQuery q(db);
        if (!Dialecto::corre(q, QStringLiteral("ATTACH DATABASE ? AS viva"), {ModBD::ficheiroBDEmpresa(m_pedido.codigo)})) {
            qWarning("restauro: %s", qPrintable(q.lastError().text()));
            falhadas = m_viva.proprias;
        } else {
            for (const QString& t : std::as_const(m_viva.proprias)) {
                if ((parou = cancelado()))
                    break;
                const QString citada = Dialecto::citaNomeLido(m_tipo, t);
                bool ok = db.transaction();
                QStringList definicoes;
                QSqlQuery d(db);
                ok = ok && Dialecto::corre(d, QStringLiteral("SELECT sql FROM viva.sqlite_master WHERE tbl_name = ? AND type IN ('table', 'index') "
                                                             "AND sql IS NOT NULL ORDER BY type = 'index'"),
                                           {t});
                while (ok && d.next())
                    definicoes << d.value(0).toString();
                d.finish();
                ok = ok && !definicoes.isEmpty();
                for (qsizetype i = 0; ok && i < definicoes.size(); ++i) {
                    ok = d.exec(definicoes.at(i));
                    if (ok && i == 0)
                        ok = d.exec(QStringLiteral("INSERT INTO main.%1 SELECT * FROM viva.%1").arg(citada));
                }
                // Its counter, when it numbers its rows itself (AUTOINCREMENT).
                QSqlQuery c(db);
                if (ok && Dialecto::corre(c, QStringLiteral("SELECT seq FROM viva.sqlite_sequence WHERE name = ?"), {t}) && c.next())
                    ok = Dialecto::corre(d, QStringLiteral("INSERT INTO main.sqlite_sequence (name, seq) VALUES (?, ?)"), {t, c.value(0)});
                c.finish();
                if (!ok)
                    qWarning("restauro: %s", qPrintable(d.lastError().text()));
                if (!ok || !db.commit()) {
                    db.rollback();
                    falhadas << t;
                }
            }
            q.exec(QStringLiteral("DETACH DATABASE viva"));
        }
        if (parou)
            return cancelamento();
        if (!falhadas.isEmpty())
            nota(QString::fromUtf8("Não foi possível manter %1 da empresa, feitas fora do programa: não se puderam ler da base de "
                                   "dados da empresa.")
                     .arg(falhadas.size() == 1 ? QString::fromUtf8("a tabela %1").arg(falhadas.first())
                                               : QString::fromUtf8("as tabelas %1").arg(falhadas.join(QStringLiteral(", ")))));
        return {};
    }

    // The archive's queries made on the staging database by the rule a backup tells them by
    // (tomaConsultas), each through the check a query typed in its window passes, as a new query,
    // a cancel honoured between them: the names the company will hold around them are read once
    // (on SQLite those of the staging file, which holds the live company's queries and own tables
    // already; on the servers those of the live database, whose queries and own tables stay where
    // they are). On SQLite they are made in one transaction and the file takes the company's
    // place whole.
    //
    // On the servers a view cannot follow the tables out of the staging database: MariaDB keeps a
    // view's SELECT with the name of the database it was made in on every table, and moves no
    // view to another database, so a view made in the staging database would go on reading the
    // staging database's names, which the swap empties and the run then drops. So the queries are
    // checked and put in order there, where the archive's tables are (the live database's queries
    // and own tables, which an archive's query may read, stand there as views over the live ones
    // for the check), within the cancel and before the swap; the swap then moves the tables, and
    // those that passed are made again in the live database from the statements as checked
    // (consultasNoServidor), in the order they were made, each reading what stands before it: one
    // short step, bounded by the count, with no check of its own.
    Resultado criaConsultasArquivo(QSqlDatabase db)
    {
        if (m_consultasArquivo.lista.isEmpty())
            return {};
        copiasLinha(m_acomp, QString::fromUtf8("A repor as consultas do arquivo..."));
        const bool sqlite = m_tipo == Dialecto::TipoBD::SQLite;
        // On the servers each query is checked behind the wall (ModBD::abreLigacaoMurada): where
        // the installation cannot put it up, none is made, and the note says what it lacks
        // rather than blame each query.
        if (!sqlite) {
            const ModBD::LigacaoMurada murada(db);
            if (!murada.estado()) {
                qWarning("restauro: %s", qPrintable(murada.estado().mensagem));
                QString porque = murada.estado().mensagem.trimmed();
                if (porque.endsWith(QLatin1Char('.')))
                    porque.chop(1);
                if (!porque.isEmpty())
                    porque[0] = porque.at(0).toLower();
                m_consultasArquivo.ilegivel = porque;
                return {};
            }
        }
        NomesEmpresa nomes;
        nomes.tipo = m_tipo;
        if (const Resultado lidas = ModBD::tabelas(db).comValor([&](const QStringList& tabelas) {
                for (const QString& t : tabelas)
                    nomes.tabelas.insert(t.toCaseFolded());
            });
            !lidas) {
            qWarning("restauro: %s", qPrintable(lidas.mensagem));
            m_consultasArquivo.ilegivel = QString::fromUtf8("não foi possível ler as tabelas da empresa");
            return {};
        }
        if (sqlite) {
            const auto vistas = Dialecto::vistas(db);
            if (!vistas) {
                qWarning("restauro: %s", qPrintable(vistas.mensagem));
                m_consultasArquivo.ilegivel = QString::fromUtf8("não foi possível ler as consultas da empresa");
                return {};
            }
            for (const QString& v : *vistas) {
                nomes.consultas.insert(v.toCaseFolded());
                const auto d = Dialecto::definicaoVista(db, v);
                if (!d) {
                    qWarning("restauro: %s", qPrintable(d.mensagem));
                    m_consultasArquivo.ilegivel = QString::fromUtf8("não foi possível ler as consultas da empresa");
                    return {};
                }
                nomes.selects.append({v, *d});
            }
        } else if (!vivasNoEstagio(db, &nomes)) {
            m_consultasArquivo.ilegivel = QString::fromUtf8("não foi possível ler as consultas da empresa");
            return {};
        }
        std::optional<Dialecto::Transacao> t;
        if (sqlite)
            t.emplace(db);
        const auto cria = [&](const ConsultaCopia& c) -> std::optional<MotivoConsulta> {
            if (const Resultado r = ModBD::verificaConsulta(db, c.select); !r) {
                qWarning("restauro: consulta %s: %s", qPrintable(c.nome), qPrintable(r.mensagem));
                return MotivoConsulta::Recusada;
            }
            QSqlQuery q(db);
            if (!q.exec(Dialecto::sqlCriaVista(m_tipo, Dialecto::citaIdentificador(db, c.nome), c.select))) {
                qWarning("restauro: consulta %s: %s", qPrintable(c.nome), qPrintable(q.lastError().text()));
                return MotivoConsulta::NaoCriada;
            }
            m_feitas << c;
            return std::nullopt;
        };
        m_feitas.clear();
        if (!tomaConsultas(m_consultasArquivo.lista, nomes, cria, [this] { return cancelado(); }, &m_consultasArquivo.deixadas))
            return cancelamento();
        if (t && !t->confirma())
            return falhaServidor(t->erroBD(), db, QString::fromUtf8("Não foi possível criar as consultas do arquivo na base de dados temporária."));
        return {};
    }

    // On the servers, the names the live database keeps beside the program's tables (its queries
    // and its own tables, which the swap leaves where they are) into nomes, each made on the
    // staging database as a view over the live one, so that an archive's query that reads it is
    // checked as it will stand. False when the live database could not be read (a database
    // that is gone has none).
    bool vivasNoEstagio(QSqlDatabase db, NomesEmpresa* nomes)
    {
        const QString viva = ModBD::nomeBDEmpresa(m_pedido.codigo);
        const auto vistas = tabelasDe(m_servidor, viva, QStringLiteral("VIEW"));
        const auto tabelas = tabelasDe(m_servidor, viva);
        if (!vistas || !tabelas)
            return false;
        QStringList vivas;
        for (const QString& v : *vistas)
            if (v.compare(QLatin1String("dtproperties"), Qt::CaseInsensitive) != 0) {
                const auto d = Dialecto::definicaoVista(m_servidor, v, viva);
                if (!d)
                    return false;
                nomes->consultas.insert(v.toCaseFolded());
                nomes->selects.append({v, *d});
                vivas << v;
            }
        for (const QString& t : *tabelas)
            if (!nomes->tabelas.contains(t.toCaseFolded()) && !tabelaDoPrograma(t)) {
                nomes->tabelas.insert(t.toCaseFolded());
                vivas << t;
            }
        for (const QString& n : std::as_const(vivas)) {
            if (cancelado())
                return true;   // the archive's queries are not made: the cancel is met there
            QSqlQuery q(db);
            const QString citado = Dialecto::citaNomeLido(m_tipo, n);
            if (!q.exec(Dialecto::sqlCriaVista(m_tipo, citado, QStringLiteral("SELECT * FROM %1.%2").arg(Dialecto::citaNomeLido(m_tipo, viva), citado))))
                qWarning("restauro: %s: %s", qPrintable(n), qPrintable(q.lastError().text()));
        }
        return true;
    }

    // On the servers, once the live database holds the restored tables, the archive's queries
    // checked on the staging database made there again, in the order they were made, from the
    // statements as checked; the count made as the query window makes it, once each view stands,
    // and the view undone past the bound: a desk saving queries meanwhile and the restore never
    // both pass it. Then what was left out is told.
    Resultado consultasNoServidor()
    {
        if (m_tipo == Dialecto::TipoBD::SQLite || m_consultasArquivo.vazio())
            return {};
        const auto todas = [this](MotivoConsulta m) {
            for (const ConsultaCopia& c : std::as_const(m_feitas))
                m_consultasArquivo.deixadas[m].junta(c.nome);
        };
        ModBD::LigacaoTemporaria l(QStringLiteral("reporconsultas"));
        const ResultadoDe<QSqlDatabase> aberta =
            m_feitas.isEmpty() ? ResultadoDe<QSqlDatabase>(Resultado::falha(QString()))
                               : abreLigacaoRestauro(l, ModBD::nomeBDEmpresa(m_pedido.codigo),
                                                     QString::fromUtf8("base de dados da empresa %1").arg(m_pedido.codigo), m_ambiente.conta);
        if (!aberta && !m_feitas.isEmpty()) {
            qWarning("restauro: %s", qPrintable(aberta.mensagem));
            todas(MotivoConsulta::NaoCriada);
        } else if (aberta) {
            QSqlDatabase db = *aberta;
            for (qsizetype i = 0; i < m_feitas.size(); ++i) {
                const ConsultaCopia& c = m_feitas.at(i);
                copiasPercentagem(m_acomp, 80 + int(19 * i / m_feitas.size()));
                QSqlQuery q(db);
                const QString citado = Dialecto::citaIdentificador(db, c.nome);
                if (!q.exec(Dialecto::sqlCriaVista(m_tipo, citado, c.select))) {
                    qWarning("restauro: consulta %s: %s", qPrintable(c.nome), qPrintable(q.lastError().text()));
                    m_consultasArquivo.deixadas[MotivoConsulta::NaoCriada].junta(c.nome);
                    continue;
                }
                const auto agora = Dialecto::vistas(db);
                qsizetype outras = 0;
                if (agora)
                    for (const QString& v : *agora)
                        if (v.compare(c.nome, Qt::CaseInsensitive) != 0 && v.compare(QLatin1String("dtproperties"), Qt::CaseInsensitive) != 0)
                            ++outras;
                if (!agora || outras >= ModBD::kMaximoConsultas) {
                    if (!q.exec(Dialecto::sqlApagaVista(m_tipo, citado)))
                        qWarning("restauro: consulta %s: %s", qPrintable(c.nome), qPrintable(q.lastError().text()));
                    m_consultasArquivo.deixadas[agora ? MotivoConsulta::Excedente : MotivoConsulta::NaoCriada].junta(c.nome);
                }
            }
        }
        for (const QString& n : notasConsultas(m_consultasArquivo))
            nota(n);
        return {};
    }

    Resultado instalaFormatos()
    {
        if (!m_pedido.formatos)
            return {};
        copiasLinha(m_acomp, QString::fromUtf8("A instalar os formatos..."));
        return m_formatos.instala(m_pastaFormatos, m_ambiente.pastaFormatos, m_pasta->filePath(QStringLiteral("formatos-antigos")));
    }

    // The staged company in the live one's place; the layouts put back when it stays as it was.
    Resultado troca()
    {
        copiasLinha(m_acomp, QString::fromUtf8("A repor a base de dados..."));
        const ResultadoTroca t = m_tipo == Dialecto::TipoBD::SQLite
                                     ? trocaSqlite(m_pasta->filePath(QStringLiteral("estagio.db")), ModBD::ficheiroBDEmpresa(m_pedido.codigo),
                                                   [this] { return cancelado(); })
                                     : trocaServidor({m_pedido.codigo, m_execucao, m_ambiente.conta}, [this] { return cancelado(); });
        m_estado = t.estado;
        if (t.estado == EstadoEmpresa::Mantida)
            m_formatos.desfaz();
        Resultado r = t.resultado;
        if (!t.restos.isEmpty()) {
            const QString restos = QString::fromUtf8("O que restava da base de dados danificada ficou guardado em %1.")
                                       .arg(QDir::toNativeSeparators(t.restos));
            if (r)
                nota(restos);
            else
                r.mensagem = r.mensagem.trimmed() + QLatin1Char(' ') + restos;
        }
        return r;
    }

    const Ambiente& m_ambiente;
    const PedidoRestauro& m_pedido;
    const Acompanhamento& m_acomp;
    Dialecto::TipoBD m_tipo;
    QString m_execucao;
    CatalogoCopia m_catalogo;
    EstadoEmpresa m_estado = EstadoEmpresa::Mantida;
    QString m_propria;
    qint64 m_tamanhoBase = 0;
    qint64 m_limite = 0;
    std::unique_ptr<PastaTrabalho> m_pasta;
    QString m_ficheiro, m_pastaFormatos;
    std::unique_ptr<LeituraArquivo> m_leitura;
    bool m_guid = false;
    ConsultasArquivo m_consultasArquivo;
    QList<ConsultaCopia> m_feitas;   // the archive's queries made on the staging database, in order
    std::unique_ptr<GuardaRestauro> m_guarda;
    std::unique_ptr<MarcaRestauro> m_marca;
    EmpresaViva m_viva;
    QStringList m_notas;
    ModBD::LigacaoTemporaria m_ligacaoServidor{QStringLiteral("reporservidor")};
    QSqlDatabase m_servidor;
    InstalacaoFormatos m_formatos;
};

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
    EstadoEmpresa estado = EstadoEmpresa::Mantida;
    Resultado r;
    {
        Restauro restauro(ambiente, pedido, acomp);
        r = restauro.corre();
        estado = restauro.estado();
    }
    // What the user is told says where the company stands.
    if (r.ok || estado == EstadoEmpresa::Mantida)
        return semAlteracao(r);
    if (estado == EstadoEmpresa::PorSaber) {
        r.mensagem = r.mensagem.trimmed() + QString::fromUtf8(" Não foi possível saber se a empresa foi substituída pelo arquivo. "
                                                              "Quando o servidor estiver acessível, abra a empresa e confira os seus "
                                                              "dados: se o programa a recusar por lhe faltarem tabelas, ou se os dados "
                                                              "não forem os do arquivo, restaure o arquivo de novo.");
        if (pedido.formatos)
            r.mensagem += QString::fromUtf8(" Os formatos do arquivo ficaram instalados.");
    }
    return r;
}

ResultadoDe<QString> avisoRestauroInterrompido(const Ambiente& ambiente, int codigo, QSqlDatabase empresa)
{
    ModBD::LigacaoTemporaria l(QStringLiteral("restaurointerrompido"));
    ResultadoDe<QSqlDatabase> principal = abreLigacaoRestauro(l, ModBD::nomeBDPrincipal(), QString::fromUtf8("base de dados principal"), ambiente.conta);
    if (!principal)
        return static_cast<const Resultado&>(principal);
    const auto lido = restauroInterrompido(*principal, codigo, pastaTrabalhos(ambiente));
    if (!lido)
        return static_cast<const Resultado&>(lido);
    if (!*lido)
        return QString();
    const RestauroInterrompido& m = **lido;
    QString oQue;
    switch (m.passo) {
    case PassoRestauro::Formatos:
        oQue = QString::fromUtf8("antes de repor a base de dados da empresa: a base de dados ficou como estava, mas os formatos do "
                                 "arquivo podem ter ficado instalados, todos ou só alguns.");
        break;
    case PassoRestauro::Troca:
        oQue = QString::fromUtf8("enquanto repunha a base de dados da empresa: a base de dados pode ter ficado como estava ou ser já "
                                 "a do arquivo, e nesse caso sem as consultas do arquivo.");
        break;
    case PassoRestauro::Consultas: {
        // The queries the company lacks of those the restore had still to make.
        const auto vistas = Dialecto::vistas(empresa);
        QSet<QString> tem;
        if (vistas)
            for (const QString& v : *vistas)
                tem.insert(v.toCaseFolded());
        Deixadas faltam;
        for (const QString& c : m.consultas)
            if (!vistas || !tem.contains(c.toCaseFolded()))
                faltam.junta(c);
        if (faltam.total == 0)
            return QString();
        oQue = (faltam.total == 1 ? QString::fromUtf8("depois de repor a base de dados da empresa, e a consulta %1 do arquivo não "
                                                      "foi reposta.")
                                  : QString::fromUtf8("depois de repor a base de dados da empresa, e as consultas %1 do arquivo não "
                                                      "foram repostas."))
                   .arg(faltam.lista());
        break;
    }
    }
    const QString arquivo = QDir::toNativeSeparators(m.arquivo);
    return QString::fromUtf8("O restauro da empresa %1 a partir do arquivo %2, começado no posto %3 em %4, foi interrompido %5 "
                             "Restaure de novo esse arquivo (Cópias de segurança, Restore) para ter a empresa como o arquivo a "
                             "guarda.")
        .arg(codigo)
        .arg(arquivo, m.posto,
             QDateTime::fromSecsSinceEpoch(m.inicio).toLocalTime().toString(QStringLiteral("dd-MM-yyyy hh:mm:ss")), oQue);
}

} // namespace Copias
