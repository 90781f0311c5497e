// Printing and e-mailing documents through their layouts, on a fixture company with three
// invoices. OVINTRA_USES_MARIADB
#include "data/Dialecto.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "data/Chaves.h"
#include "data/Numeracao.h"
#include "data/ModBD.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "data/empresa/DadosEmpresa.h"
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "support/BaseDados.h"
#include "support/CorreioFalso.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QSqlDatabase>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantMap>
#include <memory>
#include <optional>

namespace tst_imprimedocumentos {

using ModMain::ctx;

namespace {

// Compared as a whole with the message shown and with the reason given back, so a change of
// wording in the issuing code breaks four cases here: layoutInexistente, opcoesDoChamador,
// umaCopia and layoutAlternativo.
const QString kMensagemLayout = QString::fromUtf8("Atenção, formato do documento especificado não existe em disco!");
// A last number that sorts after every number of the fixtures: with the empty first number,
// the range of every document.
const QString kUltimo = QStringLiteral("zzzz");

// A row of the columns and values given.
Resultado insere(QSqlDatabase db, const QString& tabela, const QVariantMap& valores)
{
    // One "?" per value. Table and column names go into the statement as text, and only the values
    // are bound, so {A: 1, B: 2} becomes "(A,B) VALUES (?,?)".
    QStringList marcas;
    for (int i = 0; i < valores.size(); ++i)
        marcas << QStringLiteral("?");
    // keys() and values() of a QVariantMap both follow the order of the keys, which is what pairs
    // each column with its value whatever order the caller wrote them in.
    return testsupport::consulta(db,
                                 QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                     .arg(tabela, valores.keys().join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
                                 valores.values());
}

using testsupport::executa;

// The text of a PDF as pdftotext extracts it, "-" sending it to the standard output. The tool has
// to be on the path; if it cannot start, the result is empty and a check that looks for some text
// fails.
QString textoPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {ficheiro, QStringLiteral("-")});
    // The wait comes before the read, because readAllStandardOutput gives only what has arrived so
    // far.
    p.waitForFinished(30000);
    // Words only: line breaks of wrapped fields do not matter.
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The document title stored in a PDF, read from the output of pdfinfo; empty when it prints no
// title line. The title carries the number and the copy name, so it identifies a print job exactly
// where the page text could only suggest it.
QString tituloPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {ficheiro});
    p.waitForFinished(30000);
    // The line looks like "Title:" followed by padding and the title: mid(6) drops the six
    // characters of the label and trimmed() the padding.
    for (const QString& l : QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1String("Title:")))
            return l.mid(6).trimmed();
    return {};
}

// One invoice to insert. The number is text because numbers such as "42/B" are valid, and cliente
// has to be 1, 2 or 3, the customers that prepara creates.
struct Factura {
    // A QVariant, because a company has either integer keys or GUID text keys.
    QVariant chave;
    QString numero;
    int cliente;
    double total;
};

// A company with three invoices of three customers (the second without an e-mail address),
// the default invoice layout and a PDF-file printer that keeps every print job apart.
class Empresa {
public:
    // Only builds the installation and its databases; a failure in doing so is kept in
    // empresa.estado() and comes out of prepara, since a constructor cannot return it.
    explicit Empresa(const QString& tipo, bool chavesGuid = false)
        : empresa(tipo, chavesGuid)
        , inst(empresa.instalacao())
    {
    }

    // The rows and the layout; the first step that fails, for the caller's OVINTRA_VERIFICA.
    Resultado prepara(const QList<Factura>& facturas = {{1, QStringLiteral("10"), 1, 123.45},
                                                        {2, QStringLiteral("9"), 2, 1000},
                                                        {3, QStringLiteral("42/B"), 3, 7.5}})
    {
        // Every later step runs only while r still holds success, so the value returned at the end
        // is the first failure and nothing after it overwrites it.
        Resultado r = empresa.estado();
        if (r)
            r = insere(empresa.principal(), QStringLiteral("mainempresa"),
                       {{QStringLiteral("EMPCOD"), 1},
                        {QStringLiteral("EMPNOME"), QString::fromUtf8("Sá & Filhos, Lda")},
                        {QStringLiteral("EMPEND1"), QStringLiteral("Rua Direita, 1")},
                        {QStringLiteral("EMPCONTRIB"), QStringLiteral("501234567")}});
        // The company's own row went to the main database; customers, invoices and lines go to the
        // database of the company.
        QSqlDatabase e = empresa.bd();
        // Indexed by customer code minus one. The null second entry is what the e-mail cases rely
        // on for a document that cannot be sent: invoice 9 belongs to customer 2.
        const QStringList emails{QStringLiteral("um@cliente.pt"), QString(), QStringLiteral("tres@cliente.pt")};
        for (int i = 1; r && i <= 3; ++i)
            r = insere(e, QStringLiteral("vrelter"),
                       {{QStringLiteral("TIPOTER"), QStringLiteral("CLI")},
                        {QStringLiteral("CODTER"), i},
                        {QStringLiteral("NOMETER"), QStringLiteral("Cliente %1").arg(i)},
                        {QStringLiteral("MORADA1TER"), QStringLiteral("Rua do Cliente %1").arg(i)},
                        {QStringLiteral("TerEmail"), emails[i - 1]}});
        // Each invoice is a header and one line, tied by CHAVE_CABECALHO and CAB_NUMERO holding
        // the same key. The line has quantity 1 at the price of the total, so header and line
        // agree, and its description holds the invoice number, by which the cases recognise whose
        // lines were printed.
        for (const Factura& f : facturas) {
            if (r)
                r = insere(e, QStringLiteral("vrelcabstk"),
                           {{QStringLiteral("CHAVE_CABECALHO"), f.chave},
                            {QStringLiteral("TIPO_DOC_S"), 1},
                            {QStringLiteral("NRDOC_S"), f.numero},
                            {QStringLiteral("DATA_DOC_S"), QDate(2026, 5, 4)},
                            {QStringLiteral("TIPTER_S"), QStringLiteral("CLI")},
                            {QStringLiteral("NRCLI_S"), f.cliente},
                            {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Cliente %1").arg(f.cliente)},
                            {QStringLiteral("MOEDA_S"), 1},
                            {QStringLiteral("LIQU_TD"), f.total}});
            if (r)
                r = insere(e, QStringLiteral("vrellinstk"),
                           {{QStringLiteral("CAB_NUMERO"), f.chave},
                            {QStringLiteral("CAB_LINHA"), 1},
                            {QStringLiteral("CODART_LS"), QStringLiteral("ART%1").arg(f.numero)},
                            {QStringLiteral("DESIGNACAO_LS"), QStringLiteral("Artigo da factura %1").arg(f.numero)},
                            {QStringLiteral("QUANTIDADE_LS"), 1},
                            {QStringLiteral("PRECO_LS"), f.total}});
        }
        // The environment variable has to point to the source tree. QFile::copy also refuses to
        // replace an existing file, so a second prepara on the same company fails here.
        const QString origem = qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/factura.rpx");
        if (r && !QFile::copy(origem, inst.pastaLayouts() + QStringLiteral("/factura.rpx")))
            r = Resultado::falha(QStringLiteral("the layout cannot be copied from ") + origem);
        return r;
    }

    // Options whose printer writes each job to its own PDF file, in order.
    Movimentos::OpcoesEmissao opcoes()
    {
        // The printer factory captures this, so the options must not be used after the Empresa is
        // gone. Options made by several calls share the two lists, and the job numbers run on from
        // one set to the next.
        Movimentos::OpcoesEmissao o;
        o.criaImpressora = [this](const QString& nome) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            // Recorded before anything can fail, so the list shows which printer name the issuing
            // code asked for, an empty one included.
            impressoras << nome;
            auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
            p->setOutputFormat(QPrinter::PdfFormat);
            // Numbered from the jobs so far, which is why the name is built before the path is
            // appended: the first job is trabalho1.pdf. One name for all would leave just the last
            // job on disk.
            const QString f = saida.filePath(QStringLiteral("trabalho%1.pdf").arg(trabalhos.size() + 1));
            p->setOutputFileName(f);
            trabalhos << f;
            return p;
        };
        return o;
    }

