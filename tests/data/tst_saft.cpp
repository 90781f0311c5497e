// The tax audit file (SAF-T PT 1.01_01): the formats of its values, the file of a company
// compared byte for byte with the expected one and checked against the published schema, the
// cases that used to give an invalid file, and the refusals that leave no file.
// OVINTRA_USES_MARIADB
#include "base/TextoXml.h"
#include "data/saft/ExportacaoSaft.h"
#include "data/saft/FormatoSaft.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/EsquemaSaft.h"
#include "support/Ficheiros.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace tst_saft {

namespace {

// The company's row of the main database, as the companion program writes it.
void insereEmpresa(QSqlDatabase principal, const QVariantList& valores)
{
    testsupport::executa(principal, QStringLiteral("DELETE FROM mainempresa"));
    testsupport::executa(principal,
                         QStringLiteral("INSERT INTO mainempresa (EMPCOD, EMPNOME, EMPEND1, EMPEND3, EMPCONTRIB, EMPTELEF1, "
                                        "EmpFax, EmpEmail, EmpWWW) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         valores);
}

QVariantList empresaBase()
{
    return {1, QString::fromUtf8("Sá & Filhos, Lda"), QString::fromUtf8("Rua D'Ávila, 1"), QStringLiteral("4000-123 Porto"),
            501234567, 223456789, 223456780, QStringLiteral("geral@sa.pt"), QVariant(QMetaType::fromType<QString>())};
}

Saft::Pedido pedido(const QString& caminho)
{
    Saft::Pedido p;
    p.empresa = 1;
    p.tipoCliente = QStringLiteral("CLI");
    p.ano = 2024;
    p.inicio = QDate(2024, 1, 1);
    p.fim = QDate(2024, 12, 31);
    p.caminho = caminho;
    p.dataCriacao = QDate(2025, 1, 15);
    p.versao = QStringLiteral("2010.0.20");
    return p;
}

// The files of a folder (a temporary file left behind shows here too).
QStringList ficheiros(const QString& pasta)
{
    return QDir(pasta).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The produced file equals the expected one byte for byte; on a difference the test fails
// naming the first line that differs, and keeps the produced file beside the temporary folder.
bool igualAoEsperado(const QString& obtido, const QString& esperado)
{
    const QByteArray a = testsupport::leFicheiro(obtido);
    const QByteArray b = testsupport::leFicheiro(testsupport::pastaSaft() + QLatin1Char('/') + esperado);
    if (a == b)
        return true;
    const QList<QByteArray> la = a.split('\n');
    const QList<QByteArray> lb = b.split('\n');
    qsizetype i = 0;
    while (i < la.size() && i < lb.size() && la.at(i) == lb.at(i))
        ++i;
    const QString copia = QDir::tempPath() + QStringLiteral("/obtido_") + esperado;
    QFile::remove(copia);
    QFile::copy(obtido, copia);
    QTest::qFail(qPrintable(QStringLiteral("line %1 differs: got \"%2\", expected \"%3\" (the file: %4)")
                                .arg(i + 1)
                                .arg(QString::fromLatin1(la.value(i).trimmed()), QString::fromLatin1(lb.value(i).trimmed()),
                                     copia)),
                 __FILE__, __LINE__);
    return false;
}

bool valido(const QString& ficheiro)
{
    const QStringList erros = testsupport::errosEsquemaSaft(ficheiro);
    if (erros.isEmpty())
        return true;
    QTest::qFail(qPrintable(QStringLiteral("not valid: ") + erros.mid(0, 10).join(QLatin1Char('\n'))), __FILE__, __LINE__);
    return false;
}

// The company of the expected file: two customers and a supplier, two articles, the VAT rates
// a new company has.
bool preparaBase(testsupport::EmpresaTeste& e)
{
    insereEmpresa(e.principal(), empresaBase());
    QSqlDatabase db = e.bd();
    Terceiros::Ficha um = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"));
    um.morada1 = QStringLiteral("Rua Um, 1");
    um.postal1 = 1000;
    um.postal2 = 1;
    um.localidade = QStringLiteral("Lisboa");
    um.contribuinte = QStringLiteral("500000000");
    um.pais = 1;
    um.telefone1 = QStringLiteral("210000001");
    um.fax = QStringLiteral("210000002");
    um.email = QStringLiteral("um@cliente.pt");
    um.contacto = QStringLiteral("Ana");
    Terceiros::Ficha dois = testsupport::terceiro(QStringLiteral("CLI"), 2, QStringLiteral("Cliente Dois"));
    Terceiros::Ficha fornecedor = testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor Um"));
    Artigos::Artigo a1 = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Parafuso"));
    a1.familia = 1;
    Artigos::Artigo s1 = testsupport::artigo(QStringLiteral("S1"), QString::fromUtf8("Montagem"));
    s1.tipo = 1;
    return testsupport::gravaTerceiro(db, um) && testsupport::gravaTerceiro(db, dois)
        && testsupport::gravaTerceiro(db, fornecedor) && testsupport::gravaArtigo(db, a1) && testsupport::gravaArtigo(db, s1)
        && testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('A1', '5601234567890')"));
}

// A header of a sales document of the period that names a third party (its lines do not matter
// to the master files).
bool insereCabecalho(QSqlDatabase db, int chave, int tipoDoc, const QString& numero, const QDate& data,
                     const QString& tipoTer, int codTer)
{
    return testsupport::executa(db,
                                QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, "
                                               "TIPTER_S, NRCLI_S, MOEDA_S, CAMBIO_S, MARCA_S, TOTINC_TD, TOTIVA_TD, "
                                               "LIQU_TD, DSCFIN_TD, DESC1_S, DESC2_S, CONDPAG_S) "
                                               "VALUES (?, ?, ?, ?, ?, ?, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)"),
                                {chave, tipoDoc, numero, data, tipoTer, codTer});
}

// Every case that used to give an invalid file.
bool preparaCasos(testsupport::EmpresaTeste& e)
{
    QSqlDatabase db = e.bd();
    const QString longo70 = QStringLiteral("Nome muito comprido de um cliente com & e < pelo meio, que passa os 60");
    insereEmpresa(e.principal(),
                  {1, QString::fromUtf8("Empresa <Ω> & Companhia com um nome tão comprido que passa os sessenta"),
                   QStringLiteral("Avenida da Liberdade, número duzentos e cinquenta e sete, terceiro andar"),
                   QStringLiteral("1250-142 Lisboa"), 501234567, QVariant(QMetaType::fromType<qint64>()),
                   QVariant(QMetaType::fromType<qint64>()), QStringLiteral("  "), QStringLiteral("www.sa.pt")});
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER, PAISES_ABR) VALUES (2, 'Pocolândia', 'Po')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelpai (PAISES_COD, PAISES_TER, PAISES_ABR) VALUES (3, 'Sem código', '')")))
        return false;
    Terceiros::Ficha c3 = testsupport::terceiro(QStringLiteral("CLI"), 3, longo70);
    c3.morada1 = QStringLiteral("Rua com um nome tão comprido que a morada passa os sessenta caracteres");
    c3.postal1 = 1000;
    c3.postal2 = 1;
    c3.localidade = QStringLiteral("Localidade com um nome tão comprido que passa os cinquenta caracteres");
    c3.contacto = QStringLiteral("Contacto com um nome tão comprido que passa os cinquenta");
    c3.email = QStringLiteral("um.endereco.de.correio.tao.comprido.que.passa.os.sessenta@cliente.pt");
    c3.telefone1 = QStringLiteral("+351 210 000 001 ext. 12345");
    c3.contribuinte = QStringLiteral("PT 500 000 000 000 000 000");
    c3.pais = 2;
    Terceiros::Ficha c4 = testsupport::terceiro(QStringLiteral("CLI"), 4, QString::fromUtf8("Ωmega \x01Lda"));
    c4.pais = 3;
    Terceiros::Ficha c5 = testsupport::terceiro(QStringLiteral("CLI"), 5, QStringLiteral("Sem telefone"));
    const bool terceiros = testsupport::gravaTerceiro(db, c3) && testsupport::gravaTerceiro(db, c4)
                        && testsupport::gravaTerceiro(db, c5)
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 1, QStringLiteral("Fornecedor & Cª")))
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 2, QStringLiteral("Fornecedor Dois")))
                        && testsupport::gravaTerceiro(db, testsupport::terceiro(QStringLiteral("FOR"), 3, QStringLiteral("Fornecedor Três")));
    if (!terceiros)
        return false;
    // A self-billing flag of -1, as older records hold it.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelter SET AUTOFAC = -1 WHERE TIPOTER = 'CLI' AND CODTER = 3")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelter SET TELEF1TER = '   ' WHERE TIPOTER = 'CLI' AND CODTER = 5")))
        return false;

    // Documents of the period: an invoice of supplier 1 (a customer of another type), a
    // receipt of supplier 2 and a document of a kind in lower case of supplier 3 (neither goes
    // into the file), and an invoice of supplier 2 out of the period.
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_ABRV, DOC_TIPO2, DOC_EXT, "
                                       "DOC_AUTONUM) VALUES (31, 'V', 'Factura minúscula', 'FM', 'f', '', 'A')")))
        return false;
    if (!insereCabecalho(db, 901, 1, QStringLiteral("1"), QDate(2024, 3, 1), QStringLiteral("FOR"), 1)
        || !insereCabecalho(db, 902, 7, QStringLiteral("1"), QDate(2024, 3, 1), QStringLiteral("FOR"), 2)
        || !insereCabecalho(db, 903, 31, QStringLiteral("1"), QDate(2024, 3, 1), QStringLiteral("FOR"), 3)
        || !insereCabecalho(db, 904, 1, QStringLiteral("2"), QDate(2023, 12, 31), QStringLiteral("FOR"), 2)
        || !insereCabecalho(db, 905, 1, QStringLiteral("3"), QDate(2024, 3, 2), QStringLiteral("CLI"), 5))
        return false;

    // Articles: two barcodes (a table of an older database, without its key), no name, a long
    // name, a long family name, kinds outside the record's list and Null.
    if (!testsupport::executa(db, QStringLiteral("DROP TABLE vrelcodbar")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("CREATE TABLE vrelcodbar (BAR_CODART VARCHAR(20), BAR_COD VARCHAR(50))")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (2, ?)"),
                    {QStringLiteral("Família com um nome tão comprido que passa os cinquenta caracteres")}))
        return false;
    Artigos::Artigo b1 = testsupport::artigo(QStringLiteral("B1"), QStringLiteral("Duas barras"));
    Artigos::Artigo b2 = testsupport::artigo(QStringLiteral("B2"), QStringLiteral("Provisório"));
    Artigos::Artigo b3 = testsupport::artigo(QStringLiteral("B3"), QStringLiteral("Artigo <especial> com um nome tão comprido que passa os sessenta caracteres"));
    b3.familia = 2;
    Artigos::Artigo b4 = testsupport::artigo(QStringLiteral("B4"), QStringLiteral("Tipo estranho"));
    Artigos::Artigo b5 = testsupport::artigo(QStringLiteral("B5&C"), QStringLiteral("Tipo nulo"));
    if (!testsupport::gravaArtigo(db, b1) || !testsupport::gravaArtigo(db, b2) || !testsupport::gravaArtigo(db, b3)
        || !testsupport::gravaArtigo(db, b4) || !testsupport::gravaArtigo(db, b5))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '   ')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '222')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelcodbar (BAR_CODART, BAR_COD) VALUES ('B1', '111')")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET ART_NOME = '' WHERE ART_COD = 'B2'")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET TipoA = 7 WHERE ART_COD = 'B4'")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelart SET TipoA = NULL WHERE ART_COD = 'B5&C'")))
        return false;

    // VAT rates without a code, and with blanks around their values.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vreliva SET Codigo = '', Descr = '' WHERE TAX_IVA IN (23, 13, 6, 0)")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("UPDATE vreliva SET Tipo = ' IS', Regiao = ' PT ', Codigo = ' NOR ' "
                                       "WHERE COD_IVA = 5")))
        return false;
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreliva (COD_IVA, TAX_IVA, Tipo, Regiao, Codigo, Descr) VALUES "
                                       "(11, 5, '', '', '', NULL), (12, 12, NULL, NULL, NULL, NULL), "
                                       "(13, 20, '', '', '', ''), (14, 7, '', '', '', '')")))
        return false;
    return true;
}

} // namespace

