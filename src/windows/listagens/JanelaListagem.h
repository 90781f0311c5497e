// The frame of the listing windows (third parties, articles, discounts, inactive customers...):
// an MDI child placed at the top-left corner of the work area it opens in and as large as that
// area (the main window's size less its bands and the navigation panel), following the area
// while it keeps that place and size; a filter panel at the top with the buttons "&Ver",
// "Exportar" and "&Sair" always at its right edge; the report viewer below, which keeps the
// window's size less the margins the window gives. Filters wider or taller than their room
// scroll, so none is cut or hidden; the panel takes the height its filters need, up to half the
// window. A free window (outside a work area) takes the main window's size less 500 twips in
// width and 2500 in height. The background is the program's texture, painted on every resize.
//
// "Ver" captures the window's controls into a plain filter value and hands it to the listing's
// service (the window's preparer), and the report runs through the report window helper:
// pages shown as they are made, progress and "Cancelar", failures told to the user.
// "Exportar" opens the shared export dialog on the viewer once a report is complete. "Sair"
// closes the window; a run still going is cancelled with it.
//
// A listing window derives from it, puts its filter controls in painel() and calls defineVer:
//
//   FrmListX::FrmListX(QSqlDatabase db, QSize principal)
//       : JanelaListagem(QStringLiteral("Listagem de x"), principal, 345, 2850), m_db(db)
//   {
//       auto* g = new QGridLayout(painel());
//       ...  // the filter controls, named as the window's controls
//       defineVer([this] { return Listagens::relatorioX(m_db, filtro()); });
//   }
//   void FrmListX::activada() { ... }   // optional: every time the window becomes active
#pragma once

#include "windows/JanelaRelatorio.h"

#include <QPixmap>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QSqlDatabase>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QPushButton;
class QSpinBox;
class QMdiSubWindow;
class QScrollArea;

namespace Janelas {

class JanelaListagem : public QWidget {
    Q_OBJECT
public:
    // principal: the main window's size when the window opens, for a free window (invalid: a
    // default size); inside a work area the window takes the area's size.
    // margemLargura, margemAltura: what the viewer's width and height leave of the window's (twips).
    JanelaListagem(const QString& titulo, QSize principal, int margemLargura, int margemAltura,
                   QWidget* pai = nullptr);
    ~JanelaListagem() override;

    // The area of the filter controls.
    QWidget* painel() const { return m_painel; }
    // The scrolled area that holds the filter panel.
    QScrollArea* roloFiltros() const { return m_rolo; }
    JanelaRelatorio* relatorio() const { return m_relatorio; }
    Relatorios::VisorRelatorio* visor() const;
    QPushButton* botaoVer() const { return m_ver; }
    QPushButton* botaoExportar() const { return m_exportar; }
    QPushButton* botaoSair() const { return m_sair; }

    // What "Ver" runs.
    void defineVer(JanelaRelatorio::Preparador preparar);
    // "Sair": closes the window (its MDI frame when it has one).
    void sai();
    // The window became the active one (after opening too): what the window does then.
    void activa() { activada(); }

protected:
    virtual void activada() {}
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void posiciona();
    void ajustaAArea();

    QWidget* m_topo = nullptr;
    QWidget* m_painel = nullptr;
    QScrollArea* m_rolo = nullptr;
    JanelaRelatorio* m_relatorio = nullptr;
    QPushButton* m_ver = nullptr;
    QPushButton* m_exportar = nullptr;
    QPushButton* m_sair = nullptr;
    QPixmap m_fundo;
    QSize m_tamanho;
    int m_margemLargura;
    int m_margemAltura;
    bool m_mostrada = false;
    QPointer<QMdiSubWindow> m_moldura;
    QRect m_areaAjustada;   // the area's rectangle the frame was last fitted to
};

// The completion of a name range's box on Enter: the names found, in Portuguese order, become
// its list, with nothing chosen and an empty text; when none is found the box stays as it was.
// A failure to read them is shown.
void ofereceNomes(QComboBox* lista, const ResultadoDe<QStringList>& nomes);

// A date box of a listing's filter, named as the window's control: calendar popup, "dd-MM-yyyy".
QDateEdit* caixaData(const QString& nome, QWidget* pai);
// A tick box of a listing's filter, named as the window's control.
QCheckBox* marca(const QString& nome, const QString& texto, QWidget* pai);

// A list box of a listing's filter, named as the window's control; an editable one (a name
// bound filled by a search) keeps what is typed out of its list.
QComboBox* caixaFiltro(const QString& nome, QWidget* pai, bool editavel = false);

// One end (0 the start, 1 the end) of the third party range of a listing, in pai: the code box
// "TxtCod(i)" (0 to 999999999) and the editable name box "txtNome(i)"; the end is open (code
// 99999999, name "zzzzzzzz"). The window places them.
void criaFimIntervalo(QWidget* pai, int i, QSpinBox*& codigo, QComboBox*& nome);

// The range's behaviour: the end code follows the start code, and "Listar por" (por) shows the
// code boxes or, on its second item, the name boxes; by code to begin with.
void ligaListarPor(QComboBox* por, QSpinBox* const (&codigos)[2], QComboBox* const (&nomes)[2]);

// The currency list of a stock listing: "Nenhum" (code 0) first, then the company's currencies;
// the active currency chosen, none when it is missing. A failure to read them is shown.
void encheMoedasComNenhum(QComboBox* lista, QSqlDatabase db);

// The warehouse list of a stock listing: "Todos" (code todos) first and chosen, then each
// warehouse by code. A failure to read them is shown.
void encheArmazensComTodos(QComboBox* lista, QSqlDatabase db, qint32 todos);

} // namespace Janelas
