/*
 * Builds a small modal dialog that prints barcode labels for lines handed over by its caller. Port
 * and template start from the settings file; the user may edit both, and the print reads the two
 * fields as they then stand, not the file. Settings are written back once printing has succeeded,
 * so a failed print leaves the stored ones as they were.
 */
#include "windows/documentos/FrmEtiqBar.h"

#include "base/Prompt.h"
#include "platform/ModFUndo.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

FrmEtiqBar::FrmEtiqBar(QSqlDatabase db, std::vector<Movimentos::LinhaEtiqBar> linhas, const QString& ficheiroConfig,
                       QWidget* pai)
    : QDialog(pai), m_db(db), m_linhas(std::move(linhas)),
      m_ficheiro(ficheiroConfig.isEmpty() ? Movimentos::caminhoConfigEtiqBar() : ficheiroConfig)
{
    setObjectName(QStringLiteral("FrmEtiqBar"));
    setWindowTitle(QString::fromUtf8("Impressão de etiquetas"));

    auto* Label1 = new QLabel(QStringLiteral("Porta"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cmbPort = new QComboBox(this);
    cmbPort->setObjectName(QStringLiteral("cmbPort"));
    cmbPort->setEditable(true);
    // The label printers present; any other device or file may be typed.
    cmbPort->addItems(Movimentos::portasEtiqBar());
    // Adding items to an empty combo selects the first one, so the selection is cleared to keep a
    // port from being taken by mere list order. The saved port goes in later as edit text, which
    // works even when it is not in the list.
    cmbPort->setCurrentIndex(-1);
    auto* Label2 = new QLabel(QStringLiteral("Etiqueta:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtEtiq = new QLineEdit(this);
    txtEtiq->setObjectName(QStringLiteral("txtEtiq"));
    cmdProcura = new QPushButton(QStringLiteral("..."), this);
    cmdProcura->setObjectName(QStringLiteral("cmdProcura"));
    cmdProcura->setFixedWidth(28);
    cmdOk = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto* g = new QGridLayout(this);
    g->addWidget(Label1, 0, 0);
    g->addWidget(cmbPort, 0, 1, 1, 2);
    g->addWidget(Label2, 1, 0);
    g->addWidget(txtEtiq, 1, 1);
    g->addWidget(cmdProcura, 1, 2);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(cmdOk);
    botoes->addWidget(cmdCancel);
    g->addLayout(botoes, 2, 0, 1, 3);
    g->setColumnStretch(1, 1);
    resize(460, 130);

    const Movimentos::ConfigEtiqBar c = Movimentos::leConfigEtiqBar(m_ficheiro);
    cmbPort->setEditText(c.porta);
    txtEtiq->setText(c.etiqueta);

    connect(cmdProcura, &QPushButton::clicked, this, [this] { cmdProcura_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmEtiqBar::cmdProcura_Click()
{
    // The file dialog opens in the folder of the current template. Cancelling gives an empty name,
    // and the field then keeps its text.
    const QString f = QFileDialog::getOpenFileName(this, windowTitle(), QFileInfo(txtEtiq->text()).absolutePath(),
                                                   QStringLiteral("Ficheiro de etiquetas (*.prn)"));
    if (!f.isEmpty())
        txtEtiq->setText(QDir::toNativeSeparators(f));
}

void FrmEtiqBar::cmdOk_Click()
{
    const QString porta = cmbPort->currentText();
    // The text of the combo is used, not its index, so a typed device or file counts like a listed
    // one. The callback puts the question about replacing an existing file, and its answer goes
    // back to the print.
    const auto feitas = Movimentos::imprimeEtiqBar(m_db, porta, txtEtiq->text(), m_linhas, QLocale(), [this](const QString& f) {
        return Prompt::confirma(QString::fromUtf8("O ficheiro %1 já existe. Deseja substituí-lo?").arg(QDir::toNativeSeparators(f)),
                                windowTitle());
    });
    if (!feitas) {
        // Returning without accept() keeps the dialog open with its fields, so port or template
        // can be corrected and tried again.
        Prompt::mostraFalha(feitas);
        return;
    }
    // The labels are already out at this point, so a failed save is shown but the dialog still
    // closes.
    if (const Resultado r = Movimentos::gravaConfigEtiqBar(m_ficheiro, {porta, txtEtiq->text()}); !r)
        Prompt::mostraFalha(r);
    accept();
}

void FrmEtiqBar::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    ModFUndo::PintaFundo(this, ModFUndo::texturaFundo());
}
