// Filling a document line from an article on a company database: the article by code,
// description or barcode, the refusals, the VAT and price level with the document's price mode,
// the fixed cost price and the withholding; the price by the document's kind (last price of
// the kind and its currency, the third party's special price and discount levels in their
// precedence, commission and cost); composite-code articles; and whole documents filled and
// totalled in a currency with decimals and in one without. On SQLite and MariaDB.
// OVINTRA_USES_MARIADB
#include "PrecosTeste.h"

#include "data/documentos/PreenchimentoLinha.h"
#include "data/documentos/TotaisDocumento.h"
#include "data/terceiros/CondicoesTerceiro.h"
#include "support/EmpresaTeste.h"
#include "support/Resultados.h"
#include "support/Suites.h"

#include <QLocale>
#include <memory>

namespace tst_preenchimentolinha {

using namespace Movimentos;
using namespace testeprecos;

namespace {

// Fills document lines through preenche against a company database and compares the resulting
// cells with expected ones, then totals filled lines as a document. Tables of cases hold the
// inputs and expected cells; linhasCasos turns a table into rows of database kind and case index,
// and the test slot finds the case again by that index. A slot starts from the defaults of
// contexto and digitada and overrides what its case varies. The slots share one cached company, so
// a test that wrote to it would change the results of the tests after it.
const QDate kData(2024, 3, 20);


// Ties the test data to the life of the company: the constructor opens a company of the given kind
// and inserts the data, so whoever holds an Empresa needs no separate set-up step.
struct Empresa {
    explicit Empresa(const QString& tipo)
        : empresa(tipo)
    {
        // A company that did not open gets no data, since there would be no usable connection to
        // insert through.
        if (empresa.aberta())
            insereDados(empresa.bd());
    }
    testsupport::EmpresaTeste empresa;
};

// One company per kind, kept from row to row (the rows only read it).
class Empresas {
public:
    // Rebuilds the company when there is none or when the kind differs from the last one asked
    // for. Fetch the handle again in each slot instead of keeping it, because a call with another
    // kind destroys the company behind it.
    QSqlDatabase de(const QString& tipo)
    {
        if (!m_empresa || m_tipo != tipo) {
            // Destroys the old company before the new one is built. With the assignment alone,
            // make_unique would open the second company while the first still existed.
            m_empresa.reset();
            m_empresa = std::make_unique<Empresa>(tipo);
            m_tipo = tipo;
        }
        return m_empresa->empresa.bd();
    }
    // Leaves m_tipo as it was; a later call to de still builds a new company, because it tests the
    // pointer first.
    void fecha() { m_empresa.reset(); }

private:
    std::unique_ptr<Empresa> m_empresa;
    // Kind of the company in m_empresa, meaningful while that pointer is set.
    QString m_tipo;
};

// A line as typed: code, description, quantity and a price already there.
LinhaMovimento digitada(const QString& codigo, const QString& descricao, const QVariant& quantidade,
                        const QVariant& preco = N)
{
    // Cells not assigned here keep the state of a new LinhaMovimento, so a test can tell what
    // preenche wrote from what was typed.
    LinhaMovimento l;
    l.celulas[ColCodigo] = codigo;
    l.celulas[ColDescricao] = descricao;
    l.celulas[ColQuantidade] = quantidade;
    l.celulas[ColPreco] = preco;
    return l;
}

// The defaults describe a document in currency 1 at rate 1 for a customer with code 0, which the
// cases use for no third party. Price level, VAT mode, exemption, withholding and decimals are
// left to the slots that vary them.
ContextoLinha contexto(int tipoDoc, const QString& tipoTer = QStringLiteral("CLI"), int codTer = 0)
{
    ContextoLinha c;
    c.iTipoDoc = tipoDoc;
    c.sTipoTer = tipoTer;
    c.lCodTer = codTer;
    c.dData = kData;
    c.iMoeda = 1;
    c.vCambio = 1.0;
    return c;
}

// A cell against what a row expects: empty, a text or a number.
void comparaCelula(const LinhaMovimento& l, int coluna, const QVariant& esperado, const char* nome)
{
    // The checks below return from this helper alone when they fail, so the calling slot goes on
    // to compare its remaining cells and one run can report several wrong ones.
    const QVariant& c = l.celulas[std::size_t(coluna)];
    if (esperado.isNull()) {
        // Empty means neither a number nor any text. A cell holding 0 fails here, which keeps "no
        // withholding" apart from "withholding of 0".
        QVERIFY2(!numeroCelula(c) && (c.isNull() || c.toString().isEmpty()),
                 qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(nome), c.toString())));
    } else if (esperado.typeId() == QMetaType::QString) {
        // In Qt 6 a QVariant holding a null QString is not itself null, so cases that expect
        // QString() arrive here. Null and empty strings compare equal, so an unset cell passes as
        // well.
        QCOMPARE(c.toString(), esperado.toString());
    } else {
        // Must come before the next line, which dereferences the optional.
        QVERIFY2(numeroCelula(c).has_value(), nome);
        // QCOMPARE on doubles is a relative comparison, so a computed 9.225 may differ in its last
        // bits. Against an expected 0 that leaves practically no tolerance.
        QCOMPARE(*numeroCelula(c), esperado.toDouble());
    }
}

