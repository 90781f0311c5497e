/*
 * Creates the bound boxes for an article range and shows just the pair that fits the listing
 * choice. The owning window creates the object, places the boxes once with coloca() and then calls
 * mostra() for each choice; until that first call no pair is hidden. Families and groups are read
 * once, at construction, while names are read only when Enter is pressed in a name box. The
 * windows read the chosen bounds straight from the public boxes.
 */
#include "windows/listagens/IntervalosArtigos.h"

#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "data/listagens/MovimentosArtigos.h"
#include "windows/dialogos/FrmLocArt.h"
#include "windows/listagens/JanelaDiario.h"

#include <QCollator>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace Janelas {

// The panel is the parent, so this object and its boxes are destroyed with it. The window pointer
// is only kept for the article search and is not owned.
IntervalosArtigos::IntervalosArtigos(QSqlDatabase db, QWidget* painel, QWidget* janela, qint16 chamador,
                                     int larguraNome)
    : QObject(painel)
    , m_db(std::move(db))
    , m_janela(janela)
    , m_chamador(chamador)
{
    const auto nome = [](QWidget* w, const QString& n) { w->setObjectName(n); };
    for (int i = 0; i < 2; ++i) {
        Label5[i] = new QLabel(painel);
        nome(Label5[i], QStringLiteral("Label5(%1)").arg(i));
        TxtCod[i] = new QLineEdit(painel);
        nome(TxtCod[i], QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setMaxLength(50);
        CmdCod[i] = new QToolButton(painel);
        nome(CmdCod[i], QStringLiteral("CmdCod(%1)").arg(i));
        CmdCod[i]->setText(QStringLiteral("..."));
        CmbNome[i] = new QComboBox(painel);
        nome(CmbNome[i], QStringLiteral("CmbNome(%1)").arg(i));
        CmbNome[i]->setEditable(true);
        CmbNome[i]->setInsertPolicy(QComboBox::NoInsert);
        CmbNome[i]->setMinimumWidth(larguraNome);
        CmbNome[i]->installEventFilter(this);
        // The filter goes on both the combo box and its inner line edit, because the key press may
        // be delivered to either.
        CmbNome[i]->lineEdit()->installEventFilter(this);
        CmbFam[i] = new QComboBox(painel);
        nome(CmbFam[i], QStringLiteral("CmbFam(%1)").arg(i));
        connect(CmdCod[i], &QToolButton::clicked, this, [this, i] {
            // The two buttons use consecutive caller codes: with 40 given, the first sends 40 and
            // the second 41, so the code after the one given must be reserved for this window too.
            FrmLocArt::pesquisa(m_db, Chamada{m_janela, qint16(m_chamador + i)}, m_janela);
        });
    }
    CmbDoG = new QComboBox(painel);
    nome(CmbDoG, QStringLiteral("CmbDoG"));
    CmbAoG = new QComboBox(painel);
    nome(CmbAoG, QStringLiteral("CmbAoG"));
    TxtCod[1]->setText(QStringLiteral("zzzzzzzzzzzz"));
    JanelaDiario::encheIntervalo(CmbFam[0], CmbFam[1], Listagens::leLista(m_db, Listagens::ListaFiltro::Familias));
    JanelaDiario::encheIntervalo(CmbDoG, CmbAoG, Listagens::leLista(m_db, Listagens::ListaFiltro::Grupos));
}

// Each bound takes a label row and a box row: from row 0, the labels are in rows 0 and 2 and the
// boxes in rows 1 and 3. All the alternatives sit in the same row, which works because mostra()
// hides the ones not in use.
void IntervalosArtigos::coloca(QGridLayout* g, int linha, int coluna)
{
    for (int i = 0; i < 2; ++i) {
        g->addWidget(Label5[i], linha + 2 * i, coluna, 1, 2);
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(TxtCod[i], 1);
        h->addWidget(CmdCod[i]);
        h->addWidget(CmbNome[i], 1);
        h->addWidget(CmbFam[i], 1);
        h->addWidget(i == 0 ? CmbDoG : CmbAoG, 1);
        g->addLayout(h, linha + 2 * i + 1, coluna, 1, 2);
    }
}

void IntervalosArtigos::mostra(int listar)
{
    // This check must come before the caption table is indexed, since it has just five rows.
    if (listar < 0 || listar > 4)
        return;
    static const char* const rotulos[][2] = {{"Do código:", "Ao código:"},
                                             {"Do nome:", "Ao nome:"},
                                             {"Da família:", "À família:"},
                                             {"Da família:", "À família:"},
                                             {"Do grupo:", "Ao grupo:"}};
    for (int i = 0; i < 2; ++i) {
        Label5[i]->setText(QString::fromUtf8(rotulos[listar][i]));
        TxtCod[i]->setVisible(listar == 0);
        CmdCod[i]->setVisible(listar == 0);
        CmbNome[i]->setVisible(listar == 1);
        // Choices 2 and 3 differ in the listing, not in the range, so they share the family boxes.
        CmbFam[i]->setVisible(listar == 2 || listar == 3);
    }
    CmbDoG->setVisible(listar == 4);
    CmbAoG->setVisible(listar == 4);
}

void IntervalosArtigos::completaNome(int i)
{
    QComboBox* c = CmbNome[i];
    const ResultadoDe<QStringList> nomes =
        Listagens::nomesComecados(m_db, Listagens::NomesMovimento::Artigos, c->currentText());
    // After a failed read the list and the typed text stay, so the user can press Enter again.
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    QStringList l = *nomes;
    // A Portuguese collation sorts accented letters beside their plain ones; comparing by
    // character code would put "Água" after "Zinco".
    QCollator col(QLocale(QLocale::Portuguese, QLocale::Portugal));
    std::sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return col.compare(a, b) < 0; });
    c->clear();
    c->addItems(l);
    // Adding items to an empty list makes the first one current, so the selection and the text are
    // cleared afterwards.
    c->setCurrentIndex(-1);
    c->setEditText(QString());
}

bool IntervalosArtigos::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            for (int i = 0; i < 2; ++i)
                if (objecto == CmbNome[i] || objecto == CmbNome[i]->lineEdit()) {
                    completaNome(i);
                    // Returning true ends the handling of the key here, so Enter does not also act
                    // on the line edit or the window.
                    return true;
                }
        }
    }
    return QObject::eventFilter(objecto, evento);
}

} // namespace Janelas
