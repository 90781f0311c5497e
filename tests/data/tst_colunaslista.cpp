// The column sets of the lists: the field catalogue read (descriptions, repeated and
// undescribed rows, a missing file), the split of the catalogue by a stored set (blanks and
// case, widths by position), the texts the chooser writes, the default sets written by a list,
// and the columns a list accepts from the settings (only fields of the catalogue and of the
// list's tables). The catalogue shipped with the program names only real columns. On SQLite
// and MariaDB. OVINTRA_USES_MARIADB
#include "data/dialogos/ColunasLista.h"

#include "platform/Registo.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace tst_colunaslista {

using ColunasLista::CampoCatalogo;
using ColunasLista::Lista;
using ColunasLista::Textos;

namespace {

// A catalogue file of the test's own with the rows given (tabela, Campo, Campod, Tammax,
// Formato; a null description as nullptr).
struct LinhaCatalogo {
    const char* tabela;
    const char* campo;
    const char* descricao;
    const char* tammax;
    const char* formato;
};

QString criaCatalogo(const QString& pasta, const QList<LinhaCatalogo>& linhas)
{
    const QString ficheiro = ColunasLista::ficheiroCatalogo(pasta);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("criaCatalogo"));
        db.setDatabaseName(ficheiro);
        if (!db.open())
            QTest::qFail("catalogue", __FILE__, __LINE__);
        testsupport::executa(db, QStringLiteral("CREATE TABLE TABELAS (Nome TEXT, Tabela TEXT)"));
        testsupport::executa(db, QStringLiteral("CREATE TABLE campos (Tabela TEXT, Campo TEXT, Campod TEXT, Tammax TEXT, "
                                                "Formato TEXT)"));
        for (const LinhaCatalogo& l : linhas) {
            const auto v = [](const char* s) {
                return s ? QVariant(QString::fromUtf8(s)) : QVariant(QMetaType(QMetaType::QString));
            };
            testsupport::executa(db,
                                 QStringLiteral("INSERT INTO campos (Tabela, Campo, Campod, Tammax, Formato) VALUES (?, ?, "
                                                "?, ?, ?)"),
                                 {v(l.tabela), v(l.campo), v(l.descricao), v(l.tammax), v(l.formato)});
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("criaCatalogo"));
    return ficheiro;
}

CampoCatalogo campo(const char* c, const char* d, const char* t = "", const char* f = "")
{
    return CampoCatalogo{QString::fromUtf8(c), QString::fromUtf8(d), QString::fromUtf8(t), QString::fromUtf8(f)};
}

QStringList campos(const QList<CampoCatalogo>& l)
{
    QStringList r;
    for (const CampoCatalogo& c : l)
        r << c.campo;
    return r;
}

// The catalogue of the register in the tests below.
const QList<CampoCatalogo> kDocs = {
    campo("DATA_DOC_S", "Data", "1250", "dd-mm-yyyy"), campo("MARCA_S", "Situação", "1350"),
    campo("NOME_CLIENTE_S", "Nome terceiro", "4500"),  campo("NRDOC_S", "Numero", "1080"),
    campo("TIPTER_S", "Tipo", ""),                      campo("TIPODOC_DES2", "Transformado em", "900"),
    campo("xInexistente", "Campo apagado", "800"),      campo("LIQU_TD + 1", "Expressão", "800"),
};

void limpaDefinicoes()
{
    for (Lista l : {Lista::Docs, Lista::Contactos, Lista::Produtos, Lista::ListaTerceiros}) {
        const QString v = ColunasLista::definicao(l).valor;
        for (const QString& s : {v, v + QLatin1Char('C'), v + QLatin1Char('L')})
            Registo::apagar(Registo::Raiz::Utilizador, ColunasLista::kChaveListas, s);
    }
}

} // namespace

class TstColunasLista : public QObject {
    Q_OBJECT

private slots:
    void init() { limpaDefinicoes(); }
    void cleanupTestCase() { limpaDefinicoes(); }