// ---- The article and its price level ------------------------------------------------------------

// Which refusal a case expects.
enum class Recusa { Nenhuma, Desactivado, Conferido, NaoExiste };

// The fields up to recusa are input and the expected outcome; those starting with e are the
// expected cells. The tables use designated initializers, which C++ requires in declaration order,
// so moving a field here means reordering the cases too.
struct CasoArtigo {
    const char* nome;
    QString codigo{};
    QString descricao{};
    // Column passed to preenche as the one just edited: 0 in the cases found by code or barcode, 1
    // in those that start from the description.
    int coluna = 0;
    // With true, the deactivated X9 is refused; with false the same code fills the line as usual.
    bool verifica = true;
    // Two units, so the expected value is twice the price. The discounts stay out of it: A1 at 10
    // with discounts of 5 and 2 gives 20.
    QVariant quantidade = 2.0;
    // A price already in the line. It shows that a refusal leaves the cell alone (4 stays 4), and
    // that a line without an article is still valued: 2 x 4 = 8.
    QVariant precoDigitado{};
    int tipoDoc = 1;
    // Levels 2 and 3 pick the second and third price of A1 (9 and 8); 0 and 4 both give the first,
    // 10.
    int nivel = 0;
    bool isento = false;
    bool comIva = false;
    // Set for the whole table though just D4 expects it in its cell, so the other cases prove that
    // the rate of the context is not written for articles without withholding.
    double retencao = 25;
    // The date decides the refusal of V5: 10 March is refused and 11 March accepted. The default
    // of 20 March lies after both.
    QDate data = kData;
    Recusa recusa = Recusa::Nenhuma;
    // QVariant lets a case expect an empty cell, a text or a number. A field left out of a case is
    // a null QVariant and so expects an empty cell.
    QVariant eCodigo, eDescricao, ePreco, eIva, eD1, eD2, eRet, eValor;
};

