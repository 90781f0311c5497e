/*
 * Gathers the criteria of a purchase and sales analysis and passes them to relatorioAnalise as one
 * filter. The row of CmbListar steers the rest: it decides which of three overlaid pairs of range
 * boxes is visible, which list fills the name boxes and which texts filtro takes as the range. The
 * constructor builds and connects the controls before Carrega fills them from the database and
 * sets the defaults. The lookup buttons serve the two code ranges, and Enter in a name box
 * completes what was typed. The criteria live in the controls themselves, so filtro reads their
 * state at the moment it is called.
 */
#include "windows/listagens/FrmAnCV.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/ListasFiltro.h"
#include "data/listagens/MovimentosArtigos.h"
#include "platform/TeclaDecimal.h"
#include "windows/dialogos/FrmLocaliza.h"
#include "windows/Controlos.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

namespace {

QComboBox* comboAnCV(const char* nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QLabel* rotuloAnCV(const char* texto, QWidget* pai)
{
    return new QLabel(QString::fromUtf8(texto), pai);
}

// An invalid date falls back on the working context's, because Carrega derives both ends of the
// date range from the result.
QDate trabalhoAnCV(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmAnCV::FrmAnCV(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaListagem(QString::fromUtf8("Análise de compras/vendas"), principal, 375, 2010, pai)
    , m_db(std::move(db))
{
    setObjectName(QStringLiteral("FrmAnCV"));
    QWidget* p = painel();
    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);

    cmbLista = comboAnCV("cmbLista", p);
    cmbLista->addItems({QStringLiteral("Terceiros"), QStringLiteral("Artigos")});
    CmbListar = new QListWidget(p);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItems(Listagens::textosChavesAnalise());
    CmbListar->setMaximumHeight(80);
    auto* esquerda = new QVBoxLayout;
    auto* linhaLista = new QHBoxLayout;
    linhaLista->addWidget(rotuloAnCV("Listar:", p));
    linhaLista->addWidget(cmbLista, 1);
    esquerda->addLayout(linhaLista);
    esquerda->addWidget(rotuloAnCV("Agrupar por:", p));
    esquerda->addWidget(CmbListar, 1);
    g->addLayout(esquerda, 0, 0, 4, 1);

    CmbTipo2 = comboAnCV("CmbTipo2", p);
    // Stays hidden and out of the layout: it holds the abbreviations, row for row with the names
    // in CmbTipo2, and is what the filter and the lookup of third parties read.
    CmbTipo = comboAnCV("CmbTipo", p);
    CmbTipo->setVisible(false);
    g->addWidget(rotuloAnCV("Tipo:", p), 0, 1);
    g->addWidget(CmbTipo2, 0, 2);

    // The three kinds of range lie on one another: the grouping shows its own.
    for (int i = 0; i < 2; ++i) {
        TxtCod[i] = new QSpinBox(p);
        TxtCod[i]->setObjectName(QStringLiteral("TxtCod(%1)").arg(i));
        TxtCod[i]->setRange(0, 999999999);
        TxtCodArt[i] = new QLineEdit(p);
        TxtCodArt[i]->setObjectName(QStringLiteral("TxtCodArt(%1)").arg(i));
        TxtCodArt[i]->setMaxLength(50);
        CmbNome[i] = comboAnCV(i ? "CmbNome(1)" : "CmbNome(0)", p);
        // Must come before lineEdit() is used below, since a combo box has no line edit until it
        // is editable.
        CmbNome[i]->setEditable(true);
        // Without this Qt would add the typed text to the list when Enter is pressed, and Enter
        // here asks for a completion instead.
        CmbNome[i]->setInsertPolicy(QComboBox::NoInsert);
        CmbNome[i]->installEventFilter(this);
        CmbNome[i]->lineEdit()->installEventFilter(this);
        cmdCod[i] = new QToolButton(p);
        cmdCod[i]->setObjectName(QStringLiteral("cmdCod(%1)").arg(i));
        cmdCod[i]->setText(QStringLiteral("..."));
        // A box layout gives hidden widgets no room, so whichever of the three boxes is visible
        // takes the whole width.
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(TxtCod[i], 1);
        h->addWidget(TxtCodArt[i], 1);
        h->addWidget(CmbNome[i], 1);
        h->addWidget(cmdCod[i]);
        g->addWidget(rotuloAnCV(i ? "A:" : "De:", p), 1 + i, 1);
        g->addLayout(h, 1 + i, 2);
    }
    for (int i = 0; i < 2; ++i) {
        TxtData[i] = new QDateEdit(p);
        TxtData[i]->setObjectName(QStringLiteral("TxtData(%1)").arg(i));
        TxtData[i]->setCalendarPopup(true);
        TxtData[i]->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    }
    auto* datas = new QHBoxLayout;
    datas->addWidget(TxtData[0], 1);
    datas->addWidget(rotuloAnCV("À data:", p));
    datas->addWidget(TxtData[1], 1);
    g->addWidget(rotuloAnCV("Da data:", p), 3, 1);
    g->addLayout(datas, 3, 2);

    CmbFam = comboAnCV("CmbFam", p);
    cmbValQtd = comboAnCV("cmbValQtd", p);
    cmbValQtd->addItems({QStringLiteral("Valor"), QStringLiteral("Quantidade")});
    TxtMin = new QLineEdit(QStringLiteral("0,00"), p);
    TxtMin->setObjectName(QStringLiteral("TxtMin"));
    Controlos::fazCaixaDinheiro(TxtMin);
    Teclas::virgulaDecimal(TxtMin);
    ckCre = new QCheckBox(p);
    ckCre->setObjectName(QStringLiteral("ckCre"));
    CKC = new QCheckBox(QStringLiteral("Comparativa"), p);
    CKC->setObjectName(QStringLiteral("CKC"));
    CmbCamb = comboAnCV("CmbCamb", p);
    g->addWidget(rotuloAnCV("Familia de artigos", p), 0, 3);
    g->addWidget(CmbFam, 0, 4, 1, 2);
    g->addWidget(rotuloAnCV("Valor/Quant", p), 1, 3);
    g->addWidget(cmbValQtd, 1, 4, 1, 2);
    g->addWidget(rotuloAnCV("Mínimo:", p), 2, 3);
    g->addWidget(TxtMin, 2, 4, 1, 2);
    auto* creditos = new QHBoxLayout;
    creditos->addWidget(rotuloAnCV("Não incluir créditos?", p));
    creditos->addWidget(ckCre);
    creditos->addStretch(1);
    creditos->addWidget(CKC);
    g->addLayout(creditos, 3, 3, 1, 3);
    g->addWidget(rotuloAnCV("Câmbios:", p), 4, 1);
    g->addWidget(CmbCamb, 4, 2);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 3);
    g->setColumnStretch(4, 2);

    connect(CmbListar, &QListWidget::currentRowChanged, this, [this] { CmbListar_Click(); });
    // Keeps the hidden abbreviation on the row of the chosen name. It relies on both lists having
    // the same entries in the same order.
    connect(CmbTipo2, &QComboBox::currentIndexChanged, CmbTipo, &QComboBox::setCurrentIndex);
    // The end of the code range follows its start.
    connect(TxtCod[0], &QSpinBox::valueChanged, TxtCod[1], &QSpinBox::setValue);
    for (int i = 0; i < 2; ++i)
        connect(cmdCod[i], &QToolButton::clicked, this, [this, i] { cmdCod_Click(i); });

    // Comes after all controls exist and are connected, as Carrega writes to them and counts on
    // the links between them.
    Carrega(trabalhoAnCV(trabalho));
    // The lambda calls filtro each time it runs, so the report follows the controls as they are
    // then, not as they were when the window was built.
    defineVer([this] { return Listagens::relatorioAnalise(m_db, filtro()); });
}

// Each list is loaded on its own: a failure is shown, that list stays without entries from the
// database, and the loading goes on with the next.
void FrmAnCV::Carrega(const QDate& trabalho)
{
    CmbTipo->clear();
    CmbTipo2->clear();
    const auto tipos = Listagens::leTiposAnalise(m_db);
    if (tipos)
        for (const Listagens::TipoTerceiroAnalise& t : *tipos) {
            // The abbreviation goes in before the name. Qt selects the first item added to an
            // empty combo box, so the first name already moves CmbTipo to row 0, which must exist
            // by then.
            CmbTipo->addItem(t.abreviatura);
            CmbTipo2->addItem(t.nome);
        }
    else
        Prompt::mostraFalha(tipos);

    CmbCamb->clear();
    const ResultadoDe<ModBD::Lista> moedas = Listagens::leMoedas(m_db);
    if (moedas)
        for (const ModBD::EntradaLista& e : *moedas)
            CmbCamb->addItem(e.texto, e.codigo);
    else
        Prompt::mostraFalha(moedas);
    // findData gives -1 when the active currency is not in the list; nothing is then selected and
    // filtro leaves the currency unset.
    CmbCamb->setCurrentIndex(CmbCamb->findData(qint64(ModMain::ctx().byMoedaActiva)));

    CmbFam->clear();
    // The blank entry at row 0 lets the user go back to no family after choosing one; filtro takes
    // a family from row 1 on.
    CmbFam->addItem(QString());
    const ResultadoDe<ModBD::Lista> familias = Listagens::leLista(m_db, Listagens::ListaFiltro::Familias);
    if (familias)
        for (const ModBD::EntradaLista& e : *familias)
            CmbFam->addItem(e.texto, e.codigo);
    else
        Prompt::mostraFalha(familias);
    CmbFam->setCurrentIndex(-1);

    // The default period runs from 1 January of the working year to the working date.
    TxtData[0]->setDate(QDate(trabalho.year(), 1, 1));
    TxtData[1]->setDate(trabalho);
    cmbLista->setCurrentIndex(0);
    TxtCod[0]->setValue(0);
    // Must follow the start of the range: a change of TxtCod(0) copies its value to TxtCod(1), so
    // in the other order the end could fall back to 0.
    TxtCod[1]->setValue(99999999);
    CmbListar->setCurrentRow(0);
    // Called directly because setCurrentRow sends no signal when row 0 is already current, and the
    // boxes must still be shown and emptied.
    CmbListar_Click();
    CmbTipo2->setCurrentIndex(CmbTipo2->count() > 0 ? 0 : -1);
    CmbTipo->setCurrentIndex(CmbTipo2->currentIndex());
    cmbValQtd->setCurrentIndex(0);
}

void FrmAnCV::CmbListar_Click()
{
    // The row numbers are the analysis keys: 0 takes numeric codes, 5 article codes as text, and
    // the others names. The order of textosChavesAnalise must therefore agree with the numbers
    // tested here and in the methods below.
    const int k = CmbListar->currentRow();
    for (int i = 0; i < 2; ++i) {
        TxtCod[i]->setVisible(k == 0);
        TxtCodArt[i]->setVisible(k == 5);
        cmdCod[i]->setVisible(k == 0 || k == 5);
        CmbNome[i]->setVisible(k != 0 && k != 5);
    }
    PreencheCombos();
}

void FrmAnCV::PreencheCombos()
{
    // Emptied before the row is examined, so names of the previous grouping do not linger in rows
    // that load no list or when the reading fails.
    for (QComboBox* c : CmbNome) {
        c->clear();
        c->setEditText(QString());
    }
    using Listagens::ListaFiltro;
    ListaFiltro lista;
    switch (CmbListar->currentRow()) {
    case 2: lista = ListaFiltro::Paises; break;
    case 3: lista = ListaFiltro::Zonas; break;
    case 4: lista = ListaFiltro::Vendedores; break;
    case 7: lista = ListaFiltro::Familias; break;
    case 8: lista = ListaFiltro::Grupos; break;
    default: return;   // third parties and articles come from the completion of names
    }
    const ResultadoDe<ModBD::Lista> nomes = Listagens::leLista(m_db, lista);
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    for (QComboBox* c : CmbNome) {
        for (const ModBD::EntradaLista& e : *nomes)
            c->addItem(e.texto);
        // Adding to an empty box selected its first entry; clearing the selection and the text
        // leaves the range blank until the user fills it.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
}

// Works only for rows 1 and 6, whose names are not loaded beforehand: it looks up those beginning
// with the text typed and offers them in the same box. In the other rows it returns without a
// query.
void FrmAnCV::completaNomes(QComboBox* lista)
{
    const int k = CmbListar->currentRow();
    if (k != 1 && k != 6)
        return;
    const auto tabela = k == 1 ? Listagens::NomesMovimento::Terceiros : Listagens::NomesMovimento::Artigos;
    const ResultadoDe<QStringList> nomes = Listagens::nomesComecados(m_db, tabela, lista->currentText());
    Janelas::ofereceNomes(lista, nomes);
}

void FrmAnCV::cmdCod_Click(int i)
{
    const int k = CmbListar->currentRow();
    if (k == 0) {
        const std::optional<Janelas::Escolha> e = FrmLocaliza::escolheTerceiro(m_db, CmbTipo->currentText(), this);
        // A cancelled search, or a code that is not a positive number, leaves the box as it was.
        // Choosing the start (i = 0) also moves the end to the same code through the connection,
        // so the end is chosen last.
        if (e && e->codigo.toLongLong() > 0)
            TxtCod[i]->setValue(int(e->codigo.toLongLong()));
    } else if (k == 5) {
        const std::optional<QString> codigo = FrmLocaliza::escolheArtigo(m_db, this);
        if (codigo && !codigo->isEmpty())
            TxtCodArt[i]->setText(*codigo);
    }
}

double FrmAnCV::minimo() const
{
    // Text that yields no number counts as a minimum of 0.
    return Controlos::numeroDe(TxtMin).value_or(0);
}

Listagens::FiltroAnalise FrmAnCV::filtro() const
{
    Listagens::FiltroAnalise f;
    f.artigos = cmbLista->currentIndex() == 1;
    const int k = CmbListar->currentRow();
    // With no row selected currentRow is -1, which is no valid key, so key 0 is used.
    f.chave = Listagens::ChaveAnalise(k >= 0 && k < Listagens::kChavesAnalise ? k : 0);
    f.tipo = CmbTipo->currentText();
    // The numeric range is filled in for every key; the text range below depends on the row. Row 5
    // takes the article codes, row 3 the texts of the name boxes, and row 0 leaves de and ate as
    // they were created.
    f.doCodigo = TxtCod[0]->value();
    f.aoCodigo = TxtCod[1]->value();
    if (k == 5) {
        f.de = TxtCodArt[0]->text();
        f.ate = TxtCodArt[1]->text();
    } else if (k != 0) {
        f.de = CmbNome[0]->currentText();
        f.ate = CmbNome[1]->currentText();
    }
    f.inicio = TxtData[0]->date();
    f.fim = TxtData[1]->date();
    if (CmbFam->currentIndex() >= 1)
        f.familia = CmbFam->currentData().toLongLong();
    f.quantidades = cmbValQtd->currentIndex() == 1;
    f.minimo = minimo();
    f.semCreditos = ckCre->isChecked();
    f.comparativa = CKC->isChecked();
    if (CmbCamb->currentIndex() >= 0)
        f.moeda = CmbCamb->currentData().toLongLong();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

// Enter in either name box is consumed here even when the row has no completion, so it does not
// reach the base window. Other keys and events pass on.
bool FrmAnCV::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(evento);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            for (QComboBox* l : CmbNome)
                if (objecto == l || objecto == l->lineEdit()) {
                    completaNomes(l);
                    return true;
                }
        }
    }
    return JanelaListagem::eventFilter(objecto, evento);
}
