/*
 * Shows a dialog that prints cheques, either for a range of stored documents or a single one typed
 * in by hand. CmbCheque decides both which fields are enabled and which source CmdPrint_Click()
 * reads. Whatever the source, the cheques end in one list that Cheques::planeiaFolhas divides into
 * sheets. Each sheet goes to Cheques::preparaFolha together with the shared ModMain context, and
 * Emitir(), which takes no argument, then builds and prints the report from that same context, so
 * the two calls must stay paired and in this order.
 */
#include "windows/contascorrentes/FrmCheques.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/Cheques.h"
#include "platform/TeclaDecimal.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Impressao.h"
#include "windows/Controlos.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleValidator>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>

FrmCheques::FrmCheques(QSqlDatabase db, QWidget* pai) : QDialog(pai), m_db(db)
{
    setObjectName(QStringLiteral("FrmCheques"));
    setWindowTitle(QString::fromUtf8("Emissão Cheques"));
    setModal(true);
    setFixedSize(560, 260);

    auto* g = new QGridLayout(this);
    auto rotulo = [this](const char* t) { return new QLabel(QString::fromUtf8(t), this); };
    CmbCheque = new QComboBox(this);
    CmbCheque->setObjectName(QStringLiteral("CmbCheque"));
    CmbCheque->addItems({QStringLiteral("Documentos"), QStringLiteral("Pontual")});
    CmbN = new QComboBox(this);
    CmbN->setObjectName(QStringLiteral("CmbN"));
    // The item data, 1 to 3, is the starting position that CmdPrint_Click() hands to
    // planeiaFolhas; the text is for display only.
    CmbN->addItem(QString::fromUtf8("1º cheque"), 1);
    CmbN->addItem(QString::fromUtf8("2º cheque"), 2);
    CmbN->addItem(QString::fromUtf8("3º cheque"), 3);
    TxtLocal = new QLineEdit(this);
    TxtLocal->setObjectName(QStringLiteral("TxtLocal"));
    g->addWidget(rotulo("Tipo de cheque:"), 0, 0);
    g->addWidget(CmbCheque, 0, 1);
    g->addWidget(rotulo("Começa no..."), 0, 2);
    g->addWidget(CmbN, 0, 3);
    g->addWidget(rotulo("Local de Emissão:"), 1, 0);
    g->addWidget(TxtLocal, 1, 1, 1, 3);
    auto* linha = new QFrame(this);
    linha->setFrameShape(QFrame::HLine);
    linha->setFrameShadow(QFrame::Sunken);
    g->addWidget(linha, 2, 0, 1, 5);

    CmbDoc = new QComboBox(this);
    CmbDoc->setObjectName(QStringLiteral("CmbDoc"));
    CmbDoc->setFont(QFont(QStringLiteral("Courier New"), 8));
    TxtData = new QDateEdit(this);
    TxtData->setObjectName(QStringLiteral("TxtData"));
    TxtData->setCalendarPopup(true);
    TxtData->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    for (int i = 0; i < 2; ++i) {
        TxtDoc[i] = new QLineEdit(this);
        TxtDoc[i]->setObjectName(QStringLiteral("TxtDoc(%1)").arg(i));
        TxtDoc[i]->setMaxLength(255);
    }
    TxtValor = new QLineEdit(this);
    TxtValor->setObjectName(QStringLiteral("TxtValor"));
    TxtValor->setAlignment(Qt::AlignRight);
    Teclas::virgulaDecimal(TxtValor);
    // The amount of a cheque, without sign: eight digits and the cents.
    Controlos::fazCaixaDinheiro(TxtValor, Controlos::formatoPositivo(Cheques::kMaiorCheque));
    TxtOrdem = new QLineEdit(this);
    TxtOrdem->setObjectName(QStringLiteral("TxtOrdem"));
    CmdBox = new QPushButton(QStringLiteral("..."), this);
    CmdBox->setObjectName(QStringLiteral("CmdBox"));
    CmdBox->setFixedWidth(28);
    g->addWidget(rotulo("Documento:"), 3, 0);
    g->addWidget(CmbDoc, 3, 1);
    g->addWidget(rotulo("Data:"), 3, 2);
    g->addWidget(TxtData, 3, 3);
    g->addWidget(rotulo("Do número:"), 4, 0);
    g->addWidget(TxtDoc[0], 4, 1);
    g->addWidget(rotulo("Valor:"), 4, 2);
    g->addWidget(TxtValor, 4, 3);
    g->addWidget(rotulo("Ao número:"), 5, 0);
    g->addWidget(TxtDoc[1], 5, 1);
    g->addWidget(rotulo("À ordem de:"), 5, 2);
    g->addWidget(TxtOrdem, 5, 3);
    g->addWidget(CmdBox, 5, 4);

    CKVal = new QCheckBox(QString::fromUtf8("Ordenação numérica"), this);
    CKVal->setObjectName(QStringLiteral("CKVal"));
    CKVal->setChecked(true);
    CKData = new QCheckBox(QStringLiteral("Usar data do documento"), this);
    CKData->setObjectName(QStringLiteral("CKData"));
    CmdPrint = new QPushButton(QStringLiteral("&Imprimir"), this);
    CmdPrint->setObjectName(QStringLiteral("CmdPrint"));
    CmdClose = new QPushButton(QStringLiteral("&Fechar"), this);
    CmdClose->setObjectName(QStringLiteral("CmdClose"));
    g->addWidget(CKVal, 6, 0, 1, 2);
    g->addWidget(CKData, 7, 0, 1, 2);
    g->addWidget(CmdPrint, 6, 3, 2, 1);
    g->addWidget(CmdClose, 6, 4, 2, 1);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    CmbN->setMinimumWidth(110);
    TxtData->setMinimumWidth(120);
    CmdPrint->setMinimumHeight(44);
    CmdClose->setMinimumHeight(44);

    registaCampo(QStringLiteral("TxtOrdem"), TxtOrdem);
    connect(CmbCheque, &QComboBox::currentIndexChanged, this, &FrmCheques::CmbCheque_Click);
    connect(CmdBox, &QPushButton::clicked, this, &FrmCheques::CmdBox_Click);
    connect(CmdPrint, &QPushButton::clicked, this, [this] { CmdPrint_Click(); });
    connect(CmdClose, &QPushButton::clicked, this, &QDialog::reject);

    const ModMain::Contexto& c = ModMain::ctx();
    TxtData->setDate(c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate());
    CmbCheque->setCurrentIndex(0);
    // Index 0 has been current since the items were added, so setCurrentIndex(0) emits no signal.
    // Without this call the fields of both modes would start enabled.
    CmbCheque_Click();
    CmbN->setCurrentIndex(0);
    if (const auto tipos = Cheques::tiposCheque(m_db)) {
        for (const Cheques::TipoCheque& t : tipos.valor)
            CmbDoc->addItem(t.texto, t.codigo);
    } else {
        Prompt::mostraFalha(tipos);
    }
    // Adding the first type selected it. Clearing the selection makes the user choose, and until
    // then CmdPrint_Click() sends type 0.
    CmbDoc->setCurrentIndex(-1);
}

