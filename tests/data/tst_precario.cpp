// The price list over a company on each database kind: the chosen prices packed to the right
// with their captions, the description widened by the unused columns and the family column
// after it, the conversion between rates and the VAT, family headers only in the family
// listings, deactivated articles and articles without a family left out, the refusals without a
// currency or an active rate, and the external layout (missing, a path kept to its file name,
// the rows and the field "Data").
// OVINTRA_USES_MARIADB
#include "data/listagens/Precario.h"
#include "platform/relatorios/Documento.h"
#include "support/EmpresaTeste.h"
#include "support/ListagensTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_precario {

using namespace Listagens;
using listagensteste::corre;
using listagensteste::textos;
using testsupport::executa;

bool preparaPrecario(QSqlDatabase db)
{
    if (!listagensteste::preparaArtigos(db))
        return false;
    Artigos::Artigo cem = testsupport::artigo(QStringLiteral("P100"), QStringLiteral("Cem euros"));
    cem.familia = 2;
    cem.unidade = 1;
    cem.iva = 23;
    cem.precos = {100, 50, 10};
    Artigos::Artigo semFamilia = testsupport::artigo(QStringLiteral("SF1"), QString::fromUtf8("Sem família"));
    semFamilia.iva = 23;
    semFamilia.precos = {7, 8, 9};
    return testsupport::gravaArtigo(db, cem) && testsupport::gravaArtigo(db, semFamilia)
           && executa(db, QStringLiteral("INSERT INTO vrelmoe (MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD) "
                                         "VALUES (3, 'DOIS', 2, 2)"));
}

FiltroPrecario filtroBase()
{
    FiltroPrecario f;
    f.moeda = 1;
    f.nomeMoeda = QStringLiteral("EUR");
    f.cambioActivo = 1;
    f.empresa = QStringLiteral("Empresa Teste");
    f.hoje = QDate(2026, 5, 31);
    return f;
}

// The texts of the detail line of an article, by their left edge from the code's.
QMap<QString, QString> linhaArtigo(const Relatorios::Documento& doc, const QString& codigo)
{
    QMap<QString, QString> r;
    for (int p = 0; p < doc.paginas(); ++p)
        for (const Relatorios::Comando& c : doc.pagina(p).comandos)
            if (c.tipo == Relatorios::Comando::Texto && c.texto == codigo)
                for (const Relatorios::Comando& o : doc.pagina(p).comandos)
                    if (o.tipo == Relatorios::Comando::Texto && qAbs(o.rect.top() - c.rect.top()) < 1 && !o.texto.isEmpty())
                        r.insert(QString::number(qRound(o.rect.left() - c.rect.left())), o.texto);
    return r;
}

class TstPrecario : public QObject {
    Q_OBJECT
private slots:
    void colunas_data()
    {
        QTest::addColumn<bool>("p1");
        QTest::addColumn<bool>("p2");
        QTest::addColumn<bool>("p3");
        QTest::addColumn<QList<int>>("colunas");
        QTest::addColumn<double>("descricao");   // width of the description
        QTest::newRow("1, 2, 3") << true << true << true << QList<int>{1, 2, 3} << 3510.0;
        QTest::newRow("1, 2") << true << true << false << QList<int>{0, 1, 2} << 4590.0;
        QTest::newRow("1, 3") << true << false << true << QList<int>{0, 1, 3} << 4590.0;
        QTest::newRow("2, 3") << false << true << true << QList<int>{0, 2, 3} << 4590.0;
        QTest::newRow("only 2") << false << true << false << QList<int>{0, 0, 2} << 5670.0;
        QTest::newRow("none") << false << false << false << QList<int>{0, 0, 0} << 6750.0;
    }
    void colunas()
    {
        QFETCH(bool, p1);
        QFETCH(bool, p2);
        QFETCH(bool, p3);
        QFETCH(QList<int>, colunas);
        QFETCH(double, descricao);
        const auto c = colunasPrecos({p1, p2, p3});
        QCOMPARE((QList<int>{c[0], c[1], c[2]}), colunas);

        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        FiltroPrecario f = filtroBase();
        f.precos = {p1, p2, p3};
        f.titulos = {QStringLiteral("Público"), QStringLiteral("Revenda"), QStringLiteral("Grosso")};
        auto prep = relatorioPrecario(e.bd(), f);
        QVERIFY2(prep, qPrintable(prep.mensagem));
        Relatorios::Relatorio& r = prep->relatorio;
        QCOMPARE(r.controlo(QStringLiteral("Field3"))->rect.width(), descricao);
        QCOMPARE(r.controlo(QStringLiteral("Label1"))->rect.width(), descricao);
        // The family column follows the description.
        QCOMPARE(r.controlo(QStringLiteral("Label7"))->rect.left(), 1980 + descricao);
        QCOMPARE(r.controlo(QStringLiteral("Field4"))->rect.left(), 1980 + descricao);
        // The captions of the columns, empty and hidden where no price goes.
        const char* const rotulos[] = {"Label3", "Label4", "Label5"};
        for (int i = 0; i < 3; ++i) {
            const Relatorios::Controlo* l = r.controlo(QString::fromLatin1(rotulos[i]));
            QCOMPARE(l->visivel, colunas[i] != 0);
            QCOMPARE(l->texto, colunas[i] ? f.titulos[size_t(colunas[i] - 1)] : QString());
        }
        // The VAT, unit and currency columns keep their places.
        QCOMPARE(r.controlo(QStringLiteral("Field8"))->rect.left(), 9450.0);
        QCOMPARE(r.controlo(QStringLiteral("Field70"))->rect.left(), 10350.0);
    }