// The VAT cases follow from two articles. B2 is stored at 12.3 with 23 % included: 12.3 / 1.23 =
// 10 in a net document, 12.3 in one with VAT, and 12.3 at rate 0 for an exempt third party. C3 has
// a net cost price of 7.5, shown with VAT as 7.5 x 1.23 = 9.225, or 18.45 for two units.
const QList<CasoArtigo>& casosArtigo()
{
    const QString a1 = QStringLiteral("A1");
    const QString parafuso = QStringLiteral("Parafuso");
    static const QList<CasoArtigo> casos{
        {.nome = "por código", .codigo = a1, .eCodigo = a1, .eDescricao = parafuso, .ePreco = 10.0, .eIva = 23.0,
         .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "nível 2", .codigo = a1, .nivel = 2, .eCodigo = a1, .eDescricao = parafuso, .ePreco = 9.0, .eIva = 23.0,
         .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 18.0},
        {.nome = "nível 3", .codigo = a1, .nivel = 3, .eCodigo = a1, .eDescricao = parafuso, .ePreco = 8.0, .eIva = 23.0,
         .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 16.0},
        {.nome = "outro nível conta como 1", .codigo = a1, .nivel = 4, .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "preços da ficha com IVA", .codigo = QStringLiteral("B2"), .eCodigo = QStringLiteral("B2"),
         .eDescricao = QStringLiteral("Garrafa"), .ePreco = 10.0, .eIva = 23.0, .eD1 = 0.0, .eD2 = 0.0, .eRet = N,
         .eValor = 20.0},
        // Shown with VAT, as the article's own price is (and not net, 10).
        {.nome = "preços da ficha com IVA em documento com IVA", .codigo = QStringLiteral("B2"), .comIva = true,
         .eCodigo = QStringLiteral("B2"), .eDescricao = QStringLiteral("Garrafa"), .ePreco = 12.3, .eIva = 23.0,
         .eD1 = 0.0, .eD2 = 0.0, .eRet = N, .eValor = 24.6},
        {.nome = "documento com IVA", .codigo = a1, .comIva = true, .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 12.3, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 24.6},
        {.nome = "isento: o preço da ficha como está", .codigo = QStringLiteral("B2"), .isento = true,
         .eCodigo = QStringLiteral("B2"), .eDescricao = QStringLiteral("Garrafa"), .ePreco = 12.3, .eIva = 0.0,
         .eD1 = 0.0, .eD2 = 0.0, .eRet = N, .eValor = 24.6},
        {.nome = "isento em documento com IVA", .codigo = a1, .isento = true, .comIva = true, .eCodigo = a1,
         .eDescricao = parafuso, .ePreco = 10.0, .eIva = 0.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "preço de custo", .codigo = QStringLiteral("C3"), .tipoDoc = 31, .eCodigo = QStringLiteral("C3"),
         .eDescricao = QStringLiteral("Bucha"), .ePreco = 7.5, .eIva = 23.0, .eD1 = 0.0, .eD2 = 0.0, .eRet = N,
         .eValor = 15.0},
        {.nome = "preço de custo vazio", .codigo = a1, .tipoDoc = 31, .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "preço de custo em documento com IVA", .codigo = QStringLiteral("C3"), .tipoDoc = 31, .comIva = true,
         .eCodigo = QStringLiteral("C3"), .eDescricao = QStringLiteral("Bucha"), .ePreco = 9.225, .eIva = 23.0,
         .eD1 = 0.0, .eD2 = 0.0, .eRet = N, .eValor = 18.45},
        {.nome = "retenção", .codigo = QStringLiteral("D4"), .eCodigo = QStringLiteral("D4"),
         .eDescricao = QStringLiteral("Serviço"), .ePreco = 100.0, .eIva = 23.0, .eD1 = 0.0, .eD2 = 0.0, .eRet = 25.0,
         .eValor = 200.0},
        {.nome = "código em minúsculas", .codigo = QStringLiteral("  a1 "), .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "código de barras", .codigo = QStringLiteral("5601234567890"), .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "descrição", .descricao = parafuso, .coluna = 1, .verifica = false, .eCodigo = a1,
         .eDescricao = parafuso, .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "descrição desconhecida com código de barras", .codigo = QStringLiteral("5601234567890"),
         .descricao = QStringLiteral("Nada"), .coluna = 1, .verifica = false, .eCodigo = a1, .eDescricao = parafuso,
         .ePreco = 10.0, .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 20.0},
        {.nome = "descrição desconhecida sem código", .descricao = QStringLiteral("Nada"), .coluna = 1, .verifica = false,
         .precoDigitado = 4.0, .eCodigo = QString(), .eDescricao = QStringLiteral("Nada"), .ePreco = 4.0, .eIva = N,
         .eD1 = N, .eD2 = N, .eRet = N, .eValor = 8.0},
        {.nome = "sem quantidade", .codigo = a1, .quantidade = N, .eCodigo = a1, .eDescricao = parafuso, .ePreco = 10.0,
         .eIva = 23.0, .eD1 = 5.0, .eD2 = 2.0, .eRet = N, .eValor = 0.0},
        // Refused: code and description emptied, the rest as typed.
        {.nome = "desactivado", .codigo = QStringLiteral("X9"), .precoDigitado = 4.0, .recusa = Recusa::Desactivado,
         .eCodigo = QString(), .eDescricao = QString(), .ePreco = 4.0, .eIva = N, .eD1 = N, .eD2 = N, .eRet = N,
         .eValor = N},
        {.nome = "desactivado escolhido noutra coluna", .codigo = QStringLiteral("X9"), .verifica = false,
         .eCodigo = QStringLiteral("X9"), .eDescricao = QStringLiteral("Velho"), .ePreco = 1.0, .eIva = 23.0,
         .eD1 = 0.0, .eD2 = 0.0, .eRet = N, .eValor = 2.0},
        {.nome = "desactivado pelo código de barras", .codigo = QStringLiteral("5609999999999"),
         .recusa = Recusa::Desactivado, .eCodigo = QString(), .eDescricao = QString(), .ePreco = N, .eIva = N,
         .eD1 = N, .eD2 = N, .eRet = N, .eValor = N},
        {.nome = "conferido na data", .codigo = QStringLiteral("V5"), .data = QDate(2024, 3, 10),
         .recusa = Recusa::Conferido, .eCodigo = QString(), .eDescricao = QString(), .ePreco = N, .eIva = N,
         .eD1 = N, .eD2 = N, .eRet = N, .eValor = N},
        {.nome = "conferido na véspera", .codigo = QStringLiteral("V5"), .data = QDate(2024, 3, 11),
         .eCodigo = QStringLiteral("V5"), .eDescricao = QStringLiteral("Contado"), .ePreco = 2.0, .eIva = 23.0,
         .eD1 = 0.0, .eD2 = 0.0, .eRet = N, .eValor = 4.0},
        {.nome = "inexistente", .codigo = QStringLiteral("ZZ"), .precoDigitado = 4.0, .recusa = Recusa::NaoExiste,
         .eCodigo = QString(), .eDescricao = QString(), .ePreco = 4.0, .eIva = N, .eD1 = N, .eD2 = N, .eRet = N,
         .eValor = N},
        {.nome = "código de barras sem artigo", .codigo = QStringLiteral("999"), .recusa = Recusa::NaoExiste,
         .eCodigo = QString(), .eDescricao = QString(), .ePreco = N, .eIva = N, .eD1 = N, .eD2 = N, .eRet = N,
         .eValor = N},
    };
    // The list is a function static, built on the first call and kept until the program ends, so
    // the slots can hold references to its elements.
    return casos;
}