    // Has to stay declared before inst: members are initialised in the order of declaration, and
    // inst refers to the installation that this object owns.
    testsupport::EmpresaTeste empresa;
    testsupport::InstalacaoTeste& inst;
    // The folder is deleted with the Empresa, so the PDFs of a case have to be read while it is
    // alive.
    QTemporaryDir saida;
    // The paths of the PDFs in the order the printers were asked for; entry i is job i + 1. It is
    // never cleared, so a case with several runs counts their jobs together.
    QStringList trabalhos;
    QStringList impressoras;
};

// The copy number whose name the layout printed on a rendered copy (0: none of the three).
int viaDaCopia(const Relatorios::Documento& d)
{
    // Gathers the final text of every drawing command on every page, the values as the layout
    // prints them and not the field names.
    QStringList textos;
    for (int p = 0; p < d.paginas(); ++p)
        for (const auto& c : d.pagina(p).comandos)
            textos << d.textoFinal(c);
    // A command counts only when its whole text is the name, since contains on a string list
    // compares entire entries: "Original" inside a longer sentence is not a match. The position in
    // this list plus 1 is the copy number.
    const QStringList nomes{QStringLiteral("Original"), QStringLiteral("Duplicado"), QStringLiteral("Triplicado")};
    for (int i = 0; i < nomes.size(); ++i)
        if (textos.contains(nomes[i]))
            return i + 1;
    return 0;
}

// The title expected for a print job: the program title, then for instance " Factura 10 Original".
// The case intervalo takes this same form apart to get the number back, so the two have to change
// together.
QString titulo(const QString& numero, const QString& via)
{
    return Prompt::tituloPrograma() + QStringLiteral(" Factura ") + numero + QLatin1Char(' ') + via;
}

} // namespace

