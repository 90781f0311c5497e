// The program's main window: the MDI frame with its menus and bands, the company list, the
// working-date picker with its date type, the background and the state file "vrel.cfg".
#pragma once

#include "base/ModMain.h"
#include "windows/Interfaces.h"

#include <QDate>
#include <QImage>
#include <QMainWindow>
#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <functional>
#include <optional>

class Catalogo;
class FrmNav;
class QComboBox;
class QDateEdit;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QTabBar;
class QTimer;

namespace Barras {
class Barra;
struct Disposicao;
}

class FrmMain : public QMainWindow, public Janelas::Principal {
    Q_OBJECT
public:
    // How a command opens its window: the single instance modeless (or brought forward), a
    // modal dialog, a new modeless top-level instance at each click, or the main window's own
    // action.
    enum class Modo { Mostra, Modal, Nova, Propria };

    // One row of the command table: a window command names its window (as the window
    // catalogue knows it) and how it opens; the main window's own commands name their action.
    // A window command's tools are enabled exactly when the catalogue has its window.
    struct Comando {
        int id;
        const char* janela;          // window commands
        Modo modo;
        void (FrmMain::*accao)();    // the main window's own commands
    };

    // What the program plugs in that the main window does not own.
    struct Ganchos {
        // Shows the schema-upgrade window for a company database that needs the upgrade: older
        // than the program, or current but lacking the type of third party of its discounts
        // and fees (modal). Without it the schema opens as it is.
        std::function<void(qint32 versao)> actualizaEsquema;
        // Offers to create a company's missing database (file kind), with its code and name;
        // true once it exists. Without it a missing database is a failure to open.
        std::function<bool(qint16 codEmpresa, const QString& nomeEmpresa)> ofereceCriacao;
        // Ends the program at once when the user declines to create that database, after the
        // state file has been written. Without it the process ends.
        std::function<void()> termina;
        // Shows the backup offer once the main window has closed (the backup window in its exit
        // layout). Without it closing the main window ends the program.
        std::function<void(FrmMain*)> ofereceCopia;
    };

    explicit FrmMain(Ganchos ganchos = {}, QWidget* pai = nullptr);
    // Opening its windows from another catalogue than the program's (which must outlive it).
    explicit FrmMain(const Catalogo& catalogo, Ganchos ganchos = {}, QWidget* pai = nullptr);
    ~FrmMain() override;

    // The one main window of the program, when it is open (not one made ahead and not yet
    // loaded).
    static FrmMain* instancia();
    // A main window made ahead, while the login window waits for the user: the first steps of
    // the load done (the built-in layout), nothing of a user or a company read. Its load
    // (Carrega) makes it the program's main window.
    static FrmMain* criaDeReserva(Ganchos ganchos);
    const Ganchos& ganchos() const { return m_ganchos; }
    // Of a window made ahead, while the login checks the password: the window laid out and
    // drawn once at the size it will show, hidden, so that the load after a good login finds it
    // done. Nothing of a company is read: that waits for the password to be accepted and the
    // user's list of companies. Nothing of it is shown or usable until Carrega.
    void preparaAntesDoUtilizador();

    // The window's place when it is not maximised, on a screen with the available area given:
    // centred, with room around it for the window's frame and title bar.
    static QRect geometriaNormal(const QRect& areaDisponivel);

    // The load sequence: the built-in layout (also written to "0.tb2", unless made ahead), the
    // company list, the state file, the company opening, the user's layout and the background.
    void Carrega();

    // Closes the window for a restore: every other window but fica closes first, asking about
    // its unsaved work, then the company closes and the state file is written, as at any close,
    // but no backup is offered: the restore shows a main window again when it ends. False, with
    // everything left open, when the user keeps a window open.
    bool fechaParaRestauro(QWidget* fica);

    // Public operations.
    void FazFundo();
    bool LeEmpresas();
    bool AlteraLocal();
    bool VerificaBD();
    void AlteraMenu();
    void Pinta() {}

    // The tool-click handler: runs the command of the tool's id.
    void Abar_ToolClick(int id);
    // The user's company click, date type click and working-date change.
    void CmbEmpresa_Click();
    void CmbTipo_Click();
    void TxtData_Change();

    // The command table, and whether an id's command can run: an own command always, a window
    // command when this window's catalogue has its window.
    static const QList<Comando>& comandos();
    static const Comando* comando(int id);
    bool comandoDisponivel(int id) const;

