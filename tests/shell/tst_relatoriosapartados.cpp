// Every report the program's windows make, as the catalogue holds them: each listing window is
// opened over a company whose documents and current-account movements carry the largest amounts
// the program takes, and "Ver" runs its report with the window's own filters. On every page no
// two texts on one line, one of them a figure, touch or overlap, and pdftotext -layout reads
// every figure of its PDF as a word of its own.
// OVINTRA_USES_MARIADB
#include "base/ModMain.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "support/ContasTeste.h"
#include "support/DiariosTeste.h"
#include "support/ExtractoTeste.h"
#include "support/EmpresaTeste.h"
#include "support/EncomendasTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "support/TextosApartados.h"
#include "windows/JanelaRelatorio.h"
#include "windows/listagens/JanelaListagem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tst_relatoriosapartados {

namespace {

constexpr double kMaior = 999999999999.99;

// Documents of every kind of the journals and a party's movements, at the largest amounts,
// rates of one to three digits beside their VAT, and a credit note and receipts as large;
// stock documents whose lines take the largest price at a quantity of one and a quantity of
// eight whole digits and three decimals (their value within the largest amount); an article
// whose prices and cost are the largest.
bool preparaMaiores(QSqlDatabase db)
{
    using namespace diariosteste;
    if (!tipos(db) || !contasteste::preparaBase(db))
        return false;
    QList<Balde> baldes;
    for (const double tx : {6.0, 23.0, 100.0, 13.0, 0.0, 6.0, 23.0, 100.0, 13.0})
        baldes << Balde{kMaior, tx, kMaior};
    const CabDiario cs[] = {
        {1, 901, "999999999", 2, kMaior, kMaior, baldes, 1.0, 0, kMaior, kMaior, 1, 999999999,
         "Cliente de nome muito comprido que enche a coluna toda"},
        {2, 901, "2", 3, 1164686688.79, 1164686688.79, {{1164686688.79, 6, 69881201.33}}},
        {3, 902, "1", 4, 998765432054.26, 998765432054.26, {{998765432054.26, 23, 229716049372.48}}},
        {4, 903, "1", 5, 0, kMaior, {{0, 23, 0}}, 1.0, 0, kMaior, kMaior},
        {5, 905, "1", 6, kMaior, kMaior, {{kMaior, 23, kMaior}}},
    };
    for (const CabDiario& c : cs)
        if (!cabecalho(db, c))
            return false;
    // A salesperson on every document, at a commission of the whole of its base; the receipt
    // withholds the largest amount.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET NRVEND_S = 1, COMV_S = 100, TOTINC_TD = ILIQ_TD"))
        || !testsupport::executa(db, QStringLiteral("UPDATE vrelcabstk SET ValRet = ? WHERE CHAVE_CABECALHO = 4"), {kMaior}))
        return false;
    if (!contasteste::gravaParte(db, {QStringLiteral("CLI"), 1, QStringLiteral("Cliente com o nome mais comprido que a coluna leva"), 1, 1, 1, 1, 7}))
        return false;
    // A retainer of the customer at the largest amount.
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vrelave (Ave_Tipoter, Ave_Codter, Ave_Codart, Ave_Tipo, Ave_Dia, "
                                                 "Ave_Valor) VALUES ('CLI', 1, 'MAIOR', 3, 1, ?)"),
                              {kMaior}))
        return false;
    // A price of the customer for the article, at the largest amount.
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreldte (DTE_TIPO, DTE_COD, DTE_FAM, DTE_ART, DTE_PRECO) "
                                                 "VALUES ('CLI', 1, 0, 'MAIOR', ?)"),
                              {kMaior}))
        return false;
    const QString cli = QStringLiteral("CLI");
    const contasteste::Mov ms[] = {
        {1, cli, 1, QDate(2026, 2, 1), contasteste::kFt, QStringLiteral("999999999"), 0, kMaior},
        {2, cli, 1, QDate(2026, 3, 5), contasteste::kFt, QStringLiteral("999999998"), 0, 999999999999.90},
        {3, cli, 1, QDate(2026, 3, 10), contasteste::kRe, QStringLiteral("999999997"), 1, 998765432054.26},
    };
    for (const contasteste::Mov& m : ms)
        if (!contasteste::insere(db, m))
            return false;
    // Receipts go on the recapitulative map.
    if (!testsupport::executa(db, QStringLiteral("UPDATE vreldoccco SET DESCR_MR = 'S' WHERE DESCR_COD = ?"), {contasteste::kRe}))
        return false;
    if (!extractoteste::preparaExt(db, {{11, 801, QDate(2026, 3, 2)}, {12, 802, QDate(2026, 3, 9)}},
                                   {{11, "A1", 1, kMaior}, {11, "B2", 99999999.999, 9999.99}, {12, "A1", 1, kMaior},
                                    {12, "B2", 99999999.999, 9999.99}, {11, "MAIOR", 1, kMaior}}))
        return false;
    // A customer's order of the article at the largest price.
    const encomendasteste::Cab enc{21, 909, "999999999", QDate(2026, 3, 3), "CLI", 1, "Cliente Um", 0, QDate(2026, 3, 4), 1};
    if (!testsupport::executa(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_TIPO2, DOC_ABRV, DOC_NOME, "
                                                 "DOC_NUM, DOC_AUTONUM, DOC_MOVCCO) VALUES (909, 'N', 'E', 'ENC', "
                                                 "'Encomenda', 0, 'N', 0)"))
        || !encomendasteste::cabecalho(db, enc)
        || !encomendasteste::linha(db, {21, 1, "MAIOR", "Artigo de preços no maior valor", 1, kMaior}, enc)
        || !encomendasteste::linha(db, {21, 2, "B2", "Artigo na maior quantidade", 99999999.999, 9999.99}, enc))
        return false;
    // Another order, of the article at the largest price, still to deliver.
    const encomendasteste::Cab pendente{22, 909, "999999998", QDate(2026, 3, 4), "CLI", 1, "Cliente Um", 0,
                                        QDate(2026, 3, 20), 1};
    if (!encomendasteste::cabecalho(db, pendente)
        || !encomendasteste::linha(db, {22, 1, "MAIOR", "Artigo de preços no maior valor", 1, kMaior}, pendente))
        return false;
    // Their delivery on the largest invoice.
    const encomendasteste::Cab ft{1, 901, "999999999", QDate(2026, 3, 2), "CLI", 1, "Cliente Um", 0, QVariant(), 1};
    if (!encomendasteste::linha(db, {1, 1, "MAIOR", "Artigo de preços no maior valor", 1, kMaior, 0, 0, "999999999", 909},
                                ft)
        || !encomendasteste::linha(db, {1, 2, "B2", "Artigo na maior quantidade", 99999999.999, 9999.99, 0, 0, "999999999",
                                        909},
                                   ft))
        return false;
    Artigos::Artigo a = testsupport::artigo(QStringLiteral("MAIOR"), QStringLiteral("Artigo de preços no maior valor"));
    a.precos = {kMaior, kMaior, kMaior};
    a.custoFixo = kMaior;
    a.iva = 23;
    a.stockMinimo = a.stockReposicao = 99999999.999;
    return testsupport::gravaArtigo(db, a);
}

