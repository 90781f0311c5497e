// Article labels: the seven ways of choosing articles select the right articles in the right
// order on both kinds of database, with ranges holding an apostrophe and empty bounds; the lists
// the window offers; and the run of a label layout with a barcode, with what it refuses.
// OVINTRA_USES_MARIADB
#include "data/ConsultaLayout.h"
#include "data/listagens/EtiquetasArtigos.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Suites.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace tst_etiquetasartigos {

using Listagens::ModoEtiquetas;

// One selection and the articles it must give. The texts are UTF-8 literals turned into QString in
// the loop of modos, and an empty de or ate means an open end.
struct Caso {
    const char* nome;
    ModoEtiquetas modo;
    const char* de;
    const char* ate;
    // Group codes are numbers, so an open end is an absent value and cannot be mistaken for a
    // group numbered 0.
    std::optional<qint64> grupoDe, grupoAte;
    const char* tipo;
    QStringList esperados;   // article codes in order
};

// The articles, families, groups and suppliers every case runs over.
bool preparaArtigos(QSqlDatabase db)
{
    // The doubled quote is SQL's way of storing a single one, so the name is "Secos d'ouro". Group
    // 15 has no name and no family: no article may come through it, yet the list of groups must
    // still show it.
    const Resultado r1 = testsupport::consulta(db, QStringLiteral("INSERT INTO vrelgrupos (codgf, nomegf) VALUES (10, 'Liquidos'), "
                                                                  "(20, 'Secos d''ouro'), (15, NULL)"));
    const Resultado r2 = testsupport::consulta(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA, grupo) VALUES "
                                                                  "(2, 'Bebidas', 10), (3, 'Comidas d''avo', 20)"));
    if (!r1.ok || !r2.ok)
        return false;
    // Customer 1 has the same code as supplier 1, which lets a case show that the supplier's type
    // is part of the match and not the code alone.
    bool ok = testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor A")))
        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 2, QStringLiteral("O'Brien Lda")))
        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente X")));
    // A 0 in fam or forn means none. C01 has neither, so it may appear only when choosing by code
    // or by name.
    struct A {
        const char* cod;
        const char* nome;
        qint64 fam, forn;
    };
    for (const A& a : {A{"A01", "Agua", 2, 1}, A{"A02", "Sumo", 2, 2}, A{"B'01", "Pao d'avo", 3, 2}, A{"C01", "Clip", 0, 0}}) {
        Artigos::Artigo art = testsupport::artigo(QString::fromUtf8(a.cod), QString::fromUtf8(a.nome));
        art.familia = a.fam;
        art.fornecedor = a.forn;
        // Once one save fails, the && skips the others and the function returns false, which stops
        // the test before any selection is judged.
        ok = ok && testsupport::gravaArtigo(db, art);
    }
    return ok;
}

// Runs a built query and collects its ART_COD column in the order the database gives it. A query
// that does not open returns a marker no case expects; a failure while reading leaves a partial
// list and its reason in erro, so callers must look at erro before the list.
QStringList codigosDe(QSqlDatabase db, const Listagens::Consulta& c, QString* erro)
{
    ModBD::ConsultaLayout q(db);
    QStringList r;
    if (!q.abre(c.sql, c.parametros, erro))
        return {QStringLiteral("<falhou>")};
    // The column is found by name, so the query may gain or reorder columns. If it were absent,
    // the index would be -1 and each row would give an empty text, which matches no expected list.
    const int i = q.colunas().indexOf(QStringLiteral("ART_COD"));
    QVariantList v;
    while (q.proxima(v, erro))
        r << v.value(i).toString();
    q.fecha();
    return r;
}

