/*
 * Turns the shared accounts window into one for a monthly balance: a month list takes the place of
 * the dates, and two tick boxes set which parties may be printed. The month comes from the list
 * but the year from the working date, so the user picks a month of that year. The constructor
 * fills the lists, resets them through Limpar and then registers the report function, which reads
 * filtro at each run.
 */
#include "windows/contascorrentes/FrmCcoBal.h"

#include "base/ModMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

FrmCcoBal::FrmCcoBal(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaContas(std::move(db), QStringLiteral("Balancete Contas correntes"), principal, 1810, 0,
                   QStringLiteral("Câmbios:"), pai)
{
    setObjectName(QStringLiteral("FrmCcoBal"));
    findChild<QLabel*>(QStringLiteral("Label1(0)"))->setText(QStringLiteral("Balancete:"));
    CmbModo->addItems({QStringLiteral("Mensal"), QStringLiteral("Acumulado ano"), QStringLiteral("Acumulado geral")});
    // The period is a month: no dates.
    for (int i = 0; i < 2; ++i) {
        LabelData[i]->hide();
        TxtData[i]->hide();
    }
    cmbMes = new QComboBox(painel());
    cmbMes->setObjectName(QStringLiteral("cmbMes"));
    cmbMes->addItems({QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QStringLiteral("Março"), QStringLiteral("Abril"),
                      QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
                      QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"),
                      QStringLiteral("Dezembro")});
    chkSald = new QCheckBox(QStringLiteral("Contas saldadas"), painel());
    chkSald->setObjectName(QStringLiteral("chkSald"));
    // Ticked at the start; Limpar here does not touch the two boxes.
    chkSald->setChecked(true);
    chkSMov = new QCheckBox(QStringLiteral("Contas s/ mov"), painel());
    chkSMov->setObjectName(QStringLiteral("chkSMov"));
    chkSMov->setChecked(true);
    grelhaFiltros()->addWidget(new QLabel(QStringLiteral("Mês:"), painel()), 1, 0);
    grelhaFiltros()->addWidget(cmbMes, 1, 1);
    grelhaFiltros()->addWidget(chkSald, 1, 5, 1, 2);
    grelhaFiltros()->addWidget(chkSMov, 2, 5, 1, 2);
    carregaListas();
    // Needs cmbMes created and filled, as Limpar selects an entry in it.
    Limpar();
    defineVer([this] { return Listagens::relatorioBalancete(m_db, filtro()); });
}

void FrmCcoBal::Limpar()
{
    JanelaContas::Limpar();
    // Set after the base reset so that this choice is the one that stands.
    CmbModo->setCurrentIndex(1);
    const QDate hoje = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    // Months count from 1 and list positions from 0: March, 3, is entry 2.
    cmbMes->setCurrentIndex(hoje.month() - 1);
}

Listagens::FiltroBalancete FrmCcoBal::filtro() const
{
    Listagens::FiltroBalancete f;
    f.contas = filtroContas();
    f.modo = Listagens::ModoBalancete(std::clamp(CmbModo->currentIndex(), 0, 2));
    f.mes = cmbMes->currentIndex() + 1;
    // Looked up again at each call, so a working date moved to another year changes the year
    // reported without a reset.
    const QDate hoje = ModMain::ctx().dDataTrabalho.isValid() ? ModMain::ctx().dDataTrabalho : QDate::currentDate();
    f.ano = hoje.year();
    f.saldadas = chkSald->isChecked();
    f.semMovimento = chkSMov->isChecked();
    return f;
}
