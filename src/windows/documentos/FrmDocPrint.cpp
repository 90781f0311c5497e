/*
 * Collects the printer, the copy count and the range order for documents of one type, then passes
 * them to a single emission run. The constructor fills the printer list and the order box from the
 * machine's settings; preenche() then adds the one type entry, and its selection makes
 * CarregaTipoDoc read the type's layout and copies. Printing and e-mail both end in emite(), which
 * differs only in the printer name it is given. The controls themselves hold the request, so the
 * layout label is data as well as display.
 */
#include "windows/documentos/FrmDocPrint.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/TiposDocumento.h"
#include "platform/Registo.h"
#include "windows/documentos/EmissaoDocumentos.h"
#include "platform/relatorios/Impressao.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

namespace {

// The copy names of the invoicing parameters go from 1 to 5.
constexpr int kMaximoVias = 5;

} // namespace

// The type list is still empty when construction ends, so no type is read from the database until
// preenche() adds an entry.
FrmDocPrint::FrmDocPrint(QSqlDatabase empresa, QWidget* pai, const Movimentos::OpcoesEmissao& opcoes)
    : QDialog(pai)
    , m_empresa(empresa)
    , m_opcoes(opcoes)
{
    setObjectName(QStringLiteral("FrmDocPrint"));
    setWindowTitle(QStringLiteral("Impressão de documentos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    auto* grelha = new QGridLayout;
    grelha->setHorizontalSpacing(8);
    auto rotulo = [&](const QString& texto, int linha, QWidget* campo) {
        auto* l = new QLabel(texto, this);
        l->setBuddy(campo);
        grelha->addWidget(l, linha, 0);
    };

    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setEditable(false);
    cmbPrinter->setMinimumWidth(250);
    rotulo(QStringLiteral("Impressora"), 0, cmbPrinter);
    grelha->addWidget(cmbPrinter, 0, 1, 1, 3);

    CmbTipDoc = new QComboBox(this);
    CmbTipDoc->setObjectName(QStringLiteral("CmbTipDoc"));
    CmbTipDoc->setEnabled(false);
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    CmbTipDoc->setFont(fixa);
    rotulo(QStringLiteral("Tipo doc:"), 1, CmbTipDoc);
    grelha->addWidget(CmbTipDoc, 1, 1, 1, 3);

    TxtPDoc = new QLineEdit(this);
    TxtPDoc->setObjectName(QStringLiteral("TxtPDoc"));
    TxtPDoc->setMaxLength(255);
    TxtPDoc->setEnabled(false);
    TxtPDoc->setFixedWidth(100);
    rotulo(QStringLiteral("Do número:"), 2, TxtPDoc);
    grelha->addWidget(TxtPDoc, 2, 1);

    // Holds the layout name between CarregaTipoDoc or preenche(), which write it, and emite(),
    // which reads it back. Text put here for display only would be taken as a layout.
    labDriver = new QLabel(this);
    labDriver->setObjectName(QStringLiteral("labDriver"));
    QPalette cor = labDriver->palette();
    cor.setColor(QPalette::WindowText, QColor(0xC0, 0x40, 0x00));
    labDriver->setPalette(cor);
    grelha->addWidget(labDriver, 2, 2, 1, 2);

    TxtUDoc = new QLineEdit(this);
    TxtUDoc->setObjectName(QStringLiteral("TxtUDoc"));
    TxtUDoc->setMaxLength(255);
    TxtUDoc->setEnabled(false);
    TxtUDoc->setFixedWidth(100);
    rotulo(QStringLiteral("Ao número:"), 3, TxtUDoc);
    grelha->addWidget(TxtUDoc, 3, 1);

    CKVal = new QCheckBox(this);
    CKVal->setObjectName(QStringLiteral("CKVal"));
    grelha->addWidget(CKVal, 3, 2);
    auto* ordem = new QLabel(QStringLiteral("Ordenação numérica"), this);
    ordem->setBuddy(CKVal);
    grelha->addWidget(ordem, 3, 3);

    TxtNVias = new QSpinBox(this);
    TxtNVias->setObjectName(QStringLiteral("TxtNVias"));
    TxtNVias->setRange(1, kMaximoVias);
    TxtNVias->setButtonSymbols(QAbstractSpinBox::NoButtons);
    TxtNVias->setAlignment(Qt::AlignRight);
    TxtNVias->setFixedWidth(40);
    rotulo(QStringLiteral("NºVias"), 4, TxtNVias);
    grelha->addWidget(TxtNVias, 4, 1);
    grelha->setColumnStretch(3, 1);
    grelha->setRowStretch(5, 1);

    auto* botoes = new QVBoxLayout;
    auto botao = [&](const QString& nome, const QString& texto, QStyle::StandardPixmap icone) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        // SP_CustomBase serves as the mark for a button without an icon; cmdCancel uses it.
        if (icone != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icone));
        b->setMinimumHeight(34);
        botoes->addWidget(b);
        return b;
    };
    cmdPrint = botao(QStringLiteral("cmdPrint"), QStringLiteral("&Imprime"), QStyle::SP_DialogApplyButton);
    cmdEMail = botao(QStringLiteral("cmdEMail"), QStringLiteral("&Envia Email"), QStyle::SP_ArrowForward);
    cmdCancel = botao(QStringLiteral("cmdCancel"), QStringLiteral("&Cancela impressão"), QStyle::SP_CustomBase);
    botoes->addStretch(1);
    cmdPrint->setDefault(true);
    cmdPrint->setAutoDefault(true);

    auto* principal = new QHBoxLayout(this);
    principal->addLayout(grelha, 1);
    principal->addSpacing(12);
    principal->addLayout(botoes);

    connect(cmdPrint, &QPushButton::clicked, this, &FrmDocPrint::cmdPrint_Click);
    connect(cmdEMail, &QPushButton::clicked, this, &FrmDocPrint::cmdEMail_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmDocPrint::cmdCancel_Click);
    // Clearing the list also raises this signal, with index -1, and there is no type to read then.
    connect(CmbTipDoc, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            CarregaTipoDoc();
    });

    carregaImpressoras();
    // A missing setting, or text that is not a whole number, converts to 0 and leaves the box
    // unticked; "1" or " 1 " ticks it.
    CKVal->setChecked(Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("OrdemNumerica"))
                          .value_or(QString())
                          .trimmed()
                          .toInt()
                      != 0);
}

