// Every print that shows a third party's address shows its lines trimmed: the postal line the
// third party's record keeps in fixed columns (" 1000-001 Mirandela", six blanks before a
// locality without a postal code), which a document, a receipt and a fee document copy into their
// header as they stand, prints "1000-001 Mirandela" and "Mirandela". Each print kind, with an
// address with and without a postal code, each printed line that shows the locality compared
// whole: a document through its type's layout and through a layout of its own statement (which
// reads the third party's row through the script too), a receipt, a fee document, the document
// preview, a bill, the address labels, the complete and the simple listing of third parties and
// an external listing. What is stored keeps the record's form. On SQLite and MariaDB, both key
// forms. OVINTRA_USES_MARIADB
#include "RecibosTeste.h"
#include "base/LinhaPostal.h"
#include "base/ModMain.h"
#include "data/documentos/Avencas.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "data/documentos/Movimento.h"
#include "data/documentos/PreVisualizacao.h"
#include "data/documentos/TerceiroMovimento.h"
#include "data/letras/ImpressaoLetra.h"
#include "data/letras/Letras.h"
#include "data/listagens/Etiquetas.h"
#include "data/listagens/ListagemTerceiros.h"
#include "data/listagens/ListagensExternas.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "support/BaseDados.h"
#include "support/DadosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/Ficheiros.h"
#include "support/ListagensTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace tst_moradasimpressas {

namespace {

// Each data row opens a test company, saves one customer whose postal line is stored with leading
// blanks, and produces one kind of print from it. Whatever the kind, the print is reduced to a
// list of text lines in linhas, read from the drawn commands or, for the bill, from its PDF. The
// end of the test picks the lines that hold the locality and compares each whole with esperada,
// which some cases first adapt to their own layout. The stored form is checked before printing and
// again after it, so the trimming has to happen in the print.
const QString kLocalidade = QStringLiteral("Mirandela");
const QDate kData(2024, 3, 10);

// Goes through the data table as an int and is cast back for the switch. A new value needs a row
// in impressoes to run at all, and a case that fills linhas, or the check for lines with the
// locality fails.
enum Impressao {
    Venda,
    DocumentoFormatoProprio,
    Recibo,
    DocumentoAvenca,
    PreVisualizacaoVenda,
    Letra,
    Etiquetas,
    ListagemCompleta,
    ListagemSimples,
    ListagemExterna
};

// A layout of its own statement over the document's header and its third party, with the
// third party's postal line through the script as well.
const char* const kFormatoProprio = R"(<relatorio nome="Proprio">
  <dados><sql>SELECT h.NOME_CLIENTE_S, h.ENDERECO2_CLIENTE_S, t.MORADA3TER FROM vrelcabstk h
    LEFT JOIN vrelter t ON t.TIPOTER = h.TIPTER_S AND t.CODTER = h.NRCLI_S WHERE h.CHAVE_CABECALHO = :chave</sql></dados>
  <seccao tipo="Detalhe" altura="900">
    <campo nome="FEndereco2" campo="ENDERECO2_CLIENTE_S" x="0" y="0" largura="5000" altura="250"/>
    <campo nome="FMorada3" campo="MORADA3TER" x="0" y="300" largura="5000" altura="250"/>
    <campo nome="FMor3" script="CampoX" chave="MOR3" x="0" y="600" largura="5000" altura="250"/>
  </seccao>
</relatorio>)";

// A bill's layout: the third party's postal line of its rows and through the script, between
// brackets, so that its PDF's text shows the blanks before it.
const char* const kFormatoLetra = R"(<relatorio nome="Letra">
  <seccao tipo="Detalhe" altura="600">
    <campo nome="FMorada3" campo="MORADA3TER" texto="[%1]" x="0" y="0" largura="5000" altura="250"/>
    <campo nome="FMor3" script="CampoX" chave="MOR3" texto="[%1]" x="0" y="300" largura="5000" altura="250"/>
  </seccao>
</relatorio>)";

