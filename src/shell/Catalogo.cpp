/*
 * Holds the one table from window names to the functions that build the windows, and opens a
 * window by name from it. The program's table is filled on first use, marked in a second pass for
 * the windows that need an open company, and only read from then on. A request looks the name up,
 * checks for an open company, runs the builder and puts the name on the new widget. The builders
 * ask for their databases and the user's profile when they run, not when they are registered. A
 * null answer need not be an error: some builders refuse the user or show their window themselves.
 */
#include "shell/Catalogo.h"

// This is the one file of the shell that includes the windows of the business areas: each
// window the program has is registered below, under the name the tables use, for example
//   c.regista(QStringLiteral("FrmListTerc"), [](FrmMain* m) { return new FrmListTerc(m); });
// and its name comes off porConstruir().

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/administracao/Administrador.h"
#include "data/empresa/AberturaEmpresa.h"
#include "shell/FrmMain.h"
#include "windows/administracao/FrmConfig.h"
#include "windows/administracao/FrmCopias.h"
#include "windows/administracao/FrmDyna.h"
#include "windows/administracao/FrmTab.h"
#include "windows/administracao/FrmFecho.h"
#include "windows/administracao/FrmSetup.h"
#include "windows/administracao/FrmUtilPerm.h"
#include "windows/administracao/FrmUtilTSql.h"
#include "windows/administracao/frmutilopt.h"
#include "windows/artigos/FrmArtEtiq.h"
#include "windows/artigos/FrmConvE.h"
#include "windows/artigos/FrmFamiliasPoc.h"
#include "windows/artigos/FrmGrupos.h"
#include "windows/artigos/FrmProdutos.h"
#include "windows/artigos/FrmProdutosFicha.h"
#include "windows/artigos/FrmUtilImpP.h"
#include "windows/artigos/FrmUtilIva.h"
#include "windows/consultas/FrmConsultas.h"
#include "windows/consultas/FrmConsultasPer.h"
#include "windows/contascorrentes/FrmCCOPend.h"
#include "windows/contascorrentes/FrmCcoBal.h"
#include "windows/contascorrentes/FrmCcoCP.h"
#include "windows/contascorrentes/FrmCcoDia.h"
#include "windows/contascorrentes/FrmCcoExt.h"
#include "windows/contascorrentes/FrmCcoLetras.h"
#include "windows/contascorrentes/FrmCcoMov.h"
#include "windows/contascorrentes/FrmCcoTextos.h"
#include "windows/contascorrentes/FrmCheques.h"
#include "windows/contascorrentes/FrmPLiq.h"
#include "windows/contascorrentes/FrmUtilSinc.h"
#include "windows/dialogos/FrmUtilProcura.h"
#include "windows/documentos/FrmAve.h"
#include "windows/documentos/FrmUtilEnc.h"
#include "windows/documentos/FrmCTransf.h"
#include "windows/documentos/FrmReciclagem.h"
#include "windows/documentos/FrmDocumentos.h"
#include "windows/documentos/FrmEmiteDocs.h"
#include "windows/documentos/FrmExpPelmora.h"
#include "windows/documentos/FrmIntegracao.h"
#include "windows/documentos/FrmMan.h"
#include "windows/documentos/FrmTransf.h"
#include "windows/documentos/FrmUtilAnulDoc.h"
#include "windows/exportacao/FrmExportarBD.h"
#include "windows/listagens/FrmDCli.h"
#include "windows/listagens/FrmBalArt.h"
#include "windows/listagens/FrmBalTer.h"
#include "windows/listagens/FrmDArt.h"
#include "windows/graficos/FrmGraf.h"
#include "windows/listagens/FrmAnCV.h"
#include "windows/listagens/FrmMarLu.h"
#include "windows/listagens/FrmAnalise.h"
#include "windows/listagens/FrmExtArt.h"
#include "windows/listagens/FrmMapas.h"
#include "windows/listagens/FrmDCliArt.h"
#include "windows/listagens/FrmDDocs.h"
#include "windows/listagens/FrmDiaMov.h"
#include "windows/listagens/FrmEncConsulta.h"
#include "windows/listagens/FrmDVend.h"
#include "windows/listagens/FrmDVendArt.h"
#include "windows/listagens/FrmEtiq.h"
#include "windows/listagens/FrmInv.h"
#include "windows/listagens/FrmListArt.h"
#include "windows/listagens/FrmPreco.h"
#include "windows/listagens/FrmRelArtAbc.h"
#include "windows/listagens/FrmListDesc.h"
#include "windows/listagens/FrmListEntDev.h"
#include "windows/listagens/FrmListInactivos.h"
#include "windows/listagens/FrmListagens.h"
#include "windows/listagens/FrmListTerc.h"
#include "windows/recibos/FrmManContab.h"
#include "windows/recibos/FrmRecibos.h"
#include "windows/saft/FrmSaft.h"
#include "windows/saft/FrmSaftMotivos.h"
#include "windows/terceiros/FrmTerceiros.h"
#include "windows/terceiros/FrmTerceirosFicha.h"
#include "windows/terceiros/FrmTerceirosPreview.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QComboBox>
#include <QPointer>
#include <QWidget>
#include <algorithm>