    void catalogo()
    {
        QTemporaryDir pasta;
        const QString f = criaCatalogo(pasta.path(), {{"VRELCABSTK", "NRDOC_S", "Numero", "1080", ""},
                                                      {"vrelcabstk", "DATA_DOC_S", "Data", "1250", "dd-mm-yyyy"},
                                                      {"VRELCABSTK", "OBS", nullptr, "100", ""},
                                                      {"VRELCABSTK", "NRDOC_S", "Outra vez", "1", ""},
                                                      {"VRELCABSTK", "CONTRIBUINTE_S", "Contribuinte", nullptr, nullptr},
                                                      {"VRELCABSTK", "ARMAZEM_S", "Armazém", "350", ""},
                                                      {"VRELTER", "NOMETER", "Nome", "4500", "x"},
                                                      {"KELVTER", "CODTER", "Código", "1080", "0"},
                                                      {"VRELART", "ART_COD", "Código", "1080", ""}});
        // By description in the Portuguese order; without the undescribed row, the repeated
        // field and the other tables' rows. The table is compared without case.
        ResultadoDe<QList<CampoCatalogo>> docs = ColunasLista::leCatalogo(f, Lista::Docs);
        OVINTRA_VERIFICA(docs);
        QCOMPARE(*docs, (QList<CampoCatalogo>{campo("ARMAZEM_S", "Armazém", "350"), campo("CONTRIBUINTE_S", "Contribuinte"),
                                              campo("DATA_DOC_S", "Data", "1250", "dd-mm-yyyy"),
                                              campo("NRDOC_S", "Numero", "1080")}));
        // The list of third parties takes two tables and no cells; its second arrangement takes
        // the cells.
        ResultadoDe<QList<CampoCatalogo>> contactos = ColunasLista::leCatalogo(f, Lista::Contactos);
        OVINTRA_VERIFICA(contactos);
        QCOMPARE(*contactos, (QList<CampoCatalogo>{campo("CODTER", "Código"), campo("NOMETER", "Nome")}));
        ResultadoDe<QList<CampoCatalogo>> terceiros = ColunasLista::leCatalogo(f, Lista::ListaTerceiros);
        OVINTRA_VERIFICA(terceiros);
        QCOMPARE(terceiros->first(), campo("CODTER", "Código", "1080", "0"));

        // A missing file is a failure, and is not created by the reading.
        const QString falta = pasta.filePath(QStringLiteral("outra/campos.mdb"));
        QVERIFY(!ColunasLista::leCatalogo(falta, Lista::Docs));
        QVERIFY(!QFileInfo::exists(falta));
        QVERIFY(!ColunasLista::listaDeNome(QStringLiteral("Outra")));
        QCOMPARE(ColunasLista::listaDeNome(QStringLiteral("Produtos")), std::optional<Lista>(Lista::Produtos));
    }

