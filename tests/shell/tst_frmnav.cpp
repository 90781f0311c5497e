// The navigation panel over a fixture company on every database kind: the four trees, their
// keys, the node actions (with and without the windows they open), the gradients and the
// layout of the buttons and panels.
// OVINTRA_USES_MARIADB
#include "data/ModBD.h"
#include "data/empresa/AberturaEmpresa.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/FrmNav.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "windows/documentos/FrmMan.h"
#include "base/ModMain.h"
#include "platform/Barras.h"
#include "support/BaseDados.h"
#include "support/EmpresaTeste.h"
#include "support/JanelasPrograma.h"
#include "support/PromptRoteiro.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QFile>
#include <QFrame>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPalette>
#include <QPointer>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>

namespace tst_frmnav {

namespace {

// The literals here hold accented letters in UTF-8, so they are decoded as such; read as Latin-1,
// each accented letter would become two characters and neither the inserted names nor the expected
// texts would match.
QString u(const char* s)
{
    return QString::fromUtf8(s);
}

// The company's own document types, types of third party and families in place of the
// starting rows; the first statement that fails, for the caller's OVINTRA_VERIFICA.
Resultado preencheEmpresa(QSqlDatabase db)
{
    using testsupport::consulta;
    // Every later statement runs only while r tests true, so the chain relies on a fresh Resultado
    // counting as success. After the first failure the loops still turn but send nothing more, and
    // that first failure is what reaches the caller.
    Resultado r;
    for (const char* tabela : {"vreldocstk", "vreltip", "vrelfam"})
        if (r)
            r = consulta(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabela));
    // Columns run code, name, DOC_TIPO, DOC_TIPO2, DOC_DRIVER. Several rows exist to be left out
    // of the documents tree: 5 (type P), 7 (B with F), 8 (lower-case v) and 1005 have no node in
    // the list that arvores() expects. Rows 4 and 9 hold a null and an empty driver, which must
    // both end up as "DRV=" with nothing after it. Row 10 has no second type at all and still
    // belongs under Internos.
    const QList<QVariantList> tipos = {
        {1, u("Factura"), QStringLiteral("V"), QStringLiteral("F"), QStringLiteral("factura.rpx")},
        {2, u("Recibo"), QStringLiteral("V"), QStringLiteral("R"), QStringLiteral("recibo.rpx")},
        {3, u("Guia de remessa"), QStringLiteral("S"), QStringLiteral("F"), QStringLiteral("guia.rpx")},
        {4, u("Pagamento"), QStringLiteral("C"), QStringLiteral("R"), QVariant()},
        {5, u("Produção"), QStringLiteral("P"), QStringLiteral("F"), QVariant()},
        {1005, u("Automático"), QStringLiteral("V"), QStringLiteral("F"), QVariant()},
        {6, u("Lançamento"), QStringLiteral("B"), QStringLiteral("R"), QVariant()},
        {7, u("Contabilístico"), QStringLiteral("B"), QStringLiteral("F"), QVariant()},
        {8, u("Minúsculas"), QStringLiteral("v"), QStringLiteral("F"), QVariant()},
        {9, u("Compra"), QStringLiteral("C"), QStringLiteral("F"), QString()},
        {10, u("Transferência"), QStringLiteral("AV"), QVariant(), QVariant()},
    };
    for (const QVariantList& t : tipos)
        if (r)
            r = consulta(db, QStringLiteral("INSERT INTO vreldocstk (DOC_COD, DOC_NOME, DOC_TIPO, DOC_TIPO2, DOC_DRIVER) "
                                            "VALUES (?, ?, ?, ?, ?)"),
                         t);
    // CE and FE carry lower-case letters and must still land under customers and suppliers, unlike
    // the lower-case v among the document types. SX has an empty type and QQ a type that fits no
    // group; neither gets a node, not even under "outros".
    const QList<QVariantList> terceiros = {
        {QStringLiteral("CN"), u("Clientes nacionais"), QStringLiteral("C")},
        {QStringLiteral("CE"), u("Clientes estrangeiros"), QStringLiteral("c")},
        {QStringLiteral("FE"), u("Fornecedores externos"), QStringLiteral("f")},
        {QStringLiteral("SX"), u("Sem tipo"), QString()},
        {QStringLiteral("QQ"), u("Quaisquer"), QStringLiteral("Q")},
    };
    for (const QVariantList& t : terceiros)
        if (r)
            r = consulta(db, QStringLiteral("INSERT INTO vreltip (TIPOS_ABRV, TIPOS_NOME, TIPOS_TIPO) VALUES (?, ?, ?)"), t);
    const QList<QVariantList> familias = {{0, u("Zeta")}, {3, u("Beta")}, {12, u("Alfa")}, {-4, u("Negativa")}};
    for (const QVariantList& f : familias)
        if (r)
            r = consulta(db, QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"), f);
    // Still a success when every statement ran; otherwise the failure that stopped the chain.
    return r;
}

// Every node of a tree as "parent key>key=text" lines, in display order.
QStringList despeja(QTreeWidget* t)
{
    QStringList r;
    // A std::function, because the lambda has to call itself by name and so must be captured by
    // reference. It goes depth first, a node before its children, which keeps the lines in display
    // order with all groups open; closed groups are walked as well.
    std::function<void(QTreeWidgetItem*, const QString&)> desce = [&](QTreeWidgetItem* it, const QString& pai) {
        const QString chave = it->data(0, FrmNav::kPapelChave).toString();
        // For a purchase type without a driver this gives "Compras>DOC=009;DRV==Compra": the first
        // of the two equals signs closes the empty driver inside the key, the second is the
        // separator added here.
        r << pai + QLatin1Char('>') + chave + QLatin1Char('=') + it->text(0);
        for (int i = 0; i < it->childCount(); ++i)
            desce(it->child(i), chave);
    };
    // Top-level nodes have no parent key, so their lines start with a bare ">" as in
    // ">Vendas=Vendas".
    for (int i = 0; i < t->topLevelItemCount(); ++i)
        desce(t->topLevelItem(i), QString());
    return r;
}

// The windows that the panel opens, standing in for the real ones: a plain window (the
// listings), the document register with its tabs, type list and print command, and a list
// that records its group and loads.
class JanelaFalsa : public QWidget {};

// Stands for the register in the node tests. The panel reaches it only through the
// Janelas::RegistoDocumentos calls, and the tests read the outcome straight from the public tab
// bar, type list and action.
class RegistoFalso : public JanelaFalsa, public Janelas::RegistoDocumentos {
public:
    // The start state is chosen to be recognisable: third tab, type 3, printing off. A test that
    // finds tab index 2 and type 3 afterwards knows that the click left them alone, or set them to
    // those same values.
    RegistoFalso()
    {
        tabs = new QTabBar(this);
        for (const char* t : {"Vendas", "Compras", "Docs internos", "Contabilisticos", "Recibos/Liquidações"})
            tabs->addTab(u(t));
        tabs->setCurrentIndex(2);
        cmb = new QComboBox(this);
        // Code 10 exists in the company but is left out of this list on purpose, so that one
        // action row can ask for a type that the register cannot select.
        for (int c : {1, 2, 3, 4, 9})
            cmb->addItem(QString::number(c), c);
        // Index 2 of the codes 1, 2, 3, 4, 9 is type 3.
        cmb->setCurrentIndex(2);
        imprimir = new QAction(this);
        imprimir->setEnabled(false);
    }
    // Tabs are numbered from 1 by the caller and from 0 by QTabBar: tab 5, the receipts, becomes
    // index 4.
    void mostraAba(int aba) override { tabs->setCurrentIndex(aba - 1); }
    // findData gives -1 for a code that is not listed, and the current type then stays. Passing -1
    // on to the combo box would clear the selection instead.
    void seleccionaTipo(int codigo) override
    {
        const int i = cmb->findData(codigo);
        if (i >= 0)
            cmb->setCurrentIndex(i);
    }
    void activaImpressao(bool activa) override { imprimir->setEnabled(activa); }
    QTabBar* tabs = nullptr;
    QComboBox* cmb = nullptr;
    QAction* imprimir = nullptr;
};

// Keeps the last group it was given and counts its loads, so the tests can tell a window that was
// merely opened (cargas 0) from one that was filtered and loaded, and a reload (cargas 2) from a
// second window.
class ListaFalsa : public JanelaFalsa, public Janelas::ListaPorGrupo, public Janelas::ContagemLista {
public:
    void defineGrupo(const QString& g) override { grupo = g; }
    // Reports a fixed count of 7 on each load, which is where the " (7)" in the label of a
    // selected third-party node comes from. The check is needed because calling an empty
    // std::function throws, and a list may load before anyone has asked for the count.
    void Carrega() override
    {
        ++cargas;
        if (aviso)
            aviso(7);
    }
    void defineAvisoContagem(std::function<void(qint64)> a) override { aviso = std::move(a); }
    std::function<void(qint64)> aviso;
    QString grupo;
    int cargas = 0;
};

} // namespace

// Qt Test runs the private slots as test cases and takes the rows of a slot from the one with the
// same name plus "_data". The tests that need a company build their own, so rows changed or tables
// dropped in one do not reach the next.
class TstFrmNav : public QObject {
    Q_OBJECT

