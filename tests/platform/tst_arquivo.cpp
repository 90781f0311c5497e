/*
 * Exercises writing, listing, extracting, installing and resuming a ZIP archive through the
 * functions of Arquivo, on real files in temporary folders. The tests build their archives with
 * Arquivo::escreve and, where a bad one is needed, patch its bytes afterwards, since the writer
 * gives no direct way to produce it. Failure cases then compare the disk with its state before the
 * call, so a refusal counts only if it also left nothing behind. The extraction and writing tests
 * share one temporary folder and keep apart by path names, while the install tests make fresh
 * folders for each data row. The interrupted install runs in a forked child that exits midway, and
 * the parent picks up what the child left on disk.
 */
#include "platform/Arquivo.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include "support/Ficheiros.h"
#include "support/Suites.h"

#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

namespace tst_arquivo {

namespace {

using testsupport::escreveFicheiro;
using testsupport::leFicheiro;


// Damages the data bytes of the named entry, after its local header.
bool danificaEntrada(const QString& zip, const QByteArray& nome)
{
    // The first match is the name in the entry's local header, because the central directory,
    // which repeats the name, comes after all the entries.
    QByteArray b = leFicheiro(zip);
    const qsizetype i = b.indexOf(nome);
    // The fixed part of a local header is 30 bytes and the name follows it directly. This test
    // also catches a name that was not found, where i is -1.
    if (i < 30)
        return false;
    const qsizetype cabecalho = i - 30;
    // Reads a little-endian 16-bit field. The uchar casts keep a byte of 0x80 or more from being
    // sign-extended and spoiling the sum.
    auto u16 = [&](qsizetype o) { return int(uchar(b[o])) | (int(uchar(b[o + 1])) << 8); };
    // The lengths of the name and of the extra field are at offsets 26 and 28 of the header. For
    // "zz.bin" with no extra field the data starts 30 + 6 + 0 = 36 bytes after the start of the
    // header.
    const qsizetype dados = cabecalho + 30 + u16(cabecalho + 26) + u16(cabecalho + 28);
    if (dados + 16 >= b.size())
        return false;
    // Only data bytes change, so the headers still parse and the damage shows up only when the
    // entry is unpacked or checked.
    b[dados + 10] = char(b[dados + 10] ^ 0x55);
    b[dados + 15] = char(b[dados + 15] ^ 0x55);
    return escreveFicheiro(zip, b);
}

// Without QDir::Hidden the names that start with a dot are left out, and ocultos looks for those.
// A folder that does not exist gives an empty list, so callers can use this whether or not the
// destination was created.
QStringList conteudoPasta(const QString& pasta)
{
    QStringList r;
    QDir d(pasta);
    // QDir::System brings in entries such as broken links, which would otherwise go unnoticed.
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        r << fi.fileName();
    return r;
}

// The hidden entries of a folder: the journal and working folders of a swap.
QStringList ocultos(const QString& pasta)
{
    QStringList r;
    // QDir::Hidden adds the hidden entries to the normal ones instead of selecting them, hence the
    // test on the leading dot.
    for (const QFileInfo& fi : QDir(pasta).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
        if (fi.fileName().startsWith(QLatin1Char('.')))
            r << fi.fileName();
    return r;
}

} // namespace

// The slots share m_dir, which lives as long as the object, so files made by one test or data row
// are still there for the next. A new test needs path names of its own.
class TstArquivo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString p(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    // An archive whose second entry carries a name that no writer of ours would store: it is
    // written with a harmless name of the same length and the name bytes are patched after.
    QString arquivoComNome(const QString& nome)
    {
        // The length must match because the archive stores name lengths and offsets: a longer or
        // shorter name would shift everything after it. The match is in characters, so it holds in
        // bytes only for ASCII names.
        const QString inofensivo = QString(nome.size(), QLatin1Char('q'));
        const QString origem = p(QStringLiteral("orig.txt"));
        const QString bom = p(QStringLiteral("bom.txt"));
        escreveFicheiro(origem, "fora");
        escreveFicheiro(bom, "dentro");
        // The hash gives each name its own archive, so the rows of a data-driven test do not
        // overwrite one another's.
        const QString zip = p(QStringLiteral("mau-%1.zip").arg(QString::number(qHash(nome))));
        // The good entry goes first, so that a caller can tell whether anything was written before
        // the bad second entry was noticed.
        const auto r = Arquivo::escreve(zip, {{bom, QStringLiteral("bom.txt")}, {origem, inofensivo}});
        if (!r)
            return {};
        QByteArray bytes = leFicheiro(zip);
        const QByteArray antes = inofensivo.toUtf8();
        const QByteArray depois = nome.toUtf8();
        // The name must occur exactly twice, in the local header and in the central directory. Any
        // other count means the run of q also matched elsewhere, and the replacement would damage
        // other bytes.
        if (bytes.count(antes) != 2)
            return {};
        // Both copies change together, so the two headers still agree. The checksum of an entry
        // covers its data and not its name, so it stays valid.
        bytes.replace(antes, depois);
        QFile f(zip);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        f.write(bytes);
        return zip;
    }

private slots:
    void nomeSeguro_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<bool>("seguro");
        QTest::newRow("simples") << "a.txt" << true;
        QTest::newRow("subpasta") << "Ovintra/ovintra" << true;
        QTest::newRow("pasta") << "gfx/" << true;
        QTest::newRow("ponto") << "./a.txt" << true;
        // Two dots matter only as a whole path segment; inside a longer name they are ordinary
        // characters.
        QTest::newRow("dois pontos no nome") << "a..b.txt" << true;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("so ponto") << "./" << false;
        QTest::newRow("acima") << "../a.txt" << false;
        // Going into a reaches depth 1, the first .. returns to 0 and the second climbs to -1,
        // above the folder.
        QTest::newRow("acima no meio") << "a/../../b.txt" << false;
        QTest::newRow("acima barra invertida") << "a\\..\\..\\b.txt" << false;
        QTest::newRow("absoluto") << "/etc/passwd" << false;
        QTest::newRow("absoluto invertido") << "\\Windows\\x.dll" << false;
        QTest::newRow("unidade") << "C:/x.txt" << false;
        // On Windows a drive letter without a slash means the current folder of that drive, so
        // this path is not under the destination either.
        QTest::newRow("unidade relativa") << "C:x.txt" << false;
    }
    void nomeSeguro()
    {
        QFETCH(QString, nome);
        QFETCH(bool, seguro);
        QCOMPARE(Arquivo::nomeSeguro(nome), seguro);
    }