// The filters a user sets where a window's own ones leave the fixture's figures out: the period
// from the start of the year to the working date, where a window's own period starts at the
// working date past the documents, and the kind of list that prints amounts.
void filtrosDoUtilizador(QWidget& w, const QString& janela)
{
    static const QStringList dePeriodo = {
        QStringLiteral("FrmAnCV"),     QStringLiteral("FrmAnalise"),   QStringLiteral("FrmDArt"),
        QStringLiteral("FrmDVend"),    QStringLiteral("FrmDVendArt"),  QStringLiteral("FrmDiaMov"),
        QStringLiteral("FrmInv"),      QStringLiteral("FrmMarLu"),     QStringLiteral("FrmMapRec"),
        QStringLiteral("FrmMapRet"),   QStringLiteral("FrmEncConsulta"), QStringLiteral("FrmListDesc"),
        QStringLiteral("FrmListEntDev")};
    // The third parties' listing prints figures in its list of retainers.
    if (janela == QLatin1String("FrmListTerc"))
        if (auto* tipo = w.findChild<QComboBox*>(QStringLiteral("CmbTipo")))
            tipo->setCurrentIndex(2);
    // The discounts' listing prints the agreed prices in its list by article.
    if (janela == QLatin1String("FrmListDesc"))
        if (auto* de = w.findChild<QComboBox*>(QStringLiteral("CmbListDe")))
            de->setCurrentIndex(2);
    // The price list prints the prices the user ticks: all three.
    if (janela == QLatin1String("FrmPreco"))
        for (int i = 0; i < 3; ++i)
            if (auto* p = w.findChild<QCheckBox*>(QStringLiteral("CKP(%1)").arg(i)))
                p->setChecked(true);
    // The margins' period is in two date boxes of their own.
    if (janela == QLatin1String("FrmMarLu")) {
        if (auto* de = w.findChild<QDateEdit*>(QStringLiteral("TxtData(0)")))
            de->setDate(QDate(2026, 1, 1));
        if (auto* a = w.findChild<QDateEdit*>(QStringLiteral("TxtData(1)")))
            a->setDate(QDate(2026, 3, 15));
    }
    // The ABC analysis is of the month the user picks: the fixture's movements are in March.
    if (janela == QLatin1String("FrmAnalise"))
        if (auto* mes = w.findChild<QComboBox*>(QStringLiteral("CmbMes")))
            mes->setCurrentIndex(2);
    if (!dePeriodo.contains(janela))
        return;
    if (auto* de = w.findChild<QDateEdit*>(QStringLiteral("TxtDaData")))
        de->setDate(QDate(2026, 1, 1));
    if (auto* a = w.findChild<QDateEdit*>(QStringLiteral("TxtAData")))
        a->setDate(QDate(2026, 3, 15));
}

