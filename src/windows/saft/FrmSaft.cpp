/*
 * Collects the choices for a SAF-T export in a modal dialog and runs the export to an XML file.
 * The constructor sets the defaults and loads the third-party types before connecting the signals;
 * afterwards a change of year moves both period dates. ExportaSaft refreshes the company's tax
 * number in the shared working context, asks for the file, gathers the fields into one request and
 * shows the progress in a label. After a failure it can open the window where missing exemption
 * reasons are filled in.
 */
#include "windows/saft/FrmSaft.h"
#include "windows/saft/FrmSaftMotivos.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/saft/ExportacaoSaft.h"
#include "data/saft/MotivosLinhas.h"
#include "data/terceiros/TiposTerceiro.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The title strip across the top: white, the title, "SAFT" in dark blue over its light-blue
// shadow, and the file's version.
class FaixaTituloSaft : public QWidget {
public:
    explicit FaixaTituloSaft(QWidget* pai)
        : QWidget(pai)
    {
        setFixedHeight(62);   // 930 twips
        // Without this a child widget does not paint its own background, and the white set in the
        // palette would not show.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont titulo = font();
        titulo.setBold(true);
        p.setFont(titulo);
        p.setPen(Qt::black);
        p.drawText(QRect(12, 8, width() - 130, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8("Exportação dados Gestão Comercial"));
        QFont grande = font();
        grande.setBold(true);
        grande.setPointSize(20);
        p.setFont(grande);
        const QRect saft(12, 26, 120, 32);
        // The shadow is drawn first, two pixels to the right and down, so that the dark text lies
        // over it.
        p.setPen(QColor(0x80, 0xA0, 0xFF));
        p.drawText(saft.translated(2, 2), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SAFT"));
        p.setPen(QColor(0x00, 0x00, 0x80));
        p.drawText(saft, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("SAFT"));
        p.setFont(font());
        p.setPen(Qt::black);
        // Placed from the right edge: a box 100 wide starting at width() - 110 leaves a margin of
        // 10 pixels.
        p.drawText(QRect(width() - 110, 36, 100, 20), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("ver 1.01"));
    }
};

// The item of a type of third party: its abbreviation padded to three characters, " - " and
// its name.
QString itemTipo(const TiposTerceiro::Linha& t)
{
    // For "FR" and "Fornecedor" the result is "FR  - Fornecedor". Padding never cuts, so a longer
    // abbreviation stays whole and merely pushes its name to the right.
    return t.abrv.leftJustified(3, QLatin1Char(' ')) + QStringLiteral(" - ") + t.nome;
}

// The same day and month in another year (29 February becomes the 28th).
QDate noAno(const QDate& d, int ano)
{
    // Only 29 February can be missing from another year: 29-02-2024 moved to 2023 gives
    // 28-02-2023. The step is not undone on the way back, as 28-02-2023 moved to 2024 stays on the
    // 28th.
    const QDate r(ano, d.month(), d.day());
    return r.isValid() ? r : QDate(ano, d.month(), 28);
}

} // namespace

// Builds the controls, then the layouts, then the starting values, and connects the signals last.
FrmSaft::FrmSaft(QWidget* pai)
    : QDialog(pai, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("FrmSaft"));
    setModal(true);
    setWindowTitle(QStringLiteral("SAFT-") + Prompt::tituloPrograma() + QString::fromUtf8(" Versão ")
                   + QString::number(OVINTRA_VERSION_MAJOR));

    PHead = new FaixaTituloSaft(this);
    PHead->setObjectName(QStringLiteral("PHead"));

