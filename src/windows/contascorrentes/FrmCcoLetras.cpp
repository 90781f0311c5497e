/*
 * Lists bills of customers or suppliers in an embedded report and opens one in its own window,
 * either new or from a link clicked in the list. The controls become a filter in filtro, which the
 * report function reads at each run. The constructor builds the controls, connects them, loads the
 * starting values and only then runs the first list, since that run depends on those values. The
 * bill window is kept in m_letra, and both ways of opening it end in mostraLetra.
 */
#include "windows/contascorrentes/FrmCcoLetras.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/letras/Letras.h"
#include "platform/Registo.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Interfaces.h"
#include "windows/contascorrentes/FrmCcoLetrasMan.h"
#include "windows/JanelaRelatorio.h"
#include "windows/Moldura.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Registry value holding the chosen layout: the constructor reads it and CmbFmt_Click writes it.
const QString kValorLetras = QStringLiteral("Letras");

// The parent given in pai owns the date box, so callers need not delete it.
QDateEdit* dataLetras(const QString& nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(nome);
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return d;
}

} // namespace

FrmCcoLetras::FrmCcoLetras(QSqlDatabase db, Janelas::Principal* principal, QWidget* pai)
    : QWidget(pai), m_db(db), m_principal(principal)
{
    setObjectName(QStringLiteral("FrmCcoLetras"));
    setWindowTitle(QStringLiteral("Letras"));
    resize(980, 680);

    auto* filtros = new QGridLayout;
    CmbListar = new QComboBox(this);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome")});
    cmbTip = new QComboBox(this);
    cmbTip->setObjectName(QStringLiteral("cmbTip"));
    // The numbers are stored with the entries, but kind() and cmbTip_Click() go by position, so
    // the order of these two lines matters.
    cmbTip->addItem(QStringLiteral("Clientes"), 1);
    cmbTip->addItem(QStringLiteral("Fornecedores"), 2);
    filtros->addWidget(new QLabel(QStringLiteral("Listar por:"), this), 0, 0);
    filtros->addWidget(CmbListar, 0, 1);
    filtros->addWidget(new QLabel(QStringLiteral("Tipo:"), this), 0, 2);
    filtros->addWidget(cmbTip, 0, 3);
    for (int i = 0; i < 2; ++i) {
        LabRange[i] = new QLabel(this);
        LabRange[i]->setObjectName(QStringLiteral("LabRange(%1)").arg(i));
        TxtCod[i] = new QLineEdit(this);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        // Nine digits fit a 32-bit int, so the toInt() calls in filtro cannot overflow on typed
        // codes.
        TxtCod[i]->setValidator(new QIntValidator(0, 999999999, TxtCod[i]));
        TxtCod[i]->setAlignment(Qt::AlignRight);
        TxtNome[i] = new QComboBox(this);
        TxtNome[i]->setObjectName(QStringLiteral("TxtNome(%1)").arg(i));
        // Must come before the lineEdit() calls below, as the line edit exists only in an editable
        // box.
        TxtNome[i]->setEditable(true);
        TxtNome[i]->setInsertPolicy(QComboBox::NoInsert);
        // Watched together with its line edit, because eventFilter accepts Enter from either.
        TxtNome[i]->installEventFilter(this);
        if (TxtNome[i]->lineEdit())
            TxtNome[i]->lineEdit()->installEventFilter(this);
        TxtData[i] = dataLetras(QStringLiteral("TxtData(%1)").arg(i), this);
        auto* faixa = new QHBoxLayout;
        faixa->addWidget(TxtCod[i]);
        faixa->addWidget(TxtNome[i], 1);
        filtros->addWidget(LabRange[i], 1 + i, 0);
        filtros->addLayout(faixa, 1 + i, 1);
        filtros->addWidget(new QLabel(i == 0 ? QStringLiteral("Da data:") : QString::fromUtf8("À data:"), this), 1 + i, 2);
        filtros->addWidget(TxtData[i], 1 + i, 3);
    }
    TxtCod[0]->setText(QStringLiteral("0"));
    // Stays at this value on opening because the connection that copies the first code into the
    // second is made further down.
    TxtCod[1]->setText(QStringLiteral("99999999"));
    TxtNome[1]->setEditText(QStringLiteral("zzzzzzzzzz"));
    optLetras[0] = new QRadioButton(QString::fromUtf8("Só pendentes"), this);
    optLetras[0]->setObjectName(QStringLiteral("optLetras(0)"));
    optLetras[1] = new QRadioButton(QStringLiteral("Todas"), this);
    optLetras[1]->setObjectName(QStringLiteral("optLetras(1)"));
    optLetras[0]->setChecked(true);
    CKData = new QCheckBox(QStringLiteral("Ordenar por data vencimento"), this);
    CKData->setObjectName(QStringLiteral("CKData"));
    filtros->addWidget(optLetras[0], 0, 4);
    filtros->addWidget(optLetras[1], 1, 4);
    filtros->addWidget(CKData, 2, 4);
    CmbFmt = new QComboBox(this);
    CmbFmt->setObjectName(QStringLiteral("CmbFmt"));
    TxtVias = new QSpinBox(this);
    TxtVias->setObjectName(QStringLiteral("TxtVias"));
    TxtVias->setRange(0, 99);
    TxtVias->setValue(1);
    filtros->addWidget(new QLabel(QStringLiteral("Formato:"), this), 0, 5);
    filtros->addWidget(CmbFmt, 0, 6);
    filtros->addWidget(new QLabel(QStringLiteral("Vias:"), this), 1, 5);
    filtros->addWidget(TxtVias, 1, 6);

    CmdVer = new QPushButton(QStringLiteral("&Actualizar"), this);
    CmdVer->setObjectName(QStringLiteral("CmdVer"));
    CmdNovo = new QPushButton(QStringLiteral("&Novo"), this);
    CmdNovo->setObjectName(QStringLiteral("CmdNovo"));
    CmdEmail = new QPushButton(QStringLiteral("Exportar"), this);
    CmdEmail->setObjectName(QStringLiteral("CmdEmail"));
    CmdSair = new QPushButton(QStringLiteral("&Sair"), this);
    CmdSair->setObjectName(QStringLiteral("CmdSair"));
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(CmdVer);
    botoes->addWidget(CmdNovo);
    botoes->addWidget(CmdEmail);
    botoes->addStretch(1);
    botoes->addWidget(CmdSair);

    m_relatorio = new Janelas::JanelaRelatorio(this);
    ARV = m_relatorio->visor();
    ARV->setObjectName(QStringLiteral("ARV"));
    // The list prints and exports through "Exportar"; its own printing is off.
    ARV->desligaFerramenta(QStringLiteral("Imprimir"));

    auto* l = new QVBoxLayout(this);
    l->addLayout(filtros);
    l->addLayout(botoes);
    l->addWidget(m_relatorio, 1);

    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    connect(cmbTip, &QComboBox::currentIndexChanged, this, [this] { cmbTip_Click(); });
    // Each change to the first code overwrites the second: typing 12 leaves the range 12 to 12. To
    // get a wider range, the second code is entered after the first.
    connect(TxtCod[0], &QLineEdit::textChanged, this, [this](const QString& t) { TxtCod[1]->setText(t); });
    // The activated signal answers to the user's choice and not to setCurrentIndex, so restoring
    // the saved layout below does not write it back to the registry.
    connect(CmbFmt, &QComboBox::activated, this, [this] { CmbFmt_Click(); });
    // Ties the button to the report function; the filter is built anew at each run.
    m_relatorio->defineVer(CmdVer, [this] { return Letras::preparaLetras(m_db, filtro()); });
    m_relatorio->defineExportar(CmdEmail);
    connect(CmdNovo, &QPushButton::clicked, this, [this] { CmdNovo_Click(); });
    connect(CmdSair, &QPushButton::clicked, this, [this] { Moldura::fecha(this); });
    connect(ARV, &Relatorios::VisorRelatorio::ligacaoClicada, this, [this](const QString& k) { abreLetra(k); });

    // Loading.
    CmbListar->setCurrentIndex(0);
    // Called directly because entry 0 is already selected and setCurrentIndex then emits nothing;
    // without it both the code and the name boxes would show.
    CmbListar_Click();
    const ModMain::Contexto& c = ModMain::ctx();
    // The blank entry stands for no layout and is the fallback when the saved one cannot be found.
    CmbFmt->addItem(QString());
    QStringList layouts = QDir(c.sErpsDir).entryList({QStringLiteral("*.rpx")}, QDir::Files);
    layouts.sort(Qt::CaseInsensitive);
    CmbFmt->addItems(layouts);
    // A saved layout whose file is gone makes findText return -1, which max turns into 0, the
    // blank entry.
    if (const auto escolhido = Registo::ler(Registo::Raiz::Maquina, Registo::kChavePrograma, kValorLetras))
        CmbFmt->setCurrentIndex(std::max(0, CmbFmt->findText(*escolhido)));
    const QDate trabalho = c.dDataTrabalho.isValid() ? c.dDataTrabalho : QDate::currentDate();
    // From 1 January of the year before: a working date of 15-03-2024 gives 01-01-2023.
    TxtData[0]->setDate(QDate(trabalho.year() - 1, 1, 1));
    TxtData[1]->setDate(trabalho);
    cmbTip->setCurrentIndex(0);
    // Sets the range labels, which have no text until this runs; the line above emits no signal
    // when the entry is unchanged.
    cmbTip_Click();
    // A failure here leaves the types as they are: the list still opens.
    Letras::garanteTiposLetra(m_db);
    // Last on purpose: the list is built from the type, ranges and dates set above.
    CmdVer_Click();
}

