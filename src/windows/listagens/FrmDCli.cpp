/*
 * Runs the filter window of the third party journal and chooses between two ways of producing it.
 * The constructor builds the panel, fills the movement list, calls Carrega() for the other lists
 * and defaults, restores the saved layout name and registers prepara() as the source of the
 * report. prepara() takes a fresh filtro() on each run and uses the built-in report when txtRPX is
 * blank, or the external layout otherwise. Closing the window stores the layout name, which the
 * next window reads back.
 */
#include "windows/listagens/FrmDCli.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// Evaluated for the base constructor, so it can depend on nothing that belongs to the window.
Janelas::ConfiguracaoDiario configuracaoDCli()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Diário de terceiros");
    c.margemLargura = 345;
    c.margemAltura = 2595;
    c.comNenhum = true;
    c.primeiraData = Listagens::PrimeiraData::InicioMes;
    c.ferramentasOcultas = {0, 1, 19, 20};
    return c;
}

QDate trabalhoDCli(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

// Upper end of the default name range: in alphabetical order a run of z comes after ordinary
// names. With an empty lower name it leaves the range open at both ends.
const QString kNomeMaximo = QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzz");

} // namespace

// The date is resolved once for the base window and once for m_trabalho, which prepara() later
// hands to the external layout.
FrmDCli::FrmDCli(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDCli(), principal, trabalhoDCli(trabalho), pai)
    , m_trabalho(trabalhoDCli(trabalho))
{
    setObjectName(QStringLiteral("FrmDCli"));
    QWidget* p = painel();
    CmbTipo = new QComboBox(p);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    CmbListar = new QComboBox(p);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItem(QStringLiteral("Número"), 0);
    CmbListar->addItem(QStringLiteral("Nome"), 1);
    const auto numero = [&](const char* nome, int valor) {
        auto* s = new QSpinBox(p);
        s->setObjectName(QString::fromLatin1(nome));
        // The range must be set before the value. A new QSpinBox stops at 99, so setting 999999
        // first would leave 99.
        s->setRange(0, 999999);
        s->setValue(valor);
        return s;
    };
    TxtDoNumero = numero("TxtDoNumero", 0);
    // This value survives the opening because the link from the lower number is connected only
    // later, when both boxes already hold their defaults.
    TxtAoNumero = numero("TxtAoNumero", 999999);
    CmbDoNome = new QLineEdit(p);
    CmbDoNome->setObjectName(QStringLiteral("CmbDoNome"));
    CmbAoNome = new QLineEdit(kNomeMaximo, p);
    CmbAoNome->setObjectName(QStringLiteral("CmbAoNome"));
    CImp = new QCheckBox(QStringLiteral("Data de impressão"), p);
    CImp->setObjectName(QStringLiteral("CImp"));
    CImp->setChecked(true);
    txtRPX = new QLineEdit(p);
    txtRPX->setObjectName(QStringLiteral("txtRPX"));
    cmdSelect = new QPushButton(QStringLiteral("..."), p);
    cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    cmdSelect->setMaximumWidth(30);

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), p);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("Tipo:", 0, 0);
    g->addWidget(CmbTipo, 0, 1);
    rotulo("Tipo de documentos", 1, 0);
    g->addWidget(cmbTMov, 1, 1);
    rotulo("Do tipo doc:", 2, 0);
    g->addWidget(CmbDoTipo, 2, 1);
    rotulo("Ao tipo doc:", 3, 0);
    g->addWidget(CmbAoTipo, 3, 1);
    rotulo("Listar por:", 0, 2);
    g->addWidget(CmbListar, 0, 3);
    // Number and name rows lie in the same cells of columns 2 and 3. Each list includes its
    // labels, and CmbListar_Click() shows one list and hides the other.
    m_porNumero << rotulo("Do número:", 1, 2) << TxtDoNumero << rotulo("Ao número:", 2, 2) << TxtAoNumero;
    g->addWidget(TxtDoNumero, 1, 3);
    g->addWidget(TxtAoNumero, 2, 3);
    m_porNome << rotulo("Do nome:", 1, 2) << CmbDoNome << rotulo("Ao nome:", 2, 2) << CmbAoNome;
    g->addWidget(CmbDoNome, 1, 3);
    g->addWidget(CmbAoNome, 2, 3);
    rotulo("Da Data:", 0, 4);
    g->addWidget(TxtDaData, 0, 5);
    rotulo("À Data:", 1, 4);
    g->addWidget(TxtAData, 1, 5);
    rotulo("Cambio:", 2, 4);
    g->addWidget(CmbCamb, 2, 5);
    g->addWidget(CImp, 3, 5);
    rotulo("Formato ext", 3, 2);
    auto* formato = new QHBoxLayout;
    formato->addWidget(txtRPX, 1);
    formato->addWidget(cmdSelect);
    g->addLayout(formato, 3, 3);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 1);

    // The signal comes only when the index changes, which is why Carrega() also calls the handler
    // itself.
    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    // The upper code follows the lower one.
    connect(TxtDoNumero, &QSpinBox::valueChanged, TxtAoNumero, &QSpinBox::setValue);
    connect(cmdSelect, &QPushButton::clicked, this, [this] { cmdSelect_Click(); });
    // Needed for F9: eventFilter() sees only the keys of objects it is installed on.
    TxtDoNumero->installEventFilter(this);
    TxtAoNumero->installEventFilter(this);
    registaCampo(QStringLiteral("CmbTipo"), CmbTipo);
    registaCampo(QStringLiteral("TxtDoNumero"), TxtDoNumero);
    registaCampo(QStringLiteral("TxtAoNumero"), TxtAoNumero);

    // Must come before Carrega(), which reads the current index of cmbTMov to decide which
    // document types to load.
    encheMovimentos(Listagens::ListaMovimentos::Documentos, 0);
    Carrega(m_trabalho);
    const ResultadoDe<QString> guardado = ModBD::LeParametro(QString::fromLatin1(Listagens::kParametroFormatoTerceiros));
    if (guardado)
        txtRPX->setText(Listagens::nomeFormato(*guardado));
    else
        Prompt::mostraFalha(guardado);

    // Only a reference to the window is captured, so each run reads the boxes as they are then,
    // including the layout name.
    defineVerDiario([this] { return prepara(); });
}

