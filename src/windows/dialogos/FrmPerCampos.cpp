/*
 * Lets the user pick and order the columns of a list by moving rows between two tree widgets, and
 * stores the result on confirmation. The controls are built first and filled afterwards, because
 * loading adds rows and switches buttons off. The two trees are themselves the working state: a
 * row carries its field key in a data role and three texts in its cells, and adding, removing and
 * reordering touch only rows and buttons. Settings are written only when Ok reads the right-hand
 * tree. With an unrecognised list name m_lista is empty, and both loading and saving are skipped.
 */
#include "windows/dialogos/FrmPerCampos.h"

#include "base/ModMain.h"
#include "platform/Barras.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <algorithm>

using ColunasLista::CampoCatalogo;

namespace {

// The key sits in a data role of column 0, apart from the visible texts, so a row leads back to
// its field whatever its caption says.
constexpr int kPapelCampo = Qt::UserRole + 1;

// The places are given in twips for the small system font the window was drawn with; with a
// larger font the whole window grows in proportion, so that the narrowest button still holds
// its caption.
double escala(const QFontMetrics& fm)
{
    // This caption belongs to one of the two narrowest buttons, 1455 twips wide, and 16 pixels are
    // added as margin. At 15 twips a pixel the button has 97 pixels; a caption needing 120 gives
    // 120 / 97, about 1.24. The lower bound of 1.0 keeps a small font from shrinking the window.
    const int precisa = fm.horizontalAdvance(QStringLiteral("Mover para baixo")) + 16;
    return std::max(1.0, precisa / double(Barras::twipsParaPixeis(1455)));
}

int pixeisEscalados(int twips, double e) { return qRound(Barras::twipsParaPixeis(twips) * e); }

void coloca(QWidget* w, int x, int y, int l, int a, double e)
{
    w->setGeometry(pixeisEscalados(x, e), pixeisEscalados(y, e), pixeisEscalados(l, e), pixeisEscalados(a, e));
}

} // namespace

FrmPerCampos::FrmPerCampos(const QString& sTab, std::function<void()> recarrega, QWidget* pai,
                           const QString& ficheiroCatalogo)
    : QDialog(pai)
    , m_lista(ColunasLista::listaDeNome(sTab))
    , m_recarrega(std::move(recarrega))
{
    constroi();
    carrega(ficheiroCatalogo.isEmpty() ? ColunasLista::ficheiroCatalogo(ModMain::ctx().sAppPath) : ficheiroCatalogo);
}

FrmPerCampos::~FrmPerCampos() = default;

bool FrmPerCampos::mostra(QWidget* pai, const QString& sTab, std::function<void()> recarrega)
{
    // The dialog can live on the stack because exec returns only once it has closed. By then Ok
    // has already stored the choice and run the reload, so the result merely tells how the user
    // left.
    FrmPerCampos f(sTab, std::move(recarrega), pai);
    return f.exec() == QDialog::Accepted;
}

