// The rules that several areas share have one home each, and no area writes its own copy:
//  - money is rounded, summed and converted between currencies by the money module of base
//    (base/Dinheiro): no rounding to cents and no arithmetic on an exchange rate elsewhere;
//  - "not cancelled", the document header row and the settled sum of the open items are
//    written by the shared rules of data (data/regras): no other file tests MARCA_S for a cancel
//    inline, inserts into vrelcabstk or joins the sum of the settling movements.
// Checked on the real tree, and on small trees made here that plant one copy of each.
#include "support/FontesPrograma.h"
#include "support/Suites.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace tst_regraspartilhadas {

namespace {

// The homes of the shared rules, as paths from the source root.
bool casaDasRegras(const QString& relativo)
{
    return relativo.startsWith(QLatin1String("data/regras/")) || relativo.startsWith(QLatin1String("base/Dinheiro"));
}

QRegularExpression expressao(const char* padrao)
{
    return QRegularExpression(QString::fromLatin1(padrao), QRegularExpression::CaseInsensitiveOption);
}

// The line without its string literals (what the compiler sees as code).
QString semLiterais(const QString& linha)
{
    static const QRegularExpression re(QStringLiteral("\"(?:[^\"\\\\]|\\\\.)*\""));
    return QString(linha).replace(re, QStringLiteral("\"\""));
}

// The copies found in one line (comments already blanked out).
QStringList copiasNaLinha(const QString& linha, bool plataforma)
{
    // Rounding to cents by hand: a rounding call on a line that scales by a power of ten.
    static const QRegularExpression arredonda = expressao("\\b(std::)?(round|lround|llround|rint|nearbyint)\\s*\\(|\\bqRound(64)?\\s*\\(");
    static const QRegularExpression escala = expressao("[*/]\\s*(100(\\.0*)?|1e2|f|fator|factor)\\b|\\bpow\\s*\\(\\s*10\\b");
    // Arithmetic on an exchange rate, in code or in a statement, and the zero-rate policy inline.
    static const QRegularExpression cambioCodigo = expressao("[\\w)\\]]\\s*[*/]\\s*\\(?\\s*[\\w.>-]*\\bcambio\\w*|\\bcambio\\w*\\s*\\)?\\s*[*/](?![*/])");
    static const QRegularExpression cambioSql =
        expressao("\\bCAMBIO\\w*\\s*\\)?\\s*[*/]|[*/]\\s*\\(?\\s*(\\w+\\.)?CAMBIO\\w*|\\bCAMBIO\\w*\\s*=\\s*0\\s+THEN\\s+1\\b");
    // "Not cancelled" as a predicate (a SET of the mark is a write, not a test).
    static const QRegularExpression anulado =
        expressao("(\\w+\\.)?\\bMARCA_S\\s*(<>|!=)\\s*\\d|\\b(WHERE|AND|OR|ON|NOT|\\()\\s*(\\w+\\.)?MARCA_S\\s*=\\s*[01]\\b|"
                  "\\bCOALESCE\\s*\\(\\s*(\\w+\\.)?MARCA_S\\b|(\\w+\\.)?\\bMARCA_S\\s+IS\\s+(NOT\\s+)?NULL\\b");
    static const QRegularExpression cabecalho = expressao("\\bINSERT\\s+INTO\\s+vrelcabstk\\b");
    // The settled sum joined to the items: the sum of the movements grouped by the item they settle.
    static const QRegularExpression soma = expressao("\\bSUM\\s*\\([^)]*\\bMV_VAL\\b");
    static const QRegularExpression liquidado = expressao("\\bMV_NCDL_AB\\b");
    static const QRegularExpression juncao = expressao("\\bJOIN\\s*\\(\\s*SELECT\\b[^\"]*\\bMV_NCDL_AB\\b");

    QStringList r;
    const QString codigo = semLiterais(linha);
    const QString textos = testsupport::literais(linha).join(QLatin1Char(' '));
    // The platform draws and formats what it is given (points, pixels) and holds no money.
    if (!plataforma && arredonda.match(codigo).hasMatch() && escala.match(codigo).hasMatch())
        r << QStringLiteral("arredondamento de dinheiro fora do módulo do dinheiro");
    if (cambioCodigo.match(codigo).hasMatch() || cambioSql.match(textos).hasMatch())
        r << QStringLiteral("conta com o câmbio fora do módulo do dinheiro");
    if (anulado.match(textos).hasMatch())
        r << QStringLiteral("«não anulado» escrito fora das regras partilhadas");
    if (cabecalho.match(textos).hasMatch())
        r << QStringLiteral("cabeçalho de documento escrito fora das regras partilhadas");
    if ((soma.match(textos).hasMatch() && liquidado.match(textos).hasMatch()) || juncao.match(textos).hasMatch())
        r << QStringLiteral("soma do liquidado fora das regras partilhadas");
    return r;
}

QStringList verifica(const QString& raiz)
{
    QStringList r;
    const QDir dirRaiz(raiz);
    QDirIterator it(raiz, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString caminho = it.next();
        const QString relativo = dirRaiz.relativeFilePath(caminho);
        if (casaDasRegras(relativo))
            continue;
        QFile f(caminho);
        if (!f.open(QIODevice::ReadOnly)) {
            r << QStringLiteral("%1: %2").arg(relativo, f.errorString());
            continue;
        }
        const QStringList linhas = testsupport::semComentarios(QString::fromUtf8(f.readAll()));
        const bool plataforma = relativo.startsWith(QLatin1String("platform/"));
        for (int n = 0; n < linhas.size(); ++n)
            for (const QString& regra : copiasNaLinha(linhas.at(n), plataforma))
                r << QStringLiteral("%1:%2: %3: %4").arg(relativo).arg(n + 1).arg(regra, linhas.at(n).trimmed());
    }
    return r;
}

QString pastaFontes()
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/src");
}

} // namespace