// Can be called again: the type list is cleared before it is filled, so entries are not doubled.
// It leaves the number range, the print date box and the layout name as they are. A failed read of
// the types is shown, and the rest of the defaults are still set.
void FrmDCli::Carrega(const QDate& trabalho)
{
    encheTipos(Listagens::leTiposDocumento(bd(), Listagens::ListaMovimentos::Documentos, cmbTMov->currentIndex()));
    CmbTipo->clear();
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(bd(), Listagens::ListaFiltro::TiposTerceiro);
    if (tipos)
        for (const ModBD::EntradaLista& e : *tipos)
            CmbTipo->addItem(e.texto);
    else
        Prompt::mostraFalha(tipos);
    if (CmbTipo->count() > 0)
        CmbTipo->setCurrentIndex(0);
    CmbCamb->setCurrentIndex(CmbCamb->count() > 0 ? 0 : -1);
    CmbListar->setCurrentIndex(0);
    // When index 0 was already current no signal is emitted, so the visible rows are set here
    // explicitly.
    CmbListar_Click();
    defineDatas(trabalho);
    CmbDoNome->clear();
    CmbAoNome->setText(kNomeMaximo);
}

void FrmDCli::CmbListar_Click()
{
    const bool porNome = CmbListar->currentIndex() == 1;
    for (QWidget* w : m_porNumero)
        w->setVisible(!porNome);
    for (QWidget* w : m_porNome)
        w->setVisible(porNome);
}

void FrmDCli::cmdSelect_Click()
{
    const QString f = QFileDialog::getOpenFileName(this, QStringLiteral("Abrir ficheiro..."), ModMain::ctx().sErpsDir,
                                                   QStringLiteral("Formato (*.rpx)"));
    // Cancelling the dialog gives an empty string, which keeps the present layout. To return to
    // the built-in report the box has to be cleared by hand.
    if (!f.isEmpty())
        txtRPX->setText(Listagens::nomeFormato(f));
}

// Number and name bounds are both copied, and porNome says which pair applies. The test on
// CmbListar has to match the one in CmbListar_Click(), so that the range used is the range shown.
Listagens::FiltroDiarioTerceiros FrmDCli::filtro() const
{
    Listagens::FiltroDiarioTerceiros f;
    f.tipoTerceiro = CmbTipo->currentText();
    f.movimento = cmbTMov->currentIndex();
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    f.porNome = CmbListar->currentIndex() == 1;
    f.doNumero = TxtDoNumero->value();
    f.aoNumero = TxtAoNumero->value();
    f.doNome = CmbDoNome->text();
    f.aoNome = CmbAoNome->text();
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.moeda = escolhaMoeda();
    f.imprimeData = CImp->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

ResultadoDe<Relatorios::PreparacaoRelatorio> FrmDCli::prepara()
{
    // Trimmed, so a box holding only spaces counts as blank and gives the built-in report.
    const QString formato = txtRPX->text().trimmed();
    if (formato.isEmpty())
        return Listagens::relatorioDiarioTerceiros(bd(), filtro());
    // The layout's script object answers with the current company's details.
    Empresas::LeDadosEmpresa();
    // A failure ends the run before the layout is touched, and the error goes back to the caller
    // in place of a report.
    const Resultado vias = Empresas::LeViasObservacoes();
    if (!vias)
        return vias;
    return Listagens::formatoDiarioTerceiros(bd(), filtro(), ModMain::ctx().sErpsDir, formato, m_trabalho,
                                             Movimentos::valoresLayoutDe(ModMain::ctx()));
}

// An empty box is stored too, so the choice of the built-in report is also remembered. The result
// is for callers that care; closeEvent() ignores it and closes even when the save failed.
bool FrmDCli::guardaFormato()
{
    const Resultado r = ModBD::GravaParametro(QString::fromLatin1(Listagens::kParametroFormatoTerceiros),
                                              Listagens::nomeFormato(txtRPX->text()));
    if (!r)
        Prompt::mostraFalha(r);
    return r.ok;
}

bool FrmDCli::eventFilter(QObject* objecto, QEvent* evento)
{
    // F9 in a code box asks for the third party search of the chosen type.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F9) {
        if (objecto == TxtDoNumero || objecto == TxtAoNumero) {
            // 10 stands for the lower number and 11 for the upper one; this number is how the
            // search knows which box asked.
            FrmLocaliza::pesquisa(bd(), Janelas::Chamada{this, qint16(objecto == TxtDoNumero ? 10 : 11)}, this);
            return true;
        }
    }
    return JanelaDiario::eventFilter(objecto, evento);
}

void FrmDCli::closeEvent(QCloseEvent* e)
{
    if (!m_guardado) {
        // Raised before saving, so another close event, even one arriving during the save, does
        // not store the name again. A failed save is therefore not retried.
        m_guardado = true;
        guardaFormato();
    }
    JanelaDiario::closeEvent(e);
}
