// The line picker as a user drives it: the tree of types, the documents of a type under the two
// filters, checking documents and lines, the detail of a document, the options; then, from the
// editor opened by the register, the tool "Integra": the picked lines appended with their
// references, the sources marked closed only when the receiving document is saved, and nothing
// appended or marked after "&Sair" or a document never saved. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "data/GravacaoMovimentoTeste.h"
#include "data/IntegracaoTeste.h"
#include "windows/PrincipalTeste.h"

#include "base/ModMain.h"
#include "platform/Barras.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "support/EmpresaTeste.h"
#include "support/PromptRoteiro.h"
#include "windows/documentos/FrmIntegrar.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmStkMov.h"
#include "support/Suites.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QTreeWidget>

namespace tst_frmintegrar {

using namespace Movimentos;
using testeintegracao::marca;
using testejanelas::PrincipalFalsa;

namespace {

struct Posto {
    explicit Posto(const QString& tipo)
        : empresa(tipo)
    {
        db = empresa.bd();
        ModMain::Contexto& c = ModMain::ctx();
        c.dDataTrabalho = testegravacao::kData;
        c.iCodUtil = 3;
        c.iTipoMov = 0;
        c.vDataFecho.reset();
        testegravacao::defineCliente(db, 12);
        testsupport::executa(db, QStringLiteral("UPDATE vrelprmfac SET vencimento = 0"));
        testeintegracao::insereOrigens(db, false);
    }

    testsupport::EmpresaTeste empresa;
    QSqlDatabase db;
    testsupport::PromptRoteiro prompt;
};

void clicaNo(FrmIntegrar& f, const QString& chave)
{
    QTreeWidgetItem* i = f.no(chave);
    QVERIFY2(i, qPrintable(chave));
    emit f.Tree->itemClicked(i, 0);
}

QStringList coluna(const QAbstractItemModel* m, int col)
{
    QStringList l;
    for (int r = 0; m && r < m->rowCount(); ++r)
        l << m->index(r, col).data().toString();
    return l;
}

QList<bool> marcas(const FrmIntegrar& f)
{
    QList<bool> l;
    for (const Integracao::LinhaListada& x : f.linhasListadas())
        l << x.bEscolhida;
    return l;
}

// Runs the action on the picker once it is shown modally.
void conduz(std::function<void(FrmIntegrar&)> accao)
{
    auto* t = new QTimer;
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, [t, accao] {
        if (auto* f = qobject_cast<FrmIntegrar*>(QApplication::activeModalWidget())) {
            t->stop();
            t->deleteLater();
            accao(*f);
        }
    });
    t->start();
}

QString celula(FrmStkMov* f, int r, int c)
{
    return f->documento().linhas().celula(r, c).toString();
}

} // namespace

