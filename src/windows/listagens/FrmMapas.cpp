/*
 * Builds the filter panel shared by two tax map windows and turns its controls into a filter for
 * the report. The base constructor makes the third party type, code range, order and detail
 * controls; each derived constructor then adds its own beside them and gives defineVer a callback
 * that calls filtro(), so a run sees the controls as they stand at that moment. The visible type
 * list and its hidden twin must keep the same index, because filtro() reads the name from one and
 * the abbreviation from the other. Code searches start from a button or F9 and both go through
 * procuraTerceiro.
 */
#include "windows/listagens/FrmMapas.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/AnaliseComprasVendas.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Controlos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Janelas {

JanelaMapaFiscal::JanelaMapaFiscal(const QString& titulo, const QString& nome, QSqlDatabase db, QSize principal,
                                   qint64 ultimoCodigo, qint16 chamador, QWidget* pai)
    : JanelaListagem(titulo, principal, 390, 2040, pai)
    , m_db(std::move(db))
    , m_chamador(chamador)
{
    setObjectName(nome);
    botaoExportar()->hide();

    QWidget* p = painel();
    m_grelha = new QGridLayout(p);
    m_grelha->setContentsMargins(0, 0, 0, 0);
    m_grelha->setVerticalSpacing(2);

    // Both lists are filled in step further down; cmbTip has no place in the grid and is never
    // shown, it just carries the abbreviation that filtro() passes as the type.
    CmbTipo = caixaFiltro(QStringLiteral("CmbTipo"), p);
    cmbTip = caixaFiltro(QStringLiteral("cmbTip"), p);
    cmbTip->hide();
    m_grelha->addWidget(new QLabel(QStringLiteral("Tipo terceiro:"), p), 0, 0);
    m_grelha->addWidget(CmbTipo, 0, 1, 1, 3);
    registaCampo(QStringLiteral("cmbTip"), cmbTip);

    const char* rotulos[] = {"Do terceiro:", "Ao terceiro:"};
    for (int i = 0; i < 2; ++i) {
        txtTerCod[i] = new QLineEdit(p);
        txtTerCod[i]->setObjectName(QStringLiteral("txtTerCod(%1)").arg(i));
        // The first box stops at 999999 in both windows, while the last takes the window's own
        // limit. QIntValidator works with int, so ultimoCodigo must fit in one; 999999999, the
        // larger of the two in use, does.
        txtTerCod[i]->setValidator(new QIntValidator(0, int(i == 0 ? 999999 : ultimoCodigo), txtTerCod[i]));
        txtTerCod[i]->setAlignment(Qt::AlignRight);
        // Needed for F9: the key press goes to the line edit, and this window sees it first
        // through eventFilter.
        txtTerCod[i]->installEventFilter(this);
        CmdTerCod[i] = new QPushButton(QStringLiteral("..."), p);
        CmdTerCod[i]->setObjectName(QStringLiteral("CmdTerCod(%1)").arg(i));
        CmdTerCod[i]->setMaximumWidth(30);
        m_grelha->addWidget(new QLabel(QString::fromUtf8(rotulos[i]), p), 1 + i, 0);
        m_grelha->addWidget(txtTerCod[i], 1 + i, 1, 1, 2);
        m_grelha->addWidget(CmdTerCod[i], 1 + i, 3);
        registaCampo(QStringLiteral("txtTerCod(%1)").arg(i), txtTerCod[i]);
        connect(CmdTerCod[i], &QPushButton::clicked, this, [this, i] { procuraTerceiro(i); });
    }
    // The last code follows the first.
    connect(txtTerCod[0], &QLineEdit::textChanged, txtTerCod[1], &QLineEdit::setText);
    // The order matters: the connection above copies this "0" into the last box, and the next line
    // then replaces it with the highest code. Set the other way round, the range would open as 0
    // to 0. The copy is one way, so typing a new first code later overwrites the last one, but not
    // the reverse.
    txtTerCod[0]->setText(QStringLiteral("0"));
    txtTerCod[1]->setText(QString::number(ultimoCodigo));

    CmbList = caixaFiltro(QStringLiteral("CmbList"), p);
    const QStringList ordens = Listagens::textosOrdemMapa();
    // The position is also stored as item data, which ordem() converts to OrdemMapa; the texts
    // must therefore stay in the order of that enumeration.
    for (int i = 0; i < ordens.size(); ++i)
        CmbList->addItem(ordens.at(i), i);
    CmbList->setCurrentIndex(0);
    CheckDet = new QCheckBox(QStringLiteral("Detalhado"), p);
    CheckDet->setObjectName(QStringLiteral("CheckDet"));
    m_grelha->addWidget(new QLabel(QStringLiteral("Ordenar por:"), p), 0, 4);
    m_grelha->addWidget(CmbList, 0, 5);
    m_grelha->addWidget(CheckDet, 1, 5);
    m_grelha->setColumnStretch(1, 2);
    m_grelha->setColumnStretch(5, 1);

    // The types by name, their abbreviations entry for entry in the hidden list.
    const auto tipos = Listagens::leTiposAnalise(m_db);
    // A failed read is reported and leaves both lists empty, but the window still opens.
    if (tipos)
        for (const Listagens::TipoTerceiroAnalise& t : *tipos) {
            CmbTipo->addItem(t.nome);
            cmbTip->addItem(t.abreviatura);
        }
    else
        Prompt::mostraFalha(tipos);
    // Connected after the filling, so the hidden list has all its entries before it starts to
    // follow the visible one.
    connect(CmbTipo, &QComboBox::currentIndexChanged, cmbTip, &QComboBox::setCurrentIndex);
    CmbTipo->setCurrentIndex(CmbTipo->count() > 0 ? 0 : -1);
    // currentIndexChanged is emitted on a change alone. If CmbTipo already stood at 0, the line
    // above sends nothing, so the hidden list is aligned here directly.
    cmbTip->setCurrentIndex(CmbTipo->currentIndex());
}