    // Files go in under their chosen names and come out whole, overwriting what is there.
    void escreveListaExtrai()
    {
        // The numbers 0 to 199999, one to a line, come to 1288890 bytes: large enough to be
        // handled in several pieces, and different throughout, so a lost or swapped piece shows in
        // the comparison.
        QByteArray grande;
        for (int i = 0; i < 200000; ++i)
            grande += QByteArray::number(i) + '\n';
        QVERIFY(escreveFicheiro(p(QStringLiteral("src/a.txt")), "primeiro"));
        QVERIFY(escreveFicheiro(p(QStringLiteral("src/grande.bin")), grande));
        QVERIFY(escreveFicheiro(p(QString::fromUtf8("src/ação.txt")), "acentos"));

        QList<double> passos;
        const QString zip = p(QStringLiteral("um.zip"));
        // The three entries cover the naming rules: an empty name takes the file's own name, a
        // given name is used as it is, and a backslash becomes a slash, so dados\ação.txt is
        // listed as dados/ação.txt.
        const auto w = Arquivo::escreve(zip,
                                        {{p(QStringLiteral("src/a.txt")), {}},
                                         {p(QStringLiteral("src/grande.bin")), QStringLiteral("dados/grande.bin")},
                                         {p(QString::fromUtf8("src/ação.txt")), QString::fromUtf8("dados\\ação.txt")}},
                                        [&](double f) { passos << f; return true; });
        QVERIFY2(w.ok, qPrintable(w.erro));
        QVERIFY(!passos.isEmpty());
        QCOMPARE(passos.last(), 1.0);
        // Progress may repeat a value but must not go back.
        QVERIFY(std::is_sorted(passos.begin(), passos.end()));
        QVERIFY(QFileInfo(zip).size() < grande.size());   // deflated

        QList<Arquivo::Entrada> entradas;
        const auto l = Arquivo::lista(zip, &entradas);
        QVERIFY2(l.ok, qPrintable(l.erro));
        QCOMPARE(l.ficheiros, (QStringList{QStringLiteral("a.txt"), QStringLiteral("dados/grande.bin"),
                                          QString::fromUtf8("dados/ação.txt")}));
        // Entries come in the order they were written, and tamanho is the unpacked size, not the
        // size stored in the archive.
        QCOMPARE(entradas.at(1).tamanho, qint64(grande.size()));

        const QString destino = p(QStringLiteral("destino"));
        // The old content is longer than the new, 22 bytes against 8, so a file overwritten
        // without being truncated would keep a tail and fail the comparison.
        QVERIFY(escreveFicheiro(destino + QStringLiteral("/a.txt"), "antigo e mais comprido"));
        // Emptied so that the final 1.0 checked below comes from the extraction and not from the
        // writing.
        passos.clear();
        const auto x = Arquivo::extrai(zip, destino, [&](double f) { passos << f; return true; });
        QVERIFY2(x.ok, qPrintable(x.erro));
        QCOMPARE(x.ficheiros.size(), 3);
        QCOMPARE(leFicheiro(destino + QStringLiteral("/a.txt")), QByteArray("primeiro"));
        QCOMPARE(leFicheiro(destino + QStringLiteral("/dados/grande.bin")), grande);
        QCOMPARE(leFicheiro(destino + QString::fromUtf8("/dados/ação.txt")), QByteArray("acentos"));
        QCOMPARE(passos.last(), 1.0);
    }