// ---- The price by the document's kind --------------------------------------------------------

struct CasoTipo {
    // Part of the row's name together with the database kind; it is read as UTF-8, so accents are
    // allowed.
    const char* nome;
    int tipoDoc;
    QString codigo = QStringLiteral("A1");
    // Also the cut-off for the last cost: A1 costs 6 at the default date but 5 in a sale dated 31
    // January.
    QDate data = kData;
    // Change this together with cambio: the purchase of E7 stays at 2004.82 in its own currency
    // and becomes 2004.82 / 200.482 = 10 in currency 1.
    int moeda = 1;
    double cambio = 1;
    bool comIva = false;
    // The discounts default to those of A1, so cases on other articles set them to 0. Commission
    // and cost default to empty, which is what the purchase and entry cases expect; the price has
    // no default and must be given.
    QVariant ePreco, eD1 = 5.0, eD2 = 2.0, eComissao = N, eCusto = N;
};

// Rate and VAT multiply: 10 x 1.1 x 1.23 = 13.53 for the sale with both. The expected cost stays 6
// in those sales, since it is not converted to the document's currency. A kind with no earlier
// price to copy gives 0 and not an empty cell.
const QList<CasoTipo>& casosTipo()
{
    static const QList<CasoTipo> casos{
        // The last purchase (5), not the later sale (9) nor the later entry (6).
        {.nome = "compra: a última compra", .tipoDoc = 11, .ePreco = 5.0},
        {.nome = "entrada: a última entrada", .tipoDoc = 21, .ePreco = 6.0},
        {.nome = "transferência nunca feita", .tipoDoc = 33, .ePreco = 0.0},
        // 2004.82 escudos at 200.482 in a document at rate 1.
        {.nome = "compra noutra moeda", .tipoDoc = 11, .codigo = QStringLiteral("E7"), .ePreco = 10.0, .eD1 = 0.0,
         .eD2 = 0.0},
        {.nome = "compra na mesma moeda", .tipoDoc = 11, .codigo = QStringLiteral("E7"), .moeda = 2, .cambio = 200.482,
         .ePreco = 2004.82, .eD1 = 0.0, .eD2 = 0.0},
        {.nome = "compra pelo preço de custo", .tipoDoc = 32, .codigo = QStringLiteral("C3"), .ePreco = 7.5, .eD1 = 0.0,
         .eD2 = 0.0},
        {.nome = "nunca comprado", .tipoDoc = 11, .codigo = QStringLiteral("D4"), .ePreco = 0.0, .eD1 = 0.0, .eD2 = 0.0},
        // The last price is net: shown with VAT (and not 5).
        {.nome = "compra em documento com IVA", .tipoDoc = 11, .comIva = true, .ePreco = 6.15},
        {.nome = "abertura: sem preço", .tipoDoc = 23, .ePreco = 0.0},
        {.nome = "venda: comissão e último custo", .tipoDoc = 1, .ePreco = 10.0, .eComissao = 3.0, .eCusto = 6.0},
        {.nome = "saída", .tipoDoc = 22, .ePreco = 10.0, .eComissao = 3.0, .eCusto = 6.0},
        // The article's own prices at the document's rate: 10 at 1,1 (11 with VAT at 23 %).
        {.nome = "venda noutra moeda", .tipoDoc = 1, .moeda = 2, .cambio = 1.1, .ePreco = 11.0, .eComissao = 3.0,
         .eCusto = 6.0},
        {.nome = "venda noutra moeda com IVA", .tipoDoc = 1, .moeda = 2, .cambio = 1.1, .comIva = true, .ePreco = 13.53,
         .eComissao = 3.0, .eCusto = 6.0},
        {.nome = "compra pelo preço de custo noutra moeda", .tipoDoc = 32, .codigo = QStringLiteral("C3"), .moeda = 2,
         .cambio = 1.1, .ePreco = 8.25, .eD1 = 0.0, .eD2 = 0.0},
        {.nome = "venda: custo até à data", .tipoDoc = 1, .data = QDate(2024, 1, 31), .ePreco = 10.0, .eComissao = 3.0,
         .eCusto = 5.0},
    };
    return casos;
}

// ---- The third party's special conditions ----------------------------------------------------------

struct CasoCondicao {
    // One sale line for a third party. Kind and code identify the party together: customer 5 and
    // supplier 5 get different prices for the same article.
    const char* nome;
    QString codigo = QStringLiteral("A1");
    QString tipoTer = QStringLiteral("CLI");
    int codTer = 5;
    bool comIva = false;
    // Plain numbers, so this table cannot expect an empty cell, and a value left out of a case
    // would be 0.
    double ePreco, eD1, eD2;
    // Any value other than 1 also makes the slot switch to currency 2. It is declared after the
    // expected values, so it comes last in a case.
    double cambio = 1;
};

