/*
 * Turns a few fields into one request to delete documents and hands it to
 * AnulacaoDocumentos::anula. The user types days only: month and year are labels, set once from
 * the working date while the window is built. The type list is read from the database at the end
 * of construction, and a click on "&Anular" leads to AnulaDocumentos, which collects the fields,
 * supplies the callback for questions and shows the outcome. The window runs no query itself; m_db
 * is just passed on.
 */
#include "windows/documentos/FrmUtilAnulDoc.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/AnulacaoDocumentos.h"
#include "platform/ModFUndo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The object name is set only when one is given, so plain captions stay unnamed. The label belongs
// to pai, which deletes it.
QLabel* rotuloAnulDoc(const QString& texto, QWidget* pai, bool negrito = false, const QString& nome = {})
{
    auto* l = new QLabel(texto, pai);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    if (negrito) {
        // A copy of the label's own font is changed and set back, so family and size stay and only
        // the weight differs.
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

} // namespace

FrmUtilAnulDoc::FrmUtilAnulDoc(QSqlDatabase empresa, QWidget* pai)
    : QDialog(pai)
    , m_db(std::move(empresa))
    , m_fundo(ModFUndo::texturaFundo())
{
    setObjectName(QStringLiteral("FrmUtilAnulDoc"));
    setWindowTitle(QString::fromUtf8("Anulação Documentos"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    auto* atencao = rotuloAnulDoc(QString::fromUtf8("ATENÇÃO:"), this, true, QStringLiteral("LblAtencao"));
    // Only the WindowText role changes, the one a QLabel draws its text with; the other colours
    // stay those of the window.
    QPalette vermelho = atencao->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    atencao->setPalette(vermelho);
    auto* irreversivel = rotuloAnulDoc(QString::fromUtf8("Esta operação é irreversível!"), this, true);
    auto* cuidado = rotuloAnulDoc(
        QString::fromUtf8("Use-a só se souber exactamente o que está a fazer e quais as consequências!"), this, true);
    cuidado->setWordWrap(true);

    CmbTip = new QComboBox(this);
    CmbTip->setObjectName(QStringLiteral("CmbTip"));
    CmbTip->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    CmbTip->setMinimumWidth(320);

    auto* grelha = new QGridLayout;
    grelha->addWidget(rotuloAnulDoc(QStringLiteral("Tipo:"), this), 0, 0);
    grelha->addWidget(CmbTip, 0, 1, 1, 5);
    const QStringList rotulosDia = {QStringLiteral("Da Data:"), QString::fromUtf8("À Data:")};
    // Row 0 is the start of the range and row 1 its end. LblData holds two labels per row, month
    // at 2 * i and year at 2 * i + 1, so the end date uses 2 and 3. The constructor's last loop
    // fills them by the same rule.
    for (int i = 0; i < 2; ++i) {
        TxtDia[i] = new QSpinBox(this);
        TxtDia[i]->setObjectName(QStringLiteral("TxtDia%1").arg(i));
        TxtDia[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        TxtDia[i]->setAlignment(Qt::AlignRight);
        TxtDia[i]->setFixedWidth(40);
        LblData[2 * i] = rotuloAnulDoc({}, this, false, QStringLiteral("LblData%1").arg(2 * i));
        LblData[2 * i + 1] = rotuloAnulDoc({}, this, false, QStringLiteral("LblData%1").arg(2 * i + 1));
        auto* data = new QHBoxLayout;
        data->addWidget(TxtDia[i]);
        data->addWidget(rotuloAnulDoc(QStringLiteral("-"), this));
        data->addWidget(LblData[2 * i]);
        data->addWidget(rotuloAnulDoc(QStringLiteral("-"), this));
        data->addWidget(LblData[2 * i + 1]);
        data->addStretch();
        grelha->addWidget(rotuloAnulDoc(rotulosDia.at(i), this), 1 + i, 0);
        grelha->addLayout(data, 1 + i, 1, 1, 5);
    }
    const QStringList rotulosDoc = {QStringLiteral("Do Documento:"), QStringLiteral("Ao Documento:")};
    for (int i = 0; i < 2; ++i) {
        TxtDoc[i] = new QLineEdit(this);
        TxtDoc[i]->setObjectName(QStringLiteral("TxtDoc%1").arg(i));
        TxtDoc[i]->setFixedWidth(160);
        grelha->addWidget(rotuloAnulDoc(rotulosDoc.at(i), this), 3 + i, 0);
        grelha->addWidget(TxtDoc[i], 3 + i, 1, 1, 5, Qt::AlignLeft);
    }
    CkNum = new QCheckBox(QStringLiteral("Ordenar numericamente"), this);
    CkNum->setObjectName(QStringLiteral("CkNum"));
    CkNum->setChecked(true);
    auto* avisoNum = rotuloAnulDoc(
        QString::fromUtf8("ATENÇÃO: A ordenação numérica não funciona em bases de dados SQLServer!"), this, true);
    avisoNum->setWordWrap(true);

    CmdAnul = new QPushButton(QStringLiteral("&Anular"), this);
    CmdAnul->setObjectName(QStringLiteral("CmdAnul"));
    CmdSair = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    CmdSair->setToolTip(QStringLiteral("Fecha esta janela (Esc)"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter in a field would
    // press it. Switched off here, Enter in a document number does not start the deletion.
    for (QPushButton* b : {CmdAnul, CmdSair}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setAutoDefault(false);
    }

    auto* numerico = new QHBoxLayout;
    numerico->addWidget(CkNum);
    numerico->addWidget(avisoNum, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(CmdAnul);
    botoes->addWidget(CmdSair);
    auto* l = new QVBoxLayout(this);
    l->addWidget(atencao);
    l->addWidget(irreversivel);
    l->addWidget(cuidado);
    l->addSpacing(8);
    l->addLayout(grelha);
    l->addLayout(numerico);
    l->addSpacing(8);
    l->addLayout(botoes);

    connect(CmdAnul, &QPushButton::clicked, this, &FrmUtilAnulDoc::AnulaDocumentos);
    connect(CmdSair, &QPushButton::clicked, this, &QDialog::close);

    CarregaTipos();
    // Without a valid working date today is used. AnulaDocumentos repeats this choice for the
    // request; keep the two alike, or the labels would show another month than the one sent.
    const QDate trabalho = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    for (int i = 0; i < 2; ++i) {
        // The month is padded to two digits, so March shows as "03".
        LblData[2 * i]->setText(QStringLiteral("%1").arg(trabalho.month(), 2, 10, QLatin1Char('0')));
        LblData[2 * i + 1]->setText(QString::number(trabalho.year()));
        // The upper limit is the length of the working month, for example 30 in April, so a day
        // that does not exist in it cannot be entered. Both ends start at the working day.
        TxtDia[i]->setRange(1, trabalho.daysInMonth());
        TxtDia[i]->setValue(trabalho.day());
    }
    // Measured last, once labels and list have their texts. The width is at least 520 and the
    // height is what the layout asks for: a hint of 480 x 300 gives 520 x 300.
    setFixedSize(sizeHint().expandedTo(QSize(520, 0)));
}

// The text is what the user sees and the code travels as the item's data, where AnulaDocumentos
// reads it. If the read fails the list stays empty, and AnulaDocumentos then does nothing.
void FrmUtilAnulDoc::CarregaTipos()
{
    const auto lidos = AnulacaoDocumentos::tipos(m_db);
    if (!lidos) {
        Prompt::mostraFalha(lidos);
        return;
    }
    for (const Manutencao::TipoDocumento& t : *lidos)
        CmbTip->addItem(t.texto, t.codigo);
    if (CmbTip->count() > 0)
        CmbTip->setCurrentIndex(0);
}

void FrmUtilAnulDoc::AnulaDocumentos()
{
    // An empty list has index -1; there is no type to send, so the click ends here without a
    // message.
    if (CmbTip->currentIndex() < 0)
        return;
    const ModMain::Contexto& ctx = ModMain::ctx();
    AnulacaoDocumentos::Pedido p;
    p.iTipoDoc = CmbTip->currentData().toInt();
    p.sTextoTipo = CmbTip->currentText();
    // The two days below are bare numbers and take their month and year from this date: 5 and 12
    // with a working date in March mean 5 to 12 March.
    p.dDataTrabalho = ctx.dDataTrabalho.isValid() ? ctx.dDataTrabalho : QDate::currentDate();
    p.iDiaInicial = TxtDia[0]->value();
    p.iDiaFinal = TxtDia[1]->value();
    // The numbers go as typed, with no trimming or check at this point.
    p.sDoDocumento = TxtDoc[0]->text();
    p.sAoDocumento = TxtDoc[1]->text();
    p.bNumerico = CkNum->isChecked();
    p.iCodUtil = ctx.iCodUtil;

    // Lets the data code ask without knowing about windows. Only Yes gives true; every other
    // answer counts as a refusal.
    const auto confirma = [](const QString& pergunta) {
        return Prompt::mensagem(Prompt::Mensagem{pergunta, AnulacaoDocumentos::kTituloProtector, Prompt::Botoes::SimNao,
                                                 Prompt::Icone::Pergunta, 0})
            == Prompt::Sim;
    };
    const AnulacaoDocumentos::ResultadoAnulacao r = AnulacaoDocumentos::anula(m_db, p, confirma);
    if (!r) {
        Prompt::mostraFalha(r);
        return;
    }
    // The window stays open with its fields as they were, so another range can follow.
    Prompt::mensagem(AnulacaoDocumentos::textoSucesso(), Prompt::Botoes::Ok, Prompt::Icone::Informacao,
                     QString::fromUtf8("Informação"));
}

// The base class handles the event first; then the background is painted for the size the window
// has now.
void FrmUtilAnulDoc::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, m_fundo);
}
