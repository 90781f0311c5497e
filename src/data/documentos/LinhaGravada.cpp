/*
 * Stores document lines in vrellinstk through multi-row INSERT statements, driven by one table
 * that pairs the fields of LinhaGravada with their columns. The fields a line has set become a bit
 * mask; the mask yields the column names, and the values are gathered by walking the same table,
 * so names and values match by position. insereLinhasGravadas fills, checks and runs the lines
 * batch by batch, while colunasEValores gives the same pairing for one line without touching the
 * database.
 */
#include "data/documentos/LinhaGravada.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ModBD.h"
#include "data/Preparadas.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <utility>

namespace Movimentos {

namespace {

// Each field with its column, in the order of the declaration.
struct Coluna {
    LinhaGravada::Valor LinhaGravada::*campo;
    const char* nome;
};

// The position here is both the field's bit in the masks and its place in the column lists. The
// masks are quint32 and the full mask is built by shifting 1 by the table's size, so 31 entries is
// the most this arithmetic holds: a 32nd would shift by the whole width, which C++ leaves
// undefined.
constexpr std::array<Coluna, 31> kColunas{{
    {&LinhaGravada::cabecalho, "CAB_NUMERO"},
    {&LinhaGravada::linha, "CAB_LINHA"},
    {&LinhaGravada::data, "DATA_DOC_LS"},
    {&LinhaGravada::armazem, "ARMAZEM_LS"},
    {&LinhaGravada::tipoDoc, "TIPO_DOC_LS"},
    {&LinhaGravada::numero, "NRDOC_LS"},
    {&LinhaGravada::tipoTer, "TIPTER_LS"},
    {&LinhaGravada::terceiro, "NRCLI_LS"},
    {&LinhaGravada::linhaDoc, "LINHA_DOC_LS"},
    {&LinhaGravada::artigo, "CODART_LS"},
    {&LinhaGravada::docPago, "DOCPAGO_LS"},
    {&LinhaGravada::docPagoNumero, "DOCPAGONUM_LS"},
    {&LinhaGravada::docPagoData, "DOCPAGODAT_LS"},
    {&LinhaGravada::docPagoValor, "DOCPAGOVP_LS"},
    {&LinhaGravada::designacao, "DESIGNACAO_LS"},
    {&LinhaGravada::quantidade, "QUANTIDADE_LS"},
    {&LinhaGravada::medida1, "MEDIDA1_LS"},
    {&LinhaGravada::medida2, "MEDIDA2_LS"},
    {&LinhaGravada::preco, "PRECO_LS"},
    {&LinhaGravada::iva, "IVA_LS"},
    {&LinhaGravada::desc1, "DESC1_LS"},
    {&LinhaGravada::desc2, "DESC2_LS"},
    {&LinhaGravada::comissao, "COMV_LS"},
    {&LinhaGravada::encomenda, "Encom_LS"},
    {&LinhaGravada::encomendaTipo, "Encomt_ls"},
    {&LinhaGravada::serie, "nserie"},
    {&LinhaGravada::retencao, "Ret"},
    {&LinhaGravada::cor, "Cor"},
    {&LinhaGravada::tamanho, "Tamanho"},
    {&LinhaGravada::custo, "Custo"},
    {&LinhaGravada::motivoIsencao, Esquema::kMotivoIsencaoLinha},
}};

// A field added to the struct without an entry above changes the size and stops the build. A field
// listed twice in place of another would still pass, since sizes alone are compared.
static_assert(sizeof(LinhaGravada) == kColunas.size() * sizeof(LinhaGravada::Valor),
              "every field of the line has its column");

// Lines per statement: well within SQL Server's 2100 parameters.
constexpr int kLinhasPorInsercao = 50;

// The fields a line gives, one bit each in the order of kColunas.
quint32 dados(const LinhaGravada& l)
{
    quint32 m = 0;
    // A field given as Null still sets its bit, because the optional holds a QVariant;
    // std::nullopt alone leaves it clear. A line straight from doDocumento has the first nine
    // fields, bits 0 to 8, so its mask is 511.
    for (std::size_t k = 0; k < kColunas.size(); ++k)
        if ((l.*kColunas[k].campo).has_value())
            m |= quint32(1) << k;
    return m;
}

QStringList colunasDe(quint32 dados)
{
    QStringList c;
    for (std::size_t k = 0; k < kColunas.size(); ++k)
        if (dados & (quint32(1) << k))
            c << QLatin1String(kColunas[k].nome);
    return c;
}

// The values the line gives, moved out of it.
void acrescenta(LinhaGravada& l, QVariantList& valores)
{
    // Same walk as colunasDe, so the n-th value appended belongs to the n-th column. The line's
    // values are moved from and must not be read afterwards.
    for (const Coluna& c : kColunas)
        if (LinhaGravada::Valor& v = l.*c.campo; v.has_value())
            valores << std::move(*v);
}

} // namespace

LinhaGravada LinhaGravada::doDocumento(const QVariant& chave, const QVariant& nLinha, const QVariant& dData,
                                       const QVariant& iArmazem, const QVariant& iTipoDoc, const QVariant& sNumero,
                                       const QVariant& sTipoTer, const QVariant& lCodTer)
{
    LinhaGravada l;
    l.cabecalho = chave;
    l.linha = nLinha;
    l.data = dData;
    l.armazem = iArmazem;
    l.tipoDoc = iTipoDoc;
    l.numero = sNumero;
    l.tipoTer = sTipoTer;
    l.terceiro = lCodTer;
    l.linhaDoc = nLinha;
    return l;
}

const QStringList& colunasLinhaGravada()
{
    // Shifting 1 by 31 and taking 1 away sets bits 0 to 30, one for each column. The list is built
    // on the first call and shared from then on.
    static const QStringList c = colunasDe((quint32(1) << kColunas.size()) - 1);
    return c;
}

void colunasEValores(const LinhaGravada& l, QStringList& colunas, QVariantList& valores, QStringList* naoDadas)
{
    const quint32 d = dados(l);
    colunas = colunasDe(d);
    // The complement also sets bit 31, which has no column; the mask clears it.
    if (naoDadas)
        *naoDadas = colunasDe(~d & ((quint32(1) << kColunas.size()) - 1));
    valores.clear();
    valores.reserve(colunas.size());
    for (const Coluna& c : kColunas)
        if (const LinhaGravada::Valor& v = l.*c.campo; v.has_value())
            valores << *v;
}

Resultado insereLinhasGravadas(QSqlDatabase& db, std::size_t nLinhas,
                               const std::function<void(std::size_t, LinhaGravada&)>& preenche)
{
    static const QHash<QString, QString> rotulos{{QStringLiteral("DESIGNACAO_LS"), QString::fromUtf8("Descrição")}};
    static const QString tabela = QStringLiteral("vrellinstk");
    QStringList colunas;
    quint32 dadosPrimeira = 0;
    QString sql;
    int linhasSql = 0;
    // With all 31 columns given, 50 lines come to 1550 values in one statement.
    const int porInsercao = Dialecto::linhasPorInsercao(Dialecto::tipoDe(db), kLinhasPorInsercao);
    std::size_t i = 0;
    while (i < nLinhas) {
        const int n = int(std::min<std::size_t>(std::size_t(porInsercao), nLinhas - i));
        QVariantList valores;
        if (i > 0)
            valores.reserve(qsizetype(n) * colunas.size());
        for (int k = 0; k < n; ++k, ++i) {
            LinhaGravada l;
            preenche(i, l);
            const quint32 d = dados(l);
            if (i == 0) {
                dadosPrimeira = d;
                colunas = colunasDe(d);
                valores.reserve(qsizetype(n) * colunas.size());
            } else if (d != dadosPrimeira) {
                // Batches already run in this call are not undone here, nor on the failures below:
                // taking them back rests with the caller's transaction.
                return Resultado::falha(QString::fromUtf8("As linhas de um documento não dão as mesmas colunas."));
            }
            // Marks where this line's values begin, so that the check sees this line and not the
            // whole batch gathered so far.
            const qsizetype inicio = valores.size();
            acrescenta(l, valores);
            // Every text of the line within its column, before the statement.
            if (Resultado t = Validacao::linha(tabela, colunas, valores.mid(inicio), rotulos); !t)
                return t;
        }
        // The text depends on the number of lines alone once the columns are fixed. With 50 lines
        // a batch, 120 lines go as 50, 50 and 20, and the text is built twice.
        if (n != linhasSql) {
            sql = Dialecto::insercaoMultipla(tabela, colunas, n);
            linhasSql = n;
        }
        ModBD::Preparada p(db, sql, valores);
        if (!p.ok())
            return ModBD::falhaDe(p.q(), db);
    }
    return {};
}

} // namespace Movimentos
