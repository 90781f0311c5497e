/*
 * Passes the chosen detail and period to relatorioExtracto through a filter read when the report
 * runs; resetting is left wholly to the base class.
 */
#include "windows/contascorrentes/FrmCcoExt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

FrmCcoExt::FrmCcoExt(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaContas(std::move(db), QStringLiteral("Extracto de movimentos"), principal, 1700, 14, QStringLiteral("Cambio:"),
                   pai)
{
    setObjectName(QStringLiteral("FrmCcoExt"));
    findChild<QLabel*>(QStringLiteral("Label1(0)"))->setText(QStringLiteral("Extracto:"));
    CmbModo->addItems({QStringLiteral("Sintético"), QStringLiteral("Detalhado")});
    carregaListas();
    Limpar();
    defineVer([this] { return Listagens::relatorioExtracto(m_db, filtro()); });
}

Listagens::FiltroExtracto FrmCcoExt::filtro() const
{
    Listagens::FiltroExtracto f;
    f.contas = filtroContas();
    // Goes by list position: "Sintético" must stay first, and no selection (-1) counts as
    // detailed.
    f.sintetico = CmbModo->currentIndex() == 0;
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    return f;
}
