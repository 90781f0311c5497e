// The grid view and its two models, offscreen with real widgets: the filter row (typing,
// alignment with the columns), header sorting, the kept column arrangement, row colours,
// check-box, value-list and button cells, row events, chunked reading and printing.
#include "base/Dinheiro.h"
#include "platform/grelhas/Grelha.h"
#include "platform/grelhas/ModeloConsulta.h"
#include "platform/grelhas/ModeloMemoria.h"
#include "platform/relatorios/Documento.h"
#include "platform/relatorios/Exportacao.h"
#include "platform/relatorios/VisorRelatorio.h"
#include "relatorios/Listagem.h"
#include "support/FolhaTeste.h"
#include "support/PromptRoteiro.h"
#include "support/Suites.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

Q_DECLARE_METATYPE(Grelhas::ModoFiltro)

namespace tst_grelha {

using namespace Grelhas;

namespace {

// A source over rows in memory that counts what it is asked and follows the same rules a
// database source does (filters on the values' text, order by a column then by the row).
class FonteTeste : public FonteLinhas {
public:
    FonteTeste(QList<Coluna> colunas, std::vector<QVariantList> linhas)
        : m_colunas(std::move(colunas)), m_linhas(std::move(linhas)) {}

    QList<Coluna> colunas() const override { return m_colunas; }

    Bloco bloco(qint64 inicio, int quantidade, const Filtros& filtros, const Ordem& ordem) override
    {
        ++chamadas;
        ultimosFiltros = filtros;
        ultimaOrdem = ordem;
        if (!falha.isEmpty())
            return Bloco::falha(falha);
        std::vector<const QVariantList*> passam;
        for (const QVariantList& l : m_linhas) {
            bool ok = true;
            for (const Filtro& f : filtros)
                ok = ok && correspondeFiltro(l.value(f.coluna).toString(), f.texto, f.modo);
            if (ok)
                passam.push_back(&l);
        }
        if (ordem.coluna >= 0)
            std::stable_sort(passam.begin(), passam.end(), [&](const QVariantList* a, const QVariantList* b) {
                const int c = comparaTextos(a->value(ordem.coluna).toString(), b->value(ordem.coluna).toString());
                return ordem.direccao == Qt::AscendingOrder ? c < 0 : c > 0;
            });
        Bloco b;
        for (qint64 i = inicio; i < static_cast<qint64>(passam.size()) && i < inicio + quantidade; ++i)
            b.linhas.push_back(*passam[static_cast<size_t>(i)]);
        return b;
    }

    int chamadas = 0;
    Filtros ultimosFiltros;
    Ordem ultimaOrdem;
    QString falha;

private:
    QList<Coluna> m_colunas;
    std::vector<QVariantList> m_linhas;
};

Coluna coluna(const char* nome, const char* legenda, TipoColuna tipo = TipoColuna::Texto, bool editavel = false)
{
    Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.legenda = QString::fromUtf8(legenda);
    c.tipo = tipo;
    c.editavel = editavel;
    return c;
}

QList<Coluna> colunasClientes()
{
    return {coluna("COD", "Código", TipoColuna::Numero), coluna("NOME", "Nome"), coluna("CIDADE", "Cidade"),
            coluna("SALDO", "Saldo", TipoColuna::Numero)};
}

std::vector<QVariantList> clientes()
{
    return {
        {1, QStringLiteral("Zé Manel"), QStringLiteral("Viseu"), 10.5},
        {2, QStringLiteral("Álvaro Nunes"), QStringLiteral("Lisboa"), 20.0},
        {3, QStringLiteral("alvaro pires"), QStringLiteral("Porto"), 30.0},
        {4, QStringLiteral("Desconto 50% Lda"), QStringLiteral("Braga"), 40.0},
        {5, QStringLiteral("Loja 50 Lda"), QStringLiteral("Évora"), 50.0},
        {6, QStringLiteral("Conceição Lopes"), QStringLiteral("Faro"), 60.0},
    };
}

std::vector<QVariantList> muitas(int n)
{
    std::vector<QVariantList> r;
    r.reserve(static_cast<size_t>(n));
    for (int i = 1; i <= n; ++i)
        r.push_back({i, QStringLiteral("Linha %1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("Cidade %1").arg(i % 7),
                     i * 1.25});
    return r;
}

// The model rows shown by the view, top to bottom (first column).
QList<int> codigosVistos(const Grelha& g)
{
    QList<int> r;
    const QAbstractItemModel* m = g.tabela()->model();
    for (int i = 0; i < m->rowCount(); ++i)
        r << m->index(i, 0).data(Qt::EditRole).toInt();
    return r;
}

QPoint centroCelula(const Grelha& g, int linhaVista, int coluna)
{
    return g.tabela()->visualRect(g.tabela()->model()->index(linhaVista, coluna)).center();
}

void clicaCabecalho(const Grelha& g, int coluna)
{
    QHeaderView* h = g.tabela()->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2));
}

// Drags the right edge of a column's header by dx pixels, as a user does.
void arrastaBorda(const Grelha& g, int coluna, int dx)
{
    QHeaderView* h = g.tabela()->horizontalHeader();
    const int y = h->height() / 2;
    const int borda = h->sectionViewportPosition(coluna) + h->sectionSize(coluna) - 1;
    QTest::mousePress(h->viewport(), Qt::LeftButton, {}, QPoint(borda, y));
    QTest::mouseMove(h->viewport(), QPoint(borda + dx / 2, y));
    QTest::mouseMove(h->viewport(), QPoint(borda + dx, y));
    QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, QPoint(borda + dx, y));
}

// The width the grid's cell asks to show its text whole (its delegate, with the view's style),
// and whether its column gives less: the text is then shown cut, with "…".
int larguraPedida(const Grelha& g, int linhaVista, int coluna)
{
    const QTableView* t = g.tabela();
    const QModelIndex i = t->model()->index(linhaVista, coluna);
    QStyleOptionViewItem o;
    o.initFrom(t);
    o.font = t->font();
    o.widget = t;
    return t->itemDelegateForIndex(i)->sizeHint(o, i).width();
}