FrmCcoLetras::~FrmCcoLetras() = default;

FrmCcoLetrasMan* FrmCcoLetras::janelaLetra() const
{
    return m_letra;
}

// "C" for customers, also when nothing is selected (-1), and "F" for suppliers.
QString FrmCcoLetras::kind() const
{
    return cmbTip->currentIndex() <= 0 ? QStringLiteral("C") : QStringLiteral("F");
}

// Empty when the blank entry is chosen.
QString FrmCcoLetras::layout() const
{
    return CmbFmt->currentText().trimmed();
}

int FrmCcoLetras::copias() const
{
    return TxtVias->value();
}

Letras::FiltroLetras FrmCcoLetras::filtro() const
{
    Letras::FiltroLetras f;
    f.sKind = kind();
    // Codes and names are both passed on, the hidden pair included; this flag tells which way of
    // listing was chosen.
    f.bPorNome = CmbListar->currentIndex() == 1;
    // A blank code box converts to 0.
    f.lCodDe = TxtCod[0]->text().toInt();
    f.lCodAte = TxtCod[1]->text().toInt();
    f.sNomeDe = TxtNome[0]->currentText();
    f.sNomeAte = TxtNome[1]->currentText();
    f.dDe = TxtData[0]->date();
    f.dAte = TxtData[1]->date();
    f.bSoPendentes = optLetras[0]->isChecked();
    f.bPorVencimento = CKData->isChecked();
    f.sEmpresa = ModMain::ctx().sNomeEmpresa;
    // The system's date, not the working date that sets the end of the period on opening.
    f.dHoje = QDate::currentDate();
    return f;
}

