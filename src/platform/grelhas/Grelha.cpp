/*
 * Shows a table with a row of filter edits above it, over an in-memory model or a ModeloConsulta.
 * An in-memory model gets a ProxyMemoria between it and the view; filters and order go to that
 * proxy or to the query model, and rows in the public methods and signals are the model's, not the
 * view's. Values are measured as rows arrive, and columns too narrow for them are widened, while
 * the width given before is remembered apart. That width, the order and the hidden state form the
 * arrangement kept under a name. Printing reads the rows held, then further chunks.
 */
#include "platform/grelhas/Grelha.h"

#include "platform/Registo.h"
#include "platform/grelhas/ImpressaoGrelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/VisorRelatorio.h"

#include <QApplication>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>
#include <array>
#include <utility>

namespace Grelhas {

// Filters and sorts an in-memory model with the rule of the filter row.
class ProxyMemoria : public QSortFilterProxyModel {
public:
    void defineFiltros(const Filtros& filtros)
    {
        // Return pressed on a text already applied brings the same list again; dropping it here
        // saves a pass over all the rows.
        if (filtros == m_filtros)
            return;
        m_filtros = filtros;
        invalidateFilter();
    }

    QVariant headerData(int seccao, Qt::Orientation orientacao, int papel) const override
    {
        // Answered here, ahead of the source model, so that the first click sorts up for a model
        // that does not know the role.
        if (papel == Qt::InitialSortOrderRole)
            return static_cast<int>(Qt::AscendingOrder);
        return QSortFilterProxyModel::headerData(seccao, orientacao, papel);
    }

protected:
    bool filterAcceptsRow(int linha, const QModelIndex& pai) const override
    {
        // A row must pass every filter, and an empty list accepts all rows. The comparison is with
        // the displayed text, so a number is matched as its column formats it and not as it is
        // stored.
        for (const Filtro& f : m_filtros) {
            const QString t = sourceModel()->index(linha, f.coluna, pai).data(Qt::DisplayRole).toString();
            if (!correspondeFiltro(t, f.texto, f.modo))
                return false;
        }
        return true;
    }

    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        // Sorting uses the stored value and not the displayed text, which would put "10" before
        // "9".
        const QVariant x = a.data(Qt::EditRole);
        const QVariant y = b.data(Qt::EditRole);
        const bool nx = x.isNull() || !x.isValid();
        const bool ny = y.isNull() || !y.isValid();
        // Nulls come before any value. Two nulls answer false both ways, that is equal, which the
        // strict ordering a sort relies on needs.
        if (nx || ny)
            return nx && !ny;
        // Bool counts as a number, so cleared boxes (0) sort before ticked ones (1), and a bool
        // can be compared with an int.
        auto numero = [](const QVariant& v) {
            const int t = v.typeId();
            return t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::Double || t == QMetaType::UInt
                || t == QMetaType::ULongLong || t == QMetaType::Float || t == QMetaType::Bool;
        };
        if (numero(x) && numero(y))
            return x.toDouble() < y.toDouble();
        // A plain date is taken as the start of its day, so dates and date-times mix in one
        // column: 09-12-2026 comes before 09-12-2026 10:00.
        if ((x.typeId() == QMetaType::QDate || x.typeId() == QMetaType::QDateTime)
            && (y.typeId() == QMetaType::QDate || y.typeId() == QMetaType::QDateTime))
            return x.toDateTime() < y.toDateTime();
        // Any other pair, including a number against a text, is compared as text with the same
        // folding the filters use.
        return comparaTextos(x.toString(), y.toString()) < 0;
    }

private:
    Filtros m_filtros;
};

namespace {

const QString kValorDisposicao = QStringLiteral("Colunas");

QString chaveDisposicao(const QString& nome)
{
    return Registo::kChavePrograma + QStringLiteral("\\Grelhas\\") + nome;
}

bool nomeDisposicaoValido(const QString& nome)
{
    // The name becomes the last part of a key path, so the backslash, which would add a level to
    // the path, is not among the characters accepted.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_.-]{1,64}$"));
    return re.match(nome).hasMatch();
}

// Rows of a fill measured for the widths of their values: enough for every list a window
// shows at once, little enough to cost nothing a user notices.
constexpr int kLinhasMedidas = 500;
// A value of one word of at most so many characters is a code (a document number, an
// article's code, a tax number); a longer one, or one of several words, is free text.
constexpr int kCaracteresCodigo = 25;

// With the limit of 25, a word of 25 characters is still a code and one of 26 is free text.
// medeValores uses the answer to decide whether a text column is widened for its values at all.
bool codigo(const QString& texto)
{
    if (texto.size() > kCaracteresCodigo)
        return false;
    // The no-break space groups a number's digits: such a number is one word.
    for (const QChar c : texto)
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            return false;
    return true;
}

// The width of a value's text as the style lays it out, in whole pixels. The texts of digits
// and the signs of numbers and dates ("1 234,50", "09-12-2026") are summed from the advance
// of each sign, kept once: fonts do not kern them, and a list of a few hundred numbers costs
// no layout. Any other text is laid out whole, once however often it comes ("FT", a town).
class MedidorValores {
public:
    explicit MedidorValores(const QFont& fonte)
        : m_fm(fonte)
    {
        // A negative width marks a sign not measured yet. The zeros the array starts with would be
        // taken for real widths, and every number would measure 0.
        m_sinais.fill(-1);
    }

    // Adds up the stored advances while each character has a slot; the first one without a slot
    // sends the whole text to m_textos instead. "09-12" adds slots 0, 9, 10, 1 and 2. The sum is
    // rounded up once at the end, so that fractions of a pixel do not pile up sign by sign.
    int largura(const QString& texto)
    {
        qreal soma = 0;
        for (const QChar c : texto) {
            const int i = indiceSinal(c);
            if (i < 0) {
                auto j = m_textos.constFind(texto);
                if (j == m_textos.constEnd())
                    j = m_textos.insert(texto, qCeil(m_fm.horizontalAdvance(texto)));
                return *j;
            }
            // A reference, so that the advance measured on first use stays in the array for later
            // texts.
            qreal& a = m_sinais[static_cast<size_t>(i)];
            if (a < 0)
                a = m_fm.horizontalAdvance(c);
            soma += a;
        }
        return qCeil(soma);
    }

private:
    // Digits take slots 0 to 9 and the signs 10 to 17, which fills the 18 places of m_sinais:
    // another sign needs a larger array as well as a new case.
    static int indiceSinal(QChar c)
    {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            return u - u'0';
        switch (u) {
        case u'-': return 10;
        case u',': return 11;
        case u'.': return 12;
        case u'/': return 13;
        case u':': return 14;
        case u'+': return 15;
        case u'%': return 16;
        case u'\u00a0': return 17;
        default: return -1;
        }
    }