// An external listing over the third parties of the type.
const char* const kFormatoExterno = R"(<relatorio nome="Moradas">
  <dados><sql>SELECT vrelter.NOMETER, vrelter.MORADA1TER, vrelter.MORADA3TER FROM vrelter
    WHERE vrelter.TIPOTER = :tipoter ORDER BY vrelter.CODTER</sql></dados>
  <seccao tipo="Detalhe" altura="600">
    <campo nome="FMorada1" campo="MORADA1TER" x="0" y="0" largura="5000" altura="250"/>
    <campo nome="FMorada3" campo="MORADA3TER" x="0" y="300" largura="5000" altura="250"/>
  </seccao>
</relatorio>)";

// QFile::copy does not write over an existing file, so this returns false when the folder already
// has the layout. Each case that needs a shipped layout calls it once.
bool copiaFormato(const QString& nome, const QString& pasta)
{
    return QFile::copy(qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/layouts/") + nome,
                       pasta + QLatin1Char('/') + nome);
}

// Every line of every text the print drew.
QStringList linhasDe(const Relatorios::Documento& d)
{
    // One drawn text can hold several lines, so each is split at its line breaks and an address
    // block gives its postal line on its own. Blanks are left as they are, since they are what the
    // test looks for.
    QStringList r;
    for (int p = 0; p < d.paginas(); ++p)
        for (const Relatorios::Comando& c : d.pagina(p).comandos)
            if (c.tipo == Relatorios::Comando::Texto)
                r << d.textoFinal(c).split(QLatin1Char('\n'));
    return r;
}

// Runs pdftotext with its output sent to standard output. If the tool is missing or fails to
// start, the result is a single empty line, which the caller sees as a print without the locality
// and fails.
QStringList linhasPdf(const QString& ficheiro)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), ficheiro, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// A sale of the model's invoice type to customer 1, its header's address copied from the
// customer's record as the document editor copies it (Movimentos::leTerceiroMovimento).
QVariant gravaVenda(QSqlDatabase db, bool guid)
{
    // Two levels to test: the outer one is false when the read fails, the inner one when there is
    // no such customer.
    const auto t = Movimentos::leTerceiroMovimento(db, QStringLiteral("CLI"), 1);
    if (!t || !*t) {
        // qFail records the failure but does not leave the function, so a null key is returned and
        // the caller stops on it.
        QTest::qFail("the customer cannot be read", __FILE__, __LINE__);
        return {};
    }
    Movimentos::DocumentoMovimento d;
    d.iTipoDoc = testerec::kFactura;
    d.iTipoMov = 1;
    Movimentos::CabecalhoMovimento& c = d.cabecalho;
    c.sNumero = QStringLiteral("1");   // numbered by the save as its type numbers
    c.dData = kData;
    c.sTipoTer = QStringLiteral("CLI");
    c.lCodTer = 1;
    c.sNome = (*t)->sNome;
    // The names shift by one between the record and the header: the first address line goes to
    // sMorada, the second to sEndereco1 and the third, the postal one, to sEndereco2. That is why
    // the test looks for the postal line in ENDERECO2_CLIENTE_S.
    c.sMorada = (*t)->sMorada1;
    c.sEndereco1 = (*t)->sMorada2;
    c.sEndereco2 = (*t)->sMorada3;
    c.iMoeda = 1;
    c.vCambio = 1.0;
    c.iArmazem = 1;
    Movimentos::LinhaMovimento l;
    l.celulas[Movimentos::ColCodigo] = QStringLiteral("A1");
    l.celulas[Movimentos::ColDescricao] = QStringLiteral("Artigo um");
    l.celulas[Movimentos::ColQuantidade] = 1;
    l.celulas[Movimentos::ColPreco] = 100.0;
    l.celulas[Movimentos::ColIva] = 23.0;
    d.linhas().defineLinhas({l, Movimentos::LinhaMovimento{}});
    Movimentos::ContextoGravacao ctx;
    ctx.bChavesGuid = guid;
    ctx.iCodUtil = 1;
    // Answers yes to whatever the save asks, so that it runs through without a user.
    ctx.pergunta = [](const Prompt::Mensagem&) { return true; };
    const Movimentos::ResultadoGravacaoMovimento r = Movimentos::gravaMovimento(db, d, ctx);
    if (!r) {
        QTest::qFail(qPrintable(QStringLiteral("the sale: ") + r.texto()), __FILE__, __LINE__);
        return {};
    }
    // Nothing above sets the key; the save leaves it in the document.
    return d.vChave;
}