bool celulaCortada(const Grelha& g, int linhaVista, int coluna)
{
    const QTableView* t = g.tabela();
    return larguraPedida(g, linhaVista, coluna) > t->columnWidth(coluna) - (t->showGrid() ? 1 : 0);
}

// The columns of a list of documents: a date, a document number, an amount, a party's name, and
// three more to be hidden, put out of sight with no width and narrowed by the user.
QList<Coluna> colunasDocumentos()
{
    Coluna valor = coluna("VALOR", "Valor", TipoColuna::Numero);
    valor.formato = QStringLiteral("#,##0.00");
    return {coluna("DATA", "Data", TipoColuna::Data), coluna("NUMERO", "Nº"), valor, coluna("NOME", "Nome"),
            coluna("OCULTA", "O"), coluna("SEMLARGURA", "S"), coluna("VENCE", "Vence", TipoColuna::Data)};
}

QVariantList documento(const QDate& data, const QString& numero, double valor, const QString& nome)
{
    return {data, numero, valor, nome, QStringLiteral("CODIGO-ESCONDIDO"), QStringLiteral("OUTRO-CODIGO"), data.addDays(30)};
}

} // namespace

class TstGrelha : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    static void mostra(Grelha& g, int largura = 700, int altura = 400)
    {
        g.resize(largura, altura);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
    }