    QFontMetricsF m_fm;
    std::array<qreal, 18> m_sinais{};
    QHash<QString, int> m_textos;
};

// Rebuilds from the header roles just the kind and the format, which is what measuring needs; the
// other members keep their defaults. Reading through headerData works the same for the proxy and
// for a query model. A model that does not answer PapelTipo has its columns treated as Texto.
Coluna descricaoColuna(const QAbstractItemModel* m, int coluna)
{
    Coluna c;
    const QVariant tipo = m->headerData(coluna, Qt::Horizontal, PapelTipo);
    if (tipo.isValid())
        c.tipo = static_cast<TipoColuna>(tipo.toInt());
    c.formato = m->headerData(coluna, Qt::Horizontal, PapelFormato).toString();
    return c;
}

} // namespace

Grelha::Grelha(QWidget* pai)
    : QWidget(pai)
{
    auto* disposicao = new QVBoxLayout(this);
    disposicao->setContentsMargins(0, 0, 0, 0);
    disposicao->setSpacing(0);

    m_linhaFiltros = new QWidget(this);
    m_linhaFiltros->setObjectName(QStringLiteral("linhaFiltros"));
    m_linhaFiltros->setFixedHeight(QLineEdit().sizeHint().height());
    // The edits live in this inner area, which posicionaFiltros lays exactly over the header's
    // width: an edit scrolled partly out of view is clipped by it.
    m_areaFiltros = new QWidget(m_linhaFiltros);
    m_areaFiltros->setObjectName(QStringLiteral("areaFiltros"));
    disposicao->addWidget(m_linhaFiltros);

    m_tabela = new QTableView(this);
    m_tabela->setObjectName(QStringLiteral("tabela"));
    m_tabela->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabela->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tabela->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed);
    m_tabela->verticalHeader()->setDefaultSectionSize(m_tabela->fontMetrics().height() + 6);
    m_tabela->installEventFilter(this);
    disposicao->addWidget(m_tabela);

    m_delegado = new DelegadoGrelha(this);
    // The delegate knows view rows, while the colour function is given the model's row, so the
    // number is translated before the call.
    m_delegado->defineCores([this](const QModelIndex& i) {
        return m_cores && i.isValid() ? m_cores(linhaModelo(i.row())) : CoresLinha{};
    });
    m_tabela->setItemDelegate(m_delegado);
    // The value emitted is read from the model after the index is mapped, so listeners get what
    // the model holds and not what was typed.
    connect(m_delegado, &DelegadoGrelha::valorGravado, this, [this](const QModelIndex& i) {
        const QModelIndex m = indiceModelo(i);
        if (m.isValid())
            emit edicaoConfirmada(m.row(), m.column(), m.data(Qt::EditRole));
    });
    connect(m_delegado, &DelegadoGrelha::botaoPremido, this, [this](const QModelIndex& i) {
        const QModelIndex m = indiceModelo(i);
        if (m.isValid())
            emit botaoPremido(m.row(), m.column());
    });
    // isHidden is asked rather than isVisible because it tells whether the button itself was
    // hidden, even while the window around it is not shown yet.
    m_delegado->defineBotaoCelula([this](const QModelIndex& i) {
        return m_botaoCelula && !m_botaoCelula->isHidden() && i.isValid() && i == m_tabela->currentIndex();
    });
    // A child of the viewport, so that the rectangles from visualRect can be used for it
    // unchanged. Without focus of its own, a click on it leaves the keyboard focus where it was.
    m_botaoCelula = new QToolButton(m_tabela->viewport());
    m_botaoCelula->setObjectName(QStringLiteral("botaoCelula"));
    m_botaoCelula->setText(QStringLiteral("..."));
    m_botaoCelula->setFocusPolicy(Qt::NoFocus);
    m_botaoCelula->hide();
    connect(m_botaoCelula, &QToolButton::clicked, this, [this] {
        const QModelIndex m = indiceModelo(m_tabela->currentIndex());
        if (m.isValid())
            emit botaoPremido(m.row(), m.column());
    });
    m_tabela->viewport()->installEventFilter(this);
    connect(m_tabela->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Grelha::posicionaBotaoCelula);
    connect(m_tabela->verticalScrollBar(), &QScrollBar::valueChanged, this, &Grelha::posicionaBotaoCelula);
    connect(m_tabela->verticalHeader(), &QHeaderView::sectionResized, this, &Grelha::posicionaBotaoCelula);
    // Check box and button cells are left out: their clicks already act on the cell, and a quick
    // pair of them must not also activate the row.
    connect(m_tabela, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid() && DelegadoGrelha::tipoDe(i) != TipoColuna::Caixa && DelegadoGrelha::tipoDe(i) != TipoColuna::Botao)
            emit linhaActivada(linhaModelo(i.row()));
    });

    QHeaderView* h = m_tabela->horizontalHeader();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // Section -1 means that no column is sorted, so the rows start in the source's own order.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    h->setHighlightSections(false);
    h->installEventFilter(this);
    h->viewport()->installEventFilter(this);
    connect(h, &QHeaderView::sortIndicatorChanged, this, &Grelha::aplicaOrdem);
    // The sort mark takes room beside the caption, so the column that receives it may need to
    // grow.
    connect(h, &QHeaderView::sortIndicatorChanged, this, [this](int coluna) { alargaParaLegenda(coluna); });
    connect(h, &QHeaderView::sectionResized, this, [this](int coluna, int, int nova) {
        // A width the program gives (its own, a window's, one kept from before) shows the
        // caption and the values whole; one the user drags on the header stays his. Either is
        // the width given, kept; the grid's own widening changes nothing to keep.
        if (!m_aAlargar) {
            // The width remembered from before an automatic widening no longer holds, since a new
            // one has just been given.
            m_largurasDadas.remove(coluna);
            if (nova > 0 && m_cabecalhoPremido) {
                m_largurasManuais.insert(coluna);
            } else if (nova > 0) {
                // A width from the program ends the user's claim on the column, and has to do so
                // before the call below, which leaves manual columns alone. That call resizes
                // again, but with m_aAlargar set, so the nested signal skips this branch.
                m_largurasManuais.remove(coluna);
                alargaParaLegenda(coluna);
            }
            marcaAlterada();
        }
        posicionaFiltros();
        posicionaBotaoCelula();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this] {
        posicionaFiltros();
        posicionaBotaoCelula();
        marcaAlterada();
    });
    connect(m_tabela->horizontalScrollBar(), &QScrollBar::valueChanged, this, &Grelha::posicionaFiltros);

    m_temporizador = new QTimer(this);
    // Single shot and restarted by each key, so a filter runs once, after the typing pauses.
    m_temporizador->setSingleShot(true);
    connect(m_temporizador, &QTimer::timeout, this, &Grelha::aplicaFiltros);
}

