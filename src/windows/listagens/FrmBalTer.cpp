/*
 * Builds the filter controls for a balance of third parties and their articles, and captures them
 * for the report. Third parties are bounded by code or by name, as cmbTerLimites says, and
 * cmbTerLimites_Click shows the matching pair of boxes. The article range is left to m_intervalos,
 * which follows CmbListar. Return in a name box goes from eventFilter to completaTerceiro, which
 * replaces that box's list with the names found for the chosen type. filtro() reads all of this
 * without changing a control.
 */
#include "windows/listagens/FrmBalTer.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "windows/Controlos.h"
#include "windows/listagens/IntervalosArtigos.h"
#include "windows/listagens/JanelaDiario.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// Used only to set the opening dates; the window does not keep the working date afterwards.
QDate trabalhoBalTer(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmBalTer::FrmBalTer(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QStringLiteral("Balancete de terceiros"), principal, 345, 2370, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmBalTer"));
    // The viewer tools are switched off one by one, by the names that belong to these positions.
    for (const QString& f : Janelas::ferramentasDePosicoes({0, 1, 3, 5, 10, 18, 19, 20}))
        visor()->desligaFerramenta(f);
    const QDate dia = trabalhoBalTer(trabalho);
    QWidget* p = painel();
    CmbListar = Controlos::listaSimples(QStringLiteral("CmbListar"), p);
    CmbListar->addItems(Listagens::textosListarBalancete());
    CmbTip = Controlos::listaSimples(QStringLiteral("CmbTip"), p);
    cmbTerLimites = Controlos::listaSimples(QStringLiteral("cmbTerLimites"), p);
    cmbTerLimites->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome")});
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = Janelas::caixaData(QStringLiteral("TxtData(%1)").arg(i), p);
        // A code box the user has not typed into is no bound: it shows empty.
        txtCodTer[i] = new QSpinBox(p);
        txtCodTer[i]->setObjectName(QStringLiteral("txtCodTer(%1)").arg(i));
        // The value -1 lies below every code that can be typed and means "no bound", which leaves
        // 0 usable as a real code. filtro() relies on this.
        txtCodTer[i]->setRange(-1, 999999999);
        // Qt shows this text in place of the number at the minimum, here -1. It has to be a space,
        // since an empty text turns the feature off and "-1" would appear.
        txtCodTer[i]->setSpecialValueText(QStringLiteral(" "));
        txtCodTer[i]->setValue(-1);
        txtCodTer[i]->setButtonSymbols(QAbstractSpinBox::NoButtons);
        CmbTer[i] = Controlos::listaSimples(QStringLiteral("CmbTer(%1)").arg(i), p);
        CmbTer[i]->setEditable(true);
        // Keeps typed text from being added to the list, which should hold only the names found by
        // a search.
        CmbTer[i]->setInsertPolicy(QComboBox::NoInsert);
        CmbTer[i]->setMinimumWidth(160);
        // The keys of an editable list arrive at its inner line edit, so both objects are watched.
        CmbTer[i]->installEventFilter(this);
        CmbTer[i]->lineEdit()->installEventFilter(this);
    }
    CmbCamb = Controlos::listaSimples(QStringLiteral("CmbCamb"), p);
    CmbBal = Controlos::listaSimples(QStringLiteral("CmbBal"), p);
    CmbBal->addItems(Listagens::textosBalanceteTerceiros());
    CKZero = Janelas::marca(QStringLiteral("CKZero"), QString::fromUtf8("Lista art. a zero"), p);
    CKSTot = Janelas::marca(QStringLiteral("CKSTot"), QString::fromUtf8("Só totais"), p);
    CImp = Janelas::marca(QStringLiteral("CImp"), QString::fromUtf8("Data de impressão"), p);
    // Must exist before the connections and mostra calls below, which use it without testing for
    // null.
    m_intervalos = new Janelas::IntervalosArtigos(m_db, p, this, 59, 200);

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
    rotulo("Tipo terceiro:", 2, 0);
    g->addWidget(CmbTip, 3, 0);
    rotulo("Da data:", 0, 1);
    g->addWidget(TxtData[0], 1, 1);
    rotulo("À data:", 2, 1);
    g->addWidget(TxtData[1], 3, 1);
    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel(QStringLiteral("Do terceiro:"), p));
    topo->addWidget(cmbTerLimites);
    g->addLayout(topo, 0, 2);
    for (int i = 0; i < 2; ++i) {
        auto* h = new QHBoxLayout;
        h->addWidget(txtCodTer[i], 1);
        h->addWidget(CmbTer[i], 1);
        // The start goes in row 1 and the end in row 3, which leaves row 2 for the "Ao terceiro:"
        // label.
        g->addLayout(h, 1 + 2 * i, 2);
    }
    rotulo("Ao terceiro:", 2, 2);
    m_intervalos->coloca(g, 0, 3);
    rotulo("Câmbios:", 0, 5);
    g->addWidget(CmbCamb, 1, 5);
    rotulo("Balancete::", 2, 5);
    g->addWidget(CmbBal, 3, 5);
    g->addWidget(CKZero, 0, 6);
    g->addWidget(CKSTot, 1, 6);
    g->addWidget(CImp, 2, 6);
    g->setColumnStretch(3, 3);

    // "Nenhum" first, then the currencies; the active one chosen.
    Janelas::encheMoedasComNenhum(CmbCamb, m_db);
    // The types of third party in alphabetical order.
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(m_db, Listagens::ListaFiltro::TiposTerceiro);
    // Only the texts are kept, because the filter passes the type by its text. If the read fails,
    // the window still opens with an empty list of types and filtro() gives an empty type.
    if (tipos) {
        QStringList t;
        for (const ModBD::EntradaLista& e : *tipos)
            t << e.texto;
        // Compares by Portuguese rules. A plain QString comparison goes by character code and
        // would put a word starting with "Á" after one starting with "Z".
        QCollator col(QLocale(QLocale::Portuguese, QLocale::Portugal));
        std::sort(t.begin(), t.end(), [&](const QString& a, const QString& b) { return col.compare(a, b) < 0; });
        CmbTip->addItems(t);
    } else {
        Prompt::mostraFalha(tipos);
    }

    TxtData[1]->setDate(dia);
    // From the first of the working month to the working date: 17 May gives 1 May to 17 May.
    TxtData[0]->setDate(QDate(dia.year(), dia.month(), 1));
    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this](int i) { m_intervalos->mostra(i); });
    connect(cmbTerLimites, &QComboBox::currentIndexChanged, this, [this] { cmbTerLimites_Click(); });
    // Typing the first code bounds the balance to that one third party until the last changes.
    connect(txtCodTer[0], &QSpinBox::valueChanged, this, [this](int v) { txtCodTer[1]->setValue(v); });
    CmbBal->setCurrentIndex(0);
    CmbListar->setCurrentIndex(0);
    // Called directly, like cmbTerLimites_Click below, because an index that is already 0 sends no
    // signal and the boxes would keep their first visibility.
    m_intervalos->mostra(0);
    CmbTip->setCurrentIndex(CmbTip->count() > 0 ? 0 : -1);
    // A text that sorts after ordinary names, so the upper end of the name range starts out open.
    CmbTer[1]->setEditText(QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzzzz"));
    cmbTerLimites->setCurrentIndex(0);
    cmbTerLimites_Click();
    CImp->setChecked(true);
    registaCampo(QStringLiteral("TxtCod(0)"), m_intervalos->TxtCod[0]);
    registaCampo(QStringLiteral("TxtCod(1)"), m_intervalos->TxtCod[1]);

    // The controls are read when this function runs, so each report follows the choices of that
    // moment.
    defineVer([this] { return Listagens::relatorioBalanceteTerceiros(m_db, filtro()); });
}

