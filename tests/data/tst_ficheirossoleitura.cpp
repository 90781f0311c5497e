// A SQLite company whose folder or file only lets it be read: every step that opens or writes
// it (the opening, the treasury file, a backup, a restore) names the folder or the file as such,
// never as damaged, and writes nothing. Run under an ordinary account (support/ContaComum.h):
// root's writes no mode stops.
#include "base/ModMain.h"
#include "data/ModBD.h"
#include "data/administracao/Copias.h"
#include "data/empresa/AberturaEmpresa.h"
#include "CopiasTeste.h"
#include "support/BaseDados.h"
#include "support/ContaComum.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace tst_ficheirossoleitura {

using namespace copiasteste;

namespace {

const QFileDevice::Permissions kLeitura = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
const QFileDevice::Permissions kEntrada = kLeitura | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
const QFileDevice::Permissions kEscrita = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;

// The folder given the mode given, and the folders above it up to the system's temporary folder
// that an account cannot pass through (the test's own, made for their owner alone) opened for
// passing. The temporary folder and those above it, shared by every program, are never touched,
// and no permission is taken from any folder above the one given.
bool abrePasta(const QString& pasta, QFileDevice::Permissions modo)
{
    if (!QFile::setPermissions(pasta, modo))
        return false;
    const QString temporaria = QDir(QDir::tempPath()).absolutePath();
    for (QDir d(QFileInfo(pasta).absolutePath()); !d.isRoot() && d.absolutePath() != temporaria;
         d.setPath(QFileInfo(d.absolutePath()).absolutePath())) {
        const QFileDevice::Permissions p = QFileInfo(d.absolutePath()).permissions();
        if (!(p & QFileDevice::ExeOther) && !QFile::setPermissions(d.absolutePath(), p | kEntrada))
            return false;
    }
    return true;
}

// The data folder's picture of the company's and the treasury's files: without the main
// database (where a restore keeps its own guard) and the files SQLite keeps beside a database it
// reads in write-ahead logging (its shared index, its log while empty), which hold none of the
// data.
QMap<QString, QByteArray> semRegistos(QMap<QString, QByteArray> fotografia)
{
    fotografia.removeIf([](const auto& e) {
        return e.key().startsWith(ModBD::nomeBDPrincipal()) || e.key().endsWith(QLatin1String("-shm"))
            || (e.key().endsWith(QLatin1String("-wal")) && e.value().endsWith(':'));
    });
    return fotografia;
}

} // namespace