void FrmCcoLetras::CmdVer_Click()
{
    m_relatorio->ver();
}

QString FrmCcoLetras::erro() const
{
    return m_relatorio->erro();
}

// Brings a bill window to the front, placing it in the main window first when there is one and the
// bill window has no parent yet. A window already placed is therefore not placed again, and
// without a main window it is simply shown by itself.
FrmCcoLetrasMan* FrmCcoLetras::mostraLetra(FrmCcoLetrasMan* w)
{
    if (m_principal && !w->parentWidget())
        m_principal->acolhe(w);
    // Skipped when the window is already visible, for example once the main window has shown it.
    if (!w->isVisible())
        w->show();
    w->raise();
    w->activateWindow();
    return w;
}

FrmCcoLetrasMan* FrmCcoLetras::CmdNovo_Click()
{
    // A bill window that already exists is brought forward as it stands, with no second one made.
    if (!m_letra)
        m_letra = new FrmCcoLetrasMan(m_db, this);
    return mostraLetra(m_letra);
}

FrmCcoLetrasMan* FrmCcoLetras::abreLetra(const QString& chave)
{
    // A stored bill opens in a fresh window, once the one open is closed (the user keeping its
    // unsaved work keeps it in front instead).
    if (m_letra && !Moldura::fecha(m_letra))
        return mostraLetra(m_letra);
    m_letra = new FrmCcoLetrasMan(m_db, this);
    // Loaded before mostraLetra, so the window does not first appear blank.
    m_letra->Carrega(chave);
    return mostraLetra(m_letra);
}

void FrmCcoLetras::CmbListar_Click()
{
    // Hiding a pair does not clear it: its values return when the user switches back.
    const bool nome = CmbListar->currentIndex() == 1;
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(!nome);
        TxtNome[i]->setVisible(nome);
    }
}

// Changes the labels alone; the report keeps its rows until the list is run again.
void FrmCcoLetras::cmbTip_Click()
{
    const bool fornecedores = cmbTip->currentIndex() == 1;
    LabRange[0]->setText(fornecedores ? QStringLiteral("Do Fornecedor:") : QStringLiteral("Do Cliente:"));
    LabRange[1]->setText(fornecedores ? QStringLiteral("Ao Fornecedor:") : QStringLiteral("Ao Cliente:"));
}

// Saved under the machine root, so the choice is not kept per user. The blank entry is saved as an
// empty text, which selects the blank entry again on the next opening.
void FrmCcoLetras::CmbFmt_Click()
{
    Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, kValorLetras, CmbFmt->currentText());
}

// Looks up names of the chosen kind from the typed text and selects the first one found. The text
// is read before the list is cleared, as clearing also wipes the edit line, and it is put back
// when nothing matches. A failed query shows its message and leaves the box untouched.
void FrmCcoLetras::procuraNomes(int indice)
{
    QComboBox* c = TxtNome[indice];
    const QString texto = c->currentText();
    const auto nomes = Letras::procuraNomesKind(m_db, kind(), texto);
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    c->clear();
    // The code is stored with each name, though filtro reads just the text.
    for (const Letras::NomeParte& n : *nomes)
        c->addItem(n.sNome, n.lCodigo);
    if (c->count() > 0)
        c->setCurrentIndex(0);
    else
        c->setEditText(texto);
}

bool FrmCcoLetras::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            for (int i = 0; i < 2; ++i)
                if (o == TxtNome[i] || o == TxtNome[i]->lineEdit()) {
                    // The key is used up here by returning true, so it does not go on to the box
                    // or its line edit.
                    procuraNomes(i);
                    return true;
                }
    }
    return QWidget::eventFilter(o, e);
}
