/*
 * Gathers the limits of a profit margin listing at two grouping levels and hands them to the
 * report. CmbTipo(0) governs the name boxes 0 and 1, CmbTipo(1) the boxes 2 and 3, and this
 * pairing is repeated in the layout, the name search and filtro(). Enter in a name box goes
 * through eventFilter to procuraNomes, which replaces that box's list with matching names. The
 * report callback reads the controls afresh on each run.
 */
#include "windows/listagens/FrmMarLu.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/listagens/JanelaDiario.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>

namespace {

QLabel* rotuloMarLu(const char* nome, const char* texto, QWidget* pai)
{
    auto* l = new QLabel(QString::fromUtf8(texto), pai);
    l->setObjectName(QString::fromLatin1(nome));
    return l;
}

} // namespace

FrmMarLu::FrmMarLu(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Margens Lucro"), principal, 375, 1845, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmMarLu"));
    for (const QString& f : Janelas::ferramentasDePosicoes({0, 1, 8, 9, 10, 19, 20}))
        visor()->desligaFerramenta(f);
    QWidget* p = painel();
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);

    g->addWidget(rotuloMarLu("Label2", "Listar por", p), 0, 0);
    g->addWidget(rotuloMarLu("Label7", "Entre (datas):", p), 0, 1);
    Label9 = rotuloMarLu("Label9", "Do Cliente", p);
    Label1 = rotuloMarLu("Label1", "Do Cliente", p);
    g->addWidget(Label9, 0, 2);
    g->addWidget(Label1, 0, 3);
    for (int i = 0; i < 2; ++i) {
        CmbTipo[i] = new QComboBox(p);
        CmbTipo[i]->setObjectName(QStringLiteral("CmbTipo(%1)").arg(i));
        // Both lists hold the same texts, and their index is cast straight to NivelMargem
        // elsewhere, so the texts must follow the order of that enumeration.
        CmbTipo[i]->addItems(Listagens::textosNiveisMargem());
        g->addWidget(CmbTipo[i], 1 + i, 0);
        TxtData[i] = new QDateEdit(p);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        g->addWidget(TxtData[i], 1 + i, 1);
    }
    // Level 1's range in the third column, level 2's in the fourth; the lower bound above.
    for (int i = 0; i < 4; ++i) {
        CmbNome[i] = Janelas::caixaFiltro(QStringLiteral("CmbNome(%1)").arg(i), p, true);
        CmbNome[i]->setMinimumWidth(180);
        // Its line edit only: the Enter it leaves goes on to the box, which must not search again.
        CmbNome[i]->lineEdit()->installEventFilter(this);
        // The remainder picks the row and the quotient the column: box 1 goes to row 2, column 2,
        // and box 2 to row 1, column 3.
        g->addWidget(CmbNome[i], 1 + i % 2, 2 + i / 2);
    }
    // A high text as the upper bound keeps the untouched range wide towards the end of the
    // alphabet; the lower bounds get no text here.
    CmbNome[1]->setEditText(QStringLiteral("zzzzzzz"));
    CmbNome[3]->setEditText(QStringLiteral("zzzzzzz"));

    auto* opcoes = new QGridLayout;
    opcoes->addWidget(rotuloMarLu("Label3", "Calcula %lucro sobre", p), 0, 0);
    cmbTipoP = new QComboBox(p);
    cmbTipoP->setObjectName(QStringLiteral("cmbTipoP"));
    cmbTipoP->addItems({QStringLiteral("Valor venda"), QStringLiteral("Valor compra")});
    opcoes->addWidget(cmbTipoP, 0, 1);
    opcoes->addWidget(rotuloMarLu("Label4", "Usa PCF", p), 1, 0);
    ckPCF = new QCheckBox(p);
    ckPCF->setObjectName(QStringLiteral("ckPCF"));
    opcoes->addWidget(ckPCF, 1, 1);
    Check1 = new QCheckBox(QStringLiteral("Sub-Limites"), p);
    Check1->setObjectName(QStringLiteral("Check1"));
    Check1->setChecked(true);
    opcoes->addWidget(Check1, 2, 0, 1, 2);
    g->addLayout(opcoes, 0, 4, 3, 1);
    g->setColumnStretch(2, 1);
    g->setColumnStretch(3, 1);

    for (QComboBox* c : CmbTipo)
        connect(c, &QComboBox::currentIndexChanged, this, [this] { CmbTipo_Click(); });
    // Hides the second grouping list alone. Its name boxes stay in view, and filtro() still passes
    // the second level and its range, with subLimites telling the report whether they count. The
    // box was ticked before this connection, which suits the list's initial visible state.
    connect(Check1, &QCheckBox::toggled, CmbTipo[1], &QWidget::setVisible);

    // The period by the computer's clock: from the first of the month to today.
    const QDate hoje = QDate::currentDate();
    // Opened on 17 March, the window proposes 1 March to 17 March.
    TxtData[0]->setDate(QDate(hoje.year(), hoje.month(), 1));
    TxtData[1]->setDate(hoje);
    CmbTipo[0]->setCurrentIndex(int(Listagens::NivelMargem::Clientes));
    CmbTipo[1]->setCurrentIndex(int(Listagens::NivelMargem::Artigos));
    cmbTipoP->setCurrentIndex(0);
    // Called directly because setting a list to the index it already has emits no signal, and the
    // headings would then keep their initial "Do Cliente".
    CmbTipo_Click();

    defineVer([this] { return Listagens::relatorioMargens(m_db, filtro()); });
}