void FrmDocPrint::carregaImpressoras()
{
    cmbPrinter->clear();
    cmbPrinter->addItem(QString());
    cmbPrinter->addItems(QPrinterInfo::availablePrinterNames());
    // A PDF file, beside the printers.
    cmbPrinter->addItem(Relatorios::Impressao::nomeImpressoraPdf());
    // The registry's printer, when it is installed; otherwise none is chosen and the layout's
    // own printer is used.
    const QString nome =
        Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, ModMain::ctx().sChaveImpressora).value_or(QString());
    // An empty name is not searched for, since it would match the blank first entry. A printer
    // that is not in the list gives -1 from findText, and impressoraEscolhida() returns empty text
    // for both -1 and the blank entry.
    const int i = nome.isEmpty() ? -1 : cmbPrinter->findText(nome, Qt::MatchExactly);
    cmbPrinter->setCurrentIndex(i);
}

// Runs each time an entry is selected and overwrites the label and the copy count together. A
// failed read shows its message and leaves both as they were.
void FrmDocPrint::CarregaTipoDoc()
{
    const int tipo = CmbTipDoc->currentData().toInt();
    const ResultadoDe<std::optional<TiposDocumento::Ficha>> ficha = TiposDocumento::leFicha(m_empresa, tipo);
    if (!ficha) {
        Prompt::mostraFalha(ficha, {QString::fromUtf8("Não foi possível ler o tipo de documento.\n\n") + ficha.mensagem, QStringLiteral("Erro"), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    if (!*ficha)
        return;
    const TiposDocumento::Ficha& f = **ficha;
    labDriver->setText(f.driver.trimmed().isEmpty() ? QString() : f.driver);
    // The copies are held to 1 to 5: 0 gives 1, 3 stays 3 and 8 gives 5. The upper limit is
    // applied in 64 bits before the cast to int, so a huge stored value cannot wrap round.
    TxtNVias->setValue(f.vias > 0 ? int(std::min<qint64>(f.vias, kMaximoVias)) : 1);
}

void FrmDocPrint::preenche(const Pedido& pedido)
{
    CmbTipDoc->clear();
    CmbTipDoc->addItem(pedido.sTextoTipo, pedido.iTipoDoc);
    CmbTipDoc->setCurrentIndex(0);
    // Has to come after the selection above, because loading the type writes its own layout into
    // the label. A layout that is given but empty still replaces the type's.
    if (pedido.sLayout)
        labDriver->setText(*pedido.sLayout);
    TxtPDoc->setText(pedido.sPrimeiro);
    TxtUDoc->setText(pedido.sUltimo);
}

// The dialog lives on the stack and exec() blocks until it closes, so the caller keeps nothing.
// pai may be a nested widget: its top-level window is what the dialog is centred on.
void FrmDocPrint::mostra(QSqlDatabase empresa, QWidget* pai, const Pedido& pedido, const Movimentos::OpcoesEmissao& opcoes)
{
    FrmDocPrint d(empresa, pai, opcoes);
    d.preenche(pedido);
    // Centred over the window that opened it, or over the screen.
    const QRect sobre = pai ? pai->window()->frameGeometry()
                            : (d.screen() ? d.screen()->availableGeometry() : QRect());
    if (sobre.isValid())
        d.move(sobre.center() - d.rect().center());
    d.exec();
}

QString FrmDocPrint::impressoraEscolhida() const
{
    return cmbPrinter->currentIndex() >= 0 ? cmbPrinter->currentText() : QString();
}

qint16 FrmDocPrint::copias() const
{
    return qint16(std::clamp(TxtNVias->value(), 1, kMaximoVias));
}

void FrmDocPrint::cmdPrint_Click()
{
    emite(impressoraEscolhida());
}

void FrmDocPrint::cmdEMail_Click()
{
    // E-mail goes through the same run as printing, with this fixed name in place of a printer, so
    // the choice in cmbPrinter plays no part.
    emite(QString::fromLatin1(Movimentos::kImpressoraEmail));
}

void FrmDocPrint::cmdCancel_Click()
{
    reject();
}

void FrmDocPrint::emite(const QString& impressora)
{
    // A copy of the label: the dialog's layout name never changes.
    QString layout = labDriver->text();
    // A copy, so that the state of the tick box goes into this run only and m_opcoes keeps what
    // the opener passed.
    Movimentos::OpcoesEmissao opcoes = m_opcoes;
    // The numeric order of the box: numbers compared by value within the bounds' series.
    opcoes.ordemNumerica = CKVal->isChecked();
    // The type is the code stored with the entry; 0 is sent when no entry is selected.
    const qint16 tipo = qint16(CmbTipDoc->currentIndex() >= 0 ? CmbTipDoc->currentData().toInt() : 0);
    // A failure is shown by the run; the dialog closes in any case.
    JanelasDocumentos::EmiteDocumentosComMensagem(tipo, TxtPDoc->text(), TxtUDoc->text(), copias(), layout, impressora, opcoes);
    accept();
}