// The copy of a stored document through a layout, as the issuing windows print it.
std::shared_ptr<Relatorios::Documento> copiaDe(const QVariant& chave, int tipoDoc, const QString& layout, const QString& pasta)
{
    // Takes the print instead of showing it: the callback moves the document into a local variable
    // and reports success. The variable is captured by reference, so the callback must not be
    // called after this function returns. The result is null when the callback was never called,
    // and the caller has to check for that.
    Movimentos::OpcoesEmissao o;
    o.pastaLayouts = pasta;
    std::shared_ptr<Relatorios::Documento> copia;
    o.mostraCopia = [&copia](std::shared_ptr<Relatorios::Documento> d, qint16, const QString&) {
        copia = std::move(d);
        return Resultado::sucesso();
    };
    const Resultado r = Movimentos::ImprimeDocumento(chave, 1, layout, QString(), qint16(tipoDoc), QString(), QString(), QString(), o);
    // The failure is recorded here with its message, and the function still returns what it has,
    // normally a null pointer.
    if (!r)
        QTest::qFail(qPrintable(r.mensagem), __FILE__, __LINE__);
    return copia;
}

} // namespace

class TstMoradasImpressas : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, a failed one included, so a row that stopped
    // halfway does not leave its shared connections to the next.
    void cleanup() { testsupport::fechaLigacoesPartilhadas(); }

    void moradasAparadas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<bool>("guid");
        QTest::addColumn<int>("impressao");
        QTest::addColumn<bool>("comCodigo");
        const struct {
            Impressao impressao;
            const char* nome;
        } impressoes[] = {{Venda, "documento"},
                          {DocumentoFormatoProprio, "documento com formato de instrução própria"},
                          {Recibo, "recibo"},
                          {DocumentoAvenca, "documento de avença"},
                          {PreVisualizacaoVenda, "pré-visualização"},
                          {Letra, "letra"},
                          {Etiquetas, "etiquetas"},
                          {ListagemCompleta, "listagem completa de terceiros"},
                          {ListagemSimples, "listagem simples de terceiros"},
                          {ListagemExterna, "listagem externa"}};
        // Ten prints, two key forms and an address with or without a postal code give 40 rows for
        // each database type.
        for (const QString& tipo : testsupport::tiposBD())
            for (const bool guid : {false, true})
                for (const auto& i : impressoes)
                    for (const bool comCodigo : {true, false})
                        QTest::addRow("%s%s %s %s", qPrintable(tipo), guid ? " guid" : "", i.nome,
                                      comCodigo ? "com código postal" : "sem código postal")
                            << tipo << guid << int(i.impressao) << comCodigo;
    }
    void moradasAparadas()
    {
        QFETCH(QString, tipo);
        QFETCH(bool, guid);
        QFETCH(int, impressao);
        QFETCH(bool, comCodigo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo, guid);
        QVERIFY(empresa.aberta());
        QSqlDatabase db = empresa.bd();
        ModMain::ctx().iCodUtil = 1;
        const QString pasta = empresa.instalacao().pastaLayouts();
        // The article named by the line of gravaVenda and by the customer's fee, so it has to
        // exist before either document is made.
        Artigos::Artigo a = testsupport::artigo(QStringLiteral("A1"), QStringLiteral("Artigo um"));
        a.iva = 23;
        QVERIFY(testsupport::gravaArtigo(db, a));

        // The customer as its record stores it, and the line it prints.
        Terceiros::Ficha f = testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"));
        f.morada1 = QStringLiteral("Rua do Ouro, 10");
        f.morada2 = QString::fromUtf8("2.º Esq.");
        // The pair 1000 and 1 is the code printed as 1000-001, the second part filled to three
        // digits. The pair 0 and -1 is how the record says that there is no code.
        f.postal1 = comCodigo ? 1000 : 0;
        f.postal2 = comCodigo ? 1 : -1;
        f.localidade = kLocalidade;
        f.condicoes = 2;
        // Only the fee print needs a fee on the record. Its monthly period has to agree with the
        // one asked for in the fee run below, which would otherwise find nothing to issue.
        if (impressao == DocumentoAvenca) {
            f.avenca.linha = true;
            f.avenca.periodo = Avencas::Mensal;
            f.avenca.valor = 10;
            f.avenca.artigo = QStringLiteral("A1");
        }
        QVERIFY(testsupport::gravaTerceiro(db, f));
        const QString guardada = LinhaPostal::codifica(f.postal1, f.postal2, kLocalidade);
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 1")).toString(),
                 guardada);
        // The premise of the whole test: if the stored line had no blank in front, a print that
        // does not trim would pass as well.
        QVERIFY(guardada.startsWith(QLatin1Char(' ')));
        // Written out by hand and not obtained by trimming the stored line, so the expectation
        // does not depend on the code under test. It is not const because the bill and the simple
        // listing change it to fit their layouts.
        QString esperada = comCodigo ? QStringLiteral("1000-001 ") + kLocalidade : kLocalidade;

        QStringList linhas;
        // The QVERIFY in here leaves only the lambda, not the test. With a null document linhas
        // stays empty and the test goes on, so code after the call cannot take the document for
        // granted.
        const auto documento = [&](const std::shared_ptr<Relatorios::Documento>& d) {
            QVERIFY(d);
            linhas = linhasDe(*d);
        };
        switch (Impressao(impressao)) {
        case Venda:
        case DocumentoFormatoProprio:
        case PreVisualizacaoVenda: {
            const QVariant chave = gravaVenda(db, guid);
            QVERIFY(!chave.isNull());
            // The header must hold the postal line untrimmed. If the copy into the header had
            // already trimmed it, the print would prove nothing.
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ENDERECO2_CLIENTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})
                         .toString(),
                     guardada);
            QVERIFY(copiaFormato(QStringLiteral("factura.rpx"), pasta));
            if (impressao == Venda) {
                const std::shared_ptr<Relatorios::Documento> d = copiaDe(chave, testerec::kFactura, QStringLiteral("Factura"), pasta);
                documento(d);
                // The page as a user sees it.
                if (const QString fotos = qEnvironmentVariable("OVINTRA_SHOTS_DIR"); !fotos.isEmpty() && d)
                    Relatorios::Exportacao::pdf(*d, QDir(fotos).filePath(QStringLiteral("factura-morada-%1.pdf")
                                                                             .arg(comCodigo ? QStringLiteral("com-codigo") : QStringLiteral("sem-codigo"))));
            } else if (impressao == DocumentoFormatoProprio) {
                // This layout shows the locality three times: from the header, from the joined
                // third party's row and through the script. All three have to come out trimmed, as
                // each line with the locality is compared. The file is proprio.rpx and is asked
                // for as Proprio, so the lookup must not depend on letter case.
                QVERIFY(testsupport::escreveFicheiro(pasta + QStringLiteral("/proprio.rpx"), kFormatoProprio));
                documento(copiaDe(chave, testerec::kFactura, QStringLiteral("Proprio"), pasta));
            } else {
                Movimentos::PedidoPreVisualizacao p;
                // The preview is asked for by current-account type, which is the document type
                // plus 1000: type 1 is 1001.
                p.tipoDocCco = 1000 + testerec::kFactura;
                // Read back from the header because the save gives the number, and the one set in
                // gravaVenda need not be the one stored.
                p.numero = testsupport::valor(db, QStringLiteral("SELECT NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}).toString();
                p.pastaLayouts = pasta;
                const ResultadoDe<Movimentos::PreVisualizacao> v = Movimentos::preVisualiza(db, p);
                OVINTRA_VERIFICA(v);
                documento(v->documento);
            }
            break;
        }
        case Recibo: {
            // A receipt needs something to settle, so a document of 100 is saved first and read
            // back as the customer's one pending item. The count is checked before first() is
            // used, which an empty list would not allow.
            testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
            const ResultadoDe<QList<Recibos::ItemPendente>> itens = Recibos::lePendentes(db, QStringLiteral("CLI"), 1);
            OVINTRA_VERIFICA(itens);
            QCOMPARE(itens->size(), 1);
            Recibos::ReciboAGravar r = testerec::recibo(1, {Recibos::linhaDeItem(itens->first())});
            // The key form has to be set before the save, which then leaves the receipt's key in
            // r.vChave.
            r.bChavesGuid = guid;
            OVINTRA_VERIFICA(Recibos::gravaRecibo(db, QSqlDatabase(), r));
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ENDERECO2_CLIENTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {r.vChave})
                         .toString(),
                     guardada);
            QVERIFY(copiaFormato(QStringLiteral("recibo.rpx"), pasta));
            documento(copiaDe(r.vChave, testerec::kRecibo, QStringLiteral("Recibo"), pasta));
            break;
        }
        case DocumentoAvenca: {
            Avencas::Escolhas e;
            e.dData = kData;
            e.iTipoAvenca = Avencas::Mensal;
            e.iTipoDoc = testerec::kFactura;
            e.sTipoTer = QStringLiteral("CLI");
            // The range starts and ends at customer 1, so the run has to give exactly one
            // document. Its count is checked before front(), which is undefined on an empty
            // result.
            e.lDoCliente = 1;
            e.lAoCliente = 1;
            Avencas::Contexto c;
            c.iCodUtil = 1;
            c.bChavesGuid = guid;
            const Avencas::ResultadoGeracao g = Avencas::gera(db, e, c);
            OVINTRA_VERIFICA(g);
            QCOMPARE(g.documentos.size(), std::size_t(1));
            const QVariant chave = g.documentos.front().vChave;
            QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT ENDERECO2_CLIENTE_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave})
                         .toString(),
                     guardada);
            QVERIFY(copiaFormato(QStringLiteral("factura.rpx"), pasta));
            documento(copiaDe(chave, testerec::kFactura, QStringLiteral("Factura"), pasta));
            break;
        }
        case Letra: {
            OVINTRA_VERIFICA(Letras::garanteTiposLetra(db));
            testerec::gravaDocumento(db, testerec::kFactura, QStringLiteral("CLI"), 1, 100);
            Letras::Letra l;
            l.sNumero = QStringLiteral("L1");
            l.dData = QDate(2024, 4, 15);
            l.dVencimento = QDate(2024, 7, 15);
            l.sTipoTer = QStringLiteral("CLI");
            l.lCodTer = 1;
            const auto pendentes = Letras::pendentesLetra(db, QStringLiteral("C"), 1, {});
            OVINTRA_VERIFICA(pendentes);
            // The bill takes in every pending item of the customer, and its value is worked out
            // from those lines afterwards, so that the two agree when it is saved.
            for (const Letras::PendenteLetra& p : *pendentes)
                l.linhas << Letras::linhaDePendente(p);
            l.dblValor = Letras::valorLetra(l.linhas);
            Letras::ContextoLetra c;
            c.bChavesGuid = guid;
            // A fixed day between the bill's date and its due date, so the result does not depend
            // on the day the test runs.
            c.dHoje = QDate(2024, 4, 20);
            OVINTRA_VERIFICA(Letras::gravaLetra(db, l, c));
            QVERIFY(testsupport::escreveFicheiro(pasta + QStringLiteral("/letra.rpx"), kFormatoLetra));
            // The folder is deleted with this object, so it has to live until the PDF has been
            // read.
            QTemporaryDir saida;
            Letras::PedidoImpressaoLetra p;
            p.vChave = l.vChave;
            p.dblValor = l.dblValor;
            p.sLayout = QStringLiteral("letra");
            p.sPastaLayouts = pasta;
            const QString pdf = saida.filePath(QStringLiteral("letra.pdf"));
            // Gives the print a printer that writes to a file, so no real printer is needed. The
            // bill hands back only how many were printed, not a document, which is why its text is
            // read from the PDF.
            p.criaImpressora = [&pdf](const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> {
                auto pr = std::make_unique<QPrinter>(QPrinter::HighResolution);
                pr->setOutputFormat(QPrinter::PdfFormat);
                pr->setOutputFileName(pdf);
                return pr;
            };
            const ResultadoDe<int> feitas = Letras::imprimeLetra(db, p);
            OVINTRA_VERIFICA(feitas);
            QCOMPARE(*feitas, 1);
            linhas = linhasPdf(pdf);
            // The layout puts each value between brackets, so the line expected is [1000-001
            // Mirandela]. A blank left in front would show after the opening bracket, where text
            // extraction cannot drop it as a margin.
            esperada = QLatin1Char('[') + esperada + QLatin1Char(']');
            break;
        }
        case Etiquetas: {
            Listagens::FiltroEtiquetas e;
            e.tipo = QStringLiteral("CLI");
            e.fonte = QStringLiteral("Courier New");
            documento(listagensteste::corre(Listagens::relatorioEtiquetas(db, e)));
            // The label: the name and the three lines, each as it prints.
            QVERIFY2(linhas.join(QLatin1Char('|')).contains(QString::fromUtf8("Cliente Um|Rua do Ouro, 10|2.º Esq.|") + esperada),
                     qPrintable(linhas.join(QLatin1Char('|'))));
            break;
        }
        case ListagemCompleta:
        case ListagemSimples: {
            Listagens::FiltroTerceiros t;
            t.tipo = QStringLiteral("CLI");
            // The complete listing is compared as it stands; only the simple one pads its cells
            // and needs the longer expectation below.
            if (impressao == ListagemCompleta) {
                documento(listagensteste::corre(Listagens::relatorioTerceiros(db, t)));
                break;
            }
            // The locality's column alone: the cell as wide as the longest stored line and a blank.
            t.colunas = {};
            t.colunas[int(Listagens::ColunaTerceiro::Endereco3)] = true;
            documento(listagensteste::corre(Listagens::relatorioTerceirosS(db, t)));
            // The width comes from the stored line, although the printed one is shorter. With a
            // postal code, 19 characters are stored and 18 expected, so 19 + 1 - 18 adds two
            // blanks and the cell has 20.
            esperada += QString(guardada.size() + 1 - esperada.size(), QLatin1Char(' '));
            break;
        }
        case ListagemExterna: {
            QTemporaryDir externas;
            QVERIFY(testsupport::escreveFicheiro(externas.filePath(QStringLiteral("moradas.rpx")), kFormatoExterno));
            Listagens::LimitesListagem l;
            l.tipo = QStringLiteral("CLI");
            // The layout's statement uses only the third party's type, so these dates do not
            // narrow what it lists.
            l.de = QDate(2024, 1, 1);
            l.ate = QDate(2024, 12, 31);
            documento(listagensteste::corre(Listagens::relatorioExterno(db, externas.path(), QStringLiteral("moradas"), l, {})));
            break;
        }
        }

        // Lines are picked by containing the locality, not by being equal to the expected one, so
        // that an untrimmed line is also picked and then fails.
        QStringList comLocalidade;
        for (const QString& l : std::as_const(linhas))
            if (l.contains(kLocalidade))
                comLocalidade << l;
        // Without this, a print that came out empty or lost the address would pass, as the loop
        // below would have nothing to compare. The message shows all the lines that were read.
        QVERIFY2(!comLocalidade.isEmpty(), qPrintable(linhas.join(QLatin1Char('|'))));
        for (const QString& l : std::as_const(comLocalidade))
            QCOMPARE(l, esperada);
        // Printed, not stored: the record keeps its form.
        QCOMPARE(testsupport::valor(db, QStringLiteral("SELECT MORADA3TER FROM vrelter WHERE TIPOTER = 'CLI' AND CODTER = 1")).toString(),
                 guardada);
    }
};

OVINTRA_SUITE(TstMoradasImpressas)

} // namespace tst_moradasimpressas
#include "tst_moradasimpressas.moc"
