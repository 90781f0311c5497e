/*
 * Offers three modes over the shared accounts window and turns the controls into the filter that
 * relatorioPendentes receives. The filter is read when the function given to defineVer runs, so it
 * follows the controls at that moment. The mode's position in its list decides which dates show
 * and also becomes the enum value in the filter. Link clicks go from the viewer through ligacao to
 * abrePendentes.
 */
#include "windows/contascorrentes/FrmCCOPend.h"

#include "base/ModMain.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/terceiros/FrmTerceirosPend.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

FrmCCOPend::FrmCCOPend(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaContas(std::move(db), QStringLiteral("Pendentes"), principal, 2190, 16, QStringLiteral("Moeda:"), pai)
{
    setObjectName(QStringLiteral("FrmCCOPend"));
    findChild<QLabel*>(QStringLiteral("Label1(0)"))->setText(QStringLiteral("Modo:"));
    CmbModo->addItems({QStringLiteral("Acumulado"), QStringLiteral("Á data"), QStringLiteral("Limitado")});
    CkVenc = new QCheckBox(QStringLiteral("Ord. Data Venc."), painel());
    CkVenc->setObjectName(QStringLiteral("CkVenc"));
    grelhaFiltros()->addWidget(CkVenc, 1, 5, 1, 2);
    connect(CmbModo, &QComboBox::currentIndexChanged, this, [this] { CmbModo_Click(); });
    abrePendentes = [this](const QString& tipo, qint32 codigo) { FrmTerceirosPend::mostra(this, m_db, tipo, codigo); };
    connect(visor(), &Relatorios::VisorRelatorio::ligacaoClicada, this, [this](const QString& l) { ligacao(l); });
    carregaListas();
    // Comes after the modes are added: index 0 cannot be selected in an empty combo box.
    Limpar();
    defineVer([this] { return Listagens::relatorioPendentes(m_db, filtro()); });
}

void FrmCCOPend::Limpar()
{
    JanelaContas::Limpar();
    CmbModo->setCurrentIndex(0);
    // Read after the base reset, so the start is reckoned from the end date left there: 15-03-2024
    // gives 15-03-2014.
    const QDate hoje = TxtData[1]->date();
    // Ten years back; 29 February falls on the 28th.
    TxtData[0]->setDate(hoje.addYears(-10));
    // Called outright because setCurrentIndex emits no signal when the index is already 0.
    CmbModo_Click();
}

void FrmCCOPend::CmbModo_Click()
{
    const int m = CmbModo->currentIndex();
    LabelData[0]->setVisible(m == 2);
    TxtData[0]->setVisible(m == 2);
    LabelData[1]->setVisible(m >= 1);
    TxtData[1]->setVisible(m >= 1);
}

Listagens::FiltroPendentes FrmCCOPend::filtro() const
{
    Listagens::FiltroPendentes f;
    f.contas = filtroContas();
    f.modo = Listagens::ModoPendentes(std::clamp(CmbModo->currentIndex(), 0, 2));
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.ordemVencimento = CkVenc->isChecked();
    return f;
}

void FrmCCOPend::ligacao(const QString& l)
{
    QString tipo;
    qint32 codigo = 0;
    // Links that do not parse as a third party are ignored, and an empty function is not called,
    // which would throw.
    if (Listagens::leLigacaoTerceiro(l, tipo, codigo) && abrePendentes)
        abrePendentes(tipo, codigo);
}