class TstSaft : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void decimal_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("texto");
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative zero") << -0.0 << "0";
        QTest::newRow("whole") << 23.0 << "23";
        QTest::newRow("half") << 0.5 << ".5";
        QTest::newRow("negative quarter") << -0.25 << "-.25";
        QTest::newRow("two decimals") << 25.65 << "25.65";
        QTest::newRow("binary noise") << 0.1 + 0.2 << ".3";
        QTest::newRow("small") << 0.0000001 << ".0000001";
        QTest::newRow("large, no exponent") << 1e20 << "100000000000000000000";
        QTest::newRow("fifteen significant digits") << 123456789.123456789 << "123456789.123457";
        QTest::newRow("negative large") << -1234567.5 << "-1234567.5";
        QTest::newRow("not a number") << std::nan("") << "0";
    }
    void decimal()
    {
        QFETCH(double, valor);
        QFETCH(QString, texto);
        QCOMPARE(Saft::decimal(valor), texto);
    }

    void outrosFormatos()
    {
        QCOMPARE(Saft::data(QDate(2009, 1, 31)), QStringLiteral("2009-01-31"));
        QCOMPARE(Saft::dataHora(QDateTime(QDate(2009, 1, 31), QTime(8, 5, 9))), QStringLiteral("2009-01-31T08:05:09"));
        QCOMPARE(Saft::inteiroDeTexto(QStringLiteral("0015")), QStringLiteral("15"));
        QCOMPARE(Saft::inteiroDeTexto(QStringLiteral("abc")), QStringLiteral("0"));
        // Cut before escaping: an "&" counts one character.
        const QString sessenta = QString(59, QLatin1Char('a')) + QLatin1Char('&');
        QCOMPARE(Saft::texto(sessenta + QStringLiteral("bcd"), 60), QString(59, QLatin1Char('a')) + QStringLiteral("&amp;"));
        QCOMPARE(Saft::texto(QStringLiteral("  x \x01 "), 60), QStringLiteral("x"));
        QVERIFY(Saft::paisValido(QStringLiteral("PT")) && !Saft::paisValido(QStringLiteral("pt"))
                && !Saft::paisValido(QStringLiteral("Desconhecido")));
        QVERIFY(Saft::regiaoValida(QStringLiteral("PT-MA")) && !Saft::regiaoValida(QStringLiteral("PT-XX")));
        QVERIFY(Saft::moedaValida(QStringLiteral("USD")) && !Saft::moedaValida(QStringLiteral("EUR"))
                && !Saft::moedaValida(QStringLiteral("ESC")));
        QVERIFY(Saft::codigoImpostoValido(QStringLiteral("NOR")) && Saft::codigoImpostoValido(QStringLiteral("23.5"))
                && !Saft::codigoImpostoValido(QStringLiteral("nor")) && !Saft::codigoImpostoValido(QString()));
        const QList<QPair<double, QString>> taxas = {{0, "ISE"},  {5, "RED"},  {6, "RED"},  {12, "INT"},
                                                     {13, "INT"}, {20, "NOR"}, {23, "NOR"}, {22, "OUT"}};
        for (const auto& [taxa, codigo] : taxas)
            QCOMPARE(Saft::codigoDaTaxa(taxa), codigo);
    }

    // The company's file: the expected bytes, valid against the schema, no file left over.
    void ficheiroBase_data() { testsupport::linhasTiposBD(); }
    void ficheiroBase()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        int avisos = 0;
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho), [&](const QString&) { ++avisos; });
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(avisos > 0);
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("base.xml")));
        QVERIFY(valido(caminho));
    }

    // Every case above in one file, valid against the schema.
    void ficheiroCasos_data() { testsupport::linhasTiposBD(); }
    void ficheiroCasos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaCasos(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("casos.xml"));
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho));
        QVERIFY2(r, qPrintable(r.mensagem));
        QVERIFY(valido(caminho));
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("casos.xml")));
    }

    // Data that cannot give a valid file stops the export before anything is written, naming
    // what to correct; so does a file that cannot be created.
    void recusas_data() { testsupport::linhasTiposBD(); }
    void recusas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QSqlDatabase db = e.bd();
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        struct Caso {
            const char* nome;
            std::function<void(Saft::Pedido&, QVariantList&)> prepara;   // the request and the company's row
            const char* mensagem;
            const char* iva = nullptr;   // an UPDATE of vreliva, undone after the case
        };
        const QVariant nulo(QMetaType::fromType<QString>());
        const QList<Caso> casos = {
            {"no company row", [](Saft::Pedido& p, QVariantList&) { p.empresa = 7; }, "A empresa 7 não tem os seus dados preenchidos"},
            {"tax number of eight digits", [](Saft::Pedido&, QVariantList& v) { v[4] = 50123456; }, "(\"50123456\") não tem nove algarismos"},
            {"tax number of ten digits", [](Saft::Pedido&, QVariantList& v) { v[4] = qint64(5012345678); }, "(\"5012345678\") não tem nove algarismos"},
            {"no tax number", [&](Saft::Pedido&, QVariantList& v) { v[4] = nulo; }, "(\"\") não tem nove algarismos"},
            {"postal code without its extension", [](Saft::Pedido&, QVariantList& v) { v[3] = QStringLiteral("4000 Porto"); },
             "(\"4000 Porto\") não têm a forma \"0000-000 Localidade\""},
            {"postal code without the locality", [](Saft::Pedido&, QVariantList& v) { v[3] = QStringLiteral("4000-123"); },
             "(\"4000-123\") não têm a forma"},
            {"empty name", [](Saft::Pedido&, QVariantList& v) { v[1] = QStringLiteral("   "); }, "A empresa não tem nome."},
            {"no address", [&](Saft::Pedido&, QVariantList& v) { v[2] = nulo; }, "A empresa não tem morada."},
            {"year before 2000", [](Saft::Pedido& p, QVariantList&) { p.ano = 1999; }, "O ano fiscal (1999) tem de estar entre 2000 e 9999."},
            {"date before 2000", [](Saft::Pedido& p, QVariantList&) { p.inicio = QDate(1999, 12, 31); }, "têm de estar entre 01-01-2000"},
            {"tax type", [](Saft::Pedido&, QVariantList&) {}, "A taxa de IVA com o código 2 (13%) tem o tipo de imposto \"IRS\"",
             "UPDATE vreliva SET Tipo = 'IRS' WHERE COD_IVA = 2"},
            {"tax region", [](Saft::Pedido&, QVariantList&) {}, "tem a região \"PT-XX\"", "UPDATE vreliva SET Regiao = 'PT-XX' WHERE COD_IVA = 2"},
            {"tax code", [](Saft::Pedido&, QVariantList&) {}, "tem o código de imposto \"ABC\"", "UPDATE vreliva SET Codigo = 'ABC' WHERE COD_IVA = 2"},
            {"unwritable path", [&](Saft::Pedido& p, QVariantList&) { p.caminho = pasta.filePath(QStringLiteral("nao/existe.xml")); },
             "Não foi possível criar o ficheiro"},
        };
        for (const Caso& c : casos) {
            Saft::Pedido p = pedido(caminho);
            QVariantList linha = empresaBase();
            c.prepara(p, linha);
            insereEmpresa(e.principal(), linha);
            if (c.iva)
                OVINTRA_EXECUTA(db, QString::fromUtf8(c.iva));
            const Resultado r = Saft::exporta(e.principal(), db, p);
            if (c.iva)
                OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreliva SET Tipo = 'IVA', Regiao = 'PT', Codigo = 'INT' WHERE COD_IVA = 2"));
            QVERIFY2(!r.ok, c.nome);
            QVERIFY2(r.mensagem.contains(QString::fromUtf8(c.mensagem)), qPrintable(QString::fromUtf8(c.nome) + QStringLiteral(": ") + r.mensagem));
            QVERIFY2(ficheiros(pasta.path()).isEmpty(), c.nome);
        }
        // Put back, the same data writes the file.
        insereEmpresa(e.principal(), empresaBase());
        QVERIFY(Saft::exporta(e.principal(), db, pedido(caminho)));
        QVERIFY(valido(caminho));
    }

    // A failure while the file is written leaves no file and the file of that name as it was;
    // a complete export replaces it whole.
    void falhaAMeio_data() { testsupport::linhasTiposBD(); }
    void falhaAMeio()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste e(tipo);
        QVERIFY(e.aberta());
        QVERIFY(preparaBase(e));
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath(QStringLiteral("saft.xml"));
        QVERIFY(testsupport::escreveFicheiro(caminho, "anterior"));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("ALTER TABLE vrelart RENAME TO vrelart_fora"));
        const Resultado r = Saft::exporta(e.principal(), e.bd(), pedido(caminho));
        OVINTRA_EXECUTA(e.bd(), QStringLiteral("ALTER TABLE vrelart_fora RENAME TO vrelart"));
        QVERIFY(!r.ok);
        QVERIFY2(r.mensagem.contains(QStringLiteral("vrelart")), qPrintable(r.mensagem));
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QCOMPARE(testsupport::leFicheiro(caminho), QByteArray("anterior"));
        QVERIFY(Saft::exporta(e.principal(), e.bd(), pedido(caminho)));
        QCOMPARE(ficheiros(pasta.path()), QStringList{QStringLiteral("saft.xml")});
        QVERIFY(igualAoEsperado(caminho, QStringLiteral("base.xml")));
    }
};

OVINTRA_SUITE_SEM_JANELAS(TstSaft)

} // namespace tst_saft
#include "tst_saft.moc"
