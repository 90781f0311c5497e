/*
 * Runs the filter window for article movements, where two independent choices shape the panel.
 * CmbOrdem selects codes or names for the articles and third parties, and lstGrupo decides whether
 * the third party boxes mean third parties or salespeople. Their handlers read each other's state,
 * since the search buttons for third parties depend on both. Name boxes are filled on demand:
 * Enter passes through eventFilter() to procuraNomes(), which replaces the typed beginning with
 * matching names. filtro() gathers everything each time the report is produced, and movimentosDe()
 * presets the panel for one third party and shows the report at once.
 */
#include "windows/listagens/FrmDCliArt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/ListasFiltro.h"
#include "windows/Chamadores.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QCheckBox>
#include <QCollator>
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

Janelas::ConfiguracaoDiario configuracaoDCliArt()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Movimentos de artigos");
    c.margemLargura = 345;
    c.margemAltura = 2910;
    c.comNenhum = true;
    c.primeiraData = Listagens::PrimeiraData::InicioAno;
    c.ferramentasOcultas = {0, 1, 19, 20};
    return c;
}

QDate trabalhoDCliArt(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

// Default upper ends for article codes and for names. A run of z comes after ordinary names in
// alphabetical order, so with an empty lower end the default range is open.
const QString kArtigoMaximo = QStringLiteral("zzzzzzzzzz");
const QString kNomeMaximoArt = QStringLiteral("zzzzzzzzzzzzzzzzzzzzzzzzzzz");

} // namespace