    void reparte_data()
    {
        QTest::addColumn<QString>("guardados");
        QTest::addColumn<QString>("larguras");
        QTest::addColumn<QStringList>("escolhidos");
        QTest::addColumn<QStringList>("celulas");
        // The default set: blanks after the commas and another letter case.
        QTest::newRow("padrão") << QStringLiteral("data_doc_s, nrdoc_s, TIPTER_S, NRCLI_S, marca_s")
                                << QStringLiteral("1250, 1080, 500, 1080, 1350")
                                << QStringList{"DATA_DOC_S", "NRDOC_S", "TIPTER_S", "MARCA_S"}
                                << QStringList{"1250", " 1080", " 500", " 1350"};
        // A width stays with its field by its stored position, past a field that was skipped.
        QTest::newRow("saltado") << QStringLiteral("NAO_EXISTE,NRDOC_S,DATA_DOC_S")
                                 << QStringLiteral("10,20,30") << QStringList{"NRDOC_S", "DATA_DOC_S"}
                                 << QStringList{"20", "30"};
        // Beyond the widths: the catalogue's width.
        QTest::newRow("sem largura") << QStringLiteral("NRDOC_S,TIPTER_S,DATA_DOC_S") << QStringLiteral("99")
                                     << QStringList{"NRDOC_S", "TIPTER_S", "DATA_DOC_S"}
                                     << QStringList{"99", "", "1250"};
        QTest::newRow("repetido") << QStringLiteral("NRDOC_S,nrdoc_s") << QString() << QStringList{"NRDOC_S"}
                                  << QStringList{"1080"};
        QTest::newRow("vazio") << QString() << QString() << QStringList() << QStringList();
    }
    void reparte()
    {
        QFETCH(QString, guardados);
        QFETCH(QString, larguras);
        QFETCH(QStringList, escolhidos);
        QFETCH(QStringList, celulas);
        const ColunasLista::Escolha e =
            ColunasLista::reparte(kDocs, Lista::Docs, Textos{guardados, QString(), larguras});
        QCOMPARE(campos(e.escolhidos), escolhidos);
        QStringList c;
        for (const CampoCatalogo& k : e.escolhidos)
            c << k.tammax;
        QCOMPARE(c, celulas);
        // What is not chosen stays available, in the catalogue's order.
        QCOMPARE(e.disponiveis.size() + e.escolhidos.size(), kDocs.size());
        for (const CampoCatalogo& k : e.disponiveis)
            QVERIFY(!escolhidos.contains(k.campo));
        // Lists that do not start from the stored widths keep the catalogue's.
        if (!escolhidos.isEmpty()) {
            const ColunasLista::Escolha p =
                ColunasLista::reparte(kDocs, Lista::Produtos, Textos{guardados, QString(), larguras});
            QCOMPARE(p.escolhidos.first().tammax,
                     std::find_if(kDocs.cbegin(), kDocs.cend(), [&](const CampoCatalogo& k) {
                         return k.campo == escolhidos.first();
                     })->tammax);
        }
    }

    void textosEscolha()
    {
        const Textos t = ColunasLista::textosEscolha(
            {campo("DATA_DOC_S", "Data", " 1250"), campo("TIPTER_S", "Tipo", ""), campo("MARCA_S", "Situação", "1350")});
        QCOMPARE(t.campos, QStringLiteral("DATA_DOC_S,TIPTER_S,MARCA_S"));
        QCOMPARE(t.legendas, QStringLiteral("Data,Tipo,Situação"));
        // A width taken from the stored list keeps its blank; only the ends are trimmed.
        QCOMPARE(t.larguras, QStringLiteral(" 1250,1800,1350"));
        QCOMPARE(ColunasLista::textosEscolha({}), Textos());
        QCOMPARE(ColunasLista::textoLarguras({1250, 900}), QStringLiteral("1250,900"));
    }

    void padraoEscrito()
    {
        // An empty fields value: the default set is written and used.
        const Textos p = ColunasLista::leOuPadrao(Lista::Docs);
        QCOMPARE(p, *ColunasLista::definicao(Lista::Docs).padrao);
        QCOMPARE(ColunasLista::leTextos(Lista::Docs), p);
        // A stored set is used as it stands.
        const Textos meu{QStringLiteral("NRDOC_S"), QStringLiteral("Número"), QStringLiteral("900")};
        QVERIFY(ColunasLista::gravaTextos(Lista::Docs, meu));
        QCOMPARE(ColunasLista::leOuPadrao(Lista::Docs), meu);
        QVERIFY(ColunasLista::gravaLarguras(Lista::Docs, QStringLiteral("1000")));
        QCOMPARE(ColunasLista::leTextos(Lista::Docs).larguras, QStringLiteral("1000"));
        // The second arrangement of third parties has no default.
        QCOMPARE(ColunasLista::leOuPadrao(Lista::ListaTerceiros), Textos());
    }

    void colunasValidas_data() { testsupport::linhasTiposBD(); }
    void colunasValidas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();