    void refusals()
    {
        FiltroPrecario f = filtroBase();
        f.moeda.reset();
        OVINTRA_RECUSA(relatorioPrecario(QSqlDatabase(), f), mensagemSemMoedaPrecario());
        f = filtroBase();
        f.cambioActivo = 0;
        OVINTRA_RECUSA(relatorioPrecario(QSqlDatabase(), f), mensagemSemCambioActivo());
    }

    void precario_data()
    {
        QTest::addColumn<QString>("tipo");
        for (const QString& t : testsupport::tiposBD())
            QTest::newRow(qPrintable(t)) << t;
    }
    void precario()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QSqlDatabase db = e.bd();
        QVERIFY(preparaPrecario(db));

        // Price 1 alone, 100 at 23 %: 100, and 123 with VAT; at the target rate 2, 200 and 246.
        FiltroPrecario f = filtroBase();
        f.precos = {true, false, false};
        auto doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        QStringList t = textos(*doc);
        QVERIFY(t.contains(QString::fromUtf8("Preçário")) && t.contains(QStringLiteral("Preço 1")));
        QVERIFY(!t.contains(QString::fromUtf8("Família:")));   // no family header by code
        QMap<QString, QString> l = linhaArtigo(*doc, QStringLiteral("P100"));
        QCOMPARE(l.value(QStringLiteral("%1").arg(8370)), QStringLiteral("100,00"));
        QCOMPARE(l.value(QStringLiteral("%1").arg(9450)), QStringLiteral("23"));
        QCOMPARE(l.value(QStringLiteral("%1").arg(10350)), QStringLiteral("EUR"));
        QCOMPARE(l.value(QStringLiteral("%1").arg(1980 + 5670)), QStringLiteral("2"));   // the family code
        f.comIva = true;
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaArtigo(*doc, QStringLiteral("P100")).value(QStringLiteral("%1").arg(8370)),
                 QStringLiteral("123,00"));
        f.moeda = 3;
        f.nomeMoeda = QStringLiteral("DOIS");
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaArtigo(*doc, QStringLiteral("P100")).value(QStringLiteral("%1").arg(8370)),
                 QStringLiteral("246,00"));
        f.comIva = false;
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        QCOMPARE(linhaArtigo(*doc, QStringLiteral("P100")).value(QStringLiteral("%1").arg(8370)),
                 QStringLiteral("200,00"));

        // Deactivated articles never; without a family only outside the family listings.
        f = filtroBase();
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("SF1")) && t.contains(QStringLiteral("A1")));
        QVERIFY(!t.contains(QStringLiteral("D4")));
        // A code range, bound as typed; an empty bound is none.
        f.de = QStringLiteral("B");
        f.ate = QStringLiteral("P");
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("B2")) && !t.contains(QStringLiteral("A1")) && !t.contains(QStringLiteral("P100")));

        // By family: a header with the family's name before each family.
        f = filtroBase();
        f.por = ListaPrecario::FamiliaDescricao;
        f.imprimeData = false;
        f.titulo = QStringLiteral("Tabela de Verão");
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QCOMPARE(t.count(QString::fromUtf8("Família:")), 3);
        QVERIFY(t.contains(QStringLiteral("Bebidas")) && t.contains(QString::fromUtf8("Águas")));
        QVERIFY(!t.contains(QStringLiteral("SF1")) && !t.contains(QStringLiteral("D4")));
        QVERIFY(t.contains(QString::fromUtf8("Tabela de Verão")));
        QVERIFY(!t.contains(QStringLiteral("31-Mai-2026")));
        // A family range by name.
        f.de = QStringLiteral("Bebidas");
        f.ate = QStringLiteral("Bebidas");
        doc = corre(relatorioPrecario(db, f));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("B2")) && t.contains(QStringLiteral("P100")) && !t.contains(QStringLiteral("A1")));

        // An external layout: a missing file is refused; a path keeps only its file name.
        QTemporaryDir pasta;
        OVINTRA_RECUSA(formatoPrecario(db, filtroBase(), pasta.path(), QStringLiteral("nada.rpx"), f.hoje, {}),
                       mensagemFormatoInvalido());
        QFile ficheiro(pasta.filePath(QStringLiteral("preco.rpx")));
        QVERIFY(ficheiro.open(QIODevice::WriteOnly));
        ficheiro.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<relatorio nome="Preco" orientacao="retrato">
  <seccao tipo="Detalhe" altura="300">
    <campo nome="FCod" campo="ART_COD" x="0" y="0" largura="2000" altura="280"/>
    <campo nome="FUni" campo="ART_UNIDADE" x="2000" y="0" largura="1000" altura="280"/>
    <campo nome="FData" campo="Data" formato="dd-mm-yyyy" x="3000" y="0" largura="2000" altura="280"/>
  </seccao>
</relatorio>
)");
        ficheiro.close();
        OVINTRA_RECUSA(formatoPrecario(db, filtroBase(), pasta.path() + QStringLiteral("/outra"),
                                       pasta.filePath(QStringLiteral("preco.rpx")), f.hoje, {}),
                       mensagemFormatoInvalido());
        f = filtroBase();
        f.de = QStringLiteral("P");
        doc = corre(formatoPrecario(db, f, pasta.path(), QStringLiteral("C:\\Formatos\\preco.rpx"), QDate(2026, 4, 2), {}));
        QVERIFY(doc);
        t = textos(*doc);
        QVERIFY(t.contains(QStringLiteral("P100")) && t.contains(QStringLiteral("SF1")) && !t.contains(QStringLiteral("B2")));
        QVERIFY(t.contains(QStringLiteral("02-04-2026")));
        QCOMPARE(doc->titulo(), QStringLiteral("Zelbor - Precario"));
    }
};

OVINTRA_SUITE(TstPrecario)

} // namespace tst_precario
#include "tst_precario.moc"