FrmDCliArt::FrmDCliArt(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDCliArt(), principal, trabalhoDCliArt(trabalho), pai)
{
    setObjectName(QStringLiteral("FrmDCliArt"));
    QWidget* p = painel();
    ckCre = new QCheckBox(QString::fromUtf8("Não incluir créditos?"), p);
    ckCre->setObjectName(QStringLiteral("ckCre"));
    CmbOrdem = new QComboBox(p);
    CmbOrdem->setObjectName(QStringLiteral("CmbOrdem"));
    CmbOrdem->addItems({QString::fromUtf8("Código"), QStringLiteral("Nome")});
    const auto botao = [&](const QString& nome) {
        auto* b = new QToolButton(p);
        b->setObjectName(nome);
        b->setText(QStringLiteral("..."));
        b->setFixedSize(18, 18);
        return b;
    };
    const auto listaNomes = [&](const QString& nome, const QString& texto) {
        auto* c = new QComboBox(p);
        c->setObjectName(nome);
        // Must precede the use of lineEdit() below, which is null while a combo box is not
        // editable.
        c->setEditable(true);
        // Text typed as a search beginning must not become an entry of the list.
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setEditText(texto);
        // The filter sits on the combo box and on its inner line edit, because either can be the
        // object that receives the key; eventFilter() accepts both.
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    for (int i = 0; i < 2; ++i) {
        TxtArtCod[i] = new QLineEdit(i ? kArtigoMaximo : QString(), p);
        TxtArtCod[i]->setObjectName(QStringLiteral("TxtArtCod%1").arg(i));
        // The default upper code is shorter than this limit; a longer one would be cut here.
        TxtArtCod[i]->setMaxLength(15);
        CmdArtCod[i] = botao(QStringLiteral("CmdArtCod%1").arg(i));
        cmbArtNome[i] = listaNomes(QStringLiteral("cmbArtNome%1").arg(i), i ? kNomeMaximoArt : QString());
        txtTerCod[i] = new QSpinBox(p);
        txtTerCod[i]->setObjectName(QStringLiteral("txtTerCod%1").arg(i));
        // Set before the value, because a new QSpinBox has a maximum of 99 and would reduce
        // 99999999 to that.
        txtTerCod[i]->setRange(0, 99999999);
        txtTerCod[i]->setValue(i ? 99999999 : 0);
        CmdTerCod[i] = botao(QStringLiteral("CmdTerCod%1").arg(i));
        CmbTerNome[i] = listaNomes(QStringLiteral("CmbTerNome%1").arg(i), i ? kNomeMaximoArt : QString());
    }
    CmbTipo = new QComboBox(p);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    labTipoTer = new QLabel(QStringLiteral("Tipo terceiro:"), p);
    labTipoTer->setObjectName(QStringLiteral("labTipoTer"));
    labDoTer = new QLabel(QStringLiteral("Do terc:"), p);
    labDoTer->setObjectName(QStringLiteral("labDoTer"));
    labAoTer = new QLabel(QStringLiteral("Ao terc:"), p);
    labAoTer->setObjectName(QStringLiteral("labAoTer"));
    lstGrupo = new QListWidget(p);
    lstGrupo->setObjectName(QStringLiteral("lstGrupo"));
    lstGrupo->addItems(Listagens::textosAgrupamentosArtigos());

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        g->addWidget(new QLabel(QString::fromUtf8(t), p), linha, coluna);
    };
    rotulo("Da Data:", 0, 0);
    g->addWidget(TxtDaData, 0, 1);
    rotulo("À Data:", 1, 0);
    g->addWidget(TxtAData, 1, 1);
    rotulo("Tipo movs:", 2, 0);
    g->addWidget(cmbTMov, 2, 1);
    rotulo("Do tipo doc:", 3, 0);
    g->addWidget(CmbDoTipo, 3, 1);
    rotulo("Ao tipo doc:", 4, 0);
    g->addWidget(CmbAoTipo, 4, 1);
    g->addWidget(ckCre, 5, 1);
    rotulo("Lista por:", 0, 2);
    g->addWidget(CmbOrdem, 0, 3);
    // Code box, button and name box share one row layout. Hidden widgets take no space in it, so
    // whichever set is visible fills the row, and the stretch goes to the name.
    const auto par = [&](QWidget* codigo, QWidget* botao, QWidget* nome, int linha) {
        auto* h = new QHBoxLayout;
        h->setSpacing(2);
        h->addWidget(codigo);
        h->addWidget(botao);
        h->addWidget(nome, 1);
        g->addLayout(h, linha, 3);
    };
    rotulo("Do artigo:", 1, 2);
    par(TxtArtCod[0], CmdArtCod[0], cmbArtNome[0], 1);
    rotulo("Ao artigo:", 2, 2);
    par(TxtArtCod[1], CmdArtCod[1], cmbArtNome[1], 2);
    // These labels are members, unlike the others, because lstGrupo_Click() renames or hides them.
    g->addWidget(labTipoTer, 3, 2);
    g->addWidget(CmbTipo, 3, 3);
    g->addWidget(labDoTer, 4, 2);
    par(txtTerCod[0], CmdTerCod[0], CmbTerNome[0], 4);
    g->addWidget(labAoTer, 5, 2);
    par(txtTerCod[1], CmdTerCod[1], CmbTerNome[1], 5);
    rotulo("Agrupar por:", 0, 4);
    g->addWidget(lstGrupo, 1, 4, 5, 1);
    g->addWidget(CmbCamb, 5, 5);
    g->setColumnStretch(1, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(4, 1);

    connect(CmbOrdem, &QComboBox::currentIndexChanged, this, [this] { CmbOrdem_Click(); });
    connect(lstGrupo, &QListWidget::currentRowChanged, this, [this] { lstGrupo_Click(); });
    // The end of a range follows its start.
    connect(TxtArtCod[0], &QLineEdit::textChanged, TxtArtCod[1], &QLineEdit::setText);
    // Connected after the defaults are set, so the opening range stays 0 to 99999999. Later,
    // entering 500 as the start gives 500 to 500, and a wider end must be entered afterwards. The
    // name boxes have no such link.
    connect(txtTerCod[0], &QSpinBox::valueChanged, txtTerCod[1], &QSpinBox::setValue);
    for (int i = 0; i < 2; ++i) {
        // The index is captured by value; a reference to the loop variable would be invalid by the
        // time of the click.
        connect(CmdArtCod[i], &QToolButton::clicked, this, [this, i] { CmdArtCod_Click(i); });
        connect(CmdTerCod[i], &QToolButton::clicked, this, [this, i] { CmdTerCod_Click(i); });
    }

    // Comes before Carrega(), which selects entries in the two document type lists but does not
    // fill them.
    encheMovimentos(Listagens::ListaMovimentos::Artigos, 0);
    Carrega(trabalhoDCliArt(trabalho));
    defineVerDiario([this] { return Listagens::relatorioMovimentosArtigos(bd(), filtro()); });
}

// Resets the lists, dates, grouping and order, and leaves the article and third party ranges and
// the credits box alone. If the types cannot be read, the failure is shown and the type stays
// unselected.
void FrmDCliArt::Carrega(const QDate& trabalho)
{
    CmbTipo->clear();
    const ResultadoDe<ModBD::Lista> tipos = Listagens::leLista(bd(), Listagens::ListaFiltro::TiposTerceiro);
    if (tipos)
        for (const ModBD::EntradaLista& e : *tipos)
            CmbTipo->addItem(e.texto);
    else
        Prompt::mostraFalha(tipos);
    CmbTipo->setCurrentIndex(CmbTipo->count() > 0 ? 0 : -1);
    CmbCamb->setCurrentIndex(CmbCamb->count() > 0 ? 0 : -1);
    defineDatas(trabalho);
    CmbDoTipo->setCurrentIndex(CmbDoTipo->count() > 0 ? 0 : -1);
    // The default is the whole list: with 12 types the bounds are indexes 0 and 11. An empty list
    // gives -1, no selection.
    CmbAoTipo->setCurrentIndex(CmbAoTipo->count() - 1);
    lstGrupo->setCurrentRow(0);
    // Called directly because the row signal is not emitted when row 0 was already current; the
    // same holds for the order below.
    lstGrupo_Click();
    CmbOrdem->setCurrentIndex(0);
    CmbOrdem_Click();
}

void FrmDCliArt::CmbOrdem_Click()
{
    const bool porNome = CmbOrdem->currentIndex() == 1;
    const bool vendedor = Listagens::agrupamentoPorVendedor(lstGrupo->currentRow());
    for (int i = 0; i < 2; ++i) {
        TxtArtCod[i]->setVisible(!porNome);
        CmdArtCod[i]->setVisible(!porNome);
        txtTerCod[i]->setVisible(!porNome);
        // The button searches third parties of the type in CmbTipo, so it is hidden when the same
        // boxes hold salesperson codes. lstGrupo_Click() repeats this condition, and the two must
        // agree because either handler may run last.
        CmdTerCod[i]->setVisible(!porNome && !vendedor);
        cmbArtNome[i]->setVisible(porNome);
        CmbTerNome[i]->setVisible(porNome);
    }
}

// Salespeople have no boxes of their own: the third party boxes are relabelled and keep their
// values, and filtro() still sends them as doTerceiro and aoTerceiro. The type of third party is
// hidden but also still sent.
void FrmDCliArt::lstGrupo_Click()
{
    const bool vendedor = Listagens::agrupamentoPorVendedor(lstGrupo->currentRow());
    labDoTer->setText(vendedor ? QStringLiteral("Do vend:") : QStringLiteral("Do terc:"));
    labAoTer->setText(vendedor ? QStringLiteral("Ao vend:") : QStringLiteral("Ao terc:"));
    for (int i = 0; i < 2; ++i)
        CmdTerCod[i]->setVisible(!vendedor && CmbOrdem->currentIndex() != 1);
    CmbTipo->setVisible(!vendedor);
    labTipoTer->setVisible(!vendedor);
}

// Replaces the list with the names that begin with the text in the box, taken from articles, third
// parties or salespeople depending on the box and the grouping.
void FrmDCliArt::procuraNomes(QComboBox* lista)
{
    using Listagens::NomesMovimento;
    const int grupo = lstGrupo->currentRow();
    NomesMovimento tabela = NomesMovimento::Artigos;
    if (lista == CmbTerNome[0] || lista == CmbTerNome[1]) {
        // Without a valid grouping row it is unknown which table the name belongs to, so the box
        // is left untouched. Article boxes do not depend on the grouping.
        if (grupo < 0 || grupo >= Listagens::kAgrupamentosArtigos)
            return;
        tabela = Listagens::agrupamentoPorVendedor(grupo) ? NomesMovimento::Vendedores : NomesMovimento::Terceiros;
    }
    // The text is read before the list is cleared, since clear() also empties the edit text. A
    // failed query returns before that point and the typed text stays.
    const ResultadoDe<QStringList> nomes = Listagens::nomesComecados(bd(), tabela, lista->currentText());
    if (!nomes) {
        Prompt::mostraFalha(nomes);
        return;
    }
    QStringList l = *nomes;
    QCollator c(QLocale(QLocale::Portuguese, QLocale::Portugal));
    // Sorted by Portuguese rules, so accented names stand beside their unaccented neighbours, and
    // the first of them is the one put in the box.
    std::sort(l.begin(), l.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    lista->clear();
    lista->addItems(l);
    lista->setCurrentIndex(l.isEmpty() ? -1 : 0);
    // Typing "Sil" may thus leave "Silva" in the box, with the other matches in the list. When
    // nothing matches the box ends up blank.
    lista->setEditText(l.isEmpty() ? QString() : l.first());
}

void FrmDCliArt::CmdArtCod_Click(int i)
{
    // No choice or an empty code keeps the present text. Choosing the start also overwrites the
    // end through the link between the boxes, so the start should be chosen first.
    if (const std::optional<QString> codigo = FrmLocaliza::escolheArtigo(bd(), this); codigo && !codigo->isEmpty())
        TxtArtCod[i]->setText(*codigo);
}

void FrmDCliArt::CmdTerCod_Click(int i)
{
    const std::optional<Janelas::Escolha> e = FrmLocaliza::escolheTerceiro(bd(), CmbTipo->currentText(), this);
    // Text that is not a number converts to 0 and is rejected with zero and negative codes,
    // leaving the box as it was.
    if (e && e->codigo.toLongLong() > 0)
        txtTerCod[i]->setValue(int(e->codigo.toLongLong()));
}

void FrmDCliArt::movimentosDe(const QString& tipo, qint64 codigo)
{
    // An unknown type gives index -1, which deselects the type and makes filtro() send an empty
    // one.
    CmbTipo->setCurrentIndex(CmbTipo->findText(tipo));
    txtTerCod[0]->setValue(int(codigo));
    // The link between the boxes is not enough. If the range was 500 to 900 and codigo is 500, the
    // start does not change, no signal is emitted and the end would stay at 900.
    txtTerCod[1]->setValue(int(codigo));
    lstGrupo->setCurrentRow(1);
    // Repeated by hand because selecting row 1 emits nothing when it is already current. It must
    // run before the report is shown, as must all the presets above.
    lstGrupo_Click();
    relatorio()->ver();
}

// The article bounds are merged into one pair, codes or names according to porNome, while the
// third party bounds travel as both pairs. On opening, the order is by code, so doArtigo is empty
// and aoArtigo is the run of z.
Listagens::FiltroMovimentosArtigos FrmDCliArt::filtro() const
{
    Listagens::FiltroMovimentosArtigos f;
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.movimento = cmbTMov->currentIndex();
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    f.semCreditos = ckCre->isChecked();
    f.porNome = CmbOrdem->currentIndex() == 1;
    f.doArtigo = f.porNome ? cmbArtNome[0]->currentText() : TxtArtCod[0]->text();
    f.aoArtigo = f.porNome ? cmbArtNome[1]->currentText() : TxtArtCod[1]->text();
    f.tipoTerceiro = CmbTipo->currentText();
    f.doTerceiro = txtTerCod[0]->value();
    f.aoTerceiro = txtTerCod[1]->value();
    f.doNomeTerceiro = CmbTerNome[0]->currentText();
    f.aoNomeTerceiro = CmbTerNome[1]->currentText();
    f.agrupamento = lstGrupo->currentRow();
    f.moeda = escolhaMoeda();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

bool FrmDCliArt::eventFilter(QObject* objecto, QEvent* evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        // Return is the main key and Enter the one on the numeric keypad; both start the search.
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            for (QComboBox* l : {cmbArtNome[0], cmbArtNome[1], CmbTerNome[0], CmbTerNome[1]})
                if (objecto == l || objecto == l->lineEdit()) {
                    procuraNomes(l);
                    // Swallows the key, so the combo box does not also act on it.
                    return true;
                }
        }
    }
    return JanelaDiario::eventFilter(objecto, evento);
}
