/*
 * Draws a table model page by page through a wrapper over QPainter that turns inches into device
 * dots. The view overload hands its model to the model overload, which sets up the printer,
 * computes the column edges and prints titles and rows, turning the page when little room is left.
 * Each path through it ends in one signal, which imprimeListaComAviso turns into a message.
 */
#include "windows/dialogos/clsPrintLV.h"

#include "base/Prompt.h"


#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <memory>

namespace {

// The printer's drawing operations in inches, with a current position that a printed text
// moves to the start of the next line.
class Folha {
public:
    Folha(QPrinter& impressora, QPainter& p) : m_impressora(impressora), m_p(p), m_dpi(impressora.resolution())
    {
        m_fonte = p.font();
    }

    double largura() const { return m_impressora.pageRect(QPrinter::Inch).width(); }
    double altura() const { return m_impressora.pageRect(QPrinter::Inch).height(); }

    void tamanhoFonte(double pt)
    {
        m_fonte.setPointSizeF(pt);
        m_p.setFont(m_fonte);
    }
    void semNegrito()
    {
        m_fonte.setBold(false);
        m_p.setFont(m_fonte);
    }
    // Metrics are taken against the printer, so dividing by its resolution gives inches. Text with
    // an empty bounding box counts as 0.
    double alturaTexto(const QString& t) const
    {
        return QFontMetricsF(m_fonte, &m_impressora).boundingRect(t).height() > 0
            ? QFontMetricsF(m_fonte, &m_impressora).height() / m_dpi
            : 0;
    }
    void imprime(const QString& t)
    {
        m_p.setPen(Qt::black);
        // The rectangle is practically unbounded, so text is neither wrapped nor cut at its
        // column, and a long value runs on into the next one.
        m_p.drawText(QRectF(x * m_dpi, y * m_dpi, 1e6, 1e6), Qt::AlignLeft | Qt::AlignTop, t);
        y += alturaTexto(QStringLiteral("V"));
        x = 0;
    }
    void larguraLinha(int pixeis) { m_largura = pixeis; }
    void linha(double x1, double y1, double x2, double y2)
    {
        m_p.setPen(QPen(Qt::black, m_largura));
        m_p.drawLine(QPointF(x1 * m_dpi, y1 * m_dpi), QPointF(x2 * m_dpi, y2 * m_dpi));
    }
    bool novaPagina() { return m_impressora.newPage(); }

    double x = 0;
    double y = 0;

private:
    QPrinter& m_impressora;
    QPainter& m_p;
    double m_dpi;
    QFont m_fonte;
    int m_largura = 1;
};

} // namespace

void clsPrintLV::PrintListView(const QAbstractItemView* lvToPrint, double sngRowSpacing, int intItemFontSize,
                               const QString& strHeader, long Orientation, bool ShowGrid, bool AutoWidth)
{
    PrintListView(lvToPrint ? lvToPrint->model() : nullptr, sngRowSpacing, intItemFontSize, strHeader, Orientation,
                  ShowGrid, AutoWidth);
}

