/*
 * Sets up the filter panel of the article extract and hands the listing window a function that
 * produces the report. The constructor creates the controls, lays them out, fills the currency and
 * warehouse lists and sets the starting values. The article ranges are kept by the
 * IntervalosArtigos object, which shows the fields for the index chosen in CmbListar. Nothing is
 * copied out of the controls until the report function runs; it then calls filtro() for a complete
 * set of choices.
 */
#include "windows/listagens/FrmExtArt.h"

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

// An invalid working date falls back to the one in the application context. The db parameter is
// moved into m_db, so the body must use the member.
FrmExtArt::FrmExtArt(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QStringLiteral("Extracto de artigos"), principal, 345, 1950, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmExtArt"));
    for (const QString& f : Janelas::ferramentasDePosicoes({0, 1, 3, 4, 8, 9, 10, 17, 18, 19, 20}))
        visor()->desligaFerramenta(f);
    const QDate dia = trabalho.isValid() ? trabalho : ModMain::ctx().dDataTrabalho;
    QWidget* p = painel();
    CmbListar = Controlos::listaSimples(QStringLiteral("CmbListar"), p);
    CmbListar->addItems(Listagens::textosListarExtracto());
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = Janelas::caixaData(QStringLiteral("TxtData(%1)").arg(i), p);
    }
    CmbArm = Controlos::listaSimples(QStringLiteral("CmbArm"), p);
    chkStk = Janelas::marca(QStringLiteral("chkStk"), QString::fromUtf8("Só Movs. que influenciam stocks"), p);
    CKQ = Janelas::marca(QStringLiteral("CKQ"), QString::fromUtf8("Quebra de página por artigo"), p);
    CmbCamb = Controlos::listaSimples(QStringLiteral("CmbCamb"), p);
    CImp = Janelas::marca(QStringLiteral("CImp"), QString::fromUtf8("Data de impressão"), p);
    m_intervalos = new Janelas::IntervalosArtigos(m_db, p, this, 65, 200);

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), p);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("Listar por:", 0, 0);
    g->addWidget(CmbListar, 1, 0);
    g->addWidget(CKQ, 3, 0);
    rotulo("Da data:", 0, 1);
    g->addWidget(TxtData[0], 1, 1);
    rotulo("À data:", 2, 1);
    g->addWidget(TxtData[1], 3, 1);
    m_intervalos->coloca(g, 0, 2);
    rotulo("Armazém:", 0, 4);
    g->addWidget(CmbArm, 1, 4);
    g->addWidget(chkStk, 3, 4);
    rotulo("Câmbios:", 0, 5);
    g->addWidget(CmbCamb, 1, 5);
    g->addWidget(CImp, 3, 5);
    g->setColumnStretch(2, 3);

    // "Nenhum" first, then the currencies; the active one chosen.
    Janelas::encheMoedasComNenhum(CmbCamb, m_db);
    // Every warehouse first, as in the inventory, then each one by code.
    Janelas::encheArmazensComTodos(CmbArm, m_db, Listagens::kTodosArmazensExtracto);

    // The period starts on the first day of the working date's month: a date of 17 May gives 1 May
    // to 17 May.
    TxtData[1]->setDate(dia);
    TxtData[0]->setDate(QDate(dia.year(), dia.month(), 1));
    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this](int i) { m_intervalos->mostra(i); });
    // A "from" code typed or chosen is copied into the "to" code.
    connect(m_intervalos->TxtCod[0], &QLineEdit::textChanged, m_intervalos->TxtCod[1], &QLineEdit::setText);
    // The starting values are set after the connections, so an explicit mostra(0) is still needed:
    // selecting an index that is already current emits no signal.
    chkStk->setChecked(true);
    CImp->setChecked(true);
    CmbListar->setCurrentIndex(0);
    m_intervalos->mostra(0);
    // Set after the copying connection and on the "to" field alone, so the "from" field stays as
    // it is. The first change of the "from" code replaces this wide upper bound.
    m_intervalos->TxtCod[1]->setText(QStringLiteral("zzzzzz"));
    registaCampo(QStringLiteral("TxtCod(0)"), m_intervalos->TxtCod[0]);
    registaCampo(QStringLiteral("TxtCod(1)"), m_intervalos->TxtCod[1]);

    // The filter is built when the function runs, so each report takes the values then in the
    // controls.
    defineVer([this] { return Listagens::relatorioExtractoArtigos(m_db, filtro()); });
}

// Fills the code, name and family ranges together; listar tells the report which of them was
// chosen.
Listagens::FiltroExtractoArtigos FrmExtArt::filtro() const
{
    Listagens::FiltroExtractoArtigos f;
    f.listar = CmbListar->currentIndex();
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    const Janelas::IntervalosArtigos& i = *m_intervalos;
    f.doCodigo = i.TxtCod[0]->text();
    f.aoCodigo = i.TxtCod[1]->text();
    f.doNome = i.CmbNome[0]->currentText();
    f.aoNome = i.CmbNome[1]->currentText();
    f.doFamilia = i.CmbFam[0]->currentText();
    f.aoFamilia = i.CmbFam[1]->currentText();
    // Index 0 is the entry for all warehouses and -1 means no entry; both give the constant for
    // all instead of the item's data.
    f.armazem = CmbArm->currentIndex() > 0 ? qint32(CmbArm->currentData().toLongLong()) : Listagens::kTodosArmazensExtracto;
    f.nomeArmazem = CmbArm->currentIndex() > 0 ? CmbArm->currentText() : QStringLiteral("Todos");
    f.soStock = chkStk->isChecked();
    f.quebraPagina = CKQ->isChecked();
    f.imprimeData = CImp->isChecked();
    // With "Nenhum" at index 0, escolhida is false even though the code and text below are still
    // filled, so escolhida has to be tested first.
    f.moeda.escolhida = CmbCamb->currentIndex() > 0;
    f.moeda.codigo = CmbCamb->currentData().toLongLong();
    f.moeda.texto = CmbCamb->currentText();
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // This is the computer's date, not the working date used for the period.
    f.hoje = QDate::currentDate();
    return f;
}