// Each case builds an Empresa of its own and, where messages matter, a PromptRoteiro that records
// them, then runs the issuing code and examines the jobs, mails and messages left behind. The
// slots ending in _data supply the rows for the slot of the same name without that ending.
class TstImprimeDocumentos : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every row, failed ones too, when the locals of the row, its Empresa
    // among them, have already been destroyed.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    // Every copy of every invoice of the range, in text order of the numbers, with the copy
    // name, the amount in words, the company's and the third party's details.
    void imprimeIntervalo_data() { testsupport::linhasTiposBD(); }
    void imprimeIntervalo()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // Marker values that no step of this run would produce, the copies being 1 and 2, so that
        // the last two checks notice if the issuing code writes to the context.
        ctx().iVia = 7;
        ctx().sExtenso = QStringLiteral("antes");
        // Passed empty, which asks for the layout of the document type; the call writes the name
        // it used back into it.
        QString layout;
        // As text all three numbers lie between "1" and "99", "9" included because it is a prefix
        // of "99". Three invoices in two copies make the six jobs counted below.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("1"), QStringLiteral("99"), 2, layout,
                                       QStringLiteral("Laser"), emp.opcoes()));
        QCOMPARE(prompt.mostrados().size(), 0);
        QCOMPARE(layout, QStringLiteral("Factura"));
        QCOMPARE(emp.trabalhos.size(), 6);
        QCOMPARE(emp.impressoras, QStringList(6, QStringLiteral("Laser")));

        struct Esperado { QString numero, via, cliente; double total; };
        // In issue order, so entry i describes job i. "42/B" comes before "9" because the first
        // characters decide, although the rows were inserted as 10, 9, 42/B.
        const QList<Esperado> esperados{
            {QStringLiteral("10"), QStringLiteral("Original"), QStringLiteral("Cliente 1"), 123.45},
            {QStringLiteral("10"), QStringLiteral("Duplicado"), QStringLiteral("Cliente 1"), 123.45},
            {QStringLiteral("42/B"), QStringLiteral("Original"), QStringLiteral("Cliente 3"), 7.5},
            {QStringLiteral("42/B"), QStringLiteral("Duplicado"), QStringLiteral("Cliente 3"), 7.5},
            {QStringLiteral("9"), QStringLiteral("Original"), QStringLiteral("Cliente 2"), 1000},
            {QStringLiteral("9"), QStringLiteral("Duplicado"), QStringLiteral("Cliente 2"), 1000}};
        for (int i = 0; i < esperados.size(); ++i) {
            const Esperado& x = esperados[i];
            const QString texto = textoPdf(emp.trabalhos[i]);
            // Simplified like the text of the PDF: the words may wrap on the page, and any
            // difference in blanks would make the search fail.
            const QString extenso = ModMain::EscreveExtenso(x.total, QStringLiteral("EUR")).simplified();
            QVERIFY2(texto.contains(x.via), qPrintable(texto));
            QVERIFY2(texto.contains(extenso), qPrintable(extenso + QStringLiteral(" | ") + texto));
            QVERIFY2(texto.contains(x.cliente), qPrintable(texto));
            QVERIFY2(texto.contains(QString::fromUtf8("Sá & Filhos, Lda")), qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("Artigo da factura ") + x.numero), qPrintable(texto));
            QCOMPARE(tituloPdf(emp.trabalhos[i]), titulo(x.numero, x.via));
        }
        // The copy and the amount in words go to the layouts only: the working context keeps its own.
        QCOMPARE(ctx().iVia, qint16(7));
        QCOMPARE(ctx().sExtenso, QStringLiteral("antes"));
    }

    // The range is bound and compared as text by default ("1" to "2" holds "10", "15A" and
    // "199" but not "3"), or by the numbers' value when asked; an empty number is compared as
    // the empty text, so "" to "" prints nothing.
    void intervalo_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<QString>("ultimo");
        QTest::addColumn<bool>("numerica");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            // newRow returns a reference to an object that cannot be copied, and a lambda with a
            // deduced return type would try to return a copy. It gives the address instead, and
            // every row below dereferences it before streaming its values.
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)); };
            *linha("texto") << t << "1" << "2" << false << QStringList{"10", "15A", "199"};
            *linha("texto ordem") << t << "" << "zzzz" << false << QStringList{"10", "15A", "199", "3", "9", "x' OR '1'='1"};
            // Empty numbers are bounds compared as text like any other.
            *linha("vazio") << t << "" << "" << false << QStringList{};
            *linha("sem ultimo") << t << "3" << "" << false << QStringList{};
            *linha("invertido") << t << "9" << "1" << false << QStringList{};
            *linha("aspas") << t << "x' OR '1'='1" << "x' OR '1'='1" << false << QStringList{"x' OR '1'='1"};
            // Numerically within the bounds' series: 15A is of another series than 3 and 15.
            *linha("numerico") << t << "3" << "15" << true << QStringList{"3", "9", "10"};
            *linha("numerico na serie") << t << "15A" << "15A" << true << QStringList{"15A"};
            *linha("numerico serie de um so") << t << "10A" << "20A" << true << QStringList{"15A"};
            *linha("numerico acima de 100") << t << "100" << "1000" << true << QStringList{"199"};
        }
    }
    void intervalo()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, primeiro);
        QFETCH(QString, ultimo);
        QFETCH(bool, numerica);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        testsupport::PromptRoteiro prompt;
        QList<Factura> fs;
        // Inserted in neither text nor numeric order, so the order of the output can come only
        // from the query. One number contains quotes: it has to come back as the one document of
        // its own range, which shows that the bounds are bound as values.
        const QStringList numeros{"3", "199", "10", "x' OR '1'='1", "15A", "9"};
        // Keys 1 to 6 follow the list and all belong to customer 1: number, range and order are
        // the one thing that varies.
        for (int i = 0; i < numeros.size(); ++i)
            fs << Factura{i + 1, numeros[i], 1, 1};
        OVINTRA_VERIFICA(emp.prepara(fs));
        auto o = emp.opcoes();
        o.ordemNumerica = numerica;
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, primeiro, ultimo, 1, layout, QString(), o));
        // A range that holds no document is a success without a message, so the rows that expect
        // an empty list pass through the same two checks.
        QCOMPARE(prompt.mostrados().size(), 0);
        QStringList impressos;
        // From "... Factura 15A Original" the part after " Factura " is "15A Original", and
        // dropping the nine characters of " Original" leaves "15A". This holds because one copy is
        // asked for, whose name is Original.
        for (const QString& f : std::as_const(emp.trabalhos))
            impressos << tituloPdf(f).section(QStringLiteral(" Factura "), 1).chopped(9);   // " Original"
        QCOMPARE(impressos, esperados);
    }

    // With GUID keys the documents are found by their key text.
    void chavesGuid()
    {
        Empresa emp(QStringLiteral("sqlite"), true);
        testsupport::PromptRoteiro prompt;
        QList<Factura> fs;
        // Random keys do not sort like the numbers, so jobs in the order 1, 2, 3 show that the
        // number decides the order and not the key.
        for (int i = 1; i <= 3; ++i)
            fs << Factura{Chaves::novoGuid(), QString::number(i), i, 10.0 * i};
        OVINTRA_VERIFICA(emp.prepara(fs));
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 1, layout, QString(), emp.opcoes()));
        QCOMPARE(emp.trabalhos.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The customer name comes from the header and the article text from the line, so the
            // two checks together show that both were found through the same GUID.
            const QString texto = textoPdf(emp.trabalhos[i]);
            QVERIFY2(texto.contains(QStringLiteral("Cliente %1").arg(i + 1)), qPrintable(texto));
            QVERIFY(texto.contains(QStringLiteral("Artigo da factura %1").arg(i + 1)));
        }
    }

    // The "@" route: one PDF per copy in a private folder of the run, with safe and distinct
    // names, and one mail per document with an address, carrying its copies; the user is told
    // of the document whose third party has no address.
    void email()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        OVINTRA_VERIFICA(emp.prepara());
        QString layout;
        // "@" in place of a printer name selects the e-mail route. The run succeeds even though
        // one document cannot be sent, for that is told to the user and is no failure.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 2, layout, QStringLiteral("@"), emp.opcoes()));
        // The whole list is compared, so this also shows that there was no other message.
        QCOMPARE(prompt.textos(),
                 QStringList{QString::fromUtf8("O documento Factura nº 9 não foi enviado: o terceiro não tem endereço de "
                                               "correio electrónico.")});
        prompt.limpa();
        // The printer factory was never asked: on this route the PDFs are written without it.
        QVERIFY(emp.trabalhos.isEmpty());
        QCOMPARE(correio.mensagens.size(), 2);   // the second customer has no address

        const auto& m1 = correio.mensagens[0];
        QCOMPARE(m1.para, QStringList{QStringLiteral("um@cliente.pt")});
        QCOMPARE(m1.assunto, QStringLiteral("Envio de Factura nº 10"));
        QCOMPARE(m1.texto, QStringLiteral("Exmos.Srs.,\r\n\r\nSegue em anexo N/ Factura nº 10"));
        QCOMPARE(m1.anexos.size(), 2);
        // The file name joins type, number and copy name with underscores, and the attachments
        // follow the order of the copies.
        QCOMPARE(QFileInfo(m1.anexos[0]).fileName(), QStringLiteral("Factura_10_Original.pdf"));
        QCOMPARE(QFileInfo(m1.anexos[1]).fileName(), QStringLiteral("Factura_10_Duplicado.pdf"));

        const auto& m2 = correio.mensagens[1];
        QCOMPARE(m2.para, QStringList{QStringLiteral("tres@cliente.pt")});
        QCOMPARE(m2.assunto, QStringLiteral("Envio de Factura nº 42/B"));
        // The "/" of the number cannot stand in a file name and becomes "_", while the subject
        // above keeps "42/B".
        QCOMPARE(QFileInfo(m2.anexos[0]).fileName(), QStringLiteral("Factura_42_B_Original.pdf"));
        QCOMPARE(QFileInfo(m2.anexos[1]).fileName(), QStringLiteral("Factura_42_B_Duplicado.pdf"));

        // Every file is in the same private folder, outside the program folder.
        const QString pasta = QFileInfo(m1.anexos[0]).absolutePath();
        // Checked against the root of the installation, which covers the layouts and the program
        // folder alike.
        QVERIFY(!pasta.startsWith(emp.inst.raiz()));
        for (const auto& m : correio.mensagens)
            for (const QString& f : m.anexos) {
                QCOMPARE(QFileInfo(f).absolutePath(), pasta);
                QVERIFY(QFileInfo(f).isFile());
            }
        QVERIFY(textoPdf(m2.anexos[1]).contains(QStringLiteral("Duplicado")));
        QVERIFY(textoPdf(m2.anexos[1]).contains(QStringLiteral("Cliente 3")));
        // Two mails with two copies each make four. The document without an address left no file
        // in the folder.
        QCOMPARE(QDir(pasta).entryList(QDir::Files).size(), 4);

        // A second run writes to a folder of its own and leaves the first one's files alone.
        correio.mensagens.clear();
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QStringLiteral("@"),
                                       emp.opcoes()));
        QCOMPARE(correio.mensagens.size(), 1);
        QVERIFY(QFileInfo(correio.mensagens[0].anexos[0]).absolutePath() != pasta);
        QVERIFY(QFileInfo(m1.anexos[0]).isFile());
    }

    // Copies with the same name (no copy names set) still get files of their own; zero copies
    // send the mail without attachments.
    void emailViasIguais()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        OVINTRA_VERIFICA(emp.prepara());
        // The first run asks for three copies, so all three names have to be blank for the file
        // names to collide.
        OVINTRA_EXECUTA(emp.empresa.bd(), QStringLiteral("UPDATE vrelprmfac SET DESCRICAO_VIAS_1 = '', "
                                                          "DESCRICAO_VIAS_2 = '', DESCRICAO_VIAS_3 = ''"));
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 3, layout,
                                       QStringLiteral("@"), emp.opcoes()));
        QCOMPARE(correio.mensagens.size(), 1);
        QStringList nomes;
        for (const QString& f : correio.mensagens[0].anexos) {
            QVERIFY(QFileInfo(f).isFile());
            nomes << QFileInfo(f).fileName();
        }
        // With an empty copy name the first file is "Factura_10_" plus the extension. The later
        // copies add "_2" and "_3" to the same stem, which gives the double underscore.
        QCOMPARE(nomes, (QStringList{"Factura_10_.pdf", "Factura_10__2.pdf", "Factura_10__3.pdf"}));

        correio.mensagens.clear();
        // Zero copies does not mean zero mails: the two documents with an address are still sent,
        // just without files.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 0, layout, QStringLiteral("@"), emp.opcoes()));
        QCOMPARE(correio.mensagens.size(), 2);
        QVERIFY(correio.mensagens[0].anexos.isEmpty());
        // The messages add up over both runs. The first one issued invoice 10, whose customer has
        // an address, and added none.
        QCOMPARE(prompt.mostrados().size(), 1);   // the third party without an address

        // Several left unsent are named one per line.
        prompt.limpa();
        correio.mensagens.clear();
        // Customer 2 has a null address and customer 3 now an empty one; both count as having
        // none. That leaves invoice 10 to be sent and 42/B and 9 for the message, listed in issue
        // order.
        executa(emp.empresa.bd(), QStringLiteral("UPDATE vrelter SET TerEmail = '' WHERE CODTER = 3"));
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 1, layout, QStringLiteral("@"), emp.opcoes()));
        QCOMPARE(correio.mensagens.size(), 1);
        QCOMPARE(prompt.textos(),
                 QStringList{QString::fromUtf8("Os documentos seguintes não foram enviados: os terceiros não têm endereço "
                                               "de correio electrónico.\n\nFactura nº 42/B\nFactura nº 9")});
        // The icon of a warning, since the run itself succeeded; emailFalha expects the critical
        // one.
        QCOMPARE(prompt.mostrados()[0].mensagem.icone, Prompt::Icone::Exclamacao);
    }

    // A mail that cannot be handed over is reported, the run stops there, and the files of
    // that document are removed.
    void emailFalha()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        correio.falha = QStringLiteral("sem cliente de correio");
        OVINTRA_VERIFICA(emp.prepara());
        const QString base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/documentos");
        // Other runs may have left folders here, so the case compares the list before and after
        // instead of expecting an empty folder. Both lists come sorted by name and can be compared
        // directly.
        const QStringList antes = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QString layout;
        QVERIFY(!JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 1, layout, QStringLiteral("@"), emp.opcoes()));
        // One message although three documents were in the range: the run ended at invoice 10, the
        // first in order, and the others were never tried.
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("sem cliente de correio")));
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Factura nº 10")));
        QCOMPARE(prompt.mostrados()[0].mensagem.icone, Prompt::Icone::Critico);
        QVERIFY(correio.mensagens.isEmpty());
        // The run's folder went with its files; earlier runs' folders are untouched.
        QCOMPARE(QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot), antes);
    }

    // A printer that fails is reported, never taken for success.
    void impressoraFalha()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // Starts from default options and not from emp.opcoes(), as the factory is the one thing
        // this case needs and it has to fail.
        Movimentos::OpcoesEmissao o;
        int pedidos = 0;
        o.criaImpressora = [&](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
            ++pedidos;
            return Resultado::falha(QStringLiteral("A impressora \"Laser\" não existe."));
        };
        QString layout;
        QVERIFY(!JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 2, layout, QStringLiteral("Laser"), o));
        // Three invoices in two copies would ask for a printer six times; a single request shows
        // that neither the next copy nor the next document is tried after a failure.
        QCOMPARE(pedidos, 1);
        QCOMPARE(prompt.mostrados().size(), 1);
        // The message combines the document being printed with the reason that the factory
        // returned.
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("Não foi possível imprimir Factura nº 10")));
        QVERIFY(prompt.ultimoTexto().contains(QStringLiteral("\"Laser\" não existe")));
    }

    // A document layout with its own SELECT prints the rows it reads, read-only, the document's
    // key bound as :chave. One whose statement hides a write, or whose field nests past the
    // bound, is refused with a message that names the layout file; nothing changes.
    void layoutProprio_data()
    {
        QTest::addColumn<QString>("tipo");
        // The data element placed in the layout as it stands; empty for a layout without a SELECT
        // of its own.
        QTest::addColumn<QByteArray>("dados");
        QTest::addColumn<QString>("campo");
        // Part of the message expected, or empty when the layout has to print.
        QTest::addColumn<QString>("falha");
        for (const QString& t : testsupport::tiposBD()) {
            auto linha = [&](const char* nome) { return &QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)); };
            *linha("select com parametro")
                << t << QByteArray("<dados><sql>SELECT NOME_CLIENTE_S, NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = :chave"
                                   "</sql></dados>")
                << "NOME_CLIENTE_S" << "";
            *linha("apaga escondido")
                << t << QByteArray("<dados><sql>WITH [a'] AS (SELECT 1 AS n) DELETE FROM vrelcabstk WHERE 1 = "
                                   "(SELECT n FROM [a'])</sql></dados>")
                << "NRDOC_S" << "instrução recusada";
            *linha("comentario executavel")
                << t << QByteArray("<dados><sql>SELECT NRDOC_S FROM vrelcabstk /*!; DELETE FROM vrelcabstk */</sql></dados>")
                << "NRDOC_S" << "executável";
            *linha("expressao funda") << t << QByteArray()
                                      << QStringLiteral("=") + QString(50000, QLatin1Char('(')) + QStringLiteral("LIQU_TD")
                    + QString(50000, QLatin1Char(')'))
                                      << "campo FCampo tem mais de 32";
        }
    }
    void layoutProprio()
    {
        QFETCH(QString, tipo);
        QFETCH(QByteArray, dados);
        QFETCH(QString, campo);
        QFETCH(QString, falha);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // The smallest layout that shows a value: one detail section with the single field FCampo.
        // The column or expression goes in without XML escaping, which works because no row uses a
        // character that needs it.
        const QByteArray xml = "<relatorio nome=\"Proprio\">" + dados
            + "<seccao tipo=\"Detalhe\" altura=\"300\"><campo nome=\"FCampo\" campo=\"" + campo.toUtf8()
            + "\" x=\"0\" y=\"0\" largura=\"4000\" altura=\"300\"/></seccao></relatorio>";
        // The file is in lower case and the layout is asked for as "Proprio": the search adds the
        // extension and ignores case.
        QFile f(emp.inst.pastaLayouts() + QStringLiteral("/proprio.rpx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // Closed before the run, so that the content is on disk when the layout is read.
        f.close();
        QString layout = QStringLiteral("Proprio");
        const bool ok = JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout,
                                                          QStringLiteral("Laser"), emp.opcoes());
        // Checked ahead of the split between success and refusal, so every row has to leave the
        // three invoices in place.
        QCOMPARE(testsupport::conta(emp.empresa.bd(), QStringLiteral("SELECT COUNT(*) FROM vrelcabstk")), 3);
        if (falha.isEmpty()) {
            QVERIFY2(ok, qPrintable(prompt.ultimoTexto()));
            QCOMPARE(emp.trabalhos.size(), 1);
            const QString texto = textoPdf(emp.trabalhos[0]);
            // Invoice 10 belongs to customer 1. A statement run without its key bound would also
            // bring the row of customer 3, which the next check excludes.
            QVERIFY2(texto.contains(QStringLiteral("Cliente 1")), qPrintable(texto));
            QVERIFY(!texto.contains(QStringLiteral("Cliente 3")));
            return;
        }
        QVERIFY(!ok);
        QCOMPARE(prompt.mostrados().size(), 1);
        // The file name tells the user which layout to correct, and the second part which rule it
        // broke.
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("proprio.rpx")) && prompt.ultimoTexto().contains(falha),
                 qPrintable(prompt.ultimoTexto()));
        QVERIFY(emp.trabalhos.isEmpty());
    }

    // The missing layout: the message once, the run ends at the first document; a type without
    // a layout cannot be printed even when the caller names one; a range without documents
    // says nothing.
    void layoutInexistente_data()
    {
        // The layout name stored in the document type. The next column is the name that the caller
        // passes, and the last one what the caller's variable holds after the run.
        QTest::addColumn<QString>("driver");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("primeiro");
        QTest::addColumn<int>("mensagens");
        QTest::addColumn<QString>("layoutFinal");
        // Without a name from the caller the type's own is taken, and it is written back even
        // though its file is not found.
        QTest::newRow("ficheiro em falta") << "Desaparecido" << "" << "" << 1 << "Desaparecido";
        // A name made of blanks counts as none. The type is refused although the caller names a
        // layout that exists, and the caller's variable comes back empty.
        QTest::newRow("tipo sem formato") << "  " << "factura" << "" << 1 << "";
        // Every number of the fixtures sorts before "ZZZ". The layout does not exist either, but
        // with no document to issue that is never reported.
        QTest::newRow("sem documentos") << "Desaparecido" << "" << "ZZZ" << 0 << "Desaparecido";
        // The path leads to the copy that the case places in the program folder, so a run that
        // followed it would find a file and print.
        QTest::newRow("fora da pasta") << "Factura" << "../Ovintra/factura" << "" << 1 << "../Ovintra/factura";
        // Of a full Windows path only the file name counts, whatever its case: FACTURA.RPX finds
        // factura.rpx in the layouts folder. The caller's text is left as it was given.
        QTest::newRow("pasta windows") << "Factura" << "C:\\Erps\\FACTURA.RPX" << "" << 0 << "C:\\Erps\\FACTURA.RPX";
    }
    void layoutInexistente()
    {
        QFETCH(QString, driver);
        QFETCH(QString, layout);
        QFETCH(QString, primeiro);
        QFETCH(int, mensagens);
        QFETCH(QString, layoutFinal);
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // A file of the same name outside the layouts folder is never used.
        QVERIFY(QFile::copy(emp.inst.pastaLayouts() + QStringLiteral("/factura.rpx"),
                            emp.inst.pastaPrograma() + QStringLiteral("/factura.rpx")));
        // For this row the layouts folder must not hold the file itself, or taking just the name
        // from the path would find it there.
        if (layout.startsWith(QLatin1String("../")))
            QVERIFY(QFile::remove(emp.inst.pastaLayouts() + QStringLiteral("/factura.rpx")));
        OVINTRA_EXECUTA(emp.empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = ? WHERE DOC_COD = 1"),
                        {driver});
        const bool ok = JanelasDocumentos::EmiteDocumentosComMensagem(1, primeiro, kUltimo, 1, layout, QString(), emp.opcoes());
        // In these rows the run succeeds exactly when there is nothing to tell the user.
        QCOMPARE(ok, mensagens == 0);
        QCOMPARE(prompt.mostrados().size(), mensagens);
        if (mensagens) {
            QCOMPARE(prompt.ultimoTexto(), kMensagemLayout);
            QCOMPARE(prompt.mostrados()[0].mensagem.icone, Prompt::Icone::Critico);
            QVERIFY(emp.trabalhos.isEmpty());
        }
        QCOMPARE(layout, layoutFinal);
    }

    // Every copy of a document shows the data read once for it, even when the database changes
    // between copies; the document-management export gets copy 1 of each document, and only
    // when the company uses it.
    void umaLeituraEGestaoDocumental()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        auto o = emp.opcoes();
        // A copy of the factory, taken before it is replaced. The new one calls this copy; if it
        // called o.criaImpressora it would call itself without end.
        auto cria = o.criaImpressora;
        o.criaImpressora = [&](const QString& nome) {
            // The moment a printer is asked for falls between the reading of the document and its
            // printing, and comes again for each copy. A copy that read the database anew would
            // therefore show "Mudou".
            executa(emp.empresa.bd(), QStringLiteral("UPDATE vrelcabstk SET NOME_CLIENTE_S = 'Mudou'"));
            return cria(nome);
        };
        QStringList entregues;
        // Records type, number and copy, the copy being read from the rendered pages and not taken
        // from the caller, so it tells what was really handed over.
        o.exportaGestaoDocumental = [&](const Relatorios::Documento& d, qint16 tipo, const QString& numero) {
            entregues << QStringLiteral("%1:%2:%3").arg(tipo).arg(numero).arg(viaDaCopia(d));
            return d.paginas() > 0 ? Resultado::sucesso() : Resultado::falha(QStringLiteral("sem páginas"));
        };
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 3, layout, QString(), o));
        // The handler is set, but the company's flag is not on yet, so it must not be called.
        QVERIFY(entregues.isEmpty());
        for (const QString& f : std::as_const(emp.trabalhos)) {
            QVERIFY(textoPdf(f).contains(QStringLiteral("Cliente 1")));
            QVERIFY(!textoPdf(f).contains(QStringLiteral("Mudou")));
        }

        ctx().bExpPelmora = true;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 2, layout, QString(), o));
        // Two copies of three documents were issued, yet there are three entries and each ends in
        // 1.
        QCOMPARE(entregues, (QStringList{"1:10:1", "1:42/B:1", "1:9:1"}));

        // The hand-over also happens on the "@" route; its failures are told once, as a warning,
        // after the run, whose documents are all sent.
        testsupport::CorreioFalso correio;
        entregues.clear();
        o.exportaGestaoDocumental = [&](const Relatorios::Documento&, qint16, const QString& numero) {
            entregues << numero;
            return Resultado::falha(QStringLiteral("pasta inacessível"));
        };
        // The messages of the earlier runs are still in the list, so the checks below count from
        // here.
        const int mostradas = prompt.mostrados().size();
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 1, layout, QStringLiteral("@"), o));
        QCOMPARE(entregues, (QStringList{"10", "42/B"}));   // 9's customer has no address
        QCOMPARE(correio.mensagens.size(), 2);
        // Two new messages: the hand-over failures first, gathered into one for both documents,
        // and then the document without an address.
        QCOMPARE(prompt.mostrados().size(), mostradas + 2);
        const Prompt::Mensagem aviso = prompt.mostrados()[mostradas].mensagem;
        QCOMPARE(aviso.icone, Prompt::Icone::Exclamacao);
        QVERIFY(aviso.texto.contains(QStringLiteral("Factura nº 10: pasta inacessível")));
        QVERIFY(aviso.texto.contains(QStringLiteral("Factura nº 42/B: pasta inacessível")));
    }

    // The data service takes its layouts folder, copy names and document-management flag from
    // its options, whatever the working context holds, and gives its failures back unshown.
    void opcoesDoChamador()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        QVERIFY(Empresas::LeViasObservacoes());
        // The context is given a folder that does not exist and a flag opposite to the one in the
        // options, so a value taken from the context would make the run fail or leave the
        // hand-over out.
        ctx().sErpsDir = emp.inst.raiz() + QStringLiteral("/nao/existe");
        ctx().bExpPelmora = false;
        Movimentos::OpcoesEmissao o = emp.opcoes();
        o.pastaLayouts = emp.inst.pastaLayouts();
        // The index is the copy number itself, so entry 1 names the first copy.
        o.vias[1] = QStringLiteral("Primeira");
        o.gestaoDocumental = true;
        QStringList entregues;
        o.exportaGestaoDocumental = [&](const Relatorios::Documento&, qint16, const QString& numero) {
            entregues << numero;
            return Resultado::sucesso();
        };
        QString layout;
        // Called directly, without the layer that shows messages: a failure can reach the case
        // only through the value returned.
        OVINTRA_VERIFICA(Movimentos::EmiteDocumentos(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o));
        QCOMPARE(entregues, QStringList{QStringLiteral("10")});
        QCOMPARE(emp.trabalhos.size(), 1);
        QCOMPARE(tituloPdf(emp.trabalhos[0]), titulo(QStringLiteral("10"), QStringLiteral("Primeira")));

        // The same call with nothing but the folder changed, so the failure can only come from the
        // layout not being found there.
        o.pastaLayouts = ctx().sErpsDir;
        const Resultado r = Movimentos::EmiteDocumentos(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o);
        QVERIFY(!r);
        QCOMPARE(r.mensagem, kMensagemLayout);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // One copy on its own: the copy asked for (the working context's copy number left alone),
    // written where the caller says; a missing layout is a reason given back, not a message.
    void umaCopia()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // Done before the options are taken from the context below, since the copy names have to
        // be among them for "Triplicado" to be printed.
        QVERIFY(Empresas::LeViasObservacoes());
        const QString pdf = emp.saida.filePath(QStringLiteral("copia.pdf"));
        const Movimentos::OpcoesEmissao o = JanelasDocumentos::opcoesDoContexto();
        // Different from the copy asked for, so a copy number taken from the context would print
        // "Original" and not "Triplicado".
        ctx().iVia = 1;
        // The key of invoice 42/B and the copy asked for both happen to be 3. Together with "@",
        // the path given decides where the PDF is written, and no mail is involved.
        OVINTRA_VERIFICA(Movimentos::ImprimeDocumento(3, 3, QStringLiteral("Factura"), QStringLiteral("@"), 1,
                                                 QStringLiteral("42/B"), QStringLiteral("Factura"), pdf, o));
        QCOMPARE(ctx().iVia, qint16(1));
        const QString texto = textoPdf(pdf);
        QVERIFY(texto.contains(QStringLiteral("Triplicado")));
        QVERIFY(texto.contains(QStringLiteral("Cliente 3")));
        // Only the layout name differs from the call above.
        const Resultado r = Movimentos::ImprimeDocumento(3, 3, QStringLiteral("outro"), QStringLiteral("@"), 1,
                                                    QStringLiteral("42/B"), QStringLiteral("Factura"), pdf, o);
        QVERIFY(!r);
        QCOMPARE(r.mensagem, kMensagemLayout);
        QVERIFY(prompt.mostrados().isEmpty());
    }

    // The preview output: every copy of every document is rendered and handed over in order,
    // nothing is printed nor handed to document management; a copy that cannot be shown ends
    // the run with the reason.
    void preVisualizacao()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        // Turned on so that a count of zero at the end proves that the preview leaves the
        // hand-over out, and not that the company does not use it.
        ctx().bExpPelmora = true;
        auto o = emp.opcoes();
        int entregues = 0;
        o.exportaGestaoDocumental = [&](const Relatorios::Documento&, qint16, const QString&) {
            ++entregues;
            return Resultado::sucesso();
        };
        QStringList copias;
        std::shared_ptr<Relatorios::Documento> ultima;
        // The document arrives as a shared pointer, so a viewer may keep it after the run has gone
        // on to the next one, as this handler does with the last copy.
        o.mostraCopia = [&](std::shared_ptr<Relatorios::Documento> d, qint16 via, const QString& numero) {
            copias << QStringLiteral("%1:%2").arg(numero).arg(via);
            const QString texto = Relatorios::Exportacao::linhasTexto(*d, 0).join(QLatin1Char(' '));
            // A wrong document is given back as a failure with its text, which ends the run and
            // shows up in the message of the checks below.
            if (!texto.contains(QStringLiteral("Artigo da factura ") + numero))
                return Resultado::falha(QStringLiteral("wrong document: ") + texto);
            // Moved only here, after the text has been read through d.
            ultima = std::move(d);
            return Resultado::sucesso();
        };
        QString layout;
        // Neither a printer nor a mail is used although "@" is passed: with mostraCopia set, the
        // preview takes the place of both.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 2, layout, QStringLiteral("@"), o));
        ctx().bExpPelmora = false;
        QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
        QCOMPARE(copias, (QStringList{"10:1", "10:2", "42/B:1", "42/B:2", "9:1", "9:2"}));
        QVERIFY(emp.trabalhos.isEmpty());
        QCOMPARE(entregues, 0);
        // Still complete after the run has ended and its other data is gone. It is the second copy
        // of invoice 9, the last in text order, hence Duplicado and Cliente 2 below.
        QVERIFY(ultima && ultima->completo());
        const QString texto = Relatorios::Exportacao::linhasTexto(*ultima, 0).join(QLatin1Char(' '));
        QVERIFY2(texto.contains(QStringLiteral("Duplicado")) && texto.contains(QStringLiteral("Cliente 2")),
                 qPrintable(texto));

        copias.clear();
        o.mostraCopia = [&](std::shared_ptr<Relatorios::Documento>, qint16 via, const QString& numero) {
            copias << numero;
            return via == 2 ? Resultado::falha(QStringLiteral("visor fechado")) : Resultado::sucesso();
        };
        QVERIFY(!JanelasDocumentos::EmiteDocumentosComMensagem(1, QString(), kUltimo, 2, layout, QString(), o));
        // The first copy of invoice 10 was shown and the second refused; 42/B and 9 were never
        // reached.
        QCOMPARE(copias, (QStringList{"10", "10"}));
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY2(prompt.ultimoTexto().contains(QString::fromUtf8("Não foi possível mostrar Factura nº 10"))
                     && prompt.ultimoTexto().contains(QStringLiteral("visor fechado")),
                 qPrintable(prompt.ultimoTexto()));
    }

    // The copies of a type: DOC_VIAS when above 0, one when it is empty, 0 or negative; nothing
    // for a type that does not exist.
    void copiasDoTipo_data()
    {
        // A QVariant so that a row can store NULL in the column, which a plain number could not
        // express.
        QTest::addColumn<QVariant>("vias");
        QTest::addColumn<int>("copias");
        QTest::newRow("vazio") << QVariant() << 1;
        QTest::newRow("zero") << QVariant(0) << 1;
        QTest::newRow("negativo") << QVariant(-3) << 1;
        QTest::newRow("tres") << QVariant(3) << 3;
    }
    void copiasDoTipo()
    {
        QFETCH(QVariant, vias);
        QFETCH(int, copias);
        Empresa emp(QStringLiteral("sqlite"));
        // The document types are there as soon as the company is created, so prepara, with its
        // invoices and layout, is not needed.
        OVINTRA_VERIFICA(emp.empresa.estado());
        QSqlDatabase db = emp.empresa.bd();
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_VIAS = ? WHERE DOC_COD = 1"), {vias});
        // Two levels of result: ResultadoDe tells whether the query worked, and the optional
        // inside whether the type exists. That is why the value is reached with two dereferences.
        const ResultadoDe<std::optional<qint16>> r = Movimentos::copiasDoTipo(db, 1);
        OVINTRA_VERIFICA(r);
        QVERIFY(r->has_value());
        QCOMPARE(int(**r), copias);
        // No type has this code. The query still succeeds, and the answer is an empty optional,
        // kept apart from the 1 given for a type without a number of copies.
        const ResultadoDe<std::optional<qint16>> nenhum = Movimentos::copiasDoTipo(db, 987);
        OVINTRA_VERIFICA(nenhum);
        QVERIFY(!nenhum->has_value());
    }

    // The types offered for issuing are those with a layout name, reserved types too, each with
    // the text of the type lists.
    void tiposComLayout()
    {
        Empresa emp(QStringLiteral("sqlite"));
        OVINTRA_VERIFICA(emp.empresa.estado());
        QSqlDatabase db = emp.empresa.bd();
        // Clears every type first, so that those listed can only be the ones set in the next two
        // statements. Run later, it would wipe them out again.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = NULL"));
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = 'Factura' WHERE DOC_COD IN (1, 1002)"));
        // Blanks are not a layout name, so type 2 has to stay out of the list just like those with
        // NULL.
        OVINTRA_EXECUTA(db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = '  ' WHERE DOC_COD = 2"));
        const auto r = Movimentos::tiposComLayout(db);
        OVINTRA_VERIFICA(r);
        QStringList codigos;
        for (const Manutencao::TipoDocumento& t : *r) {
            codigos << QString::number(t.codigo);
            QCOMPARE(t.texto, Manutencao::textoTipo(t.abrv, t.nome));
        }
        QCOMPARE(codigos, (QStringList{"1", "1002"}));
    }

    // The range 8 to 12: by the numbers' value, 8 to 12 in numeric order, on every database
    // kind; as text, nothing (8 sorts after 12).
    void oitoADoze_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("numerica");
        QTest::addColumn<QStringList>("esperados");
        for (const QString& t : testsupport::tiposBD()) {
            // By value 7, 13 and 100 fall outside the range. As text "8" is greater than "12",
            // which makes the range inverted and the list empty.
            QTest::newRow(qPrintable(t + QStringLiteral(" numerica"))) << t << true
                                                                      << QStringList{"8", "9", "10", "11", "12"};
            QTest::newRow(qPrintable(t + QStringLiteral(" texto"))) << t << false << QStringList{};
        }
    }
    void oitoADoze()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, numerica);
        QFETCH(QStringList, esperados);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa emp(tipo);
        testsupport::PromptRoteiro prompt;
        QList<Factura> fs;
        // Shuffled, and with 100 among them, which as text would sort between 10 and 11.
        const QStringList numeros{"12", "7", "10", "13", "8", "11", "9", "100"};
        for (int i = 0; i < numeros.size(); ++i)
            fs << Factura{i + 1, numeros[i], 1, 1};
        OVINTRA_VERIFICA(emp.prepara(fs));
        auto o = emp.opcoes();
        o.ordemNumerica = numerica;
        QStringList vistos;
        // The preview handler takes the place of the printer: the numbers are wanted here, not the
        // PDFs, and with one copy each document appears once.
        o.mostraCopia = [&](std::shared_ptr<Relatorios::Documento>, qint16, const QString& numero) {
            vistos << numero;
            return Resultado::sucesso();
        };
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("8"), QStringLiteral("12"), 1, layout, QString(), o));
        QCOMPARE(prompt.mostrados().size(), 0);
        QCOMPARE(vistos, esperados);
    }

    // The issuing window's e-mail: two copies give one mail with two attachments whose names
    // differ only in the copy name; the type's blanks become underscores in the file names,
    // subject and body. A copy above the fifth has an empty copy name and a file of its own.
    void emailTipoComEspacos()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        testsupport::CorreioFalso correio;
        OVINTRA_VERIFICA(emp.prepara());
        OVINTRA_EXECUTA(emp.empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_NOME = 'Factura Recibo' WHERE DOC_COD = 1"));
        auto o = emp.opcoes();
        // The one option that differs from the run at the end of this case, where the blanks stay.
        o.tipoSemEspacos = true;
        QString layout;
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 2, layout,
                                                  QStringLiteral("@"), o));
        QCOMPARE(correio.mensagens.size(), 1);
        const auto& m = correio.mensagens[0];
        QCOMPARE(m.para, QStringList{QStringLiteral("um@cliente.pt")});
        // The number keeps its own form; the replacement touches the name of the type, "Factura
        // Recibo" becoming "Factura_Recibo".
        QCOMPARE(m.assunto, QString::fromUtf8("Envio de Factura_Recibo nº 10"));
        QCOMPARE(m.texto, QString::fromUtf8("Exmos.Srs.,\r\n\r\nSegue em anexo N/ Factura_Recibo nº 10"));
        QCOMPARE(m.anexos.size(), 2);
        QCOMPARE(QFileInfo(m.anexos[0]).fileName(), QStringLiteral("Factura_Recibo_10_Original.pdf"));
        QCOMPARE(QFileInfo(m.anexos[1]).fileName(), QStringLiteral("Factura_Recibo_10_Duplicado.pdf"));
        QVERIFY(!QFileInfo(m.anexos[0]).absolutePath().startsWith(emp.inst.raiz()));

        correio.mensagens.clear();
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 6, layout,
                                                  QStringLiteral("@"), o));
        QCOMPARE(correio.mensagens.size(), 1);
        QStringList nomes;
        for (const QString& f : correio.mensagens[0].anexos)
            nomes << QFileInfo(f).fileName();
        // Five names exist, so the sixth copy ends in the bare underscore. No suffix is added, as
        // no other file of this mail has that name.
        QCOMPARE(nomes, (QStringList{"Factura_Recibo_10_Original.pdf", "Factura_Recibo_10_Duplicado.pdf",
                                     "Factura_Recibo_10_Triplicado.pdf", "Factura_Recibo_10_Quadruplicado.pdf",
                                     "Factura_Recibo_10_Quintuplicado.pdf", "Factura_Recibo_10_.pdf"}));
        // Entry 5 is the sixth copy: it must not carry on the name of the fifth.
        QVERIFY(!textoPdf(correio.mensagens[0].anexos[5]).contains(QStringLiteral("Quintuplicado")));

        // The printing dialog's form keeps the blanks.
        correio.mensagens.clear();
        // Fresh options, in which tipoSemEspacos was not set.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout,
                                                  QStringLiteral("@"), emp.opcoes()));
        QCOMPARE(correio.mensagens[0].assunto, QString::fromUtf8("Envio de Factura Recibo nº 10"));
    }

    // Another layout named by the caller: used for every copy; with the type's own layout
    // required, a type whose layout file is missing issues nothing, and says so.
    void layoutAlternativo()
    {
        Empresa emp(QStringLiteral("sqlite"));
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(emp.prepara());
        QVERIFY(QFile::copy(emp.inst.pastaLayouts() + QStringLiteral("/factura.rpx"),
                            emp.inst.pastaLayouts() + QStringLiteral("/recibo.rpx")));
        // The type's own file does not exist while the one named by the caller does, which
        // separates the two rules tested below.
        OVINTRA_EXECUTA(emp.empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = 'Desaparecido' WHERE DOC_COD = 1"));
        auto o = emp.opcoes();
        QString layout = QStringLiteral("recibo.rpx");
        // The caller's name is enough here: the type has a layout name, and by default its file
        // does not have to exist.
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o));
        QCOMPARE(emp.trabalhos.size(), 1);

        o.exigeLayoutDoTipo = true;
        // The same call as before with the requirement on. The job count stays at 1 because the
        // check comes before anything is printed.
        QVERIFY(!JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o));
        QCOMPARE(prompt.ultimoTexto(), kMensagemLayout);
        QCOMPARE(emp.trabalhos.size(), 1);

        // With the type's own file found again the requirement is met, and the layout named by the
        // caller prints the second job.
        OVINTRA_EXECUTA(emp.empresa.bd(), QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = 'Factura' WHERE DOC_COD = 1"));
        QVERIFY(JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o));
        QCOMPARE(emp.trabalhos.size(), 2);
        // The next failure has the same text as the earlier one; without this, ultimoTexto would
        // satisfy the check even if no new message had been shown.
        prompt.limpa();
        layout = QStringLiteral("outro.rpx");
        // Now the type's file exists and the caller's does not. The run is refused and does not
        // fall back on the type's layout.
        QVERIFY(!JanelasDocumentos::EmiteDocumentosComMensagem(1, QStringLiteral("10"), QStringLiteral("10"), 1, layout, QString(), o));
        QCOMPARE(prompt.ultimoTexto(), kMensagemLayout);
        QCOMPARE(emp.trabalhos.size(), 2);
    }

    void nomesEFormatos()
    {
        // Accents and blanks stay; only the "/" is replaced.
        QCOMPARE(Movimentos::nomeFicheiroSeguro(QStringLiteral("Nota de Crédito_42/B_Original")),
                 QString::fromUtf8("Nota de Crédito_42_B_Original"));
        // Each refused character becomes one underscore, so the length does not change: the first
        // dot, both kinds of slash, the colon, the asterisk and the question mark. The other dots
        // are kept.
        QCOMPARE(Movimentos::nomeFicheiroSeguro(QStringLiteral("../..\\x:y*?")), QStringLiteral("_._.._x_y__"));
        // An empty name still gives one character, so a file always has a name.
        QCOMPARE(Movimentos::nomeFicheiroSeguro(QString()), QStringLiteral("_"));
        // The value is that of the digits at the start: "15A" gives 15, and "A15", which starts
        // with a letter, gives 0.
        QCOMPARE(ModBD::valorNumerico(QStringLiteral("15A")), qint64(15));
        QCOMPARE(ModBD::valorNumerico(QStringLiteral("A15")), qint64(0));
        QCOMPARE(ModBD::valorNumerico(QStringLiteral("2026000001F")), qint64(2026000001));

        QTemporaryDir d;
        QDir(d.path()).mkpath(QStringLiteral("Erps"));
        const QString erps = d.path() + QStringLiteral("/Erps");
        // An empty file is enough, because ficheiroLayout looks for the file and does not read it.
        QFile f(erps + QStringLiteral("/factura.rpx"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        // Placed beside the layouts folder and not in it, so the checks that name it below get an
        // empty answer for a file that does exist.
        QFile fora(d.path() + QStringLiteral("/fora.rpx"));
        QVERIFY(fora.open(QIODevice::WriteOnly));
        fora.close();
        QCOMPARE(Movimentos::ficheiroLayout(erps, QStringLiteral("Factura")), erps + QStringLiteral("/factura.rpx"));
        // Backslashes separate folders on every platform, as layout names may come in the Windows
        // form.
        QCOMPARE(Movimentos::ficheiroLayout(erps, QStringLiteral("..\\Erps\\factura.rpx")),
                 erps + QStringLiteral("/factura.rpx"));
        QCOMPARE(Movimentos::ficheiroLayout(erps, QStringLiteral("../fora")), QString());
        // An absolute path is no way round the folder either: the answer is empty, not the file it
        // points to.
        QCOMPARE(Movimentos::ficheiroLayout(erps, d.path() + QStringLiteral("/fora.rpx")), QString());
        // Names without a file part, ".." here and a blank next, give an empty answer and not the
        // folder itself.
        QCOMPARE(Movimentos::ficheiroLayout(erps, QStringLiteral("..")), QString());
        QCOMPARE(Movimentos::ficheiroLayout(erps, QStringLiteral(" ")), QString());
    }
};

OVINTRA_SUITE(TstImprimeDocumentos)

} // namespace tst_imprimedocumentos
#include "tst_imprimedocumentos.moc"
