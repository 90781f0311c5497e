/*
 * Sets up the movements journal: a panel of dates, movement, document types, warehouse and
 * currency whose values feed the report. The constructor arranges the inherited controls with its
 * own warehouse list and print date box, then fills the movement list through the base frame and
 * the warehouses through encheArmazens. When the report is asked for, the callback builds a new
 * filter from the controls, and the first warehouse entry stands for no restriction.
 */
#include "windows/listagens/FrmDiaMov.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

Janelas::ConfiguracaoDiario configuracaoDiaMov()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Diário de movimentos");
    c.margemLargura = 345;
    c.margemAltura = 2025;
    c.comNenhum = true;
    c.primeiraData = Listagens::PrimeiraData::DataTrabalho;
    c.ferramentasOcultas = {0, 1, 3, 4, 8, 9, 10, 17, 18, 19, 20};
    return c;
}

QDate trabalhoDiaMov(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmDiaMov::FrmDiaMov(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDiaMov(), principal, trabalhoDiaMov(trabalho), pai)
{
    setObjectName(QStringLiteral("FrmDiaMov"));
    // The ampersand makes E the button's shortcut letter.
    botaoExportar()->setText(QStringLiteral("&Exportar"));
    QWidget* p = painel();
    CmbArm = new QComboBox(p);
    CmbArm->setObjectName(QStringLiteral("CmbArm"));
    CImp = new QCheckBox(p);
    CImp->setObjectName(QStringLiteral("CImp"));

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    // Sets the control as the label's buddy, the link by which Qt knows which field a caption
    // belongs to. The control itself is placed by the caller, since the currency sits in a nested
    // row and not directly in the grid.
    const auto rotulo = [&](const char* t, QWidget* controlo, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), p);
        l->setBuddy(controlo);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("Da Data:", TxtDaData, 0, 0);
    g->addWidget(TxtDaData, 0, 1);
    rotulo("À Data:", TxtAData, 1, 0);
    g->addWidget(TxtAData, 1, 1);
    rotulo("Tipo de movimento:", cmbTMov, 0, 2);
    g->addWidget(cmbTMov, 0, 3);
    rotulo("Armazém:", CmbArm, 1, 2);
    g->addWidget(CmbArm, 1, 3);
    rotulo("Do tipo de documento:", CmbDoTipo, 0, 4);
    g->addWidget(CmbDoTipo, 0, 5);
    rotulo("Ao tipo de documento:", CmbAoTipo, 1, 4);
    g->addWidget(CmbAoTipo, 1, 5);
    rotulo("Câmbios:", CmbCamb, 2, 4);
    auto* moeda = new QHBoxLayout;
    moeda->addWidget(CmbCamb, 1);
    moeda->addWidget(CImp);
    // The box shows no text of its own: its caption is the label beside it.
    auto* data = new QLabel(QStringLiteral("Data de impressão"), p);
    data->setBuddy(CImp);
    moeda->addWidget(data);
    g->addLayout(moeda, 2, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 2);

    encheMovimentos(Listagens::ListaMovimentos::Artigos, 0);
    encheArmazens();
    defineVerDiario([this] { return Listagens::relatorioDiarioMovimentos(bd(), filtro()); });
}

void FrmDiaMov::encheArmazens()
{
    // "Todos" first, then every warehouse, so that each one can be listed alone.
    CmbArm->clear();
    // Carries an empty value in place of a code; filtro() does not read it.
    CmbArm->addItem(QStringLiteral("Todos"), QVariant());
    const ResultadoDe<ModBD::Lista> l = Listagens::leLista(bd(), Listagens::ListaFiltro::Armazens);
    if (!l)
        Prompt::mostraFalha(l);
    else
        for (const ModBD::EntradaLista& e : *l)
            CmbArm->addItem(e.texto, e.codigo);
    CmbArm->setCurrentIndex(0);
}

Listagens::FiltroDiarioMovimentos FrmDiaMov::filtro() const
{
    Listagens::FiltroDiarioMovimentos f;
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.movimento = cmbTMov->currentIndex();
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    f.todosArmazens = CmbArm->currentIndex() <= 0;
    f.armazem = f.todosArmazens ? 0 : CmbArm->currentData().toLongLong();
    f.moeda = escolhaMoeda();
    f.dataImpressao = CImp->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