Grelha::~Grelha()
{
    // The arrangement is read from the header, so it is written before the view is taken apart.
    if (m_alterada && !m_nomeDisposicao.isEmpty())
        gravaDisposicao();
    // The view goes first, while the proxy and the callbacks it reaches are still here. It is
    // cut off from the grid before it dies: no event of it reaches the filter, no signal a slot.
    m_botaoCelula = nullptr;
    // m_tabela is null from here on. Methods that can still be reached while the view dies, such
    // as posicionaFiltros, test it and return.
    QTableView* tabela = std::exchange(m_tabela, nullptr);
    const QList<QObject*> partes = tabela->findChildren<QObject*>();
    for (QObject* o : partes) {
        o->removeEventFilter(this);
        disconnect(o, nullptr, this, nullptr);
    }
    tabela->removeEventFilter(this);
    disconnect(tabela, nullptr, this, nullptr);
    delete tabela;
}

void Grelha::defineModelo(QAbstractItemModel* modelo)
{
    if (m_modelo)
        disconnect(m_modelo, nullptr, this, nullptr);
    // QAbstractItemView::setModel creates a new selection model and does not delete the one
    // before. It is noted here and deleted once the view uses the new one.
    QItemSelectionModel* antiga = m_tabela->selectionModel();
    m_consulta = qobject_cast<ModeloConsulta*>(modelo);
    m_modelo = modelo;
    // The old proxy is moved aside but stays alive until the view has let go of it. m_proxy being
    // null is also how the index methods know that view rows and model rows are the same.
    std::unique_ptr<ProxyMemoria> proxyAntigo = std::move(m_proxy);
    if (!modelo || m_consulta) {
        m_tabela->setModel(modelo);
    } else {
        m_proxy = std::make_unique<ProxyMemoria>();
        m_proxy->setSourceModel(modelo);
        m_tabela->setModel(m_proxy.get());
    }
    delete antiga;
    proxyAntigo.reset();
    // Without this the first linhaMudou would report a row of the model before. The width tables
    // below are keyed by column number, which means nothing in another model.
    m_linhaAnterior = -1;
    m_largurasOcultas.clear();
    m_largurasManuais.clear();
    m_largurasDadas.clear();
    esqueceValores();
    {
        // Blocked, because clearing the sort mark would otherwise call aplicaOrdem on the new
        // model.
        const QSignalBlocker bloqueio(m_tabela->horizontalHeader());
        m_tabela->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    if (!modelo) {
        reconstroiFiltros();
        posicionaBotaoCelula();
        return;
    }
    if (m_consulta)
        connect(m_consulta, &ModeloConsulta::falhou, this, &Grelha::falhou);

    // The signals below are taken from the model the view shows, the proxy or the query model, so
    // the rows they carry are view rows.
    QAbstractItemModel* vista = m_tabela->model();
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentChanged, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::modelReset, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::layoutChanged, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::dataChanged, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::rowsInserted, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::rowsRemoved, this, &Grelha::posicionaBotaoCelula);
    connect(vista, &QAbstractItemModel::headerDataChanged, this, &Grelha::posicionaBotaoCelula);
    connect(m_tabela->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& actual) {
                // Compared by model row: a sort that moves the current row elsewhere in the view
                // leaves its model row as it was, and no linhaMudou is emitted.
                const int nova = actual.isValid() ? linhaModelo(actual.row()) : -1;
                if (nova == m_linhaAnterior)
                    return;
                const int anterior = m_linhaAnterior;
                m_linhaAnterior = nova;
                emit linhaMudou(anterior, nova);
            });
    connect(vista, &QAbstractItemModel::modelReset, this, [this] {
        m_linhaAnterior = -1;
        // The edits are rebuilt only when the number of columns changes, so a refill with the same
        // columns keeps the text typed in them.
        if (m_tabela->model() && m_tabela->model()->columnCount() != m_filtros.size())
            reconstroiFiltros();
    });
    connect(vista, &QAbstractItemModel::columnsInserted, this, &Grelha::reconstroiFiltros);
    connect(vista, &QAbstractItemModel::columnsRemoved, this, &Grelha::reconstroiFiltros);
    connect(vista, &QAbstractItemModel::headerDataChanged, this, [this](Qt::Orientation o, int primeira, int ultima) {
        if (o != Qt::Horizontal)
            return;
        // An edit's object name follows its column's name, so it is renamed when the header
        // changes. The loop stops at the edits that exist, as the header may report more columns.
        for (int c = primeira; c <= ultima && c < m_filtros.size(); ++c)
            m_filtros[c]->setObjectName(QStringLiteral("filtro_") + nomeColuna(c));
    });
    // A new fill (or new columns, or a column of another kind) is measured again; rows that
    // come later (a chunk, a row added) and values edited are measured as they come.
    const auto medeTudo = [this] {
        esqueceValores();
        if (m_tabela->model())
            medeValores(0, m_tabela->model()->rowCount() - 1, true);
        // Called even when no value was measured, since captions, and the sample dates of Data
        // columns, ask for room by themselves.
        alargaParaLegendas();
    };
    connect(vista, &QAbstractItemModel::headerDataChanged, this, [medeTudo](Qt::Orientation o) {
        if (o == Qt::Horizontal)
            medeTudo();
    });
    connect(vista, &QAbstractItemModel::modelReset, this, medeTudo);
    connect(vista, &QAbstractItemModel::columnsInserted, this, medeTudo);
    connect(vista, &QAbstractItemModel::columnsRemoved, this, medeTudo);
    // Rows added later use up what remains of the fill's bound; past it they are not measured.
    connect(vista, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex& pai, int primeira, int ultima) {
        if (!pai.isValid())
            medeValores(primeira, ultima, true);
    });
    connect(vista, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        if (a.isValid() && b.isValid() && !a.parent().isValid())
            medeValores(a.row(), b.row(), false);
    });
    // The order matters: the arrangement is restored last because each width it sets goes through
    // the sectionResized slot, which widens the column to the measures taken just before.
    reconstroiFiltros();
    medeTudo();
    if (!m_nomeDisposicao.isEmpty())
        restauraDisposicao();
}