void FrmPerCampos::constroi()
{
    setObjectName(QStringLiteral("FrmPerCampos"));
    setWindowTitle(QStringLiteral("Mostrar Campos"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Taken once from the dialog's own font and captured by value in the helpers below, so the
    // window and its controls grow by the same factor.
    const double e = escala(fontMetrics());
    setFixedSize(pixeisEscalados(8295, e), pixeisEscalados(4095, e));

    auto rotulo = [this, e](const char* nome, const QString& texto, int x, int y, int l, int a) {
        auto* r = new QLabel(texto, this);
        r->setObjectName(QString::fromLatin1(nome));
        // Labels get 60 twips more than the height asked for: 195 becomes 255, which is 17 pixels
        // instead of 13 at 15 twips a pixel, before scaling.
        coloca(r, x, y, l, a + 60, e);
        return r;
    };
    auto lista = [this, e](const char* nome, int x) {
        auto* v = new QTreeWidget(this);
        v->setObjectName(QString::fromLatin1(nome));
        v->setRootIsDecorated(false);
        v->setUniformRowHeights(true);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setHeaderLabels({QStringLiteral("Campo"), QStringLiteral("Tammax"), QStringLiteral("Formato")});
        // Each column is almost as wide as the whole list (3000 of 3015 twips), so the field name
        // fills the view and the other two columns are reached by scrolling sideways.
        for (int c = 0; c < 3; ++c)
            v->setColumnWidth(c, pixeisEscalados(3000, e));
        v->header()->setStretchLastSection(false);
        v->header()->setSectionsMovable(false);
        coloca(v, x, 360, 3015, 3015, e);
        return v;
    };
    auto botao = [this, e](const char* nome, const QString& texto, int x, int y, int l) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nome));
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then
        // press one of them. With both properties off, Enter in a list neither confirms nor
        // cancels.
        b->setAutoDefault(false);
        b->setDefault(false);
        coloca(b, x, y, l, 375, e);
        return b;
    };

    // The labels take the width of the lists below them: their captions are wider than a label
    // of the original size in today's fonts.
    Label1 = rotulo("Label1", QStringLiteral("Campos disponíveis:"), 240, 120, 3015, 195);
    ListView1 = lista("ListView1", 240);
    Label2 = rotulo("Label2", QStringLiteral("Mostrar os campos por:"), 5040, 120, 3015, 195);
    ListView2 = lista("ListView2", 5040);
    cmdAdicionar = botao("cmdAdicionar", QStringLiteral("Adicionar ->"), 3360, 360, 1575);
    cmdRemover = botao("cmdRemover", QStringLiteral("<- Remover"), 3360, 840, 1575);
    cmdNovo = botao("cmdNovo", QStringLiteral("Novo campo..."), 3360, 1680, 1575);
    cmdOk = botao("cmdOk", QStringLiteral("OK"), 3360, 2520, 1575);
    cmdCancelar = botao("cmdCancelar", QStringLiteral("Cancelar"), 3360, 3000, 1575);
    cmdMoverCima = botao("cmdMoverCima", QStringLiteral("Mover para cima"), 5040, 3480, 1455);
    cmdMoverBaixo = botao("cmdMoverBaixo", QStringLiteral("Mover para baixo"), 6600, 3480, 1455);
    cmdNovo->setEnabled(false);
    // Both move buttons wait for a click in the right-hand list, where clicaEscolhidos decides
    // which of them suits the row.
    cmdMoverCima->setEnabled(false);
    cmdMoverBaixo->setEnabled(false);

    connect(cmdAdicionar, &QPushButton::clicked, this, &FrmPerCampos::Adicionar);
    connect(cmdRemover, &QPushButton::clicked, this, &FrmPerCampos::Remover);
    connect(cmdMoverCima, &QPushButton::clicked, this, &FrmPerCampos::MoverCima);
    connect(cmdMoverBaixo, &QPushButton::clicked, this, &FrmPerCampos::MoverBaixo);
    connect(cmdOk, &QPushButton::clicked, this, &FrmPerCampos::Ok);
    connect(cmdCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // The first press of a double-click has already made the row current and selected, so
    // Adicionar finds it without being given the item.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { Adicionar(); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { removeDe(true); });
    connect(ListView2, &QTreeWidget::itemClicked, this, [this] { clicaEscolhidos(); });
}

// Makes a row for either list, with the key in the hidden role. campoDe is its inverse, so a field
// crosses from one list to the other with key, width and format intact. The row belongs to the
// caller until a tree takes it.
QTreeWidgetItem* FrmPerCampos::item(const CampoCatalogo& c)
{
    auto* i = new QTreeWidgetItem({c.descricao, c.tammax, c.formato});
    i->setData(0, kPapelCampo, c.campo);
    return i;
}

CampoCatalogo FrmPerCampos::campoDe(const QTreeWidgetItem* i)
{
    // The values follow the member order of CampoCatalogo: key, description, width, format. The
    // row must exist here; only campo accepts null.
    return CampoCatalogo{campo(i), i->text(0), i->text(1), i->text(2)};
}

QString FrmPerCampos::campo(const QTreeWidgetItem* i)
{
    return i ? i->data(0, kPapelCampo).toString() : QString();
}

void FrmPerCampos::carrega(const QString& ficheiroCatalogo)
{
    if (m_lista) {
        // A catalogue that cannot be read leaves both lists empty; the window still opens.
        const ResultadoDe<QList<CampoCatalogo>> catalogo = ColunasLista::leCatalogo(ficheiroCatalogo, *m_lista);
        // Read whether or not the catalogue was readable: campos and camposL tell what was stored
        // at opening, not what the lists show.
        const ColunasLista::Textos guardados = ColunasLista::leTextos(*m_lista);
        campos = guardados.campos;
        // Widths are kept only for lists whose definition says they are stored; for the others
        // camposL stays empty.
        camposL = ColunasLista::definicao(*m_lista).largurasGuardadas ? guardados.larguras : QString();
        if (catalogo) {
            const ColunasLista::Escolha e = ColunasLista::reparte(*catalogo, *m_lista, guardados);
            for (const CampoCatalogo& c : e.disponiveis)
                ListView1->addTopLevelItem(item(c));
            for (const CampoCatalogo& c : e.escolhidos)
                ListView2->addTopLevelItem(item(c));
        }
    }
    // Placed outside the test on m_lista, so that an unrecognised name or an unreadable catalogue
    // also leaves the buttons without rows to act on switched off.
    if (ListView2->topLevelItemCount() == 0) {
        cmdRemover->setEnabled(false);
        cmdMoverCima->setEnabled(false);
        cmdMoverBaixo->setEnabled(false);
    }
    if (ListView1->topLevelItemCount() == 0)
        cmdAdicionar->setEnabled(false);
}