// The amount off is taken after VAT is added but is converted with the price: 20 x 1.23 - 1.5 =
// 23.1, while (20 - 1.5) x 1.1 = 20.35. A level that does not exist gives a discount of 0, not the
// article's 5. A special price of 0 counts as none, so H1 comes out at 6.
const QList<CasoCondicao>& casosCondicao()
{
    static const QList<CasoCondicao> casos{
        // D4 (10 %) from the article's row, C3 (1.50 off) from the family's, the special price 20.
        {.nome = "artigo, família e terceiro", .ePreco = 18.5, .eD1 = 10, .eD2 = 2},
        // The same in a document at 1,1: 18,50 becomes 20,35.
        {.nome = "noutra moeda", .ePreco = 20.35, .eD1 = 10, .eD2 = 2, .cambio = 1.1},
        {.nome = "preço especial em documento com IVA", .comIva = true, .ePreco = 23.1, .eD1 = 10, .eD2 = 2},
        {.nome = "família e terceiro", .codigo = QStringLiteral("F8"), .ePreco = 2.5, .eD1 = 3, .eD2 = 1},
        {.nome = "só o terceiro", .codigo = QStringLiteral("G9"), .ePreco = 1, .eD1 = 3, .eD2 = 4},
        {.nome = "preço especial 0", .codigo = QStringLiteral("H1"), .ePreco = 6, .eD1 = 3, .eD2 = 4},
        {.nome = "nível inexistente", .codTer = 6, .ePreco = 10, .eD1 = 0, .eD2 = 2},
        {.nome = "fornecedor com o mesmo código", .tipoTer = QStringLiteral("FOR"), .ePreco = 99, .eD1 = 10, .eD2 = 2},
        {.nome = "cliente sem condições", .codTer = 8, .ePreco = 10, .eD1 = 5, .eD2 = 2},
        {.nome = "sem terceiro", .codTer = 0, .ePreco = 10, .eD1 = 5, .eD2 = 2},
    };
    return casos;
}

// Rows of every case on every kind, the kinds one after the other.
template <typename Caso>
void linhasCasos(const QList<Caso>& casos)
{
    // The row carries an index instead of the case itself, so the case structs need no
    // registration as Qt meta types. With the kinds in the outer loop, Empresas rebuilds its
    // company once per kind; swapping the loops would rebuild it on nearly every row.
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("caso");
    for (const QString& tipo : testsupport::tiposBD())
        for (int i = 0; i < casos.size(); ++i)
            QTest::newRow(qPrintable(tipo + QStringLiteral(": ") + QString::fromUtf8(casos.at(i).nome))) << tipo << i;
}

} // namespace

// Qt Test calls the function with the suffix _data before the slot of the same name, then runs the
// slot once per row on this same object, which is why a company in m_empresas survives between
// rows.
class TstPreenchimentoLinha : public QObject {
    Q_OBJECT
private slots:
    // Sets the default locale for the whole process, so conversions that use it do not depend on
    // the machine running the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Portugal)); }
    // Closes the last company as soon as the slots are done, without waiting for the suite object
    // to be destroyed.
    void cleanupTestCase() { m_empresas.fecha(); }

