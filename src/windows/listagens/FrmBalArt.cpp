/*
 * Builds the filter controls for a balance of articles and captures them for the report. The
 * working date is settled at construction and sets the opening dates, the limit on the last date
 * and a field of the filter. Two choices drive what is shown: CmbListar tells m_intervalos which
 * article range to display, and CmbTip decides through CmbTip_Click whether the first date is
 * visible. filtro() also writes to a control, since it can reset the hidden first date before
 * reading it.
 */
#include "windows/listagens/FrmBalArt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Controlos.h"
#include "windows/listagens/IntervalosArtigos.h"
#include "windows/listagens/JanelaDiario.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The context's date is taken once, when the window is built, so a later change of it does not
// reach this window.
QDate trabalhoBalArt(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmBalArt::FrmBalArt(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QStringLiteral("Balancete de artigos"), principal, 345, 2355, pai)
    , m_db(std::move(db))
    , m_trabalho(trabalhoBalArt(trabalho))
{
    setObjectName(QStringLiteral("FrmBalArt"));
    // The viewer tools are switched off one by one, by the names that belong to these positions.
    for (const QString& f : Janelas::ferramentasDePosicoes({0, 1, 19, 20}))
        visor()->desligaFerramenta(f);
    QWidget* p = painel();
    CmbListar = Controlos::listaSimples(QStringLiteral("CmbListar"), p);
    CmbListar->addItems(Listagens::textosListarBalancete());
    CmbTip = Controlos::listaSimples(QStringLiteral("CmbTip"), p);
    CmbTip->addItems(Listagens::textosTipoPeriodo());
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = Janelas::caixaData(QStringLiteral("TxtData(%1)").arg(i), p);
    }
    CmbArm = Controlos::listaSimples(QStringLiteral("CmbArm"), p);
    CmbBal = Controlos::listaSimples(QStringLiteral("CmbBal"), p);
    CmbBal->addItems(Listagens::textosBalanceteArtigos());
    CKZero = Janelas::marca(QStringLiteral("CKZero"), QString::fromUtf8("Lista artigos a zero"), p);
    CKDet = Janelas::marca(QStringLiteral("CKDet"), QString::fromUtf8("Com detalhes"), p);
    CImp = Janelas::marca(QStringLiteral("CImp"), QString::fromUtf8("Data de impressão"), p);
    CKSTot = Janelas::marca(QStringLiteral("CKSTot"), QString::fromUtf8("Só totais"), p);
    CmbCamb = Controlos::listaSimples(QStringLiteral("CmbCamb"), p);
    // Must exist before the connections and mostra calls below, which use it without testing for
    // null.
    m_intervalos = new Janelas::IntervalosArtigos(m_db, p, this, 57, 200);

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    // Returns the label so that a caller can keep it. Only "Da data:" needs this, because Label7
    // is hidden and shown with its date.
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), p);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("Listar por:", 0, 0);
    g->addWidget(CmbListar, 1, 0);
    rotulo("Tipo:", 2, 0);
    g->addWidget(CmbTip, 3, 0);
    Label7 = rotulo("Da data:", 0, 1);
    Label7->setObjectName(QStringLiteral("Label7"));
    g->addWidget(TxtData[0], 1, 1);
    rotulo("À data:", 2, 1);
    g->addWidget(TxtData[1], 3, 1);
    m_intervalos->coloca(g, 0, 2);
    rotulo("Armazém:", 0, 4);
    g->addWidget(CmbArm, 1, 4);
    rotulo("Balancete::", 2, 4);
    g->addWidget(CmbBal, 3, 4);
    g->addWidget(CKZero, 0, 5);
    g->addWidget(CKDet, 1, 5);
    g->addWidget(CImp, 2, 5);
    g->addWidget(CKSTot, 3, 5);
    rotulo("Câmbios:", 0, 6);
    g->addWidget(CmbCamb, 1, 6);
    g->setColumnStretch(2, 3);

    // "Nenhum" first, then the currencies; the active one chosen.
    Janelas::encheMoedasComNenhum(CmbCamb, m_db);
    // Every warehouse first, then each one by code.
    Janelas::encheArmazensComTodos(CmbArm, m_db, Listagens::kTodosArmazensBalancete);

    TxtData[1]->setDate(m_trabalho);
    // From the first of the working month to the working date: 17 May gives 1 May to 17 May.
    TxtData[0]->setDate(QDate(m_trabalho.year(), m_trabalho.month(), 1));
    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this](int i) { m_intervalos->mostra(i); });
    connect(CmbTip, &QComboBox::currentIndexChanged, this, [this] { CmbTip_Click(); });
    CmbListar->setCurrentIndex(0);
    // Called directly, like CmbTip_Click below, because an index that is already 0 sends no signal
    // and the first state would not be applied.
    m_intervalos->mostra(0);
    CmbTip->setCurrentIndex(0);
    CmbTip_Click();
    CmbBal->setCurrentIndex(0);
    // A text that sorts after ordinary names, so the upper end of the name range starts out open.
    m_intervalos->CmbNome[1]->setEditText(QStringLiteral("zzzzzzzzz"));
    registaCampo(QStringLiteral("TxtCod(0)"), m_intervalos->TxtCod[0]);
    registaCampo(QStringLiteral("TxtCod(1)"), m_intervalos->TxtCod[1]);

    defineVer([this] { return Listagens::relatorioBalanceteArtigos(m_db, filtro()); });
}

