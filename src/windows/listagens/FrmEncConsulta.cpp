/*
 * Lets the user choose which order lines to list and how to group them, then passes the choice to
 * the orders report. The second grouping drives the panel: changing it renames its range labels
 * and reloads the types of third party. Enter in a range field goes through eventFilter to
 * procuraNomes, which looks up names under the current grouping. Indexes of the combos are cast
 * straight to the enumerations, so their items must keep the same order as the enumerators.
 */
#include "windows/listagens/FrmEncConsulta.h"

#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>

using Listagens::ListarEncomendas;
using Listagens::OrdenacaoEncomendas;

FrmEncConsulta::FrmEncConsulta(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaListagem(QStringLiteral("Consulta de encomendas"), principal, 375, 2220, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmEncConsulta"));
    QWidget* p = painel();
    auto* linha = new QHBoxLayout(p);
    linha->setContentsMargins(0, 0, 0, 0);
    // Adds one framed column, all with the same stretch, and returns its grid. The box itself is
    // then reached through the grid's parentWidget(), to be the parent of the controls placed in
    // it.
    const auto coluna = [&] {
        auto* caixa = new QGroupBox(p);
        auto* g = new QGridLayout(caixa);
        g->setVerticalSpacing(2);
        linha->addWidget(caixa, 1);
        return g;
    };
    const auto rotulo = [&](const QString& t, QWidget* pai) { return new QLabel(t, pai); };

    // Left: delivered or pending, the period, the type of third party.
    QGridLayout* g = coluna();
    QWidget* c = g->parentWidget();
    CmbEnt = Janelas::caixaFiltro(QStringLiteral("CmbEnt"), c);
    CmbEnt->addItems({QStringLiteral("Sim"), QStringLiteral("Não")});
    g->addWidget(rotulo(QStringLiteral("Entregues:"), c), 0, 0);
    g->addWidget(CmbEnt, 0, 1);
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = new QDateEdit(c);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        g->addWidget(rotulo(i ? QStringLiteral("À data:") : QStringLiteral("Da data:"), c), 1 + i, 0);
        g->addWidget(TxtData[i], 1 + i, 1);
    }
    cmbTip = Janelas::caixaFiltro(QStringLiteral("cmbTip"), c);
    g->addWidget(rotulo(QStringLiteral("Tipo:"), c), 3, 0);
    g->addWidget(cmbTip, 3, 1);

    // Middle: the first grouping and its range, the listing.
    g = coluna();
    c = g->parentWidget();
    CmbListP = Janelas::caixaFiltro(QStringLiteral("CmbListP"), c);
    CmbListP->addItems({QStringLiteral("Nenhuma"), QStringLiteral("Vendedores"), QStringLiteral("Zonas")});
    g->addWidget(rotulo(QStringLiteral("1ª Ordenação:"), c), 0, 0);
    g->addWidget(CmbListP, 0, 1);
    CmbList = Janelas::caixaFiltro(QStringLiteral("CmbList"), c);
    CmbList->addItems({QStringLiteral("Só quantidades"), QStringLiteral("Valorizada")});

    // The range fields: 0 and 1 of the second grouping, 2 and 3 of the first (each layout
    // takes its own into its column).
    for (int i = 0; i < 4; ++i) {
        // All four are created together on the panel, though the last column does not exist yet;
        // adding them to a grid later gives them that column's box as parent. Odd indexes are
        // upper bounds: 1 and 3 get "Ao terceiro:", 0 and 2 "Do terceiro:".
        CmbNome[i] = Janelas::caixaFiltro(QStringLiteral("CmbNome(%1)").arg(i), p, true);
        Label5[i] = rotulo(i % 2 ? QStringLiteral("Ao terceiro:") : QStringLiteral("Do terceiro:"), p);
        Label5[i]->setObjectName(QStringLiteral("Label5(%1)").arg(i));
        CmbNome[i]->installEventFilter(this);
        // The keyboard focus of an editable combo involves both the combo and its inner line edit,
        // so both are watched. lineEdit() is null on a combo that is not editable, so these four
        // must be created editable.
        CmbNome[i]->lineEdit()->installEventFilter(this);
        CmbNome[i]->setEditText(QString());
    }
    g->addWidget(Label5[2], 1, 0);
    g->addWidget(CmbNome[2], 1, 1);
    g->addWidget(Label5[3], 2, 0);
    g->addWidget(CmbNome[3], 2, 1);
    g->addWidget(rotulo(QStringLiteral("Listagem:"), c), 3, 0);
    g->addWidget(CmbList, 3, 1);

    // Right: the second grouping and its range, totals only.
    g = coluna();
    c = g->parentWidget();
    CmbListar = Janelas::caixaFiltro(QStringLiteral("CmbListar"), c);
    CmbListar->addItems({QStringLiteral("Clientes"), QStringLiteral("Fornecedores"), QStringLiteral("Artigos")});
    g->addWidget(rotulo(QStringLiteral("2ª Ordenação:"), c), 0, 0);
    g->addWidget(CmbListar, 0, 1);
    g->addWidget(Label5[0], 1, 0);
    g->addWidget(CmbNome[0], 1, 1);
    g->addWidget(Label5[1], 2, 0);
    g->addWidget(CmbNome[1], 2, 1);
    CKSTot = new QCheckBox(QStringLiteral("Só totais"), c);
    CKSTot->setObjectName(QStringLiteral("CKSTot"));
    g->addWidget(CKSTot, 3, 1);

    // activated is emitted for a choice by the user and not for setCurrentIndex, so code that
    // changes the index must call the handler itself, as the opening below does.
    connect(CmbListar, &QComboBox::activated, this, [this] { CmbListar_Click(); });
    connect(CmbListP, &QComboBox::activated, this, [this] { CmbListP_Click(); });

    // Opening: customers (their labels and types), no first grouping, pending, the year up to
    // the working date, valued.
    CmbListar->setCurrentIndex(0);
    // Needed to put the customer labels in place and load the types, which cmbTip still lacks at
    // this point. The first grouping needs no such call, as "Nenhuma" changes no label.
    CmbListar_Click();
    CmbListP->setCurrentIndex(0);
    CmbEnt->setCurrentIndex(1);
    // With a working date of 15-03-2024 the period opens as 01-01-2024 to 15-03-2024. Without a
    // valid one the machine's date takes its place.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    TxtData[0]->setDate(QDate(trabalho.year(), 1, 1));
    TxtData[1]->setDate(trabalho);
    CmbList->setCurrentIndex(1);

    defineVer([this] { return Listagens::relatorioEncomendas(m_db, filtro()); });
}

