// The document editor window on a company database: a stored document opened as the register
// opens it (header, lines, marks, totals), several editors at once, new documents of every kind,
// the place of the window by the navigation panel, the lines grid's layout file with its column
// menu and Reset, the keys, cancelling from the window, lines picked from other documents, a
// document that can only be shown, and the treasury lists. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "base/Dinheiro.h"
#include "data/MovimentosTeste.h"

#include "platform/Barras.h"
#include "platform/Registo.h"
#include "platform/grelhas/FicheiroDisposicoes.h"
#include "platform/grelhas/Grelha.h"
#include "support/DadosTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/PrincipalTeste.h"
#include "windows/documentos/FrmEtiqBar.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

namespace tst_frmstkmov {

using namespace Movimentos;
using namespace testemov;
using testejanelas::PrincipalFalsa;

namespace {

const QDate kTrabalho(2024, 3, 20);

// The register as the editor sees it.
class RegistoFalso : public QWidget, public Janelas::OrigemDocumentos {
public:
    void Carrega() override { ++cargas; }
    int cargas = 0;
};

// A company with its documents: 1 a sale of two lines, settled; 2 a cancelled sale.
struct Empresa {
    explicit Empresa(const QString& tipo)
        : inst(tipo)
    {
        db = abreEmpresa(inst);
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = kTrabalho;
        c.byMoedaActiva = 1;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        Cabecalho venda;
        venda.chave = 1;
        insereCabecalho(db, venda);
        Linha l1;
        insereLinha(db, 1, l1);
        Linha l2;
        l2.iLinha = 2;
        l2.codArt = QStringLiteral("B2");
        l2.designacao = QStringLiteral("Porca");
        l2.quantidade = 10.0;
        l2.preco = 0.5;
        insereLinha(db, 1, l2);
        insereMovimentoCco(db, 31, QStringLiteral("CLI"), 12, 1001, QStringLiteral("7"));
        insereMovimentoCco(db, 32, QStringLiteral("CLI"), 12, 1007, QStringLiteral("R1"), 1001, QStringLiteral("7"),
                           venda.dData);
        Cabecalho anulada;
        anulada.chave = 2;
        anulada.sNumero = QStringLiteral("8");
        anulada.marca = 1;
        insereCabecalho(db, anulada);
        insereLinha(db, 2, Linha{});
    }

