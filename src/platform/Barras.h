// The menus, toolbars and bands of a main window, kept as one arrangement: named bands that
// hold tools with numeric ids and captions, pop-up menus, docked widgets (a list, a date
// picker, a whole panel), visibility and enabled state by name or id, and the whole
// arrangement saved to and loaded from a layout file (".tb2", a JSON document of our own).
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <optional>

class QAction;
class QDockWidget;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace Barras {

enum class TipoBanda {
    Menu,          // the window's menu bar
    Ferramentas,   // a toolbar
    PopUp,         // a pop-up menu, opened by a tool of another band
    Estado,        // the status bar: one pane per tool
    Painel,        // a docked panel whose tool holds a whole widget
};

// Where a toolbar or panel sits on the window.
enum class Lado { Cima, Baixo, Esquerda, Direita };

struct Ferramenta {
    int id = 0;                 // command id (0: no command)
    QString nome;               // name within its band (may be empty)
    QString legenda;            // caption; "&" marks the access key
    QString dica;               // tip text
    QString abre;               // name of the pop-up band that the tool opens
    bool separador = false;     // a separator (with a caption: a titled separator)
    bool visivel = true;
    bool activa = true;
};

struct Banda {
    QString nome;
    TipoBanda tipo = TipoBanda::Ferramentas;
    QString legenda;
    bool visivel = true;
    Lado lado = Lado::Cima;
    int largura = 0;            // width in twips (panels)
    QList<Ferramenta> ferramentas;
};

struct Disposicao {
    QList<Banda> bandas;
};

// The layout file's bytes and back. Reading refuses anything that is not a well-formed
// arrangement (unknown kinds, bad names, a pop-up that opens itself...).
QByteArray serializa(const Disposicao& d);
std::optional<Disposicao> desserializa(const QByteArray& bytes, QString* erro = nullptr);

// Whether the pop-ups of an arrangement can be built: none opens itself, directly or through
// others, and the tools built with every pop-up expanded under each tool that opens it stay
// within a bound. False with the reason (reading a file checks it).
bool verificaMenus(const Disposicao& d, QString* erro = nullptr);

// Twips to pixels and back, at 15 twips to the pixel.
inline int twipsParaPixeis(int twips) { return twips / 15; }
inline int pixeisParaTwips(int pixeis) { return pixeis * 15; }
// The short form the windows lay themselves out with, at their design size in twips
// ("using Barras::px;").
inline int px(int twips) { return twipsParaPixeis(twips); }

// The bar of one main window. It builds the window's menu bar, toolbars, status bar and
// docked panels from the arrangement, and rebuilds them whenever another arrangement is
// applied. Widgets docked into tools belong to the bar's owner: they survive every rebuild.
class Barra : public QObject {
    Q_OBJECT
public:
    explicit Barra(QMainWindow* janela);
    ~Barra() override;

    // Replaces the whole arrangement.
    void defineDisposicao(const Disposicao& d);
    // The arrangement as it stands (visibility, panel widths and toolbar sides included).
    Disposicao disposicao() const;

    bool gravaFicheiro(const QString& caminho) const;
    // Loads and applies a layout file; false (and the arrangement unchanged) when the file
    // cannot be read or is not a layout.
    bool carregaFicheiro(const QString& caminho, QString* erro = nullptr);

    bool existeBanda(const QString& banda) const;
    void mostraBanda(const QString& banda, bool visivel);
    bool bandaVisivel(const QString& banda) const;
    // Width of a panel band, in twips.
    void defineLarguraBanda(const QString& banda, int twips);
    int larguraBanda(const QString& banda) const;

    // Docks a widget into the tool of a band (nullptr takes it out). The widget is kept by
    // the bar across rebuilds, and is put back whenever a later arrangement has that tool.
    void defineControlo(const QString& banda, const QString& ferramenta, QWidget* controlo);
    QWidget* controlo(const QString& banda, const QString& ferramenta) const;

    // A tool by band and name.
    void activaFerramenta(const QString& banda, const QString& ferramenta, bool activa);
    void mostraFerramenta(const QString& banda, const QString& ferramenta, bool visivel);
    bool ferramentaActiva(const QString& banda, const QString& ferramenta) const;
    bool ferramentaVisivel(const QString& banda, const QString& ferramenta) const;

    // Every tool with an id, on whatever band it stands.
    void activaId(int id, bool activa);
    void mostraId(int id, bool visivel);
    QList<int> ids() const;

    // The widgets built for the arrangement (for the owner's own hooks and for tests).
    QMenu* menu(const QString& bandaPopUp) const;
    QToolBar* barraFerramentas(const QString& banda) const;
    QDockWidget* painel(const QString& banda) const;
    QList<QAction*> accoes(int id) const;
    QAction* accao(const QString& banda, const QString& ferramenta) const;

    // Clicks a tool as the user would (tests and keyboard shortcuts).
    void clica(int id, const QString& nome = {});

    // Recalculates and repaints the bar.
    void recalcula();

signals:
    void ferramentaClicada(int id, const QString& nome);

private:
    struct Chave {
        QString banda, ferramenta;
    };
    void constroi();
    void desmonta();
    void aplicaEstado(QAction* a, const Ferramenta& f) const;
    void preencheMenu(QMenu* m, const Banda& b, int profundidade);
    bool gastaFerramenta();
    QAction* criaAccao(const Ferramenta& f, QObject* pai);
    Banda* banda(const QString& nome);
    const Banda* banda(const QString& nome) const;
    Ferramenta* ferramenta(const QString& banda, const QString& nome);
    const Ferramenta* ferramenta(const QString& banda, const QString& nome) const;
    void lePosicoesActuais();
    static QString chave(const QString& banda, const QString& ferramenta);

    QMainWindow* m_janela;
    QWidget* m_guarda;   // hidden keeper of the docked widgets between rebuilds
    Disposicao m_disp;
    QHash<QString, QPointer<QWidget>> m_controlos;        // "band/tool" -> docked widget
    QHash<QString, QPointer<QWidget>> m_encaixes;         // "band/tool" -> slot in the bar
    QHash<QString, QPointer<QMenu>> m_menus;
    QHash<QString, QPointer<QToolBar>> m_barras;
    QHash<QString, QPointer<QDockWidget>> m_paineis;
    QMultiHash<QString, QPointer<QAction>> m_accoes;      // "band/tool" -> actions
    QMultiHash<int, QPointer<QAction>> m_accoesId;
    QList<QPointer<QObject>> m_construidos;               // what the next rebuild removes
    qint64 m_restantes = 0;                               // tools the current build may still make
    QSet<QString> m_abertos;                              // pop-ups being filled, outermost first
};

} // namespace Barras
