/*
 * Lets the user edit the settlement amounts of a private copy of one receipt line and keeps the
 * dependent figures in step while typing. A change of the percentage or of the goods-only box
 * rewrites the discount, and that text change in turn rewrites the amount received; a
 * regularisation rate rewrites its own value and then the amount received. The shared flag
 * m_aEscrever stops these recomputations while the fields are being filled. The caller's line is
 * not touched until Alterar has checked the amounts and handed them to the callback.
 */
#include "windows/recibos/FrmRecibosAltera.h"

#include "base/Dinheiro.h"
#include "base/Prompt.h"
#include "platform/TeclaDecimal.h"
#include "windows/Controlos.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using Recibos::LinhaRecibo;

// Keeps its own copy of the line, so the open value used in every computation and check is the one
// the line had when the dialog was built.
FrmRecibosAltera::FrmRecibosAltera(QSqlDatabase db, const LinhaRecibo& linha, Aplica aplica, QWidget* pai)
    : QDialog(pai)
    , m_db(db)
    , m_linha(linha)
    , m_aplica(std::move(aplica))
{
    setObjectName(QStringLiteral("FrmRecibosAltera"));
    setWindowTitle(QStringLiteral("Altera linhas"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* g = new QGridLayout;
    TxtPDesc = Controlos::caixaNumero(QStringLiteral("TxtPDesc"), this);
    TxtVDesc = Controlos::caixaNumero(QStringLiteral("TxtVDesc"), this);
    Check1 = new QCheckBox(QStringLiteral("Desconto sobre mercadoria"), this);
    Check1->setObjectName(QStringLiteral("Check1"));
    txtPReg = Controlos::caixaNumero(QStringLiteral("txtPReg"), this);
    TxtVReg = Controlos::caixaNumero(QStringLiteral("TxtVReg"), this);
    txtVRet = Controlos::caixaNumero(QStringLiteral("txtVRet"), this);
    TxtVRec = Controlos::caixaNumero(QStringLiteral("TxtVRec"), this);
    // Two percentages and four amounts, each with two decimals; a full stop typed is the comma.
    for (QLineEdit* e : {TxtPDesc, txtPReg})
        Controlos::fazCaixaNumero(e, Controlos::formatoPercentagem());
    for (QLineEdit* e : {TxtVDesc, TxtVReg, txtVRet, TxtVRec})
        Controlos::fazCaixaDinheiro(e);
    for (QLineEdit* e : {TxtPDesc, TxtVDesc, txtPReg, TxtVReg, txtVRet, TxtVRec})
        Teclas::virgulaDecimal(e);
    const std::pair<const char*, QLineEdit*> campos[] = {
        {"% Desconto:", TxtPDesc}, {"Valor desconto:", TxtVDesc}, {"% Regul:", txtPReg},
        {"Regularização de I.V.A.:", TxtVReg}, {"Retenção IRS", txtVRet}, {"Valor recebido:", TxtVRec}};
    // Counts the grid rows. The tick box has no caption and takes a row of its own below the
    // discount value: percentage in row 0, value in row 1, box in row 2, so the regularisation
    // rate lands in row 3.
    int l = 0;
    for (const auto& [legenda, e] : campos) {
        g->addWidget(new QLabel(QString::fromUtf8(legenda), this), l, 0);
        g->addWidget(e, l, 1);
        ++l;
        if (e == TxtVDesc)
            g->addWidget(Check1, l++, 1);
    }
    v->addLayout(g);
    auto* botoes = new QHBoxLayout;
    CmdAlterar = new QPushButton(QStringLiteral("&Alterar"), this);
    CmdAlterar->setObjectName(QStringLiteral("CmdAlterar"));
    CmdFechar = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdFechar->setObjectName(QStringLiteral("CmdFechar"));
    botoes->addStretch();
    botoes->addWidget(CmdAlterar);
    botoes->addWidget(CmdFechar);
    v->addLayout(botoes);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // Each field shows the line's value at 2 decimals; filling them recomputes nothing.
    m_aEscrever = true;
    escreve(TxtPDesc, linha.dblPercDesconto);
    escreve(TxtVDesc, linha.dblDesconto);
    escreve(TxtVReg, linha.dblRegIva);
    escreve(txtVRet, linha.retencao.value_or(0));
    escreve(TxtVRec, linha.dblRecebido);
    m_aEscrever = false;

    // Connected only after the fields were filled, so a stored amount received that differs from
    // the computed one is shown as it was saved.
    connect(TxtPDesc, &QLineEdit::textChanged, this, [this] { DependeX(); });
    // clicked answers the user's own click; a setChecked from code would not recompute the
    // discount.
    connect(Check1, &QCheckBox::clicked, this, [this] { DependeX(); });
    connect(TxtVDesc, &QLineEdit::textChanged, this, [this] { recebido(); });
    connect(txtVRet, &QLineEdit::textChanged, this, [this] { recebido(); });
    // The rate also runs recebido, so typing one replaces an amount received that was entered by
    // hand.
    connect(txtPReg, &QLineEdit::textChanged, this, [this] {
        regularizacao();
        recebido();
    });
    connect(CmdAlterar, &QPushButton::clicked, this, [this] { Alterar(); });
    connect(CmdFechar, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog opens on the amount received, its figure selected: what is typed replaces it.
    comecaEm(TxtVRec);
}

// Selecting the text matters as much as the focus: the first key typed overwrites the old figure
// instead of being inserted into it. A null field leaves the focus where it is.
void FrmRecibosAltera::comecaEm(QLineEdit* campo)
{
    if (!campo)
        return;
    campo->setFocus(Qt::OtherFocusReason);
    campo->selectAll();
}

void FrmRecibosAltera::escreve(QLineEdit* e, double v)
{
    // An amount or a percentage, grouped as every number box shows one.
    e->setText(Controlos::textoNumero(v));
}

// Works out the plain percentage of the open value first and replaces it with the goods-only
// figure when the box is ticked. That second way reads the item's document from the database at
// each change, and a failed read or a missing result leaves the discount as it stands.
void FrmRecibosAltera::DependeX()
{
    // A figure still being typed recomputes nothing.
    const std::optional<double> percentagem = Controlos::numeroDe(TxtPDesc);
    if (m_aEscrever || !percentagem)
        return;
    const double perc = *percentagem;
    const double pendente = m_linha.pendente.value_or(0);
    std::optional<double> desconto = Recibos::descontoDePercentagem(perc, pendente);
    if (Check1->isChecked()) {
        const ResultadoDe<std::optional<Recibos::PartesDocumento>> p = Recibos::lePartesDocumento(m_db, m_linha.item);
        if (!p || !*p)
            return;   // no document behind the item: the discount stays
        desconto = Recibos::descontoSobreMercadoria(perc, pendente, **p);
        if (!desconto)
            return;
    }
    // Setting the text fires textChanged, which runs recebido; that is why the amount received is
    // not computed here. When the new text equals the old one, no signal comes and the amount
    // received stays.
    escreve(TxtVDesc, *desconto);
}

// Derives the amount received from the open value, the discount and the withholding; the VAT
// regularisation plays no part in it. If either field does not hold a number yet, the last
// computed amount stays.
void FrmRecibosAltera::recebido()
{
    const std::optional<double> desconto = Controlos::numeroDe(TxtVDesc);
    const std::optional<double> retencao = Controlos::numeroDe(txtVRet);
    if (m_aEscrever || !desconto || !retencao)
        return;
    escreve(TxtVRec, Recibos::recebidoDe(m_linha.pendente.value_or(0), *desconto, *retencao));
}

// Applies the rate to the discount shown, not to the open value. When regularizacaoDe gives no
// result, the value already in the field is kept.
void FrmRecibosAltera::regularizacao()
{
    const std::optional<double> desconto = Controlos::numeroDe(TxtVDesc);
    const std::optional<double> taxa = Controlos::numeroDe(txtPReg);
    if (m_aEscrever || !desconto || !taxa)
        return;
    if (const std::optional<double> r = Recibos::regularizacaoDe(*desconto, *taxa))
        escreve(TxtVReg, *r);
}

// Starts from the stored copy so that the item, the open value and the other members pass through
// unchanged. A field that holds no number counts as 0, and the withholding is always set
// afterwards, even if the line came without one. The regularisation rate is not carried; only its
// value is.
LinhaRecibo FrmRecibosAltera::valores() const
{
    LinhaRecibo l = m_linha;
    l.dblPercDesconto = Controlos::numeroDe(TxtPDesc).value_or(0);
    l.dblDesconto = Controlos::numeroDe(TxtVDesc).value_or(0);
    l.dblRegIva = Controlos::numeroDe(TxtVReg).value_or(0);
    l.retencao = Controlos::numeroDe(txtVRet).value_or(0);
    l.dblRecebido = Controlos::numeroDe(TxtVRec).value_or(0);
    return l;
}

bool FrmRecibosAltera::Alterar()
{
    // Has to come before valores, which would turn an unfinished figure into 0 without a word.
    if (!Controlos::numerosProntos(this))
        return false;
    const LinhaRecibo l = valores();
    // Measured against the open value of the original line. A refusal leaves the fields as typed,
    // so the user can correct them.
    if (!Recibos::alteracaoAceite(m_linha.pendente.value_or(0), l.dblDesconto, l.dblRecebido, l.retencao.value_or(0))) {
        Prompt::mensagem(Recibos::kTextoRecebidoSuperior, Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
        return false;
    }
    if (m_aplica)
        m_aplica(l);
    return true;
}