    cmbC = new QComboBox(this);
    cmbC->setObjectName(QStringLiteral("cmbC"));
    cmbF = new QComboBox(this);
    cmbF->setObjectName(QStringLiteral("cmbF"));
    QFont fixo(QStringLiteral("Monospace"));
    // The hint makes Qt pick another typewriter font where "Monospace" is not installed; the
    // padded abbreviations line up only in a fixed-width font.
    fixo.setStyleHint(QFont::TypeWriter);
    for (QComboBox* c : {cmbC, cmbF}) {
        c->setFont(fixo);
        c->setMinimumWidth(240);
    }
    TxtAno = new QSpinBox(this);
    TxtAno->setObjectName(QStringLiteral("TxtAno"));
    TxtAno->setRange(1, 9999);
    TxtAno->setButtonSymbols(QAbstractSpinBox::NoButtons);
    TxtAno->setFixedWidth(70);
    cmbDados = new QComboBox(this);
    cmbDados->setObjectName(QStringLiteral("cmbDados"));
    // The order counts: ExportaSaft takes index 0 as the total export.
    cmbDados->addItems({QStringLiteral("Total"), QStringLiteral("Parcial")});
    txtdataInicio = new QDateEdit(this);
    txtdataInicio->setObjectName(QStringLiteral("txtdata(1)"));
    txtdataFim = new QDateEdit(this);
    txtdataFim->setObjectName(QStringLiteral("txtdata(2)"));
    for (QDateEdit* d : {txtdataInicio, txtdataFim}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
        d->setFixedWidth(120);
    }
    // The progress label says what the export is doing while it runs, and nothing before.
    labMsg = new QLabel(this);
    labMsg->setObjectName(QStringLiteral("labMsg"));
    labMsg->setAlignment(Qt::AlignCenter);
    cmdExp = new QPushButton(QStringLiteral("&Exportar"), this);
    cmdExp->setObjectName(QStringLiteral("cmdExp"));
    CmdSair = new QPushButton(QStringLiteral("Sai&r"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field would
    // then press one. With both switched off, Enter neither starts the export nor closes the
    // window.
    CmdSair->setAutoDefault(false);
    cmdExp->setAutoDefault(false);
    for (QPushButton* b : {cmdExp, CmdSair})
        b->setCursor(Qt::PointingHandCursor);

    // Makes a caption owned by the dialog. The text is read as UTF-8 because captions may carry
    // accents; the object name is plain Latin-1.
    const auto rotulo = [this](const char* texto, const char* nome) {
        auto* l = new QLabel(QString::fromUtf8(texto), this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto* grelha = new QGridLayout;
    grelha->addWidget(rotulo("Tipo cliente:", "Label2"), 0, 0);
    grelha->addWidget(cmbC, 0, 1, 1, 3);
    grelha->addWidget(rotulo("Tipo fornecedor:", "Label4"), 1, 0);
    grelha->addWidget(cmbF, 1, 1, 1, 3);
    grelha->addWidget(rotulo("Ano fiscal:", "lblLabels(1)"), 2, 0);
    auto* linhaAno = new QHBoxLayout;
    linhaAno->addWidget(TxtAno);
    linhaAno->addSpacing(24);
    linhaAno->addWidget(rotulo("Dados incluidos:", "Label5"));
    linhaAno->addWidget(cmbDados);
    linhaAno->addStretch();
    grelha->addLayout(linhaAno, 2, 1, 1, 3);
    grelha->addWidget(rotulo("Data inicio exercicio:", "Label1(3)"), 3, 0);
    grelha->addWidget(txtdataInicio, 3, 1, 1, 3, Qt::AlignLeft);
    grelha->addWidget(rotulo("Data fim exercicio:", "Label1(0)"), 4, 0);
    grelha->addWidget(txtdataFim, 4, 1, 1, 3, Qt::AlignLeft);
    grelha->setColumnStretch(3, 1);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(cmdExp);
    botoes->addWidget(CmdSair);

    auto* corpo = new QVBoxLayout;
    corpo->setContentsMargins(12, 10, 12, 12);
    corpo->addLayout(grelha);
    corpo->addSpacing(8);
    corpo->addWidget(labMsg);
    corpo->addSpacing(8);
    corpo->addLayout(botoes);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(PHead);
    l->addLayout(corpo);
    // Holds the dialog at the size its layout asks for, so the user cannot resize it.
    l->setSizeConstraint(QLayout::SetFixedSize);

    // Load: "Total", the system date's year from 1 January to 31 December, the types.
    cmbDados->setCurrentIndex(0);
    const int ano = QDate::currentDate().year();
    // Set while TxtAno_Change is still unconnected, so the two dates below are given in full and
    // not derived from whatever the date boxes held.
    TxtAno->setValue(ano);
    txtdataInicio->setDate(QDate(ano, 1, 1));
    txtdataFim->setDate(QDate(ano, 12, 31));
    CarregaTipos();

    connect(TxtAno, &QSpinBox::valueChanged, this, &FrmSaft::TxtAno_Change);
    connect(cmdExp, &QPushButton::clicked, this, &FrmSaft::ExportaSaft);
    connect(CmdSair, &QPushButton::clicked, this, &QDialog::reject);
}

// Fills the customer and supplier lists from one read of the types. Both are emptied first, so a
// failed read leaves them empty after its message and the dialog still opens.
void FrmSaft::CarregaTipos()
{
    cmbC->clear();
    cmbF->clear();
    QString erro;
    std::optional<QList<TiposTerceiro::Linha>> tipos = TiposTerceiro::lista(ModBD::bdEmpresa(), &erro);
    if (!tipos) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Critico);
        return;
    }
    // A stable sort keeps types with equal abbreviations in the order in which they were read.
    std::stable_sort(tipos->begin(), tipos->end(),
                     [](const TiposTerceiro::Linha& a, const TiposTerceiro::Linha& b) { return a.abrv < b.abrv; });
    for (const TiposTerceiro::Linha& t : *tipos) {
        // The class is compared without regard to case; a type that is neither "C" nor "F" appears
        // in neither list.
        const QString classe = t.tipo.toUpper();
        if (classe == QLatin1String("C"))
            cmbC->addItem(itemTipo(t), t.abrv);
        else if (classe == QLatin1String("F"))
            cmbF->addItem(itemTipo(t), t.abrv);
    }
    for (QComboBox* c : {cmbC, cmbF})
        if (c->count() > 0)
            c->setCurrentIndex(0);
}

// Moves the start and the end separately, which keeps a period that does not begin in January:
// with the year going from 2024 to 2025, a start of 01-04-2024 becomes 01-04-2025.
void FrmSaft::TxtAno_Change(int ano)
{
    if (ano < 1 || ano > 9999)
        return;
    txtdataInicio->setDate(noAno(txtdataInicio->date(), ano));
    txtdataFim->setDate(noAno(txtdataFim->date(), ano));
}

// Runs in fixed stages: tax number, file name, overwrite question, export, outcome. Leaving at any
// stage before the export writes no file, though the tax number may already have been renewed in
// the working context.
void FrmSaft::ExportaSaft()
{
    ModMain::Contexto& c = ModMain::ctx();
    const ResultadoDe<std::optional<QString>> contribuinte = Saft::contribuinteEmpresa(ModBD::bdPrincipal(), c.iCodEmpresa);
    if (!contribuinte) {
        Prompt::mostraFalha(contribuinte, {QString(), QString(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // When the read succeeds but finds no number, the one already in the context is kept and used
    // for the file name.
    if (*contribuinte)
        c.sEmpContrib = **contribuinte;

    QFileDialog caixa(this);
    caixa.setObjectName(QStringLiteral("Box"));
    caixa.setAcceptMode(QFileDialog::AcceptSave);
    caixa.setFileMode(QFileDialog::AnyFile);
    // The file dialog's own overwrite question is turned off because this method asks it below;
    // otherwise the user would answer twice.
    caixa.setOption(QFileDialog::DontConfirmOverwrite);
    // Added to a name typed without an extension, so the check for an existing file looks at the
    // name that will really be written.
    caixa.setDefaultSuffix(QStringLiteral("xml"));
    caixa.setNameFilter(QStringLiteral("*.xml"));
    caixa.setDirectory(c.sAppPath + QLatin1Char('/'));
    // Must follow the reading of the tax number, since the proposed name is built from it and the
    // fiscal year.
    caixa.selectFile(Saft::nomeFicheiro(c.sEmpContrib, QString::number(TxtAno->value())));
    if (caixa.exec() != QDialog::Accepted || caixa.selectedFiles().isEmpty())
        return;
    const QString caminho = caixa.selectedFiles().constFirst();
    if (caminho.isEmpty())
        return;
    // Any answer other than yes abandons the export and leaves the existing file alone.
    if (QFileInfo::exists(caminho)
        && Prompt::mensagem(QStringLiteral("Deseja substituir?"), Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                            QStringLiteral("Saft"))
               != Prompt::Sim)
        return;

    Saft::Pedido p;
    p.empresa = c.iCodEmpresa;
    // Taken from the item's data, not its text. With an empty list there is no data and the code
    // is an empty string.
    p.tipoCliente = cmbC->currentData().toString().trimmed();
    p.ano = TxtAno->value();
    p.inicio = txtdataInicio->date();
    p.fim = txtdataFim->date();
    p.total = cmbDados->currentIndex() == 0;
    p.caminho = caminho;
    p.iCodUtil = c.iCodUtil;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The callback writes each progress text to the label. setText only schedules a paint for the
    // event loop, which does not get its turn while this call is busy, so repaint draws the label
    // at once.
    const Resultado r = Saft::exporta(ModBD::bdPrincipal(), ModBD::bdEmpresa(), p, [this](const QString& texto) {
        labMsg->setText(texto);
        labMsg->repaint();
    });
    // Restored on success and failure alike, before any message box can appear.
    QApplication::restoreOverrideCursor();
    if (!r) {
        // Removes the last progress text, which would otherwise look as if the export were still
        // running.
        labMsg->clear();
        Prompt::mostraFalha(r, {QString(), QString(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        // Lines without an exemption reason: given theirs in the window that lists them.
        const ResultadoDe<std::vector<Saft::LinhaSemMotivo>> sem = Saft::linhasSemMotivo(ModBD::bdEmpresa(), p.inicio, p.fim);
        // The offer does not depend on why the export failed: it is made whenever the period has
        // lines without a reason. If this second read fails, it is skipped without another
        // message.
        if (sem && !sem->empty()
            && Prompt::mensagem(QString::fromUtf8("Deseja indicar agora o motivo de isenção de cada linha que não o tem?"),
                                Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QStringLiteral("Saft"))
                   == Prompt::Sim) {
            // Gets the same period as the export. Closing it does not repeat the export; the user
            // starts that again with the button.
            FrmSaftMotivos janela(this, p.inicio, p.fim);
            janela.exec();
        }
        return;
    }
    // The last line of the progress ("A exportar documentos de venda ... FT 12") is no news once
    // the file is written.
    labMsg->setText(QStringLiteral("Ficheiro criado com sucesso!"));
    Prompt::mensagem(QStringLiteral("Ficheiro criado com sucesso!"));
}
