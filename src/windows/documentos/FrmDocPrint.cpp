#include "windows/documentos/FrmDocPrint.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/documentos/TiposDocumento.h"
#include "platform/Registo.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyle>
#include <algorithm>

namespace {

// The places of the controls were given in twips; 15 twips make a pixel.
QRect lugar(int esquerda, int topo, int largura, int altura)
{
    return QRect(esquerda / 15, topo / 15, largura / 15, altura / 15);
}

// The copy names of the invoicing parameters go from 1 to 5.
constexpr int kMaximoVias = 5;

} // namespace

FrmDocPrint::FrmDocPrint(QSqlDatabase empresa, QWidget* pai, const ModBD::OpcoesEmissao& opcoes)
    : QDialog(pai)
    , m_empresa(empresa)
    , m_opcoes(opcoes)
{
    setObjectName(QStringLiteral("FrmDocPrint"));
    setWindowTitle(QStringLiteral("Impressão de documentos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    resize(6600 / 15, 2205 / 15);

    auto rotulo = [this](const QString& texto, const QRect& r) {
        auto* l = new QLabel(texto, this);
        l->setGeometry(r);
        return l;
    };

    rotulo(QStringLiteral("Impressora"), lugar(120, 255, 900, 255));
    cmbPrinter = new QComboBox(this);
    cmbPrinter->setObjectName(QStringLiteral("cmbPrinter"));
    cmbPrinter->setEditable(false);
    cmbPrinter->setGeometry(lugar(1035, 225, 3780, 315));

    rotulo(QStringLiteral("Tipo doc:"), lugar(120, 615, 900, 255));
    CmbTipDoc = new QComboBox(this);
    CmbTipDoc->setObjectName(QStringLiteral("CmbTipDoc"));
    CmbTipDoc->setEnabled(false);
    QFont fixa(QStringLiteral("Courier New"));
    fixa.setStyleHint(QFont::TypeWriter);
    CmbTipDoc->setFont(fixa);
    CmbTipDoc->setGeometry(lugar(1035, 585, 3285, 330));

    labDriver = new QLabel(this);
    labDriver->setObjectName(QStringLiteral("labDriver"));
    labDriver->setGeometry(lugar(2925, 945, 1320 + 900, 240));
    QPalette cor = labDriver->palette();
    cor.setColor(QPalette::WindowText, QColor(0xC0, 0x40, 0x00));
    labDriver->setPalette(cor);

    rotulo(QStringLiteral("Do número:"), lugar(120, 1020, 900, 255));
    TxtPDoc = new QLineEdit(this);
    TxtPDoc->setObjectName(QStringLiteral("TxtPDoc"));
    TxtPDoc->setMaxLength(255);
    TxtPDoc->setEnabled(false);
    TxtPDoc->setGeometry(lugar(1035, 990, 1215, 315));

    rotulo(QStringLiteral("Ao número:"), lugar(120, 1380, 900, 255));
    TxtUDoc = new QLineEdit(this);
    TxtUDoc->setObjectName(QStringLiteral("TxtUDoc"));
    TxtUDoc->setMaxLength(255);
    TxtUDoc->setEnabled(false);
    TxtUDoc->setGeometry(lugar(1035, 1350, 1215, 315));

    CKVal = new QCheckBox(this);
    CKVal->setObjectName(QStringLiteral("CKVal"));
    CKVal->setGeometry(lugar(2340, 1440, 240, 240));
    auto* ordem = rotulo(QStringLiteral("Ordenação numérica"), lugar(2580, 1440, 1800, 255));
    ordem->setBuddy(CKVal);

    rotulo(QStringLiteral("NºVias"), lugar(120, 1740, 900, 255));
    TxtNVias = new QSpinBox(this);
    TxtNVias->setObjectName(QStringLiteral("TxtNVias"));
    TxtNVias->setRange(1, kMaximoVias);
    TxtNVias->setButtonSymbols(QAbstractSpinBox::NoButtons);
    TxtNVias->setAlignment(Qt::AlignRight);
    TxtNVias->setGeometry(lugar(1035, 1710, 375 + 150, 315));

    auto botao = [this](const QString& nome, const QString& texto, QStyle::StandardPixmap icone, int topo) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        if (icone != QStyle::SP_CustomBase)
            b->setIcon(style()->standardIcon(icone));
        b->setGeometry(lugar(5220, topo, 1185, 510));
        return b;
    };
    cmdPrint = botao(QStringLiteral("cmdPrint"), QStringLiteral("&Imprime"), QStyle::SP_DialogApplyButton, 225);
    cmdEMail = botao(QStringLiteral("cmdEMail"), QStringLiteral("&Envia Email"), QStyle::SP_ArrowForward, 810);
    cmdCancel = botao(QStringLiteral("cmdCancel"), QStringLiteral("&Cancela impressão"), QStyle::SP_CustomBase, 1395);
    cmdPrint->setDefault(true);
    cmdPrint->setAutoDefault(true);

    connect(cmdPrint, &QPushButton::clicked, this, &FrmDocPrint::cmdPrint_Click);
    connect(cmdEMail, &QPushButton::clicked, this, &FrmDocPrint::cmdEMail_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &FrmDocPrint::cmdCancel_Click);
    connect(CmbTipDoc, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            CarregaTipoDoc();
    });

    carregaImpressoras();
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
    // The registry's printer, when it is installed; otherwise none is chosen and the layout's
    // own printer is used.
    const QString nome =
        Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, ModMain::ctx().sChaveImpressora).value_or(QString());
    const int i = nome.isEmpty() ? -1 : cmbPrinter->findText(nome, Qt::MatchExactly);
    cmbPrinter->setCurrentIndex(i);
}

