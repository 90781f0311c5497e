/*
 * Builds the filter panel of the article journal and turns its state into a report request. The
 * constructor makes the widgets, lays them out with the date, currency and movement boxes supplied
 * by the base window, loads the article names and finally registers the function that builds the
 * report. That function calls filtro() on every run, so the report follows what the panel holds at
 * that moment. CmbListar switches between a range of codes and a range of names, whose widgets
 * share the same grid cells. The "..." buttons and F9 both end in procuraArtigo().
 */
#include "windows/listagens/FrmDArt.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/listagens/MovimentosArtigos.h"
#include "windows/dialogos/FrmLocaliza.h"

#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// A free function, because the base constructor takes the configuration before any member of the
// window exists.
Janelas::ConfiguracaoDiario configuracaoDArt()
{
    Janelas::ConfiguracaoDiario c;
    c.titulo = QStringLiteral("Diário de artigos");
    c.margemLargura = 375;
    c.margemAltura = 1890;
    c.comNenhum = true;
    c.primeiraData = Listagens::PrimeiraData::DataTrabalho;
    c.ferramentasOcultas = {0, 1, 3, 4, 8, 9, 10, 17, 18, 19, 20};
    return c;
}

QDate trabalhoDArt(const QDate& d)
{
    return d.isValid() ? d : ModMain::ctx().dDataTrabalho;
}

} // namespace