    // The main window, opening windows from the catalogue given.
    std::unique_ptr<FrmMain> principal(const Catalogo& catalogo)
    {
        // The tests that build their own catalogue declare it before the window, so it is
        // destroyed after it; keep that order when adding a test.
        auto m = std::make_unique<FrmMain>(catalogo);
        // The unique_ptr owns the window. With delete-on-close left on, closing it would free it
        // once in Qt and a second time here.
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        m->Abar->defineDisposicao(FrmMain::disposicaoBase());
        return m;
    }

    // A stand-in for every window of the action table; counts the windows built.
    static void poeFalsas(Catalogo& catalogo, QHash<QString, int>& criadas)
    {
        // Goes through the panel's own action table, so a window added there gets a fake without
        // any change in this test.
        for (const FrmNav::Accao& a : FrmNav::accoesBase()) {
            const QString nome = a.janela;
            // Actions without a window need no fake, and several actions can name the same window.
            // The first row that names it decides which kind of fake it gets; later rows find it
            // registered and are passed over.
            if (nome.isEmpty() || catalogo.tem(nome))
                continue;
            // In the documents tree the row with key "*" names the register, which needs the tab,
            // type and print calls. Other windows of that tree fall through to the plain fake at
            // the end.
            if (a.arvore == 0 && a.chave == QLatin1String("*"))
                catalogo.regista(nome, [&criadas, nome](FrmMain*) {
                    // The hash is captured by reference and counted when the window is built, not
                    // now, so it has to outlive the catalogue: the tests declare criadas first.
                    // The name is captured by value, since it ends with each turn of the loop.
                    ++criadas[nome];
                    return new RegistoFalso;
                });
            else if (a.arvore == 1 || a.arvore == 2)
                catalogo.regista(nome, [&criadas, nome](FrmMain*) {
                    // Third parties (tree 1) and articles (tree 2) open lists that take a group
                    // and load, hence the fake that records both.
                    ++criadas[nome];
                    return new ListaFalsa;
                });
            else
                catalogo.regista(nome, [&criadas, nome](FrmMain*) {
                    ++criadas[nome];
                    return new JanelaFalsa;
                });
        }
    }

    template <class J = JanelaFalsa>
    static J* falsa(FrmMain& m, const QString& nome)
    {
        // The fakes do not name themselves, so the search relies on the object name that opening
        // gives them. Children of the MDI area come first, then windows of their own. A window
        // found under the name but of another class gives null, as does no window at all, and
        // callers check for that.
        for (QMdiSubWindow* s : m.mdiArea->subWindowList())
            if (s->widget() && s->widget()->objectName() == nome)
                return dynamic_cast<J*>(s->widget());
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == nome)
                return dynamic_cast<J*>(w);
        return nullptr;
    }

private slots:
    // The three database trees follow the company's rows: groups, parents, keys, order.
    void arvores_data() { testsupport::linhasTiposBD(); }
    void arvores()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        FrmNav nav;
        nav.Carrega();
        // A normal load of all four trees must not raise a single message.
        QVERIFY(prompt.mostrados().isEmpty());

        // Inside a group the types sort by name, not by code: Lançamento (6), Pagamento (4),
        // Recibo (2). Codes are padded to three digits in the key, so 1 becomes "DOC=001". Contas
        // correntes and Reciclagem are top-level nodes without children, and types 5, 7, 8 and
        // 1005 appear nowhere.
        QCOMPARE(despeja(nav.tvList(0)),
                 QStringList({u(">Vendas=Vendas"), u("Vendas>DOC=001;DRV=factura.rpx=Factura"),
                              u(">Compras=Compras"), u("Compras>DOC=009;DRV==Compra"),
                              u(">Internos=Documentos internos"), u("Internos>DOC=003;DRV=guia.rpx=Guia de remessa"),
                              u("Internos>DOC=010;DRV==Transferência"), u(">Recibos=Recebimentos e pagamentos"),
                              u("Recibos>DOC=006;DRV==Lançamento"), u("Recibos>DOC=004;DRV==Pagamento"),
                              u("Recibos>DOC=002;DRV=recibo.rpx=Recibo"), u(">Cco=Contas correntes"),
                              u(">Reciclagem=Reciclagem")}));
        QVERIFY(nav.no(0, QStringLiteral("Vendas"))->isExpanded());
        QVERIFY(!nav.no(0, QStringLiteral("Compras"))->isExpanded());
        QCOMPARE(nav.findChild<QLabel*>(QStringLiteral("labHeader0"))->palette().color(QPalette::Window),
                 QColor(182, 208, 248));

        // "outros" stays in the tree with no child at all, because SX and QQ are dropped and not
        // collected there.
        QCOMPARE(despeja(nav.tvList(1)),
                 QStringList({u(">clientes=Clientes"), u("clientes>CE=Clientes estrangeiros"),
                              u("clientes>CN=Clientes nacionais"), u(">fornecedores=Fornecedores"),
                              u("fornecedores>FE=Fornecedores externos"), u(">outros=Outros")}));
        // The plain name is also kept under its own role, apart from the visible text, so a count
        // can be added to the text and rebuilt without piling up.
        QCOMPARE(nav.no(1, QStringLiteral("CN"))->data(0, FrmNav::kPapelEtiqueta).toString(), u("Clientes nacionais"));
        QVERIFY(nav.no(1, QStringLiteral("clientes"))->icon(0).isNull());
        QVERIFY(!nav.no(1, QStringLiteral("CN"))->icon(0).isNull());

        QCOMPARE(despeja(nav.tvList(2)), QStringList({u(">todos=Todos"), u("todos>FAM=0=Todos"), u("todos>FAM=12=Alfa"),
                                                      u("todos>FAM=3=Beta")}));