// Only visibility changes. The hidden pair keeps its values, so switching back brings them up
// again, and filtro() still captures them.
void FrmBalTer::cmbTerLimites_Click()
{
    const bool porCodigo = cmbTerLimites->currentIndex() == 0;
    for (int i = 0; i < 2; ++i) {
        txtCodTer[i]->setVisible(porCodigo);
        CmbTer[i]->setVisible(!porCodigo);
    }
}

// Searches with the typed text among the third parties of the type selected in CmbTip. The search
// comes before the list is touched: clearing an editable list also clears its text, and a failed
// search leaves both the text and the old names as they were.
void FrmBalTer::completaTerceiro(int i)
{
    const ResultadoDe<QStringList> nomes = Listagens::nomesTerceirosTipo(m_db, CmbTip->currentText(), CmbTer[i]->currentText());
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    CmbTer[i]->clear();
    CmbTer[i]->addItems(*nomes);
    // Filling an empty list makes Qt select its first entry. This undoes it, so the first name
    // found does not become a bound unless the user picks it. Until then the box is empty.
    CmbTer[i]->setCurrentIndex(-1);
    CmbTer[i]->setEditText(QString());
}

bool FrmBalTer::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(evento)->key();
        // Return and the keypad's Enter are different keys in Qt, so both are tested.
        if (k == Qt::Key_Return || k == Qt::Key_Enter)
            for (int i = 0; i < 2; ++i)
                if (objecto == CmbTer[i] || objecto == CmbTer[i]->lineEdit()) {
                    completaTerceiro(i);
                    // The key stops here, so neither the list nor the window acts on it as well.
                    // Other keys and other objects go on to the base class.
                    return true;
                }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}

