/*
 * Supplies the filters shared by the journal windows and the checks made before their reports run.
 * The constructor creates the controls in the panel and fills the currencies and dates, but the
 * derived window must lay the controls out, fill the type lists and register its preparer. The
 * configuration is kept, because whether the currency list has "Nenhum" affects filling it,
 * reading it and checking it. Choices are read from the controls on request, so a report sees what
 * is selected when it is asked for.
 */
#include "windows/listagens/JanelaDiario.h"

#include "base/Prompt.h"
#include "platform/relatorios/VisorRelatorio.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QFontDatabase>

namespace Janelas {

namespace {

QComboBox* comboDiario(const char* nome, QWidget* pai)
{
    auto* c = new QComboBox(pai);
    c->setObjectName(QString::fromLatin1(nome));
    return c;
}

QDateEdit* dataDiario(const char* nome, QWidget* pai)
{
    auto* d = new QDateEdit(pai);
    d->setObjectName(QString::fromLatin1(nome));
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    return d;
}

} // namespace

// Positions without a tool are dropped and the order is kept: {0, 2, 12} gives "Imprimir" and
// "ZoomMais".
QStringList ferramentasDePosicoes(const std::vector<int>& posicoes)
{
    QStringList r;
    for (int p : posicoes) {
        switch (p) {
        case 2: r << QStringLiteral("Imprimir"); break;
        case 11: r << QStringLiteral("ZoomMenos"); break;
        case 12: r << QStringLiteral("ZoomMais"); break;
        case 13: r << QStringLiteral("Zoom"); break;
        case 15: r << QStringLiteral("Anterior"); break;
        case 16: r << QStringLiteral("Seguinte"); break;
        case 17: r << QStringLiteral("Pagina"); break;
        default: break;   // table of contents, copy, find, page layouts, history: none here
        }
    }
    return r;
}

JanelaDiario::JanelaDiario(QSqlDatabase db, const ConfiguracaoDiario& cfg, QSize principal, const QDate& trabalho,
                           QWidget* pai)
    : JanelaListagem(cfg.titulo, principal, cfg.margemLargura, cfg.margemAltura, pai)
    , m_db(std::move(db))
    , m_cfg(cfg)
{
    for (const QString& f : ferramentasDePosicoes(cfg.ferramentasOcultas))
        visor()->desligaFerramenta(f);

    QWidget* p = painel();
    CmbCamb = comboDiario("CmbCamb", p);
    TxtDaData = dataDiario("TxtDaData", p);
    TxtAData = dataDiario("TxtAData", p);
    CmbDoTipo = comboDiario("CmbDoTipo", p);
    CmbAoTipo = comboDiario("CmbAoTipo", p);
    cmbTMov = comboDiario("cmbTMov", p);
    // The type lists are laid out in characters.
    QFont fixa(QStringLiteral("Courier New"), 8);
    // When Courier New is not installed, the system's fixed-width font is used so that the columns
    // in the entries still line up.
    if (!QFontDatabase::families().contains(fixa.family()))
        fixa = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    CmbDoTipo->setFont(fixa);
    CmbAoTipo->setFont(fixa);

    encheMoedas();
    defineDatas(trabalho);
}

bool JanelaDiario::encheMoedas(qint64 moedaActiva)
{
    CmbCamb->clear();
    // "Nenhum" is added before the read, so it is still there to choose when the currencies cannot
    // be read.
    if (m_cfg.comNenhum)
        CmbCamb->addItem(QStringLiteral("Nenhum"), 0);
    const ResultadoDe<ModBD::Lista> l = Listagens::leMoedas(m_db);
    if (!l) {
        Prompt::mostraFalha(l);
        return false;
    }
    for (const ModBD::EntradaLista& e : *l)
        CmbCamb->addItem(e.texto, e.codigo);
    if (m_cfg.comNenhum)
        CmbCamb->setCurrentIndex(0);
    else
        CmbCamb->setCurrentIndex(CmbCamb->findData(moedaActiva));
    return true;
}

void JanelaDiario::encheTipos(const ResultadoDe<ModBD::Lista>& tipos)
{
    encheIntervalo(CmbDoTipo, CmbAoTipo, tipos);
}

void JanelaDiario::encheIntervalo(QComboBox* de, QComboBox* ate, const ResultadoDe<ModBD::Lista>& lista)
{
    de->clear();
    ate->clear();
    if (!lista) {
        Prompt::mostraFalha(lista);
        return;
    }
    for (const ModBD::EntradaLista& e : *lista) {
        de->addItem(e.texto, e.codigo);
        ate->addItem(e.texto, e.codigo);
    }
    // With five entries this selects rows 0 and 4, the whole range. An empty list keeps index -1
    // in both boxes, which is what temTipos() looks for.
    if (!lista->isEmpty()) {
        de->setCurrentIndex(0);
        ate->setCurrentIndex(ate->count() - 1);
    }
}

void JanelaDiario::encheMovimentos(Listagens::ListaMovimentos lista, int seleccao)
{
    m_movimentos = lista;
    // The connection is made once only; repeating it at each call would read the types several
    // times for one choice. The handler reads m_movimentos when it runs, so a later call with
    // another list needs no new connection.
    if (!m_comRefill) {
        m_comRefill = true;
        connect(cmbTMov, &QComboBox::currentIndexChanged, this, [this](int i) {
            encheTipos(Listagens::leTiposDocumento(m_db, m_movimentos, i));
        });
    }
    // Clearing, filling and selecting would each fire the handler and read the database. Signals
    // are blocked until the function ends, and the types are read once, explicitly, below.
    const QSignalBlocker b(cmbTMov);
    cmbTMov->clear();
    cmbTMov->addItems(Listagens::textosMovimentos(lista));
    cmbTMov->setCurrentIndex(seleccao);
    encheTipos(Listagens::leTiposDocumento(m_db, m_movimentos, seleccao));
}

void JanelaDiario::defineDatas(const QDate& trabalho)
{
    const QDate t = trabalho.isValid() ? trabalho : QDate::currentDate();
    TxtDaData->setDate(Listagens::primeiraData(m_cfg.primeiraData, t));
    TxtAData->setDate(t);
}

Listagens::EscolhaMoeda JanelaDiario::escolhaMoeda() const
{
    Listagens::EscolhaMoeda e;
    const int i = CmbCamb->currentIndex();
    // Row 0 counts as a choice only in lists without "Nenhum". With it, rows -1 and 0 both mean no
    // currency and row 1 is the first real one.
    e.escolhida = i >= (m_cfg.comNenhum ? 1 : 0);
    if (e.escolhida) {
        e.codigo = CmbCamb->currentData().toLongLong();
        e.texto = CmbCamb->currentText();
    }
    return e;
}

bool JanelaDiario::temTipos() const
{
    return CmbDoTipo->currentIndex() >= 0 && CmbAoTipo->currentIndex() >= 0;
}

// With nothing selected this gives 0, the same as for an entry whose code is 0, so check
// temTipos() first; aoTipo() behaves alike.
qint64 JanelaDiario::doTipo() const
{
    return CmbDoTipo->currentData().toLongLong();
}

qint64 JanelaDiario::aoTipo() const
{
    return CmbAoTipo->currentData().toLongLong();
}

QString JanelaDiario::mensagemSemTipos()
{
    return QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!");
}

QString JanelaDiario::mensagemSemMoeda()
{
    return QStringLiteral("ATENÇÃO! Não seleccionou a moeda da listagem!");
}

void JanelaDiario::defineVerDiario(JanelaRelatorio::Preparador preparar)
{
    // The checks sit inside the stored function, so they run again at each request. The types are
    // checked before the currency, so if both are lacking only the message about types appears.
    defineVer([this, preparar = std::move(preparar)]() -> ResultadoDe<Relatorios::PreparacaoRelatorio> {
        if (!temTipos())
            return Resultado::recusada(mensagemSemTipos(), {}, Prompt::Icone::Critico);
        if (!m_cfg.comNenhum && CmbCamb->currentIndex() < 0)
            return Resultado::recusada(mensagemSemMoeda(), {}, Prompt::Icone::Critico);
        return preparar();
    });
}

} // namespace Janelas