private slots:
    // Typing in the filter row: the memory grid filters through its proxy with the literal,
    // case- and accent-insensitive rule.
    void filtroMemoria_data()
    {
        QTest::addColumn<int>("coluna");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<ModoFiltro>("modo");
        QTest::addColumn<QList<int>>("esperados");
        QTest::newRow("sem acento") << 1 << QStringLiteral("alvaro") << ModoFiltro::Prefixo << QList<int>{2, 3};
        QTest::newRow("maiusculas com acento") << 1 << QStringLiteral("ÁLV") << ModoFiltro::Prefixo << QList<int>{2, 3};
        QTest::newRow("prefixo") << 1 << QStringLiteral("lopes") << ModoFiltro::Prefixo << QList<int>{};
        QTest::newRow("contem") << 1 << QStringLiteral("lopes") << ModoFiltro::Contem << QList<int>{6};
        QTest::newRow("percentagem literal") << 1 << QStringLiteral("50%") << ModoFiltro::Contem << QList<int>{4};
        QTest::newRow("cidade com acento") << 2 << QStringLiteral("evo") << ModoFiltro::Prefixo << QList<int>{5};
        QTest::newRow("numero formatado") << 3 << QStringLiteral("10,5") << ModoFiltro::Prefixo << QList<int>{1};
    }

    void filtroMemoria()
    {
        QFETCH(int, coluna);
        QFETCH(QString, texto);
        QFETCH(ModoFiltro, modo);
        QFETCH(QList<int>, esperados);
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(clientes());
        Grelha g;
        g.defineModelo(&modelo);
        g.defineAtrasoFiltro(0);
        g.defineModoFiltro(coluna, modo);
        mostra(g);
        auto* e = g.findChild<QLineEdit*>(QStringLiteral("filtro_") + modelo.coluna(coluna).nome);
        QVERIFY(e);
        QTest::keyClicks(e, texto);
        QCOMPARE(codigosVistos(g), esperados);
        // Clearing the text shows every row again, in the model's order.
        e->clear();
        QCOMPARE(codigosVistos(g), (QList<int>{1, 2, 3, 4, 5, 6}));
    }

    // Typing in a list over a source: the filters go to the source, after a pause, once.
    void filtroConsulta()
    {
        auto fonte = std::make_unique<FonteTeste>(colunasClientes(), clientes());
        FonteTeste* f = fonte.get();
        ModeloConsulta modelo(std::move(fonte));
        Grelha g;
        g.defineModelo(&modelo);
        g.defineModoFiltro(1, ModoFiltro::Contem);
        mostra(g);
        QTRY_COMPARE(modelo.rowCount(), 6);
        const int antes = f->chamadas;
        QTest::keyClicks(g.filtro(1), QStringLiteral("ALV"));
        QCOMPARE(f->chamadas, antes);   // not yet: the grid waits for a pause in typing
        QTRY_COMPARE(f->chamadas, antes + 1);
        QCOMPARE(f->ultimosFiltros, (Filtros{{1, QStringLiteral("ALV"), ModoFiltro::Contem}}));
        QCOMPARE(codigosVistos(g), (QList<int>{2, 3}));
        // Enter applies at once.
        QTest::keyClicks(g.filtro(2), QStringLiteral("porto"));
        QTest::keyClick(g.filtro(2), Qt::Key_Return);
        QCOMPARE(f->chamadas, antes + 2);
        QCOMPARE(codigosVistos(g), (QList<int>{3}));
        // A failing read is reported and keeps the grid as it was.
        QSignalSpy falhou(&g, &Grelha::falhou);
        f->falha = QStringLiteral("sem ligação");
        g.filtro(2)->clear();
        g.aplicaFiltros();
        QCOMPARE(falhou.count(), 1);
        QCOMPARE(falhou.at(0).at(0).toString(), QStringLiteral("sem ligação"));
        QCOMPARE(modelo.erro(), QStringLiteral("sem ligação"));
    }

    // Each filter edit sits over its column, whatever happens to the columns.
    void alinhamento_data()
    {
        QTest::addColumn<QString>("accao");
        QTest::newRow("inicial") << QStringLiteral("inicial");
        QTest::newRow("redimensiona") << QStringLiteral("redimensiona");
        QTest::newRow("move") << QStringLiteral("move");
        QTest::newRow("oculta") << QStringLiteral("oculta");
        QTest::newRow("desloca") << QStringLiteral("desloca");
        QTest::newRow("janela") << QStringLiteral("janela");
    }

    void alinhamento()
    {
        QFETCH(QString, accao);
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(muitas(200));   // row numbers widen the vertical header
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g, 500, 300);
        QHeaderView* h = g.tabela()->horizontalHeader();
        if (accao == QLatin1String("redimensiona"))
            h->resizeSection(1, 230);
        else if (accao == QLatin1String("move"))
            h->moveSection(0, 3);
        else if (accao == QLatin1String("oculta"))
            g.ocultaColuna(1);
        else if (accao == QLatin1String("desloca")) {
            for (int c = 0; c < 4; ++c)
                h->resizeSection(c, 220);
            QScrollBar* barra = g.tabela()->horizontalScrollBar();
            QTRY_VERIFY(barra->maximum() > 0);
            barra->setValue(barra->maximum() / 2 + 17);
        } else if (accao == QLatin1String("janela")) {
            g.resize(800, 300);
        }
        QTRY_VERIFY(g.linhaFiltros()->isVisible());
        QCoreApplication::processEvents();
        const QRect area = g.tabela()->viewport()->rect();
        for (int c = 0; c < 4; ++c) {
            QLineEdit* e = g.filtro(c);
            QVERIFY(e);
            if (h->isSectionHidden(c)) {
                QVERIFY2(!e->isVisible(), qPrintable(QString::number(c)));
                continue;
            }
            const int xCabecalho = h->mapTo(&g, QPoint(h->sectionViewportPosition(c), 0)).x();
            QCOMPARE(e->mapTo(&g, QPoint(0, 0)).x(), xCabecalho);
            QCOMPARE(e->width(), h->sectionSize(c));
            // Scrolled out of sight is clipped with the columns, never drawn over the row numbers.
            const int esquerda = e->mapTo(&g, QPoint(0, 0)).x() - g.tabela()->viewport()->mapTo(&g, QPoint(0, 0)).x();
            if (esquerda + e->width() <= area.left() || esquerda >= area.right())
                continue;
            QVERIFY(e->isVisible());
        }
        QVERIFY(g.linhaFiltros()->findChild<QWidget*>(QStringLiteral("areaFiltros"))->mapTo(&g, QPoint(0, 0)).x()
                >= g.tabela()->viewport()->mapTo(&g, QPoint(0, 0)).x());
    }

    // A header click sorts; a second click reverses. In memory names sort without case and
    // accents; over a source the order goes to the source.
    void ordenaCabecalho()
    {
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(clientes());
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        clicaCabecalho(g, 1);
        QCOMPARE(codigosVistos(g), (QList<int>{2, 3, 6, 4, 5, 1}));
        clicaCabecalho(g, 1);
        QCOMPARE(codigosVistos(g), (QList<int>{1, 5, 4, 6, 3, 2}));
        clicaCabecalho(g, 3);
        QCOMPARE(codigosVistos(g), (QList<int>{1, 2, 3, 4, 5, 6}));
        // The model itself keeps its order.
        QCOMPARE(modelo.valor(0, 0).toInt(), 1);

        auto fonte = std::make_unique<FonteTeste>(colunasClientes(), clientes());
        FonteTeste* f = fonte.get();
        ModeloConsulta consulta(std::move(fonte));
        g.defineModelo(&consulta);
        QTRY_COMPARE(consulta.rowCount(), 6);
        clicaCabecalho(g, 2);
        QCOMPARE(f->ultimaOrdem, (Ordem{2, Qt::AscendingOrder}));
        QCOMPARE(codigosVistos(g), (QList<int>{4, 5, 6, 2, 3, 1}));
        clicaCabecalho(g, 2);
        QCOMPARE(f->ultimaOrdem, (Ordem{2, Qt::DescendingOrder}));
        QCOMPARE(codigosVistos(g).first(), 1);
    }

    // Several rows chosen with Ctrl and Shift come back as the model's rows, in the order they
    // were chosen, also when the view is sorted; one row at a time by default.
    void seleccaoMultipla()
    {
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(clientes());
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        QTableView* v = g.tabela();
        const auto clica = [v](int linhaVista, Qt::KeyboardModifiers teclas) {
            QTest::mouseClick(v->viewport(), Qt::LeftButton, teclas, v->visualRect(v->model()->index(linhaVista, 1)).center());
        };
        clica(0, Qt::NoModifier);
        clica(2, Qt::ControlModifier);
        QCOMPARE(g.linhasSeleccionadas(), QList<int>{2});

        g.defineSeleccaoMultipla(true);
        clicaCabecalho(g, 1);   // by name: the view's rows are no longer the model's
        clica(3, Qt::NoModifier);
        clica(0, Qt::ControlModifier);
        QList<int> esperadas{g.linhaModelo(3), g.linhaModelo(0)};
        QCOMPARE(g.linhasSeleccionadas(), esperadas);
        clica(5, Qt::ShiftModifier);
        QCOMPARE(g.linhasSeleccionadas().size(), 6);
        v->clearSelection();
        QVERIFY(g.linhasSeleccionadas().isEmpty());
    }

    // Widths, order and hidden columns are kept under the grid's name and come back in a new
    // grid; another name is not touched.
    void disposicaoGravada()
    {
        // A name of this run only, so that nothing kept by an earlier run comes back.
        const QString nome = QStringLiteral("tst.clientes.%1").arg(QDateTime::currentMSecsSinceEpoch());
        QHeaderView* h = nullptr;
        {
            ModeloMemoria modelo(colunasClientes());
            Grelha g;
            g.defineModelo(&modelo);
            QVERIFY(!g.defineNomeDisposicao(QStringLiteral("../fora")));
            QVERIFY(g.defineNomeDisposicao(nome));
            mostra(g);
            h = g.tabela()->horizontalHeader();
            h->resizeSection(1, 231);
            h->resizeSection(2, 77);
            h->moveSection(h->visualIndex(0), 3);   // the code goes last
            g.ocultaColuna(2);
        }   // kept when the grid goes
        ModeloMemoria modelo(colunasClientes());
        Grelha g;
        g.defineModelo(&modelo);
        QVERIFY(g.defineNomeDisposicao(nome));
        mostra(g);
        h = g.tabela()->horizontalHeader();
        QCOMPARE(h->sectionSize(1), 231);
        QCOMPARE(h->visualIndex(0), 3);
        QCOMPARE(h->logicalIndex(0), 1);
        QVERIFY(g.colunaOculta(2));
        QVERIFY(!g.filtro(2)->isVisible());
        // Shown again, the hidden column has the width it had.
        g.ocultaColuna(2, false);
        QCOMPARE(h->sectionSize(2), 77);

        // A grid that is hidden (its window closes) saves at once; a model that goes before its
        // grid leaves what was kept as it was.
        {
            auto m = std::make_unique<ModeloMemoria>(colunasClientes());
            Grelha g3;
            g3.defineModelo(m.get());
            QVERIFY(g3.defineNomeDisposicao(nome));
            mostra(g3);
            g3.tabela()->horizontalHeader()->resizeSection(3, 155);
            g3.hide();
            g3.tabela()->horizontalHeader()->resizeSection(3, 99);
            m.reset();
        }
        ModeloMemoria m3(colunasClientes());
        Grelha g4;
        g4.defineModelo(&m3);
        QVERIFY(g4.defineNomeDisposicao(nome));
        QCOMPARE(g4.tabela()->horizontalHeader()->sectionSize(3), 155);
        QCOMPARE(g4.tabela()->horizontalHeader()->sectionSize(1), 231);

        Grelha outra;
        ModeloMemoria m2(colunasClientes());
        outra.defineModelo(&m2);
        QVERIFY(outra.defineNomeDisposicao(nome + QStringLiteral(".outra")));
        QCOMPARE(outra.tabela()->horizontalHeader()->visualIndex(0), 0);
        QVERIFY(!outra.colunaOculta(2));
    }

    // Whatever narrow widths the program gives its columns, a list shows its dates, document
    // numbers and amounts whole, in the rows it holds and in those that come later (a chunk
    // read, a row added, a value edited), while a long name may stay cut; a width the user
    // drags stays his through a new fill, a hidden column stays hidden and one put at no width
    // stays at none. A memory grid, and a list over a source read in chunks.
    void valoresInteiros_data()
    {
        QTest::addColumn<bool>("consulta");
        QTest::newRow("memoria") << false;
        QTest::newRow("consulta") << true;
    }
    void valoresInteiros()
    {
        QFETCH(bool, consulta);
        std::vector<QVariantList> linhas{
            documento(QDate(2026, 12, 9), QStringLiteral("2026000001"), 55.52, QStringLiteral("Mercearia Central, Lda")),
            documento(QDate(2026, 1, 8), QStringLiteral("2026000123"), 1234567.89, QStringLiteral("Papelaria Álvares")),
            // Past the first chunk of the list over a source.
            documento(QDate(2026, 2, 11), QStringLiteral("20260009999999"), 98765432.1, QStringLiteral("Drogaria Nova"))};
        std::unique_ptr<ModeloMemoria> memoria;
        std::unique_ptr<ModeloConsulta> lista;
        QAbstractItemModel* modelo = nullptr;
        const std::vector<QVariantList> primeiras(linhas.begin(), linhas.begin() + 2);
        if (consulta) {
            lista = std::make_unique<ModeloConsulta>(std::make_unique<FonteTeste>(colunasDocumentos(), linhas));
            lista->defineTamanhoBloco(2);
            lista->recarrega();
            modelo = lista.get();
        } else {
            memoria = std::make_unique<ModeloMemoria>(colunasDocumentos());
            memoria->defineLinhas(primeiras);
            modelo = memoria.get();
        }
        Grelha g;
        g.defineModelo(modelo);
        mostra(g, 1300, 300);
        QHeaderView* h = g.tabela()->horizontalHeader();
        // Narrow widths, as a window gives them.
        for (int c = 0; c < 7; ++c)
            h->resizeSection(c, 12);
        g.ocultaColuna(4);
        h->resizeSection(5, 0);
        const auto verifica = [&](const char* quando) {
            const QAbstractItemModel* v = g.tabela()->model();
            QVERIFY2(v->rowCount() > 0, quando);
            for (int r = 0; r < v->rowCount(); ++r)
                for (int c : {0, 1, 2})
                    QVERIFY2(!celulaCortada(g, r, c),
                             qPrintable(QStringLiteral("%1: row %2 column %3 \"%4\" in %5 px of %6").arg(QLatin1String(quando)).arg(r).arg(c)
                                            .arg(v->index(r, c).data().toString()).arg(h->sectionSize(c)).arg(larguraPedida(g, r, c))));
            // A long name may be cut.
            QVERIFY2(celulaCortada(g, 0, 3), quando);
            QVERIFY2(g.colunaOculta(4), quando);
            QCOMPARE(h->sectionSize(5), 0);
        };
        verifica("narrowed");
        if (QTest::currentTestFailed())
            return;
        // What a window and the kept arrangement keep is the width given, not the one the
        // values widened it to.
        h->resizeSection(1, 40);
        QVERIFY(h->sectionSize(1) > 40);
        QCOMPARE(g.larguraDada(1), 40);
        QVERIFY2(g.textoDisposicao().contains(QStringLiteral("NUMERO:40:0")), qPrintable(g.textoDisposicao()));
        QCOMPARE(g.larguraDada(4), 0);

        // The user narrows the due date: it stays as he left it.
        QVERIFY(!celulaCortada(g, 0, 6));
        arrastaBorda(g, 6, -40);
        const int arrastada = h->sectionSize(6);
        QVERIFY(celulaCortada(g, 0, 6));
        QCOMPARE(g.larguraDada(6), arrastada);

        // A new fill, and rows that come later.
        if (consulta) {
            lista->recarrega();
            QCOMPARE(lista->rowCount(), 2);
            verifica("filled again");
            while (lista->canFetchMore({}))
                lista->fetchMore({});
            QCOMPARE(lista->rowCount(), 3);
        } else {
            memoria->defineLinhas(primeiras);
            verifica("filled again");
            memoria->acrescentaLinha(linhas.back());
            verifica("row added");
            QVERIFY(memoria->defineValor(0, 1, QStringLiteral("2026000000000000001")));
        }
        verifica("more rows");
        QCOMPARE(h->sectionSize(6), arrastada);
        // A width the program gives again is widened again.
        h->resizeSection(6, 12);
        QVERIFY(!celulaCortada(g, 0, 6));
    }

    // A list is measured as it is filled, a few hundred rows at most: a wider value beyond
    // them (in a chunk read much later) does not widen its column; a date column is a date
    // wide with no row at all.
    void valoresMedidosNaCarga()
    {
        std::vector<QVariantList> linhas;
        for (int i = 0; i < 2000; ++i)
            linhas.push_back(documento(QDate(2026, 1, 1), QString::number(1000 + i), 1.0, QStringLiteral("Nome")));
        linhas[300][1] = QStringLiteral("NUMERO-DA-LINHA-300");
        linhas[1500][1] = QStringLiteral("NUMERO-MUITO-LARGO-1500XX");
        ModeloConsulta lista(std::make_unique<FonteTeste>(colunasDocumentos(), linhas));
        lista.defineTamanhoBloco(256);
        lista.recarrega();
        Grelha g;
        g.defineModelo(&lista);
        mostra(g, 1300, 300);
        while (lista.canFetchMore({}))
            lista.fetchMore({});
        QCOMPARE(lista.rowCount(), 2000);
        g.tabela()->horizontalHeader()->resizeSection(1, 12);
        QVERIFY(!celulaCortada(g, 300, 1));
        QVERIFY(celulaCortada(g, 1500, 1));

        ModeloMemoria vazia(colunasDocumentos());
        Grelha g2;
        g2.defineModelo(&vazia);
        mostra(g2, 1300, 300);
        QHeaderView* h = g2.tabela()->horizontalHeader();
        h->resizeSection(0, 12);
        QVERIFY2(h->sectionSize(0) > g2.tabela()->fontMetrics().horizontalAdvance(QStringLiteral("28-12-2026")),
                 qPrintable(QString::number(h->sectionSize(0))));
    }

    // Row colours come from the caller's callback, by rows of the caller's model (also when
    // the view shows them in another order).
    void coresLinha()
    {
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(clientes());
        Grelha g;
        g.defineModelo(&modelo);
        QList<int> pedidas;
        g.defineCoresLinha([&](int linha) {
            pedidas << linha;
            CoresLinha c;
            if (modelo.valor(linha, 0).toInt() == 1)
                c.fundo = QColor(200, 0, 0);
            return c;
        });
        mostra(g);
        g.ordena(1, Qt::AscendingOrder);   // code 1 ("Zé Manel") is now the last row shown
        g.tabela()->clearSelection();
        g.tabela()->setCurrentIndex({});
        const QImage imagem = g.tabela()->viewport()->grab().toImage();
        auto corNa = [&](int linhaVista) {
            const QRect r = g.tabela()->visualRect(g.tabela()->model()->index(linhaVista, 2));
            return QColor(imagem.pixel(r.right() - 3, r.center().y()));
        };
        QCOMPARE(corNa(5), QColor(200, 0, 0));
        QVERIFY(corNa(0) != QColor(200, 0, 0));
        QVERIFY(pedidas.contains(0));
        QVERIFY(std::all_of(pedidas.begin(), pedidas.end(), [](int l) { return l >= 0 && l < 6; }));
    }

    // Check boxes toggle by a click anywhere in the cell and by the space bar, keeping the
    // kind of their value; a read-only one does not; a value list offers the caller's values;
    // a button cell tells its row and column.
    void celulasPorTipo()
    {
        QList<Coluna> cols = {coluna("COD", "Código", TipoColuna::Numero), coluna("NOME", "Nome"),
                              coluna("ACTIVO", "Activo", TipoColuna::Caixa, true),
                              coluna("FIXO", "Fixo", TipoColuna::Caixa, false),
                              coluna("IVA", "IVA", TipoColuna::Lista, true), coluna("VER", "", TipoColuna::Botao)};
        cols[4].valores = {QStringLiteral("Normal"), QStringLiteral("Intermédia"), QStringLiteral("Reduzida")};
        cols[5].textoBotao = QStringLiteral("Ver");
        ModeloMemoria modelo(cols);
        modelo.defineLinhas({{1, QStringLiteral("Zé"), 0, QStringLiteral("S"), QStringLiteral("Normal")},
                             {2, QStringLiteral("Ana"), 1, QStringLiteral("N"), QStringLiteral("Reduzida")}});
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g, 800, 300);
        g.ordena(1, Qt::AscendingOrder);   // view row 0 is model row 1 ("Ana")
        QSignalSpy editadas(&g, &Grelha::edicaoConfirmada);
        QSignalSpy botoes(&g, &Grelha::botaoPremido);
        QWidget* vp = g.tabela()->viewport();

        // Zé (view row 1): a click off the indicator still toggles; the value stays a number.
        const QRect celula = g.tabela()->visualRect(g.tabela()->model()->index(1, 2));
        QTest::mouseClick(vp, Qt::LeftButton, {}, QPoint(celula.right() - 4, celula.center().y()));
        QCOMPARE(modelo.valor(0, 2), QVariant(1));
        QCOMPARE(editadas.count(), 1);
        QCOMPARE(editadas.at(0).at(0).toInt(), 0);
        QCOMPARE(editadas.at(0).at(1).toInt(), 2);
        g.tabela()->setCurrentIndex(g.tabela()->model()->index(1, 2));
        QTest::keyClick(g.tabela(), Qt::Key_Space);
        QCOMPARE(modelo.valor(0, 2), QVariant(0));
        QCOMPARE(modelo.index(0, 2).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);

        // Read-only check box.
        QTest::mouseClick(vp, Qt::LeftButton, {}, centroCelula(g, 1, 3));
        QCOMPARE(modelo.valor(0, 3), QVariant(QStringLiteral("S")));

        // Value list: the editor holds the caller's values; choosing one writes it.
        g.tabela()->edit(g.tabela()->model()->index(0, 4));
        auto* lista = vp->findChild<QComboBox*>(QStringLiteral("editorLista"));
        QVERIFY(lista);
        QCOMPARE(lista->count(), 3);
        QCOMPARE(lista->currentText(), QStringLiteral("Reduzida"));
        editadas.clear();
        QTest::keyClick(lista, Qt::Key_Up);
        QCOMPARE(modelo.valor(1, 4), QVariant(QStringLiteral("Intermédia")));
        QCOMPARE(editadas.count(), 1);
        QCOMPARE(editadas.at(0).at(2).toString(), QStringLiteral("Intermédia"));
        // A value that is not in the list is refused.
        QVERIFY(!modelo.setData(modelo.index(1, 4), QStringLiteral("Isenta")));

        // Button: pressing it names the model's row and the column; nothing is written.
        QTest::mouseClick(vp, Qt::LeftButton, {}, centroCelula(g, 1, 5));
        QCOMPARE(botoes.count(), 1);
        QCOMPARE(botoes.at(0).at(0).toInt(), 0);
        QCOMPARE(botoes.at(0).at(1).toInt(), 5);
        QCOMPARE(g.tabela()->model()->index(1, 5).data().toString(), QStringLiteral("Ver"));
        // A press that ends off the button does not count.
        QTest::mousePress(vp, Qt::LeftButton, {}, centroCelula(g, 1, 5));
        QTest::mouseRelease(vp, Qt::LeftButton, {}, centroCelula(g, 1, 1));
        QCOMPARE(botoes.count(), 1);
    }

    // A column's cell button: shown at the right edge of the current cell while it can be
    // edited, never taking the focus, clear of the cell's editor; a click names the model's row
    // and the column, through the sort.
    void botaoCelula()
    {
        ModeloMemoria modelo({coluna("COD", "Código", TipoColuna::Numero), coluna("NOME", "Nome", TipoColuna::Texto, true),
                              coluna("CIDADE", "Cidade", TipoColuna::Texto, true)});
        modelo.defineLinhas({{1, QStringLiteral("Zé"), QStringLiteral("Viseu")},
                             {2, QStringLiteral("Ana"), QStringLiteral("Faro")}});
        Grelha g;
        g.defineModelo(&modelo);
        g.defineBotaoCelula(0);   // not editable: never shown
        g.defineBotaoCelula(1);
        mostra(g);
        g.ordena(1, Qt::AscendingOrder);   // view row 0 is model row 1 ("Ana")
        QSignalSpy botoes(&g, &Grelha::botaoPremido);
        QAbstractButton* b = g.botaoCelula();
        QVERIFY(b);
        QCOMPARE(b->focusPolicy(), Qt::NoFocus);
        QTableView* t = g.tabela();

        t->setCurrentIndex(t->model()->index(0, 2));
        QVERIFY(b->isHidden());
        t->setCurrentIndex(t->model()->index(0, 0));
        QVERIFY(b->isHidden());
        t->setCurrentIndex(t->model()->index(0, 1));
        QVERIFY(!b->isHidden());
        const QRect celula = t->visualRect(t->model()->index(0, 1));
        QCOMPARE(b->geometry().right(), celula.right());
        QCOMPARE(b->geometry().top(), celula.top());
        QVERIFY(b->geometry().left() > celula.left());

        // Moving down takes it along.
        QTest::keyClick(t, Qt::Key_Down);
        QCOMPARE(b->geometry().top(), t->visualRect(t->model()->index(1, 1)).top());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(botoes.count(), 1);
        QCOMPARE(botoes.at(0).at(0).toInt(), 0);   // "Zé"
        QCOMPARE(botoes.at(0).at(1).toInt(), 1);
        QCOMPARE(QApplication::focusWidget(), t);

        // The editor of the cell leaves the button uncovered.
        t->edit(t->currentIndex());
        auto* e = t->viewport()->findChild<QLineEdit*>();
        QVERIFY(e);
        QVERIFY(e->geometry().right() < b->geometry().left());
        QVERIFY(!b->isHidden());

        // Taken off: gone.
        QTest::keyClick(e, Qt::Key_Escape);
        g.defineBotaoCelula(1, false);
        QVERIFY(b->isHidden());
    }

    // A number typed in Portuguese or plain notation is stored as a number; a text that is no
    // number leaves the cell as it was and is told.
    void editorNumero_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("esperado");
        QTest::newRow("milhares e virgula") << QStringLiteral("1.234,56") << QVariant(1234.56);
        QTest::newRow("ponto decimal") << QStringLiteral("12.5") << QVariant(12.5);
        QTest::newRow("negativo") << QStringLiteral("-3,25") << QVariant(-3.25);
        QTest::newRow("vazio") << QString() << QVariant();
        QTest::newRow("nao numero") << QStringLiteral("abc") << QVariant(7.0);
    }

    void editorNumero()
    {
        QFETCH(QString, texto);
        QFETCH(QVariant, esperado);
        testsupport::PromptRoteiro prompt;
        ModeloMemoria modelo({coluna("NOME", "Nome"), coluna("PRECO", "Preço", TipoColuna::Numero, true)});
        modelo.defineLinhas({{QStringLiteral("Pão"), 7.0}});
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        QSignalSpy editadas(&g, &Grelha::edicaoConfirmada);
        g.tabela()->edit(g.tabela()->model()->index(0, 1));
        auto* e = g.tabela()->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero"));
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("7"));
        e->setText(texto);
        QTest::keyClick(e, Qt::Key_Return);   // the view commits on its next turn
        QTRY_VERIFY(!g.tabela()->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero")));
        QCOMPARE(modelo.valor(0, 1), esperado);
        QCOMPARE(editadas.count(), esperado == QVariant(7.0) ? 0 : 1);
        // A text that is no number is told, with the form expected.
        if (esperado == QVariant(7.0))
            QTRY_VERIFY(prompt.ultimoTexto().contains(Dinheiro::formaEsperada()));
        else
            QVERIFY(prompt.mostrados().isEmpty());
    }

    // An amount shows its thousands grouped as every number of the program (a no-break space,
    // from five digits on); while the user types it, the cell holds it without the grouping, and
    // what is typed with the grouping reads back as the same number.
    void numeroAgrupado()
    {
        Coluna preco = coluna("PRECO", "Preço", TipoColuna::Numero, true);
        preco.formato = QStringLiteral("#,##0.00");
        ModeloMemoria modelo({coluna("NOME", "Nome"), preco});
        modelo.defineLinhas({{QStringLiteral("Prensa"), 1164686688.79}, {QStringLiteral("Pão"), 1234.5}});
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        QAbstractItemModel* m = g.tabela()->model();
        QCOMPARE(m->index(0, 1).data().toString(), QString::fromUtf8("1\u00a0164\u00a0686\u00a0688,79"));
        QCOMPARE(m->index(1, 1).data().toString(), QStringLiteral("1234,50"));
        g.tabela()->edit(m->index(0, 1));
        auto* e = g.tabela()->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero"));
        QVERIFY(e);
        QCOMPARE(e->text(), QStringLiteral("1164686688,79"));
        e->setText(QString::fromUtf8("2\u00a0000\u00a0000,5"));
        QTest::keyClick(e, Qt::Key_Return);
        QTRY_VERIFY(!g.tabela()->viewport()->findChild<QLineEdit*>(QStringLiteral("editorNumero")));
        QCOMPARE(modelo.valor(0, 1), QVariant(2000000.5));
        QCOMPARE(m->index(0, 1).data().toString(), QString::fromUtf8("2\u00a0000\u00a0000,50"));
    }

    // Row change, deletion (refused or not) and activation, in rows of the caller's model.
    void eventosLinha()
    {
        ModeloMemoria modelo(colunasClientes());
        modelo.defineLinhas(clientes());
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        g.ordena(1, Qt::AscendingOrder);   // view order: 2 3 6 4 5 1 (codes)
        g.tabela()->setFocus();
        g.tabela()->setCurrentIndex({});
        QSignalSpy mudou(&g, &Grelha::linhaMudou);
        QSignalSpy antes(&g, &Grelha::antesDeEliminar);
        QSignalSpy eliminada(&g, &Grelha::linhaEliminada);
        QSignalSpy activada(&g, &Grelha::linhaActivada);

        g.tabela()->setCurrentIndex(g.tabela()->model()->index(0, 1));
        QCOMPARE(mudou.count(), 1);
        QCOMPARE(mudou.at(0).at(0).toInt(), -1);
        QCOMPARE(mudou.at(0).at(1).toInt(), 1);   // code 2 is model row 1
        QTest::keyClick(g.tabela(), Qt::Key_Down);
        QCOMPARE(mudou.count(), 2);
        QCOMPARE(mudou.at(1).at(0).toInt(), 1);
        QCOMPARE(mudou.at(1).at(1).toInt(), 2);
        // Moving within the row is no row change.
        QTest::keyClick(g.tabela(), Qt::Key_Right);
        QCOMPARE(mudou.count(), 2);

        // The caller refuses: the row stays.
        bool recusar = true;
        connect(&g, &Grelha::antesDeEliminar, this, [&](int, bool* cancelar) { *cancelar = recusar; });
        QTest::keyClick(g.tabela(), Qt::Key_Delete);
        QCOMPARE(antes.count(), 1);
        QCOMPARE(antes.at(0).at(0).toInt(), 2);
        QCOMPARE(modelo.rowCount(), 6);
        QCOMPARE(eliminada.count(), 0);
        // Accepted: that row goes, and only it.
        recusar = false;
        QVERIFY(g.eliminaLinha(2));
        QCOMPARE(modelo.rowCount(), 5);
        QCOMPARE(eliminada.count(), 1);
        QVERIFY(std::none_of(modelo.linhas().begin(), modelo.linhas().end(),
                             [](const QVariantList& l) { return l.at(0).toInt() == 3; }));
        QVERIFY(!g.eliminaLinha(99));

        // Enter and double click activate the row.
        g.tabela()->setCurrentIndex(g.tabela()->model()->index(0, 1));
        QTest::keyClick(g.tabela(), Qt::Key_Return);
        QCOMPARE(activada.count(), 1);
        QCOMPARE(activada.at(0).at(0).toInt(), 1);
        QTest::mouseClick(g.tabela()->viewport(), Qt::LeftButton, {}, centroCelula(g, 1, 2));
        QTest::mouseDClick(g.tabela()->viewport(), Qt::LeftButton, {}, centroCelula(g, 1, 2));
        QCOMPARE(activada.count(), 2);
        QCOMPARE(activada.at(1).at(0).toInt(), g.linhaModelo(1));

        // A list over a source removes no rows.
        ModeloConsulta consulta(std::make_unique<FonteTeste>(colunasClientes(), clientes()));
        g.defineModelo(&consulta);
        QTRY_COMPARE(consulta.rowCount(), 6);
        QVERIFY(!g.eliminaLinha(0));
        QCOMPARE(consulta.rowCount(), 6);
    }

    // The first screen asks the source for one chunk; scrolling to the end asks for the next.
    void blocos()
    {
        auto fonte = std::make_unique<FonteTeste>(colunasClientes(), muitas(10000));
        FonteTeste* f = fonte.get();
        ModeloConsulta modelo(std::move(fonte));
        modelo.defineTamanhoBloco(256);
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g, 700, 500);
        QTRY_COMPARE(modelo.rowCount(), 256);
        QTest::qWait(50);
        QCOMPARE(f->chamadas, 1);
        QCOMPARE(modelo.rowCount(), 256);
        g.tabela()->scrollToBottom();
        QTRY_COMPARE(f->chamadas, 2);
        QCOMPARE(modelo.rowCount(), 512);
        QVERIFY(!modelo.completo());
    }

    // Printing: the title and "Página N de M", the visible columns in their order, every row
    // (those the grid has not read yet included), and the grid itself reads no more rows.
    // A grid printed and exported to a spreadsheet hands its amounts over as numbers (of every
    // size, negative, and a sum that nets to nothing), each cell as the grid shows it; the
    // number column of a list over a source too, past its first chunk.
    void impressaoDeValores_data() { valoresInteiros_data(); }
    void impressaoDeValores()
    {
        QFETCH(bool, consulta);
        const std::vector<double> valores = {55.52, -1234567.89, 98765432.1, 999999999999.99, 0.1 + 0.2 - 0.3, 7};
        std::vector<QVariantList> linhas;
        for (size_t i = 0; i < valores.size(); ++i)
            linhas.push_back(documento(QDate(2026, 1, 1 + int(i)), QStringLiteral("N%1").arg(i), valores[i],
                                       QStringLiteral("Nome %1").arg(i)));
        std::unique_ptr<ModeloMemoria> memoria;
        std::unique_ptr<ModeloConsulta> lista;
        QAbstractItemModel* modelo = nullptr;
        if (consulta) {
            lista = std::make_unique<ModeloConsulta>(std::make_unique<FonteTeste>(colunasDocumentos(), linhas));
            lista->defineTamanhoBloco(2);
            lista->recarrega();
            modelo = lista.get();
        } else {
            memoria = std::make_unique<ModeloMemoria>(colunasDocumentos());
            memoria->defineLinhas(linhas);
            modelo = memoria.get();
        }
        Grelha g;
        g.defineModelo(modelo);
        mostra(g, 1300, 300);
        QString erro;
        const auto doc = g.documento(QStringLiteral("Documentos"), &erro);
        QVERIFY2(doc, qPrintable(erro));
        // Drawn as the grid shows it.
        QStringList textos;
        for (const Relatorios::Comando& c : doc->pagina(0).comandos)
            textos << doc->textoFinal(c);
        QVERIFY2(textos.contains(QStringLiteral("-1\u00a0234\u00a0567,89")), qPrintable(textos.join(QLatin1Char('|'))));
        if (!QFile::exists(QStringLiteral("/usr/bin/unzip")))
            QSKIP("unzip is not installed: the sheet cannot be read back");
        const QString xlsx = m_dir.filePath(QStringLiteral("grelha-%1.xlsx").arg(consulta));
        QVERIFY2(Relatorios::Exportacao::folha(*doc, xlsx, &erro), qPrintable(erro));
        const folhateste::Folha folha = folhateste::le(xlsx);
        std::vector<double> lidos;
        for (const auto& linha : folha)
            for (const auto& [c, celula] : linha) {
                if (celula.numero)
                    lidos.push_back(celula.valor);
                else
                    QVERIFY2(!folhateste::pareceValor(celula.texto), qPrintable(celula.texto));
            }
        std::vector<double> esperados;
        for (const double v : valores)
            esperados.push_back(Dinheiro::ArredondaValor(v, 2));
        QCOMPARE(lidos.size(), esperados.size());
        for (size_t i = 0; i < esperados.size(); ++i)
            QCOMPARE(lidos[i], esperados[i]);
    }

    void imprime()
    {
        auto fonte = std::make_unique<FonteTeste>(colunasClientes(), muitas(300));
        ModeloConsulta modelo(std::move(fonte));
        modelo.defineTamanhoBloco(64);
        Grelha g;
        g.defineModelo(&modelo);
        mostra(g);
        QTRY_COMPARE(modelo.rowCount(), 64);
        QHeaderView* h = g.tabela()->horizontalHeader();
        h->moveSection(h->visualIndex(2), 0);   // "Cidade" first
        g.ocultaColuna(3);                      // "Saldo" not printed

        const QString pdf = m_dir.filePath(QStringLiteral("grelha.pdf"));
        QString erro;
        QVERIFY2(g.exportaPdf(pdf, QStringLiteral("Lista de clientes"), &erro), qPrintable(erro));
        const int paginas = listagem::paginasPdf(pdf);
        QVERIFY(paginas > 1);
        const QString primeira = listagem::textoPaginaPdf(pdf, 1);
        QVERIFY2(primeira.contains(QStringLiteral("Lista de clientes")), qPrintable(primeira));
        QVERIFY2(primeira.contains(QStringLiteral("Página 1 de %1").arg(paginas)), qPrintable(primeira));
        QVERIFY(!primeira.contains(QStringLiteral("Saldo")));
        const QString cabecalho = primeira.section(QLatin1Char('\n'), 0, 3);
        QVERIFY2(cabecalho.indexOf(QStringLiteral("Cidade")) < cabecalho.indexOf(QStringLiteral("Nome")),
                 qPrintable(cabecalho));
        const QString ultima = listagem::textoPaginaPdf(pdf, paginas);
        QVERIFY2(ultima.contains(QStringLiteral("Linha 0300")), qPrintable(ultima));
        QVERIFY(ultima.contains(QStringLiteral("Página %1 de %1").arg(paginas)));
        QCOMPARE(modelo.rowCount(), 64);

        // Every row once: count the rows over all pages.
        int linhas = 0;
        for (int p = 1; p <= paginas; ++p)
            linhas += listagem::textoPaginaPdf(pdf, p).count(QStringLiteral("Linha 0"));
        QCOMPARE(linhas, 300);

        // The same pages on a printer, and in the report viewer.
        const QString impresso = m_dir.filePath(QStringLiteral("impressora.pdf"));
        {
            QPrinter impressora(QPrinter::HighResolution);
            impressora.setOutputFormat(QPrinter::PdfFormat);
            impressora.setOutputFileName(impresso);
            QVERIFY2(g.imprime(impressora, QStringLiteral("Lista de clientes"), 1, &erro), qPrintable(erro));
        }
        QCOMPARE(listagem::paginasPdf(impresso), paginas);
        QVERIFY(listagem::textoPaginaPdf(impresso, 1).contains(QStringLiteral("Página 1 de %1").arg(paginas)));
        Relatorios::VisorRelatorio visor;
        QVERIFY(g.mostraNoVisor(visor, QStringLiteral("Lista de clientes")));
        QVERIFY(visor.temRelatorio());
        QCOMPARE(visor.documento()->paginas(), paginas);
        QCOMPARE(modelo.rowCount(), 64);

        // With no visible column there is nothing to print, and the grid says so.
        for (int c = 0; c < 3; ++c)
            g.ocultaColuna(c);
        QVERIFY(!g.exportaPdf(pdf, QStringLiteral("Lista de clientes"), &erro));
        QVERIFY(!erro.isEmpty());
    }
};

OVINTRA_SUITE(TstGrelha)

} // namespace tst_grelha
#include "tst_grelha.moc"