// Captures the bounds by code and by name together, with terceirosPorNome telling which pair the
// user was shown.
Listagens::FiltroBalanceteTerceiros FrmBalTer::filtro() const
{
    Listagens::FiltroBalanceteTerceiros f;
    f.tipoTerceiro = CmbTip->currentText();
    f.terceirosPorNome = cmbTerLimites->currentIndex() == 1;
    // An empty box holds -1 and leaves the bound as the filter was created, while 0 is passed on
    // as a code. Typing 25 in the first box also puts 25 in the second, so both bounds become 25.
    if (txtCodTer[0]->value() >= 0)
        f.doTerceiro = txtCodTer[0]->value();
    if (txtCodTer[1]->value() >= 0)
        f.aoTerceiro = txtCodTer[1]->value();
    f.doNomeTerceiro = CmbTer[0]->currentText();
    f.aoNomeTerceiro = CmbTer[1]->currentText();
    f.listar = CmbListar->currentIndex();
    // Every article range is captured whichever one is shown; listar carries the choice between
    // them.
    const Janelas::IntervalosArtigos& i = *m_intervalos;
    f.doCodigo = i.TxtCod[0]->text();
    f.aoCodigo = i.TxtCod[1]->text();
    f.doNome = i.CmbNome[0]->currentText();
    f.aoNome = i.CmbNome[1]->currentText();
    f.doFamilia = i.CmbFam[0]->currentText();
    f.aoFamilia = i.CmbFam[1]->currentText();
    f.doGrupo = i.CmbDoG->currentText();
    f.aoGrupo = i.CmbAoG->currentText();
    f.de = TxtData[0]->date();
    f.ate = TxtData[1]->date();
    f.balancete = CmbBal->currentIndex();
    f.textoBalancete = CmbBal->currentText();
    f.zeros = CKZero->isChecked();
    f.soTotais = CKSTot->isChecked();
    f.imprimeData = CImp->isChecked();
    // Entry 0 is "Nenhum", so a currency counts as chosen from entry 1 on. With no selection at
    // all the code reads as 0 and the flag is false.
    f.moeda.escolhida = CmbCamb->currentIndex() > 0;
    f.moeda.codigo = CmbCamb->currentData().toLongLong();
    f.moeda.texto = CmbCamb->currentText();
    f.moedaActiva = ModMain::ctx().byMoedaActiva;
    f.cambioActivo = ModMain::ctx().dblCambioActiva;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // The system's date, not the working date that set the opening period.
    f.hoje = QDate::currentDate();
    return f;
}