// The box number is added to the window's caller code, so each box has its own: 35 and 36 for the
// recapitulative map, 37 and 38 for the withholding map. A new window must take a pair that does
// not overlap these.
void JanelaMapaFiscal::procuraTerceiro(int caixa)
{
    FrmLocaliza::pesquisa(m_db, Chamada{this, qint16(m_chamador + caixa)}, this);
}

// F9 in a code box is consumed once the search has been asked for; other keys and other objects go
// on to the base class.
bool JanelaMapaFiscal::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F9)
        for (int i = 0; i < 2; ++i)
            if (objecto == txtTerCod[i]) {
                procuraTerceiro(i);
                return true;
            }
    return JanelaListagem::eventFilter(objecto, evento);
}

// Empty or non-numeric text gives no value, which is different from a typed 0. The validator
// limits typing but does not stop a box from being left empty, so the filter has to carry that
// case.
std::optional<qint64> JanelaMapaFiscal::codigo(int caixa) const
{
    bool ok = false;
    const qint64 v = txtTerCod[caixa]->text().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// With nothing selected the item data is an invalid variant, which toInt() turns into 0, so the
// first order applies. The clamp keeps the cast within the values 0 to 2.
Listagens::OrdemMapa JanelaMapaFiscal::ordem() const
{
    return Listagens::OrdemMapa(std::clamp(CmbList->currentData().toInt(), 0, 2));
}

} // namespace Janelas

FrmMapRec::FrmMapRec(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaMapaFiscal(QStringLiteral("Mapas Recapitulativos"), QStringLiteral("FrmMapRec"), std::move(db), principal,
                       999999, 35, pai)
{
    QWidget* p = painel();
    auto* valor = new Controlos::CaixaValor(p);
    TxtMin = valor;
    TxtMin->setObjectName(QStringLiteral("TxtMin"));
    // The range reaches below zero, so a negative minimum can be entered as well.
    TxtMin->setRange(-9999999999.0, 9999999999.0);
    TxtMin->setDecimals(2);
    TxtMin->setValue(0);
    Controlos::fazCaixaDinheiro(valor);
    grelhaFiltros()->addWidget(new QLabel(QString::fromUtf8("Mínimo:"), p), 2, 4);
    grelhaFiltros()->addWidget(TxtMin, 2, 5);
    // The lambda calls filtro() on every run instead of holding a filter built here, so changes
    // made between two runs take effect.
    defineVer([this] { return Listagens::relatorioMapaRecapitulativo(m_db, filtro()); });
}

// Codes stay optional, so an empty box reaches the report as no value. The working date comes from
// the application context, as this window has no date controls.
Listagens::FiltroMapaRecapitulativo FrmMapRec::filtro() const
{
    Listagens::FiltroMapaRecapitulativo f;
    f.tipo = cmbTip->currentText();
    f.nomeTipo = CmbTipo->currentText();
    f.doCodigo = codigo(0);
    f.aoCodigo = codigo(1);
    f.minimo = TxtMin->value();
    f.ordem = ordem();
    f.detalhado = CheckDet->isChecked();
    f.trabalho = ModMain::ctx().dDataTrabalho;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    return f;
}

FrmMapRet::FrmMapRet(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaMapaFiscal(QString::fromUtf8("Mapas Retenções IRS"), QStringLiteral("FrmMapRet"), std::move(db), principal,
                       999999999, 37, pai)
{
    QWidget* p = painel();
    // An invalid working date would give no usable period, so the computer's date stands in for it
    // before the default limits are worked out.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    const Listagens::PeriodoMapa periodo = Listagens::periodoMapaRetencoes(trabalho);
    const auto data = [p](const char* nome, const QDate& d) {
        auto* e = new QDateEdit(d, p);
        e->setObjectName(QString::fromLatin1(nome));
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        return e;
    };
    TxtDaData = data("TxtDaData", periodo.inicio);
    TxtAData = data("TxtAData", periodo.fim);
    grelhaFiltros()->addWidget(new QLabel(QStringLiteral("Da Data"), p), 1, 6);
    grelhaFiltros()->addWidget(TxtDaData, 1, 7);
    grelhaFiltros()->addWidget(new QLabel(QString::fromUtf8("À Data"), p), 2, 6);
    grelhaFiltros()->addWidget(TxtAData, 2, 7);
    defineVer([this] { return Listagens::relatorioMapaRetencoes(m_db, filtro()); });
}

// Mirrors the recapitulative filter, but the period comes from the two date boxes, so later edits
// replace the default limits, and no working date is passed.
Listagens::FiltroMapaRetencoes FrmMapRet::filtro() const
{
    Listagens::FiltroMapaRetencoes f;
    f.tipo = cmbTip->currentText();
    f.nomeTipo = CmbTipo->currentText();
    f.doCodigo = codigo(0);
    f.aoCodigo = codigo(1);
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.ordem = ordem();
    f.detalhado = CheckDet->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    return f;
}