void FrmMarLu::CmbTipo_Click()
{
    Label9->setText(CmbTipo[0]->currentText() + QStringLiteral(":"));
    Label1->setText(CmbTipo[1]->currentText() + QStringLiteral(":"));
}

// Searches with the text and grouping of one name box. A failed search returns before the list is
// touched, so the typed text and the old entries survive.
void FrmMarLu::procuraNomes(int indice)
{
    if (indice < 0 || indice > 3)
        return;
    // Boxes 0 and 1 belong to the first grouping, 2 and 3 to the second. An index of -1, for no
    // selection, is clamped to 0 below.
    const int tipo = CmbTipo[indice < 2 ? 0 : 1]->currentIndex();
    QComboBox* c = CmbNome[indice];
    const ResultadoDe<QStringList> nomes =
        Listagens::nomesMargens(m_db, Listagens::NivelMargem(std::clamp(tipo, 0, Listagens::kNiveisMargem - 1)),
                                c->currentText());
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    QStringList l = *nomes;
    // Portuguese collation places accented letters beside their base letters; a plain QString
    // comparison would put "Álvaro" after "Zulmira".
    QCollator colacao(QLocale(QLocale::Portuguese, QLocale::Portugal));
    std::sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return colacao.compare(a, b) < 0; });
    // Saved before clear(), which also empties the edit text of an editable combo. Without the
    // copy, a search that finds nothing would erase what the user typed.
    const QString texto = c->currentText();
    c->clear();
    c->addItems(l);
    if (l.isEmpty())
        c->setEditText(texto);
    else
        c->setCurrentIndex(0);
}

// Turns the controls into plain values, so the report does not depend on the widgets. Both
// groupings are clamped to a valid level, which makes an unselected list count as level 0.
Listagens::FiltroMargens FrmMarLu::filtro() const
{
    Listagens::FiltroMargens f;
    const auto nivel = [](const QComboBox* c) {
        return Listagens::NivelMargem(std::clamp(c->currentIndex(), 0, Listagens::kNiveisMargem - 1));
    };
    f.nivel1 = nivel(CmbTipo[0]);
    f.nivel2 = nivel(CmbTipo[1]);
    f.de1 = CmbNome[0]->currentText();
    f.ate1 = CmbNome[1]->currentText();
    f.de2 = CmbNome[2]->currentText();
    f.ate2 = CmbNome[3]->currentText();
    f.inicio = TxtData[0]->date();
    f.fim = TxtData[1]->date();
    f.subLimites = Check1->isChecked();
    // Index 1 is "Valor compra"; "Valor venda", or no selection, gives false.
    f.sobreCompra = cmbTipoP->currentIndex() == 1;
    f.custoFixo = ckPCF->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

// Handles Return and the keypad's Enter alike. The search runs first and the key is not consumed:
// after the break it still goes to the base class, unlike the direct return used when a key is to
// be swallowed.
bool FrmMarLu::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            for (int i = 0; i < 4; ++i)
                if (objecto == CmbNome[i]->lineEdit()) {
                    procuraNomes(i);
                    break;
                }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}