FrmCheques::~FrmCheques() = default;

// The two groups of fields exclude each other: document type and numbers for "Documentos", amount,
// payee and search button for "Pontual". Date, place, starting position and the two check boxes
// stay enabled in both modes. Disabled fields keep their text but are not read by the other branch
// of CmdPrint_Click().
void FrmCheques::CmbCheque_Click()
{
    const bool documentos = CmbCheque->currentIndex() == 0;
    CmbDoc->setEnabled(documentos);
    TxtDoc[0]->setEnabled(documentos);
    TxtDoc[1]->setEnabled(documentos);
    TxtValor->setEnabled(!documentos);
    TxtOrdem->setEnabled(!documentos);
    CmdBox->setEnabled(!documentos);
}

void FrmCheques::CmdBox_Click() { FrmLocaliza::pesquisa(m_db, Janelas::Chamada{this, 25}, this); }

// Prints the sheet now held in the context, in three steps: prepare the report, run it to its end,
// send it to a printer. Each step that fails shows its own message and gives false, so the caller
// only has to stop.
bool FrmCheques::Emitir()
{
    auto prep = Cheques::preparaEmissao(ModMain::ctx().sErpsDir, Movimentos::valoresLayoutDe(ModMain::ctx()));
    if (!prep) {
        Prompt::mostraFalha(prep);
        return false;
    }
    // The run takes over the contents of prep, which must not be used after this line.
    auto doc = Relatorios::CorridaRelatorio(std::move(prep.valor)).executaAteAoFim();
    if (!doc) {
        Prompt::mostraFalha(doc);
        return false;
    }
    QString motivo;
    bool ok = false;
    // A printer factory, when set, supplies the printer in place of the branch below. If it
    // returns null, ok stays false and motivo stays empty, so the general message further down is
    // shown.
    if (m_criaImpressora) {
        std::unique_ptr<QPrinter> p = m_criaImpressora();
        ok = p && Relatorios::Impressao::imprime(*doc.valor, *p, 1, &motivo);
    } else {
        ok = Relatorios::Impressao::imprime(*doc.valor, QString(), 1, true, this, &motivo);
    }
    if (!ok)
        Prompt::mostraFalha(Resultado::falha(motivo.isEmpty() ? QStringLiteral("Os cheques não foram impressos.") : motivo));
    return ok;
}