void FrmBalArt::CmbTip_Click()
{
    // Entry 2 is the free period, the one type where the user sets the first date. The other types
    // hide it with its label.
    const bool outro = CmbTip->currentIndex() == 2;
    Label7->setVisible(outro);
    TxtData[0]->setVisible(outro);
    // Outside the free period the last date cannot pass the end of the working year. Qt pulls a
    // later value back to the new maximum: with a working date in 2024, 5 January 2025 becomes 31
    // December 2024. Returning to the free period lifts the limit but does not bring the old date
    // back.
    TxtData[1]->setMaximumDate(outro ? QDate(9999, 12, 31) : QDate(m_trabalho.year(), 12, 31));
}

Listagens::FiltroBalanceteArtigos FrmBalArt::filtro()
{
    Listagens::FiltroBalanceteArtigos f;
    f.listar = CmbListar->currentIndex();
    f.tipo = CmbTip->currentIndex();
    f.ate = TxtData[1]->date();
    // Must run before de is read. A last date of 17 May gives 1 May, and that date stays in the
    // box if the user later changes to the free period. For other types de is whatever the box
    // holds.
    if (f.tipo == 0)
        TxtData[0]->setDate(QDate(f.ate.year(), f.ate.month(), 1));
    f.de = TxtData[0]->date();
    f.trabalho = m_trabalho;
    // All four ranges are captured whichever one is shown; listar carries the choice between them.
    const Janelas::IntervalosArtigos& i = *m_intervalos;
    f.doCodigo = i.TxtCod[0]->text();
    f.aoCodigo = i.TxtCod[1]->text();
    f.doNome = i.CmbNome[0]->currentText();
    f.aoNome = i.CmbNome[1]->currentText();
    f.doFamilia = i.CmbFam[0]->currentText();
    f.aoFamilia = i.CmbFam[1]->currentText();
    f.doGrupo = i.CmbDoG->currentText();
    f.aoGrupo = i.CmbAoG->currentText();
    // Entry 0 stands for every warehouse and no selection (-1) is treated alike. Only a later
    // entry has its code read.
    f.armazem = CmbArm->currentIndex() > 0 ? qint32(CmbArm->currentData().toLongLong()) : Listagens::kTodosArmazensBalancete;
    f.nomeArmazem = CmbArm->currentIndex() > 0 ? CmbArm->currentText() : QStringLiteral("Todos");
    f.balancete = CmbBal->currentIndex();
    f.zeros = CKZero->isChecked();
    f.detalhes = CKDet->isChecked();
    f.imprimeData = CImp->isChecked();
    f.soTotais = CKSTot->isChecked();
    // Entry 0 is "Nenhum", so a currency counts as chosen from entry 1 on. The code and text are
    // captured in either case, and the flag tells them apart.
    f.moeda.escolhida = CmbCamb->currentIndex() > 0;
    f.moeda.codigo = CmbCamb->currentData().toLongLong();
    f.moeda.texto = CmbCamb->currentText();
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // The system's date, separate from the working date held in trabalho.
    f.hoje = QDate::currentDate();
    return f;
}