        // The list of third parties relabels the selected node; the next company selection
        // (the toolbar-layout step refills the trees) gives it its plain name back.
        nav.no(1, QStringLiteral("CN"))->setText(0, u("Clientes nacionais (42)"));
        // A row added behind the panel's back shows that the calls below read the table again and
        // do not reuse what they loaded before.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelfam (COD_FAMILIA, ART_FAMILIA) VALUES (?, ?)"),
                        {7, u("Nova")});
        // Of the three refills only the one for the documents answers with a result, so only that
        // one is checked here.
        nav.CarregaFamiliasArt();
        nav.CarregaTiposTer();
        QVERIFY(nav.CarregaDocs());
        QCOMPARE(nav.no(1, QStringLiteral("CN"))->text(0), u("Clientes nacionais"));
        QCOMPARE(nav.no(2, QStringLiteral("FAM=7"))->text(0), u("Nova"));
        // Still six top-level nodes: a refill replaces the fixed nodes along with the rest and
        // does not append a second set.
        QCOMPARE(nav.tvList(0)->topLevelItemCount(), 6);
        // The listings tree is built once and never refilled.
        QCOMPARE(nav.tvList(3)->topLevelItemCount(), 5);
        // Closes the company while its fixture still exists; the fixture itself goes at the end of
        // the scope.
        ModBD::fechaBDEmpresa();
    }

    // The listings tree: five groups with their listings; only "Comerciais" shows open.
    void consultas()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        FrmNav nav;
        nav.Carrega();
        QTreeWidget* t = nav.tvList(3);
        QStringList grupos;
        int listagens = 0;
        for (int i = 0; i < t->topLevelItemCount(); ++i) {
            grupos << t->topLevelItem(i)->data(0, FrmNav::kPapelChave).toString();
            listagens += t->topLevelItem(i)->childCount();
            // Index 0 is the group with key "parent", whose text is the "Comerciais" named above.
            QCOMPARE(t->topLevelItem(i)->isExpanded(), i == 0);
        }
        QCOMPARE(grupos, QStringList({QStringLiteral("parent"), QStringLiteral("encom"), QStringLiteral("stocks"),
                                      QStringLiteral("cco"), QStringLiteral("fiscais")}));
        // Counts the direct children of the five groups; adding a listing to the panel means
        // raising this figure.
        QCOMPARE(listagens, 31);
        QCOMPARE(nav.no(3, QStringLiteral("encdes"))->text(0), QStringLiteral("desvios"));
        QCOMPARE(nav.no(3, QStringLiteral("stkABC"))->parent()->text(0), u("Stocks e inventários"));
        QCOMPARE(nav.no(3, QStringLiteral("Ret"))->text(0), u("Retenções IRS"));
        // Keys are exact: the "cco" group here and "Cco" of the documents tree.
        QVERIFY(nav.no(3, QStringLiteral("cco")));
        QVERIFY(!nav.no(3, QStringLiteral("Cco")));
        ModBD::fechaBDEmpresa();
    }

    // Rows that cannot become nodes: a repeated abbreviation is skipped whole with one
    // message, families without a positive numeric code get no node, and a query that
    // cannot run leaves the fixed nodes with a message.
    void linhasRecusadas()
    {
        testsupport::PromptRoteiro prompt;
        FrmNav nav;
        // Rows are handed over directly as abbreviation, name and type, with no database behind
        // them. The second "A" is a supplier, so if it replaced or moved the first one, the checks
        // below would find it under "fornecedores" or with the name Beta.
        nav.preencheTiposTer({{QStringLiteral("A"), u("Alfa"), QStringLiteral("C")},
                              {QStringLiteral("A"), u("Beta"), QStringLiteral("F")},
                              {QStringLiteral("B"), u("Gama"), QStringLiteral("O")}});
        // One message for one repeated row, and the row after it, "B", is still placed: a refused
        // row does not stop the fill.
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().startsWith(QStringLiteral("Erro a carregar tipos de terceiros\n")));
        QCOMPARE(nav.no(1, QStringLiteral("A"))->text(0), u("Alfa"));
        QCOMPARE(nav.no(1, QStringLiteral("A"))->data(0, FrmNav::kPapelEtiqueta).toString(), u("Alfa"));
        QCOMPARE(nav.no(1, QStringLiteral("A"))->parent(), nav.no(1, QStringLiteral("clientes")));
        QCOMPARE(nav.no(1, QStringLiteral("fornecedores"))->childCount(), 0);
        QCOMPARE(nav.no(1, QStringLiteral("B"))->parent(), nav.no(1, QStringLiteral("outros")));

        prompt.limpa();
        // Codes arrive here as text. Zero, a negative, a word and a null are all left out
        // silently, in contrast to the repeated abbreviation above, which earns a message. Only
        // "7" makes a node.
        nav.preencheFamilias({{QStringLiteral("0"), u("Zero")}, {QStringLiteral("-2"), u("Negativa")},
                              {QStringLiteral("abc"), u("Texto")}, {QString(), u("Nula")}, {QStringLiteral("7"), u("Sete")}});
        QCOMPARE(despeja(nav.tvList(2)), QStringList({u(">todos=Todos"), u("todos>FAM=0=Todos"), u("todos>FAM=7=Sete")}));
        QVERIFY(prompt.mostrados().isEmpty());

        testsupport::InstalacaoTeste inst;
        // An open database without tables makes the queries themselves fail, which is a different
        // case from tables with no rows.
        QSqlDatabase vazia = inst.abreVazia(QStringLiteral("semtabelas"), QStringLiteral("tst_nav_vazia"));
        QVERIFY(vazia.isOpen());
        // The lower-case loaders take the connection as an argument; the upper-case ones used
        // elsewhere are called without one and read the open company.
        nav.carregaTiposTer(vazia);
        nav.carregaFamiliasArt(vazia);
        QCOMPARE(prompt.textos().size(), 2);
        QVERIFY(prompt.textos().at(0).startsWith(QStringLiteral("Erro a carregar tipos de terceiros\n")));
        QVERIFY(prompt.textos().at(1).startsWith(QStringLiteral("Erro a carregar familias de artigos\n")));
        QCOMPARE(nav.tvList(1)->topLevelItemCount(), 3);
        // FAM=7 from the fill above is gone: a failed load does not leave the previous rows
        // standing, only the fixed nodes.
        QCOMPARE(despeja(nav.tvList(2)), QStringList({u(">todos=Todos"), u("todos>FAM=0=Todos")}));
        // The documents loader shows nothing itself: it tells its caller.
        QString erro;
        QVERIFY(!nav.carregaDocs(vazia, &erro));
        QVERIFY(!erro.isEmpty());
        // Carrega() was not called on this panel, yet the six fixed nodes are there, so the
        // documents loader puts them in place even when its query fails.
        QCOMPARE(nav.tvList(0)->topLevelItemCount(), 6);
        QCOMPARE(prompt.textos().size(), 2);
    }

    // The register tab of a document type.
    void abaDoTipo_data()
    {
        QTest::addColumn<QString>("tipoMov");
        QTest::addColumn<QString>("tipo2");
        QTest::addColumn<int>("aba");
        // The tab numbers here count from 1, while the rows of accoes_data() give the tab bar's
        // index: tab 1 here is index 0 there.
        QTest::newRow("V") << "V" << "F" << 1;
        QTest::newRow("V R") << "V" << "R" << 5;
        QTest::newRow("v lower") << "v" << "" << 1;
        QTest::newRow("C") << "C" << "" << 2;
        QTest::newRow("C R") << "C" << "R" << 5;
        // The first type is matched in either case ("v" gives tab 1), but the second is not: "r"
        // does not count as a receipt, so this stays on the purchases tab.
        QTest::newRow("C r lower kind") << "C" << "r" << 2;
        // A second type R moves only V and C to tab 5; for AV it changes nothing.
        QTest::newRow("AV") << "AV" << "R" << 3;
        QTest::newRow("av lower") << "av" << "" << 3;
        QTest::newRow("N") << "N" << "" << 3;
        // Such a type hangs under Recibos in the tree but opens on tab 4, the accounting one, so
        // tree group and tab do not follow the same rule.
        QTest::newRow("B R") << "B" << "R" << 4;
        QTest::newRow("R") << "R" << "" << 5;
        // Zero means that the type has no tab in the register.
        QTest::newRow("P") << "P" << "R" << 0;
        QTest::newRow("empty") << "" << "" << 0;
    }
    void abaDoTipo()
    {
        QFETCH(QString, tipoMov);
        QFETCH(QString, tipo2);
        QFETCH(int, aba);
        QCOMPARE(FrmNav::abaDoTipo(tipoMov, tipo2), aba);
    }

    // While the windows do not exist, a node opens nothing and says so on the status bar;
    // group nodes of the listings and unknown keys say nothing.
    void semJanelas_data()
    {
        QTest::addColumn<int>("arvore");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QString>("nota");
        // A group, a document type and a third-party type all name the window they would have
        // opened, so rows that share a window expect the same text.
        QTest::newRow("sales group") << 0 << "Vendas" << u("Manutenção de documentos: janela ainda não disponível.");
        QTest::newRow("doc type") << 0 << "DOC=001;DRV=factura.rpx" << u("Manutenção de documentos: janela ainda não disponível.");
        QTest::newRow("current accounts") << 0 << "Cco" << u("Movimentos de contas correntes: janela ainda não disponível.");
        QTest::newRow("recycle bin") << 0 << "Reciclagem" << u("Reciclagem: janela ainda não disponível.");
        QTest::newRow("third-party group") << 1 << "clientes" << u("Terceiros: janela ainda não disponível.");
        QTest::newRow("third-party type") << 1 << "CN" << u("Terceiros: janela ainda não disponível.");
        QTest::newRow("all articles") << 2 << "FAM=0" << u("Artigos: janela ainda não disponível.");
        QTest::newRow("journal") << 3 << "diarios" << u("Diário de documentos: janela ainda não disponível.");
        QTest::newRow("labels") << 3 << "ccoEti" << u("Etiquetas: janela ainda não disponível.");
        QTest::newRow("withholding") << 3 << "Ret" << u("Mapas Retenções IRS: janela ainda não disponível.");
        QTest::newRow("listing group") << 3 << "parent" << QString();
        // No node of the listings has this key, so the test adds one by hand. It finds no action
        // because keys are compared with their case, and nothing is said.
        QTest::newRow("case differs") << 3 << "DIARIOS" << QString();
    }
    void semJanelas()
    {
        QFETCH(int, arvore);
        QFETCH(QString, chave);
        QFETCH(QString, nota);
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        // Nothing is registered in it, so any window the panel asks for is unavailable.
        const Catalogo vazio;
        auto m = principal(vazio);
        FrmNav nav(m.get());
        nav.Carrega();
        // Counted before the click, so that a window opened outside the MDI area would show up as
        // a difference afterwards.
        const int janelas = QApplication::topLevelWidgets().size();
        QTreeWidgetItem* no = nav.no(arvore, chave);
        // The handler works from the key stored in the node. A node made by hand under the tree,
        // which then owns it, is enough to try a key that the fill did not produce.
        if (!no) {
            no = new QTreeWidgetItem(nav.tvList(arvore));
            no->setData(0, FrmNav::kPapelChave, chave);
        }
        nav.tvList_NodeClick(arvore, no);
        QCOMPARE(nav.ultimaNota(), nota);
        // Where no note is expected only the panel's own record is checked, not the text on the
        // status bar.
        if (!nota.isEmpty())
            QCOMPARE(m->statusBar()->findChild<QLabel*>(QStringLiteral("Texto"))->text(), nota);
        QVERIFY(m->mdiArea->subWindowList().isEmpty());
        QCOMPARE(QApplication::topLevelWidgets().size(), janelas);
        QVERIFY(prompt.mostrados().isEmpty());
        ModBD::fechaBDEmpresa();
    }

    // With the windows in place: which window comes, with which tab, type, filter and load.
    void accoes_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("arvore");
        QTest::addColumn<QString>("chave");
        QTest::addColumn<QStringList>("abertas");   // in opening order; "^" marks a top-level window
        QTest::addColumn<QString>("activa");        // empty: not checked
        QTest::addColumn<int>("aba");               // register tab index afterwards (-1: no register)
        QTest::addColumn<int>("tipoDoc");           // register type list data afterwards
        QTest::addColumn<bool>("imprimir");
        QTest::addColumn<QString>("filtro");        // the group given to the list window
        QTest::addColumn<int>("cargas");
        const QStringList reg = {QStringLiteral("FrmMan")};
        for (const QString& t : testsupport::tiposBD()) {
            // Names the row after the database kind and fills in the first column, so the lines
            // below start at the tree number. The whole table is thus repeated once for each kind.
            auto linha = [&](const char* nome) -> QTestData& { return QTest::newRow(qPrintable(t + QLatin1Char(' ') + u(nome))) << t; };
            // A group node only turns the register to its tab. The type stays at the fake's
            // initial 3, printing stays off, and nothing is filtered or loaded.
            linha("sales group") << 0 << "Vendas" << reg << "" << 0 << 3 << false << "" << 0;
            linha("purchases group") << 0 << "Compras" << reg << "" << 1 << 3 << false << "" << 0;
            linha("internal group") << 0 << "Internos" << reg << "" << 2 << 3 << false << "" << 0;
            // The group goes to index 3 (tab 4), while the receipt types inside it go to index 4
            // (tab 5), as the next two rows show. Do not make the two agree without meaning to
            // change what the panel does.
            linha("receipts group shows tab 4") << 0 << "Recibos" << reg << "" << 3 << 3 << false << "" << 0;
            // V with R gives tab 5, index 4; code 2 is in the fake's list and gets selected; and
            // the driver recibo.rpx in the key turns printing on.
            linha("sales receipt type") << 0 << "DOC=002;DRV=recibo.rpx" << reg << "FrmMan" << 4 << 2 << true << "" << 0;
            linha("purchase receipt without layout") << 0 << "DOC=004;DRV=" << reg << "FrmMan" << 4 << 4 << false << "" << 0;
            linha("invoice") << 0 << "DOC=001;DRV=factura.rpx" << reg << "FrmMan" << 0 << 1 << true << "" << 0;
            linha("purchase") << 0 << "DOC=009;DRV=" << reg << "FrmMan" << 1 << 9 << false << "" << 0;
            // AV leads to tab 3, index 2. The list has no code 10, so it stays on type 3.
            linha("type not in the list keeps it") << 0 << "DOC=010;DRV=" << reg << "FrmMan" << 2 << 3 << false << "" << 0;
            // The key carries a driver, yet printing stays off: once the type is no longer in the
            // table, what the node remembers about it is not used.
            linha("deleted type changes nothing") << 0 << "DOC=077;DRV=x.rpx" << reg << "FrmMan" << 2 << 3 << false << "" << 0;
            // The register is opened first and the second window on top of it, so both are
            // expected, in that order, and the second is the active one.
            linha("current accounts in front of the register")
                << 0 << "Cco" << QStringList({QStringLiteral("FrmMan"), QStringLiteral("FrmCcoMov")}) << "FrmCcoMov" << 2
                << 3 << false << "" << 0;
            linha("recycle bin") << 0 << "Reciclagem" << QStringList({QStringLiteral("FrmMan"), QStringLiteral("FrmReciclagem")})
                                 << "FrmReciclagem" << 2 << 3 << false << "" << 0;
            // With types below it, this group opens the list window but gives it no group and does
            // not load it.
            linha("customers group") << 1 << "clientes" << QStringList({QStringLiteral("FrmTerceiros")}) << "" << -1 << 0
                                     << false << "" << 0;
            // The fixture leaves this group without children. It then acts like a type: its own
            // key becomes the filter and the list loads once.
            linha("empty group lists its key") << 1 << "outros" << QStringList({QStringLiteral("FrmTerceiros")})
                                               << "FrmTerceiros" << -1 << 0 << false << "outros" << 1;
            linha("type of third party") << 1 << "CN" << QStringList({QStringLiteral("FrmTerceiros")}) << "FrmTerceiros"
                                         << -1 << 0 << false << "CN" << 1;
            linha("articles root") << 2 << "todos" << QStringList({QStringLiteral("FrmProdutos")}) << "" << -1 << 0
                                   << false << "" << 0;
            // The filter is the part after "FAM=", so the node for all articles passes "0" and the
            // list still loads; zero is not taken as no filter.
            linha("all articles") << 2 << "FAM=0" << QStringList({QStringLiteral("FrmProdutos")}) << "FrmProdutos" << -1
                                  << 0 << false << "0" << 1;
            linha("family") << 2 << "FAM=12" << QStringList({QStringLiteral("FrmProdutos")}) << "FrmProdutos" << -1 << 0
                            << false << "12" << 1;
            linha("listing") << 3 << "stkABC" << QStringList({QStringLiteral("FrmRelArtAbc")}) << "FrmRelArtAbc" << -1
                             << 0 << false << "" << 0;
            // These windows must not become children of the MDI area; the test looks for them
            // among the application's top-level widgets.
            linha("labels are a top-level window") << 3 << "ccoEti" << QStringList({QStringLiteral("^FrmEtiq")}) << ""
                                                   << -1 << 0 << false << "" << 0;
            linha("texts are a top-level window") << 3 << "ccoTxt" << QStringList({QStringLiteral("^frmCcoTextos")})
                                                  << "" << -1 << 0 << false << "" << 0;
            linha("listing group") << 3 << "stocks" << QStringList() << "" << -1 << 0 << false << "" << 0;
        }
    }
    void accoes()
    {
        QFETCH(QString, tipo);
        QFETCH(int, arvore);
        QFETCH(QString, chave);
        QFETCH(QStringList, abertas);
        QFETCH(QString, activa);
        QFETCH(int, aba);
        QFETCH(int, tipoDoc);
        QFETCH(bool, imprimir);
        QFETCH(QString, filtro);
        QFETCH(int, cargas);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        // Declared before the catalogue because the factories registered there hold a reference to
        // it.
        QHash<QString, int> criadas;
        Catalogo catalogo;
        poeFalsas(catalogo, criadas);
        auto m = principal(catalogo);
        // Shown before the click, since the checks below ask which child is active and whether it
        // is maximised.
        m->show();
        FrmNav nav(m.get());
        nav.Carrega();
        QTreeWidgetItem* no = nav.no(arvore, chave);
        if (!no) {   // a node of a type deleted after the tree was filled
            no = new QTreeWidgetItem(nav.tvList(arvore));
            no->setData(0, FrmNav::kPapelChave, chave);
        }
        nav.tvList_NodeClick(arvore, no);
        QVERIFY(prompt.mostrados().isEmpty());
        QVERIFY(nav.ultimaNota().isEmpty());

        QStringList mdi, topo;
        // Splits the expected names into children of the MDI area and windows of their own,
        // dropping the "^" from the latter: "^FrmEtiq" goes into topo as "FrmEtiq".
        for (const QString& a : abertas)
            (a.startsWith(QLatin1Char('^')) ? topo : mdi) << a.mid(a.startsWith(QLatin1Char('^')) ? 1 : 0);
        QStringList filhos;
        // Creation order matches the opening order given in the row; the default order of the list
        // is asked for nowhere here.
        for (QMdiSubWindow* s : m->mdiArea->subWindowList(QMdiArea::CreationOrder))
            filhos << s->widget()->objectName();
        // The child in front shows maximised (the area keeps one maximised child in front).
        if (!filhos.isEmpty())
            QVERIFY(m->mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder).last()->isMaximized());
        QCOMPARE(filhos, mdi);
        // These windows have no parent, so nobody else frees them. They are deleted here, or a
        // later row looking for the same name among the top-level widgets could find the old one.
        for (const QString& t : topo) {
            JanelaFalsa* w = falsa(*m, t);
            QVERIFY(w);
            QVERIFY(w->isMaximized());
            QVERIFY(!w->parentWidget());
            delete w;
        }
        // Exactly one of each: a click must not build a window twice, for instance once to open it
        // and once more to set it up.
        for (const QString& a : mdi + topo)
            QCOMPARE(criadas.value(a), 1);
        if (!activa.isEmpty())
            QCOMPARE(testsupport::janelaActiva(*m), activa);
        // An index of -1 marks the rows that open no register, where there is nothing to inspect.
        if (aba >= 0) {
            auto* r = falsa<RegistoFalso>(*m, QStringLiteral("FrmMan"));
            QVERIFY(r);
            QCOMPARE(r->tabs->currentIndex(), aba);
            QCOMPARE(r->cmb->currentData().toInt(), tipoDoc);
            QCOMPARE(r->imprimir->isEnabled(), imprimir);
        }
        // Only the list that this row opened is found; for the other the search gives null and the
        // check is skipped. A list opened by a group node is checked too, with zero loads and an
        // empty group.
        for (const char* lista : {"FrmTerceiros", "FrmProdutos"})
            if (auto* w = falsa<ListaFalsa>(*m, QString::fromLatin1(lista))) {
                QCOMPARE(w->cargas, cargas);
                QCOMPARE(w->grupo, filtro);
            }
        ModBD::fechaBDEmpresa();
    }

    // A second click reuses the open window: another family reloads the same list, and a
    // type with a layout enables the print command that a type without one disabled.
    void segundoClique()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        QHash<QString, int> criadas;
        Catalogo catalogo;
        poeFalsas(catalogo, criadas);
        auto m = principal(catalogo);
        FrmNav nav(m.get());
        nav.Carrega();
        // First load, for family 3; the next click has to reach the same window with family 12,
        // which leaves one window built, two loads and "12" as the last group.
        nav.tvList_NodeClick(2, nav.no(2, QStringLiteral("FAM=3")));
        nav.tvList_NodeClick(2, nav.no(2, QStringLiteral("FAM=12")));
        auto* p = falsa<ListaFalsa>(*m, QStringLiteral("FrmProdutos"));
        QVERIFY(p);
        QCOMPARE(criadas.value(QStringLiteral("FrmProdutos")), 1);
        QCOMPARE(p->cargas, 2);
        QCOMPARE(p->grupo, QStringLiteral("12"));

        // This type has no layout, so the register opens with printing off; the click on type 3,
        // which has guia.rpx, must then turn it on in that same register.
        nav.tvList_NodeClick(0, nav.no(0, QStringLiteral("DOC=009;DRV=")));
        auto* r = falsa<RegistoFalso>(*m, QStringLiteral("FrmMan"));
        QVERIFY(r);
        QVERIFY(!r->imprimir->isEnabled());
        nav.tvList_NodeClick(0, nav.no(0, QStringLiteral("DOC=003;DRV=guia.rpx")));
        QVERIFY(r->imprimir->isEnabled());
        QCOMPARE(r->tabs->currentIndex(), 2);
        nav.tvList_NodeClick(0, nav.no(0, QStringLiteral("Cco")));
        // The current accounts node also brings up the register, but here it is already open and
        // must not be built again.
        QCOMPARE(criadas.value(QStringLiteral("FrmMan")), 1);
        // The articles list, the register and the current accounts window.
        QCOMPARE(m->mdiArea->subWindowList().size(), 3);
        // A click on a real tree item reaches the handler.
        QTreeWidget* t = nav.tvList(1);
        QTreeWidgetItem* cn = nav.no(1, QStringLiteral("CN"));
        // A click needs the item's place on the screen. The item is scrolled into view and the
        // windows are shown first, because the rectangle of an item that is not visible is empty
        // and its centre would miss.
        t->scrollToItem(cn);
        m->show();
        nav.show();
        t->show();
        // Sent to the viewport, the widget inside the tree that receives the mouse. Unlike the
        // direct calls above, this also covers the connection between the tree's signal and the
        // handler.
        QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, t->visualItemRect(cn).center());
        auto* ter = falsa<ListaFalsa>(*m, QStringLiteral("FrmTerceiros"));
        QVERIFY(ter);
        QCOMPARE(ter->grupo, QStringLiteral("CN"));
        // The type's node shows the count of the rows the list loaded.
        QCOMPARE(cn->text(0), cn->data(0, FrmNav::kPapelEtiqueta).toString() + QStringLiteral(" (7)"));
        // Without this an empty label followed by " (7)" would satisfy the comparison above.
        QVERIFY(!cn->data(0, FrmNav::kPapelEtiqueta).toString().isEmpty());
        ModBD::fechaBDEmpresa();
    }

    // Enter on the selected node runs it, as a click does; a double click runs it once.
    void tecladoEDuploClique()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        QHash<QString, int> criadas;
        Catalogo catalogo;
        poeFalsas(catalogo, criadas);
        auto m = principal(catalogo);
        FrmNav nav(m.get());
        nav.Carrega();
        m->show();
        nav.resize(250, 600);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));

        // Enter on a family chosen with the keyboard loads the list of articles.
        QTreeWidget* artigos = nav.tvList(2);
        // The keys go to the tree itself, so it takes the focus. Choosing an item with
        // setCurrentItem must not load anything: one load after the first Enter and two after the
        // second leave no room for extra ones.
        artigos->setFocus();
        artigos->setCurrentItem(nav.no(2, QStringLiteral("FAM=3")));
        QTest::keyClick(artigos, Qt::Key_Return);
        auto* p = falsa<ListaFalsa>(*m, QStringLiteral("FrmProdutos"));
        QVERIFY(p);
        QCOMPARE(p->grupo, QStringLiteral("3"));
        QCOMPARE(p->cargas, 1);
        artigos->setCurrentItem(nav.no(2, QStringLiteral("FAM=12")));
        // Key_Enter is the keypad's key and Key_Return the main one; both have to run the node.
        QTest::keyClick(artigos, Qt::Key_Enter);
        QCOMPARE(p->grupo, QStringLiteral("12"));
        QCOMPARE(p->cargas, 2);

        // A double click on a listing: its window, once.
        QTest::mousePress(nav.findChild<QLabel*>(QStringLiteral("botao3")), Qt::LeftButton);
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("diarios")));
        // A double click delivers a click as well, so a handler tied to both would be at risk of
        // opening the window twice.
        QCOMPARE(criadas.value(QStringLiteral("FrmDDocs")), 1);
        QCOMPARE(testsupport::janelaActiva(*m), QStringLiteral("FrmDDocs"));
        // The article journal, right after the article movements.
        QTreeWidgetItem* diarioArt = nav.no(3, QStringLiteral("diarioart"));
        QCOMPARE(diarioArt->text(0), u("Diário de artigos"));
        // Both listings share a parent, and the journal's index must be one more than that of
        // "artigos".
        QCOMPARE(diarioArt->parent()->indexOfChild(diarioArt),
                 diarioArt->parent()->indexOfChild(nav.no(3, QStringLiteral("artigos"))) + 1);
        QVERIFY(testsupport::duploCliqueNo(nav, 3, QStringLiteral("diarioart")));
        QCOMPARE(criadas.value(QStringLiteral("FrmDArt")), 1);
        QCOMPARE(testsupport::janelaActiva(*m), QStringLiteral("FrmDArt"));
        ModBD::fechaBDEmpresa();
    }

    // A document type that cannot be read is reported and leaves the register as it was.
    void tipoIlegivel()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        QHash<QString, int> criadas;
        Catalogo catalogo;
        poeFalsas(catalogo, criadas);
        auto m = principal(catalogo);
        FrmNav nav(m.get());
        nav.Carrega();
        // Dropped only after the trees were filled: the node for type 1 is still there to be
        // clicked, but reading its row now fails.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE vreldocstk"));
        nav.tvList_NodeClick(0, nav.no(0, QStringLiteral("DOC=001;DRV=factura.rpx")));
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY(prompt.ultimoTexto().startsWith(u("Erro a ler o tipo de documento\n")));
        // The text must go on after the heading line, so the reason for the failure reaches the
        // user as well.
        QVERIFY(prompt.ultimoTexto().size() > QStringLiteral("Erro a ler o tipo de documento\n").size());
        auto* r = falsa<RegistoFalso>(*m, QStringLiteral("FrmMan"));
        QVERIFY(r);
        // Tab index 2, type 3 and printing off are the values that the fake starts with, so
        // nothing was applied before the read failed, although the node's key holds a driver.
        QCOMPARE(r->tabs->currentIndex(), 2);
        QCOMPARE(r->cmb->currentData().toInt(), 3);
        QVERIFY(!r->imprimir->isEnabled());
        ModBD::fechaBDEmpresa();
    }

    // The 50 bands of a gradient: start colour at both ends, 24/50 of the way in the middle.
    void gradiente_data()
    {
        QTest::addColumn<QColor>("inicio");
        QTest::addColumn<QColor>("fim");
        QTest::addColumn<int>("banda");
        QTest::addColumn<QColor>("esperada");
        const QColor azulClaro(237, 252, 254), azul(182, 208, 248), branco(255, 255, 255);
        // The figures follow one rule: band n lies min(n, 49 - n) steps from the nearer end, and
        // each channel is start + (end - start) * steps / 50 with the change cut towards zero, not
        // rounded. Bands 0 and 49 are zero steps away and show the start colour.
        QTest::newRow("blue first") << azulClaro << azul << 0 << azulClaro;
        QTest::newRow("blue last") << azulClaro << azul << 49 << azulClaro;
        // 24 steps: red 237 - 26.4 gives 211, green 252 - 21.12 gives 231, blue 254 - 2.88 gives
        // 252. Rounding would make the blue 251, so this row catches a change from cutting to
        // rounding.
        QTest::newRow("blue middle 24") << azulClaro << azul << 24 << QColor(211, 231, 252);
        QTest::newRow("blue middle 25") << azulClaro << azul << 25 << QColor(211, 231, 252);
        // One step is a change of -1.1, -0.88 and -0.12; cut towards zero, only the red moves.
        QTest::newRow("blue band 1") << azulClaro << azul << 1 << QColor(237 - 1, 252 - 0, 254 - 0);
        QTest::newRow("blue band 10") << azulClaro << azul << 10 << QColor(226, 244, 253);
        QTest::newRow("orange middle") << QColor(255, 128, 0) << branco << 24 << QColor(255, 188, 122);
        QTest::newRow("light orange middle") << QColor(255, 224, 128) << branco << 25 << QColor(255, 238, 188);
        // One step from the far end: green 177 + 1.56 gives 178, blue 64 + 3.82 gives 67, and red
        // 254 + 0.02 stays.
        QTest::newRow("selected band 48") << QColor(254, 177, 64) << branco << 48 << QColor(254, 178, 67);
    }
    void gradiente()
    {
        QFETCH(QColor, inicio);
        QFETCH(QColor, fim);
        QFETCH(int, banda);
        QFETCH(QColor, esperada);
        const quint32 a = FrmNav::cor(inicio.red(), inicio.green(), inicio.blue());
        const quint32 b = FrmNav::cor(fim.red(), fim.green(), fim.blue());
        const QList<QColor> cores = FrmNav::coresGradiente(a, b);
        QCOMPARE(cores.size(), 50);
        QCOMPARE(cores.at(banda), esperada);
        // The middle bands go no further than 24/50 of the way, so the end colour itself does not
        // appear.
        QVERIFY(!cores.contains(fim));
        // On a surface 100 pixels high each band is two rows, border row included.
        QImage img(8, 100, QImage::Format_RGB32);
        // Black is none of the colours in the table, so a row or column left unpainted would be
        // noticed.
        img.fill(Qt::black);
        FrmNav::pintaGradiente(img, a, b);
        QCOMPARE(img.pixelColor(3, banda * 2), esperada);
        // The last pixel of the last row: band 49, right up to the corner, with no border kept
        // back.
        QCOMPARE(img.pixelColor(7, 99), inicio);
        // Red is the lowest byte of a colour value.
        QCOMPARE(FrmNav::cor(1, 2, 3), quint32(0x030201));
    }

    // Button looks after load, hover, press and resize.
    void botoes()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        FrmNav nav;
        nav.resize(250, 400);
        nav.Carrega();
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // The colour a button is painted from: its whole picture equals that gradient.
        const QList<QColor> inicios = {QColor(237, 252, 254), QColor(255, 224, 128), QColor(254, 177, 64),
                                       QColor(255, 128, 0)};
        // Works backwards from the picture: paints each candidate gradient at the size of the
        // pixmap and returns the start colour of the one that matches in every pixel. One stray
        // pixel is enough to match none.
        auto pintura = [&](const QString& nome) {
            const QImage img = nav.findChild<QLabel*>(nome)->pixmap().toImage();
            for (const QColor& c : inicios) {
                QImage ref(img.size(), QImage::Format_RGB32);
                // Only the look at rest runs to the darker blue; the other three fade to white.
                const quint32 fim = c == inicios.first() ? FrmNav::cor(182, 208, 248) : FrmNav::cor(255, 255, 255);
                FrmNav::pintaGradiente(ref, FrmNav::cor(c.red(), c.green(), c.blue()), fim);
                // Images in different formats do not compare equal even with the same pixels,
                // hence the conversion to the format of the reference.
                if (ref == img.convertToFormat(QImage::Format_RGB32))
                    return c;
            }
            // An invalid colour, equal to none of the four, so a picture that fits no gradient
            // makes the comparison fail.
            return QColor();
        };
        auto topo = [&](int i) { return pintura(QStringLiteral("botao%1").arg(i)); };
        auto titulo = [&] { return nav.findChild<QLabel*>(QStringLiteral("labTitulo"))->text(); };
        const QColor azul(237, 252, 254), hover(255, 224, 128), sel(254, 177, 64), selHover(255, 128, 0);
        QCOMPARE(nav.width(), 250);
        QCOMPARE(topo(0), sel);
        QCOMPARE(topo(1), azul);
        QCOMPARE(titulo(), QStringLiteral("Documentos"));
        QCOMPARE(nav.painelFrente(), 0);
        QCOMPARE(pintura(QStringLiteral("picTitulo")), azul);

        // Pointer over button 2; over the caption of button 1 nothing repaints.
        QLabel* b2 = nav.findChild<QLabel*>(QStringLiteral("botao2"));
        // The move is built and sent directly to the label, with no button held, so the result
        // does not depend on where the real pointer is.
        QMouseEvent mov(QEvent::MouseMove, QPointF(3, 3), b2->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(b2, &mov);
        // Only the look of button 2 changes; the selected button keeps its own, and the other two
        // stay at rest.
        QCOMPARE(topo(2), hover);
        QCOMPARE(topo(0), sel);
        QCOMPARE(topo(1), azul);
        QCOMPARE(topo(3), azul);
        QLabel* txt1 = nav.findChild<QLabel*>(QStringLiteral("botaoText1"));
        QMouseEvent mov1(QEvent::MouseMove, QPointF(2, 2), txt1->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton, {});
        QApplication::sendEvent(txt1, &mov1);
        QCOMPARE(topo(2), hover);
        QCOMPARE(topo(1), azul);

        // Pressing the caption of button 3.
        QTest::mousePress(nav.findChild<QLabel*>(QStringLiteral("botaoText3")), Qt::RightButton, {}, QPoint(2, 2));
        QCOMPARE(titulo(), QStringLiteral("Consultas"));
        QCOMPARE(nav.painelFrente(), 3);
        // iBotaoSel is compared with a qint16 because QCOMPARE wants the same type on both sides.
        QCOMPARE(nav.iBotaoSel, qint16(3));
        // The pressed button is selected and under the pointer at once, while the button selected
        // before and the one hovered before both go back to rest.
        QCOMPARE(topo(3), selHover);
        QCOMPARE(topo(0), azul);
        QCOMPARE(topo(2), azul);
        // The listings panel is the one seen.
        const QPoint centro = nav.findChild<QFrame*>(QStringLiteral("Frame3"))->geometry().center();
        // childAt gives the topmost widget at that point. If another panel lay over the listings,
        // the widget found would not be inside Frame3.
        QWidget* visto = nav.childAt(centro);
        QVERIFY(visto && nav.findChild<QFrame*>(QStringLiteral("Frame3"))->isAncestorOf(visto));

        // A resize shows every button unhovered.
        nav.resize(250, 420);
        // The selection survives the resize; only the hover part of the look is lost.
        QCOMPARE(topo(3), sel);
        QCOMPARE(topo(2), azul);
        ModBD::fechaBDEmpresa();
    }

    // Button stack from the bottom, frames between the title and the buttons; a negative
    // size is refused.
    void geometria_data()
    {
        QTest::addColumn<int>("altura");
        QTest::addColumn<QList<int>>("topos");
        QTest::addColumn<int>("alturaPainel");   // -1: frame not moved
        // Sizes are in twips, 15 to a pixel. The first button starts at height - 4 * 495, here
        // 6000 - 1980 = 4020, and the others follow every 495. The frame takes what lies between
        // 390 and the first button: 4020 - 390 = 3630.
        QTest::newRow("6000") << 6000 << QList<int>{4020, 4515, 5010, 5505} << 3630;
        // The smallest height that still moves the frame: 390 - 390 leaves a height of 0, which is
        // accepted.
        QTest::newRow("2370") << 2370 << QList<int>{390, 885, 1380, 1875} << 0;
        // One pixel less: 375 - 390 = -15, so no frame position is given, while the buttons still
        // get theirs.
        QTest::newRow("2355") << 2355 << QList<int>{375, 870, 1365, 1860} << -1;
        QTest::newRow("3010") << 3010 << QList<int>{1030, 1525, 2020, 2515} << 640;
    }
    void geometria()
    {
        QFETCH(int, altura);
        QFETCH(QList<int>, topos);
        QFETCH(int, alturaPainel);
        const FrmNav::Geometria g = FrmNav::geometria(3750, altura, 3750, altura, 0, 3);
        QCOMPARE(g.botoes.size(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(g.botoes.at(i).top(), topos.at(i));
            // Buttons are 500 high but only 495 apart, so each reaches 5 twips into the next.
            QCOMPARE(g.botoes.at(i).height(), 500);
            QCOMPARE(g.botoes.at(i).width(), 3750);
        }
        // An empty optional is how the calculation says that the frame stays where it is; a height
        // of 0 still gives a value.
        QCOMPARE(g.painel.has_value(), alturaPainel >= 0);
        if (g.painel)
            QCOMPARE(*g.painel, QRect(0, 390, 3750, alturaPainel));
        QCOMPARE(g.picTitulo, QRect(0, 0, 3750, 345));
        QCOMPARE(g.labTitulo, QRect(45, 90, 3750, 195));
    }

    // The window follows the figures in pixels; a frame that would get a negative height
    // keeps its last place.
    void redimensiona()
    {
        testsupport::PromptRoteiro prompt;
        FrmNav nav;
        nav.resize(250, 400);   // 6000 twips high
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        // The row for 6000 twips divided by 15: 4020 gives 268, and the height 500 gives 33 once
        // the fraction is cut.
        QCOMPARE(nav.findChild<QLabel*>(QStringLiteral("botao0"))->geometry(), QRect(0, 268, 250, 33));
        QCOMPARE(nav.findChild<QLabel*>(QStringLiteral("botao3"))->geometry().top(), 367);
        const QRect painel = nav.findChild<QFrame*>(QStringLiteral("Frame1"))->geometry();
        // 390 / 15 = 26 and 3630 / 15 = 242, so the frame ends exactly where the first button
        // begins, at 268.
        QCOMPARE(painel, QRect(0, 26, 250, 242));
        // Inside the frame: the header line right under its top edge, the tree filling the
        // rest, nothing empty between them.
        auto* quadro = nav.findChild<QFrame*>(QStringLiteral("Frame1"));
        const QRect dentro = quadro->contentsRect();
        const QRect cabecalho = nav.findChild<QLabel*>(QStringLiteral("labHeader1"))->geometry();
        const QRect arvore = nav.tvList(1)->geometry();
        QCOMPARE(cabecalho.topLeft(), dentro.topLeft());
        QCOMPARE(cabecalho.height(), 17);
        // QRect::bottom() is the last row inside the rectangle, so the next free row is one
        // further down.
        QCOMPARE(arvore.top(), cabecalho.bottom() + 1);
        QCOMPARE(arvore.bottom(), dentro.bottom());
        QCOMPARE(arvore.width(), dentro.width());
        // 100 pixels are 1500 twips, less than the 1980 that the buttons take. The frame would
        // need a height of -870 and keeps its old place.
        nav.resize(250, 100);
        QCOMPARE(nav.findChild<QFrame*>(QStringLiteral("Frame1"))->geometry(), painel);
        // The first button lands at (1500 - 1980) / 15 = -32, above the top edge: the stack stays
        // tied to the bottom even when it does not fit.
        QCOMPARE(nav.findChild<QLabel*>(QStringLiteral("botao0"))->geometry().top(), (1500 - 4 * 495) / 15);
    }

    // The main window docks the panel into its band after opening a company, and refills
    // the trees at the next company selection.
    // A document type barred to the user (as the register bars it) has no node; the user's
    // other types and another user's view keep theirs.
    void tiposVedados_data() { testsupport::linhasTiposBD(); }
    void tiposVedados()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        // Bars type 9 to user 5, and the next statement bars type 2, so one type goes from the
        // purchases group and one from the receipts.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                     "VALUES (?, ?, 0, 1, 1, 1)"),
                        {5, 9});
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                     "VALUES (?, ?, 0, 1, 1, 1)"),
                        {5, 2});
        // An area row (Doc 0) bars no type.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("INSERT INTO vrelperm (CodUtil, Doc, Tabela, PermC, PermA, PermE) "
                                                     "VALUES (?, 0, 4, 1, 1, 1)"),
                        {5});
        // The user code is shared by the whole program. The guard copies the old value before the
        // next line changes it and puts it back on every way out, including a failed check, which
        // returns from the middle of the test.
        const auto repoe = qScopeGuard([antes = ModMain::ctx().iCodUtil] { ModMain::ctx().iCodUtil = antes; });
        ModMain::ctx().iCodUtil = 5;
        FrmNav nav;
        nav.Carrega();
        // Compras loses its only type and remains as an empty group; the receipts keep 6 and 4.
        QCOMPARE(despeja(nav.tvList(0)),
                 QStringList({u(">Vendas=Vendas"), u("Vendas>DOC=001;DRV=factura.rpx=Factura"), u(">Compras=Compras"),
                              u(">Internos=Documentos internos"), u("Internos>DOC=003;DRV=guia.rpx=Guia de remessa"),
                              u("Internos>DOC=010;DRV==Transferência"), u(">Recibos=Recebimentos e pagamentos"),
                              u("Recibos>DOC=006;DRV==Lançamento"), u("Recibos>DOC=004;DRV==Pagamento"),
                              u(">Cco=Contas correntes"), u(">Reciclagem=Reciclagem")}));
        // User 6 has no rows in the table. The same panel, filled again, shows both types, so the
        // bar is worked out at each fill from the current user.
        ModMain::ctx().iCodUtil = 6;
        QVERIFY(nav.CarregaDocs());
        QVERIFY(nav.no(0, QStringLiteral("DOC=009;DRV=")));
        QVERIFY(nav.no(0, QStringLiteral("DOC=002;DRV=recibo.rpx")));
        QVERIFY(prompt.mostrados().isEmpty());
        ModBD::fechaBDEmpresa();
    }

    // AlteraMenu() plays two parts here: the first call creates the panel and docks it, the second
    // finds it in place and only fills its trees again.
    void naJanelaPrincipal()
    {
        testsupport::EmpresaTeste empresa;
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        auto m = principal(Catalogo::programa());
        QVERIFY(!m->Nav);
        m->AlteraMenu();
        QVERIFY(m->Nav);
        QDockWidget* d = m->Abar->painel(QStringLiteral("Navegador"));
        QVERIFY(d && d->isAncestorOf(m->Nav));
        QCOMPARE(m->Nav->tvList(0)->topLevelItemCount(), 6);
        QVERIFY(m->Nav->no(0, QStringLiteral("DOC=001;DRV=factura.rpx")));
        // Removes a type that the panel is already showing, so only a real reading of the table
        // can make the node disappear.
        OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DELETE FROM vreldocstk WHERE DOC_COD = ?"), {1});
        FrmNav* antes = m->Nav;
        m->AlteraMenu();
        // The same object, not a new one: pointers to the panel stay valid from one company
        // selection to the next.
        QCOMPARE(m->Nav, antes);
        QVERIFY(!m->Nav->no(0, QStringLiteral("DOC=001;DRV=factura.rpx")));
        QCOMPARE(m->Nav->tvList(3)->topLevelItemCount(), 5);
        ModBD::fechaBDEmpresa();
    }

    // The open company chosen again: alive, it opens and the panel, the register and the title
    // show it; damaged (a table dropped) or gone (its file removed, its database dropped), no
    // company stays open, and nothing of the company that was shows: the panel's company trees
    // are empty (the listings stay), the register lists nothing, every other window is closed,
    // and the title and the status bar say that no company is open. A company opened again
    // fills the panel again.
    void semEmpresaAposAbertura_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("estado");
        for (const QString& tipo : testsupport::tiposBD())
            for (const char* estado : {"viva", "estragada", "desaparecida"})
                QTest::newRow(qPrintable(tipo + QLatin1Char(' ') + QLatin1String(estado))) << tipo << QString::fromLatin1(estado);
    }
    void semEmpresaAposAbertura()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, estado);
        OVINTRA_REQUER_TIPO(tipo);
        testsupport::EmpresaTeste empresa(tipo);
        QVERIFY(empresa.aberta());
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sPerfilUtil = QStringLiteral("ADMIN");
        OVINTRA_VERIFICA(preencheEmpresa(empresa.bd()));
        // Leaves a single company, with code 1, which the combo box is searched for further down.
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DELETE FROM mainempresas"));
        OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("INSERT INTO mainempresas (EMPCOD, EMPNOME) VALUES (1, 'Alfa Comercial')"));
        auto m = principal(Catalogo::programa());
        QVERIFY(m->LeEmpresas());
        m->AlteraMenu();
        QVERIFY(m->Nav);
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.get()));
        const QString titulo = QStringLiteral("Ovintra 2010 - Zelbor");
        QCOMPARE(m->windowTitle(), titulo);
        // QPointer turns null when its window is destroyed. That is how the test can tell, after
        // the company is chosen again, that the register survived and the list did not.
        QPointer<FrmMan> registo = qobject_cast<FrmMan*>(m->abreJanela(QStringLiteral("FrmMan")));
        QVERIFY(registo);
        QCOMPARE(registo->empresa(), std::optional<qint16>(1));
        QPointer<QWidget> lista = m->abreJanela(QStringLiteral("FrmTerceiros"));
        QVERIFY(lista);
        QVERIFY(prompt.mostrados().isEmpty());

        if (estado == QLatin1String("estragada")) {
            OVINTRA_EXECUTA(empresa.bd(), QStringLiteral("DROP TABLE vrelfam"));
        } else if (estado == QLatin1String("desaparecida")) {
            // A SQLite company is a file to be removed; on the other kinds it is a database of its
            // own, dropped through the main connection.
            if (tipo == QLatin1String("sqlite"))
                QVERIFY(QFile::remove(ModBD::ficheiroBDEmpresa(1)));
            else
                OVINTRA_EXECUTA(empresa.principal(), QStringLiteral("DROP DATABASE ") + ModBD::nomeBDEmpresa(1));
        }
        // The user chooses the company again, as after a change of date.
        const int i = m->CmbEmpresa->findData(1);
        QVERIFY(i >= 0);
        // Setting the index from code does not emit activated(), which Qt keeps for a choice made
        // by the user, so the signal is sent by hand.
        m->CmbEmpresa->setCurrentIndex(i);
        emit m->CmbEmpresa->activated(i);

        // The list window may only be destroyed once the event loop runs, so the check is repeated
        // for a while. It is expected to close in all three states, even when the company opens
        // well.
        QTRY_VERIFY(!lista);
        QVERIFY(registo);
        const bool viva = estado == QLatin1String("viva");
        if (viva) {
            QVERIFY2(prompt.mostrados().isEmpty(), qPrintable(prompt.ultimoTexto()));
            QCOMPARE(ModBD::codigoEmpresaAberta(), std::optional<qint16>(1));
            QCOMPARE(m->windowTitle(), titulo);
            QCOMPARE(registo->empresa(), std::optional<qint16>(1));
            QVERIFY(m->Nav->no(0, QStringLiteral("DOC=001;DRV=factura.rpx")));
            QVERIFY(m->Nav->no(1, QStringLiteral("CN")));
            QVERIFY(m->Nav->no(2, QStringLiteral("FAM=3")));
        } else {
            // The failure, in Portuguese.
            QCOMPARE(prompt.mostrados().size(), 1);
            const QString falha = prompt.ultimoTexto();
            // Two texts are accepted because the failure may be met at either point: when the
            // database is reached, or when its tables are checked, in which case the one named is
            // the table dropped above.
            QVERIFY2(falha.startsWith(QStringLiteral("Erro ao aceder à base de dados"))
                         || falha == Empresas::textoTabelasEmFalta({QStringLiteral("vrelfam")}),
                     qPrintable(falha));
            QVERIFY(!ModBD::empresaAberta());
            QCOMPARE(m->windowTitle(), titulo + QStringLiteral(" - Nenhuma empresa aberta"));
            auto* texto = m->statusBar()->findChild<QLabel*>(QStringLiteral("Texto"));
            QVERIFY(texto);
            QCOMPARE(texto->text(), QStringLiteral("Nenhuma empresa aberta"));
            QCOMPARE(registo->empresa(), std::nullopt);
            // The register may have no model at all or one without rows; both count as listing
            // nothing.
            QVERIFY(!registo->modelo() || registo->modelo()->rowCount() == 0);
            for (int arvore : {0, 1, 2})
                QCOMPARE(m->Nav->tvList(arvore)->topLevelItemCount(), 0);
            QCOMPARE(m->Nav->tvList(3)->topLevelItemCount(), 5);
            // A later opening of the same company (its date changed, or chosen again) finds the
            // menu untouched and the panel still empty until a company opens.
            m->AlteraMenu();
            // Going through the menu again with no company open must not bring the fixed nodes
            // back.
            for (int arvore : {0, 1, 2})
                QCOMPARE(m->Nav->tvList(arvore)->topLevelItemCount(), 0);
            // No company is open at this point, so there is none to close; the lines below are for
            // the company that opened.
            return;
        }
        m->AlteraMenu();
        // With the company open, another pass through the menu fills the panel again and must not
        // empty it.
        QVERIFY(m->Nav->no(0, QStringLiteral("DOC=001;DRV=factura.rpx")));
        ModBD::fechaBDEmpresa();
    }
};

OVINTRA_SUITE(TstFrmNav)

} // namespace tst_frmnav
#include "tst_frmnav.moc"