    // A cancel or a missing file leaves no archive, and an archive that was there untouched.
    void escritaFalhada()
    {
        QVERIFY(escreveFicheiro(p(QStringLiteral("c/a.bin")), QByteArray(300000, 'a')));
        QVERIFY(escreveFicheiro(p(QStringLiteral("c/b.bin")), QByteArray(300000, 'b')));
        const QString zip = p(QStringLiteral("c.zip"));
        QVERIFY(escreveFicheiro(zip, "arquivo anterior"));

        // The callback agrees to go on while the fraction is below 0.3 and then returns false,
        // which stops the writing well before the end.
        const auto cancelado = Arquivo::escreve(zip, {{p(QStringLiteral("c/a.bin")), {}}, {p(QStringLiteral("c/b.bin")), {}}},
                                                [](double f) { return f < 0.3; });
        QVERIFY(!cancelado.ok);
        QVERIFY(cancelado.cancelado);
        QVERIFY(!cancelado.erro.isEmpty());
        QCOMPARE(leFicheiro(zip), QByteArray("arquivo anterior"));

        // The missing file is second, after one that can be read. The result must be a plain
        // failure, with cancelado false, and must name the file at fault.
        const auto semFicheiro = Arquivo::escreve(zip, {{p(QStringLiteral("c/a.bin")), {}}, {p(QStringLiteral("c/nada.bin")), {}}});
        QVERIFY(!semFicheiro.ok);
        QVERIFY(!semFicheiro.cancelado);
        QVERIFY2(semFicheiro.erro.contains(QStringLiteral("nada.bin")), qPrintable(semFicheiro.erro));
        QCOMPARE(leFicheiro(zip), QByteArray("arquivo anterior"));

        // Two sources under the same archive name are refused, and no archive may be left at the
        // new path.
        const auto repetido = Arquivo::escreve(p(QStringLiteral("rep.zip")),
                                               {{p(QStringLiteral("c/a.bin")), QStringLiteral("x")},
                                                {p(QStringLiteral("c/b.bin")), QStringLiteral("x")}});
        QVERIFY(!repetido.ok);
        QVERIFY(!QFile::exists(p(QStringLiteral("rep.zip"))));

        // An empty list of files is an error, not an empty archive.
        QVERIFY(!Arquivo::escreve(p(QStringLiteral("vazio.zip")), {}).ok);
        // The folder of the archive has to exist already; the writer is expected to fail and not
        // to create it.
        QVERIFY(!Arquivo::escreve(p(QStringLiteral("sem-pasta/x/y.zip")), {{p(QStringLiteral("c/a.bin")), {}}}).ok);
    }

