#include "platform/Arquivo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/Ficheiros.h"

#include <QTest>

namespace {

using testsupport::escreveFicheiro;
using testsupport::leFicheiro;


QStringList conteudoPasta(const QString& pasta)
{
    QStringList r;
    QDir d(pasta);
    for (const QFileInfo& fi : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System))
        r << fi.fileName();
    return r;
}

} // namespace

class TstArquivo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString p(const QString& rel) const { return m_dir.path() + QLatin1Char('/') + rel; }

    // An archive whose second entry carries a name that no writer of ours would store: it is
    // written with a harmless name of the same length and the name bytes are patched after.
    QString arquivoComNome(const QString& nome)
    {
        const QString inofensivo = QString(nome.size(), QLatin1Char('q'));
        const QString origem = p(QStringLiteral("orig.txt"));
        const QString bom = p(QStringLiteral("bom.txt"));
        escreveFicheiro(origem, "fora");
        escreveFicheiro(bom, "dentro");
        const QString zip = p(QStringLiteral("mau-%1.zip").arg(QString::number(qHash(nome))));
        const auto r = Arquivo::escreve(zip, {{bom, QStringLiteral("bom.txt")}, {origem, inofensivo}});
        if (!r)
            return {};
        QByteArray bytes = leFicheiro(zip);
        const QByteArray antes = inofensivo.toUtf8();
        const QByteArray depois = nome.toUtf8();
        if (bytes.count(antes) != 2)
            return {};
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
        QTest::newRow("dois pontos no nome") << "a..b.txt" << true;
        QTest::newRow("vazio") << "" << false;
        QTest::newRow("so ponto") << "./" << false;
        QTest::newRow("acima") << "../a.txt" << false;
        QTest::newRow("acima no meio") << "a/../../b.txt" << false;
        QTest::newRow("acima barra invertida") << "a\\..\\..\\b.txt" << false;
        QTest::newRow("absoluto") << "/etc/passwd" << false;
        QTest::newRow("absoluto invertido") << "\\Windows\\x.dll" << false;
        QTest::newRow("unidade") << "C:/x.txt" << false;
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
        QByteArray grande;
        for (int i = 0; i < 200000; ++i)
            grande += QByteArray::number(i) + '\n';
        QVERIFY(escreveFicheiro(p(QStringLiteral("src/a.txt")), "primeiro"));
        QVERIFY(escreveFicheiro(p(QStringLiteral("src/grande.bin")), grande));
        QVERIFY(escreveFicheiro(p(QString::fromUtf8("src/ação.txt")), "acentos"));

        QList<double> passos;
        const QString zip = p(QStringLiteral("um.zip"));
        const auto w = Arquivo::escreve(zip,
                                        {{p(QStringLiteral("src/a.txt")), {}},
                                         {p(QStringLiteral("src/grande.bin")), QStringLiteral("dados/grande.bin")},
                                         {p(QString::fromUtf8("src/ação.txt")), QString::fromUtf8("dados\\ação.txt")}},
                                        [&](double f) { passos << f; return true; });
        QVERIFY2(w.ok, qPrintable(w.erro));
        QVERIFY(!passos.isEmpty());
        QCOMPARE(passos.last(), 1.0);
        QVERIFY(std::is_sorted(passos.begin(), passos.end()));
        QVERIFY(QFileInfo(zip).size() < grande.size());   // deflated

        QList<Arquivo::Entrada> entradas;
        const auto l = Arquivo::lista(zip, &entradas);
        QVERIFY2(l.ok, qPrintable(l.erro));
        QCOMPARE(l.ficheiros, (QStringList{QStringLiteral("a.txt"), QStringLiteral("dados/grande.bin"),
                                          QString::fromUtf8("dados/ação.txt")}));
        QCOMPARE(entradas.at(1).tamanho, qint64(grande.size()));

        const QString destino = p(QStringLiteral("destino"));
        QVERIFY(escreveFicheiro(destino + QStringLiteral("/a.txt"), "antigo e mais comprido"));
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

        const auto cancelado = Arquivo::escreve(zip, {{p(QStringLiteral("c/a.bin")), {}}, {p(QStringLiteral("c/b.bin")), {}}},
                                                [](double f) { return f < 0.3; });
        QVERIFY(!cancelado.ok);
        QVERIFY(cancelado.cancelado);
        QVERIFY(!cancelado.erro.isEmpty());
        QCOMPARE(leFicheiro(zip), QByteArray("arquivo anterior"));

        const auto semFicheiro = Arquivo::escreve(zip, {{p(QStringLiteral("c/a.bin")), {}}, {p(QStringLiteral("c/nada.bin")), {}}});
        QVERIFY(!semFicheiro.ok);
        QVERIFY(!semFicheiro.cancelado);
        QVERIFY2(semFicheiro.erro.contains(QStringLiteral("nada.bin")), qPrintable(semFicheiro.erro));
        QCOMPARE(leFicheiro(zip), QByteArray("arquivo anterior"));

        const auto repetido = Arquivo::escreve(p(QStringLiteral("rep.zip")),
                                               {{p(QStringLiteral("c/a.bin")), QStringLiteral("x")},
                                                {p(QStringLiteral("c/b.bin")), QStringLiteral("x")}});
        QVERIFY(!repetido.ok);
        QVERIFY(!QFile::exists(p(QStringLiteral("rep.zip"))));

        QVERIFY(!Arquivo::escreve(p(QStringLiteral("vazio.zip")), {}).ok);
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
        QCOMPARE(entradas.at(1).nome, nome);

        const QString base = p(QStringLiteral("fora-") + QString::number(qHash(nome)));
        const QString destino = base + QStringLiteral("/a/b");
        QVERIFY(QDir().mkpath(destino));
        const auto r = Arquivo::extrai(zip, destino);
        QVERIFY(!r.ok);
        QVERIFY2(r.erro.contains(nome), qPrintable(r.erro));
        QVERIFY(r.ficheiros.isEmpty());
        QVERIFY(conteudoPasta(destino).isEmpty());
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
        QVERIFY(QFile::link(fora, destino + QStringLiteral("/qqq")));
        const QString zip = arquivoComNome(QStringLiteral("qqq/x.txt"));
        // The patched name is the harmless one here: "qqq/x.txt" is itself a plain name.
        QVERIFY(!zip.isEmpty());
        const auto r = Arquivo::extrai(zip, destino);
        QVERIFY(!r.ok);
        QVERIFY(conteudoPasta(fora).isEmpty());
        QVERIFY(!QFile::exists(destino + QStringLiteral("/bom.txt")));
    }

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

QTEST_GUILESS_MAIN(TstArquivo)
#include "tst_arquivo.moc"
