/*
 * Builds the filter controls for a ranking of third parties and turns them into a
 * FiltroAnaliseTerceiros for the report. The constructor creates and connects the controls,
 * Carrega then fills the lists from the database and sets the defaults, and the function handed to
 * defineVer calls filtro() when it runs. CmbListar_Click and filtro() both work from the index of
 * CmbListar, so the order of its texts, of the labels and of the tests on that index must agree.
 * Return in a name box is caught by eventFilter and becomes a name search.
 */
#include "windows/listagens/FrmAnalise.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/ListasFiltro.h"
#include "data/listagens/MovimentosArtigos.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// The parent owns the list, so no caller deletes it. The object name makes it reachable through
// Qt's findChild.
QComboBox* comboRanking(const QString& nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    return c;
}

} // namespace

void preencheMoedasRanking(QSqlDatabase db, QComboBox* lista)
{
    // Emptied before the read, so after a failure the list has no entries left over from an
    // earlier call.
    lista->clear();
    const ResultadoDe<ModBD::Lista> moedas = Listagens::leMoedas(db);
    if (!moedas) {
        Prompt::mostraFalha(moedas);
        return;
    }
    for (const ModBD::EntradaLista& e : *moedas)
        lista->addItem(e.texto, e.codigo);
    const ResultadoDe<qint64> actual = Listagens::leMoedaActualAnalise(db);
    // Each entry carries its code as data, and the current currency is looked up by that code.
    // With codes 3, 7 and 9 and 7 as the current one, i is 1. If the current one is 12, or could
    // not be read, i is -1 and the first entry is chosen. That second failure shows no message,
    // and an empty list stays at -1.
    const int i = actual ? lista->findData(*actual) : -1;
    lista->setCurrentIndex(i >= 0 ? i : (lista->count() > 0 ? 0 : -1));
}