// The old types are cleared before the query, so after a failure the list is empty rather than
// left with types of another kind.
void FrmEncConsulta::CarregaTip(QChar letra)
{
    cmbTip->clear();
    const ResultadoDe<QStringList> tipos = Listagens::tiposTerceiroEncomendas(m_db, letra);
    if (!tipos) {
        Prompt::mostraFalha(tipos);
        return;
    }
    cmbTip->addItems(*tipos);
    // A type is always chosen: with none the listing would be empty.
    if (cmbTip->count() > 0)
        cmbTip->setCurrentIndex(0);
}

void FrmEncConsulta::CmbListar_Click()
{
    // One row for each entry of CmbListar, in the same order.
    static const char* const rotulos[][2] = {
        {"Do cliente:", "Ao cliente:"}, {"Do fornecedor:", "Ao fornecedor:"}, {"Do artigo:", "Ao artigo:"}};
    // Keeps the index within the table: no selection (-1) falls back to row 0, the customers.
    const int i = std::clamp(CmbListar->currentIndex(), 0, 2);
    Label5[0]->setText(QString::fromUtf8(rotulos[i][0]));
    Label5[1]->setText(QString::fromUtf8(rotulos[i][1]));
    CarregaTip(Listagens::letraTiposEncomendas(ListarEncomendas(i)));
}

void FrmEncConsulta::CmbListP_Click()
{
    // "Nenhuma" leaves the labels with their last text; the two fields then have no names to
    // offer.
    switch (CmbListP->currentIndex()) {
    case 1:
        Label5[2]->setText(QStringLiteral("Do vendedor:"));
        Label5[3]->setText(QStringLiteral("Ao vendedor:"));
        break;
    case 2:
        Label5[2]->setText(QStringLiteral("Da zona:"));
        Label5[3]->setText(QStringLiteral("A zona:"));
        break;
    default: break;
    }
}

// The field number decides which grouping is searched. Fields 0 and 1 also narrow the names by the
// chosen type of third party; fields 2 and 3 use only the first grouping and the typed text.
void FrmEncConsulta::procuraNomes(int campo)
{
    QComboBox* c = CmbNome[campo];
    if (campo < 2) {
        Janelas::ofereceNomes(c, Listagens::nomesSegundaOrdenacao(m_db, ListarEncomendas(CmbListar->currentIndex()),
                                                                  cmbTip->currentText(), c->currentText()));
        return;
    }
    const auto ordenacao = OrdenacaoEncomendas(CmbListP->currentIndex());
    // Without a first grouping there is no table of names to search, so the list stays as it was.
    if (ordenacao == OrdenacaoEncomendas::Nenhuma)
        return;
    Janelas::ofereceNomes(c, Listagens::nomesPrimeiraOrdenacao(m_db, ordenacao, c->currentText()));
}

bool FrmEncConsulta::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Key_Return is the main key and Key_Enter the one on the numeric keypad.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter)
            for (int i = 0; i < 4; ++i)
                if (objecto == CmbNome[i] || objecto == CmbNome[i]->lineEdit()) {
                    procuraNomes(i);
                    // Stops the key here, even when no names were offered, so that neither the
                    // combo nor a default button acts on it as well.
                    return true;
                }
    }
    // Other keys, other events and Enter on any other object go on to the base window.
    return JanelaListagem::eventFilter(objecto, evento);
}

Listagens::FiltroConsultaEncomendas FrmEncConsulta::filtro() const
{
    Listagens::FiltroConsultaEncomendas f;
    // "Sim" is index 0. The window opens on index 1, so it lists the pending lines first.
    f.entregues = CmbEnt->currentIndex() == 0;
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.tipoTerceiro = cmbTip->currentText();
    f.ordenacao = OrdenacaoEncomendas(std::clamp(CmbListP->currentIndex(), 0, 2));
    // The numbering crosses over: fields 2 and 3 bound the first grouping (doNome1, aoNome1),
    // while 0 and 1 bound the second (doNome2, aoNome2). Names are passed as typed, whether or not
    // they were picked from the list.
    f.doNome1 = CmbNome[2]->currentText();
    f.aoNome1 = CmbNome[3]->currentText();
    // Just "Só quantidades", index 0, turns the values off.
    f.valorizada = CmbList->currentIndex() != 0;
    // Clamped like the first grouping, so a combo with no selection becomes 0 and not an
    // enumerator out of range.
    f.listar = ListarEncomendas(std::clamp(CmbListar->currentIndex(), 0, 2));
    f.doNome2 = CmbNome[0]->currentText();
    f.aoNome2 = CmbNome[1]->currentText();
    f.soTotais = CKSTot->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
