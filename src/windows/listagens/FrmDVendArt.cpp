/*
 * Gathers the bounds and options of the salesmen's commissions by article and hands them to the
 * report. The constructor creates the salesman, article and grouping controls, places them in a
 * grid with those of the base frame and calls Carrega, which fills the lists from the database.
 * The report callback reads the panel through filtro() on each run, so nothing has to be stored
 * when the user changes a field.
 */
#include "windows/listagens/FrmDVendArt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>

namespace {

Janelas::ConfiguracaoDiario configuracaoDVendArt()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Comissões de vendedores (por artigos)");
    c.margemLargura = 345;
    c.margemAltura = 2370;
    c.comNenhum = false;
    c.primeiraData = Listagens::PrimeiraData::DataTrabalho;
    c.ferramentasOcultas = {0, 1, 18, 19, 20};
    return c;
}

} // namespace

// There is no working date parameter: both the base frame and Carrega start from the machine's
// current date.
FrmDVendArt::FrmDVendArt(QSqlDatabase db, QSize principal, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDVendArt(), principal, QDate::currentDate(), pai)
{
    setObjectName(QStringLiteral("FrmDVendArt"));
    QWidget* p = painel();
    // Creates a combo on the panel with its object name; the caller fills it and places it in the
    // grid.
    const auto combo = [&](const char* nome) {
        auto* c = new QComboBox(p);
        c->setObjectName(QString::fromLatin1(nome));
        return c;
    };
    CmbDoNome = combo("CmbDoNome");
    CmbAoNome = combo("CmbAoNome");
    TxtDoArt = combo("TxtDoArt");
    TxtAoArt = combo("TxtAoArt");
    cmbAgrupar = combo("cmbAgrupar");
    cmbAgrupar->addItems({QString(), QStringLiteral("Produtos")});
    // Adding items to an empty combo selects the first one, so the selection is removed
    // afterwards. The window opens with no grouping, which filtro() treats like the empty entry.
    cmbAgrupar->setCurrentIndex(-1);
    CkTot = new QCheckBox(QStringLiteral("Só totais"), p);
    CkTot->setObjectName(QStringLiteral("CkTot"));
    CImp = new QCheckBox(QStringLiteral("Data de impressão"), p);
    CImp->setObjectName(QStringLiteral("CImp"));
    CImp->setChecked(true);

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        g->addWidget(new QLabel(QString::fromUtf8(t), p), linha, coluna);
    };
    rotulo("Da Data:", 0, 0);
    g->addWidget(TxtDaData, 1, 0);
    rotulo("À Data:", 2, 0);
    g->addWidget(TxtAData, 3, 0);
    rotulo("Tipo movs:", 0, 1);
    g->addWidget(cmbTMov, 1, 1);
    rotulo("Câmbios:", 2, 1);
    g->addWidget(CmbCamb, 3, 1);
    rotulo("Do tipo doc:", 0, 2);
    g->addWidget(CmbDoTipo, 1, 2);
    rotulo("Ao tipo doc:", 2, 2);
    g->addWidget(CmbAoTipo, 3, 2);
    rotulo("Do vendedor:", 0, 3);
    g->addWidget(CmbDoNome, 1, 3);
    rotulo("Ao vendedor:", 2, 3);
    g->addWidget(CmbAoNome, 3, 3);
    rotulo("Do artigo:", 0, 4);
    g->addWidget(TxtDoArt, 1, 4);
    rotulo("Ao artigo:", 2, 4);
    g->addWidget(TxtAoArt, 3, 4);
    rotulo("Agrupar por:", 0, 5);
    g->addWidget(cmbAgrupar, 1, 5);
    g->addWidget(CkTot, 2, 5);
    g->addWidget(CImp, 3, 5);
    g->setColumnStretch(2, 2);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(4, 2);
    g->setColumnStretch(6, 1);

    Carrega();
    defineVerDiario([this] { return Listagens::relatorioComissoesArtigos(bd(), filtro()); });
}

// Can be called again: the article lists are cleared before they are filled, and their selection
// goes back to the empty entry. The grouping and the two check boxes keep their state.
void FrmDVendArt::Carrega()
{
    encheMoedas(ModMain::ctx().byMoedaActiva);
    encheMovimentos(Listagens::ListaMovimentos::Artigos, 0);
    defineDatas(QDate::currentDate());
    encheIntervalo(CmbDoNome, CmbAoNome, Listagens::leVendedores(bd()));

    // The article lists begin with an empty entry, no bound, selected: lines whose description
    // is free or edited are not left out unless a name is chosen.
    TxtDoArt->clear();
    TxtAoArt->clear();
    TxtDoArt->addItem(QString());
    TxtAoArt->addItem(QString());
    const ResultadoDe<QStringList> artigos = Listagens::leNomesArtigos(bd());
    // On failure the message is shown and both lists keep just their empty entry, so the window
    // still opens, with no article bound to choose.
    if (!artigos) {
        Prompt::mostraFalha(artigos);
    } else {
        TxtDoArt->addItems(*artigos);
        TxtAoArt->addItems(*artigos);
    }
    // Set outside the branch, so that it holds whether or not the names could be read.
    TxtDoArt->setCurrentIndex(0);
    TxtAoArt->setCurrentIndex(0);
}

Listagens::FiltroComissoesArtigos FrmDVendArt::filtro() const
{
    Listagens::FiltroComissoesArtigos f;
    f.moeda = escolhaMoeda();
    f.temTipos = temTipos();
    f.doTipo = doTipo();
    f.aoTipo = aoTipo();
    f.doVendedor = CmbDoNome->currentText();
    f.aoVendedor = CmbAoNome->currentText();
    f.doArtigo = TxtDoArt->currentText();
    f.aoArtigo = TxtAoArt->currentText();
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    // Only "Produtos", index 1, groups: -1 (nothing selected) and 0 (the empty entry) both give
    // false.
    f.porProdutos = cmbAgrupar->currentIndex() >= 1;
    f.soTotais = CkTot->isChecked();
    f.imprimeData = CImp->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    // Taken when the filter is built, so a window left open past midnight gets the new date on its
    // next run.
    f.hoje = QDate::currentDate();
    return f;
}