FrmDArt::FrmDArt(QSqlDatabase db, QSize principal, const QDate& trabalho, QWidget* pai)
    : JanelaDiario(std::move(db), configuracaoDArt(), principal, trabalhoDArt(trabalho), pai)
{
    setObjectName(QStringLiteral("FrmDArt"));
    QWidget* p = painel();
    CmbTipo = new QComboBox(p);
    CmbTipo->setObjectName(QStringLiteral("CmbTipo"));
    CmbTipo->addItems(Listagens::textosAgrupamentosDiarioArtigos());
    CmbListar = new QComboBox(p);
    CmbListar->setObjectName(QStringLiteral("CmbListar"));
    CmbListar->addItems({QString::fromUtf8("Código"), QString::fromUtf8("Descrição")});
    const auto codigo = [&](const char* nome) {
        auto* e = new QLineEdit(p);
        e->setObjectName(QString::fromLatin1(nome));
        e->setMaxLength(15);
        // Lets eventFilter() see the keys typed in both code boxes; without it F9 would do nothing
        // there.
        e->installEventFilter(this);
        return e;
    };
    TxtDoCod = codigo("TxtDoCod");
    TxtAoCod = codigo("TxtAoCod");
    const auto botao = [&](const char* nome) {
        auto* b = new QToolButton(p);
        b->setObjectName(QString::fromLatin1(nome));
        b->setText(QStringLiteral("..."));
        return b;
    };
    CmdDoCod = botao("CmdDoCod");
    CmdAoCod = botao("CmdAoCod");
    CmbDoNome = new QComboBox(p);
    CmbDoNome->setObjectName(QStringLiteral("CmbDoNome"));
    CmbAoNome = new QComboBox(p);
    CmbAoNome->setObjectName(QStringLiteral("CmbAoNome"));
    CImp = new QCheckBox(QString::fromUtf8("Data de impressão"), p);
    CImp->setObjectName(QStringLiteral("CImp"));
    CImp->setChecked(true);
    // This window fills cmbTMov with its own texts, and the position in that list is what filtro()
    // passes on as the movement.
    cmbTMov->addItems(Listagens::textosMovimentosDiarioArtigos());
    // The document type bounds have no place in this grid and filtro() does not read them, so they
    // are kept out of sight.
    CmbDoTipo->hide();
    CmbAoTipo->hide();

    auto* g = new QGridLayout(p);
    g->setContentsMargins(0, 0, 0, 0);
    g->setVerticalSpacing(2);
    const auto rotulo = [&](const char* t, int linha, int coluna) {
        auto* l = new QLabel(QString::fromUtf8(t), p);
        g->addWidget(l, linha, coluna);
        return l;
    };
    rotulo("Agrupar por:", 0, 0);
    g->addWidget(CmbTipo, 0, 1);
    rotulo("Listar por", 1, 0);
    g->addWidget(CmbListar, 1, 1);
    rotulo("Da Data:", 0, 2);
    g->addWidget(TxtDaData, 0, 3);
    rotulo("À Data:", 1, 2);
    g->addWidget(TxtAData, 1, 3);
    const auto par = [&](QLineEdit* e, QToolButton* b, int linha) {
        auto* h = new QHBoxLayout;
        h->addWidget(e, 1);
        h->addWidget(b);
        g->addLayout(h, linha, 5);
    };
    // The labels go into the lists with their boxes, so that CmbListar_Click() hides a whole row
    // and leaves no stray caption. Both lists use columns 4 and 5 of rows 0 and 1, so only one of
    // them may be visible at a time.
    m_porCodigo << rotulo("Do código", 0, 4) << TxtDoCod << CmdDoCod << rotulo("Ao código", 1, 4) << TxtAoCod << CmdAoCod;
    par(TxtDoCod, CmdDoCod, 0);
    par(TxtAoCod, CmdAoCod, 1);
    m_porNome << rotulo("Do nome", 0, 4) << CmbDoNome << rotulo("Ao nome", 1, 4) << CmbAoNome;
    g->addWidget(CmbDoNome, 0, 5);
    g->addWidget(CmbAoNome, 1, 5);
    rotulo("Câmbios:", 0, 6);
    g->addWidget(CmbCamb, 0, 7);
    rotulo("Movimento:", 1, 6);
    g->addWidget(cmbTMov, 1, 7);
    g->addWidget(CImp, 2, 7);
    g->setColumnStretch(5, 2);

    connect(CmbListar, &QComboBox::currentIndexChanged, this, [this] { CmbListar_Click(); });
    // The copy runs one way: typing A10 as the lower code makes the range A10 to A10, and a wider
    // range needs the upper code entered afterwards.
    connect(TxtDoCod, &QLineEdit::textChanged, TxtAoCod, &QLineEdit::setText);
    connect(CmdDoCod, &QToolButton::clicked, this, [this] { procuraArtigo(31); });
    connect(CmdAoCod, &QToolButton::clicked, this, [this] { procuraArtigo(32); });
    registaCampo(QStringLiteral("TxtDoCod"), TxtDoCod);
    registaCampo(QStringLiteral("TxtAoCod"), TxtAoCod);

    // Article names, sorted, one per article.
    const ResultadoDe<QStringList> artigos =
        Listagens::nomesComecados(bd(), Listagens::NomesMovimento::Artigos, QString());
    if (artigos) {
        QStringList nomes = *artigos;
        // A plain comparison of character codes would put "Água" after "Zinco". The order matters
        // beyond looks, since the first and last names become the default range below.
        QCollator c(QLocale(QLocale::Portuguese, QLocale::Portugal));
        std::sort(nomes.begin(), nomes.end(), [&](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
        CmbDoNome->addItems(nomes);
        CmbAoNome->addItems(nomes);
    } else {
        // The window still opens after a failed read, with both name lists empty and no name
        // selected.
        Prompt::mostraFalha(artigos);
    }
    CmbCamb->setCurrentIndex(CmbCamb->count() > 0 ? 0 : -1);
    cmbTMov->setCurrentIndex(0);
    CmbListar->setCurrentIndex(0);
    // Adding the first items already made index 0 current, so setCurrentIndex(0) emits no signal
    // and the widgets of the name range would stay visible without this call.
    CmbListar_Click();
    CmbTipo->setCurrentIndex(0);
    CmbDoNome->setCurrentIndex(CmbDoNome->count() > 0 ? 0 : -1);
    // The last name closes the default range; with an empty list count() - 1 gives -1, which is no
    // selection.
    CmbAoNome->setCurrentIndex(CmbAoNome->count() - 1);

    defineVer([this] { return Listagens::relatorioDiarioArtigos(bd(), filtro()); });
}

void FrmDArt::CmbListar_Click()
{
    // filtro() uses the same test for porDescricao. Both must change together, or the report would
    // use the range that is hidden.
    const bool porNome = CmbListar->currentIndex() != 0;
    for (QWidget* w : m_porCodigo)
        w->setVisible(!porNome);
    for (QWidget* w : m_porNome)
        w->setVisible(porNome);
}

// The caller number tells the search which box asked: 31 is the lower code and 32 the upper one,
// from the button and from F9 alike.
void FrmDArt::procuraArtigo(qint16 chamador)
{
    FrmLocaliza::pesquisa(bd(), Janelas::Chamada{this, chamador}, this);
}

// Copies both ranges whatever is visible; porDescricao tells which one counts. Hidden boxes keep
// their contents, so switching the listing back restores the earlier range.
Listagens::FiltroDiarioArtigos FrmDArt::filtro() const
{
    Listagens::FiltroDiarioArtigos f;
    f.agrupamento = CmbTipo->currentIndex();
    f.porDescricao = CmbListar->currentIndex() != 0;
    f.de = TxtDaData->date();
    f.ate = TxtAData->date();
    f.doCodigo = TxtDoCod->text();
    f.aoCodigo = TxtAoCod->text();
    f.doNome = CmbDoNome->currentText();
    f.aoNome = CmbAoNome->currentText();
    f.movimento = cmbTMov->currentIndex();
    f.moeda = escolhaMoeda();
    f.imprimeData = CImp->isChecked();
    f.empresa = ModMain::ctx().sNomeEmpresa;
    f.hoje = QDate::currentDate();
    return f;
}

bool FrmDArt::eventFilter(QObject* objecto, QEvent* evento)
{
    // F9 in a code box asks for the article search.
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_F9
        && (objecto == TxtDoCod || objecto == TxtAoCod)) {
        procuraArtigo(objecto == TxtDoCod ? 31 : 32);
        // The key stops here and does not reach the line edit.
        return true;
    }
    return JanelaDiario::eventFilter(objecto, evento);
}