class TstEtiquetasArtigos : public QObject {
    Q_OBJECT

private slots:
    void modos_data() { testsupport::linhasTiposBD(); }
    void modos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaArtigos(e.bd()));
        const QStringList todos{"A01", "A02", "B'01", "C01"};
        // The order within each way of choosing is part of the expectation. By name it is Agua,
        // Clip, Pao d'avo, Sumo, hence A01, C01, B'01, A02. By supplier, the supplier's name comes
        // first and then the article's, so O'Brien gives B'01 (Pao) before A02 (Sumo). With type
        // CLI only code 1 exists, so A01 alone is found. A reversed range, C to A, gives nothing
        // and is not turned round.
        const std::vector<Caso> casos = {
            {"codigo inicial", ModoEtiquetas::Codigo, "", "zzzzzzzzz", {}, {}, "", todos},
            {"codigo apostrofo", ModoEtiquetas::Codigo, "B'01", "B'01", {}, {}, "", {"B'01"}},
            {"codigo sem fim", ModoEtiquetas::Codigo, "A02", "", {}, {}, "", {"A02", "B'01", "C01"}},
            {"codigo vazio", ModoEtiquetas::Codigo, "", "", {}, {}, "", todos},
            {"codigo invertido", ModoEtiquetas::Codigo, "C", "A", {}, {}, "", {}},
            {"nome apostrofo", ModoEtiquetas::Nome, "Pao d'avo", "Pao d'avo", {}, {}, "", {"B'01"}},
            {"nome todos", ModoEtiquetas::Nome, "", "", {}, {}, "", {"A01", "C01", "B'01", "A02"}},
            {"familia codigo", ModoEtiquetas::FamiliaCodigo, "Bebidas", "Bebidas", {}, {}, "", {"A01", "A02"}},
            {"familia apostrofo", ModoEtiquetas::FamiliaCodigo, "Comidas d'avo", "", {}, {}, "", {"B'01"}},
            {"familia descricao", ModoEtiquetas::FamiliaDescricao, "", "", {}, {}, "", {"A01", "A02", "B'01"}},
            {"fornecedor apostrofo", ModoEtiquetas::Fornecedor, "O'Brien Lda", "O'Brien Lda", {}, {}, "FOR", {"B'01", "A02"}},
            {"fornecedor todos", ModoEtiquetas::Fornecedor, "", "", {}, {}, "FOR", {"A01", "B'01", "A02"}},
            {"fornecedor outro tipo", ModoEtiquetas::Fornecedor, "", "", {}, {}, "CLI", {"A01"}},
            {"grupo codigo", ModoEtiquetas::GrupoCodigo, "", "", 10, 10, "", {"A01", "A02"}},
            {"grupo codigo sem inicio", ModoEtiquetas::GrupoCodigo, "", "", {}, 15, "", {"A01", "A02"}},
            {"grupo codigo sem fim", ModoEtiquetas::GrupoCodigo, "", "", 11, {}, "", {"B'01"}},
            {"grupo descricao apostrofo", ModoEtiquetas::GrupoDescricao, "Secos d'ouro", "Secos d'ouro", {}, {}, "", {"B'01"}},
            {"grupo descricao todos", ModoEtiquetas::GrupoDescricao, "", "", {}, {}, "", {"A01", "A02", "B'01"}},
        };
        // Each case starts from a fresh filter, so no bound of one case is left in the next, and
        // the case's name goes into the failure text because a single test row covers the whole
        // table.
        for (const Caso& c : casos) {
            Listagens::FiltroEtiquetasArtigos f;
            f.modo = c.modo;
            f.de = QString::fromUtf8(c.de);
            f.ate = QString::fromUtf8(c.ate);
            f.grupoDe = c.grupoDe;
            f.grupoAte = c.grupoAte;
            f.tipoFornecedor = QString::fromUtf8(c.tipo);
            const Listagens::Consulta q = Listagens::consultaEtiquetasArtigos(f);
            // No typed value reaches the statement's text.
            QVERIFY2(!q.sql.contains(QStringLiteral("d'")) && !q.sql.contains(QStringLiteral("Bebidas")), c.nome);
            QString erro;
            const QStringList obtidos = codigosDe(e.bd(), q, &erro);
            // Checked before the list, so that a failing statement is reported with the database's
            // reason and not as a wrong selection.
            QVERIFY2(erro.isEmpty(), qPrintable(QString::fromUtf8(c.nome) + QStringLiteral(": ") + erro));
            QVERIFY2(obtidos == c.esperados,
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromUtf8(c.nome), obtidos.join(QLatin1Char(' ')))));
        }

        // The lists the window offers.
        QCOMPARE(Listagens::tiposFornecedor(e.bd()), QStringList{QStringLiteral("FOR")});
        // Only the two suppliers of type FOR; the customer stays out.
        const auto fornecedores = Listagens::fornecedoresEtiquetas(e.bd(), QStringLiteral("FOR"));
        QCOMPARE(int(fornecedores.size()), 2);
        const auto grupos = Listagens::gruposEtiquetas(e.bd());
        QCOMPARE(int(grupos.size()), 3);
        // The group stored with a NULL name must be listed with an empty text, not dropped, so
        // that it can still be chosen by its code.
        bool semNome = false;
        for (const auto& g : grupos)
            semNome = semNome || (g.codigo.toInt() == 15 && g.texto.isEmpty());
        QVERIFY(semNome);
        // One entry more than the two families preparaArtigos inserts, so this count changes if
        // what a new test company holds, or what the list adds, changes.
        QCOMPARE(int(Listagens::familiasEtiquetas(e.bd()).size()), 3);
    }

    void layoutsDaPasta()
    {
        QTemporaryDir d;
        // The names test both filters and the order. "Etiq.txt" has the wrong ending and
        // "Outro.rpx" the wrong start; the rest match in any case and sort without regard to it,
        // where a plain character order would put ETIQc first and etiqa last.
        for (const char* n : {"EtiqB.rpx", "etiqa.RPX", "Etiq.txt", "Outro.rpx", "ETIQc.rpx"}) {
            QFile f(d.filePath(QString::fromUtf8(n)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Listagens::layoutsEtiquetas(d.path()),
                 (QStringList{QStringLiteral("etiqa.RPX"), QStringLiteral("EtiqB.rpx"), QStringLiteral("ETIQc.rpx")}));
        // An empty path must give an empty list; QDir would take it as the current folder and
        // offer whatever lies there.
        QVERIFY(Listagens::layoutsEtiquetas(QString()).isEmpty());
    }

    // A label layout with a barcode of the article's code runs over the selection; what cannot
    // run is refused with the reason.
    void corridaDoLayout()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(preparaArtigos(e.bd()));
        QTemporaryDir d;
        QFile f(d.filePath(QStringLiteral("EtiqBarras.rpx")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"(<relatorio nome="x"><seccao tipo="Detalhe" altura="1400">
            <campo campo="ART_NOME" x="0" y="0" largura="3000" altura="250"/>
            <campo script="Campo" chave="EMPRESANOME" x="3000" y="0" largura="3000" altura="250"/>
            <codigoBarras campo="ART_COD" simbologia="code128" x="0" y="300" largura="3000" altura="1000"/>
            </seccao></relatorio>)");
        // Closed before the report is prepared, so that the buffered text is on the disk when the
        // layout is read.
        f.close();
        QFile m(d.filePath(QStringLiteral("EtiqMau.rpx")));
        QVERIFY(m.open(QIODevice::WriteOnly));
        // Well-formed XML with an unknown element, so the refusal below comes from the layout's
        // content and not from the XML reader.
        m.write("<relatorio><desconhecido/></relatorio>");
        m.close();

        Listagens::FiltroEtiquetasArtigos filtro;
        filtro.ate = QStringLiteral("zzzzzzzzz");
        auto prep = Listagens::relatorioEtiquetasArtigos(e.bd(), d.path(), QStringLiteral("EtiqBarras.rpx"), filtro,
                                                       QStringLiteral("Ovintra"), {});
        QVERIFY2(prep, qPrintable(prep.mensagem));
        QCOMPARE(prep.valor.relatorio.nome, QStringLiteral("Etiquetas artigos - Ovintra"));
        QVERIFY(prep.valor.script);
        // The prepared report is moved into the run, which is why its name and script are checked
        // before this line.
        auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
        QVERIFY2(doc, qPrintable(doc.mensagem));
        // The layout prints ART_NOME as text but ART_COD only through the barcode, so finding the
        // codes among the page's texts shows that the barcode writes its value as well as its
        // bars.
        const QString texto = Relatorios::Exportacao::linhasTexto(*doc.valor, 0).join(QLatin1Char('\n'));
        for (const char* c : {"A01", "A02", "B'01", "C01", "Pao d'avo"})
            QVERIFY2(texto.contains(QString::fromUtf8(c)), qPrintable(texto));
        int barras = 0;
        for (const auto& c : doc.valor->pagina(0).comandos)
            barras += c.tipo == Relatorios::Comando::Caixa;
        // Bars are drawn as boxes, and 40 is a loose floor for four labels: in Code 128 a
        // three-character code alone takes 19 bars (3 for the start, 9 for the characters, 3 for
        // the check, 4 for the stop). Drawing fewer labels or none of the bars fails here.
        QVERIFY(barras > 4 * 10);

        // No layout chosen, a file that is not there and a layout with an unknown element are each
        // refused while preparing, with a message, before any run starts.
        for (const char* layout : {"", "EtiqNaoHa.rpx", "EtiqMau.rpx"}) {
            auto r = Listagens::relatorioEtiquetasArtigos(e.bd(), d.path(), QString::fromUtf8(layout), filtro,
                                                        QStringLiteral("Ovintra"), {});
            QVERIFY2(!r && !r.mensagem.isEmpty(), layout);
        }
    }
};

OVINTRA_SUITE(TstEtiquetasArtigos)

} // namespace tst_etiquetasartigos
#include "tst_etiquetasartigos.moc"