// The room the whole caption needs: its widest line in the font the header shows, a margin on each
// side and, on the sorted column, the mark with one more margin. A text of 50 with a margin of 4
// and a mark of 12 needs 58, or 74 when sorted. It gives 0 for an empty caption, no model or a
// column out of range.
int Grelha::larguraLegenda(int coluna) const
{
    const QAbstractItemModel* m = m_tabela ? m_tabela->model() : nullptr;
    if (!m || coluna < 0 || coluna >= m->columnCount())
        return 0;
    const QString legenda = m->headerData(coluna, Qt::Horizontal, Qt::DisplayRole).toString();
    if (legenda.trimmed().isEmpty())
        return 0;
    const QHeaderView* h = m_tabela->horizontalHeader();
    QFont fonte = h->font();
    if (const QVariant f = m->headerData(coluna, Qt::Horizontal, Qt::FontRole); f.canConvert<QFont>())
        fonte = qvariant_cast<QFont>(f);
    const QFontMetrics fm(fonte);
    int largura = 0;
    for (const QString& linha : legenda.split(QLatin1Char('\n')))
        largura = std::max(largura, fm.horizontalAdvance(linha));
    QStyleOptionHeader o;
    o.initFrom(h);
    const int margem = h->style()->pixelMetric(QStyle::PM_HeaderMargin, &o, h);
    largura += 2 * margem;
    if (h->isSortIndicatorShown() && h->sortIndicatorSection() == coluna)
        largura += h->style()->pixelMetric(QStyle::PM_HeaderMarkSize, &o, h) + margem;
    return largura;
}

// The wider of the caption's need and the values' need. Check box and button columns count by
// caption alone, and so do text columns found to hold free text, which would otherwise stretch to
// their longest sentence.
int Grelha::larguraMinima(int coluna) const
{
    const int legenda = larguraLegenda(coluna);
    const QAbstractItemModel* m = m_tabela ? m_tabela->model() : nullptr;
    if (!m || coluna < 0 || coluna >= m->columnCount())
        return legenda;
    const Coluna c = descricaoColuna(m, coluna);
    const MedidaValores medida = m_medidas.value(coluna);
    int valores = 0;
    switch (c.tipo) {
    case TipoColuna::Data: {
        // A date as the column shows one, with a day and a month of two digits (every month,
        // should the format name it), even before any row comes.
        valores = medida.largura;
        MedidorValores medidor(m_tabela->font());
        // Day 28 exists in every month, and the late hour gives two digits to each part of the
        // time. Trying all twelve months finds the widest name when the format writes one.
        for (int mes = 1; mes <= 12; ++mes)
            valores = std::max(valores, medidor.largura(textoValor(QDateTime(QDate(2000, mes, 28), QTime(23, 59, 59)), c)));
        break;
    }
    case TipoColuna::Numero:
        valores = medida.largura;
        break;
    case TipoColuna::Texto:
    case TipoColuna::Lista:
        valores = medida.textoLivre ? 0 : medida.largura;
        break;
    case TipoColuna::Caixa:
    case TipoColuna::Botao:
        break;
    }
    if (valores <= 0)
        return legenda;
    // The room the view's style leaves on each side of a cell's text, and the grid's line.
    const int margem = m_tabela->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_tabela) + 1;
    // With values 60 wide, a style margin of 2 (so 3 here) and the grid line shown, the column
    // needs 60 + 6 + 1 = 67, unless its caption needs more.
    return std::max(legenda, valores + 2 * margem + (m_tabela->showGrid() ? 1 : 0));
}

void Grelha::esqueceValores()
{
    m_medidas.clear();
    // Opens the bound again, so the next fill can measure its full number of rows.
    m_linhasMedidas = 0;
}

// Measures the displayed texts of view rows primeira to ultima and raises each column's stored
// width to the widest. daCarga says that the rows belong to a fill and count against
// kLinhasMedidas across calls; an edit has the whole bound to itself. Stored widths only grow
// until esqueceValores, so a value edited to a shorter one does not narrow the column.
void Grelha::medeValores(int primeira, int ultima, bool daCarga)
{
    const QAbstractItemModel* m = m_tabela ? m_tabela->model() : nullptr;
    if (!m)
        return;
    const int colunas = m->columnCount();
    // Keeps the measures already taken and gives every column an entry, so that m_medidas[c] below
    // is in range.
    m_medidas.resize(colunas);
    primeira = std::max(0, primeira);
    ultima = std::min(ultima, m->rowCount() - 1);
    // The rows of a fill count against its bound; an edit is measured by itself, as far.
    const int quantas = std::min(ultima - primeira + 1, daCarga ? kLinhasMedidas - m_linhasMedidas : kLinhasMedidas);
    // An empty model ends here, as does a fill whose bound is spent. With 450 rows counted and 200
    // more arriving, 50 are measured and the rest skipped.
    if (quantas <= 0)
        return;
    ultima = primeira + quantas - 1;
    if (daCarga)
        m_linhasMedidas += quantas;
    MedidorValores medidor(m_tabela->font());
    bool mudou = false;
    for (int c = 0; c < colunas; ++c) {
        const TipoColuna tipo = descricaoColuna(m, c).tipo;
        if (tipo == TipoColuna::Caixa || tipo == TipoColuna::Botao)
            continue;
        const bool texto = tipo == TipoColuna::Texto || tipo == TipoColuna::Lista;
        MedidaValores& medida = m_medidas[c];
        // One free text settles the whole column until the measures are forgotten, so its later
        // rows need no reading.
        if (texto && medida.textoLivre)
            continue;
        int largura = medida.largura;
        for (int r = primeira; r <= ultima; ++r) {
            const QString t = m->index(r, c).data(Qt::DisplayRole).toString();
            if (t.isEmpty())
                continue;
            if (texto && !codigo(t)) {
                medida.textoLivre = true;
                break;
            }
            largura = std::max(largura, medidor.largura(t));
        }
        // When free text was met, the width gathered so far is dropped: larguraMinima would not
        // use it.
        if (largura != medida.largura && !(texto && medida.textoLivre)) {
            medida.largura = largura;
            mudou = true;
        }
    }
    if (mudou)
        alargaParaLegendas();
}