void FrmDocPrint::CarregaTipoDoc()
{
    const int tipo = CmbTipDoc->currentData().toInt();
    const ResultadoDe<std::optional<TiposDocumento::Ficha>> ficha = TiposDocumento::leFicha(m_empresa, tipo);
    if (!ficha) {
        Prompt::erro(QString::fromUtf8("Não foi possível ler o tipo de documento.\n\n") + ficha.mensagem);
        return;
    }
    if (!*ficha)
        return;
    const TiposDocumento::Ficha& f = **ficha;
    labDriver->setText(f.driver.trimmed().isEmpty() ? QString() : f.driver);
    TxtNVias->setValue(f.vias > 0 ? int(std::min<qint64>(f.vias, kMaximoVias)) : 1);
}

void FrmDocPrint::preenche(const Pedido& pedido)
{
    CmbTipDoc->clear();
    CmbTipDoc->addItem(pedido.sTextoTipo, pedido.iTipoDoc);
    CmbTipDoc->setCurrentIndex(0);
    if (pedido.sLayout)
        labDriver->setText(*pedido.sLayout);
    TxtPDoc->setText(pedido.sPrimeiro);
    TxtUDoc->setText(pedido.sUltimo);
}

void FrmDocPrint::mostra(QSqlDatabase empresa, QWidget* pai, const Pedido& pedido, const ModBD::OpcoesEmissao& opcoes)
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
    emite(QString::fromLatin1(ModBD::kImpressoraEmail));
}

void FrmDocPrint::cmdCancel_Click()
{
    reject();
}

void FrmDocPrint::emite(const QString& impressora)
{
    // A copy of the label: the dialog's layout name never changes.
    QString layout = labDriver->text();
    ModBD::OpcoesEmissao opcoes = m_opcoes;
    // The numeric order of the box: numbers compared by value within the bounds' series.
    opcoes.ordemNumerica = CKVal->isChecked();
    const qint16 tipo = qint16(CmbTipDoc->currentIndex() >= 0 ? CmbTipDoc->currentData().toInt() : 0);
    // A failure is shown by the run; the dialog closes in any case.
    ModBD::EmiteDocumentosComMensagem(tipo, TxtPDoc->text(), TxtUDoc->text(), copias(), layout, impressora, opcoes);
    accept();
}