    // An entry that would land outside the folder refuses the whole archive before anything is
    // written, the harmless first entry included.
    void entradaForaDaPasta_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::newRow("acima") << "../fora.txt";
        QTest::newRow("acima em subpasta") << "sub/../../fora.txt";
        QTest::newRow("barras invertidas") << "..\\fora.txt";
        QTest::newRow("absoluto") << "/tmp/fora-ovintra-teste.txt";
        QTest::newRow("unidade") << "C:/fora.txt";
    }
    void entradaForaDaPasta()
    {
        QFETCH(QString, nome);
        const QString zip = arquivoComNome(nome);
        QVERIFY(!zip.isEmpty());
        QList<Arquivo::Entrada> entradas;
        QVERIFY(Arquivo::lista(zip, &entradas).ok);
        // Listing gives the name as stored, backslashes included, and does not refuse it. This
        // also proves that the patch took effect before the extraction is judged.
        QCOMPARE(entradas.at(1).nome, nome);

        // The destination is two levels below a base of its own, so that ../fora.txt would land in
        // base/a, where the check on that folder would find it.
        const QString base = p(QStringLiteral("fora-") + QString::number(qHash(nome)));
        const QString destino = base + QStringLiteral("/a/b");
        QVERIFY(QDir().mkpath(destino));
        const auto r = Arquivo::extrai(zip, destino);
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.contains(nome), qPrintable(r.erro));
        QVERIFY(r.ficheiros.isEmpty());
        QVERIFY(conteudoPasta(destino).isEmpty());
        // Only b may be in the parent folder; a file that climbed one level would appear beside
        // it.
        QCOMPARE(conteudoPasta(base + QStringLiteral("/a")), QStringList{QStringLiteral("b")});
        QVERIFY(!QFile::exists(QStringLiteral("/tmp/fora-ovintra-teste.txt")));
    }

    // A link in the folder that points elsewhere does not carry an entry out of it.
    void ligacaoNaPasta()
    {
        const QString fora = p(QStringLiteral("lig/fora"));
        const QString destino = p(QStringLiteral("lig/destino"));
        QVERIFY(QDir().mkpath(fora));
        QVERIFY(QDir().mkpath(destino));
        // The link has the name of the entry's first segment, so writing qqq/x.txt through it
        // would create x.txt in fora. The name by itself breaks no rule, so the refusal has to
        // come from looking at the disk.
        QVERIFY(QFile::link(fora, destino + QStringLiteral("/qqq")));
        const QString zip = arquivoComNome(QStringLiteral("qqq/x.txt"));
        // The patched name is the harmless one here: "qqq/x.txt" is itself a plain name.
        QVERIFY(!zip.isEmpty());
        const auto r = Arquivo::extrai(zip, destino);
        QVERIFY(!r.ok);
        QVERIFY(conteudoPasta(fora).isEmpty());
        // The first entry is harmless, yet it must not be written either: the link has to be
        // noticed before the first file goes out.
        QVERIFY(!QFile::exists(destino + QStringLiteral("/bom.txt")));
    }

    // Covers three kinds of bad input: a file that is not an archive, a file that does not exist,
    // and an archive with sound headers around damaged data.
    void arquivoDanificado()
    {
        QVERIFY(escreveFicheiro(p(QStringLiteral("lixo.zip")), "isto nao e um zip"));
        const auto r = Arquivo::extrai(p(QStringLiteral("lixo.zip")), p(QStringLiteral("lixo")));
        QVERIFY(!r.ok);
        QVERIFY(r.erro.contains(QStringLiteral("lixo.zip")));
        QVERIFY(!Arquivo::lista(p(QStringLiteral("nao-existe.zip")), nullptr).ok);

        // Data bytes damaged after the headers: the entry fails its check and is not written.
        QVERIFY(escreveFicheiro(p(QStringLiteral("d/x.txt")), QByteArray(5000, 'x') + "fim"));
        const QString zip = p(QStringLiteral("d.zip"));
        QVERIFY(Arquivo::escreve(zip, {{p(QStringLiteral("d/x.txt")), {}}}).ok);
        QByteArray bytes = leFicheiro(zip);
        // The header takes 30 bytes and the name x.txt five, so without an extra field the data
        // starts at 35 and the changed bytes are 5 and 10 bytes into it.
        bytes[40] = char(bytes[40] ^ 0x55);
        bytes[45] = char(bytes[45] ^ 0x55);
        QFile f(zip);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const auto d = Arquivo::extrai(zip, p(QStringLiteral("d-out")));
        QVERIFY(!d.ok);
        QVERIFY(!QFile::exists(p(QStringLiteral("d-out/x.txt"))));
    }

    // An archive a few kilobytes long that would unpack to many megabytes, or that holds more
    // entries than allowed, is refused before anything is written; within the bounds it unpacks.
    void limites_data()
    {
        QTest::addColumn<qint64>("maxBytes");
        QTest::addColumn<qint64>("maxEntradas");
        QTest::addColumn<QString>("erro");
        // A value of -1 leaves that bound out, so each of the first two rows tests one bound
        // alone: 8 MB of zeros against 4 MB, then three entries against two.
        QTest::newRow("bytes a mais") << qint64(4 * 1024 * 1024) << qint64(-1) << "ocupa mais de 4 MB";
        QTest::newRow("entradas a mais") << qint64(-1) << qint64(2) << "3 entradas";
        // Three entries with a bound of three must pass, so the bound itself is still allowed.
        QTest::newRow("dentro dos limites") << qint64(9 * 1024 * 1024) << qint64(3) << "";
    }
    void limites()
    {
        QFETCH(qint64, maxBytes);
        QFETCH(qint64, maxEntradas);
        QFETCH(QString, erro);
        const QString zip = p(QStringLiteral("bomba.zip"));
        // The rows share one archive in m_dir, so only the first row to run builds it.
        if (!QFile::exists(zip)) {
            QVERIFY(escreveFicheiro(p(QStringLiteral("bomba/zeros.bin")), QByteArray(8 * 1024 * 1024, '\0')));
            QVERIFY(escreveFicheiro(p(QStringLiteral("bomba/a.txt")), "a"));
            QVERIFY(Arquivo::escreve(zip, {{p(QStringLiteral("bomba/a.txt")), {}},
                                           {p(QStringLiteral("bomba/zeros.bin")), {}},
                                           {p(QStringLiteral("bomba/a.txt")), QStringLiteral("b.txt")}}).ok);
            QVERIFY(QFileInfo(zip).size() < 100 * 1024);
        }
        // Each row has its own destination, such as bomba-bytes-a-mais, so files unpacked by one
        // row cannot upset the empty-folder check of another.
        const QString destino = p(QStringLiteral("bomba-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
        const auto r = Arquivo::extrai(zip, destino, {}, Arquivo::Limites{maxBytes, maxEntradas});
        if (erro.isEmpty()) {
            QVERIFY2(r.ok, qPrintable(r.erro));
            QCOMPARE(QFileInfo(destino + QStringLiteral("/zeros.bin")).size(), qint64(8 * 1024 * 1024));
            return;
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.contains(erro), qPrintable(r.erro));
        QVERIFY(conteudoPasta(destino).isEmpty());
    }

    // Installing over a program folder is all or nothing: a damaged later entry, a file where
    // the archive needs a folder, a folder where it brings a file, an entry count beyond the
    // bound, or a cancel in the middle of the swap leave every byte of the folder as it was, and
    // nothing beside it; a good archive replaces every file it brings, keeping their permissions.
    void instalaTudoOuNada_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("entrada danificada") << "danificada";
        QTest::newRow("ficheiro no lugar de pasta") << "ficheiro";
        QTest::newRow("pasta no lugar de ficheiro") << "pasta";
        QTest::newRow("entradas a mais") << "entradas";
        QTest::newRow("cancelado na troca") << "cancelado";
        QTest::newRow("bom") << "bom";
    }
    void instalaTudoOuNada()
    {
        QFETCH(QString, caso);
        QTemporaryDir raiz;
        const QString programa = raiz.filePath(QStringLiteral("Ovintra"));
        QVERIFY(escreveFicheiro(programa + QStringLiteral("/ovintra"), "#!/bin/sh\necho antigo\n", true));
        QVERIFY(escreveFicheiro(programa + QStringLiteral("/ficha.txt"), "antiga"));
        QVERIFY(escreveFicheiro(programa + QStringLiteral("/lib/libx.so"), "velha"));
        QVERIFY(escreveFicheiro(programa + QStringLiteral("/docs/leia.txt"), "leia"));
        QVERIFY(escreveFicheiro(programa + QStringLiteral("/fica.txt"), "fica"));
        // The archive brings gfx/logo.txt, which needs a folder where this file stands.
        if (caso == QLatin1String("ficheiro"))
            QVERIFY(escreveFicheiro(programa + QStringLiteral("/gfx"), "um ficheiro"));

        QTemporaryDir origem;
        auto o = [&](const QString& rel) { return origem.filePath(rel); };
        // The new program file is written without the executable flag given to the old one, so the
        // check at the end passes only if the permissions of the replaced file are kept.
        QVERIFY(escreveFicheiro(o(QStringLiteral("ovintra")), "#!/bin/sh\necho novo\n"));
        QVERIFY(escreveFicheiro(o(QStringLiteral("ficha.txt")), "nova"));
        QVERIFY(escreveFicheiro(o(QStringLiteral("lib/libx.so")), "nova"));
        QVERIFY(escreveFicheiro(o(QStringLiteral("gfx/logo.txt")), "logo"));
        // This entry comes after the others, so when it is the damaged one the sound entries
        // before it may already have been unpacked.
        QVERIFY(escreveFicheiro(o(QStringLiteral("zz.bin")), QByteArray(5000, 'z') + "fim"));
        QList<Arquivo::Ficheiro> fs{{o(QStringLiteral("ovintra")), {}},
                                    {o(QStringLiteral("ficha.txt")), {}},
                                    {o(QStringLiteral("lib/libx.so")), QStringLiteral("lib/libx.so")},
                                    {o(QStringLiteral("gfx/logo.txt")), QStringLiteral("gfx/logo.txt")},
                                    {o(QStringLiteral("zz.bin")), {}}};
        // Stores a file under the name docs, which is already a folder in the program.
        if (caso == QLatin1String("pasta"))
            fs << Arquivo::Ficheiro{o(QStringLiteral("ficha.txt")), QStringLiteral("docs")};
        const QString zip = raiz.filePath(QStringLiteral("upd.zip"));
        QVERIFY(Arquivo::escreve(zip, fs).ok);
        if (caso == QLatin1String("danificada"))
            QVERIFY(danificaEntrada(zip, "zz.bin"));

        // Both pictures are taken once the archive exists and just before the install, so any
        // difference afterwards was made by the install.
        const auto antes = testsupport::fotografiaPasta(programa);
        const QStringList vizinhos = conteudoPasta(raiz.path());
        // The archive has five entries in this case, one more than the bound of 4.
        Arquivo::Limites limites{-1, caso == QLatin1String("entradas") ? 4 : -1};
        // The steps of the swap report from 0.9 upwards, so refusing above 0.95 cancels when some
        // files may already have been exchanged and must be put back.
        const auto r = Arquivo::instala(zip, programa, limites, [&](double f) {
            return !(caso == QLatin1String("cancelado") && f > 0.95);
        });
        // Checked for the good case too: a finished install must also clear away what it put
        // beside the folder.
        QCOMPARE(conteudoPasta(raiz.path()), vizinhos);
        if (caso != QLatin1String("bom")) {
            QVERIFY(!r.ok);
            QVERIFY(!r.erro.isEmpty());
            QCOMPARE(testsupport::fotografiaPasta(programa), antes);
            return;
        }
        QVERIFY2(r.ok, qPrintable(r.erro));
        QCOMPARE(leFicheiro(programa + QStringLiteral("/ovintra")), QByteArray("#!/bin/sh\necho novo\n"));
        QVERIFY(QFileInfo(programa + QStringLiteral("/ovintra")).isExecutable());
        QCOMPARE(leFicheiro(programa + QStringLiteral("/ficha.txt")), QByteArray("nova"));
        QCOMPARE(leFicheiro(programa + QStringLiteral("/lib/libx.so")), QByteArray("nova"));
        QCOMPARE(leFicheiro(programa + QStringLiteral("/gfx/logo.txt")), QByteArray("logo"));
        QCOMPARE(leFicheiro(programa + QStringLiteral("/zz.bin")), QByteArray(5000, 'z') + "fim");
        QCOMPARE(leFicheiro(programa + QStringLiteral("/fica.txt")), QByteArray("fica"));
        QCOMPARE(leFicheiro(programa + QStringLiteral("/docs/leia.txt")), QByteArray("leia"));
    }

    // The process killed in the middle of the swap (after the first rename, halfway, after the
    // last one): the folder is left mixed, and retomaInstalacao completes it, byte for byte as
    // an uninterrupted install leaves it, with nothing left beside it. A staged file lost meanwhile
    // cannot be put in place: the swap is undone and the folder is exactly as before.
    void trocaInterrompida_data()
    {
        QTest::addColumn<double>("corte");    // the fraction of the swap's steps made before the kill
        QTest::addColumn<bool>("perdido");    // a staged file disappears before the next start
        QTest::newRow("primeiro") << 0.0 << false;
        QTest::newRow("metade") << 0.5 << false;
        QTest::newRow("fim") << 1.0 << false;
        QTest::newRow("metade, ficheiro perdido") << 0.5 << true;
    }
    void trocaInterrompida()
    {
        QFETCH(double, corte);
        QFETCH(bool, perdido);
        QTemporaryDir raiz;
        const QString programa = raiz.filePath(QStringLiteral("Ovintra"));
        // The reference has the same folder name but a parent of its own, so its install leaves
        // nothing beside the folder under test.
        const QString referencia = raiz.filePath(QStringLiteral("Referencia/Ovintra"));
        QTemporaryDir origem;
        QList<Arquivo::Ficheiro> fs;
        for (const QString& pasta : {programa, referencia}) {
            QVERIFY(escreveFicheiro(pasta + QStringLiteral("/fica.txt"), "fica"));
            for (int i = 0; i < 40; ++i)
                QVERIFY(escreveFicheiro(pasta + QStringLiteral("/lib/f%1.so").arg(i, 2, 10, QLatin1Char('0')),
                                        "velho " + QByteArray::number(i)));
        }
        // Entries 0 to 39 replace existing files and 40 to 59 are new, in a folder the program
        // lacks, so undoing the swap means both restoring and removing. Each content has its own
        // number and length, so a mix-up would show.
        for (int i = 0; i < 60; ++i) {
            const QString nome = (i < 40 ? QStringLiteral("lib/f%1.so") : QStringLiteral("novos/n%1.txt")).arg(i, 2, 10, QLatin1Char('0'));
            QVERIFY(escreveFicheiro(origem.filePath(nome), "novo " + QByteArray::number(i) + QByteArray(i * 50, 'x')));
            fs << Arquivo::Ficheiro{origem.filePath(nome), nome};
        }
        const QString zip = raiz.filePath(QStringLiteral("upd.zip"));
        QVERIFY(Arquivo::escreve(zip, fs).ok);
        const auto original = testsupport::fotografiaPasta(programa);
        const QStringList vizinhos = conteudoPasta(raiz.path());
        // An uninterrupted install of the same archive over the same starting files gives the
        // exact result that the resumed one must reach.
        QVERIFY2(Arquivo::instala(zip, referencia, {}).ok, "reference install");
        const auto pretendida = testsupport::fotografiaPasta(referencia);

        // The swap's steps report 0.9 onwards; the child dies at the chosen one.
        const pid_t filho = fork();
        QVERIFY(filho >= 0);
        if (filho == 0) {
            bool trocando = false;
            Arquivo::instala(zip, programa, {}, [&](double f) {
                // The comparison is strict, so a report of exactly 0.9 does not count as a step of
                // the swap. With corte 0 the cut therefore falls on the first report above 0.9,
                // and with 0.5 on the first at 0.95 or more.
                if (f > 0.9 && !trocando)
                    trocando = true;
                // _exit runs no destructors, so the installer cannot tidy up and the child does
                // not delete the temporary folders that the parent still uses.
                if (trocando && f >= 0.9 + 0.1 * corte)
                    _exit(0);
                return true;
            });
            // Reached only if the install returned without meeting the cut; the different exit
            // code makes the parent's check fail.
            _exit(1);
        }
        int estado = 0;
        QCOMPARE(waitpid(filho, &estado, 0), filho);
        QVERIFY(WIFEXITED(estado) && WEXITSTATUS(estado) == 0);
        // Cut off before its last rename, the folder is mixed; after it, only the cleaning is left.
        if (corte < 1)
            QVERIFY(testsupport::fotografiaPasta(programa) != pretendida);
        // The swap's hidden files must still be beside the program folder, since the resumption
        // has nothing else to work from.
        QVERIFY(ocultos(raiz.path()).size() > 0);

        if (perdido) {
            // A staged file not yet in place goes missing.
            QDirIterator it(raiz.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            bool apagado = false;
            while (it.hasNext() && !apagado) {
                const QString c = it.next();
                // The first condition keeps to the staged copies and the second picks the last
                // file of the archive, the one least likely to be in place halfway through the
                // swap.
                if (c.contains(QStringLiteral("-novo-")) && c.endsWith(QStringLiteral("n59.txt")))
                    apagado = QFile::remove(c);
            }
            // Without this check the row could pass with no file lost.
            QVERIFY(apagado);
        }
        const auto r = Arquivo::retomaInstalacao(programa);
        QCOMPARE(r.ok, !perdido);
        // Only two results are allowed, the complete new folder or the exact old one. The result
        // is reported as ok only for the first, even though the undoing worked.
        QCOMPARE(testsupport::fotografiaPasta(programa), perdido ? original : pretendida);
        QCOMPARE(conteudoPasta(raiz.path()), vizinhos);
        // Compared apart from the visible entries, because conteudoPasta leaves out the dot names
        // under which the journal and the working folders are kept.
        QCOMPARE(ocultos(raiz.path()), QStringList());
        // Nothing left to do at the start after that.
        const auto outra = Arquivo::retomaInstalacao(programa);
        // A start with no swap pending is a success with an empty list of files, so the call can
        // be repeated without harm.
        QVERIFY(outra.ok);
        QVERIFY(outra.ficheiros.isEmpty());
    }

    // The callback refuses from its first call. The result must be marked as cancelled, and no
    // partly written file may remain under the final name.
    void extracaoCancelada()
    {
        QVERIFY(escreveFicheiro(p(QStringLiteral("e/a.bin")), QByteArray(400000, 'a')));
        const QString zip = p(QStringLiteral("e.zip"));
        QVERIFY(Arquivo::escreve(zip, {{p(QStringLiteral("e/a.bin")), {}}}).ok);
        const auto r = Arquivo::extrai(zip, p(QStringLiteral("e-out")), [](double) { return false; });
        QVERIFY(!r.ok);
        QVERIFY(r.cancelado);
        QVERIFY(!QFile::exists(p(QStringLiteral("e-out/a.bin"))));
    }
};

// The class is declared in a source file, so the moc output has to be included in this same file,
// after the class is complete.
OVINTRA_SUITE_SEM_JANELAS(TstArquivo)

} // namespace tst_arquivo
#include "tst_arquivo.moc"