void FrmPerCampos::Adicionar()
{
    QTreeWidgetItem* i = ListView1->currentItem();
    // A row can be current without being selected, so both are required before anything moves.
    if (i && i->isSelected()) {
        // The field is appended, so it becomes the last column shown. Its values must be copied
        // before the old row is deleted; takeTopLevelItem only detaches that row and leaves the
        // caller to free it.
        ListView2->addTopLevelItem(item(campoDe(i)));
        delete ListView1->takeTopLevelItem(ListView1->indexOfTopLevelItem(i));
    }
    if (ListView1->topLevelItemCount() == 0)
        cmdAdicionar->setEnabled(false);
    if (ListView2->topLevelItemCount() > 0)
        cmdRemover->setEnabled(true);
}

void FrmPerCampos::Remover()
{
    removeDe(false);
}

// Puts the selected field back at the end of the available ones, not at its catalogue place. When
// the last chosen row goes, Remover is switched off either way, but the move buttons only after a
// double-click; move copes with an empty list by itself.
void FrmPerCampos::removeDe(bool duploClique)
{
    QTreeWidgetItem* i = ListView2->currentItem();
    if (i && i->isSelected()) {
        ListView1->addTopLevelItem(item(campoDe(i)));
        delete ListView2->takeTopLevelItem(ListView2->indexOfTopLevelItem(i));
    }
    if (ListView2->topLevelItemCount() == 0) {
        cmdRemover->setEnabled(false);
        if (duploClique) {
            cmdMoverCima->setEnabled(false);
            cmdMoverBaixo->setEnabled(false);
        }
    }
    if (ListView1->topLevelItemCount() > 0)
        cmdAdicionar->setEnabled(true);
}

void FrmPerCampos::clicaEscolhidos()
{
    const int n = ListView2->topLevelItemCount();
    if (n == 0) {
        cmdRemover->setEnabled(false);
        cmdMoverCima->setEnabled(false);
        cmdMoverBaixo->setEnabled(false);
        return;
    }
    // Counted from one to compare directly with n: of four rows, 1 allows only down, 4 only up, 2
    // and 3 both.
    const int i = ListView2->indexOfTopLevelItem(ListView2->currentItem()) + 1;
    if (i == 1) {
        cmdMoverBaixo->setEnabled(true);
        cmdMoverCima->setEnabled(false);
    } else if (i == n) {
        cmdMoverBaixo->setEnabled(false);
        cmdMoverCima->setEnabled(true);
    } else {
        cmdMoverBaixo->setEnabled(true);
        cmdMoverCima->setEnabled(true);
    }
}

void FrmPerCampos::MoverCima()
{
    move(-1);
}

void FrmPerCampos::MoverBaixo()
{
    move(1);
}

void FrmPerCampos::move(int sentido)
{
    QTreeWidgetItem* actual = ListView2->currentItem();
    if (!actual || !actual->isSelected())
        return;
    const int n = ListView2->topLevelItemCount();
    const int p = ListView2->indexOfTopLevelItem(actual);
    // A target outside the list is refused below: row 0 moved by -1 gives -1, and the last row
    // moved by 1 gives n.
    const int q = p + sentido;
    if (q < 0 || q >= n)
        return;
    // The field (key and text) changes places; the width and format cells stay with the
    // positions.
    QTreeWidgetItem* vizinho = ListView2->topLevelItem(q);
    const QString campoActual = campo(actual);
    const QString textoActual = actual->text(0);
    actual->setData(0, kPapelCampo, campo(vizinho));
    actual->setText(0, vizinho->text(0));
    vizinho->setData(0, kPapelCampo, campoActual);
    vizinho->setText(0, textoActual);
    // The selection follows the field, so repeated clicks carry it further. Selecting from code
    // does not emit itemClicked, so clicaEscolhidos does not run and the buttons are adjusted
    // here.
    ListView2->setCurrentItem(vizinho);
    vizinho->setSelected(true);
    const bool primeiro = q == 0;
    const bool ultimo = q == n - 1;
    // Only the edge just reached is switched off. Of four rows, moving row 2 down gives q = 3 and
    // turns Down off; moving row 3 up gives q = 2, in the middle, and turns both on.
    if (sentido < 0 && primeiro)
        cmdMoverCima->setEnabled(false);
    if (sentido > 0 && ultimo)
        cmdMoverBaixo->setEnabled(false);
    if (!primeiro && !ultimo) {
        cmdMoverCima->setEnabled(true);
        cmdMoverBaixo->setEnabled(true);
    }
}

void FrmPerCampos::Ok()
{
    if (m_lista) {
        QList<CampoCatalogo> escolhidos;
        // Rows are collected from top to bottom, which makes their order on screen the order that
        // is stored.
        for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
            escolhidos << campoDe(ListView2->topLevelItem(i));
        ColunasLista::gravaTextos(*m_lista, ColunasLista::textosEscolha(escolhidos));
        // The reload comes after the save and while the dialog is still open. The list of third
        // parties is stored without it, and an opener may have passed no reload.
        if (*m_lista != ColunasLista::Lista::ListaTerceiros && m_recarrega)
            m_recarrega();
    }
    // Reached without a known list too: the dialog then closes as confirmed with nothing stored.
    accept();
}
