/*
 * Collects an analysis choice, one reference date, four day limits and a totals-only mark into the
 * filter for relatorioCobrancas. The constructor relabels the shared window's controls, adds its
 * own, resets through Limpar and registers the report function, which reads the filter when it
 * runs.
 */
#include "windows/contascorrentes/FrmCcoCP.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

FrmCcoCP::FrmCcoCP(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaContas(std::move(db), QStringLiteral("Balancete de cobranças/pagamentos"), principal, 2500, 31,
                   QStringLiteral("Moeda:"), pai)
{
    setObjectName(QStringLiteral("FrmCcoCP"));
    findChild<QLabel*>(QStringLiteral("Label1(0)"))->setText(QStringLiteral("Análise"));
    // A second pointer to the base class's combo box, not a new one: a change through either name
    // reaches the same control.
    cmbAn = CmbModo;
    cmbAn->setObjectName(QStringLiteral("cmbAn"));
    cmbAn->addItems({QStringLiteral("Todos "), QStringLiteral("Vencidos"), QStringLiteral("A vencer")});
    // One day: the reference date.
    LabelData[0]->hide();
    TxtData[0]->hide();
    QGridLayout* g = grelhaFiltros();
    auto* lDias = new QLabel(QStringLiteral("Nº Dias"), painel());
    lDias->setObjectName(QStringLiteral("Label4"));
    g->addWidget(lDias, 1, 5);
    auto* dias = new QHBoxLayout;
    const int inicio[4] = {30, 60, 90, 120};
    for (int i = 0; i < 4; ++i) {
        TxtDias[i] = new QSpinBox(painel());
        // The object names count from 1 and the array from 0: TxtDias[0] is "TxtDias(1)".
        TxtDias[i]->setObjectName(QStringLiteral("TxtDias(%1)").arg(i + 1));
        TxtDias[i]->setRange(0, 999999999);
        TxtDias[i]->setValue(inicio[i]);
        dias->addWidget(TxtDias[i]);
    }
    g->addLayout(dias, 1, 6, 1, 3);
    CkTot = new QCheckBox(QStringLiteral("Só totais"), painel());
    CkTot->setObjectName(QStringLiteral("CkTot"));
    g->addWidget(CkTot, 2, 5, 1, 2);
    carregaListas();
    Limpar();
    defineVer([this] { return Listagens::relatorioCobrancas(m_db, filtro()); });
}

void FrmCcoCP::Limpar()
{
    JanelaContas::Limpar();
    cmbAn->setCurrentIndex(0);
    TxtCod[0]->setFocus();
}

Listagens::FiltroCobrancas FrmCcoCP::filtro() const
{
    Listagens::FiltroCobrancas f;
    f.contas = filtroContas();
    f.analise = Listagens::AnaliseCobrancas(std::clamp(cmbAn->currentIndex(), 0, 2));
    // The reference day is the second date box, the one left visible.
    f.aData = TxtData[1]->date();
    // Passed in screen order; four limits, 30, 60, 90 and 120 at the start, bound the five
    // columns.
    for (int i = 0; i < 4; ++i)
        f.dias[size_t(i)] = TxtDias[i]->value();
    f.soTotais = CkTot->isChecked();
    return f;
}