    // The catalogue this window and its navigation panel open windows from.
    const Catalogo& catalogo() const { return *m_catalogo; }

    // The layout built into the window.
    static Barras::Disposicao disposicaoBase();

    // File names of the toolbar layouts: per user and company, and per user (empty when the
    // user name cannot be a bare file name).
    static QString ficheiroBarrasEmpresa(const QString& utilizador, int empresa);
    static QString ficheiroBarrasUtilizador(const QString& utilizador);

    // Controls and pictures that other windows use.
    Barras::Barra* Abar = nullptr;
    QComboBox* CmbEmpresa = nullptr;
    QWidget* PData = nullptr;
    QDateEdit* TxtData = nullptr;
    QComboBox* CmbTipo = nullptr;
    QTimer* tmrMessage = nullptr;
    // The navigation panel of band "Navegador", made when the first company is open.
    FrmNav* Nav = nullptr;
    QMdiArea* mdiArea = nullptr;
    // The logo and the texture, from the load on.
    QPixmap PicLogo;
    QPixmap Fundo;

    // The active MDI child's widget (nullptr when none).
    QWidget* filhoActivo() const;
    // Adds a window as an MDI child.
    QMdiSubWindow* abreFilho(QWidget* janela);

    // The main window as the windows it opens see it: whether the navigation panel is shown,
    // and taking a window in as an MDI child.
    bool navegadorVisivel() const override;
    void acolhe(QWidget* janela) override;
    // Whether the catalogue has a window, and opening it as its command does.
    bool temJanela(const QString& nome) const override;
    QWidget* abreJanela(const QString& nome) override;
    // The record band, as the record windows ask for it (ModMain::ActualizaComandos).
    void actualizaComandos() override;
    // Frees or locks the company list, the date type and the working date (this one free only
    // while the date type is "Manual").
    void activaSelectores(bool activos);
    // Shows a note in the text pane of the status bar (for a few seconds on the status bar
    // itself while that pane is hidden).
    void notaEstado(const QString& texto);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void preparaBase();
    // The companies the user may open, read again as the list opens: a company made or removed
    // in the companion program meanwhile is there, or gone; the company chosen stays chosen.
    void releEmpresas();
    void verificaEstadoJanela();
    void gravaBarra();
    void acaoSair();
    void acaoCascata();
    void acaoHorizontal();
    void acaoVertical();
    void acaoIcones();
    void acaoSobre();
    void ladoALado(Qt::Orientation direccao);
    void acaoTivorn();
    void acaoUtilizadores();
    void acaoEmpresas();
    void iniciaTivorn(const QStringList& argumentos);
    void acaoNovo();
    void acaoAbrir();
    void acaoEliminar();
    void acaoGravar();
    void acaoLimpar();
    void executa(const Comando& c);
    void depoisDaBarra();
    void actualizaListaJanelas();
    void preencheMenuJanelas();
    bool fechaJanelas();
    // AlteraLocal's opening of the company, once its windows are closed.
    bool abreEmpresa();
    // The window and its panel say whether a company is open: with none, the panel's company
    // trees are emptied and the title and the status bar say so.
    void mostraEmpresaAberta();
    // Closes every other window, each through its own closing question: false, with the rest
    // left open, when the user keeps one open.
    bool fechaTodas();
    void defineDataPropria(const QDate& d);
    bool leEstado();
    void gravaEstado();
    void actualizaRelogio();

    const Catalogo* m_catalogo;
    Ganchos m_ganchos;
    int m_ultimoEstado = 2;
    QDate m_ultimaData;
    bool m_aFechar = false;
    // The close of a restore: the window that stays open, and no backup offer.
    QPointer<QWidget> m_fica;
    bool m_semOferta = false;
    bool m_deReserva = false;
    bool m_basePronta = false;
    // preparaAntesDoUtilizador has laid the window out already.
    bool m_preparada = false;
    bool m_tabelasDinamicas = false;
    bool m_semEmpresa = false;
    QLabel* m_paneData = nullptr;
    QLabel* m_paneHora = nullptr;
    QTabBar* m_listaJanelas = nullptr;
    QTimer* m_relogio = nullptr;
};

namespace ModMain {
// Shows the record band and locks the company and date selectors while an MDI child with a
// caption is active; hides the band and frees them otherwise.
void ActualizaComandos();
} // namespace ModMain