// Widens one column to larguraMinima and never narrows it. Columns hidden, or with a width dragged
// by the user, are left alone. m_aAlargar both stops this method from entering itself and tells
// the sectionResized slot that the new width is the grid's own.
void Grelha::alargaParaLegenda(int coluna)
{
    QHeaderView* h = m_tabela ? m_tabela->horizontalHeader() : nullptr;
    if (m_aAlargar || !h || coluna < 0 || coluna >= h->count() || h->isSectionHidden(coluna)
        || m_largurasManuais.contains(coluna))
        return;
    const int tem = h->sectionSize(coluna);
    const int precisa = larguraMinima(coluna);
    // A column of no width is one put out of sight.
    if (tem <= 0 || tem >= precisa)
        return;
    // What is kept is the width given, made as wide as the caption (which never changes):
    // the widths of the values a list held once do not go with it.
    if (!m_largurasDadas.contains(coluna))
        m_largurasDadas.insert(coluna, std::max(tem, larguraLegenda(coluna)));
    m_aAlargar = true;
    h->resizeSection(coluna, precisa);
    m_aAlargar = false;
}

void Grelha::alargaParaLegendas()
{
    const QHeaderView* h = m_tabela ? m_tabela->horizontalHeader() : nullptr;
    for (int c = 0; h && c < h->count(); ++c)
        alargaParaLegenda(c);
}

QLineEdit* Grelha::filtro(int coluna) const
{
    return coluna >= 0 && coluna < m_filtros.size() ? m_filtros.at(coluna) : nullptr;
}

QString Grelha::nomeColuna(int coluna) const
{
    const QAbstractItemModel* m = m_tabela ? m_tabela->model() : nullptr;
    if (!m)
        return QString::number(coluna);
    const QString nome = m->headerData(coluna, Qt::Horizontal, PapelNome).toString();
    // The number stands in for a missing name, so filter edits and kept arrangements have a key
    // for every column.
    return nome.isEmpty() ? QString::number(coluna) : nome;
}

// Replaces all the edits, so text typed in them is lost. The modes in m_modos survive, being kept
// by column number.
void Grelha::reconstroiFiltros()
{
    qDeleteAll(m_filtros);
    m_filtros.clear();
    const QAbstractItemModel* m = m_tabela->model();
    const int n = m ? m->columnCount() : 0;
    // The list may already be longer than the columns, as defineModoFiltro can be called before
    // there is a model; it is only ever extended here.
    while (m_modos.size() < n)
        m_modos << ModoFiltro::Prefixo;
    for (int c = 0; c < n; ++c) {
        auto* e = new QLineEdit(m_areaFiltros);
        e->setObjectName(QStringLiteral("filtro_") + nomeColuna(c));
        e->setToolTip(QStringLiteral("Filtro da coluna %1").arg(m->headerData(c, Qt::Horizontal).toString()));
        const QVariant tipo = m->headerData(c, Qt::Horizontal, PapelTipo);
        // Button and check box cells have no text to match. The disabled edit keeps its place over
        // the column, and filtros() passes it by.
        if (tipo.isValid()
            && (static_cast<TipoColuna>(tipo.toInt()) == TipoColuna::Botao
                || static_cast<TipoColuna>(tipo.toInt()) == TipoColuna::Caixa))
            e->setEnabled(false);
        connect(e, &QLineEdit::textChanged, this, [this] {
            if (m_atraso <= 0)
                aplicaFiltros();
            else
                m_temporizador->start(m_atraso);
        });
        connect(e, &QLineEdit::returnPressed, this, &Grelha::aplicaFiltros);
        m_filtros << e;
    }
    posicionaFiltros();
}

void Grelha::posicionaFiltros()
{
    if (!m_tabela)
        return;
    const QHeaderView* h = m_tabela->horizontalHeader();
    const int altura = m_linhaFiltros->height();
    // How far the header starts from the left of the filter row, both measured in the grid's
    // coordinates. A row header 30 wide on the left gives 30.
    const int x = h->mapTo(this, QPoint(0, 0)).x() - m_linhaFiltros->mapTo(this, QPoint(0, 0)).x();
    m_areaFiltros->setGeometry(x, 0, h->width(), altura);
    for (int c = 0; c < m_filtros.size(); ++c) {
        QLineEdit* e = m_filtros.at(c);
        if (c >= h->count() || h->isSectionHidden(c)) {
            e->hide();
            continue;
        }
        // sectionViewportPosition already takes in the horizontal scroll and the order of moved
        // columns; it is negative for a column scrolled off to the left.
        e->setGeometry(h->sectionViewportPosition(c), 0, h->sectionSize(c), altura);
        e->show();
    }
}

void Grelha::defineModoFiltro(int coluna, ModoFiltro modo)
{
    if (coluna < 0)
        return;
    // Columns may be given a mode before the model brings them, so the gap up to this one is
    // filled with the default.
    while (m_modos.size() <= coluna)
        m_modos << ModoFiltro::Prefixo;
    if (m_modos[coluna] == modo)
        return;
    m_modos[coluna] = modo;
    // With no text in the edit the mode changes no result, so nothing is filtered again.
    if (filtro(coluna) && !filtro(coluna)->text().isEmpty())
        aplicaFiltros();
}

ModoFiltro Grelha::modoFiltro(int coluna) const
{
    return m_modos.value(coluna, ModoFiltro::Prefixo);
}

void Grelha::defineAtrasoFiltro(int milissegundos)
{
    m_atraso = std::max(0, milissegundos);
}

Filtros Grelha::filtros() const
{
    Filtros f;
    for (int c = 0; c < m_filtros.size(); ++c) {
        const QString t = m_filtros.at(c)->text();
        if (!t.isEmpty() && m_filtros.at(c)->isEnabled())
            f << Filtro{c, t, modoFiltro(c)};
    }
    return f;
}

void Grelha::aplicaFiltros()
{
    // A run now makes a delayed one pointless: after Return, the timer started by the last key
    // must not filter once more.
    m_temporizador->stop();
    const Filtros f = filtros();
    if (m_consulta)
        m_consulta->defineFiltros(f);
    else if (m_proxy)
        m_proxy->defineFiltros(f);
}

void Grelha::limpaFiltros()
{
    for (QLineEdit* e : std::as_const(m_filtros)) {
        // Each clear would emit textChanged and filter by itself; blocked, the edits are emptied
        // together and one call below applies the result.
        const QSignalBlocker bloqueio(e);
        e->clear();
    }
    aplicaFiltros();
}