class TstRegrasPartilhadas : public QObject {
    Q_OBJECT
private slots:
    // The program's own tree writes no copy.
    void arvoreDoPrograma()
    {
        QVERIFY(QFileInfo(pastaFontes() + QStringLiteral("/data/regras")).isDir());
        const QStringList v = verifica(pastaFontes());
        if (!v.isEmpty())
            QFAIL(qPrintable(QStringLiteral("\n") + v.join(QLatin1Char('\n'))));
    }

    // Each form, planted once in a small tree, is reported with its file and line; the same line
    // in the rule's home, and the lines that only look alike, are not.
    void copias_data()
    {
        QTest::addColumn<QString>("ficheiro");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("regra");   // empty: allowed

        const QString arredonda = QStringLiteral("arredondamento de dinheiro");
        const QString cambio = QStringLiteral("conta com o câmbio");
        const QString anulado = QStringLiteral("«não anulado»");
        const QString cabecalho = QStringLiteral("cabeçalho de documento");
        const QString liquidado = QStringLiteral("soma do liquidado");

        QTest::newRow("cêntimos à mão") << "data/letras/Letras.cpp"
                                        << "const double v = std::round(x * 100.0) / 100.0;\n" << arredonda;
        QTest::newRow("casas à mão") << "data/contascorrentes/Itens.cpp"
                                     << "return std::round((valor - pago) * f) / f;\n" << arredonda;
        QTest::newRow("qRound em cêntimos") << "windows/docs/FrmDoc.cpp" << "v = qRound64(v * 100) / 100.0;\n" << arredonda;
        QTest::newRow("arredondar no módulo") << "base/Dinheiro.cpp"
                                              << "return std::round(x * 100.0) / 100.0;\n" << "";
        QTest::newRow("pontos do pdf") << "platform/relatorios/Pdf.cpp" << "const long long c = std::llround(v * 100);\n"
                                       << "";
        QTest::newRow("arredondar pixeis") << "windows/docs/FrmEtiq.cpp" << "w->move(qRound(x / t), 6);\n" << "";
        QTest::newRow("dividir pelo câmbio") << "data/listagens/Balancetes.cpp"
                                             << "const double v = preco / cambioBal(l.valor(QStringLiteral(\"CAMBIO_S\")));\n"
                                             << cambio;
        QTest::newRow("multiplicar pelo câmbio") << "data/listagens/Mapas.cpp" << "total += valor * moeda.cambio;\n" << cambio;
        QTest::newRow("câmbio numa instrução") << "data/listagens/Margens.cpp"
                                               << "auto s = QStringLiteral(\"SUM(l.PRECO_LS / h.CAMBIO_S)\");\n" << cambio;
        QTest::newRow("câmbio zero como um") << "data/listagens/Analise.cpp"
                                             << "auto s = QStringLiteral(\"CASE WHEN h.CAMBIO_S IS NULL OR h.CAMBIO_S = 0 THEN 1 ELSE h.CAMBIO_S END\");\n"
                                             << cambio;
        QTest::newRow("câmbio lido") << "data/listagens/Diario.cpp" << "x.cambio = l.valor(QStringLiteral(\"CAMBIO_S\"));\n"
                                     << "";
        QTest::newRow("câmbio apontado") << "data/artigos/Conversao.cpp" << "if (*m->cambio <= 0)\n    cambio = *outro;\n"
                                         << "";
        QTest::newRow("câmbio no módulo") << "base/Dinheiro.cpp" << "return valor / cambio;\n" << "";
        QTest::newRow("diferente de anulado") << "data/listagens/Diario.cpp"
                                              << "auto s = QStringLiteral(\"WHERE h.MARCA_S <> 1\");\n" << anulado;
        QTest::newRow("igual a zero") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\" AND MARCA_S = 0\");\n" << anulado;
        QTest::newRow("nulo à parte") << "data/listagens/Diario.cpp"
                                      << "auto s = QStringLiteral(\"(h.MARCA_S IS NULL OR h.MARCA_S = 0)\");\n" << anulado;
        QTest::newRow("anular é escrever") << "data/documentos/Anulacao.cpp"
                                           << "auto s = QStringLiteral(\"UPDATE vrelcabstk SET MARCA_S = 1 WHERE CHAVE_CABECALHO = ?\");\n"
                                           << "";
        QTest::newRow("predicado na casa") << "data/regras/Anulados.cpp"
                                           << "auto s = QStringLiteral(\"COALESCE(%1.MARCA_S, 0) <> 1\");\n" << "";
        QTest::newRow("cabeçalho inserido") << "data/documentos/Producao.cpp"
                                            << "auto s = QStringLiteral(\"INSERT INTO vrelcabstk (%1) VALUES (%2)\");\n"
                                            << cabecalho;
        QTest::newRow("cabeçalho na casa") << "data/regras/Cabecalho.cpp"
                                           << "auto s = QStringLiteral(\"INSERT INTO vrelcabstk (%1) VALUES (%2)\");\n" << "";
        QTest::newRow("cabeçalho lido") << "data/documentos/Producao.cpp"
                                        << "auto s = QStringLiteral(\"SELECT NRDOC_S FROM vrelcabstk\");\n" << "";
        QTest::newRow("soma do liquidado") << "data/letras/ListaLetras.cpp"
                                           << "auto s = QStringLiteral(\" LEFT JOIN (SELECT MV_COD, MV_NCDL_AB, SUM(MV_VAL) AS PAGO FROM vrelmov\");\n"
                                           << liquidado;
        QTest::newRow("junção do liquidado") << "data/recibos/Liquidacoes.cpp"
                                             << "auto s = QStringLiteral(\"LEFT JOIN (SELECT MV_NCDL_AB, MV_DATA_AB FROM vrelmov\");\n"
                                             << liquidado;
        QTest::newRow("saldo do terceiro") << "data/contascorrentes/Conta.cpp"
                                           << "auto s = QStringLiteral(\"SELECT m.MV_TRG, SUM(m.MV_VAL) FROM vrelmov m\");\n" << "";
        QTest::newRow("soma na casa") << "data/regras/ItensAbertos.cpp"
                                      << "auto s = QStringLiteral(\" LEFT JOIN (SELECT MV_COD, MV_NCDL_AB, SUM(MV_VAL) AS PAGO\");\n"
                                      << "";
        QTest::newRow("comentário") << "data/letras/Letras.cpp" << "// std::round(x * 100.0) / 100.0 and MARCA_S <> 1\n"
                                    << "";
    }

    void copias()
    {
        QFETCH(QString, ficheiro);
        QFETCH(QString, texto);
        QFETCH(QString, regra);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString caminho = dir.path() + QLatin1Char('/') + ficheiro;
        QVERIFY(QDir().mkpath(QFileInfo(caminho).path()));
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("// A file.\n") + texto.toUtf8());
        f.close();

        const QStringList v = verifica(dir.path());
        if (regra.isEmpty()) {
            QVERIFY2(v.isEmpty(), qPrintable(v.join(QLatin1Char('\n'))));
        } else {
            QCOMPARE(v.size(), 1);
            QVERIFY2(v.first().startsWith(ficheiro + QStringLiteral(":2: ")), qPrintable(v.first()));
            QVERIFY2(v.first().contains(regra), qPrintable(v.first()));
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstRegrasPartilhadas)

} // namespace tst_regraspartilhadas
#include "tst_regraspartilhadas.moc"