    void artigo_data() { linhasCasos(casosArtigo()); }
    void artigo()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        // Stands before the call to m_empresas.de, which would otherwise open a company of a kind
        // not yet checked.
        OVINTRA_REQUER_TIPO(tipo);
        const CasoArtigo& k = casosArtigo().at(caso);
        QSqlDatabase db = m_empresas.de(tipo);
        ContextoLinha c = contexto(k.tipoDoc);
        // The context is completed before the call because preenche receives it whole; the third
        // party stays at code 0, so no special conditions mix with the article's own values.
        c.iNivelPreco = k.nivel;
        c.bIsentoIVA = k.isento;
        c.bPrecoComIva = k.comIva;
        c.dblRetencao = k.retencao;
        c.dData = k.data;
        const ResultadoDe<LinhaPreenchida> r =
            preenche(db, c, digitada(k.codigo, k.descricao, k.quantidade, k.precoDigitado), k.coluna, k.verifica);
        switch (k.recusa) {
        case Recusa::Nenhuma: OVINTRA_VERIFICA(r); break;
        case Recusa::Desactivado: OVINTRA_RECUSA(r, textoArtigoDesactivado()); break;
        case Recusa::Conferido: OVINTRA_RECUSA(r, textoArtigoConferido()); break;
        // The message for an unknown code quotes what was typed, for example ZZ, so the expected
        // text is built from the input.
        case Recusa::NaoExiste: OVINTRA_RECUSA(r, textoArtigoInexistente(k.codigo)); break;
        }
        // Read after a refusal too: a refused result still carries a line, whose cells are
        // compared below. The flag separates an unknown code from the other refusals, which also
        // empty the code.
        QCOMPARE(r->bCodigoInexistente, k.recusa == Recusa::NaoExiste);
        const LinhaMovimento& l = r->linha;
        comparaCelula(l, ColCodigo, k.eCodigo, "código");
        comparaCelula(l, ColDescricao, k.eDescricao, "descrição");
        // Compared with the input, since filling must not change the quantity.
        comparaCelula(l, ColQuantidade, k.quantidade, "quantidade");
        comparaCelula(l, ColPreco, k.ePreco, "preço");
        comparaCelula(l, ColIva, k.eIva, "IVA");
        comparaCelula(l, ColDesconto1, k.eD1, "desconto 1");
        comparaCelula(l, ColDesconto2, k.eD2, "desconto 2");
        comparaCelula(l, ColRetencao, k.eRet, "retenção");
        comparaCelula(l, ColValor, k.eValor, "valor");
    }

    void precoPorTipo_data() { linhasCasos(casosTipo()); }
    void precoPorTipo()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const CasoTipo& k = casosTipo().at(caso);
        QSqlDatabase db = m_empresas.de(tipo);
        ContextoLinha c = contexto(k.tipoDoc);
        c.dData = k.data;
        c.iMoeda = k.moeda;
        c.vCambio = k.cambio;
        c.bPrecoComIva = k.comIva;
        // One unit and no typed price, so the price cell can come only from the article and the
        // document's kind.
        const ResultadoDe<LinhaPreenchida> r = preenche(db, c, digitada(k.codigo, {}, 1.0), ColCodigo, true);
        OVINTRA_VERIFICA(r);
        comparaCelula(r->linha, ColPreco, k.ePreco, "preço");
        comparaCelula(r->linha, ColDesconto1, k.eD1, "desconto 1");
        comparaCelula(r->linha, ColDesconto2, k.eD2, "desconto 2");
        comparaCelula(r->linha, ColComissao, k.eComissao, "comissão");
        comparaCelula(r->linha, ColCusto, k.eCusto, "custo");
    }

    void condicoes_data() { linhasCasos(casosCondicao()); }
    void condicoes()
    {
        QFETCH(QString, tipo);
        QFETCH(int, caso);
        OVINTRA_REQUER_TIPO(tipo);
        const CasoCondicao& k = casosCondicao().at(caso);
        QSqlDatabase db = m_empresas.de(tipo);
        ContextoLinha c = contexto(1, k.tipoTer, k.codTer);
        c.bPrecoComIva = k.comIva;
        // Currency and rate move together. The exact comparison is sound because the value is a
        // literal from the table, not a computed one.
        if (k.cambio != 1) {
            c.iMoeda = 2;
            c.vCambio = k.cambio;
        }
        const ResultadoDe<LinhaPreenchida> r = preenche(db, c, digitada(k.codigo, {}, 1.0), ColCodigo, true);
        OVINTRA_VERIFICA(r);
        comparaCelula(r->linha, ColPreco, k.ePreco, "preço");
        comparaCelula(r->linha, ColDesconto1, k.eD1, "desconto 1");
        comparaCelula(r->linha, ColDesconto2, k.eD2, "desconto 2");
    }

    // The third party's rows as read, and a special price kept in hundredths.
    void condicoesLidas_data() { testsupport::linhasTiposBD(); }
    void condicoesLidas()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.de(tipo);
        // Customer 5, family 7, article A1: the first level comes from the article's row, the
        // second from the family's, and the special price is 20.
        Terceiros::PedidoCondicoes p{QStringLiteral("CLI"), 5, 7, QStringLiteral("A1")};
        ResultadoDe<Terceiros::CondicoesEspeciais> c = Terceiros::leCondicoesEspeciais(db, p);
        OVINTRA_VERIFICA(c);
        QCOMPARE(*c, (Terceiros::CondicoesEspeciais{{QStringLiteral("D4"), QStringLiteral("C3")}, 20}));
        // Another family: the third party's own second level.
        p.lFamilia = 8;
        c = Terceiros::leCondicoesEspeciais(db, p);
        OVINTRA_VERIFICA(c);
        // Changing the family replaces the second level alone, C3 by B2; the article's D4 and the
        // price 20 stay, so each level is resolved separately.
        QCOMPARE(*c, (Terceiros::CondicoesEspeciais{{QStringLiteral("D4"), QStringLiteral("B2")}, 20}));
        // Assigning a whole new request also puts the fields not listed back to their defaults,
        // among them the flag for hundredths set further down.
        p = {QStringLiteral("CLI"), 7, 0, QStringLiteral("A1")};
        c = Terceiros::leCondicoesEspeciais(db, p);
        OVINTRA_VERIFICA(c);
        QCOMPARE(c->dblPrecoEspecial, 1250.0);
        p.bPrecoCentesimos = true;
        c = Terceiros::leCondicoesEspeciais(db, p);
        OVINTRA_VERIFICA(c);
        // Same row as before, now divided by 100: 1250 becomes 12.5. The stored value is not
        // touched, the flag changes how it is read.
        QCOMPARE(c->dblPrecoEspecial, 12.5);
        const auto n = Terceiros::leNivelDesconto(db, QStringLiteral("C3"));
        OVINTRA_VERIFICA(n);
        // Two layers are unwrapped: the result of the query and the optional level inside it. C3
        // is the level that takes 1.5 off the price.
        QCOMPARE(**n, (Terceiros::NivelDesconto{true, 1.5}));
        const auto z = Terceiros::leNivelDesconto(db, QStringLiteral("Z9"));
        OVINTRA_VERIFICA(z);
        // An unknown level is a successful read with an empty optional, not a failure. The case
        // with a missing level in condicoes relies on this to end with a discount of 0.
        QVERIFY(!*z);
    }

    // A code that is neither an article nor a barcode goes to the composite-code routine; the
    // article it makes fills the line as any other, its price shown with VAT where prices
    // include it.
    void artigoDinamico_data() { testsupport::linhasTiposBD(); }
    void artigoDinamico()
    {
        QFETCH(QString, tipo);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.de(tipo);
        QStringList pedidos;
        // Stands in for the composite-code routine and records the codes it is asked for, so the
        // test can check when it is called as well as what comes back.
        const ArtigoDinamico dinamico = [&](const QString& codigo) -> ResultadoDe<std::optional<ArtigoLinha>> {
            pedidos << codigo;
            if (codigo.compare(QStringLiteral("q10003g"), Qt::CaseInsensitive) != 0)
                return std::optional<ArtigoLinha>();
            ArtigoLinha a;
            a.sCodigo = QStringLiteral("Q10003G");
            a.sNome = QStringLiteral("Base Azul Grande");
            // Net prices, one per level. With none chosen the first applies, and the document with
            // VAT shows 13.5 x 1.23 = 16.605.
            a.dblPrecos = {13.5, 12.5, 11.5};
            a.dblIva = 23;
            return std::optional<ArtigoLinha>(a);
        };
        ContextoLinha c = contexto(1);
        c.bPrecoComIva = true;
        ResultadoDe<LinhaPreenchida> r = preenche(db, c, digitada(QStringLiteral("q10003g "), {}, 2.0), ColCodigo, true, dinamico);
        OVINTRA_VERIFICA(r);
        // One request, with the trailing space removed but the case as typed. The capitals in the
        // code cell come from the article returned.
        QCOMPARE(pedidos, QStringList{QStringLiteral("q10003g")});
        comparaCelula(r->linha, ColCodigo, QStringLiteral("Q10003G"), "código");
        comparaCelula(r->linha, ColDescricao, QStringLiteral("Base Azul Grande"), "descrição");
        comparaCelula(r->linha, ColPreco, 16.605, "preço");
        comparaCelula(r->linha, ColIva, 23.0, "IVA");
        // A code the routine cannot resolve, and no routine at all: the code does not exist.
        r = preenche(db, c, digitada(QStringLiteral("Q1"), {}, 2.0), ColCodigo, true, dinamico);
        OVINTRA_RECUSA(r, textoArtigoInexistente(QStringLiteral("Q1")));
        r = preenche(db, c, digitada(QStringLiteral("q10003g"), {}, 2.0), ColCodigo, true);
        OVINTRA_RECUSA(r, textoArtigoInexistente(QStringLiteral("q10003g")));
        // Looked up by description, a code is never composed.
        pedidos.clear();
        // The list was cleared first because the lookup of Q1 had added to it. An unknown
        // description is no refusal, so the result is valid and the empty list proves the routine
        // was not called.
        r = preenche(db, c, digitada({}, QStringLiteral("Nada"), 2.0), ColDescricao, false, dinamico);
        OVINTRA_VERIFICA(r);
        QVERIFY(pedidos.isEmpty());
    }

    // The price choice: an article's rate added in a document with VAT; prices that include a
    // rate taken back to net in both kinds of document, Null levels left out; the stored prices
    // for an exempt third party; nothing for a code without article.
    void precosEscolha_data()
    {
        // Column order must match the order of the values streamed into the rows below.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("codigo");
        QTest::addColumn<bool>("isento");
        QTest::addColumn<bool>("comIva");
        QTest::addColumn<QList<double>>("precos");
        for (const QString& t : testsupport::tiposBD()) {
            QTest::addRow("%s sem IVA", qPrintable(t)) << t << QStringLiteral("A1") << false << false << QList<double>{10, 9, 8};
            // A1 is stored net: 10, 9 and 8 times 1.23 give 12.3, 11.07 and 9.84.
            QTest::addRow("%s com IVA", qPrintable(t)) << t << QStringLiteral("A1") << false << true << QList<double>{12.3, 11.07, 9.84};
            QTest::addRow("%s incluido sem IVA", qPrintable(t)) << t << QStringLiteral("B2") << false << false << QList<double>{10};
            // Unlike a filled line, which shows B2 at 12.3 in such a document, the choice gives
            // 12.3 / 1.23 = 10. One value is expected because the empty levels are dropped, not
            // returned as 0.
            QTest::addRow("%s incluido com IVA", qPrintable(t)) << t << QStringLiteral("B2") << false << true << QList<double>{10};
            // Exemption outweighs the VAT mode: the stored 12.3 comes back unchanged.
            QTest::addRow("%s isento", qPrintable(t)) << t << QStringLiteral("B2") << true << true << QList<double>{12.3};
            // An unknown code gives an empty list in a successful result, not a refusal.
            QTest::addRow("%s sem artigo", qPrintable(t)) << t << QStringLiteral("P9") << false << true << QList<double>{};
        }
    }
    void precosEscolha()
    {
        QFETCH(QString, tipo);
        QFETCH(QString, codigo);
        QFETCH(bool, isento);
        QFETCH(bool, comIva);
        QFETCH(QList<double>, precos);
        OVINTRA_REQUER_TIPO(tipo);
        // The qualification is needed: inside the class the plain name means this slot, which
        // hides the function.
        const ResultadoDe<QList<double>> r = Movimentos::precosEscolha(m_empresas.de(tipo), codigo, isento, comIva);
        OVINTRA_VERIFICA(r);
        QCOMPARE(*r, precos);
    }

    // A sale to customer 5 filled from the articles and totalled with a global discount of 5 %,
    // in euros and in escudos (no decimals).
    void documento_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<int>("moeda");
        QTest::addColumn<int>("decimais");
        QTest::addColumn<QList<double>>("esperado");   // lines' discounts, global, base, VAT, total, merchandise
        for (const QString& tipo : testsupport::tiposBD()) {
            // Merchandise is 3 x 18.5 + 7 x 2.5 + 2 x 1 = 75, at the prices customer 5 gets in
            // condicoes. Then 75 - 7.39 - 3.38 = 64.23, and 64.23 + 14.6 = 78.83.
            QTest::newRow(qPrintable(tipo + QStringLiteral(": euros")))
                << tipo << 1 << 2 << QList<double>{7.39, 3.38, 64.23, 14.6, 78.83, 75};
            // The same sums in whole units: 75 - 8 - 3 = 64 and 64 + 14 = 78. The amounts are
            // rounded before they are added, so the total is not simply 78.83 rounded.
            QTest::newRow(qPrintable(tipo + QStringLiteral(": escudos")))
                << tipo << 2 << 0 << QList<double>{8, 3, 64, 14, 78, 75};
        }
    }
    void documento()
    {
        QFETCH(QString, tipo);
        QFETCH(int, moeda);
        QFETCH(int, decimais);
        QFETCH(QList<double>, esperado);
        OVINTRA_REQUER_TIPO(tipo);
        QSqlDatabase db = m_empresas.de(tipo);
        ContextoLinha c = contexto(1, QStringLiteral("CLI"), 5);
        // The rate stays at 1 even for currency 2, so both rows start from the same prices and
        // differ by the rounding alone.
        c.iMoeda = moeda;
        c.iDecimais = decimais;
        ModeloLinhas m;
        // The model gets the same number of decimals as the context, so lines are filled and
        // totalled with one rounding.
        m.defineDecimais(decimais);
        const QList<std::pair<QString, double>> linhas{
            {QStringLiteral("A1"), 3}, {QStringLiteral("F8"), 7}, {QStringLiteral("G9"), 2}};
        std::vector<LinhaMovimento> v;
        for (const auto& [codigo, quantidade] : linhas) {
            const ResultadoDe<LinhaPreenchida> r = preenche(db, c, digitada(codigo, {}, quantidade), ColCodigo, true);
            OVINTRA_VERIFICA(r);
            v.push_back(r->linha);
        }
        // The lines are collected first and handed over in one go, in the order they were filled.
        m.defineLinhas(std::move(v));
        // The 5 is the global discount in percent, applied after the line discounts: 5 % of 75 -
        // 7.39 = 67.61 gives 3.38.
        const TotaisDocumento t = CalculaValorTotal(m, 5, 0);
        QCOMPARE(t.dblDescontoLinhas, esperado.at(0));
        QCOMPARE(t.dblDescontoGlobal, esperado.at(1));
        QCOMPARE(t.dblTotalIncidencia, esperado.at(2));
        QCOMPARE(t.dblTotalIVA, esperado.at(3));
        QCOMPARE(t.dblTotalDocumento, esperado.at(4));
        QCOMPARE(t.dblTotalMercadoria, esperado.at(5));
        // The lines carry two VAT rates, so the total VAT is not one rate on the whole base. The
        // test fixes the order of the bands, 23 before 13.
        QCOMPARE(t.escaloes[0].dblTaxa, 23.0);
        QCOMPARE(t.escaloes[1].dblTaxa, 13.0);
    }

private:
    // Shared by the slots; a new slot that needs to write data should use a company of its own.
    Empresas m_empresas;
};

OVINTRA_SUITE_SEM_JANELAS(TstPreenchimentoLinha)

} // namespace tst_preenchimentolinha
#include "tst_preenchimentolinha.moc"
