/*
 * Asks for the bounds of the salesmen's commissions by document and starts the report. The
 * constructor lays out its own controls and those of the base frame, ties the type lists to the
 * chosen mode and fills the lists through Carrega. The index of cmbTMov is the state that the rest
 * depends on: it enables the type lists, decides which checks run before the report and sets
 * cobrados in filtro().
 */
#include "windows/listagens/FrmDVend.h"

#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace {

Janelas::ConfiguracaoDiario configuracaoDVend()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Comissões de vendedores (por documentos)");
    c.margemLargura = 345;
    c.margemAltura = 1950;
    c.comNenhum = false;
    c.primeiraData = Listagens::PrimeiraData::DataTrabalho;
    c.ferramentasOcultas = {0, 1, 19, 20};
    return c;
}

QDate trabalhoDVend(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmDVend::FrmDVend(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDVend(), principal, trabalhoDVend(trabalho), pai)
{
    setObjectName(QStringLiteral("FrmDVend"));
    QWidget* p = painel();
    CmbDoNome = new QComboBox(p);
    CmbDoNome->setObjectName(QStringLiteral("CmbDoNome"));
    CmbAoNome = new QComboBox(p);
    CmbAoNome->setObjectName(QStringLiteral("CmbAoNome"));
    CImp = new QCheckBox(QStringLiteral("Data de impressão"), p);
    CImp->setObjectName(QStringLiteral("CImp"));
    CImp->setChecked(true);
    // The order matters: 0 is invoiced and 1 is collected in the signal handler, the report
    // callback and filtro() alike.
    cmbTMov->addItems({QStringLiteral("Facturados"), QStringLiteral("Cobrados")});

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        g->addWidget(new QLabel(QString::fromUtf8(t), p), linha, coluna);
    };
    rotulo("Câmbios:", 0, 0);
    g->addWidget(CmbCamb, 1, 0);
    rotulo("Valores:", 2, 0);
    g->addWidget(cmbTMov, 3, 0);
    rotulo("Da data", 0, 1);
    g->addWidget(TxtDaData, 1, 1);
    rotulo("À data", 2, 1);
    g->addWidget(TxtAData, 3, 1);
    rotulo("Do tipo de documento:", 0, 2);
    g->addWidget(CmbDoTipo, 1, 2);
    rotulo("Ao tipo de documento:", 2, 2);
    g->addWidget(CmbAoTipo, 3, 2);
    rotulo("Do vendedor", 0, 3);
    g->addWidget(CmbDoNome, 1, 3);
    rotulo("Ao vendedor", 2, 3);
    g->addWidget(CmbAoNome, 3, 3);
    g->addWidget(CImp, 1, 4);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);

    // The type range applies to the invoiced documents only.
    connect(cmbTMov, &QComboBox::currentIndexChanged, this, [this](int i) {
        // A disabled list keeps its selection, so going to "Cobrados" and back brings the same
        // type range into use again.
        CmbDoTipo->setEnabled(i == 0);
        CmbAoTipo->setEnabled(i == 0);
    });

    Carrega(trabalhoDVend(trabalho));
    // Refusals come back as a result with a critical icon, before the report is queried. A missing
    // type range stops the invoiced mode only: with "Cobrados" chosen and no types, the check goes
    // straight on to the currency.
    defineVer([this]() -> ResultadoDe<Relatorios::PreparacaoRelatorio> {
        if (cmbTMov->currentIndex() != 1 && !temTipos())
            return Resultado::recusada(mensagemSemTipos(), {}, Prompt::Icone::Critico);
        // The index is -1 when no currency is selected, as in an empty list.
        if (CmbCamb->currentIndex() < 0)
            return Resultado::recusada(mensagemSemMoeda(), {}, Prompt::Icone::Critico);
        return Listagens::relatorioComissoesDocumentos(bd(), filtro());
    });
}

void FrmDVend::Carrega(const QDate& trabalho)
{
    encheTipos(Listagens::leTiposComissoes(bd()));
    encheIntervalo(CmbDoNome, CmbAoNome, Listagens::leVendedores(bd()));
    encheMoedas(ModMain::ctx().byMoedaActiva);
    cmbTMov->setCurrentIndex(0);
    // setCurrentIndex emits nothing when the index is already 0, so the handler cannot be relied
    // on to enable the lists; it is done directly.
    CmbDoTipo->setEnabled(true);
    CmbAoTipo->setEnabled(true);
    defineDatas(trabalho);
}

Listagens::FiltroComissoesDocumentos FrmDVend::filtro() const
{
    Listagens::FiltroComissoesDocumentos f;
    f.moeda = escolhaMoeda();
    f.cobrados = cmbTMov->currentIndex() == 1;
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    // Salesmen are bounded by the text shown in the lists, not by a code.
    f.doVendedor = CmbDoNome->currentText();
    f.aoVendedor = CmbAoNome->currentText();
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.imprimeData = CImp->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // The machine's date, which may differ from the working date used for the period.
    f.hoje = QDate::currentDate();
    return f;
}
