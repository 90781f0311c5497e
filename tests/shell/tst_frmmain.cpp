// The main window without a database: its bands and menus, the command table, the record
// commands, the record band, the toolbar layout files, backgrounds and the about box.
#include "platform/Barras.h"
#include "shell/Catalogo.h"
#include "shell/EstadoPrograma.h"
#include "shell/FrmAbout.h"
#include "shell/FrmMain.h"
#include "platform/ModFUndo.h"
#include "base/ModMain.h"
#include "support/BaseDados.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDateEdit>
#include <QDir>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QFile>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <QToolBar>

namespace tst_frmmain {

namespace {

using Barras::Banda;
using Barras::Ferramenta;
using Barras::TipoBanda;

// A child window that takes the record commands and logs the calls.
class FilhoRegisto : public QWidget, public Janelas::ComandosRegisto {
public:
    QStringList chamadas;
    void Novo() override { chamadas << QStringLiteral("Novo"); }
    void Abrir() override { chamadas << QStringLiteral("Abrir"); }
    void Eliminar() override { chamadas << QStringLiteral("Eliminar"); }
    void Gravar() override { chamadas << QStringLiteral("Gravar"); }
    void Limpar() override { chamadas << QStringLiteral("Limpar"); }
};

// A modal window that closes itself once shown, counting its showings.
class DialogoFalso : public QDialog {
public:
    explicit DialogoFalso(int& vezes) : m_vezes(vezes) {}

protected:
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        ++m_vezes;
        QTimer::singleShot(0, this, &QDialog::accept);
    }

private:
    int& m_vezes;
};

// The menu and toolbar commands as the program has them: each id with the window it opens
// and how (the window's single instance, a modal dialog, a new instance at each click), or the
// main window's own action.
struct LinhaComando {
    int id;
    const char* janela;
    FrmMain::Modo modo;
};
const QList<LinhaComando>& comandosDoPrograma()
{
    using M = FrmMain::Modo;
    static const QList<LinhaComando> r = {
        {7, "FrmDocumentos", M::Modal},      {10, "FrmTab", M::Modal},           {13, "", M::Propria},
        {15, "FrmRecibos", M::Mostra},       {17, "frmEmiteDocs", M::Mostra},   {19, "FrmTransf", M::Modal},
        {20, "FrmIntegracao", M::Modal},     {23, "FrmCTransf", M::Mostra},     {24, "FrmAnCV", M::Mostra},
        {27, "FrmPreco", M::Mostra},         {28, "FrmBalArt", M::Mostra},      {29, "FrmBalTer", M::Mostra},
        {30, "FrmInv", M::Mostra},           {33, "FrmCcoBal", M::Mostra},      {38, "frmCcoTextos", M::Mostra},
        {39, "FrmEtiq", M::Mostra},          {40, "FrmAnalise", M::Mostra},     {43, "", M::Propria},
        {45, "FrmCopias", M::Mostra},        {47, "", M::Propria},              {48, "", M::Propria},
        {49, "", M::Propria},                {50, "", M::Propria},              {52, "Ovintra.chm", M::Mostra},
        {53, "", M::Propria},                {54, "FrmTerceirosFicha", M::Nova}, {55, "FrmListTerc", M::Mostra},
        {56, "FrmProdutosFicha", M::Nova},   {57, "FrmListArt", M::Mostra},     {79, "FrmListDesc", M::Mostra},
        {89, "FrmCcoMov", M::Mostra},        {90, "FrmDDocs", M::Mostra},       {91, "FrmDCli", M::Mostra},
        {93, "FrmDCliArt", M::Mostra},       {96, "FrmDVendArt", M::Mostra},    {116, "FrmDocumentos", M::Modal},
        {117, "FrmTerceirosFicha", M::Nova}, {118, "FrmProdutosFicha", M::Nova}, {119, "FrmSetup", M::Modal},
        {120, "", M::Propria},               {121, "", M::Propria},             {122, "", M::Propria},
        {123, "", M::Propria},               {124, "", M::Propria},             {125, "", M::Propria},
        {135, "FrmCcoDia", M::Mostra},       {136, "FrmCcoExt", M::Mostra},     {137, "FrmCCOPend", M::Mostra},
        {139, "FrmMan", M::Mostra},          {150, "FrmUtilIva", M::Modal},     {152, "FrmExtArt", M::Mostra},
        {154, "FrmReciclagem", M::Mostra},   {156, "FrmUtilSinc", M::Modal},    {159, "FrmUtilTSql", M::Mostra},
        {165, "FrmDVend", M::Mostra},        {167, "FrmConvE", M::Modal},       {176, "FrmExpCont", M::Mostra},
        {180, "FrmEncConsulta", M::Mostra},  {181, "FrmAve", M::Modal},         {188, "FrmCcoCP", M::Mostra},
        {189, "FrmGraf", M::Mostra},         {190, "FrmMarLu", M::Mostra},      {191, "FrmConfig", M::Modal},
        {193, "FrmCheques", M::Modal},       {194, "FrmDiaMov", M::Mostra},     {195, "FrmPLiq", M::Mostra},
        {197, "FrmUtilPerm", M::Modal},      {198, "FrmMapRec", M::Mostra},     {199, "FrmUtilAnulDoc", M::Modal},
        {204, "FrmMapRet", M::Mostra},       {207, "FrmUtilImpP", M::Modal},    {210, "FrmDynaToc", M::Mostra},
        {211, "FrmDynaTab", M::Mostra},      {212, "FrmRelArtAbc", M::Mostra},  {213, "FrmUtilEnc", M::Modal},
        {214, "frmutilopt", M::Modal},       {215, "FrmGrupos", M::Mostra},     {216, "FrmFamiliasPoc", M::Mostra},
        {218, "FrmListInactivos", M::Mostra}, {219, "FrmCcoLetras", M::Mostra}, {220, "FrmListEntDev", M::Mostra},
        {221, "FrmFecho", M::Nova},          {225, "FrmListagens", M::Mostra},  {226, "FrmUtilProcura", M::Mostra},
        {227, "FrmArtEtiq", M::Mostra},      {228, "", M::Propria},             {229, "", M::Propria},
        {230, "FrmSaft", M::Modal},          {231, "FrmExportarBD", M::Modal},  {233, "FrmConsultasPer", M::Nova},
        {235, "FrmExpPelmora", M::Modal},
    };
    return r;
}

// The ids with a command that no band of the built-in layout shows.
const QList<int> kForaDasBarras = {15, 43, 116, 117, 118, 125};

QStringList legendas(QMenu* m)
{
    QStringList r;
    for (QAction* a : m->actions())
        r << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return r;
}

} // namespace