void Grelha::ordena(int coluna, Qt::SortOrder direccao)
{
    {
        // Blocked so that the order is applied exactly once, by the call below. The header emits
        // nothing when the mark is already as asked, so its signal alone could not be counted on.
        const QSignalBlocker bloqueio(m_tabela->horizontalHeader());
        m_tabela->horizontalHeader()->setSortIndicator(coluna, direccao);
    }
    m_tabela->horizontalHeader()->viewport()->update();
    aplicaOrdem(coluna, direccao);
}

void Grelha::aplicaOrdem(int coluna, Qt::SortOrder direccao)
{
    // Column -1 goes through as well: an Ordem of -1, or a proxy sorted by -1, stands for the
    // source's own order.
    if (m_consulta)
        m_consulta->defineOrdem(Ordem{coluna, direccao});
    else if (m_proxy)
        m_proxy->sort(coluna, direccao);
}

void Grelha::ocultaColuna(int coluna, bool oculta)
{
    QHeaderView* h = m_tabela->horizontalHeader();
    if (coluna < 0 || coluna >= h->count() || h->isSectionHidden(coluna) == oculta)
        return;
    if (oculta) {
        // Taken before the section is hidden, since larguraDada answers 0 afterwards. It is the
        // width given, not the one the grid widened to.
        m_largurasOcultas.insert(coluna, larguraDada(coluna));
        h->setSectionHidden(coluna, true);
    } else {
        h->setSectionHidden(coluna, false);
        const int largura = m_largurasOcultas.take(coluna);
        if (largura > 0)
            h->resizeSection(coluna, largura);
    }
    posicionaFiltros();
    posicionaBotaoCelula();
    marcaAlterada();
}

bool Grelha::colunaOculta(int coluna) const
{
    return m_tabela->horizontalHeader()->isSectionHidden(coluna);
}

// The width the program or the user gave, even while the column is shown wider for its values; 0
// for a hidden or unknown column. Arrangements keep this one.
int Grelha::larguraDada(int coluna) const
{
    const QHeaderView* h = m_tabela->horizontalHeader();
    if (coluna < 0 || coluna >= h->count() || h->isSectionHidden(coluna))
        return 0;
    return m_largurasDadas.value(coluna, h->sectionSize(coluna));
}

void Grelha::defineBotaoCelula(int coluna, bool comBotao)
{
    if (coluna < 0)
        return;
    // Kept by column number and not checked against the model, so it can be set before a model is
    // there.
    if (comBotao)
        m_botoesCelula.insert(coluna);
    else
        m_botoesCelula.remove(coluna);
    posicionaBotaoCelula();
}

QAbstractButton* Grelha::botaoCelula() const
{
    return m_botaoCelula;
}

// The cell's button sits at the right edge of the current cell while that cell is shown and
// can be edited.
void Grelha::posicionaBotaoCelula()
{
    // Both pointers are null while the grid is being destroyed.
    if (!m_botaoCelula || !m_tabela)
        return;
    const QModelIndex i = m_tabela->currentIndex();
    bool mostra = i.isValid() && m_botoesCelula.contains(i.column()) && !colunaOculta(i.column())
        && (i.flags() & Qt::ItemIsEditable) && (i.flags() & Qt::ItemIsEnabled);
    QRect celula;
    if (mostra) {
        celula = m_tabela->visualRect(i);
        // A cell scrolled out of sight can still have a rectangle, so it must also touch the
        // viewport.
        mostra = celula.isValid() && celula.intersects(m_tabela->viewport()->rect());
    }
    const bool estava = !m_botaoCelula->isHidden();
    if (!mostra) {
        m_botaoCelula->hide();
    } else {
        const int largura = DelegadoGrelha::larguraBotaoCelula(celula);
        // QRect::right is the last pixel inside, hence the + 1: a cell from 100 to 179 with a
        // button 20 wide puts the button at 160.
        m_botaoCelula->setGeometry(celula.right() - largura + 1, celula.top(), largura, celula.height());
        m_botaoCelula->show();
        m_botaoCelula->raise();
    }
    // The value of the cell moves clear of the button, or back.
    if (estava || mostra)
        m_tabela->viewport()->update();
}

void Grelha::marcaAlterada()
{
    // Restoring moves and resizes sections through the same slots as the user; without this test,
    // merely loading an arrangement would count as a change to save.
    if (!m_aRestaurar)
        m_alterada = true;
}

bool Grelha::defineNomeDisposicao(const QString& nome)
{
    if (!nomeDisposicaoValido(nome))
        return false;
    // The name and the model may come in either order: whichever comes second restores the
    // arrangement, here or at the end of defineModelo. A true answer speaks for the name alone,
    // not for anything having been kept under it.
    m_nomeDisposicao = nome;
    if (m_tabela->model())
        restauraDisposicao();
    return true;
}

bool Grelha::gravaDisposicao()
{
    if (m_nomeDisposicao.isEmpty() || !m_tabela->model())
        return false;
    const QString texto = textoDisposicao();
    // A model that went before the grid leaves no columns to keep: what was kept stays.
    if (texto.isEmpty())
        return false;
    if (!Registo::gravar(Registo::Raiz::Utilizador, chaveDisposicao(m_nomeDisposicao), kValorDisposicao, texto))
        return false;
    // Cleared only after a successful write, so that after a failure the next hide, or the
    // destructor, tries again.
    m_alterada = false;
    return true;
}

bool Grelha::restauraDisposicao()
{
    if (m_nomeDisposicao.isEmpty() || !m_tabela->model())
        return false;
    const auto guardada = Registo::ler(Registo::Raiz::Utilizador, chaveDisposicao(m_nomeDisposicao), kValorDisposicao);
    if (!guardada || guardada->isEmpty())
        return false;
    aplicaDisposicao(*guardada);
    return true;
}

// Writes the columns in the order shown, each as name:width:hidden, joined by ";". A visible Nome
// of 120 followed by a hidden Total of 80 gives "Nome:120:0;Total:80:1". Names are
// percent-encoded, so a ":" or ";" within one cannot be mistaken for a separator.
QString Grelha::textoDisposicao() const
{
    const QHeaderView* h = m_tabela ? m_tabela->horizontalHeader() : nullptr;
    if (!h || !m_tabela->model() || !m_modelo || h->count() == 0)
        return QString();
    QStringList partes;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        const bool oculta = h->isSectionHidden(l);
        // A hidden section has no size of its own, so its width comes from the table filled when
        // it was hidden, or else the header's default.
        const int largura = oculta ? m_largurasOcultas.value(l, h->defaultSectionSize()) : larguraDada(l);
        partes << QString::fromLatin1(QUrl::toPercentEncoding(nomeColuna(l))) + QLatin1Char(':')
                + QString::number(largura) + QLatin1Char(':') + (oculta ? QLatin1Char('1') : QLatin1Char('0'));
    }
    return partes.join(QLatin1Char(';'));
}