// Returns how many sheets were printed, and 0 when the input is refused or the cheques cannot be
// read. The button ignores the number.
int FrmCheques::CmdPrint_Click()
{
    const qint16 inicial = static_cast<qint16>(CmbN->currentData().toInt());
    QList<ModMain::Cheque> cheques;
    if (CmbCheque->currentIndex() == 1) {
        if (!Controlos::numerosProntos(this))
            return 0;
        // An empty amount goes in as 0 and chequePontual decides whether to accept it. On refusal
        // the message is followed by the focus on the amount field, even if the fault lies in
        // another one.
        auto c = Cheques::chequePontual(Controlos::numeroDe(TxtValor).value_or(0), TxtOrdem->text(), TxtData->date(),
                                        TxtLocal->text());
        if (!c) {
            Prompt::mostraFalha(c);
            TxtValor->setFocus();
            return 0;
        }
        cheques << c.valor;
    } else {
        Cheques::PedidoCheques p;
        // With no type selected the request carries 0 instead of an entry's code.
        p.tipoDoc = CmbDoc->currentIndex() >= 0 ? CmbDoc->currentData().toInt() : 0;
        p.doNumero = TxtDoc[0]->text();
        p.aoNumero = TxtDoc[1]->text();
        p.numerica = CKVal->isChecked();
        p.dataDocumento = CKData->isChecked();
        p.data = TxtData->date();
        p.local = TxtLocal->text();
        auto r = Cheques::chequesDocumentos(m_db, p);
        // A failed read leaves before any sheet is planned, so nothing reaches the printer.
        if (!r) {
            Prompt::mostraFalha(r);
            return 0;
        }
        cheques = std::move(r.valor);
    }
    int folhas = 0;
    for (const Cheques::Folha& f : Cheques::planeiaFolhas(cheques, inicial)) {
        Cheques::preparaFolha(ModMain::ctx(), f);
        // The first failure ends the loop and is not counted. With four sheets planned and the
        // third failing, two are printed, the fourth is never prepared and the result is 2.
        if (!Emitir())
            break;
        ++folhas;
    }
    return folhas;
}