void clsPrintLV::PrintListView(const QAbstractItemModel* lvToPrint, double sngRowSpacing, int intItemFontSize,
                               const QString& strHeader, long Orientation, bool ShowGrid, bool /*AutoWidth*/)
{
    // Owns the default printer when none was set. It is declared before the painter so that it is
    // destroyed after it, on the early returns too.
    std::unique_ptr<QPrinter> proprio;
    QPrinter* impressora = m_impressora;
    if (!impressora) {
        const QPrinterInfo defeito = QPrinterInfo::defaultPrinter();
        if (defeito.isNull()) {
            emit PrintError();
            return;
        }
        proprio = std::make_unique<QPrinter>(defeito, QPrinter::HighResolution);
        impressora = proprio.get();
    }
    const int n = lvToPrint ? lvToPrint->columnCount() : 0;
    if (n <= 0) {
        emit PrintError();
        return;
    }
    // Orientation and margins are settled before begin, because the first page and the printable
    // size measured below depend on them.
    impressora->setPageOrientation(Orientation == 0 ? QPageLayout::Landscape : QPageLayout::Portrait);
    impressora->setFullPage(false);
    if (!strHeader.isEmpty())
        impressora->setDocName(strHeader);

    QPainter p;
    if (!p.begin(impressora)) {
        emit PrintError();
        return;
    }
    Folha f(*impressora, p);
    bool falhou = false;

    // Column edges: equal widths filling the printable width.
    const double largura = f.largura();
    const double altura = f.altura();
    sngColumnEdges.assign(n + 1, 0);
    for (int i = 1; i <= n; ++i)
        sngColumnEdges[i] = i * (largura / n);

    // Leaves the font at 12 points, so the item size must be set again before rows are printed. y
    // is set anew for each column because imprime moves it down a line.
    auto titulos = [&] {
        f.y = 0.5 + f.alturaTexto(QStringLiteral("A"));
        f.x = 0.25;
        f.tamanhoFonte(12);
        for (int i = 1; i <= n; ++i) {
            const double x = f.x;
            const double y = f.y;
            f.x = x;
            f.y = y;
            f.imprime(lvToPrint->headerData(i - 1, Qt::Horizontal, Qt::DisplayRole).toString());
            f.x = sngColumnEdges[i];
            f.y = 0.5 + f.alturaTexto(QStringLiteral("A"));
        }
        sngHeaderBottom = f.y + 0.1;
    };
    // Stops short of the last edge, so 4 columns get 3 rules, each 1/16 inch left of its edge. It
    // must run before the page is turned, as it draws on the current page.
    auto linhasColunas = [&] {
        for (int i = 1; i < n; ++i)
            f.linha(sngColumnEdges[i] - 0.0625, sngHeaderBottom, sngColumnEdges[i] - 0.0625, altura);
    };

    titulos();
    f.tamanhoFonte(intItemFontSize);
    sngRowHeight = f.alturaTexto(QStringLiteral("V"));
    int k = 1;
    f.semNegrito();

    const int itens = lvToPrint->rowCount();
    for (int c = 1; c <= itens && !falhou; ++c) {
        // k counts the rows of this page from 1. With a header bottom of 0.8, a row height of 0.13
        // and a spacing of 0.1, the first row starts at 1.03 and the second at 1.26.
        const double topo = sngHeaderBottom + k * (sngRowHeight + sngRowSpacing);
        if (ShowGrid) {
            f.larguraLinha(c == 1 ? 6 : 1);
            f.linha(0, topo - sngRowSpacing / 2, largura, topo - sngRowSpacing / 2);
        }
        f.x = 0.25;
        for (int i = 1; i <= n; ++i) {
            f.y = topo;
            const double x = f.x;
            f.x = x;
            f.imprime(lvToPrint->data(lvToPrint->index(c - 1, i - 1), Qt::DisplayRole).toString());
            f.x = sngColumnEdges[i];
        }
        const double b = f.y;
        // The page goes on only if another line and one inch more fit below: with 11 inches and
        // lines of 0.13, a row ending at 9.8 stays on the page and one ending at 9.9 turns it.
        if (b + f.alturaTexto(QStringLiteral("Test")) + 1 <= altura) {
            ++k;
        } else {
            if (ShowGrid)
                linhasColunas();
            if (!f.novaPagina()) {
                falhou = true;
                break;
            }
            titulos();
            f.tamanhoFonte(intItemFontSize);
            k = 1;
        }
    }
    if (falhou) {
        // The job is cancelled before end, which would otherwise close it as a finished one.
        impressora->abort();
        p.end();
        emit PrintError();
        return;
    }
    if (ShowGrid)
        linhasColunas();
    if (!p.end()) {
        emit PrintError();
        return;
    }
    emit PrintComplete();
}

void imprimeListaComAviso(const QAbstractItemView* lista, const QString& titulo, QPrinter* impressora)
{
    clsPrintLV objLvPrint;
    if (impressora)
        objLvPrint.defineImpressora(impressora);
    // Connected before printing because the signals are emitted inside PrintListView, so the
    // message appears before this function returns.
    QObject::connect(&objLvPrint, &clsPrintLV::PrintComplete, &objLvPrint, [] {
        Prompt::mensagem(QString::fromUtf8("Impressão completa"), Prompt::Botoes::Ok, Prompt::Icone::Informacao);
    });
    QObject::connect(&objLvPrint, &clsPrintLV::PrintError, &objLvPrint, [] {
        Prompt::mensagem(QString::fromUtf8("Erro na impressão"), Prompt::Botoes::Ok, Prompt::Icone::Informacao);
    });
    objLvPrint.PrintListView(lista, 0.1, 8, titulo, 1, true, true);
}