// Places the columns named in the text from the left, one after another. Parts that are malformed
// or name an unknown column are skipped without using up a position, and columns the text does not
// name end up after those it does. "B" then "A" over columns A, B, C gives B, A, C. It answers
// whether any column matched.
bool Grelha::aplicaDisposicao(const QString& texto)
{
    if (!m_tabela->model())
        return false;
    QHeaderView* h = m_tabela->horizontalHeader();
    m_aRestaurar = true;
    int destino = 0;
    for (const QString& parte : texto.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList campos = parte.split(QLatin1Char(':'));
        if (campos.size() != 3)
            continue;
        const QString nome = QUrl::fromPercentEncoding(campos.at(0).toLatin1());
        int l = -1;
        for (int c = 0; c < h->count() && l < 0; ++c)
            if (nomeColuna(c) == nome)
                l = c;
        if (l < 0)
            continue;
        // Looked up anew for each part, because every move shifts the visual places of other
        // columns.
        h->moveSection(h->visualIndex(l), destino++);
        const int largura = campos.at(1).toInt();
        const bool oculta = campos.at(2) == QLatin1String("1");
        // toInt gives 0 for text that is no number, so a damaged width falls outside the range and
        // the column keeps the one it has.
        if (largura > 0 && largura < 10000) {
            h->setSectionHidden(l, false);
            h->resizeSection(l, largura);
        }
        if (oculta) {
            // Read after the resize and before hiding, so that showing the column later brings
            // back the width just restored.
            m_largurasOcultas.insert(l, larguraDada(l));
            h->setSectionHidden(l, true);
        }
    }
    m_aRestaurar = false;
    // What is on screen now is what was kept, so there is nothing to write.
    m_alterada = false;
    posicionaFiltros();
    return destino > 0;
}

void Grelha::defineCoresLinha(FuncaoCores cores)
{
    m_cores = std::move(cores);
    // The colours are asked for at painting time, so a repaint is all it takes to show the new
    // ones.
    m_tabela->viewport()->update();
}

QModelIndex Grelha::indiceModelo(const QModelIndex& vista) const
{
    if (!vista.isValid())
        return {};
    return m_proxy ? m_proxy->mapToSource(vista) : vista;
}

int Grelha::linhaModelo(int linhaVista) const
{
    const QAbstractItemModel* m = m_tabela->model();
    if (!m || linhaVista < 0 || linhaVista >= m->rowCount())
        return -1;
    // The proxy translates the row through column 0, which any model with columns has.
    return m_proxy ? m_proxy->mapToSource(m_proxy->index(linhaVista, 0)).row() : linhaVista;
}

int Grelha::linhaVista(int linhaModelo) const
{
    if (!m_modelo || linhaModelo < 0 || linhaModelo >= m_modelo->rowCount())
        return -1;
    // A row the filters hide has no place in the proxy: mapFromSource gives an invalid index,
    // whose row is -1.
    return m_proxy ? m_proxy->mapFromSource(m_modelo->index(linhaModelo, 0)).row() : linhaModelo;
}

int Grelha::linhaActual() const
{
    const QModelIndex i = m_tabela->currentIndex();
    return i.isValid() ? linhaModelo(i.row()) : -1;
}

void Grelha::defineLinhaActual(int linha)
{
    const int v = linhaVista(linha);
    if (v < 0)
        return;
    // Keeps the current column while moving to another row. Nothing happens for a row that is
    // filtered out or out of range.
    const QModelIndex actual = m_tabela->currentIndex();
    m_tabela->setCurrentIndex(m_tabela->model()->index(v, actual.isValid() ? actual.column() : 0));
}

void Grelha::defineSeleccaoMultipla(bool multipla)
{
    m_tabela->setSelectionMode(multipla ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> Grelha::linhasSeleccionadas() const
{
    QList<int> r;
    const QItemSelectionModel* s = m_tabela->selectionModel();
    if (!s)
        return r;
    // The ranges of a selection can meet the same row more than once, in different columns, so
    // each model row is added only the first time. The result follows the ranges and is not
    // sorted.
    QSet<int> vistas;
    for (const QItemSelectionRange& intervalo : s->selection())
        for (int v = intervalo.top(); v <= intervalo.bottom(); ++v)
            if (const int l = linhaModelo(v); l >= 0 && !vistas.contains(l)) {
                vistas.insert(l);
                r << l;
            }
    return r;
}

bool Grelha::eliminaLinha(int linha)
{
    if (!m_modelo || linha < 0 || linha >= m_modelo->rowCount())
        return false;
    bool cancelar = false;
    // The listener answers by setting the flag through the pointer before emit returns, so it has
    // to be connected directly, not through a queue.
    emit antesDeEliminar(linha, &cancelar);
    if (cancelar)
        return false;
    if (!m_modelo->removeRows(linha, 1))
        return false;
    // Removing a row renumbers those below it: with row 5 current and row 2 removed, the same row
    // is now 4. Refreshed here so that the next linhaMudou reports the row left by its new number.
    m_linhaAnterior = linhaActual();
    emit linhaEliminada(linha);
    return true;
}

bool Grelha::eventFilter(QObject* objecto, QEvent* evento)
{
    // Keys of the view itself (an open editor keeps its own keys).
    const QWidget* foco = QApplication::focusWidget();
    if (objecto == m_tabela && evento->type() == QEvent::KeyPress
        && !(foco && m_tabela->viewport()->isAncestorOf(foco))) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Delete) {
            const int l = linhaActual();
            if (l >= 0)
                eliminaLinha(l);
            // Consumed even when there is no current row: passed on, the key could reach the view,
            // which starts editing on any key.
            return true;
        }
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            const int l = linhaActual();
            if (l >= 0)
                emit linhaActivada(l);
            return true;
        }
    }
    // A width changed while the mouse is down on the header is the user's.
    if (m_tabela && objecto == m_tabela->horizontalHeader()->viewport()) {
        if (evento->type() == QEvent::MouseButtonPress || evento->type() == QEvent::MouseButtonDblClick)
            m_cabecalhoPremido = true;
        else if (evento->type() == QEvent::MouseButtonRelease)
            m_cabecalhoPremido = static_cast<QMouseEvent*>(evento)->buttons() != Qt::NoButton;
    }
    // The row header on the left can change width without the grid being resized, and that moves
    // the horizontal header from under the edits.
    if (m_tabela && objecto == m_tabela->horizontalHeader()
        && (evento->type() == QEvent::Move || evento->type() == QEvent::Resize))
        posicionaFiltros();
    if (m_tabela && objecto == m_tabela->viewport() && evento->type() == QEvent::Resize)
        posicionaBotaoCelula();
    return QWidget::eventFilter(objecto, evento);
}

