#include "data/administracao/Copias.h"

#include "base/ModMain.h"
#include "data/Dialecto.h"
#include "data/DialectoColacao.h"
#include "data/DialectoDdl.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoVistas.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/administracao/Administrador.h"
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

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace Copias {

namespace {

using ModMain::ctx;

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

// The server account in a client options file only its owner can read, for
// --defaults-extra-file: never on a command line, where other users could see it.
Resultado ficheiroContaCopias(QTemporaryFile& f)
{
    const auto& c = ctx();
    for (const QString& v : {c.sUtilMySQL, c.sPassMySQL, c.sODBCPCS})
        if (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))
            return Resultado::falha(QString::fromUtf8("A configuração do servidor contém caracteres inválidos."));
    f.setFileTemplate(QDir(QDir::tempPath()).filePath(QStringLiteral("ovintra-conta-XXXXXX.cnf")));
    if (!f.open() || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Resultado::falha(QString::fromUtf8("Não foi possível criar o ficheiro temporário: ") + f.errorString());
    QString t = QStringLiteral("[client]\nuser=%1\npassword=%2\nhost=%3\n")
                    .arg(valorOpcaoCopias(c.sUtilMySQL), valorOpcaoCopias(c.sPassMySQL), valorOpcaoCopias(c.sODBCPCS));
    if (c.iPortaServidor > 0)
        t += QStringLiteral("port=%1\nprotocol=TCP\n").arg(c.iPortaServidor);
    const QByteArray b = t.toUtf8();
    if (f.write(b) != b.size() || !f.flush())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever o ficheiro temporário: ") + f.errorString());
    return {};
}

// Runs a client program to its end; the failure carries what it wrote on its error output.
Resultado correClienteCopias(const QString& programa, const QStringList& args, const QString& entrada)
{
    QProcess p;
    p.setProgram(programa);
    p.setArguments(args);
    p.setStandardOutputFile(QProcess::nullDevice());
    if (!entrada.isEmpty())
        p.setStandardInputFile(entrada);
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

QString citaCopias(const QSqlDatabase& db, const QString& nome)
{
    return db.driver()->escapeIdentifier(nome, QSqlDriver::TableName);
}

ResultadoDe<QStringList> tabelasCopias(QSqlDatabase srv, const QString& base, const QString& tipo)
{
    QSqlQuery q(srv);
    if (!Dialecto::corre(q, QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = ? AND TABLE_TYPE = ? ORDER BY TABLE_NAME"),
                         {base, tipo}))
        return Resultado::falha(q.lastError().text());
    QStringList r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

Resultado executaCopias(QSqlDatabase db, const QString& sql, const QVariantList& valores = {})
{
    QSqlQuery q(db);
    if (!Dialecto::corre(q, sql, valores))
        return Resultado::falha(q.lastError().text());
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

ResultadoDe<QList<ItemEmpresa>> empresas(QSqlDatabase principal)
{
    QSqlQuery q(principal);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT empcod, EmpNome FROM mainempresas")))
        return Resultado::falha(q.lastError().text());
    QList<ItemEmpresa> r;
    while (q.next()) {
        const QString nome = q.value(1).toString();
        if (nome.isEmpty())
            continue;
        const auto cod = static_cast<qint16>(q.value(0).toInt());
        r << ItemEmpresa{textoEmpresa(nome, cod), cod};
    }
    return r;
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

ResultadoDe<Copia> fazCopia(int codigo, const QString& pasta, const QDate& dia, const Acompanhamento& acomp)
{
    if (codigo <= 0)
        return Resultado::recusada(QString::fromUtf8("Seleccione a empresa."));
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return Resultado::recusada(QString::fromUtf8("A pasta de destino não existe."));
    const auto& c = ctx();
    const QString destino = QDir(pasta).filePath(nomeArquivo(codigo, dia));
    QTemporaryDir tmp(QDir(pasta).filePath(QStringLiteral(".vrl-copia-XXXXXX")));
    if (!tmp.isValid())
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever na pasta %1: %2").arg(QDir::toNativeSeparators(pasta), tmp.errorString()));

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
        especificacoes << instantaneo;
        break;
    }
    case Dialecto::TipoBD::MySQL: {
        const QString dump = programaCopias({QStringLiteral("mariadb-dump"), QStringLiteral("mysqldump")});
        if (dump.isEmpty())
            return Resultado::falha(QString::fromUtf8("O programa mariadb-dump não está instalado."));
        QTemporaryFile conta;
        if (Resultado r = ficheiroContaCopias(conta); !r)
            return r;
        copiasLinha(acomp, QString::fromUtf8("Cópia da base de dados..."));
        const QString saida = tmp.filePath(entradaBaseDados(codigo));
        const QStringList args{QStringLiteral("--defaults-extra-file=") + conta.fileName(),
                               QStringLiteral("--single-transaction"),
                               QStringLiteral("--quick"),
                               QStringLiteral("--hex-blob"),
                               QStringLiteral("--routines"),
                               QStringLiteral("--triggers"),
                               QStringLiteral("--no-tablespaces"),
                               QStringLiteral("--default-character-set=utf8mb4"),
                               QStringLiteral("--result-file=") + saida,
                               ModBD::nomeBDEmpresa(codigo)};
        if (Resultado r = correClienteCopias(dump, args, {}); !r)
            return r;
        especificacoes << saida;
        break;
    }
    case Dialecto::TipoBD::SQLServer: {
        const QString bak = ficheiroBackupSqlServer(c.sMainDir, codigo, dia);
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

    const QDir formatos(c.sErpsDir);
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
    if (std::rename(QFile::encodeName(novo).constData(), QFile::encodeName(destino).constData()) != 0)
        return Resultado::falha(QString::fromUtf8("Não foi possível escrever o arquivo %1.").arg(QDir::toNativeSeparators(destino)));
    copiasPercentagem(acomp, 100);
    return Copia{destino, zip.entradas()};
}

Resultado restaura(const PedidoRestauro& pedido, const Acompanhamento& acomp)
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
    const auto& c = ctx();

    // What the archive holds, checked before anything is written.
    QList<Arquivo::Entrada> todas;
    if (const Arquivo::Resultado l = Arquivo::lista(pedido.arquivo, &todas); !l)
        return Resultado::falha(l.erro);
    const QString propria = entradaBaseDados(pedido.codigo);
    bool tem = false;
    for (const Arquivo::Entrada& e : std::as_const(todas)) {
        if (!Arquivo::nomeSeguro(e.nome))
            return Resultado::recusada(QString::fromUtf8("O arquivo contém uma entrada que ficaria fora da sua pasta: %1").arg(e.nome));
        const auto m = reBaseCopias().match(e.nome);
        if (!m.hasMatch())
            continue;
        if (m.captured(1).toInt() != pedido.codigo)
            return Resultado::recusada(QString::fromUtf8("O arquivo contém a base de dados de outra empresa (%1).").arg(e.nome));
        tem = tem || e.nome == propria;
    }
    if (!tem)
        return Resultado::recusada(QString::fromUtf8("O arquivo não contém a base de dados da empresa %1 (%2).").arg(pedido.codigo).arg(propria));

    const QString pastaDados = tipo == Dialecto::TipoBD::SQLite ? c.sDataDir : QDir::tempPath();
    QTemporaryDir estagio(QDir(pastaDados).filePath(QStringLiteral(".vrel%1-repor-XXXXXX").arg(pedido.codigo)));
    if (!estagio.isValid())
        return Resultado::falha(QString::fromUtf8("Não foi possível criar a pasta temporária: ") + estagio.errorString());

    CUnZip unzip;
    QObject::connect(&unzip, &CUnZip::Progress, [&acomp](qint32, const QString& s) { copiasLinha(acomp, s.trimmed()); });
    unzip.setZipFile(pedido.arquivo);
    if (!unzip.Directory())
        return Resultado::falha(unzip.erro());
    auto extrai = [&](const std::function<bool(int)>& escolhe, const QString& pasta) -> ResultadoDe<int> {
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
        if (!unzip.Unzip())
            return Resultado::falha(unzip.erro());
        return escolhidas;
    };
    copiasLinha(acomp, QString::fromUtf8("A extrair a base de dados..."));
    const QString pastaBase = estagio.filePath(QStringLiteral("base"));
    if (auto r = extrai([&](int i) { return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i) == propria; }, pastaBase); !r)
        return r;
    const QString pastaFormatos = estagio.filePath(QStringLiteral("formatos"));
    if (pedido.formatos) {
        auto r = extrai([&](int i) {
            return unzip.FileDirectory(i).isEmpty() && unzip.Filename(i).endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive);
        }, pastaFormatos);
        if (!r)
            return r;
    }
    const QString ficheiro = QDir(pastaBase).filePath(propria);
    copiasPercentagem(acomp, 30);

    InstalacaoFormatos formatos;
    auto instalaFormatos = [&]() -> Resultado {
        if (!pedido.formatos)
            return {};
        copiasLinha(acomp, QString::fromUtf8("A instalar os formatos..."));
        return formatos.instala(pastaFormatos, c.sErpsDir, estagio.filePath(QStringLiteral("formatos-antigos")));
    };

    if (tipo == Dialecto::TipoBD::SQLite) {
        copiasLinha(acomp, QString::fromUtf8("A verificar a base de dados..."));
        if (Resultado r = verificaSqlite(ficheiro); !r)
            return r;
        if (Resultado r = instalaFormatos(); !r)
            return r;
        // The live file and its journal files go aside until the new one is in place.
        const QString vivo = ModBD::ficheiroBDEmpresa(pedido.codigo);
        const QString aparte = estagio.filePath(QStringLiteral("antigo"));
        QDir().mkpath(aparte);
        QStringList movidos;
        auto repoe = [&]() {
            for (const QString& n : std::as_const(movidos))
                QFile::rename(QDir(aparte).filePath(n), QDir(QFileInfo(vivo).absolutePath()).filePath(n));
        };
        for (const QString& sufixo : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
            const QString f = vivo + sufixo;
            if (!QFileInfo::exists(f))
                continue;
            const QString n = QFileInfo(f).fileName();
            if (!QFile::rename(f, QDir(aparte).filePath(n))) {
                repoe();
                formatos.desfaz();
                return Resultado::falha(QString::fromUtf8("Não foi possível substituir a base de dados %1.").arg(QDir::toNativeSeparators(vivo)));
            }
            movidos << n;
        }
        if (!QFile::rename(ficheiro, vivo)) {
            QFile::remove(vivo);
            repoe();
            formatos.desfaz();
            return Resultado::falha(QString::fromUtf8("Não foi possível substituir a base de dados %1.").arg(QDir::toNativeSeparators(vivo)));
        }
        copiasPercentagem(acomp, 100);
        copiasLinha(acomp, QString::fromUtf8("Restauro terminado."));
        return {};
    }

    // MySQL: the dump is loaded into a staging database and checked; then every table of the
    // live database moves aside and every table of the staging one takes its place in one
    // RENAME TABLE.
    const QString cliente = programaCopias({QStringLiteral("mariadb"), QStringLiteral("mysql")});
    if (cliente.isEmpty())
        return Resultado::falha(QString::fromUtf8("O programa mariadb não está instalado."));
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
        QTemporaryFile conta;
        if (Resultado r = ficheiroContaCopias(conta); !r)
            return r;
        const QStringList args{QStringLiteral("--defaults-extra-file=") + conta.fileName(),
                               QStringLiteral("--default-character-set=utf8mb4"), QStringLiteral("--database=") + repor};
        if (Resultado r = correClienteCopias(cliente, args, ficheiro); !r)
            return r;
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
    const auto vistasNovas = tabelasCopias(s, repor, QStringLiteral("VIEW"));
    const auto vistasVelhas = tabelasCopias(s, viva, QStringLiteral("VIEW"));
    for (const Resultado* r : {static_cast<const Resultado*>(&novas), static_cast<const Resultado*>(&velhas),
                               static_cast<const Resultado*>(&vistasNovas), static_cast<const Resultado*>(&vistasVelhas)})
        if (!*r)
            return *r;
    if (novas->isEmpty())
        return Resultado::falha(QString::fromUtf8("O arquivo não contém uma base de dados de empresa válida."));
    // The views' definitions, read before their tables move.
    QList<QPair<QString, QString>> definicoes;
    {
        ModBD::LigacaoTemporaria lv(QStringLiteral("reporvistas"));
        ResultadoDe<QSqlDatabase> dv = ModBD::preparaLigacao(lv.nome(), repor);
        if (!dv)
            return dv;
        if (!dv->open())
            return Resultado::falha(dv->lastError().text());
        for (const QString& v : *vistasNovas) {
            const auto d = Dialecto::definicaoVista(*dv, v);
            if (!d)
                return d;
            definicoes << qMakePair(v, *d);
        }
    }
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
    for (const QString& v : *vistasVelhas)
        executaCopias(s, QStringLiteral("DROP VIEW IF EXISTS %1.%2").arg(citaCopias(s, viva), citaCopias(s, v)));
    if (Resultado r = executaCopias(s, QStringLiteral("RENAME TABLE ") + passos.join(QStringLiteral(", "))); !r) {
        formatos.desfaz();
        return r;
    }
    {
        ModBD::LigacaoTemporaria lv(QStringLiteral("reporvivas"));
        ResultadoDe<QSqlDatabase> dv = ModBD::preparaLigacao(lv.nome(), viva);
        if (dv && dv->open()) {
            for (const auto& [nome, def] : std::as_const(definicoes))
                if (Resultado r = executaCopias(*dv, Dialecto::sqlCriaVista(tipo, citaCopias(*dv, nome), def)); !r)
                    return Resultado::falha(QString::fromUtf8("A base de dados foi restaurada, mas não a vista %1: %2").arg(nome, r.texto()));
        }
    }
    copiasPercentagem(acomp, 100);
    copiasLinha(acomp, QString::fromUtf8("Restauro terminado."));
    return {};
}

} // namespace Copias