class TstFrmMain : public QObject {
    Q_OBJECT

    std::unique_ptr<FrmMain> janela()
    {
        auto m = std::make_unique<FrmMain>();
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        m->Abar->defineDisposicao(FrmMain::disposicaoBase());
        return m;
    }

private slots:
    // The command table: every id once; a window command names a window and how it opens it,
    // an own command has its action and no window; every numbered tool of the built-in layout
    // has a command, and every command stands on some band but those meant for layout files.
    void tabelaDeComandos()
    {
        QSet<int> ids;
        for (const FrmMain::Comando& c : FrmMain::comandos()) {
            QVERIFY2(c.id > 0 && !ids.contains(c.id), qPrintable(QString::number(c.id)));
            ids << c.id;
            const bool propria = c.modo == FrmMain::Modo::Propria;
            QCOMPARE(c.accao != nullptr, propria);
            QCOMPARE(QString::fromLatin1(c.janela).isEmpty(), propria);
        }
        QVERIFY(!FrmMain::comando(0));
        QMainWindow w;
        Barras::Barra b(&w);
        b.defineDisposicao(FrmMain::disposicaoBase());
        const QList<int> naBarra = b.ids();
        for (const Banda& banda : FrmMain::disposicaoBase().bandas)
            for (const Ferramenta& f : banda.ferramentas)
                if (f.id != 0 && f.abre.isEmpty())   // a tool that opens a pop-up is no command
                    QVERIFY2(FrmMain::comando(f.id), qPrintable(QString::number(f.id)));
        for (int id : std::as_const(ids))
            QVERIFY2(naBarra.contains(id) != kForaDasBarras.contains(id), qPrintable(QString::number(id)));
    }

    // The menus carry their Portuguese captions in the built-in order.
    void menus()
    {
        auto m = janela();
        QStringList topo;
        for (QAction* a : m->menuBar()->actions())
            topo << a->text();
        QCOMPARE(topo, QStringList({QStringLiteral("&Ficheiros"), QStringLiteral("&Movimentos"),
                                    QStringLiteral("&Consultas"), QStringLiteral("Co&ntas correntes"),
                                    QString::fromUtf8("&Utilitários"), QStringLiteral("&Janela"),
                                    QStringLiteral("&Ajuda")}));
        QCOMPARE(legendas(m->Abar->menu(QStringLiteral("PFiles"))),
                 QStringList({QString::fromUtf8("Configuração &documentos"), QStringLiteral("&Terceiros"),
                              QStringLiteral("&Produtos"), QStringLiteral("Ta&belas auxiliares"),
                              QString::fromUtf8("Tabelas dinâmicas"), QStringLiteral("-"), QStringLiteral("&Sair")}));
        QCOMPARE(legendas(m->Abar->menu(QStringLiteral("PMovs"))),
                 QStringList({QString::fromUtf8("&Manutenção documentos"), QStringLiteral("-"),
                              QString::fromUtf8("&Emissão documentos"), QString::fromUtf8("Emissão &Cheques"),
                              QStringLiteral("-"), QString::fromUtf8("&Transformação"), QString::fromUtf8("&Integração"),
                              QString::fromUtf8("&Avenças")}));
        QCOMPARE(legendas(m->Abar->menu(QStringLiteral("PAjuda"))),
                 QStringList({QString::fromUtf8("&Instruções"), QStringLiteral("&Sobre...")}));
        QCOMPARE(m->Abar->accoes(221).first()->toolTip(), QStringLiteral("Bloqueio"));
        QCOMPARE(m->Abar->accoes(121).first()->toolTip(), QStringLiteral("Insere novo registo"));
        // The company list, the date picker and the date type sit in band Posicao.
        QToolBar* pos = m->Abar->barraFerramentas(QStringLiteral("Posicao"));
        QVERIFY(pos->isAncestorOf(m->CmbEmpresa));
        QVERIFY(pos->isAncestorOf(m->TxtData));
        QVERIFY(pos->isAncestorOf(m->CmbTipo));
        QCOMPARE(m->CmbTipo->itemText(0), QString::fromUtf8("Automática"));
        QCOMPARE(m->CmbTipo->itemText(1), QStringLiteral("Manual"));
    }