void Grelha::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    posicionaFiltros();
}

void Grelha::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    posicionaFiltros();
    posicionaBotaoCelula();
}

void Grelha::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    // A window that closes keeps its arrangement while its model is still there.
    if (m_alterada && !m_nomeDisposicao.isEmpty())
        gravaDisposicao();
}

// ---- Printing -------------------------------------------------------------------------------

QString Grelha::textoImpresso(const QModelIndex& vista) const
{
    // A check box has no display text, so a ticked one is printed as "X" and a cleared one as
    // nothing.
    if (DelegadoGrelha::tipoDe(vista) == TipoColuna::Caixa)
        return vista.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked ? QStringLiteral("X") : QString();
    return vista.data(Qt::DisplayRole).toString();
}

// Builds the printable document from what the user sees: visible columns in their visual order,
// with the grid's filters and sort. Button columns are left out. The rows come through a reader
// that documentoGrelha is given; it answers false at the end of the rows, and also on a failure,
// which it describes in falha.
std::shared_ptr<Relatorios::Documento> Grelha::documento(const QString& titulo, QString* erro) const
{
    const QAbstractItemModel* vista = m_tabela->model();
    if (!vista) {
        if (erro)
            *erro = QStringLiteral("A grelha não tem dados.");
        return nullptr;
    }
    const QHeaderView* h = m_tabela->horizontalHeader();
    std::vector<int> logicas;
    std::vector<ColunaImpressa> colunas;
    for (int v = 0; v < h->count(); ++v) {
        const int l = h->logicalIndex(v);
        if (h->isSectionHidden(l))
            continue;
        const QVariant tipo = vista->headerData(l, Qt::Horizontal, PapelTipo);
        const TipoColuna t = tipo.isValid() ? static_cast<TipoColuna>(tipo.toInt()) : TipoColuna::Texto;
        if (t == TipoColuna::Botao)
            continue;
        ColunaImpressa c;
        c.legenda = vista->headerData(l, Qt::Horizontal, Qt::DisplayRole).toString();
        c.largura = h->sectionSize(l);
        c.numero = t == TipoColuna::Numero;
        c.alinhamento = t == TipoColuna::Numero ? Qt::AlignRight | Qt::AlignVCenter
                      : t == TipoColuna::Caixa  ? Qt::AlignHCenter | Qt::AlignVCenter
                                                : Qt::AlignLeft | Qt::AlignVCenter;
        colunas.push_back(c);
        // logicas runs parallel to colunas: the reader adds one text per entry, so both must be
        // filled together.
        logicas.push_back(l);
    }

    // The rows the grid holds, then (a list over a source) the rest, chunk by chunk.
    qint64 proxima = 0;
    std::vector<QVariantList> bloco;
    size_t posicao = 0;
    bool ultimoBloco = false;
    const ModeloConsulta* consulta = m_consulta;
    // Captures the variables around it by reference, which holds only because it is used before
    // this method returns.
    LeitorLinhas leitor = [&](QStringList& textos, QString& falha) {
        textos.clear();
        // proxima counts rows over both stages, so once the held rows are done it is also the
        // position where the first chunk has to start.
        if (proxima < vista->rowCount()) {
            const int linha = static_cast<int>(proxima++);
            for (int l : logicas)
                textos << textoImpresso(vista->index(linha, l));
            return true;
        }
        // A proxy has nothing beyond its own rows. A query model read to its end without an error
        // has none either; after an error, reading is tried again from here.
        if (!consulta || (consulta->completo() && consulta->erro().isEmpty()))
            return false;
        if (posicao >= bloco.size()) {
            if (ultimoBloco)
                return false;
            Bloco b = consulta->leBloco(proxima, consulta->tamanhoBloco());
            if (!b.ok()) {
                falha = b.erro;
                return false;
            }
            // A chunk shorter than asked is the last, which saves one more read. With chunks of
            // 200, 450 rows in all and 200 held, the reads from 200 and 400 bring 200 and 50, and
            // the second ends it.
            ultimoBloco = static_cast<int>(b.linhas.size()) < consulta->tamanhoBloco();
            bloco = std::move(b.linhas);
            posicao = 0;
            // When the rows fill the last chunk exactly, the end shows only as an empty chunk.
            if (bloco.empty())
                return false;
        }
        const QVariantList& valores = bloco[posicao++];
        ++proxima;
        for (int l : logicas) {
            // These rows never entered the model, so their texts are made here from the raw
            // values. value(l) gives an invalid value when a row is shorter than the columns.
            const Coluna& c = consulta->coluna(l);
            textos << (c.tipo == TipoColuna::Caixa ? (valorMarcado(valores.value(l)) ? QStringLiteral("X") : QString())
                                                    : textoValor(valores.value(l), c));
        }
        return true;
    };
    return documentoGrelha(titulo, colunas, leitor, erro);
}

bool Grelha::imprime(QPrinter& impressora, const QString& titulo, int copias, QString* erro) const
{
    const auto doc = documento(titulo, erro);
    // With no document the printing is not attempted, and erro keeps the reason documento gave.
    return doc && Relatorios::Impressao::imprime(*doc, impressora, copias, erro);
}

bool Grelha::exportaPdf(const QString& ficheiro, const QString& titulo, QString* erro) const
{
    const auto doc = documento(titulo, erro);
    return doc && Relatorios::Exportacao::pdf(*doc, ficheiro, erro);
}

bool Grelha::mostraNoVisor(Relatorios::VisorRelatorio& visor, const QString& titulo, QString* erro) const
{
    auto doc = documento(titulo, erro);
    if (!doc)
        return false;
    // The document holds what was read when it was built, and the viewer is given the shared
    // pointer to it.
    visor.defineDocumento(std::move(doc));
    return true;
}

} // namespace Grelhas
