// The article movements window driven through its controls: its defaults, the controls each
// order and grouping shows, the name searches on Enter, the following range ends, the preset
// from the third party record ("Mercadorias"), and a run exported to PDF.
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "support/DadosTeste.h"
#include "support/DiariosTeste.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"
#include "platform/Barras.h"
#include "windows/PrincipalTeste.h"
#include "windows/listagens/FrmDArt.h"
#include "windows/listagens/FrmDCliArt.h"
#include "windows/terceiros/FrmTerceiros.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "platform/grelhas/Grelha.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace tst_frmdcliart {

using testsupport::executa;

// Types, two articles, two salesmen and one sale of 2 × 100 with header discounts 10 and 5 to
// customer 1.
bool dados(QSqlDatabase db)
{
    // The steps run in order and stop at the first failure, so false means the data is incomplete;
    // the tests check the result with QVERIFY before they open a window.
    if (!diariosteste::tipos(db)
        || !executa(db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER) VALUES (1, 'Vendedor A'), (2, 'Vendedor B')")))
        return false;
    // The pairs hold plain C strings, hence the conversion on use. Parafuso is saved before
    // Anilha, so a list that comes back with Anilha first has been sorted by name and not by order
    // of entry.
    for (const auto& [c, n] : {std::pair{"A1", "Parafuso"}, std::pair{"B2", "Anilha"}})
        if (!testsupport::gravaArtigo(db, testsupport::artigo(QString::fromLatin1(c), QString::fromLatin1(n))))
            return false;
    // The header and its line are joined by number 1 (CHAVE_CABECALHO and CAB_NUMERO). The amount
    // the reports must print comes from here: 2 × 100 = 200, less 10% is 180, less 5% of that is
    // 171, the "171,00 EUR" looked for below. Changing a quantity, price or discount means
    // changing those texts too. The date, 2 March 2005, must stay within the ranges the tests run
    // with.
    return executa(db, QStringLiteral("INSERT INTO vrelcabstk (CHAVE_CABECALHO, TIPO_DOC_S, NRDOC_S, DATA_DOC_S, TIPTER_S, "
                                      "NRCLI_S, NOME_CLIENTE_S, DESC1_S, DESC2_S, CAMBIO_S, MARCA_S, MOEDA_S, NRVEND_S) "
                                      "VALUES (1, 901, '1', ?, 'CLI', 1, 'Cliente Um', 10, 5, 1, 0, 1, 1)"),
                   {QDate(2005, 3, 2)})
           && executa(db, QStringLiteral("INSERT INTO vrellinstk (CAB_NUMERO, CAB_LINHA, CODART_LS, DESIGNACAO_LS, "
                                         "QUANTIDADE_LS, PRECO_LS, TIPTER_LS, NRDOC_LS, DATA_DOC_LS) "
                                         "VALUES (1, 1, 'A1', 'Parafuso', 2, 100, 'CLI', '1', ?)"),
                      {QDate(2005, 3, 2)});
}

// Keeps the order of the control, so comparing the result also checks the sorting.
QStringList itens(const QComboBox* c)
{
    QStringList r;
    for (int i = 0; i < c->count(); ++i)
        r << c->itemText(i);
    return r;
}

// Looks through the drawing commands of each page for a text command equal to t as a whole; a text
// that is only part of a longer command is not found. With no document in the viewer the answer is
// false.
bool listagemTem(FrmDCliArt& w, const QString& t)
{
    const auto doc = w.visor()->documento();
    if (!doc)
        return false;
    for (int p = 0; p < doc->paginas(); ++p)
        for (const Relatorios::Comando& c : doc->pagina(p).comandos)
            if (c.tipo == Relatorios::Comando::Texto && c.texto == t)
                return true;
    return false;
}

// Replaces whatever the control held and then presses Return, which is what starts the search. The
// text is set in one go, so nothing here tests what happens while a name is being typed.
void enter(QComboBox* c, const QString& texto)
{
    c->setEditText(texto);
    QTest::keyClick(c, Qt::Key_Return);
}

// Each test builds its own company and data, so none depends on what another left behind. The
// windows are given a fixed date, 15 March 2005, which keeps the expected dates the same whatever
// day the tests run.
class TstFrmDCliArt : public QObject {
    Q_OBJECT
private slots:
    void predefinicoes()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        FrmDCliArt w(e.bd(), {}, QDate(2005, 3, 15));
        QCOMPARE(w.windowTitle(), QStringLiteral("Movimentos de artigos"));
        // The range starts on 1 January of the year of the date given to the window and ends on
        // that date, so the sale of 2 March is inside it without touching the dates.
        QCOMPARE(w.TxtDaData->date(), QDate(2005, 1, 1));
        QCOMPARE(w.TxtAData->date(), QDate(2005, 3, 15));
        QCOMPARE(w.cmbTMov->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w.cmbTMov->count(), 9);
        // The document types start as wide as they go, from the first entry to the last.
        QCOMPARE(w.CmbDoTipo->currentIndex(), 0);
        QCOMPARE(w.CmbAoTipo->currentIndex(), w.CmbAoTipo->count() - 1);
        QCOMPARE(w.CmbOrdem->currentText(), QString::fromUtf8("Código"));
        QCOMPARE(w.lstGrupo->currentItem()->text(), QStringLiteral("Detalhe/Artigo/Terceiro"));
        QCOMPARE(w.lstGrupo->count(), 11);
        QCOMPARE(w.txtTerCod[0]->value(), 0);
        QCOMPARE(w.txtTerCod[1]->value(), 99999999);
        QCOMPARE(w.CmbTipo->currentIndex(), 0);
        // The untouched code range is open: an empty start, and an end that sorts after codes such
        // as A1 and B2.
        QCOMPARE(w.TxtArtCod[0]->text(), QString());
        QCOMPARE(w.TxtArtCod[1]->text(), QStringLiteral("zzzzzzzzzz"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("Nenhum"));
        QVERIFY(!w.ckCre->isChecked());
        // The window is not shown in this test, so isVisible would be false for its controls
        // whatever their state. isHidden tells whether the control itself was hidden.
        QVERIFY(!w.TxtArtCod[0]->isHidden());
        QVERIFY(w.cmbArtNome[0]->isHidden());
        QVERIFY(!w.CmdTerCod[0]->isHidden());

        // The end of a range follows its start, not the other way round.
        QTest::keyClicks(w.TxtArtCod[0], QStringLiteral("A"));
        // The first key typed in the start already replaces the "zzzzzzzzzz" of the end.
        QCOMPARE(w.TxtArtCod[1]->text(), QStringLiteral("A"));
        QTest::keyClicks(w.TxtArtCod[1], QStringLiteral("B"));
        QCOMPARE(w.TxtArtCod[0]->text(), QStringLiteral("A"));
        w.txtTerCod[0]->setValue(7);
        // The end comes down from 99999999 to 7, leaving a range of one party.
        QCOMPARE(w.txtTerCod[1]->value(), 7);
    }

    void agrupamentosEOrdem()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        FrmDCliArt w(e.bd(), {}, QDate(2005, 3, 15));
        w.lstGrupo->setCurrentRow(10);   // "Total/Vendedor"
        // With this grouping the same pair of range controls selects salesmen instead of third
        // parties, so the labels change and the third party type is hidden.
        QCOMPARE(w.labDoTer->text(), QStringLiteral("Do vend:"));
        QCOMPARE(w.labAoTer->text(), QStringLiteral("Ao vend:"));
        QVERIFY(w.CmbTipo->isHidden());
        QVERIFY(w.labTipoTer->isHidden());
        // Entry 1 orders by name: the name lists take the place of the code boxes.
        w.CmbOrdem->setCurrentIndex(1);
        QVERIFY(!w.CmbTerNome[0]->isHidden());
        QVERIFY(w.txtTerCod[0]->isHidden());
        // Enter lists the salesmen whose name begins with the text.
        enter(w.CmbTerNome[0], QStringLiteral("Vendedor B"));
        // Vendedor A is missing from the list, which shows that the text filters and does not
        // merely select.
        QCOMPARE(itens(w.CmbTerNome[0]), QStringList{QStringLiteral("Vendedor B")});
        QCOMPARE(w.CmbTerNome[0]->currentText(), QStringLiteral("Vendedor B"));
        w.CmbOrdem->setCurrentIndex(0);
        QVERIFY(!w.txtTerCod[0]->isHidden());
        QVERIFY(!w.txtTerCod[1]->isHidden());
        // The search buttons depend on the grouping as well as on the order: back on codes, the
        // salesmen's boxes return without their buttons, while the article's button is there.
        QVERIFY(w.CmdTerCod[0]->isHidden());
        QVERIFY(w.CmdTerCod[1]->isHidden());
        QVERIFY(!w.CmdArtCod[0]->isHidden());
        // Leaving the salesmen grouping must undo what it changed: label, buttons and third party
        // type.
        w.lstGrupo->setCurrentRow(1);
        QCOMPARE(w.labDoTer->text(), QStringLiteral("Do terc:"));
        QVERIFY(!w.CmdTerCod[0]->isHidden());
        QVERIFY(!w.CmbTipo->isHidden());
    }

    void pesquisaPorNome()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        FrmDCliArt w(e.bd(), {}, QDate(2005, 3, 15));
        w.CmbOrdem->setCurrentIndex(1);
        // An empty text lists every name, sorted, the first selected.
        enter(w.cmbArtNome[0], QString());
        QCOMPARE(itens(w.cmbArtNome[0]), QStringList({QStringLiteral("Anilha"), QStringLiteral("Parafuso")}));
        QCOMPARE(w.cmbArtNome[0]->currentText(), QStringLiteral("Anilha"));
        // A text no name begins with, wildcards included, leaves the control empty.
        enter(w.cmbArtNome[1], QStringLiteral("%"));
        // Taken as a pattern, "%" would match both articles. No entries and no text show that it
        // is searched for as an ordinary character.
        QCOMPARE(w.cmbArtNome[1]->count(), 0);
        QCOMPARE(w.cmbArtNome[1]->currentText(), QString());
        enter(w.cmbArtNome[1], QStringLiteral("Par"));
        // The start of a name is enough: "Par" is completed to the one article that begins with
        // it, even after the failed search emptied the control.
        QCOMPARE(w.cmbArtNome[1]->currentText(), QStringLiteral("Parafuso"));
    }

    // "Mercadorias" of the third party record: the window opens preset on the party and runs;
    // with "Nome" chosen the codes go into the hidden boxes and the names stay.
    void mercadorias()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        testsupport::PromptRoteiro prompt;
        testejanelas::PrincipalFalsa principal;
        auto* janela = new FrmDCliArt(e.bd(), {}, QDate(2005, 3, 15));
        // Registered under the name the record asks for, so the request is met with this window
        // and the test can read its controls afterwards.
        principal.janelas.insert(QStringLiteral("FrmDCliArt"), janela);
        principal.acolhe(janela);
        principal.show();
        // The name order and a typed name are set beforehand, to show that the preset changes the
        // codes only and leaves the name as it was.
        janela->CmbOrdem->setCurrentIndex(1);
        janela->CmbTerNome[0]->setEditText(QStringLiteral("Cliente"));

        FrmTerceirosFicha f(e.bd(), &principal);
        QCOMPARE(f.CmbTipo->currentText(), QStringLiteral("CLI"));
        // Customer 1 is the one in the sale; the action takes the party from the type and code on
        // the record.
        f.TxtCodigo->setText(QStringLiteral("1"));
        QAction* a = f.Abar->accao(QStringLiteral("ToolBar"), QStringLiteral("Mercadorias"));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        // The spy must exist before the action is triggered, since the run may end before trigger
        // returns.
        QSignalSpy fim(janela->relatorio(), &Janelas::JanelaRelatorio::terminada);
        a->trigger();
        QCOMPARE(principal.pedidas, QStringList{QStringLiteral("FrmDCliArt")});
        // Both ends get the party's code, so the range holds that party alone.
        QCOMPARE(janela->txtTerCod[0]->value(), 1);
        QCOMPARE(janela->txtTerCod[1]->value(), 1);
        QCOMPARE(janela->lstGrupo->currentRow(), 1);
        QCOMPARE(janela->CmbTerNome[0]->currentText(), QStringLiteral("Cliente"));
        // wait only sees signals still to come, so the count is looked at first; without it a run
        // already ended would wait the full 20 seconds and fail.
        QVERIFY(fim.count() || fim.wait(20000));

        // With "Código" the run lists the party's lines; exported to PDF.
        janela->CmbOrdem->setCurrentIndex(0);
        // A new spy, because the first already holds the end of the earlier run and would let the
        // test go on before this one finished.
        QSignalSpy fim2(janela->relatorio(), &Janelas::JanelaRelatorio::terminada);
        a->trigger();
        QVERIFY(fim2.count() || fim2.wait(20000));
        const auto doc = janela->visor()->documento();
        QVERIFY(doc && doc->completo());
        QTemporaryDir pasta;
        // With the variable set, the PDF and a picture of the window are kept in that folder;
        // otherwise the PDF goes to a temporary folder removed when the test ends.
        const QString destino = qEnvironmentVariable("OVINTRA_MOVART_SHOTS");
        const QString pdf = destino.isEmpty() ? pasta.filePath(QStringLiteral("m.pdf"))
                                              : destino + QStringLiteral("/movimentos-artigos.pdf");
        QString erro;
        QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
        // Reads the PDF back as text, so the check covers the exported file and not just the
        // document in memory. The pdftotext program must be installed, or the wait below fails.
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(20000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(texto.contains(QStringLiteral("Movimentos de artigos")), qPrintable(texto));
        // The two header discounts appear as they were entered, and the amount has them applied
        // one after the other.
        QVERIFY2(texto.contains(QStringLiteral("10% + 5%")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("171,00 EUR")), qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("TOTAL CLIENTE")), qPrintable(texto));
        if (!destino.isEmpty()) {
            janela->resize(1100, 760);
            janela->grab().save(destino + QStringLiteral("/frmdcliart.png"));
        }
        // Neither run put a message to the user.
        QCOMPARE(prompt.textos(), QStringList());
    }

    // "Mercadorias" of the third party list: the current row's party, the window opened for it.
    void mercadoriasDaLista()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        // The list needs a row to stand on, so the customer is saved as a third party here; on the
        // record it was enough to type the code.
        QVERIFY(testsupport::gravaTerceiro(e.bd(), testsupport::terceiro(QStringLiteral("CLI"), 1, QStringLiteral("Cliente Um"))));
        testsupport::PromptRoteiro prompt;
        testejanelas::PrincipalFalsa principal;
        auto* janela = new FrmDCliArt(e.bd(), {}, QDate(2005, 3, 15));
        principal.janelas.insert(QStringLiteral("FrmDCliArt"), janela);
        principal.acolhe(janela);
        FrmTerceiros f(e.bd(), &principal);
        // The order matters: the group decides what is loaded, and row 0 exists only after
        // loading.
        f.defineGrupo(QStringLiteral("CLI"));
        f.Carrega();
        f.grelha()->defineLinhaActual(0);
        QAction* a = f.barra()->accao(QStringLiteral("ToolBar"), QStringLiteral("Mercadorias"));
        QVERIFY(a);
        QVERIFY(a->isEnabled());
        QSignalSpy fim(janela->relatorio(), &Janelas::JanelaRelatorio::terminada);
        a->trigger();
        QCOMPARE(janela->txtTerCod[0]->value(), 1);
        QCOMPARE(janela->txtTerCod[1]->value(), 1);
        QCOMPARE(janela->lstGrupo->currentRow(), 1);
        QVERIFY(fim.count() || fim.wait(20000));
        // The order was left on codes, so the listing is limited to the party just preset and must
        // carry its sale.
        QVERIFY(listagemTem(*janela, QStringLiteral("171,00 EUR")));
        QCOMPARE(prompt.textos(), QStringList());
    }

    // The article journal: its defaults, the code that follows, both reports and a PDF.
    void diarioArtigos()
    {
        testsupport::EmpresaTeste e;
        QVERIFY(e.aberta());
        QVERIFY(dados(e.bd()));
        testsupport::PromptRoteiro prompt;
        FrmDArt w(e.bd(), QSize(16000 / 15, 12000 / 15), QDate(2005, 3, 15));
        QCOMPARE(w.windowTitle(), QStringLiteral("Diário de artigos"));
        // Unlike the movements window, the journal starts with both ends on the date it is given.
        QCOMPARE(w.TxtDaData->date(), QDate(2005, 3, 15));
        QCOMPARE(w.TxtAData->date(), QDate(2005, 3, 15));
        QCOMPARE(w.CmbTipo->currentText(), QStringLiteral("Detalhe/Artigo"));
        QCOMPARE(w.cmbTMov->currentText(), QStringLiteral("Todos"));
        QCOMPARE(w.CmbCamb->currentText(), QStringLiteral("Nenhum"));
        // The names are there from the opening, without a search on Enter, and the end of the
        // range stands on the last of them.
        QCOMPARE(itens(w.CmbDoNome), QStringList({QStringLiteral("Anilha"), QStringLiteral("Parafuso")}));
        QCOMPARE(w.CmbAoNome->currentText(), QStringLiteral("Parafuso"));
        QVERIFY(w.CImp->isChecked());
        QVERIFY(w.CmbDoNome->isHidden());
        // Entry 1 lists by name and entry 0 by code; only the controls of the chosen one are
        // shown.
        w.CmbListar->setCurrentIndex(1);
        QVERIFY(!w.CmbDoNome->isHidden());
        QVERIFY(w.TxtDoCod->isHidden());
        w.CmbListar->setCurrentIndex(0);
        QTest::keyClicks(w.TxtDoCod, QStringLiteral("A1"));
        QCOMPARE(w.TxtAoCod->text(), QStringLiteral("A1"));
        // The default range is the single day 15 March, which would leave out the sale of 2 March.
        w.TxtDaData->setDate(QDate(2005, 1, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        const QString destino = qEnvironmentVariable("OVINTRA_MOVART_SHOTS");
        QTemporaryDir pasta;
        // Both groupings run in the same window, so the second pass also shows that a report can
        // follow another. The spy is made anew in each pass, to wait for that pass's own run.
        for (int agrupamento : {0, 1}) {
            w.CmbTipo->setCurrentIndex(agrupamento);
            QSignalSpy fim(w.relatorio(), &Janelas::JanelaRelatorio::terminada);
            QTest::mouseClick(w.botaoVer(), Qt::LeftButton);
            QVERIFY(fim.count() || fim.wait(20000));
            const auto doc = w.visor()->documento();
            QVERIFY(doc && doc->completo());
            // In the temporary folder the second PDF overwrites the first, which has been read by
            // then; in the kept folder the number tells them apart.
            const QString pdf = destino.isEmpty() ? pasta.filePath(QStringLiteral("d.pdf"))
                                                  : destino + QStringLiteral("/diario-artigos-%1.pdf").arg(agrupamento);
            QString erro;
            QVERIFY2(Relatorios::Exportacao::pdf(*doc, pdf, &erro), qPrintable(erro));
            QProcess p;
            p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(20000));
            const QString texto = QString::fromUtf8(p.readAllStandardOutput());
            // The closing bracket is part of the text on purpose: "( Detalhado )" is not found
            // inside "( Detalhado/Cliente )", so one report cannot pass for the other.
            QVERIFY2(texto.contains(agrupamento ? QStringLiteral("( Detalhado/Cliente )") : QStringLiteral("( Detalhado )")),
                     qPrintable(texto));
            QVERIFY2(texto.contains(QStringLiteral("171,00 EUR")), qPrintable(texto));
            QVERIFY2(texto.contains(agrupamento ? QStringLiteral("Total cliente:") : QStringLiteral("Total artigo:")),
                     qPrintable(texto));
            if (!destino.isEmpty() && agrupamento == 0)
                w.grab().save(destino + QStringLiteral("/frmdart.png"));
        }
        QCOMPARE(prompt.textos(), QStringList());
    }
};

OVINTRA_SUITE(TstFrmDCliArt)

} // namespace tst_frmdcliart
#include "tst_frmdcliart.moc"