// The db parameter is moved into m_db, so the body must use m_db and not db. An invalid working
// date is kept as it is and resolved later, in filtro().
FrmAnalise::FrmAnalise(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QString::fromUtf8("Análise ABC/Saldos"), principal, 345, 1950, pai)
    , m_db(std::move(db))
    , m_trabalho(trabalho)
{
    setObjectName(QStringLiteral("FrmAnalise"));
    QWidget* p = painel();
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(1);

    CmbListar = comboRanking(QStringLiteral("CmbListar"), p);
    CmbListar->addItems(Listagens::textosListarAnalise());
    CmbTipo = comboRanking(QStringLiteral("CmbTipo"), p);
    g->addWidget(new QLabel(QStringLiteral("Listar por:"), p), 0, 0);
    g->addWidget(CmbListar, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Tipo cliente:"), p), 2, 0);
    g->addWidget(CmbTipo, 3, 0);

    // The five ranges share one place: the listing shows its own.
    for (int i = 0; i < 2; ++i) {
        const QString n = QStringLiteral("(%1)").arg(i);
        Label5[i] = new QLabel(p);
        Label5[i]->setObjectName(QStringLiteral("Label5") + n);
        TxtCod[i] = new QSpinBox(p);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod") + n);
        TxtCod[i]->setRange(0, 999999999);
        CmbNome[i] = comboRanking(QStringLiteral("CmbNome") + n, p);
        CmbNome[i]->setEditable(true);
        CmbNome[i]->setInsertPolicy(QComboBox::NoInsert);
        // An editable list hands its keyboard input to its inner line edit, so the filter goes on
        // both objects.
        CmbNome[i]->installEventFilter(this);
        CmbNome[i]->lineEdit()->installEventFilter(this);
        CmbPais[i] = comboRanking(QStringLiteral("CmbPais") + n, p);
        CmbZona[i] = comboRanking(QStringLiteral("CmbZona") + n, p);
        CmbVend[i] = comboRanking(QStringLiteral("CmbVend") + n, p);
        // All five kinds of box sit in one row with equal stretch. A layout gives hidden widgets
        // no room, so the one left visible takes the whole width.
        auto* h = new QHBoxLayout;
        h->setSpacing(0);
        for (QWidget* w : std::initializer_list<QWidget*>{TxtCod[i], CmbNome[i], CmbPais[i], CmbZona[i], CmbVend[i]})
            h->addWidget(w, 1);
        // Label above boxes: i = 0 uses rows 0 and 1, i = 1 uses rows 2 and 3.
        g->addWidget(Label5[i], 2 * i, 1);
        g->addLayout(h, 2 * i + 1, 1);
    }

    CmbTipoL = comboRanking(QStringLiteral("CmbTipoL"), p);
    CmbTipoL->addItems({QStringLiteral("Mensal"), QStringLiteral("Acumulado")});
    CmbMes = comboRanking(QStringLiteral("CmbMes"), p);
    CmbMes->addItems(Listagens::textosMeses());
    TxtTop = new QSpinBox(p);
    TxtTop->setObjectName(QStringLiteral("TxtTop"));
    TxtTop->setRange(0, 999);
    CmbCamb = comboRanking(QStringLiteral("CmbCamb"), p);
    CmbModo = comboRanking(QStringLiteral("CmbModo"), p);
    CmbModo->addItems({QStringLiteral("ABC"), QStringLiteral("Saldos")});
    g->addWidget(new QLabel(QStringLiteral("Tipo:"), p), 0, 2);
    g->addWidget(CmbTipoL, 1, 2);
    g->addWidget(new QLabel(QString::fromUtf8("Mês:"), p), 2, 2);
    g->addWidget(CmbMes, 3, 2);
    g->addWidget(new QLabel(QStringLiteral("Top:"), p), 0, 3);
    g->addWidget(TxtTop, 1, 3);
    g->addWidget(new QLabel(QString::fromUtf8("Câmbios:"), p), 2, 3);
    g->addWidget(CmbCamb, 3, 3);
    g->addWidget(CmbModo, 3, 4);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(1, 3);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(4, 1);

    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    // The end of the code range follows its start.
    connect(TxtCod[0], &QSpinBox::valueChanged, TxtCod[1], &QSpinBox::setValue);

    // Comes after every control exists and the signals are connected, because Carrega writes to
    // nearly all of them.
    Carrega();
    // The controls are read when this function runs, not now, so the report follows the choices of
    // that moment.
    defineVer([this] { return Listagens::relatorioAnaliseTerceiros(m_db, filtro()); });
}

// Lists read from the database are cleared before they are filled, so a second call does not
// double them. The fixed lists are filled in the constructor and only get their index back here.
// TxtTop is left alone.
void FrmAnalise::Carrega()
{
    CmbTipo->clear();
    const ResultadoDe<QStringList> tipos = Listagens::leTiposTerceiro(m_db);
    if (tipos)
        CmbTipo->addItems(*tipos);
    else
        Prompt::mostraFalha(tipos);
    preencheMoedasRanking(m_db, CmbCamb);
    using Listagens::ListaFiltro;
    // Each array of two boxes is passed as a pointer to its first element, so one read of the
    // names serves both ends of the range. A failed read is shown, leaves that pair empty and does
    // not stop the next pair.
    const std::pair<QComboBox**, ListaFiltro> listas[] = {
        {CmbZona, ListaFiltro::Zonas}, {CmbPais, ListaFiltro::Paises}, {CmbVend, ListaFiltro::Vendedores}};
    for (const auto& [par, lista] : listas) {
        const ResultadoDe<ModBD::Lista> nomes = Listagens::leLista(m_db, lista);
        for (int i = 0; i < 2; ++i) {
            par[i]->clear();
            if (nomes)
                for (const ModBD::EntradaLista& e : *nomes)
                    par[i]->addItem(e.texto);
        }
        if (!nomes)
            Prompt::mostraFalha(nomes);
        // The range opens at its widest, from the first entry to the last. For an empty list both
        // lines give -1, which is no selection.
        par[0]->setCurrentIndex(par[0]->count() > 0 ? 0 : -1);
        par[1]->setCurrentIndex(par[1]->count() - 1);
    }
    // The start goes first: a change to it is copied to the end by the connection made in the
    // constructor, which would overwrite an end set earlier.
    TxtCod[0]->setValue(0);
    TxtCod[1]->setValue(99999999);
    CmbNome[0]->setEditText(QString());
    CmbNome[1]->setEditText(QStringLiteral("zzzzzzzzzzzzzz"));
    CmbListar->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the index is already 0, and the
    // boxes of all five ranges would then stay visible.
    CmbListar_Click();
    CmbTipo->setCurrentIndex(CmbTipo->count() > 0 ? 0 : -1);
    CmbTipoL->setCurrentIndex(0);
    // Months run from 1 to 12 and the list from 0 to 11, so July is entry 6. filtro() adds the 1
    // back.
    CmbMes->setCurrentIndex(QDate::currentDate().month() - 1);
    CmbModo->setCurrentIndex(0);
}

void FrmAnalise::CmbListar_Click()
{
    static const char* const rotulos[][2] = {{"Do código:", "Ao código:"},
                                             {"Do nome:", "Ao nome:"},
                                             {"Do país:", "Ao país:"},
                                             {"Da zona:", "À zona:"},
                                             {"Do vendedor:", "Ao vendedor:"}};
    // No selection (-1) counts as 0, the range by code, and k can never leave the five rows of
    // labels. With k = 3 the zone boxes show under "Da zona:" and "À zona:".
    const int k = qBound(0, CmbListar->currentIndex(), 4);
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(k == 0);
        CmbNome[i]->setVisible(k == 1);
        CmbPais[i]->setVisible(k == 2);
        CmbZona[i]->setVisible(k == 3);
        CmbVend[i]->setVisible(k == 4);
        Label5[i]->setText(QString::fromUtf8(rotulos[k][i]));
    }
}

