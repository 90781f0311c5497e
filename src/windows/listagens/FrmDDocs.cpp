/*
 * Builds the filter panel of the documents journal and turns its state into the filter of the
 * report. The constructor passes a configuration and the opening date to the base frame, adds four
 * controls of its own, lays them out beside the inherited ones and fills the lists through
 * Carrega. The callback registered at the end calls filtro() when it runs, so the report follows
 * the panel as it stands at that moment.
 */
#include "windows/listagens/FrmDDocs.h"

#include "base/ModMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

Janelas::ConfiguracaoDiario configuracaoDDocs()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Diário de documentos");
    c.margemLargura = 345;
    c.margemAltura = 1950;
    c.comNenhum = true;
    c.primeiraData = Listagens::PrimeiraData::InicioMes;
    c.ferramentasOcultas = {0, 1, 18, 19, 20};
    return c;
}

// Used twice, for the base constructor and for Carrega, because the constructor's own parameter
// stays as the caller gave it, possibly invalid.
QDate trabalhoDe(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmDDocs::FrmDDocs(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDDocs(), principal, trabalhoDe(trabalho), pai)
{
    setObjectName(QStringLiteral("FrmDDocs"));
    QWidget* p = painel();
    CmbListar = new QComboBox(p);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItem(QStringLiteral("Data"), 0);
    CmbListar->addItem(QStringLiteral("Número"), 1);
    TxtDoNumero = new QLineEdit(p);
    TxtDoNumero->setObjectName(QStringLiteral("TxtDoNumero"));
    TxtDoNumero->setMaxLength(13);
    // The wide upper bound is set before the two fields are connected, so it stands until
    // something is typed in the lower field. Typing 120 there makes the upper field 120 too, a
    // range of one number, until the upper one is edited in its turn.
    TxtAoNumero = new QLineEdit(QStringLiteral("999999999999"), p);
    TxtAoNumero->setObjectName(QStringLiteral("TxtAoNumero"));
    TxtAoNumero->setMaxLength(13);
    ChkTot = new QCheckBox(QStringLiteral("Só totais"), p);
    ChkTot->setObjectName(QStringLiteral("ChkTot"));
    cmbTMov->addItems(Listagens::movimentosDiarioDocumentos());

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        g->addWidget(new QLabel(QString::fromUtf8(t), p), linha, coluna);
    };
    rotulo("Câmbios", 0, 0);
    g->addWidget(CmbCamb, 1, 0);
    rotulo("Listar por", 2, 0);
    g->addWidget(CmbListar, 3, 0);
    rotulo("Do número", 0, 1);
    g->addWidget(TxtDoNumero, 1, 1);
    rotulo("Ao número", 2, 1);
    g->addWidget(TxtAoNumero, 3, 1);
    rotulo("Da Data", 0, 2);
    g->addWidget(TxtDaData, 1, 2);
    rotulo("À Data", 2, 2);
    g->addWidget(TxtAData, 3, 2);
    rotulo("Do tipo", 0, 3);
    g->addWidget(CmbDoTipo, 1, 3);
    rotulo("Ao Tipo", 2, 3);
    g->addWidget(CmbAoTipo, 3, 3);
    g->addWidget(ChkTot, 1, 4);
    rotulo("Tipo de movimento", 2, 4);
    g->addWidget(cmbTMov, 3, 4);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);

    // The upper number follows the lower one as it is typed.
    connect(TxtDoNumero, &QLineEdit::textChanged, TxtAoNumero, &QLineEdit::setText);

    // Opens on the second movement of the list. filtro() passes on the bare index, so the order of
    // movimentosDiarioDocumentos() must match what the report expects.
    cmbTMov->setCurrentIndex(1);
    Carrega(trabalhoDe(trabalho));
    defineVerDiario([this] { return Listagens::relatorioDiarioDocumentos(bd(), filtro()); });
}

// The number range, the movement and the totals box are not touched here, so a second call leaves
// them as the user set them.
void FrmDDocs::Carrega(const QDate& trabalho)
{
    encheMoedas();
    encheTipos(Listagens::leTiposDocumento(bd()));
    CmbListar->setCurrentIndex(0);
    defineDatas(trabalho);
}

Listagens::FiltroDiarioDocumentos FrmDDocs::filtro() const
{
    Listagens::FiltroDiarioDocumentos f;
    f.moeda = escolhaMoeda();
    // Index 1 is "Número"; "Data" (0) and no selection (-1) both list by date.
    f.porNumero = CmbListar->currentIndex() == 1;
    f.doNumero = TxtDoNumero->text();
    f.aoNumero = TxtAoNumero->text();
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    f.movimento = cmbTMov->currentIndex();
    f.soTotais = ChkTot->isChecked();
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}