class TstFicheirosSoLeitura : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The ordinary account must be stopped by a folder's mode; a system that lets it write
        // (no account to take, a file system without permissions) cannot show the fault.
        QTemporaryDir d;
        QVERIFY(d.isValid());
        QVERIFY(abrePasta(d.path(), kEntrada));
        testsupport::ContaComum conta;
        if (!conta.ok())
            QSKIP(qPrintable(QStringLiteral("the process may not take an ordinary account: ") + conta.motivo()));
        if (!QFileInfo::exists(d.path()))
            QSKIP("an ordinary account cannot pass through the system's temporary folder here");
        QFile f(d.filePath(QStringLiteral("prova")));
        const bool escreveu = f.open(QIODevice::WriteOnly);
        f.remove();
        if (escreveu)
            QSKIP("a folder's mode does not stop this account's writes here");
    }

    void soLeitura_data()
    {
        QTest::addColumn<QString>("passo");
        QTest::addColumn<bool>("pasta");
        QTest::addColumn<bool>("recusado");
        // A backup reads the company alone: a file that may only be read is backed up, in a
        // folder the backup may work in.
        for (const char* passo : {"abertura", "tesouraria", "copia", "restauro"})
            for (bool pasta : {true, false})
                QTest::addRow("%s, %s", passo, pasta ? "pasta" : "ficheiro")
                    << QString::fromLatin1(passo) << pasta << (pasta || qstrcmp(passo, "copia") != 0);
    }
    void soLeitura()
    {
        QFETCH(QString, passo);
        QFETCH(bool, pasta);
        QFETCH(bool, recusado);
        testsupport::EmpresaTeste empresa(QStringLiteral("sqlite"), false, 7);
        QVERIFY(empresa.aberta());
        const QString dados = empresa.instalacao().pastaDados();
        const QString arquivos = empresa.instalacao().raiz() + QStringLiteral("/arquivos");
        const ResultadoDe<Copias::Copia> copia = copiaEmpresaViva(empresa, arquivos);
        OVINTRA_VERIFICA(copia);
        {
            QSqlDatabase t = empresa.instalacao().abreVazia(QStringLiteral("dorsa"), QStringLiteral("prepdorsa"));
            QSqlQuery q(t);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE movimentos (n INTEGER)")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
            t.close();
        }
        // Nothing of the company is open on this desk, as when another user comes to it.
        ModBD::fechaBDEmpresa();
        Empresas::fechaTesouraria();
        const QString ficheiro = passo == QLatin1String("tesouraria") ? dados + QStringLiteral("/dorsa.db") : ModBD::ficheiroBDEmpresa(7);
        QVERIFY(QFileInfo::exists(ficheiro));
        QVERIFY(!QFileInfo::exists(ficheiro + QStringLiteral("-wal")));

        // The folder only lets it be read, the file may be written; or the file only lets it be
        // read, in a folder the account may write.
        QVERIFY(abrePasta(arquivos, kEntrada | kEscrita));
        // The archive is the account's own, as the backup it made.
        QCOMPARE(::chown(QFile::encodeName(copia->arquivo).constData(), testsupport::ContaComum::utilizador(),
                         testsupport::ContaComum::grupo()),
                 0);
        // The data folder's files are the account's, as those of the user who works in it.
        for (const QString& f : QDir(dados).entryList(QDir::Files | QDir::Hidden))
            QCOMPARE(::chown(QFile::encodeName(QDir(dados).filePath(f)).constData(), testsupport::ContaComum::utilizador(),
                             testsupport::ContaComum::grupo()),
                     0);
        QVERIFY(abrePasta(dados, pasta ? kEntrada : kEntrada | kEscrita));
        QVERIFY(QFile::setPermissions(ficheiro, pasta ? QFileDevice::ReadOwner | QFileDevice::WriteOwner | kLeitura : kLeitura));
        const QMap<QString, QByteArray> antes = semRegistos(testsupport::fotografiaPasta(dados));

        Resultado r;
        {
            testsupport::ContaComum conta;
            QVERIFY2(conta.ok(), qPrintable(conta.motivo()));
            if (passo == QLatin1String("abertura")) {
                ModMain::ctx().iCodEmpresa = 7;
                r = ModBD::AbreBDEmpresa();
            } else if (passo == QLatin1String("tesouraria")) {
                r = Empresas::abreTesouraria(0, QStringLiteral("dorsa.db"));
            } else if (passo == QLatin1String("copia")) {
                r = Copias::fazCopia(ambiente(), 7, kUtil, arquivos, kDia.addDays(1));
            } else {
                r = Copias::restaura(ambiente(), {copia->arquivo, 7, false, kAdmin});
            }
            ModBD::fechaBDEmpresa();
            Empresas::fechaTesouraria();
        }
        QVERIFY(abrePasta(dados, kEntrada | kEscrita | QFileDevice::WriteUser));
        if (!recusado) {
            OVINTRA_VERIFICA(r);
            return;
        }
        QVERIFY(!r.ok);
        QVERIFY2(!r.mensagem.contains(QLatin1String("danificad")), qPrintable(r.mensagem));
        const QString esperado = pasta ? QString::fromUtf8("A pasta \"%1\"").arg(QDir::toNativeSeparators(dados))
                                       : QString::fromUtf8("O ficheiro \"%1\"").arg(QDir::toNativeSeparators(ficheiro));
        QVERIFY2(r.mensagem.contains(esperado), qPrintable(r.mensagem));
        QVERIFY2(r.mensagem.contains(QString::fromUtf8("só permite leitura")), qPrintable(r.mensagem));
        if (passo == QLatin1String("restauro"))
            QVERIFY2(r.mensagem.endsWith(QString::fromUtf8("A empresa não foi alterada.")), qPrintable(r.mensagem));
        // Nothing was written: the folder holds what it held, byte for byte.
        const QMap<QString, QByteArray> depois = semRegistos(testsupport::fotografiaPasta(dados));
        QCOMPARE(depois.keys(), antes.keys());
        QVERIFY(depois == antes);
    }
};

OVINTRA_SUITE(TstFicheirosSoLeitura)

} // namespace tst_ficheirossoleitura
#include "tst_ficheirossoleitura.moc"