// The windows whose report, over the fixture, prints a figure of the largest amount's twelve
// whole digits: their row fails on a report that printed none, however well laid out.
const QStringList& comFigurasMaiores()
{
    static const QStringList s = {
        QStringLiteral("FrmAnalise"), QStringLiteral("FrmBalArt"), QStringLiteral("FrmBalTer"), QStringLiteral("FrmCCOPend"), QStringLiteral("FrmCcoBal"),
        QStringLiteral("FrmCcoCP"), QStringLiteral("FrmCcoDia"), QStringLiteral("FrmCcoExt"), QStringLiteral("FrmDArt"),
        QStringLiteral("FrmDCli"), QStringLiteral("FrmDCliArt"), QStringLiteral("FrmDDocs"), QStringLiteral("FrmDVend"),
        QStringLiteral("FrmDVendArt"), QStringLiteral("FrmDiaMov"), QStringLiteral("FrmEncConsulta"), QStringLiteral("FrmExtArt"),
        QStringLiteral("FrmInv"), QStringLiteral("FrmListArt"),
        QStringLiteral("FrmListDesc"), QStringLiteral("FrmListTerc"), QStringLiteral("FrmMapRec"), QStringLiteral("FrmMapRet"),
        QStringLiteral("FrmMarLu"), QStringLiteral("FrmPreco"), QStringLiteral("FrmRelArtAbc"),
    };
    return s;
}