Listagens::FiltroAnaliseTerceiros FrmAnalise::filtro() const
{
    Listagens::FiltroAnaliseTerceiros f;
    // Clamped as in CmbListar_Click, so the pair read below is the pair on screen.
    const int k = qBound(0, CmbListar->currentIndex(), 4);
    f.listar = Listagens::ListarAnalise(k);
    f.tipo = CmbTipo->currentText();
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    // For k = 0 this lands on CmbVend, but the test below then skips it and de and ate keep their
    // initial values. The codes above are captured for every k.
    QComboBox* const* par = k == 1 ? CmbNome : k == 2 ? CmbPais : k == 3 ? CmbZona : CmbVend;
    if (k != 0) {
        f.de = par[0]->currentText();
        f.ate = par[1]->currentText();
    }
    f.acumulado = CmbTipoL->currentIndex() == 1;
    f.mes = CmbMes->currentIndex() + 1;
    // With no valid date from the constructor, the context is asked at each capture, so a working
    // date changed while the window is open is followed.
    f.ano = (m_trabalho.isValid() ? m_trabalho : ModMain::ctx().dDataTrabalho).year();
    f.top = TxtTop->value();
    // With no currency selected, moeda and nomeMoeda keep the filter's own defaults.
    if (CmbCamb->currentIndex() >= 0) {
        f.moeda = CmbCamb->currentData().toLongLong();
        f.nomeMoeda = CmbCamb->currentText();
    }
    f.saldos = CmbModo->currentIndex() == 1;
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

bool FrmAnalise::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
            for (QComboBox* l : CmbNome)
                if (objecto == l || objecto == l->lineEdit()) {
                    // The names of every type of third party; the text is a prefix, taken literally.
                    Janelas::ofereceNomes(l, Listagens::nomesComecados(m_db, Listagens::NomesMovimento::Terceiros,
                                                                       l->currentText()));
                    // The key stops here, so neither the list nor the window acts on Return as
                    // well.
                    return true;
                }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}