    // Each command of the program: the window it names and how it opens it, or the main
    // window's own action; the table holds these commands and no others.
    void janelasDosComandos_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("janela");
        QTest::addColumn<int>("modo");
        for (const LinhaComando& l : comandosDoPrograma())
            QTest::newRow(qPrintable(QString::number(l.id))) << l.id << QString::fromLatin1(l.janela) << int(l.modo);
    }
    void janelasDosComandos()
    {
        QFETCH(int, id);
        QFETCH(QString, janela);
        QFETCH(int, modo);
        const FrmMain::Comando* c = FrmMain::comando(id);
        QVERIFY(c);
        QCOMPARE(QString::fromLatin1(c->janela), janela);
        QCOMPARE(int(c->modo), modo);
        QCOMPARE(FrmMain::comandos().size(), comandosDoPrograma().size());
    }

    // A window command's tools are enabled exactly when the window's catalogue has its window;
    // the main window's own commands always; tools without a command never.
    void comandosActivos_data()
    {
        QTest::addColumn<QStringList>("registadas");
        QTest::newRow("program") << QStringList();
        QTest::newRow("three windows")
            << QStringList({QStringLiteral("FrmMan"), QStringLiteral("FrmDocumentos"), QStringLiteral("FrmTerceirosFicha")});
    }
    void comandosActivos()
    {
        QFETCH(QStringList, registadas);
        Catalogo proprio;
        for (const QString& n : registadas)
            QVERIFY(proprio.regista(n, [](FrmMain*) { return new QWidget; }));
        const Catalogo& catalogo = registadas.isEmpty() ? Catalogo::programa() : proprio;
        testsupport::InstalacaoTeste inst;
        FrmMain m(catalogo);
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Carrega();
        int vistas = 0, semComando = 0;
        const Barras::Disposicao d = m.Abar->disposicao();
        for (const Banda& b : d.bandas) {
            if (b.tipo == TipoBanda::Estado || b.tipo == TipoBanda::Painel)
                continue;
            for (const Ferramenta& f : b.ferramentas) {
                if (f.separador || !f.abre.isEmpty() || !f.nome.isEmpty())
                    continue;
                const FrmMain::Comando* c = FrmMain::comando(f.id);
                // Every numbered tool of the layout has a command.
                QVERIFY2(c || f.id == 0, qPrintable(QString::number(f.id)));
                const bool esperada = c && (c->modo == FrmMain::Modo::Propria || catalogo.tem(QString::fromLatin1(c->janela)));
                QCOMPARE(m.comandoDisponivel(f.id), esperada);
                QVERIFY2(f.activa == esperada, qPrintable(f.legenda));
                const QList<QAction*> accoes = m.Abar->accoes(f.id);
                for (QAction* a : accoes) {
                    QVERIFY2(a->isEnabled() == esperada, qPrintable(f.legenda));
                    ++vistas;
                }
                semComando += c ? 0 : 1;
            }
        }
        QVERIFY(vistas > 100);
        QVERIFY(semComando > 0);
        // Tools without an id are not reached through their id: they show disabled too.
        const QStringList semId = {QStringLiteral("Imprimir"), QString::fromUtf8("Organização"),
                                   QString::fromUtf8("&Recuperação de tabelas")};
        int vistos = 0;
        for (QAction* a : m.findChildren<QAction*>())
            if (semId.contains(a->text())) {
                QVERIFY(!a->isEnabled());
                ++vistos;
            }
        QCOMPARE(vistos, 3);
    }

    // The opening modes: the single instance as an MDI child brought forward, a new top-level
    // instance at each click, a modal dialog; a command whose window is missing opens nothing.
    void abreJanelas()
    {
        QHash<QString, int> criadas;
        int modais = 0;
        Catalogo c;
        c.regista(QStringLiteral("FrmMan"), [&](FrmMain*) {
            ++criadas[QStringLiteral("FrmMan")];
            return new QWidget;
        });
        c.regista(QStringLiteral("FrmTerceirosFicha"), [&](FrmMain*) {
            ++criadas[QStringLiteral("FrmTerceirosFicha")];
            return new QWidget;
        });
        c.regista(QStringLiteral("FrmDocumentos"), [&](FrmMain*) {
            ++criadas[QStringLiteral("FrmDocumentos")];
            return new DialogoFalso(modais);
        });
        c.regista(QStringLiteral("FrmTerceirosPreview"), [&](FrmMain*) { return new DialogoFalso(modais); });
        FrmMain m(c);
        m.setAttribute(Qt::WA_DeleteOnClose, false);
        m.Abar->defineDisposicao(FrmMain::disposicaoBase());
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));

        m.Abar_ToolClick(139);
        auto* outra = new QWidget;
        outra->setWindowTitle(QStringLiteral("Outra"));
        m.mdiArea->setActiveSubWindow(m.abreFilho(outra));
        m.Abar_ToolClick(139);
        QCOMPARE(criadas.value(QStringLiteral("FrmMan")), 1);
        QCOMPARE(m.mdiArea->subWindowList().size(), 2);
        QCOMPARE(m.filhoActivo()->objectName(), QStringLiteral("FrmMan"));

        m.Abar_ToolClick(54);
        m.Abar_ToolClick(117);
        QCOMPARE(criadas.value(QStringLiteral("FrmTerceirosFicha")), 2);
        QList<QPointer<QWidget>> fichas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("FrmTerceirosFicha") && w->isVisible())
                fichas << w;
        QCOMPARE(fichas.size(), 2);
        QCOMPARE(m.mdiArea->subWindowList().size(), 2);
        for (const QPointer<QWidget>& w : std::as_const(fichas))
            w->close();
        QTRY_VERIFY(!fichas.first() && !fichas.last());

        m.Abar_ToolClick(7);
        m.Abar_ToolClick(116);
        QCOMPARE(criadas.value(QStringLiteral("FrmDocumentos")), 2);
        QCOMPARE(modais, 2);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(w->objectName() != QLatin1String("FrmDocumentos"));

        // A dialog that no command opens, asked for by name, opens modal.
        QVERIFY(m.temJanela(QStringLiteral("FrmTerceirosPreview")));
        QVERIFY(!m.abreJanela(QStringLiteral("FrmTerceirosPreview")));
        QCOMPARE(modais, 3);
        QCOMPARE(m.mdiArea->subWindowList().size(), 2);

        // Not in this catalogue: nothing opens, even when the id arrives.
        m.Abar_ToolClick(55);
        QCOMPARE(m.mdiArea->subWindowList().size(), 2);
        QCOMPARE(criadas.size(), 3);
    }

    // Record commands reach the active child through its record interface; a child without
    // it, or no child at all, ignores them.
    void comandosDeRegisto()
    {
        auto m = janela();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.get()));
        m->Abar_ToolClick(124);   // no child: nothing
        auto* filho = new FilhoRegisto;
        filho->setWindowTitle(QStringLiteral("Terceiros"));
        auto* atras = new FilhoRegisto;
        atras->setWindowTitle(QStringLiteral("Artigos"));
        m->abreFilho(atras);
        m->mdiArea->setActiveSubWindow(m->abreFilho(filho));
        m->Abar->clica(121);
        m->Abar->clica(124);
        m->Abar->clica(122);
        m->Abar->clica(123);
        m->Abar->clica(125);   // Limpar: not on any band, still dispatched
        QCOMPARE(filho->chamadas, QStringList({QStringLiteral("Novo"), QStringLiteral("Gravar"), QStringLiteral("Abrir"),
                                               QStringLiteral("Eliminar"), QStringLiteral("Limpar")}));
        QVERIFY(atras->chamadas.isEmpty());

        auto* lista = new QWidget;
        lista->setWindowTitle(QStringLiteral("Listagem"));
        m->mdiArea->setActiveSubWindow(m->abreFilho(lista));
        m->Abar->clica(121);
        QCOMPARE(filho->chamadas.size(), 5);
        QVERIFY(atras->chamadas.isEmpty());
    }

    // The record band follows the active child with a caption; the selectors lock meanwhile.
    void actualizaComandos()
    {
        auto m = janela();
        m->show();
        QVERIFY(QTest::qWaitForWindowExposed(m.get()));
        m->CmbTipo->setCurrentIndex(1);
        m->CmbTipo_Click();
        ModMain::ActualizaComandos();
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("TCom")));
        auto* filho = new QWidget;
        filho->setWindowTitle(QStringLiteral("Famílias"));
        QMdiSubWindow* s = m->abreFilho(filho);
        m->mdiArea->setActiveSubWindow(s);
        ModMain::ActualizaComandos();
        QVERIFY(m->Abar->bandaVisivel(QStringLiteral("TCom")));
        QVERIFY(!m->CmbEmpresa->isEnabled());
        QVERIFY(!m->TxtData->isEnabled());
        QVERIFY(!m->Abar->ferramentaActiva(QStringLiteral("Posicao"), QStringLiteral("Tipo")));
        s->close();
        QTRY_VERIFY(m->mdiArea->subWindowList().isEmpty());
        ModMain::ActualizaComandos();
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("TCom")));
        QVERIFY(m->CmbEmpresa->isEnabled());
        QVERIFY(m->TxtData->isEnabled());
        QVERIFY(m->Abar->ferramentaActiva(QStringLiteral("Posicao"), QStringLiteral("Tipo")));
    }

    // Layout file names: user and company, user alone; names that are no bare file name
    // give none.
    void nomesDeFicheiros()
    {
        QCOMPARE(FrmMain::ficheiroBarrasEmpresa(QStringLiteral("vendas"), 7), QStringLiteral("vendas7.tb2"));
        QCOMPARE(FrmMain::ficheiroBarrasUtilizador(QStringLiteral("vendas")), QStringLiteral("vendas.tb2"));
        QCOMPARE(FrmMain::ficheiroBarrasEmpresa(QStringLiteral("vendas"), 0), QStringLiteral("vendas0.tb2"));
        QCOMPARE(FrmMain::ficheiroBarrasUtilizador(QStringLiteral(" vendas ")), QStringLiteral(" vendas .tb2"));
        for (const char* mau : {"../x", "a/b", "a\\b", "..", ""}) {
            QVERIFY(FrmMain::ficheiroBarrasUtilizador(QString::fromLatin1(mau)).isEmpty());
            QVERIFY(FrmMain::ficheiroBarrasEmpresa(QString::fromLatin1(mau), 1).isEmpty());
        }
    }

    // Saving asks; Yes writes the company's file, No the user's, Cancel nothing. Loading
    // prefers the company's file, then the user's; the navigation band keeps its visibility.
    void gravaECarregaBarra()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sNomeUtil = QStringLiteral("vendas");
        auto m = janela();
        m->CmbEmpresa->addItem(QStringLiteral("Sete"), 7);
        m->CmbEmpresa->setCurrentIndex(0);
        const QDir erps(inst.pastaLayouts());

        // The company's layout: Atalhos hidden.
        m->Abar->mostraBanda(QStringLiteral("Atalhos"), false);
        prompt.responde(Prompt::Sim);
        m->Abar->clica(120);
        QCOMPARE(prompt.ultimoTexto(),
                 QString::fromUtf8("Deseja guardar as definições só para esta empresa/(S)im, para todas/(N)ão ou cancelar ?"));
        QVERIFY(erps.exists(QStringLiteral("vendas7.tb2")));
        // The user's layout, saved while company 7 is open: Atalhos shown, Navegador shown.
        m->Abar->mostraBanda(QStringLiteral("Atalhos"), true);
        m->Abar->mostraBanda(QStringLiteral("Navegador"), true);
        prompt.responde(Prompt::Nao);
        m->Abar->clica(120);
        QVERIFY(erps.exists(QStringLiteral("vendas.tb2")));
        QVERIFY(!erps.exists(QStringLiteral("vendas8.tb2")));
        prompt.responde(Prompt::Cancelar);
        QFile::remove(erps.filePath(QStringLiteral("vendas.tb2")));
        m->Abar->clica(120);
        QVERIFY(!erps.exists(QStringLiteral("vendas.tb2")));
        m->Abar->mostraBanda(QStringLiteral("Navegador"), false);
        prompt.responde(Prompt::Nao);
        m->Abar->mostraBanda(QStringLiteral("Navegador"), true);
        m->Abar->clica(120);
        m->Abar->mostraBanda(QStringLiteral("Navegador"), false);

        // Company 7: its own file; company 8: the user's file. Names are trimmed to load.
        ModMain::ctx().sNomeUtil = QStringLiteral(" vendas ");
        ModMain::ctx().iCodEmpresa = 7;
        m->AlteraMenu();
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("Atalhos")));
        ModMain::ctx().iCodEmpresa = 8;
        m->AlteraMenu();
        QVERIFY(m->Abar->bandaVisivel(QStringLiteral("Atalhos")));
        // The user's file shows the navigation band, but its visibility stays the user's.
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("Navegador")));
        // The record band is hidden after every layout, and the controls are docked again.
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("TCom")));
        QVERIFY(m->Abar->barraFerramentas(QStringLiteral("Posicao"))->isAncestorOf(m->CmbEmpresa));
        // A user without files keeps the layout in force.
        ModMain::ctx().sNomeUtil = QStringLiteral("outro");
        m->Abar->mostraBanda(QStringLiteral("Atalhos"), false);
        m->AlteraMenu();
        QVERIFY(!m->Abar->bandaVisivel(QStringLiteral("Atalhos")));
    }

    // A user's layout whose pop-up opens itself (a few hundred bytes that used to build about a
    // million menus at every login) is refused at once with a warning naming the file; the
    // layout in force stays, with its controls docked.
    void barraRecusada()
    {
        testsupport::InstalacaoTeste inst;
        testsupport::PromptRoteiro prompt;
        ModMain::ctx().sNomeUtil = QStringLiteral("vendas");
        ModMain::ctx().iCodEmpresa = 7;
        auto m = janela();
        const int bandas = m->Abar->disposicao().bandas.size();
        const QString ficheiro = QDir(inst.pastaLayouts()).filePath(QStringLiteral("vendas7.tb2"));
        QFile f(ficheiro);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"formato":"ovintra-barras","versao":1,"bandas":[)"
                R"({"nome":"Menu","tipo":"menu","ferramentas":[{"legenda":"&A","abre":"P"}]},)"
                R"({"nome":"P","tipo":"popup","ferramentas":[{"id":7,"legenda":"x"},{"abre":"P"},{"abre":"P"},)"
                R"({"abre":"P"},{"abre":"P"},{"abre":"P"},{"abre":"P"}]}]})");
        f.close();
        QElapsedTimer relogio;
        relogio.start();
        m->AlteraMenu();
        QVERIFY(relogio.elapsed() < 5000);
        QCOMPARE(prompt.mostrados().size(), 1);
        QVERIFY2(prompt.ultimoTexto().contains(QStringLiteral("vendas7.tb2"))
                     && prompt.ultimoTexto().contains(QString::fromUtf8("o menu P abre-se a si próprio")),
                 qPrintable(prompt.ultimoTexto()));
        QCOMPARE(prompt.mostrados().first().mensagem.icone, Prompt::Icone::Exclamacao);
        QCOMPARE(m->Abar->disposicao().bandas.size(), bandas);
        QVERIFY(m->Abar->barraFerramentas(QStringLiteral("Posicao"))->isAncestorOf(m->CmbEmpresa));
        QVERIFY(Barras::verificaMenus(FrmMain::disposicaoBase()));
    }

    // The load writes the built-in layout to "0.tb2" beside the program.
    void disposicaoBaseGravada()
    {
        testsupport::InstalacaoTeste inst;
        auto m = std::make_unique<FrmMain>();
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        m->Carrega();
        QFile f(QDir(inst.pastaPrograma()).filePath(QStringLiteral("0.tb2")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const auto d = Barras::desserializa(f.readAll());
        QVERIFY(d);
        QCOMPARE(d->bandas.size(), FrmMain::disposicaoBase().bandas.size());
        // Without any company the list is empty and the window still loads.
        QCOMPARE(m->CmbEmpresa->count(), 0);
        QVERIFY(!m->TxtData->isEnabled());
        QCOMPARE(m->TxtData->date(), QDate::currentDate());
    }

    // The composed background: five pixels larger than the client area; the logo's top-left
    // part when the area is smaller, the logo centred when it is larger.
    void fundoComposto()
    {
        const QImage logo = ModFUndo::imagemLogo();
        QCOMPARE(logo.size(), QSize(1920, 1067));
        QCOMPARE(ModFUndo::imagemTextura().size(), QSize(1920, 1067));

        const QImage pequeno = ModFUndo::compoeFundo(QSize(1280, 700), logo, false);
        QCOMPARE(pequeno.size() * 15, QSize(19275, 10575));
        QCOMPARE(pequeno.pixel(0, 0), logo.pixel(0, 0));
        QCOMPARE(pequeno.pixel(1279, 699), logo.pixel(1279, 699));

        const QImage grande = ModFUndo::compoeFundo(QSize(2400, 1400), logo, false);
        const int x = 2405 / 2 - 960;
        const int y = 1405 / 2 - 533;
        QCOMPARE(grande.pixel(x, y), logo.pixel(0, 0));
        QCOMPARE(grande.pixel(x + 1919, y + 1066), logo.pixel(1919, 1066));
        QCOMPARE(grande.pixel(x - 1, y - 1), QColor(Qt::white).rgb());
    }

    void mosaico_data()
    {
        QTest::addColumn<QSize>("janela");
        QTest::addColumn<QList<QPoint>>("posicoes");
        const QSize t(28800, 16005);
        Q_UNUSED(t);
        QTest::newRow("9000x6000") << QSize(9000, 6000) << QList<QPoint>{{0, 0}};
        QTest::newRow("30000x17000") << QSize(30000, 17000)
                                     << QList<QPoint>{{0, 0}, {0, 16005}, {28800, 0}, {28800, 16005}};
        QTest::newRow("32010 alto") << QSize(100, 32010) << QList<QPoint>{{0, 0}, {0, 16005}, {0, 32010}};
        // Beyond the old 16-bit limit the tiles go on to the window's edge.
        QTest::newRow("60000 largo") << QSize(60000, 100) << QList<QPoint>{{0, 0}, {28800, 0}, {57600, 0}};
    }
    void mosaico()
    {
        QFETCH(QSize, janela);
        QFETCH(QList<QPoint>, posicoes);
        QCOMPARE(ModFUndo::posicoesMosaico(janela, QSize(28800, 16005)), posicoes);
        QVERIFY(ModFUndo::posicoesMosaico(janela, QSize(0, 0)).isEmpty());
    }

    // With the flag off the texture is drawn once; with it on the window is tiled. What the
    // window shows, at its first size and after a resize, without the texture drawn again.
    void pintaFundo()
    {
        QImage textura(10, 10, QImage::Format_RGB32);
        textura.fill(Qt::red);
        const QPixmap pixmap = QPixmap::fromImage(textura);
        QWidget w;
        w.resize(25, 25);
        ModMain::ctx().bFundo = false;
        ModFUndo::PintaFundo(&w, pixmap);
        QImage uma = w.grab().toImage();
        QCOMPARE(uma.pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(uma.pixelColor(15, 15) != QColor(Qt::red));
        QVERIFY(uma.pixelColor(24, 3) != QColor(Qt::red));
        ModMain::ctx().bFundo = true;
        ModFUndo::PintaFundo(&w, pixmap);
        QImage todas = w.grab().toImage();
        QCOMPARE(todas.pixelColor(15, 15), QColor(Qt::red));
        QCOMPARE(todas.pixelColor(24, 24), QColor(Qt::red));
        QVERIFY(w.autoFillBackground());
        // Tiled, the brush is the texture itself: a resize paints it again as it is.
        QCOMPARE(w.palette().brush(QPalette::Window).texture().cacheKey(), pixmap.cacheKey());
        w.resize(47, 31);
        ModFUndo::PintaFundo(&w, pixmap);
        QCOMPARE(w.palette().brush(QPalette::Window).texture().cacheKey(), pixmap.cacheKey());
        QCOMPARE(w.grab().toImage().pixelColor(46, 30), QColor(Qt::red));
        // Once from the corner on a larger window: the plain colour beyond the texture.
        ModMain::ctx().bFundo = false;
        w.resize(300, 20);
        ModFUndo::PintaFundo(&w, pixmap);
        uma = w.grab().toImage();
        QCOMPARE(uma.pixelColor(9, 9), QColor(Qt::red));
        QVERIFY(uma.pixelColor(10, 9) != QColor(Qt::red));
        QVERIFY(uma.pixelColor(299, 19) != QColor(Qt::red));
        ModMain::ctx().bFundo = true;
    }

    // The program's texture and logo are made once and shared: every window's brush holds the
    // same pixmap. The texture, filled from a tile of its weave, is the weave drawn whole.
    void fundosPartilhados()
    {
        QCOMPARE(ModFUndo::texturaFundo().cacheKey(), ModFUndo::texturaFundo().cacheKey());
        QCOMPARE(ModFUndo::logoFundo().cacheKey(), ModFUndo::logoFundo().cacheKey());
        QWidget a, b;
        a.resize(300, 200);
        b.resize(2500, 1500);
        ModFUndo::PintaFundo(&a, ModFUndo::texturaFundo());
        ModFUndo::PintaFundo(&b, ModFUndo::texturaFundo());
        QCOMPARE(a.palette().brush(QPalette::Window).texture().cacheKey(), ModFUndo::texturaFundo().cacheKey());
        QCOMPARE(b.palette().brush(QPalette::Window).texture().cacheKey(), ModFUndo::texturaFundo().cacheKey());

        QImage inteira(1920, 1067, QImage::Format_RGB32);
        inteira.fill(QColor(0xe9, 0xee, 0xf5));
        {
            QPainter p(&inteira);
            p.setPen(QPen(QColor(0xdc, 0xe3, 0xee), 1));
            for (int x = -1067; x < 1920; x += 12)
                p.drawLine(x, 0, x + 1067, 1067);
            p.setPen(QPen(QColor(0xf4, 0xf7, 0xfb), 1));
            for (int x = 0; x < 1920 + 1067; x += 12)
                p.drawLine(x, 0, x - 1067, 1067);
        }
        QCOMPARE(ModFUndo::imagemTextura(), inteira);
    }

    // The main window's client area: the logo itself while the area is smaller than it (no
    // picture of the area's own size); larger, it shows the composed picture, and dragging an
    // edge or making it larger again makes no new picture.
    void fundoMDI()
    {
        QMdiArea area;
        area.setFrameShape(QFrame::NoFrame);
        area.resize(800, 600);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        const QPixmap logo = ModFUndo::logoFundo();
        ModFUndo::AjustaFundoMDI(&area, logo, false);
        QCOMPARE(area.background().texture().cacheKey(), logo.cacheKey());
        qint64 chave = 0;
        for (const QSize& tamanho : {QSize(2400, 1400), QSize(2440, 1360), QSize(2000, 800), QSize(1200, 1300)}) {
            area.resize(tamanho);
            QCoreApplication::processEvents();
            ModFUndo::AjustaFundoMDI(&area, logo, false);
            const QSize visto = area.viewport()->size();
            QCOMPARE(visto, tamanho);
            const QImage esperado =
                ModFUndo::compoeFundo(visto, ModFUndo::imagemLogo(), false).copy(QRect(QPoint(0, 0), visto));
            QVERIFY2(area.viewport()->grab().toImage().convertToFormat(esperado.format()) == esperado,
                     qPrintable(QStringLiteral("%1x%2").arg(tamanho.width()).arg(tamanho.height())));
            if (chave)
                QCOMPARE(area.background().texture().cacheKey(), chave);
            chave = area.background().texture().cacheKey();
        }
    }

    // A record window moved into the main window becomes one of its MDI children.
    void definePai()
    {
        auto m = janela();
        auto* registo = new QWidget;
        registo->setWindowTitle(QStringLiteral("Artigos"));
        QVERIFY(registo->isWindow());
        ModFUndo::DefinePai(m.get(), registo);
        QVERIFY(!registo->isWindow());
        QVERIFY(m->isAncestorOf(registo));
        QCOMPARE(m->mdiArea->subWindowList().size(), 1);
        QWidget outro;
        auto* filho = new QWidget;
        ModFUndo::DefinePai(&outro, filho);
        QCOMPARE(filho->parentWidget(), &outro);
        delete filho;
    }

    // The about box: caption, title, version; the system tool is missing here.
    void sobre()
    {
        testsupport::PromptRoteiro prompt;
        FrmAbout a(QPixmap::fromImage(ModFUndo::imagemTextura()));
        QCOMPARE(a.windowTitle(), QStringLiteral("Sobre Zelbor - Ovintra"));
        QCOMPARE(a.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Ovintra"));
        QCOMPARE(a.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Versão %1.%2.%3").arg(OVINTRA_VERSION_MAJOR).arg(OVINTRA_VERSION_MINOR).arg(OVINTRA_VERSION_PATCH));
        QVERIFY(a.findChild<QLabel*>(QStringLiteral("Image1")));
        QTest::mouseClick(a.findChild<QPushButton*>(QStringLiteral("cmdSysInfo")), Qt::LeftButton);
        QCOMPARE(prompt.ultimoTexto(), QStringLiteral("System Information Is Unavailable At This Time"));
        QCOMPARE(a.findChild<QPushButton*>(QStringLiteral("cmdOk"))->text(), QStringLiteral("&OK"));

        // The help menu opens it modal; OK closes it.
        auto m = janela();
        QTimer::singleShot(0, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("frmAbout") && w->isVisible())
                    QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("cmdOk")), Qt::LeftButton);
        });
        m->Abar->clica(53);
    }

    // The state file's own forms.
    void estadoPrograma()
    {
        QCOMPARE(EstadoPrograma::linhasIniciais(QDate(2009, 12, 31)),
                 QStringList({QStringLiteral("TPData=D"), QStringLiteral("DefEmp=1"), QStringLiteral("ACData=31-12-2009")}));
        QCOMPARE(EstadoPrograma::linhasFecho(true, 3, QDate(2010, 1, 5), 3000),
                 QStringList({QStringLiteral("TPData=S"), QStringLiteral("DefEmp=3"), QStringLiteral("ACData=05-01-2010"),
                              QStringLiteral("Navegador=3000")}));
        QCOMPARE(EstadoPrograma::linhasFecho(false, std::nullopt, QDate(2010, 1, 5), 0),
                 QStringList({QStringLiteral("TPData=D"), QStringLiteral("ACData=05-01-2010"), QStringLiteral("Navegador=0")}));
        QCOMPARE(EstadoPrograma::leData(QStringLiteral("31-12-2009")), std::optional<QDate>(QDate(2009, 12, 31)));
        QCOMPARE(EstadoPrograma::leData(QStringLiteral("31/12/2009 extra")), std::optional<QDate>(QDate(2009, 12, 31)));
        QVERIFY(!EstadoPrograma::leData(QStringLiteral("amanhã")));
        QVERIFY(!EstadoPrograma::leData(QStringLiteral("31-02-2009")));
        QVERIFY(!EstadoPrograma::divide(QStringLiteral("semigual")));
        QCOMPARE(EstadoPrograma::divide(QStringLiteral("A=b=c"))->second, QStringLiteral("b=c"));
    }

    // The companion program's commands start it from the main folder with their switch, and the
    // main program goes on.
    void programaCompanheiro_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("argumentos");
        QTest::newRow("43") << 43 << "";
        QTest::newRow("Utilizadores") << 228 << "/utilizadores";
        QTest::newRow("Empresas") << 229 << "/empresas";
    }
    void programaCompanheiro()
    {
        QFETCH(int, id);
        QFETCH(QString, argumentos);
        testsupport::InstalacaoTeste inst;
        const QString marca = inst.raiz() + QStringLiteral("/argumentos.txt");
        QFile programa(inst.raiz() + QStringLiteral("/tivorn"));
        QVERIFY(programa.open(QIODevice::WriteOnly));
        programa.write(QByteArray("#!/bin/sh\necho \"[$@]\" > \"") + marca.toLocal8Bit() + "\"\n");
        programa.close();
        programa.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto m = std::make_unique<FrmMain>();
        m->setAttribute(Qt::WA_DeleteOnClose, false);
        m->Abar_ToolClick(id);
        const auto le = [&marca] {
            QFile f(marca);
            return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
        };
        QTRY_COMPARE(le(), QLatin1Char('[') + argumentos + QLatin1Char(']'));
    }
};

OVINTRA_SUITE(TstFrmMain)

} // namespace tst_frmmain
#include "tst_frmmain.moc"