// What is wrong with the report the listing window makes, or empty; *visto: it made one.
// *digitos: the most whole digits of a figure with decimals it printed.
QString falhasDoRelatorio(Janelas::JanelaListagem& w, bool* visto, int* digitos)
{
    *visto = false;
    *digitos = 0;
    if (!w.botaoVer() || w.botaoVer()->isHidden() || !w.botaoVer()->isEnabled())
        return {};
    QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
    QSignalSpy falha(w.relatorio(), &Janelas::JanelaRelatorio::falhou);
    QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
    for (int i = 0; i < 600 && !fim.count() && !falha.count(); ++i)
        fim.wait(100);
    if (!fim.count())
        return {};   // a filter the fixture does not meet: nothing to lay out
    const auto doc = w.visor()->documento();
    if (!doc || !doc->completo())
        return QStringLiteral("no document");
    *visto = true;
    QStringList f = testsupport::textosQueSeTocam(*doc);
    QTemporaryDir dir;
    const QString pdf = testsupport::textoDoPdf(*doc, dir.filePath(QStringLiteral("r.pdf")));
    if (pdf.isEmpty())
        return QStringLiteral("no PDF text");
    static const QRegularExpression figura(QStringLiteral("^-?[0-9][0-9\u00a0]*(,[0-9]+)?$"));
    QStringList figuras;
    for (int p = 0; p < doc->paginas(); ++p)
        for (const testsupport::TextoNaPagina& t : testsupport::textosNaPagina(*doc, p))
            if (figura.match(t.texto).hasMatch()) {
                figuras << t.texto;
                // An amount or a quantity has decimals; a document's number has none.
                if (!t.texto.contains(QLatin1Char(',')))
                    continue;
                int n = 0;
                for (const QChar ch : t.texto.section(QLatin1Char(','), 0, 0))
                    n += ch.isDigit() ? 1 : 0;
                *digitos = std::max(*digitos, n);
            }
    const QStringList juntos = testsupport::juntosNoPdf(pdf, figuras);
    if (!juntos.isEmpty())
        f << QStringLiteral("run together in the PDF: ") + juntos.join(QLatin1Char('|'));
    return f.join(QLatin1Char('\n'));
}

} // namespace

class TstRelatoriosApartados : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase()
    {
        m_empresa.reset();
        testsupport::fechaLigacoesPartilhadas();
    }

    // One row for each listing window of the catalogue, on each kind of database.
    void figurasApartadas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("janela");
        for (const QString& t : testsupport::tiposBD())
            for (const QString& nome : Catalogo::programa().nomes())
                if (!Catalogo::programa().janela(nome)->dialogo)
                    QTest::newRow(qPrintable(t + QLatin1Char(' ') + nome)) << t << nome;
    }
    void figurasApartadas()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, janela);
        OVINTRA_REQUER_TIPO(tipo);
        // One company of each kind serves all its rows: the reports only read.
        if (!m_empresa || m_tipo != tipo) {
            m_empresa.reset();
            testsupport::fechaLigacoesPartilhadas();
            m_empresa = std::make_unique<testsupport::EmpresaTeste>(tipo);
            m_tipo = tipo;
            QVERIFY(m_empresa->aberta());
            QVERIFY(preparaMaiores(m_empresa->bd()));
        }
        QVERIFY(m_empresa->aberta());
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = QDate(2026, 3, 15);
        c.iCodUtil = 1;
        c.byMoedaActiva = 1;
        c.sNomeEmpresa = QStringLiteral("Empresa de nome muito comprido para o cabeçalho, Lda");
        testsupport::PromptRoteiro prompt;
        testsupport::PrincipalTeste m;
        m.resize(1366, 768);
        m.show();
        QPointer<QWidget> aberta = m.abreJanela(janela);
        QTest::qWait(10);
        Janelas::JanelaListagem* w = nullptr;
        if (QMdiSubWindow* s = m.mdiArea->activeSubWindow())
            w = qobject_cast<Janelas::JanelaListagem*>(s->widget());
        if (!w && aberta)
            w = qobject_cast<Janelas::JanelaListagem*>(aberta.data());
        if (!w)
            QSKIP("not a listing window");
        filtrosDoUtilizador(*w, janela);
        bool visto = false;
        int digitos = 0;
        const QString f = falhasDoRelatorio(*w, &visto, &digitos);
        QVERIFY2(f.isEmpty(), qPrintable(QStringLiteral("\n") + f));
        // The deliveries' deviations print quantities only: the largest has eight whole digits.
        const int esperados = comFigurasMaiores().contains(janela)           ? 12
                              : janela == QLatin1String("FrmListEntDev") ? 8
                                                                          : 0;
        if (esperados) {
            QVERIFY2(visto, "no report");
            QVERIFY2(digitos >= esperados,
                     qPrintable(QStringLiteral("the largest figure printed has %1 whole digits").arg(digitos)));
        }
        if (!visto)
            QSKIP("no report with the window's own filters");
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            s->close();
    }

private:
    std::unique_ptr<testsupport::EmpresaTeste> m_empresa;
    QString m_tipo;
};

OVINTRA_SUITE(TstRelatoriosApartados)

} // namespace tst_relatoriosapartados
#include "tst_relatoriosapartados.moc"
