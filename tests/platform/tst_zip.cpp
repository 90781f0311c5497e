/*
 * Packs small files with CZip, reads them back with CUnZip, and compares names, contents and
 * result codes. Everything lives in one temporary folder that lasts for the whole suite, so tests
 * and data rows use archive and destination names of their own where leftovers would disturb them.
 * Most tests get their archive from arquivoBase, and the path-escape test from arquivoComNome,
 * which patches the bytes of a finished archive. On the reading side the order is setZipFile, then
 * Directory to load the entry list, then selection and options, then Unzip. Passwords, overwrite
 * answers and cancelling reach the classes through signals whose listeners write into pointer
 * arguments.
 */
#include "platform/Zip.h"

#include "support/Ficheiros.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

namespace tst_zip {

namespace {

using testsupport::escreveFicheiro;
using testsupport::fotografiaPasta;
using testsupport::leFicheiro;

// The paths of the files below a folder, without the folders themselves: the snapshot marks a
// folder with the value "pasta". Keys are relative with forward slashes, such as "sub/b.txt",
// which is the form selecciona compares against.
QSet<QString> ficheirosEm(const QString& pasta)
{
    QSet<QString> r;
    const auto f = fotografiaPasta(pasta);
    for (auto it = f.begin(); it != f.end(); ++it)
        if (it.value() != "pasta")
            r.insert(it.key());
    return r;
}

} // namespace

class TstZip : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Plain concatenation, so rel may hold subfolders but must not start with a slash of its own.
    QString p(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    // An archive of a.txt, sub/b.txt and a/b/c.txt with folder names kept.
    QString arquivoBase(const QString& nome)
    {
        // The sources go in a folder named after the archive, such as orig-lista.zip, so they
        // never mix with the files other tests put directly in the temporary folder.
        const QString origem = p(QStringLiteral("orig-") + nome);
        escreveFicheiro(origem + QStringLiteral("/a.txt"), "123456789");
        // 5000 equal bytes compress to almost nothing, which the ratio and packed size checks in
        // listaEntradas need.
        escreveFicheiro(origem + QStringLiteral("/sub/b.txt"), QByteArray(5000, 'b'));
        escreveFicheiro(origem + QStringLiteral("/a/b/c.txt"), "c");
        CZip z;
        z.setZipFile(p(nome));
        z.setBasePath(origem);
        z.setStoreFolderNames(true);
        z.ClearFileSpecs();
        // The order here fixes the entry numbers the tests rely on: 1 is a.txt, 2 is sub/b.txt, 3
        // is a/b/c.txt.
        z.AddFileSpec(QStringLiteral("a.txt"));
        z.AddFileSpec(QStringLiteral("sub/b.txt"));
        z.AddFileSpec(QStringLiteral("a/b/c.txt"));
        // A failure is only printed and the path is returned all the same, so the calling test has
        // to notice it through its own checks.
        if (z.Zip() != CZip::Ok)
            qWarning() << z.erro();
        return p(nome);
    }

    // An archive whose second entry carries a name no writer of ours stores: written with a
    // harmless name of the same length, the name bytes patched after.
    QString arquivoComNome(const QString& nome)
    {
        // The ZIP format stores name lengths and offsets, so a name of equal length can be swapped
        // in without touching either. For "../fora.txt" this gives eleven q's. The names must be
        // ASCII, as the count is of characters while the patch works on bytes.
        const QString inofensivo = QString(nome.size(), QLatin1Char('q'));
        escreveFicheiro(p(QStringLiteral("bom.txt")), "dentro");
        escreveFicheiro(p(inofensivo), "fora");
        // The hash keeps slashes out of the file name and gives each hostile name its own archive.
        // With one shared archive, Zip would add to what an earlier row left, and its patched
        // entry would still be there.
        const QString zip = p(QStringLiteral("mau-%1.zip").arg(qHash(nome)));
        CZip z;
        z.setZipFile(zip);
        z.setBasePath(m_dir.path());
        z.setStoreFolderNames(true);
        z.AddFileSpec(QStringLiteral("bom.txt"));
        z.AddFileSpec(inofensivo);
        if (z.Zip() != CZip::Ok)
            return {};
        QByteArray bytes = leFicheiro(zip);
        // A name is stored twice, in the entry's local header and in the central directory. Any
        // other count means the patch would miss one or hit something else, so the helper gives up
        // with an empty path.
        if (bytes.count(inofensivo.toUtf8()) != 2)
            return {};
        // The entry's CRC covers its contents and not its name, so nothing needs recomputing after
        // the swap.
        bytes.replace(inofensivo.toUtf8(), nome.toUtf8());
        escreveFicheiro(zip, bytes);
        return zip;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The entry list as the listing gives it: name and folder split, sizes, CRC, selection.
    void listaEntradas()
    {
        CUnZip u;
        u.setZipFile(arquivoBase(QStringLiteral("lista.zip")));
        QVERIFY2(u.Directory(), qPrintable(u.erro()));
        QCOMPARE(u.FileCount(), 3);
        QCOMPARE(u.Filename(1), QStringLiteral("a.txt"));
        QCOMPARE(u.FileDirectory(1), QString());
        QCOMPARE(u.FileSize(1), 9);
        QCOMPARE(u.FileCRC(1), 0xCBF43926u);   // CRC-32 of "123456789"
        QCOMPARE(u.FileDirectory(2), QStringLiteral("sub"));
        QCOMPARE(u.Filename(3), QStringLiteral("c.txt"));
        // The folder comes back with backslashes although it was added as a/b.
        QCOMPARE(u.FileDirectory(3), QStringLiteral("a\\b"));
        QCOMPARE(u.FileCompressionMethod(2), QStringLiteral("Defl:N"));
        QVERIFY(u.FilePackedSize(2) < 5000);
        QVERIFY(u.FileCompressionRatio(2) > 90);
        QCOMPARE(u.FileDate(1).time().second(), 0);
        QVERIFY(!u.FileEncrypted(1));
        for (int i = 1; i <= 3; ++i)
            QVERIFY(u.FileSelected(i));
        // Outside the list: nothing, and no selection is taken.
        QCOMPARE(u.Filename(0), QString());
        // Entries are numbered from 1, so with three entries both 0 and 4 are out of range.
        QCOMPARE(u.Filename(4), QString());
        QVERIFY(!u.setFileSelected(4, true));

        // A second listing appends; setting the archive again empties the list.
        QVERIFY(u.Directory());
        QCOMPARE(u.FileCount(), 6);
        // Setting the very same path is enough to empty the list; the path does not have to
        // change.
        u.setZipFile(u.ZipFile());
        QCOMPARE(u.FileCount(), 0);
    }

    // Without folder names the files land side by side under their base names; with them the
    // subfolders are recreated.
    void selecciona_data()
    {
        QTest::addColumn<QList<int>>("desmarcadas");
        QTest::addColumn<bool>("pastas");
        QTest::addColumn<QStringList>("esperados");
        const QStringList todos{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")};
        QTest::newRow("todas seleccionadas") << QList<int>{} << false << todos;
        // Clearing the selection of every entry extracts them all, the same as leaving every one
        // selected.
        QTest::newRow("nenhuma seleccionada") << QList<int>{1, 2, 3} << false << todos;
        QTest::newRow("uma") << QList<int>{1, 2} << false << QStringList{QStringLiteral("c.txt")};
        QTest::newRow("com pastas") << QList<int>{1} << true << QStringList{QStringLiteral("sub/b.txt"), QStringLiteral("a/b/c.txt")};
        QTest::newRow("todas com pastas") << QList<int>{} << true
                                          << QStringList{QStringLiteral("a.txt"), QStringLiteral("sub/b.txt"), QStringLiteral("a/b/c.txt")};
    }
    void selecciona()
    {
        QFETCH(QList<int>, desmarcadas);
        QFETCH(bool, pastas);
        QFETCH(QStringList, esperados);
        // One destination per row: the comparison below is of the whole folder, so files left by
        // an earlier row would make it fail.
        const QString destino = p(QStringLiteral("sel-") + QTest::currentDataTag());
        CUnZip u;
        u.setZipFile(arquivoBase(QStringLiteral("sel.zip")));
        QVERIFY(u.Directory());
        for (int i : desmarcadas)
            QVERIFY(u.setFileSelected(i, false));
        u.setUseFolderNames(pastas);
        u.setUnzipFolder(destino);
        QVERIFY2(u.Unzip(), qPrintable(u.erro()));   // true on success
        QCOMPARE(ficheirosEm(destino), QSet<QString>(esperados.begin(), esperados.end()));
        // Names alone would also match empty files, so the first expected one is checked for
        // contents.
        QCOMPARE(leFicheiro(destino + QStringLiteral("/") + esperados.constFirst()).isEmpty(), false);
    }

    void semArquivo()
    {
        CUnZip u;
        u.setUnzipFolder(p(QStringLiteral("vazio")));
        // With no archive set, Unzip fails before it creates the destination folder.
        QVERIFY(!u.Unzip());
        QVERIFY(!QFileInfo::exists(p(QStringLiteral("vazio"))));
        u.setZipFile(p(QStringLiteral("nao-existe.zip")));
        QVERIFY(!u.Directory());
        QVERIFY(!u.erro().isEmpty());
    }

    // An entry that would land outside the folder refuses the whole archive, with nothing written,
    // even when it is not among the entries chosen.
    void fugaRecusada_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("acima") << "../fora.txt";
        QTest::newRow("acima em subpasta") << "sub/../../fora.txt";
        QTest::newRow("absoluto") << "/tmp/fora.txt";
        QTest::newRow("unidade") << "C:/fora.txt";
        // Backslashes count as separators too, whatever the platform the test runs on.
        QTest::newRow("barras invertidas") << "..\\fora.txt";
    }
    void fugaRecusada()
    {
        QFETCH(QString, nome);
        const QString zip = arquivoComNome(nome);
        QVERIFY(!zip.isEmpty());
        // The destination sits one level down, so that an entry climbing out with ".." would land
        // in fuga, which is still inside the temporary folder and is what the snapshot below looks
        // at.
        const QString destino = p(QStringLiteral("fuga/dentro"));
        QDir().mkpath(destino);
        for (bool so : {false, true}) {
            CUnZip u;
            u.setZipFile(zip);
            QVERIFY(u.Directory());
            if (so)
                u.setFileSelected(2, false);   // only bom.txt chosen
            u.setUnzipFolder(destino);
            u.setUseFolderNames(true);
            QVERIFY(!u.Unzip());
            QVERIFY(u.erro().contains(QStringLiteral("fora da pasta")));
            // The single item is the folder dentro itself; a file written in it or beside it would
            // raise the count.
            QVERIFY(fotografiaPasta(p(QStringLiteral("fuga"))).size() == 1);
        }
    }

    // A damaged entry fails the extraction and leaves no part of its file.
    void danificado()
    {
        const QString zip = arquivoBase(QStringLiteral("dano.zip"));
        QByteArray b = leFicheiro(zip);
        // The first match is the name in the local header, since the central directory comes at
        // the end of the archive. That header has 30 fixed bytes before the name, and the whole
        // entry for a.txt comes earlier still, hence the bound.
        const qsizetype i = b.indexOf("sub/b.txt");
        QVERIFY(i > 30);
        // The name takes nine bytes, so offsets 20 and 25 fall beyond it. The exclusive or is
        // certain to change each byte, and the central directory stays intact, which is why
        // Directory still succeeds.
        b[i + 20] = char(b[i + 20] ^ 0x55);
        b[i + 25] = char(b[i + 25] ^ 0x55);
        escreveFicheiro(zip, b);
        CUnZip u;
        u.setZipFile(zip);
        QVERIFY(u.Directory());
        u.setUnzipFolder(p(QStringLiteral("dano")));
        QVERIFY(!u.Unzip());
        QVERIFY(!QFileInfo::exists(p(QStringLiteral("dano/b.txt"))));
    }

    void sobrepoe_data()
    {
        QTest::addColumn<bool>("sobrepor");
        QTest::addColumn<bool>("perguntar");
        // A value of -1 connects no listener at all. The rows with 0 do connect one, to show that
        // it is not called when asking is off.
        QTest::addColumn<int>("resposta");
        QTest::addColumn<QByteArray>("fica");
        QTest::newRow("mantém sem perguntar") << false << false << 0 << QByteArray("antigo");
        QTest::newRow("sobrepõe") << true << false << 0 << QByteArray("123456789");
        QTest::newRow("pergunta, não") << false << true << int(CUnZip::Nao) << QByteArray("antigo");
        QTest::newRow("pergunta, sim") << false << true << int(CUnZip::Sim) << QByteArray("123456789");
        QTest::newRow("pergunta sem resposta") << false << true << -1 << QByteArray("antigo");
    }
    void sobrepoe()
    {
        QFETCH(bool, sobrepor);
        QFETCH(bool, perguntar);
        QFETCH(int, resposta);
        QFETCH(QByteArray, fica);
        // The row's tag keeps destinations apart, so each row starts from its own a.txt holding
        // "antigo".
        const QString destino = p(QStringLiteral("sobre-") + QString::number(QTest::currentDataTag()[0]) + QTest::currentDataTag());
        escreveFicheiro(destino + QStringLiteral("/a.txt"), "antigo");
        CUnZip u;
        u.setZipFile(arquivoBase(QStringLiteral("sobre.zip")));
        QVERIFY(u.Directory());
        u.setFileSelected(2, false);
        u.setFileSelected(3, false);
        u.setOverwriteExisting(sobrepor);
        u.setPromptToOverwrite(perguntar);
        QStringList perguntas;
        if (resposta >= 0)
            connect(&u, &CUnZip::OverwritePrompt, this, [&](const QString& f, int* r) {
                perguntas << f;
                // The answer arrives preset to Nao, so a listener that leaves it alone keeps the
                // existing file.
                QCOMPARE(*r, int(CUnZip::Nao));
                *r = resposta;
            });
        u.setUnzipFolder(destino);
        // Keeping the old file is not a failure: Unzip returns true in every row.
        QVERIFY(u.Unzip());
        QCOMPARE(leFicheiro(destino + QStringLiteral("/a.txt")), fica);
        QCOMPARE(perguntas.size(), perguntar && resposta >= 0 ? 1 : 0);
    }

    void nivelMensagens_data()
    {
        QTest::addColumn<int>("escrito");
        QTest::addColumn<int>("lido");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("1") << 1 << 1;
        QTest::newRow("2") << 2 << 2;
        QTest::newRow("5 não muda") << 5 << 1;
        QTest::newRow("-1 não muda") << -1 << 1;
    }
    void nivelMensagens()
    {
        QFETCH(int, escrito);
        QFETCH(int, lido);
        CZip z;
        QCOMPARE(z.MessageLevel(), 2);
        // Moves away from the default of 2 first, so that a refused value shows as 1 and cannot be
        // confused with a reset to the default.
        z.setMessageLevel(1);
        z.setMessageLevel(escrito);
        QCOMPARE(z.MessageLevel(), lido);
        QVERIFY(!z.StoreFolderNames() && !z.StoreDirectories() && !z.RecurseSubDirs());
        z.AddFileSpec(QStringLiteral("x"));
        QCOMPARE(z.FileSpecCount(), 1);
        QCOMPARE(z.FileSpec(1), QStringLiteral("x"));
        QCOMPARE(z.FileSpec(2), QString());
        z.ClearFileSpecs();
        QCOMPARE(z.FileSpecCount(), 0);
    }

    void limiteEspecificacoes_data()
    {
        QTest::addColumn<int>("quantas");
        QTest::addColumn<int>("codigo");
        // 1022 specifications are the most that Zip accepts; one more gives ErroIndice and no
        // archive is created. All of them name the same file, so repeats are no error.
        QTest::newRow("1022") << 1022 << int(CZip::Ok);
        QTest::newRow("1023") << 1023 << int(CZip::ErroIndice);
    }
    void limiteEspecificacoes()
    {
        QFETCH(int, quantas);
        QFETCH(int, codigo);
        escreveFicheiro(p(QStringLiteral("um.txt")), "1");
        const QString zip = p(QStringLiteral("lim-%1.zip").arg(quantas));
        CZip z;
        z.setZipFile(zip);
        z.setBasePath(m_dir.path());
        for (int i = 0; i < quantas; ++i)
            z.AddFileSpec(QStringLiteral("um.txt"));
        QCOMPARE(z.Zip(), codigo);
        QCOMPARE(QFileInfo::exists(zip), codigo == CZip::Ok);
    }

    // A missing file, or a cancel, leaves the archive as it was.
    void falhaMantemArquivo()
    {
        const QString zip = arquivoBase(QStringLiteral("mantem.zip"));
        const QByteArray antes = leFicheiro(zip);
        CZip z;
        z.setZipFile(zip);
        z.setBasePath(m_dir.path());
        z.AddFileSpec(QStringLiteral("bom-que-falta.txt"));
        QCOMPARE(z.Zip(), int(CZip::ErroFicheiro));
        QCOMPARE(leFicheiro(zip), antes);

        escreveFicheiro(p(QStringLiteral("novo.txt")), "novo");
        z.ClearFileSpecs();
        z.AddFileSpec(QStringLiteral("novo.txt"));
        // The listener sets the flag on its first call, and Zip then ends with Cancelado instead
        // of writing.
        connect(&z, &CZip::Cancel, this, [](const QString&, bool* c) { *c = true; });
        QCOMPARE(z.Zip(), int(CZip::Cancelado));
        QCOMPARE(leFicheiro(zip), antes);
    }

    // Adding to an archive replaces entries of the same name; Delete removes the named ones.
    void acrescentaEApaga()
    {
        const QString zip = arquivoBase(QStringLiteral("apaga.zip"));
        escreveFicheiro(p(QStringLiteral("a.txt")), "outro");
        CZip z;
        z.setZipFile(zip);
        // The base is now the temporary folder itself, whose a.txt holds "outro", not the source
        // folder arquivoBase used.
        z.setBasePath(m_dir.path());
        z.AddFileSpec(QStringLiteral("a.txt"));
        QList<QString> progresso;
        connect(&z, &CZip::Progress, this, [&](qint32 n, const QString& s) {
            QCOMPARE(n, 1);
            progresso << s;
        });
        QCOMPARE(z.Zip(), int(CZip::Ok));
        QCOMPARE(progresso, QList<QString>{QStringLiteral("  adding: a.txt\n")});
        CUnZip u;
        u.setZipFile(zip);
        QVERIFY(u.Directory());
        // Still three entries: the new a.txt took the place of the old one.
        QCOMPARE(u.FileCount(), 3);
        u.setUnzipFolder(p(QStringLiteral("apaga")));
        QVERIFY(u.Unzip());
        QCOMPARE(leFicheiro(p(QStringLiteral("apaga/a.txt"))), QByteArray("outro"));

        z.ClearFileSpecs();
        // One character before the dot matches a.txt, b.txt and c.txt, so all three entries go,
        // those in subfolders included.
        z.AddFileSpec(QStringLiteral("?.txt"));   // no folders kept: matches base names
        QCOMPARE(z.Delete(), int(CZip::Ok));
        QVERIFY(!QFileInfo::exists(zip));   // an archive left empty is removed
        z.ClearFileSpecs();
        z.AddFileSpec(QStringLiteral("b.txt"));
        // The archive no longer exists after the previous Delete, hence an archive error and not
        // one about the name.
        QCOMPARE(z.Delete(), int(CZip::ErroArquivo));
    }

    // Encryption asks once for the password; without an answer nothing is written.
    void palavraPasse()
    {
        escreveFicheiro(p(QStringLiteral("segredo.txt")), "conteudo-secreto");
        const QString zip = p(QStringLiteral("cifrado.zip"));
        CZip z;
        z.setZipFile(zip);
        z.setBasePath(m_dir.path());
        z.Encrypt(true);
        QVERIFY(z.Encrpyt());
        z.AddFileSpec(QStringLiteral("segredo.txt"));
        QCOMPARE(z.Zip(), int(CZip::SemPassword));
        QVERIFY(!QFileInfo::exists(zip));
        int pedidos = 0;
        connect(&z, &CZip::PasswordRequest, this, [&](QString* s, bool*) {
            ++pedidos;
            *s = QStringLiteral(" chave ");
        });
        QCOMPARE(z.Zip(), int(CZip::Ok));
        QCOMPARE(pedidos, 1);
        QVERIFY(!leFicheiro(zip).contains("conteudo-secreto"));

        CUnZip u;
        u.setZipFile(zip);
        QVERIFY(u.Directory());
        QVERIFY(u.FileEncrypted(1));
        u.setUnzipFolder(p(QStringLiteral("cifra")));
        QVERIFY(!u.Unzip());   // no listener: no password
        // The listener captures this variable by reference, so assigning to it later changes the
        // answer without connecting again.
        QString dada = QStringLiteral("errada");
        connect(&u, &CUnZip::PasswordRequest, this, [&](QString* s, bool*) { *s = dada; });
        QVERIFY(!u.Unzip());
        QVERIFY(!QFileInfo::exists(p(QStringLiteral("cifra/segredo.txt"))));
        dada = QStringLiteral("chave");
        QVERIFY2(u.Unzip(), qPrintable(u.erro()));
        QCOMPARE(leFicheiro(p(QStringLiteral("cifra/segredo.txt"))), QByteArray("conteudo-secreto"));
    }

    void versao()
    {
        CUnZip u;
        int maior = -1, menor = -1, rev = -1;
        QString extra;
        // The fourth output is passed as null, so GetVersion has to accept callers that do not
        // want it.
        u.GetVersion(&maior, &menor, &rev, nullptr, &extra);
        QVERIFY(maior >= 1);
        QVERIFY(menor >= 0 && rev >= 0);
        QVERIFY(extra.startsWith(QStringLiteral("libzip ")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstZip)

} // namespace tst_zip
#include "tst_zip.moc"