namespace {

// The backup window of the program: single and top-level, so that it outlives the main window
// it offers a copy after; a restore closes the main window and opens a new one when done.
FrmCopias* abreCopiasPrograma(const FrmMain::Ganchos& g)
{
    // At most one backup window exists, so an open one is brought forward and answered as it is.
    // The hooks in g are not used on this path: they only reach a window built below.
    if (FrmCopias* f = FrmCopias::instancia()) {
        f->show();
        f->raise();
        f->activateWindow();
        return f;
    }
    // These hooks look the main window up at each call instead of holding a pointer to it, because
    // the main window can be closed and replaced by another while the backup window stays open.
    FrmCopias::Ganchos c;
    c.activaSelectores = [](bool b) {
        if (FrmMain* m = FrmMain::instancia())
            m->activaSelectores(b);
    };
    c.principalAberta = [] { return FrmMain::instancia() && FrmMain::instancia()->isVisible(); };
    // A restore closes the main window without the backup offer and keeps this window open.
    c.fechaPrincipal = [] {
        // No main window, or a hidden one, counts as already closed and answers true at once. Only
        // a visible one is asked to close, and its own answer is passed on, so a main window that
        // stays open stops the caller from taking it as closed.
        FrmMain* m = FrmMain::instancia();
        return !m || !m->isVisible() || m->fechaParaRestauro(FrmCopias::instancia());
    };
    // g is captured by value because this hook runs after the main window that supplied the hooks
    // may be gone. The new main window receives the same hooks, and Carrega runs before it is
    // first shown.
    c.mostraPrincipal = [g] {
        auto* m = new FrmMain(g);
        m->Carrega();
        m->showMaximized();
    };
    // When the hooks carry no way to end the program, as with the empty Ganchos{} used when there
    // is no main window, the Qt event loop is told to quit instead.
    c.termina = [g] {
        if (g.termina)
            g.termina();
        else
            QCoreApplication::quit();
    };
    // The window gets the main database and no main window as an argument. The hooks are moved
    // into it, so c must not be used after this line.
    auto* f = new FrmCopias(ModBD::bdPrincipal(), std::move(c));
    // Shown here, so that both paths answer a window already on screen and the answer is never
    // null; ofereceCopia calls a method on it without a check.
    f->show();
    return f;
}

// Fills c with one builder for each name. The databases are fetched inside each lambda: passing
// them in from here would tie the windows to whatever was open when the catalogue was first used.
// Each lambda answers its window's own class and not QWidget*, because regista reads from that
// type whether the window is a dialog or has one of the Janelas interfaces. The answers of regista
// are not looked at, so of two entries with the same name the first stays.
void registaJanelas(Catalogo& c)
{
    c.regista(QStringLiteral("FrmDocumentos"), [](FrmMain* m) { return new FrmDocumentos(m); });
    c.regista(QStringLiteral("FrmMan"), [](FrmMain* m) { return new FrmMan(m); });
    c.regista(QStringLiteral("FrmIntegracao"), [](FrmMain* m) { return new FrmIntegracao(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmTransf"), [](FrmMain* m) { return new FrmTransf(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmAve"), [](FrmMain* m) { return new FrmAve(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmUtilAnulDoc"), [](FrmMain* m) { return new FrmUtilAnulDoc(ModBD::bdEmpresa(), m); });
    // The company's database comes first and the main one second. FrmUtilPerm and FrmFecho below
    // take them the other way round, so the order has to be checked when an entry is copied.
    c.regista(QStringLiteral("FrmUtilEnc"), [](FrmMain* m) { return new FrmUtilEnc(ModBD::bdEmpresa(), ModBD::bdPrincipal(), m); });
    // The builder receives the main window but does not pass it on, here and in the other entries
    // with an unnamed parameter. Such a window learns nothing of its opener from the constructor,
    // and placing it is left to whoever called cria.
    c.regista(QStringLiteral("FrmCTransf"), [](FrmMain*) { return new FrmCTransf(ModBD::bdEmpresa()); });
    // The name starts with a small letter although the class does not. Names are compared with
    // regard to case, so asking for "FrmEmiteDocs" finds nothing; frmCcoTextos below is the same.
    c.regista(QStringLiteral("frmEmiteDocs"), [](FrmMain* m) { return new FrmEmiteDocs(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmProdutosFicha"), [](FrmMain* m) { return new FrmProdutosFicha(m); });
    c.regista(QStringLiteral("FrmUtilProcura"), [](FrmMain*) {
        auto* w = new FrmUtilProcura(ModBD::bdEmpresa());
        // The hook is stored in the very window whose pointer it captures, so the pointer is good
        // for as long as the hook is reached through that window.
        w->mostraPreVisualizacao = [w] { FrmTerceirosPreview::mostraDoContexto(w); };
        return w;
    });
    c.regista(QStringLiteral("FrmTerceiros"), [](FrmMain* m) { return new FrmTerceiros(ModBD::bdEmpresa(), m); });
    // The document behind an open item, for the receipt and settlement windows' preview: the
    // preview inputs of the working context, shown modal and maximised.
    c.regista(QStringLiteral("FrmTerceirosPreview"), [](FrmMain* m) {
        // The request is taken from the working context at this moment, so the opener must have
        // filled the context before it asks for the window.
        auto* w = new FrmTerceirosPreview(ModBD::bdEmpresa(), FrmTerceirosPreview::pedidoDoContexto(), m);
        // Adding the flag to the present state keeps the other state flags. Set before the window
        // is shown, it takes effect when the opener shows it.
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
        return w;
    });
    c.regista(QStringLiteral("FrmTerceirosFicha"), [](FrmMain* m) {
        auto* f = new FrmTerceirosFicha(ModBD::bdEmpresa(), m);
        // mostra runs inside the builder, and cria sets the objectName only after the builder has
        // answered. Code reached from mostra therefore cannot count on the catalogue's name being
        // on the window yet.
        f->mostra();
        return f;
    });
    c.regista(QStringLiteral("FrmConvE"), [](FrmMain* m) { return new FrmConvE(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmUtilImpP"), [](FrmMain* m) { return new FrmUtilImpP(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmUtilIva"), [](FrmMain* m) { return new FrmUtilIva(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmCcoMov"), [](FrmMain* m) {
        auto* w = new FrmCcoMov(ModBD::bdEmpresa());
        // m is null when the window is opened from a navigation panel outside a main window; there
        // is then nothing to adjust to and the window keeps its own geometry.
        if (m)
            w->ajustaAPrincipal(m);
        return w;
    });
    c.regista(QStringLiteral("FrmUtilSinc"), [](FrmMain* m) { return new FrmUtilSinc(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmFamiliasPoc"), [](FrmMain*) { return new FrmFamiliasPoc(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmGrupos"), [](FrmMain*) { return new FrmGrupos(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmTab"), [](FrmMain* m) { return new FrmTab(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmExportarBD"), [](FrmMain* m) { return new FrmExportarBD(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmDynaToc"), [](FrmMain*) { return new FrmDynaToc(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmDynaTab"), [](FrmMain*) { return new FrmDynaTab(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmProdutos"), [](FrmMain* m) { return new FrmProdutos(m, ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmManContab"), [](FrmMain* m) {
        auto* w = new FrmManContab(ModBD::bdEmpresa(), m);
        // Novo is called before the window is handed over, so the opener receives it with that
        // step already done. FrmRecibos below does the same.
        w->Novo();
        return w;
    });
    c.regista(QStringLiteral("FrmCheques"), [](FrmMain* m) { return new FrmCheques(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmPLiq"), [](FrmMain*) { return new FrmPLiq(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("frmCcoTextos"), [](FrmMain*) { return new FrmCcoTextos(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmCcoLetras"), [](FrmMain* m) { return new FrmCcoLetras(ModBD::bdEmpresa(), m); });
    // The listing windows size themselves from the main window as it stands when they open.
    c.regista(QStringLiteral("FrmListTerc"),
              [](FrmMain* m) { return new FrmListTerc(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    // Without a main window the size passed is QSize(), whose width and height are both -1, so
    // isValid() is false. A size of 0 by 0 would count as valid and could not be told from a real
    // one in that way.
    c.regista(QStringLiteral("FrmInv"),
              [](FrmMain* m) { return new FrmInv(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmListArt"),
              [](FrmMain* m) { return new FrmListArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmListDesc"),
              [](FrmMain* m) { return new FrmListDesc(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmListInactivos"),
              [](FrmMain* m) { return new FrmListInactivos(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmEncConsulta"),
              [](FrmMain* m) { return new FrmEncConsulta(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmListEntDev"),
              [](FrmMain* m) { return new FrmListEntDev(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmListagens"),
              [](FrmMain* m) { return new FrmListagens(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDCli"),
              [](FrmMain* m) { return new FrmDCli(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmMarLu"),
              [](FrmMain* m) { return new FrmMarLu(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmAnCV"),
              [](FrmMain* m) { return new FrmAnCV(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmAnalise"),
              [](FrmMain* m) { return new FrmAnalise(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmRelArtAbc"),
              [](FrmMain* m) { return new FrmRelArtAbc(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmPreco"),
              [](FrmMain* m) { return new FrmPreco(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDCliArt"),
              [](FrmMain* m) { return new FrmDCliArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmBalArt"),
              [](FrmMain* m) { return new FrmBalArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmBalTer"),
              [](FrmMain* m) { return new FrmBalTer(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmExtArt"),
              [](FrmMain* m) { return new FrmExtArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    // This entry and the next differ in one letter only. Both builders take the same arguments, so
    // a name paired with the wrong class would still compile and open the wrong window.
    c.regista(QStringLiteral("FrmMapRec"),
              [](FrmMain* m) { return new FrmMapRec(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmMapRet"),
              [](FrmMain* m) { return new FrmMapRet(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDArt"),
              [](FrmMain* m) { return new FrmDArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDDocs"),
              [](FrmMain* m) { return new FrmDDocs(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDiaMov"),
              [](FrmMain* m) { return new FrmDiaMov(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDVend"),
              [](FrmMain* m) { return new FrmDVend(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmDVendArt"),
              [](FrmMain* m) { return new FrmDVendArt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    // The labels: a top-level window of its own, not a child of the main window.
    c.regista(QStringLiteral("FrmEtiq"), [](FrmMain*) { return new FrmEtiq(ModBD::bdEmpresa()); });
    // The charts: an MDI child that opens maximised.
    c.regista(QStringLiteral("FrmGraf"), [](FrmMain*) { return new FrmGraf(ModBD::bdEmpresa()); });
    // The article labels: a child of the main window, one at a time.
    c.regista(QStringLiteral("FrmArtEtiq"), [](FrmMain*) { return new FrmArtEtiq(ModBD::bdEmpresa()); });
    c.regista(QStringLiteral("FrmCcoExt"),
              [](FrmMain* m) { return new FrmCcoExt(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmCcoBal"),
              [](FrmMain* m) { return new FrmCcoBal(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmCcoCP"),
              [](FrmMain* m) { return new FrmCcoCP(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmCcoDia"),
              [](FrmMain* m) { return new FrmCcoDia(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    // Mind the capitals: "FrmCCOPend" is spelt unlike its "FrmCco" neighbours, and the lookup
    // tells them apart.
    c.regista(QStringLiteral("FrmCCOPend"),
              [](FrmMain* m) { return new FrmCCOPend(ModBD::bdEmpresa(), m ? m->size() : QSize()); });
    c.regista(QStringLiteral("FrmRecibos"), [](FrmMain* m) {
        // Besides the company's database this window takes a second one, from
        // Empresas::bdTesouraria(), also fetched at the moment of opening.
        auto* w = new FrmRecibos(ModBD::bdEmpresa(), Empresas::bdTesouraria(), m);
        w->Novo();
        return w;
    });
    c.regista(QStringLiteral("FrmSaft"), [](FrmMain* m) { return new FrmSaft(m); });
    c.regista(QStringLiteral("FrmSaftMotivos"), [](FrmMain* m) { return new FrmSaftMotivos(m); });
    // The user queries, for the administrator only: one window, on top of the main one.
    c.regista(QStringLiteral("FrmConsultasPer"), [](FrmMain* m) -> FrmConsultasPer* {
        // The static pointer outlives the call and remembers the open window. Being a QPointer it
        // becomes null by itself when the window is destroyed, so the next request builds a new
        // one instead of touching a dead pointer.
        static QPointer<FrmConsultasPer> aberta;
        // The profile is checked at every request and before the open window is looked at. With
        // the order reversed, a user who is not the administrator could bring forward a window
        // that is already open.
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            Prompt::mostraFalha(r);
            return nullptr;
        }
        // showNormal brings the window back if it was minimised; raise and activateWindow then put
        // it in front with the focus. The null answer tells the opener that there is no new window
        // to own or place.
        if (aberta) {
            aberta->showNormal();
            aberta->raise();
            aberta->activateWindow();
            return nullptr;
        }
        aberta = new FrmConsultasPer(ModBD::bdEmpresa(), ModMain::ctx().sPerfilUtil, m);
        // The lambda's declared return type turns the QPointer into a plain pointer. Left to
        // deduction, this return and the nullptr ones above would disagree, and regista needs the
        // window's class from that type.
        return aberta;
    });
    // The query wizard for a new query (the saved queries window opens it for a change too).
    c.regista(QStringLiteral("FrmConsultas"), [](FrmMain* m) -> FrmConsultas* {
        // The same check as for FrmConsultasPer, but no open window is remembered here: each
        // accepted request builds another wizard.
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            Prompt::mostraFalha(r);
            return nullptr;
        }
        return new FrmConsultas(ModBD::bdEmpresa(), ModMain::ctx().sPerfilUtil, std::nullopt, m);
    });
    // The document header's own columns and the recycle bin, for the administrator only.
    c.regista(QStringLiteral("FrmConfig"), [](FrmMain* m) -> FrmConfig* {
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            // The message shown is the one the check itself answered, so the user gets the reason
            // here and the opener only has to accept a null answer.
            Prompt::mostraFalha(r);
            return nullptr;
        }
        return new FrmConfig(ModBD::bdEmpresa(), ModMain::ctx().sPerfilUtil, m);
    });
    c.regista(QStringLiteral("FrmSetup"), [](FrmMain* m) { return new FrmSetup(ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmReciclagem"), [](FrmMain*) -> FrmReciclagem* {
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            Prompt::mostraFalha(r);
            return nullptr;
        }
        return new FrmReciclagem(ModBD::bdEmpresa(), ModMain::ctx().sPerfilUtil);
    });
    // Backups and restores: a top-level window of its own (restores are checked for the
    // administrator in the service).
    c.regista(QStringLiteral("FrmCopias"), [](FrmMain* m) -> FrmCopias* {
        // The helper shows the window and keeps it single, so it is not answered: cria would hand
        // it to the opener as a new window to own. For the same reason cria does not set its
        // objectName. Without a main window the hooks are empty, and ending the program falls back
        // to QCoreApplication::quit().
        abreCopiasPrograma(m ? m->ganchos() : FrmMain::Ganchos{});
        return nullptr;
    });
    // Permissions and the closing date: each behind the administrator's password, asked in
    // the window itself. The closing date is a window of its own, one at a time.
    c.regista(QStringLiteral("FrmUtilPerm"),
              [](FrmMain* m) { return new FrmUtilPerm(ModBD::bdPrincipal(), ModBD::bdEmpresa(), m); });
    c.regista(QStringLiteral("FrmFecho"), [](FrmMain* m) -> FrmFecho* {
        static QPointer<FrmFecho> aberta;
        // Only one window is kept, as for FrmConsultasPer, but there is no profile check before
        // it, since the password is asked in the window.
        if (aberta) {
            aberta->showNormal();
            aberta->raise();
            aberta->activateWindow();
            return nullptr;
        }
        aberta = new FrmFecho(ModBD::bdPrincipal(), ModBD::bdEmpresa(), m);
        return aberta;
    });
    // The optimisation of the company database and the SQL console, for the administrator only
    // (their services check it again on every run). The console is a top-level window of its
    // own, one at a time, beside the main one.
    c.regista(QStringLiteral("frmutilopt"), [](FrmMain* m) -> frmutilopt* {
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            Prompt::mostraFalha(r);
            return nullptr;
        }
        // This window and the SQL console receive the company's code and the user's profile, not
        // an open database as most of the other entries do.
        return new frmutilopt(ModMain::ctx().iCodEmpresa, ModMain::ctx().sPerfilUtil, m);
    });
    c.regista(QStringLiteral("FrmUtilTSql"), [](FrmMain* m) -> FrmUtilTSql* {
        static QPointer<FrmUtilTSql> aberta;
        if (const Resultado r = Administracao::exigeAdministrador(ModMain::ctx().sPerfilUtil); !r) {
            Prompt::mostraFalha(r);
            return nullptr;
        }
        // A new console is built and shown here because the builder answers null in every case, so
        // no opener will show it. Its company code, profile and size are passed only at this
        // point.
        if (!aberta) {
            aberta = new FrmUtilTSql(ModMain::ctx().iCodEmpresa, ModMain::ctx().sPerfilUtil, m ? m->size() : QSize(), m);
            aberta->show();
        }
        // These calls serve both cases: they follow the first show of a new console and bring back
        // one that was minimised or behind another window.
        aberta->showNormal();
        aberta->raise();
        aberta->activateWindow();
        return nullptr;
    });
    c.regista(QStringLiteral("FrmExpPelmora"), [](FrmMain* m) { return new FrmExpPelmora(ModBD::bdEmpresa(), m); });
}

} // namespace

// Opens or brings forward the single backup window and then switches it to its exit layout, so a
// window that was already open for ordinary use changes layout too. principal may be null; the
// hooks are then empty.
void Catalogo::ofereceCopia(FrmMain* principal)
{
    abreCopiasPrograma(principal ? principal->ganchos() : FrmMain::Ganchos{})->modoSaida();
}

// The text holds accented letters in UTF-8, and fromUtf8 reads them the same way whatever the
// machine's locale. The object is built during static initialisation, so static objects of other
// source files must not read it in their own constructors.
const QString Catalogo::kSemEmpresa = QString::fromUtf8(
    "Não há nenhuma empresa aberta.\n\n"
    "Esta janela trabalha com os dados de uma empresa: escolha a empresa na lista da barra de ferramentas.");

// The catalogue is built by the first call and shared by reference until the program ends. Being a
// const local static, it is built once even if two threads ask together, and nobody can register a
// window in it later.
const Catalogo& Catalogo::programa()
{
    static const Catalogo catalogo = [] {
        // regista leaves daEmpresa false, so the marks have to come after all the registrations. A
        // newly registered window is thus marked as needing a company without further work; one
        // that must open without a company has to be excepted in the loop below, as FrmCopias is.
        // The loop runs over a copy of the names, so changing the entries does not disturb it.
        Catalogo c;
        registaJanelas(c);
        // Every window works on the open company's data but the backup window, which makes
        // copies of the main database too and restores a company that is lost.
        for (const QString& nome : c.nomes())
            c.defineDaEmpresa(nome, nome != QLatin1String("FrmCopias"));
        return c;
    }();
    return catalogo;
}

// cria does not consult this list: a name on it simply is not found in the catalogue and gives a
// null answer like any other unknown name.
const QStringList& Catalogo::porConstruir()
{
    static const QStringList lista = {
        // The help file of command 52.
        QStringLiteral("Ovintra.chm"),
        QStringLiteral("FrmExpCont"),
    };
    return lista;
}

// Refuses an empty name, an empty builder and a name already taken, leaving the catalogue as it
// was. regista always wraps its callable in a lambda, so from there only the name can cause a
// refusal.
bool Catalogo::adiciona(const QString& nome, Janela j)
{
    if (nome.isEmpty() || !j.cria || m_janelas.contains(nome))
        return false;
    // QHash::insert replaces the value of a key it already has, which is why the name is tested
    // first: otherwise a second "FrmInv" would silently take the place of the first.
    m_janelas.insert(nome, std::move(j));
    return true;
}

// Changes the one mark in place; the builder and the marks read from the class stay as registered.
bool Catalogo::defineDaEmpresa(const QString& nome, bool daEmpresa)
{
    const auto it = m_janelas.find(nome);
    if (it == m_janelas.end())
        return false;
    it->daEmpresa = daEmpresa;
    return true;
}

// The pointer leads into the hash itself, so it must not be kept across a later registration,
// which may move the entries. The program's catalogue no longer changes once built, so there it
// stays good.
const Catalogo::Janela* Catalogo::janela(const QString& nome) const
{
    const auto it = m_janelas.constFind(nome);
    return it == m_janelas.cend() ? nullptr : &it.value();
}

// A QHash gives its keys in no fixed order, so they are sorted to make the answer the same on
// every run. The comparison goes by character code, capitals first: "FrmCCOPend" comes before
// "FrmCcoBal", and "frmCcoTextos" after every name that starts with a capital F.
QStringList Catalogo::nomes() const
{
    QStringList r = m_janelas.keys();
    std::sort(r.begin(), r.end());
    return r;
}

// The checks run from the cheapest to the builder itself, so a refused request builds nothing. An
// unknown name is answered in silence, while a missing company is told to the user here; a caller
// must therefore not add a message of its own to every null answer.
QWidget* Catalogo::cria(const QString& nome, FrmMain* principal) const
{
    const Janela* j = janela(nome);
    if (!j)
        return nullptr;
    // Nothing of a company's data is read or written with none open: the main database is no
    // company's.
    if (j->daEmpresa && !ModBD::empresaAberta()) {
        Prompt::aviso(kSemEmpresa, Prompt::tituloPrograma());
        return nullptr;
    }
    // The builder may itself answer null, after refusing the user or after showing its window, so
    // the result is tested before it is used.
    QWidget* w = j->cria(principal);
    // The catalogue's name replaces whatever objectName the constructor gave. A FrmEmiteDocs
    // window, for instance, ends up as "frmEmiteDocs", the spelling it is registered under.
    if (w)
        w->setObjectName(nome);
    return w;
}