class TstFrmIntegrar : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Opening: the groups with their types (opening stock nowhere, "Outros" empty), every list
    // empty, "&Inserir Linhas" off; a click on a group or the root changes no list.
    void abertura_data() { testsupport::linhasTiposBD(); }
    void abertura()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        FrmIntegrar f(p.db);
        f.tipo = QStringLiteral("CLI");
        f.cod = 12;
        QVERIFY(f.Form_Load());
        QCOMPARE(f.windowTitle(), QStringLiteral("Integração linhas"));
        QCOMPARE(f.flag, qint16(1));
        QTreeWidgetItem* raiz = f.no(QStringLiteral("Raiz"));
        QVERIFY(raiz && raiz->isExpanded());
        QCOMPARE(raiz->text(0), QStringLiteral("Documentos"));
        QCOMPARE(raiz->childCount(), 4);
        QCOMPARE(f.no(QStringLiteral("Internos"))->text(0), QStringLiteral("Documentos internos"));
        QVERIFY(f.no(QStringLiteral("Internos"))->isExpanded());
        QVERIFY(!f.no(QStringLiteral("Vendas"))->isExpanded());
        QCOMPARE(f.no(QStringLiteral("Outros"))->childCount(), 0);
        QCOMPARE(f.no(QStringLiteral("Vendas"))->childCount(), 6);
        QCOMPARE(f.no(QStringLiteral("Compras"))->childCount(), 3);
        QCOMPARE(f.no(QStringLiteral("Internos"))->childCount(), 5);
        QCOMPARE(f.no(QStringLiteral("DOC=001"))->parent(), f.no(QStringLiteral("Vendas")));
        QCOMPARE(f.no(QStringLiteral("DOC=021"))->parent(), f.no(QStringLiteral("Internos")));
        QVERIFY(!f.no(QStringLiteral("DOC=023")));
        QVERIFY(f.CK1->isChecked() && f.CK2->isChecked() && f.CK3->isChecked() && f.CKEncFor->isChecked()
                && f.CK4->isChecked() && !f.CKArtCod->isChecked());
        QCOMPARE(f.Label1->text(), QStringLiteral("Só documentos deste terceiro"));
        QVERIFY(!f.cmdInserir->isEnabled());
        QVERIFY(!f.modeloDocumentos());
        QCOMPARE(f.modeloLinhas()->rowCount(), 0);
        clicaNo(f, QStringLiteral("Vendas"));
        clicaNo(f, QStringLiteral("Raiz"));
        QVERIFY(!f.modeloDocumentos());
    }

    // The documents of a type under the filters (read only at a click on a type); checking
    // documents gathers their lines, all checked again; unchecking one takes exactly its lines
    // out; a row clicked shows its lines on the tab "Linhas" without leaving "Documentos";
    // "Não passa o código dos artigos" leaves the codes out of the line list only.
    void listas_data() { testsupport::linhasTiposBD(); }
    void listas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        FrmIntegrar f(p.db);
        f.tipo = QStringLiteral("CLI");
        f.cod = 12;
        QVERIFY(f.Form_Load());
        clicaNo(f, QStringLiteral("DOC=001"));
        QVERIFY(f.modeloDocumentos());
        QCOMPARE(coluna(f.modeloDocumentos(), Integracao::DocNumero), (QStringList{QStringLiteral("15"), QStringLiteral("16/A")}));
        f.CK2->setChecked(false);
        QCOMPARE(f.modeloDocumentos()->rowCount(), 2);
        clicaNo(f, QStringLiteral("DOC=001"));
        QCOMPARE(coluna(f.modeloDocumentos(), Integracao::DocNumero),
                 (QStringList{QStringLiteral("13"), QStringLiteral("15"), QStringLiteral("14"), QStringLiteral("16/A")}));

        QVERIFY(f.marcaDocumento(1, true));   // 15
        QCOMPARE(coluna(f.modeloLinhas(), FrmIntegrar::LinCodigo), (QStringList{QStringLiteral("A1"), QStringLiteral("B2")}));
        QCOMPARE(coluna(f.modeloLinhas(), FrmIntegrar::LinDesconto), (QStringList{QStringLiteral("10+5"), QStringLiteral("10")}));
        QVERIFY(f.cmdInserir->isEnabled());
        f.modeloLinhas()->setData(f.modeloLinhas()->index(0, FrmIntegrar::LinMarca), Qt::Unchecked, Qt::CheckStateRole);
        QCOMPARE(marcas(f), (QList<bool>{false, true}));
        f.modeloLinhas()->setData(f.modeloLinhas()->index(1, FrmIntegrar::LinMarca), Qt::Unchecked, Qt::CheckStateRole);
        QVERIFY(!f.cmdInserir->isEnabled());

        f.CKArtCod->setChecked(true);
        QVERIFY(f.marcaDocumento(3, true));   // 16/A
        QCOMPARE(coluna(f.modeloLinhas(), FrmIntegrar::LinCodigo),
                 (QStringList{QStringLiteral("A1"), QStringLiteral("B2"), QString()}));
        QCOMPARE(marcas(f), (QList<bool>{true, true, true}));
        QVERIFY(f.cmdInserir->isEnabled());
        QVERIFY(f.marcaDocumento(1, false));
        QCOMPARE(coluna(f.modeloLinhas(), FrmIntegrar::LinDescricao), QStringList{QStringLiteral("Porca")});

        f.ListView1->defineLinhaActual(3);
        QCOMPARE(f.TabStrip1->currentIndex(), 0);
        QVERIFY(f.modeloDetalhe());
        QCOMPARE(coluna(f.modeloDetalhe(), 3), QStringList{QStringLiteral("C3")});
        QCOMPARE(f.modeloDetalhe()->index(0, 7).data(Qt::EditRole).toDouble(), 6.0);

        // A new click on a type empties the line list.
        clicaNo(f, QStringLiteral("DOC=011"));
        QCOMPARE(f.modeloDocumentos()->rowCount(), 0);
        QCOMPARE(f.modeloLinhas()->rowCount(), 0);
        QVERIFY(!f.cmdInserir->isEnabled());
    }

    // From the editor: two documents picked, one line unchecked, the marking agreed. The lines
    // come after the reference rows with their source's number and type; the sources stay open
    // until the receiving invoice is saved, and are closed by that save.
    void integraEGrava_data() { testsupport::linhasTiposBD(); }
    void integraEGrava()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        auto* editor = qobject_cast<FrmStkMov*>(registo->AbreDocumento(2));
        QVERIFY(editor);
        editor->defineImpressao([](int, const QString&, const QString&, const QString&) {});
        editor->TxtCod->setText(QStringLiteral("12"));
        editor->ChamaDados();
        QVERIFY(editor->Abar->ferramentaActiva(QStringLiteral("ToolBar"), QStringLiteral("Integra")));
        const QString totalVazio = editor->TxtTotal->text();

        p.prompt.responde(Prompt::Sim);
        bool conduzido = false;
        conduz([&](FrmIntegrar& f) {
            conduzido = true;
            QCOMPARE(f.tipo, QStringLiteral("CLI"));
            QCOMPARE(f.cod, 12);
            clicaNo(f, QStringLiteral("DOC=001"));
            f.marcaDocumento(0, true);
            f.marcaDocumento(1, true);
            f.modeloLinhas()->setData(f.modeloLinhas()->index(1, FrmIntegrar::LinMarca), Qt::Unchecked,
                                      Qt::CheckStateRole);
            f.cmdInserir->click();
        });
        editor->Abar_ToolClick(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QVERIFY(conduzido);
        QVERIFY(p.prompt.mostrou(
            QStringLiteral("Pretende marcar o(s) documentos(s) seleccionados como fechados/facturados ?")));
        const QString data10 = QStringLiteral("10-02-2024");
        QCOMPARE(celula(editor, 0, ColDescricao), QStringLiteral("Factura N.º 15 (V/Encomenda nºE-7)  de ") + data10);
        QCOMPARE(celula(editor, 1, ColCodigo), QStringLiteral("A1"));
        QCOMPARE(celula(editor, 1, ColEncomenda), QStringLiteral("15"));
        QCOMPARE(celula(editor, 1, ColEncTipo), QStringLiteral("1"));
        QVERIFY(celula(editor, 2, ColDescricao).startsWith(QStringLiteral("Factura N.º 16/A de ")));
        QCOMPARE(celula(editor, 3, ColCodigo), QStringLiteral("C3"));
        QCOMPARE(celula(editor, 3, ColEncomenda), QStringLiteral("16/A"));
        QCOMPARE(editor->documento().linhas().rowCount(), 4);
        QVERIFY(editor->documento().bAlterado);
        // The totals are those of the lines now in the document, before any save.
        const QStringList totais{editor->TxtTotMerc->text(), editor->TxtTotIVA->text(), editor->TxtTotal->text()};
        QVERIFY2(totais.at(2) != totalVazio, qPrintable(totais.join(QLatin1Char('|'))));
        editor->CalculaValorTotal();
        QCOMPARE((QStringList{editor->TxtTotMerc->text(), editor->TxtTotIVA->text(), editor->TxtTotal->text()}), totais);
        QCOMPARE(marca(p.db, 101, false), 0);
        QCOMPARE(marca(p.db, 102, false), 0);

        editor->Abar_ToolClick(FrmStkMov::IdGuardar, QStringLiteral("Guardar"));
        QCOMPARE(marca(p.db, 101, false), 2);
        QCOMPARE(marca(p.db, 102, false), 2);
        const QVariant chave = testsupport::valor(
            p.db, QStringLiteral("SELECT CHAVE_CABECALHO FROM vrelcabstk WHERE CHAVE_CABECALHO NOT IN (101, 102, 103, "
                                 "104, 105)"));
        QVERIFY(chave.isValid() && !chave.isNull());
        QCOMPARE(testsupport::valor(p.db, QStringLiteral("SELECT Encom_LS FROM vrellinstk WHERE CAB_NUMERO = ? AND "
                                                         "CODART_LS = 'C3'"),
                                    {chave})
                     .toString(),
                 QStringLiteral("16/A"));
        QCOMPARE(testsupport::valor(p.db, QStringLiteral("SELECT Encomt_ls FROM vrellinstk WHERE CAB_NUMERO = ? AND "
                                                         "CODART_LS = 'A1'"),
                                    {chave})
                     .toInt(),
                 1);
        QVERIFY(editor->documento().origensAFechar.isEmpty());
    }

    // "&Sair" appends nothing; a pick agreed but never saved (the editor cleared, or closed
    // without saving) marks nothing.
    void semGravacao_data() { testsupport::linhasTiposBD(); }
    void semGravacao()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        Posto p(tipo);
        PrincipalFalsa principal;
        auto* registo = new FrmMan(&principal);
        principal.acolhe(registo);
        principal.show();
        QPointer<FrmStkMov> editor = qobject_cast<FrmStkMov*>(registo->AbreDocumento(2));
        QVERIFY(editor);
        editor->TxtCod->setText(QStringLiteral("12"));
        editor->ChamaDados();
        editor->documento().bAlterado = false;

        conduz([](FrmIntegrar& f) {
            clicaNo(f, QStringLiteral("DOC=001"));
            f.marcaDocumento(0, true);
            f.cmdSair->click();
        });
        editor->Abar_ToolClick(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QCOMPARE(editor->documento().linhas().rowCount(), 1);
        QVERIFY(editor->documento().linhas().linha(0).vazia());
        QVERIFY(!editor->documento().bAlterado);

        p.prompt.responde(Prompt::Sim);
        conduz([](FrmIntegrar& f) {
            clicaNo(f, QStringLiteral("DOC=001"));
            f.marcaDocumento(0, true);
            f.cmdInserir->click();
        });
        editor->Abar_ToolClick(FrmStkMov::IdIntegra, QStringLiteral("Integra"));
        QCOMPARE(editor->documento().linhas().rowCount(), 3);
        QCOMPARE(editor->documento().origensAFechar.size(), 1);
        QVERIFY(editor->documento().bAlterado);
        editor->BLimpar();
        QVERIFY(editor->documento().origensAFechar.isEmpty());
        p.prompt.responde(Prompt::Sim);
        editor->fecha();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(marca(p.db, 101, false), 0);
    }
};

OVINTRA_SUITE(TstFrmIntegrar)

} // namespace tst_frmintegrar
#include "tst_frmintegrar.moc"