    testsupport::InstalacaoTeste inst;
    QSqlDatabase db;
    testsupport::PromptRoteiro prompt;
};

FrmStkMov::Pedido abrir(const QVariant& chave, const QString& numero, int tipoDoc = 1,
                        FrmStkMov::Pedido::Operacao op = FrmStkMov::Pedido::Operacao::Abrir)
{
    FrmStkMov::Pedido p;
    p.operacao = op;
    p.iTipoDoc = tipoDoc;
    p.sTextoTipo = QStringLiteral("FT    Factura");
    p.vChave = chave;
    p.sNumero = numero;
    return p;
}

FrmStkMov::Pedido novo(int tipoDoc, const QString& texto = QStringLiteral("Documento"))
{
    FrmStkMov::Pedido p;
    p.operacao = FrmStkMov::Pedido::Operacao::Novo;
    p.iTipoDoc = tipoDoc;
    p.sTextoTipo = texto;
    return p;
}

QString celula(FrmStkMov* f, int linha, int coluna)
{
    const ModeloLinhas& m = f->documento().linhas();
    return m.data(m.index(linha, coluna)).toString();
}

void eliminaAdiadas()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::optional<QString> disposicaoGuardada()
{
    return Grelhas::FicheiroDisposicoes(FrmStkMov::ficheiroDisposicao()).le(FrmStkMov::nomeDisposicao());
}

} // namespace

class TstFrmStkMov : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }

    // A stored document opened as the register opens it shows its header, lines, marks and
    // totals; a second editor opened meanwhile holds its own document, a cancelled one, which
    // can only be shown.
    void documentoGuardado_data() { testsupport::linhasTiposBD(); }
    void documentoGuardado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        RegistoFalso registo;
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), nullptr, &registo);
        QVERIFY(f);
        QVERIFY(f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("FT    Factura nº 7"));
        QCOMPARE(f->CmbDoc->currentText(), QStringLiteral("FT    Factura"));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("7"));
        QVERIFY(!f->TxtNum->isEnabled());
        QCOMPARE(f->TxtData->date(), QDate(2024, 2, 15));
        QCOMPARE(f->TxtData->minimumDate(), QDate(2024, 1, 1));   // yearly numbering
        QCOMPARE(f->TxtData->maximumDate(), QDate(2024, 12, 31));
        QCOMPARE(f->TxtCod->text(), QStringLiteral("12"));
        QCOMPARE(f->cmbTip->currentText(), QStringLiteral("CLI"));
        QCOMPARE(f->TxtNome->text(), QStringLiteral("Álvaro Lda"));
        QCOMPARE(f->TxtMor1->text(), QStringLiteral("Rua Nova, 1"));
        QCOMPARE(f->TxtMor2->text(), QStringLiteral("4000-001 Porto"));
        QCOMPARE(f->TxtContr->text(), QStringLiteral("501234567"));
        QCOMPARE(f->CmbPag->currentText(), QStringLiteral("30 dias"));
        QCOMPARE(f->TxtGuia->text(), QStringLiteral("G1"));
        QCOMPARE(f->TxtEnc->text(), QStringLiteral("E9"));
        QCOMPARE(f->CmbExp->currentText(), QStringLiteral("Viatura própria"));
        QCOMPARE(f->TxtHora1->time(), QTime(9, 30));
        QCOMPARE(f->TxtHora2->time(), QTime(0, 0));
        QCOMPARE(f->txtMatricula->text(), QStringLiteral("AA-00-BB"));
        QCOMPARE(f->txtObs->toPlainText(), QStringLiteral("Entregar de manhã"));
        QCOMPARE(f->CmbArmS->currentText(), QStringLiteral("Armazém principal"));
        QCOMPARE(f->CmbVend->currentIndex(), 0);
        QCOMPARE(f->txtDataEnt->date(), QDate::currentDate());
        QCOMPARE(f->CmbMoe->currentText(), QStringLiteral("EUR"));
        QCOMPARE(f->LblCambio->text(), QStringLiteral("Cambio: 1"));
        QCOMPARE(f->TxtTotMerc->text(), QStringLiteral("100,00"));
        QCOMPARE(f->TxtTotDesc->text(), QStringLiteral("7,50"));
        QCOMPARE(f->TxtTotIVA->text(), QStringLiteral("21,28"));
        QCOMPARE(f->TxtTotal->text(), QStringLiteral("113,78"));
        QCOMPARE(f->TxtDesc1->text(), QStringLiteral("2,50"));
        QVERIFY(f->Lpago->isVisibleTo(f));
        QVERIFY(!f->LAnul->isVisibleTo(f));
        QCOMPARE(f->LCod->text(), QStringLiteral("1"));
        QCOMPARE(f->LNR->text(), QStringLiteral("31"));
        QVERIFY(f->LCod->isHidden());
        QCOMPARE(f->documento().dblTotalGravado, 113.78);
        QCOMPARE(f->documento().cabecalho.iCondPag, 2);
        QVERIFY(!f->documento().bAlterado);
        // The lines, in the type's price mode.
        QCOMPARE(f->Grid->tabela()->model()->rowCount(), 2);
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("A1"));
        QCOMPARE(celula(f, 0, ColValor), QStringLiteral("20,00"));
        QCOMPARE(celula(f, 1, ColDescricao), QStringLiteral("Porca"));
        QCOMPARE(celula(f, 1, ColPreco), QStringLiteral("0,50"));
        QCOMPARE(celula(f, 1, ColValor), QStringLiteral("5,00"));
        QCOMPARE(f->Grid->tabela()->model()->headerData(ColPreco, Qt::Horizontal).toString(),
                 QStringLiteral("Preço unitário"));
        // The set-up of the type (a sale that takes goods out of stock).
        QCOMPARE(f->documento().configuracao.iSinalStock, -1);
        QCOMPARE(f->documento().configuracao.iControloStock, 1);
        // A paid document is refused by the save.
        QTest::keyClick(f->TxtNome, Qt::Key_F5);
        QCOMPARE(e.prompt.ultimoTexto(), textoDocumentoPago());

        QPointer<FrmStkMov> g = FrmStkMov::abre(abrir(2, QStringLiteral("8")), nullptr, &registo);
        QVERIFY(g);
        QVERIFY(g != f);
        QVERIFY(g->LAnul->isVisibleTo(g));
        QVERIFY(!g->Lpago->isVisibleTo(g));
        QCOMPARE(g->TxtNum->text(), QStringLiteral("8"));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("7"));
        QCOMPARE(f->documento().linhas().rowCount(), 2);
        QCOMPARE(g->documento().linhas().rowCount(), 1);
        // Cancelled: shown only.
        QVERIFY(g->TxtNome->isReadOnly());
        QVERIFY(!g->CmbPag->isEnabled());
        QVERIFY(!(g->documento().linhas().flags(g->documento().linhas().index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!g->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Guardar")));
        QVERIFY(f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Guardar")));
        QTest::keyClick(g->Grid->tabela(), Qt::Key_F5);
        QCOMPARE(e.prompt.ultimoTexto(), textoDocumentoAnulado());
        QCOMPARE(valor(e.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 2")).toInt(), 1);

        // Closing each reloads the register.
        QVERIFY(g->fecha());
        QCOMPARE(registo.cargas, 1);
        QVERIFY(f->fecha());
        QCOMPARE(registo.cargas, 2);
        eliminaAdiadas();
        QVERIFY(!f && !g);
    }

    // A key without a header: the message, no editor, the register reloaded.
    void semCabecalho_data() { testsupport::linhasTiposBD(); }
    void semCabecalho()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        RegistoFalso registo;
        QVERIFY(!FrmStkMov::abre(abrir(99, QStringLiteral("1")), nullptr, &registo));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Este movimento não se encontra na base de dados."));
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Desconhecido"));
        QCOMPARE(registo.cargas, 1);
    }

    // A new document of each kind: the caption, the proposed number, the type of third party
    // by the kind, warehouse 1, the active currency, the destination warehouse for transfers.
    void novos_data() { testsupport::linhasTiposBD(); }
    void novos()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("INSERT INTO vrelarm (ARZ_COD, ARZ_NOME) VALUES (2, 'Loja')"));
        corre(e.db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_TIPO, DOC_NOME, DOC_AUTONUM, DOC_QTDSTK, DOC_NUM) "
                                   "VALUES (30, 'T', 'Transferência', 'S', 'S', 4), (31, 'AV', 'Avença', 'N', 'N', 0)"));
        corre(e.db, QStringLiteral("UPDATE vrelmoe SET MOEDAS_CAMB = 1 WHERE MOEDAS_COD = 1"));
        struct C { int tipoDoc; const char* legenda; const char* terceiro; bool destino; const char* numero; };
        const C casos[] = {
            {1, "Vendas", "CLI", false, "2024000001"},
            {11, "Compras", "FOR", false, "2024000001"},
            {21, "Entradas", "FOR", false, "2024000001"},
            {22, "Saídas", "CLI", false, "2024000001"},
            {30, "Transferências de armazém", "CLI", true, "5"},
            {6, "Encomendas", "CLI", false, "2024000001"},
            {23, "Abertura", "FOR", false, "1"},
        };
        for (const C& c : casos) {
            QPointer<FrmStkMov> f = FrmStkMov::abre(novo(c.tipoDoc, QStringLiteral("Tipo")));
            QVERIFY(f);
            QCOMPARE(f->documento().iTipoMov, tipoMovimentoDe(valor(e.db, QStringLiteral("SELECT DOC_TIPO FROM vreldocstk "
                                                                                         "WHERE DOC_COD = ?"),
                                                                    {c.tipoDoc})
                                                                  .toString())
                                                  .value_or(-1));
            QCOMPARE(f->TxtNum->text(), QString::fromLatin1(c.numero));
            QVERIFY(!f->TxtNum->isEnabled());
            QCOMPARE(f->windowTitle(), QStringLiteral("Tipo nº ") + QString::fromLatin1(c.numero));
            QCOMPARE(f->cmbTip->currentText(), QString::fromLatin1(c.terceiro));
            QCOMPARE(!f->CmbArmE->isHidden(), c.destino);
            QCOMPARE(!f->Label2->isHidden(), c.destino);
            QCOMPARE(f->CmbArmS->currentData().toInt(), 1);
            QCOMPARE(f->CmbMoe->currentText(), QStringLiteral("EUR"));
            QCOMPARE(f->TxtData->date(), kTrabalho);
            QCOMPARE(f->TxtCod->text(), QStringLiteral("0"));
            QVERIFY(f->LCod->text().isEmpty());
            QVERIFY(f->documento().novo());
            QCOMPARE(f->documento().linhas().rowCount(), 1);
            QVERIFY(!f->documento().bAlterado);
            QVERIFY(!f->lbldataent->isVisibleTo(f));
            QVERIFY(f->focusWidget() == f->TxtCod);
            QVERIFY(f->fecha());
            eliminaAdiadas();
            QVERIFY(!f);
        }
        QVERIFY(e.prompt.mostrados().isEmpty());

        // A type without automatic numbering offers "0" to type over; a type whose movement
        // type is none of the kinds keeps the kind of the opening before.
        QPointer<FrmStkMov> f = FrmStkMov::abre(novo(31, QStringLiteral("Avença")));
        QVERIFY(f);
        QVERIFY(f->TxtNum->isEnabled());
        QCOMPARE(f->TxtNum->text(), QStringLiteral("0"));
        QCOMPARE(f->documento().iTipoMov, int(MovAbertura));
        QCOMPARE(f->cmbTip->currentText(), QStringLiteral("FOR"));
        // A new document follows the date with its number.
        delete f;
        f = FrmStkMov::abre(novo(1));
        f->TxtData->setDate(QDate(2025, 1, 2));
        QCOMPARE(f->TxtNum->text(), QStringLiteral("2025000001"));
        // The next document in the same window keeps the plate and the withholding, and starts
        // from the working date again.
        f->txtMatricula->setText(QStringLiteral("ZZ-11-ZZ"));
        f->TxtRetV->setText(QStringLiteral("3,00"));
        f->TxtNome->setText(QStringLiteral("Alguém"));
        f->BNovo();
        QCOMPARE(f->txtMatricula->text(), QStringLiteral("ZZ-11-ZZ"));
        QCOMPARE(f->TxtRetV->text(), QStringLiteral("3,00"));
        QVERIFY(f->TxtNome->text().isEmpty());
        QCOMPARE(f->TxtNum->text(), QStringLiteral("2024000001"));
        QCOMPARE(f->documento().cabecalho.sMatricula, QStringLiteral("ZZ-11-ZZ"));
        QVERIFY(!f->documento().bAlterado);
        delete f;
    }

    // The editor opens inside the main window while the navigation panel is hidden, and as a
    // window of its own while it is shown.
    void lugar_data() { testsupport::linhasTiposBD(); }
    void lugar()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        PrincipalFalsa principal;
        principal.show();
        QPointer<FrmStkMov> livre = FrmStkMov::abre(novo(1), &principal);
        QVERIFY(livre && livre->isWindow());
        QCOMPARE(principal.area->subWindowList().size(), 0);
        principal.navegador = false;
        QPointer<FrmStkMov> dentro = FrmStkMov::abre(abrir(1, QStringLiteral("7")), &principal);
        QVERIFY(dentro && !dentro->isWindow());
        QCOMPARE(principal.area->subWindowList().size(), 1);
        QCOMPARE(principal.area->subWindowList().first()->widget(), dentro.data());
        // Esc closes the frame inside the main window too.
        QTest::keyClick(dentro->TxtNome, Qt::Key_Escape);
        eliminaAdiadas();
        QVERIFY(!dentro);
        QCOMPARE(principal.area->subWindowList().size(), 0);
        delete livre;
    }

    // The lines grid's layout file: built in without it, written at each close; a column hidden
    // from the column menu stays hidden at the next opening with its entry unchecked; Reset
    // closes and brings the built-in layout back; an outdated layout stops the opening once.
    void disposicao_data() { testsupport::linhasTiposBD(); }
    void disposicao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        QVERIFY(!QFile::exists(FrmStkMov::ficheiroDisposicao()));
        QPointer<FrmStkMov> f = FrmStkMov::abre(novo(1));
        for (int c = 0; c < kColunasLinha; ++c) {
            QVERIFY(!f->Grid->colunaOculta(c));
            QVERIFY(f->entradaMarcada(c));
        }
        QVERIFY(!f->entradaMarcada(FrmStkMov::IdReset));
        // The column menu hides "Preço unitário" and "Cor".
        f->Abar->clica(ColPreco, QStringLiteral("Coluna3"));
        f->Abar->clica(ColCor, QStringLiteral("Coluna13"));
        QVERIFY(f->Grid->colunaOculta(ColPreco));
        QVERIFY(!f->entradaMarcada(ColPreco));
        QMenu* menu = f->Abar->menu(QStringLiteral("Menu"));
        QVERIFY(menu);
        QCOMPARE(menu->actions().at(ColPreco)->text(), QStringLiteral("Preço unitário"));
        QVERIFY(!menu->actions().at(ColPreco)->isChecked());
        QVERIFY(menu->actions().at(ColCodigo)->isChecked());
        QVERIFY(f->fecha());
        eliminaAdiadas();
        std::optional<QString> d = disposicaoGuardada();
        QVERIFY(d);
        QCOMPARE(Grelhas::FicheiroDisposicoes::colunas(*d), kColunasLinha);

        f = FrmStkMov::abre(novo(1));
        QVERIFY(f->Grid->colunaOculta(ColPreco));
        QVERIFY(f->Grid->colunaOculta(ColCor));
        QVERIFY(!f->entradaMarcada(ColPreco));
        QVERIFY(!f->Grid->colunaOculta(ColCodigo));
        // Reset closes the editor and drops the layout.
        f->Abar->clica(FrmStkMov::IdReset, QStringLiteral("Reset"));
        eliminaAdiadas();
        QVERIFY(!f);
        QVERIFY(!disposicaoGuardada());
        f = FrmStkMov::abre(novo(1));
        QVERIFY(!f->Grid->colunaOculta(ColPreco));
        QVERIFY(f->fecha());
        eliminaAdiadas();

        // An outdated layout of 15 columns: the message, no editor; the next one is built in.
        QStringList velha;
        for (int c = 0; c < 15; ++c)
            velha << QStringLiteral("c%1:60:%2").arg(c).arg(c == ColPreco ? 1 : 0);
        QVERIFY(Grelhas::FicheiroDisposicoes(FrmStkMov::ficheiroDisposicao())
                    .grava(FrmStkMov::nomeDisposicao(), velha.join(QLatin1Char(';'))));
        QVERIFY(!FrmStkMov::abre(novo(1)));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Atenção! O layout dos documentos está desactualizado!\r\n"
                                                        "O programa vai actualizar o layout.\r\nRepita novamente a operação!"));
        eliminaAdiadas();
        QVERIFY(!disposicaoGuardada());
        f = FrmStkMov::abre(novo(1));
        QVERIFY(f);
        QVERIFY(!f->Grid->colunaOculta(ColPreco));
        delete f;
    }

    // F5 saves (a cancelled document is refused), Esc closes (asking when there are changes),
    // "|" shows and hides the keys, Enter moves on (from the name to the lines when there is a
    // third party).
    void teclas_data() { testsupport::linhasTiposBD(); }
    void teclas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        RegistoFalso registo;
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), nullptr, &registo);
        QTest::keyClick(f->TxtNome, '|');
        QVERIFY(!f->LCod->isHidden() && !f->LNR->isHidden() && !f->labDorsa->isHidden());
        QTest::keyClick(f->LblCambio, '|');   // a label leaves the key to its parents: seen once
        QVERIFY(f->LCod->isHidden() && f->LNR->isHidden() && f->labDorsa->isHidden());

        QTest::keyClick(f->TxtNome, Qt::Key_Return);
        QCOMPARE(f->focusWidget(), f->Grid->tabela());
        f->TxtCod->setText(QStringLiteral("0"));
        QTest::keyClick(f->TxtNome, Qt::Key_Return);
        QVERIFY(f->focusWidget() != f->Grid->tabela() && f->focusWidget() != f->TxtNome);
        QTest::keyClick(f->TxtGuia, Qt::Key_Enter);
        QVERIFY(f->focusWidget() != f->TxtGuia);

        // The code typed marked the document changed: Esc asks, and No keeps it all.
        QVERIFY(f->documento().bAlterado);
        e.prompt.responde(Prompt::Nao);
        QTest::keyClick(f->TxtNome, Qt::Key_Escape);
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Deseja fechar o documento sem guardar as alterações efectuadas?"));
        eliminaAdiadas();
        QVERIFY(f && f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("FT    Factura nº 7"));
        QCOMPARE(registo.cargas, 0);
        e.prompt.responde(Prompt::Sim);
        QTest::keyClick(f->TxtNome, Qt::Key_Escape);
        eliminaAdiadas();
        QVERIFY(!f);
        QCOMPARE(registo.cargas, 1);

        // An unchanged document closes without a question.
        e.prompt.limpa();
        f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QTest::keyClick(f->Grid->tabela(), Qt::Key_Escape);
        eliminaAdiadas();
        QVERIFY(!f);
        QVERIFY(e.prompt.mostrados().isEmpty());
    }

    // Cancelling from the register: refused without permission or by the closing date (the
    // document as it was), done with the user's Yes; the editor closes each time.
    void anular_data() { testsupport::linhasTiposBD(); }
    void anular()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = 32"));   // no longer settled
        RegistoFalso registo;
        const auto anular = abrir(1, QStringLiteral("7"), 1, FrmStkMov::Pedido::Operacao::Anular);
        auto marca = [&] {
            return valor(e.db, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = 1")).toInt();
        };

        corre(e.db, QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) VALUES (3, 0, 4, 0, 0, 1)"));
        QVERIFY(!FrmStkMov::abre(anular, nullptr, &registo));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Você não tem permissão para eliminar movimentos!"));
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Acesso negado"));
        QCOMPARE(marca(), 0);
        QCOMPARE(registo.cargas, 1);
        corre(e.db, QStringLiteral("DELETE FROM vrelperm"));

        ModMain::ctx().vDataFecho = QDate(2024, 2, 29);
        QVERIFY(testsupport::defineDataFecho(e.db, QDate(2024, 2, 29)));
        QVERIFY(!FrmStkMov::abre(anular, nullptr, &registo));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Não é possivel anular documentos anteriores a29-02-2024."));
        QCOMPARE(e.prompt.ultimoTitulo(), QStringLiteral("Fecho existente"));
        QCOMPARE(marca(), 0);
        ModMain::ctx().vDataFecho.reset();
        QVERIFY(testsupport::defineDataFecho(e.db, std::nullopt));

        e.prompt.responde(Prompt::Nao);
        QVERIFY(!FrmStkMov::abre(anular, nullptr, &registo));
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Deseja realmente eliminar este documento?"));
        QCOMPARE(marca(), 0);

        e.prompt.responde(Prompt::Sim);
        QVERIFY(!FrmStkMov::abre(anular, nullptr, &registo));
        QCOMPARE(marca(), 1);
        QCOMPARE(conta(e.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")), 0);
        QCOMPARE(registo.cargas, 4);
    }

    // "Integra": the picked lines go after the last real line; leaving the picker changes
    // nothing; without a picker the tool is off.
    void integra_data() { testsupport::linhasTiposBD(); }
    void integra()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("DELETE FROM vrelmov"));
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QVERIFY(!f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Integra")));
        std::optional<EscolhaLinhas> escolha;
        QString tipoPedido;
        qint32 codPedido = -1;
        f->defineSeleccaoLinhas([&](const QString& t, qint32 c) {
            tipoPedido = t;
            codPedido = c;
            return escolha;
        });
        QVERIFY(f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Integra")));
        f->Abar->clica(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QCOMPARE(tipoPedido, QStringLiteral("CLI"));
        QCOMPARE(codPedido, 12);
        QCOMPARE(f->documento().linhas().rowCount(), 2);
        QVERIFY(!f->documento().bAlterado);
        escolha = EscolhaLinhas{QList<LinhaEscolhida>{LinhaEscolhida{QStringLiteral("C3"), QStringLiteral("Anilha"), 4.0,
                                                                     0.25, 1.0, QVariant(), QVariant(), 23.0, QVariant(),
                                                                     QStringLiteral("GR 5"), QStringLiteral("5")}},
                                {}};
        f->Abar->clica(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QCOMPARE(f->documento().linhas().rowCount(), 3);
        QCOMPARE(celula(f, 0, ColCodigo), QStringLiteral("A1"));
        QCOMPARE(celula(f, 1, ColCodigo), QStringLiteral("B2"));
        QCOMPARE(celula(f, 2, ColCodigo), QStringLiteral("C3"));
        QCOMPARE(celula(f, 2, ColEncTipo), QStringLiteral("5"));
        QVERIFY(f->documento().bAlterado);
        f->documento().bAlterado = false;
        delete f;
    }

    // "CodBar" opens the barcode labels modally over the editor with the grid's lines: code,
    // description and the quantity as the grid shows it (the empty row included).
    void codBar()
    {
        Empresa e(QStringLiteral("sqlite"));
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QVERIFY(f);
        QVERIFY(f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("CodBar")));
        std::vector<LinhaEtiqBar> vistas;
        bool modal = false;
        QTimer::singleShot(0, [&] {
            auto* j = qobject_cast<FrmEtiqBar*>(QApplication::activeModalWidget());
            if (!j)
                return;
            modal = j->isModal() && j->parentWidget() == f.data();
            vistas = j->linhas();
            j->reject();
        });
        f->Abar->clica(FrmStkMov::IdCodBar, QStringLiteral("CodBar"));
        QVERIFY(modal);
        const auto& l = f->documento().linhas();
        QCOMPARE(int(vistas.size()), l.rowCount());
        for (int r = 0; r < l.rowCount(); ++r) {
            QCOMPARE(vistas[r].codigo, l.celula(r, ColCodigo).toString());
            QCOMPARE(vistas[r].descricao, l.celula(r, ColDescricao).toString());
            const auto q = numeroCelula(l.celula(r, ColQuantidade));
            QCOMPARE(vistas[r].quantidade, q ? Dinheiro::textoGeral(*q) : QString());
        }
        QVERIFY(!vistas.front().codigo.isEmpty());
        delete f;
    }

    // "Imprimir" prints the stored document as it is stored, without saving it: the settled
    // invoice 7, which cannot be saved again, prints; with edits not saved the user is asked
    // first ("Não" the default, and prints nothing). A new or cancelled document has no tool.
    void reimprime_data() { testsupport::linhasTiposBD(); }
    void reimprime()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("UPDATE vreldocstk SET DOC_DRIVER = 'Factura' WHERE DOC_COD = 1"));
        const auto estado = [&e] {
            return QStringList{valor(e.db, QStringLiteral("SELECT COUNT(*) FROM vrelmov")).toString(),
                               valor(e.db, QStringLiteral("SELECT COUNT(*) FROM vrellinstk")).toString(),
                               valor(e.db, QStringLiteral("SELECT LIQU_TD FROM vrelcabstk WHERE CHAVE_CABECALHO = 1")).toString()};
        };
        const QStringList antes = estado();
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QVERIFY(f);
        QStringList pedidos;
        f->defineImpressao([&pedidos](int tipoDoc, const QString&, const QString& numero, const QString& layout) {
            pedidos << QStringLiteral("%1|%2|%3").arg(tipoDoc).arg(numero, layout);
        });
        QVERIFY(f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Imprimir")));
        f->Abar->clica(FrmStkMov::IdImprimir, QStringLiteral("Imprimir"));
        QCOMPARE(pedidos, QStringList{QStringLiteral("1|7|Factura")});
        QVERIFY2(e.prompt.mostrados().isEmpty(), qPrintable(e.prompt.textos().join(QLatin1Char('\n'))));
        QCOMPARE(estado(), antes);

        f->documento().bAlterado = true;
        e.prompt.responde(Prompt::Nao);
        f->Abar->clica(FrmStkMov::IdImprimir, QStringLiteral("Imprimir"));
        QCOMPARE(e.prompt.mostrados().size(), 1);
        QCOMPARE(e.prompt.mostrados().at(0).mensagem.padrao, 1);
        QCOMPARE(pedidos.size(), 1);
        e.prompt.responde(Prompt::Sim);
        f->Abar->clica(FrmStkMov::IdImprimir, QStringLiteral("Imprimir"));
        QCOMPARE(pedidos.size(), 2);
        QCOMPARE(estado(), antes);
        f->documento().bAlterado = false;
        delete f;

        f = FrmStkMov::abre(abrir(2, QStringLiteral("8")));
        QVERIFY(f);
        QVERIFY(!f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Imprimir")));
        delete f;
        f = FrmStkMov::abre(novo(1));
        QVERIFY(f);
        QVERIFY(!f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Imprimir")));
        delete f;
    }

    // The editor opens with the size and the maximised state the last one closed with, inside
    // the main window and as a window of its own.
    void tamanhoGuardado_data() { testsupport::linhasTiposBD(); }
    void tamanhoGuardado()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        for (const char* v : {"Largura", "Altura", "Maximizada"})
            Registo::apagar(Registo::Raiz::Utilizador, Registo::kChavePrograma + QStringLiteral("\\Janelas\\FrmStkMov"),
                            QString::fromLatin1(v));
        PrincipalFalsa principal;
        principal.resize(1200, 900);
        principal.show();
        principal.navegador = false;
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), &principal);
        QVERIFY(f && !f->isWindow());
        auto* s = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        QVERIFY(s);
        // A size of the user's own: wider than the editor's least (its totals show the largest
        // amount whole), narrower than the work area.
        const QSize guardado(std::max(900, s->minimumSizeHint().expandedTo(s->minimumSize()).width()) + 20, 640);
        s->resize(guardado);
        QVERIFY(f->fecha());
        eliminaAdiadas();
        f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), &principal);
        s = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        QVERIFY(s);
        QCOMPARE(s->size(), guardado);
        QVERIFY(!s->isMaximized());
        s->showMaximized();
        QVERIFY(f->fecha());
        eliminaAdiadas();
        f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), &principal);
        s = qobject_cast<QMdiSubWindow*>(f->parentWidget());
        QVERIFY(s && s->isMaximized());
        // Back to normal, it has the size it had before.
        s->showNormal();
        QCOMPARE(s->size(), guardado);
        QVERIFY(f->fecha());
        eliminaAdiadas();

        // A window of its own takes the same.
        principal.navegador = true;
        f = FrmStkMov::abre(abrir(1, QStringLiteral("7")), &principal);
        QVERIFY(f && f->isWindow());
        QVERIFY(QTest::qWaitForWindowExposed(f));
        QCOMPARE(f->size(), guardado);
        delete f;
    }

    // A document whose currency is no longer in the table cannot be edited, and says why; a
    // currency chosen after it went keeps the decimals the amounts had.
    void moedaEmFalta_data() { testsupport::linhasTiposBD(); }
    void moedaEmFalta()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("UPDATE vrelcabstk SET MOEDA_S = 7 WHERE CHAVE_CABECALHO = 1"));
        corre(e.db, QStringLiteral("DELETE FROM vrelmov"));
        QPointer<FrmStkMov> f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QVERIFY(f);
        QCOMPARE(e.prompt.ultimoTexto(), textoMoedaEmFalta(7));
        QCOMPARE(f->CmbMoe->currentIndex(), -1);
        QVERIFY(f->documento().soLeitura());
        QVERIFY(f->TxtNome->isReadOnly());
        QVERIFY(!f->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Guardar")));
        delete f;

        f = FrmStkMov::abre(novo(1));
        QCOMPARE(f->documento().iDecimais, 2);
        corre(e.db, QStringLiteral("DELETE FROM vrelmoe WHERE MOEDAS_COD = 2"));
        f->CmbMoe->setCurrentIndex(1);
        QCOMPARE(e.prompt.ultimoTexto(), QStringLiteral("Código de moeda não existe! Verifique a moeda do documento."));
        QCOMPARE(f->LblCambio->text(), QStringLiteral("Cambio: "));
        QCOMPARE(f->documento().iDecimais, 2);
        f->documento().bAlterado = false;
        delete f;
    }

    // The header lists' choices: the salesperson's commission, the settlement type last used,
    // the treasury's banks and their accounts, and a stored document's treasury movement.
    void listas_data() { testsupport::linhasTiposBD(); }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Empresa e(tipo);
        corre(e.db, QStringLiteral("INSERT INTO vrelvend (VENDE_COD, VENDE_TER, VENDE_COM) VALUES (4, 'Ana', 2.5)"));
        QPointer<FrmStkMov> f = FrmStkMov::abre(novo(1));
        QCOMPARE(f->CmbBan->count(), 0);
        QCOMPARE(f->CmbCateg->count(), 0);
        f->CmbVend->setCurrentIndex(1);
        QCOMPARE(f->TxtComissao->text(), QStringLiteral("2,5"));
        QCOMPARE(f->documento().cabecalho.iVendedor, 4);
        QCOMPARE(f->documento().cabecalho.dblComissao, 2.5);
        QVERIFY(!f->cmbDocsCco->isEnabled());
        f->ckAutoLiquida->setChecked(true);
        QVERIFY(f->cmbDocsCco->isEnabled());
        f->documento().bAlterado = false;
        delete f;

        abreTesouraria(e.inst);
        corre(e.db, QStringLiteral("UPDATE vrelcabstk SET dorsacab = 55 WHERE CHAVE_CABECALHO = 1"));
        f = FrmStkMov::abre(abrir(1, QStringLiteral("7")));
        QCOMPARE(f->CmbBan->count(), 3);
        QCOMPARE(f->cmbBanC->count(), 3);
        QCOMPARE(f->CmbBan->currentText(), QStringLiteral("Banco Azul"));
        QCOMPARE(f->CmbConta->currentText(), QStringLiteral("A prazo"));
        QCOMPARE(f->CmbCateg->currentText(), QStringLiteral("Vendas"));
        QCOMPARE(f->CmbSCateg->currentText(), QStringLiteral("Servicos"));
        QCOMPARE(f->TxtNumChq->text(), QStringLiteral("998877"));
        QCOMPARE(f->cmbBanC->currentText(), QStringLiteral("Caixa"));
        QCOMPARE(f->labDorsa->text(), QStringLiteral("55"));
        f->CmbBan->setCurrentIndex(f->CmbBan->findText(QStringLiteral("Caixa")));
        QCOMPARE(f->CmbConta->count(), 1);
        QCOMPARE(f->CmbConta->currentText(), QStringLiteral("Caixa geral"));
        QCOMPARE(f->documento().cabecalho.iConta, 10);
        f->documento().bAlterado = false;
        delete f;

        // A new document takes the default category and sub-category of the stock parameters.
        corre(e.db, QStringLiteral("UPDATE vrelprmstk SET dscat = 2, dsscat = 7"));
        f = FrmStkMov::abre(novo(1));
        QCOMPARE(f->CmbCateg->currentText(), QStringLiteral("Compras"));
        QCOMPARE(f->CmbSCateg->currentText(), QStringLiteral("Materias"));
        QCOMPARE(f->CmbBan->currentIndex(), -1);
        QCOMPARE(f->cmbBanC->currentIndex(), -1);
        QCOMPARE(f->documento().cabecalho.iSubCategoria, 7);
        delete f;
    }
};

OVINTRA_SUITE(TstFrmStkMov)

} // namespace tst_frmstkmov
#include "tst_frmstkmov.moc"