        // Kept: fields of the catalogue that are columns of the list's tables (the links'
        // columns too), in stored order, each with the caption and width of its position.
        // Dropped: a field the catalogue does not offer, one it offers that no table has, an
        // expression, and a repeated field.
        const Textos t{QStringLiteral(" nrdoc_s,LIQU_TD + 1,CONTRIBUINTE_S,xInexistente,TIPODOC_DES2,NRDOC_S, MARCA_S"),
                       QStringLiteral("N,E,C,X,T,N2, S"), QStringLiteral("1,2,3,4,5,6,7")};
        ResultadoDe<ColunasLista::ColunasValidas> r = ColunasLista::colunasValidas(db, Lista::Docs, t, kDocs);
        OVINTRA_VERIFICA(r);
        QVERIFY(!r->padrao);
        QStringList nomes, legendas, tabelas;
        QList<int> larguras;
        for (const ColunasLista::ColunaLista& c : r->colunas) {
            nomes << c.campo.toUpper();
            legendas << c.legenda;
            tabelas << c.tabela;
            larguras << c.larguraTwips;
        }
        QCOMPARE(nomes, (QStringList{"NRDOC_S", "TIPODOC_DES2", "MARCA_S"}));
        QCOMPARE(legendas, (QStringList{"N", "T", " S"}));
        QCOMPARE(tabelas, (QStringList{"vrelcabstk", "vreltrf", "vrelcabstk"}));
        QCOMPARE(larguras, (QList<int>{1, 5, 7}));
        QCOMPARE(r->rejeitados.size(), 4);

        // Nothing left: the default set, checked against the tables only.
        r = ColunasLista::colunasValidas(db, Lista::Docs, Textos{QStringLiteral("xInexistente"), {}, {}}, kDocs);
        OVINTRA_VERIFICA(r);
        QVERIFY(r->padrao);
        QCOMPARE(r->colunas.size(), 8);
        QCOMPARE(r->colunas.first().legenda, QStringLiteral("Data"));
        QCOMPARE(r->colunas.at(1).legenda, QStringLiteral(" Numero"));
        QCOMPARE(r->colunas.at(4).larguraTwips, 4500);
        // No catalogue: nothing of the settings is taken.
        r = ColunasLista::colunasValidas(db, Lista::Docs, Textos{QStringLiteral("NRDOC_S"), {}, {}}, std::nullopt);
        OVINTRA_VERIFICA(r);
        QVERIFY(r->padrao);
    }

    // The catalogue built for the program offers, for each list, only plain columns of the
    // list's tables.
    void catalogoDoPrograma()
    {
        const QString ficheiro =
            ColunasLista::ficheiroCatalogo(qEnvironmentVariable("OVINTRA_BINARY_DIR") + QStringLiteral("/bin"));
        if (!QFileInfo::exists(ficheiro))
            QSKIP("the program's catalogue is not built");
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        for (Lista l : {Lista::Docs, Lista::Contactos, Lista::Produtos}) {
            const ResultadoDe<QList<CampoCatalogo>> c = ColunasLista::leCatalogo(ficheiro, l);
            OVINTRA_VERIFICA(c);
            QVERIFY(!c->isEmpty());
            QStringList todos;
            for (const CampoCatalogo& k : *c)
                todos << k.campo;
            const ResultadoDe<ColunasLista::ColunasValidas> v = ColunasLista::colunasValidas(
                empresa.bd(), l, Textos{todos.join(QLatin1Char(',')), {}, {}}, *c);
            OVINTRA_VERIFICA(v);
            QVERIFY2(v->rejeitados.isEmpty(), qPrintable(v->rejeitados.join(QStringLiteral(", "))));
            // The default sets are chosen from what the catalogue offers.
            const Textos& padrao = *ColunasLista::definicao(l).padrao;
            const ColunasLista::Escolha e = ColunasLista::reparte(*c, padrao.campos, {});
            QCOMPARE(e.escolhidos.size(), padrao.campos.split(QLatin1Char(',')).size());
        }
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstColunasLista)

} // namespace tst_colunaslista
#include "tst_colunaslista.moc"
