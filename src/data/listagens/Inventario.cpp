/*
 * Values the stock of the chosen articles at a date and prepares it as a printable report.
 * relatorioInventario resolves the currency and period, lays out the sections and returns them
 * with a block source. Rows reach that source through linhasInventario, which words the statement,
 * FoldInventario, which carries one article's quantity and valuation from line to line, and
 * LeitorInventario, which merges lines into printed rows. The fold and the merge work on
 * neighbouring lines, so both depend on the statement keeping an article's lines together. A
 * formatting hook then fills the average unit values and hides unwanted rows.
 */
#include "data/listagens/Inventario.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/artigos/PosicaoStock.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/Listagem.h"
#include "platform/relatorios/Construtores.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>
#include <memory>

namespace Listagens {

QString textoInventario(const FiltroInventario& f)
{
    // Indexed by the enumerator's value, so the order must follow ValorizacaoInventario: index 1
    // is last cost, for example. The clamp below keeps a value outside 0 to 3 within the table.
    static const char* const metodos[] = {"preço de custo médio.", "último custo.", "preço de custo fixo.",
                                          "Preço venda a publico"};
    const QString periodo = (f.mensal ? QStringLiteral("mensal á data ") : QStringLiteral("acumulado á data "))
                            + ModMain::TextoData(f.data);
    return QStringLiteral("Inventário ") + periodo + QStringLiteral(" com valorização ao ")
           + QString::fromUtf8(metodos[std::clamp(int(f.valorizacao), 0, 3)]);
}

LegendasValorizacao legendasValorizacao(ValorizacaoInventario v)
{
    switch (v) {
    case ValorizacaoInventario::UltimoCusto: return {QStringLiteral("Último custo"), QStringLiteral("Val Ext. Últ. custo")};
    case ValorizacaoInventario::CustoFixo: return {QStringLiteral("P. C. F."), QStringLiteral("Val Ext. P. C. F.")};
    case ValorizacaoInventario::Pvp1: return {QStringLiteral("P.V.P."), QStringLiteral("Valor total PVP")};
    // Average cost lands here, as does any value without a case of its own.
    default: return {QStringLiteral("Preço Custo M."), QStringLiteral("Val Ext. PCM")};
    }
}

QString textoArmazem(const FiltroInventario& f)
{
    const QString nome = f.armazem == kTodosArmazensInventario ? QStringLiteral("Todos") : f.nomeArmazem;
    return QLatin1Char('(') + (nome.isEmpty() ? QStringLiteral("Todos") : nome) + QLatin1Char(')');
}

ResultadoDe<QStringList> nomesArtigosIniciados(QSqlDatabase db, const QString& texto)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The pattern is bound as a value, and the escape clause has to accompany it for escapes
    // inside the pattern to be understood. ART_COD settles the order of articles that share a
    // name.
    if (!ModBD::correNomeado(q,
                                QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_NOME LIKE :padrao")
                                    + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ART_NOME, ART_COD"),
                                {{QStringLiteral("padrao"), Dialecto::padraoLike(texto)}}))
        return ModBD::falhaDe(q, db);
    QStringList nomes;
    while (q.next())
        nomes << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // next() returns false both at the end and on a failure; without this check a list cut short
    // would pass as complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return nomes;
}

// ---- The valuation ---------------------------------------------------------------------------

using namespace Relatorios;

namespace {

// The columns the statement returns, in order.
enum ColunaInv {
    // Positions in the select list that linhasInventario writes in pl.colunas. A column added,
    // removed or moved there has to change here too, or the fold reads the wrong values without
    // any error.
    IArmS, IArm2, IData, ICod, INome, IPrc1, IPrcf, IStkMin, IStkRep, IQtd, IPreco, ICambio, ITerceiro, IFamilia,
    ITipo, IValStk, IPrmStk, IQtdStk, IDesc1, IDesc2, IAbrv, INrDoc, IUnidade, IGrupo, ISerie
};

// The columns of the rows the fold hands to the report.
const QStringList& colunasInventario()
{
    // Names are matched by position with the list that FoldInventario::aplica returns, 21 values
    // in all. The report's fields and groups refer to the rows by these names.
    static const QStringList c = {
        QStringLiteral("DATA_DOC_LS"), QStringLiteral("DOC_ABRV"),    QStringLiteral("NRDOC_LS"),
        QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("CODART_LS"), QStringLiteral("ART_NOME"),
        QStringLiteral("ART_UNIDADE"), QStringLiteral("ART_FAMILIA"), QStringLiteral("nomegf"),
        QStringLiteral("CODART_LSXX"), QStringLiteral("ART_STKMIN"),  QStringLiteral("ART_STKREP"),
        QStringLiteral("QUANT1"),      QStringLiteral("QUANT2"),      QStringLiteral("QUANT3"),
        QStringLiteral("ARTQTD"),      QStringLiteral("ARTUNIT"),     QStringLiteral("ARTVALOR"),
        QStringLiteral("VALART"),      QStringLiteral("MOEDA"),       QStringLiteral("nserie")};
    return c;
}
// Positions in colunasInventario of the values that LeitorInventario touches: OChave = 9 is
// CODART_LSXX and OValArt = 18 is VALART. They must move together with that list.
enum ColunaSaida { OChave = 9, OQuant1 = 12, OQuant3 = 14, OQtdArt = 15, OUnitArt = 16, OValorArt = 17, OValArt = 18,
                   OSerie = 20 };

// Trims and upper-cases a code so that "a " compares equal to "A"; null becomes an empty text,
// which matches none of the codes tested in aplica.
QString textoInv(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed().toUpper(); }

QVariant dataInv(const QVariant& v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.typeId() == QMetaType::QString) {
        // A date may arrive as text; the first ten characters are its ISO date, so a time after
        // them is dropped. Text that is not a date gives a null value instead of an invalid date.
        const QDate d = QDate::fromString(v.toString().left(10), Qt::ISODate);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    return QVariant(v.toDate());
}

// The running state of the article being read and the rule of each line.
class FoldInventario {
public:
    FoldInventario(const FiltroInventario& f, const MoedaListagem& m)
        : m_metodo(f.valorizacao)
        , m_armazem(f.armazem)
        , m_cambio(m.cambio)
        , m_casas(m.casas)
        , m_moeda(m.nome)
    {
    }

    // The article key of a line of the statement.
    static QString chave(const QVariantList& v) { return v[ICod].toString().trimmed().toUpper(); }

    // Takes one line of the statement and returns one output row, updating the article's state on
    // the way. Lines must come in order, because the average and last cost of a row depend on
    // those before it. QUANT1 to QUANT3 describe the line itself, while ARTQTD, ARTUNIT and
    // ARTVALOR describe the article up to this line.
    QVariantList aplica(const QVariantList& v)
    {
        const QString k = chave(v);
        // A new key starts the article from zero, so an article whose lines came back later would
        // lose what it had added up. m_primeira marks the first line, whose key could equal the
        // empty initial m_artigo.
        if (k != m_artigo || m_primeira) {
            m_artigo = k;
            m_primeira = false;
            m_quantidade = 0;
            m_soma = 0;
            m_medio = 0;
            m_ultimo = 0;
        }
        // An empty discount counts 0; both apply one after the other, unrounded.
        double preco = 0;
        // A null price counts as 0. With a price of 100 and discounts of 10 and 5, p1 is 90 and
        // the result 85.5, not the 85 that adding the discounts would give.
        if (!v[IPreco].isNull()) {
            const double p0 = Dinheiro::valorGuardado(v[IPreco]);
            const double p1 = p0 - Dinheiro::valorGuardado(v[IDesc1]) * (p0 / 100);
            preco = p1 - Dinheiro::valorGuardado(v[IDesc2]) * (p1 / 100);
        }
        const double q = Dinheiro::valorGuardado(v[IQtd]);
        const QString tipo = textoInv(v[ITipo]);
        // q is the quantity as stored on the line; q1 is what it contributes to the stock of the
        // chosen warehouse, given the document's type and effect and its two warehouses.
        const double q1 = quantidadeInventario(tipo, textoInv(v[IQtdStk]), q, qint32(Dinheiro::valorGuardado(v[IArmS])),
                                               qint32(Dinheiro::valorGuardado(v[IArm2])), m_armazem);
        // A document without a rate is in the base currency.
        const auto converte = [&](double x) {
            return *Dinheiro::converte(x, v[ICambio], Dinheiro::SemCambio::ContaUm, m_casas, m_cambio);
        };
        const double convertido = converte(preco);
        double q2 = 0;
        switch (m_metodo) {
        case ValorizacaoInventario::CustoMedio:
            // Lines whose document is marked "A" here recompute the weighted average; the others
            // keep it and are valued at it. With 10 units held at 2.00 and a line of 5 at 3.50 in
            // the same currency, (17.5 + 20) / 15 gives 2.5.
            if (textoInv(v[IPrmStk]) == QLatin1String("A")) {
                const double antes = m_medio * m_quantidade;
                // The line's value is converted as a whole, after multiplying by the quantity, so
                // rounding strikes once and not per unit.
                const double valorLinha = converte(preco * q);
                const double n = ModMain::ArredondaValor(q + m_quantidade, 3);
                // A total quantity of zero or less has no meaningful average and would divide by
                // zero or turn the sign, so the average restarts at 0. Rounding n first makes a
                // tiny floating-point remainder count as zero.
                m_medio = n > 0 ? ModMain::ArredondaValor((valorLinha + antes) / n, 3) : 0;
            }
            q2 = m_medio;
            break;
        case ValorizacaoInventario::UltimoCusto: {
            const QString val = textoInv(v[IValStk]);
            // Only these document types and effects set the article's last cost. Other lines still
            // show their own converted price in QUANT2, but ARTUNIT stays at the last qualifying
            // line, or at 0 when there has been none.
            if ((tipo == QLatin1String("A") || tipo == QLatin1String("E") || tipo == QLatin1String("C"))
                && (val == QLatin1String("A") || val == QLatin1String("S")))
                m_ultimo = convertido;
            q2 = convertido;
            break;
        }
        case ValorizacaoInventario::CustoFixo: q2 = Dinheiro::valorGuardado(v[IPrcf]); break;
        case ValorizacaoInventario::Pvp1: q2 = Dinheiro::valorGuardado(v[IPrc1]); break;
        }
        // Added after the switch because the average needs the quantity held before this line;
        // moving it up would count the line twice.
        m_quantidade += q1;
        m_soma += q1;
        // Has to follow the switch so that it sees the average or last cost this line has just
        // set.
        const double unitario = valorUnitario(v);
        // Rounding to three decimals removes the remainder left by adding and subtracting
        // fractions, so that a stock that cancels out comes to 0.
        const double qtdArt = ModMain::ArredondaValor(m_soma, 3);
        // The order is that of colunasInventario. VALART leaves here as 0.0 and is filled by
        // LeitorInventario on the article's last row; the key k goes in CODART_LSXX beside the
        // code as stored.
        return {dataInv(v[IData]),
                v[IAbrv],
                v[INrDoc],
                v[ITerceiro],
                v[ICod],
                v[INome],
                v[IUnidade],
                v[IFamilia],
                v[IGrupo],
                k,
                v[IStkMin],
                v[IStkRep],
                q1,
                q2,
                q1 * q2,
                qtdArt,
                unitario,
                qtdArt * unitario,
                0.0,
                m_moeda,
                v.size() > ISerie ? v[ISerie] : QVariant()};
    }

private:
    // The unit value of the whole article at this point, as opposed to the line's own q2. The two
    // differ under last cost, where a line that does not qualify leaves m_ultimo alone.
    double valorUnitario(const QVariantList& v) const
    {
        switch (m_metodo) {
        case ValorizacaoInventario::UltimoCusto: return m_ultimo;
        case ValorizacaoInventario::CustoFixo: return Dinheiro::valorGuardado(v[IPrcf]);
        case ValorizacaoInventario::Pvp1: return Dinheiro::valorGuardado(v[IPrc1]);
        default: return m_medio;
        }
    }

    ValorizacaoInventario m_metodo;
    qint32 m_armazem;
    double m_cambio;
    int m_casas;
    QString m_moeda;
    QString m_artigo;
    bool m_primeira = true;
    double m_quantidade = 0;   // running quantity of the average cost
    double m_soma = 0;         // the article's quantity so far
    double m_medio = 0;
    double m_ultimo = 0;
};

// The inventory's lines: the stock lines of the articles the filter chooses, each article's
// together in the listing's order (by serial or location inside each article when listed so).
} // namespace

// Words the request for stock lines: the period, the warehouse, the columns, the joins, the
// article conditions with their bound values, and the sort key. Its columns must agree with
// ColunaInv and its sort key with the groups that relatorioInventario adds.
PosicaoStock::PedidoLinhas linhasInventario(const FiltroInventario& f, const PeriodoInventario& periodo)
{
    PosicaoStock::PedidoLinhas pl;
    pl.ate = f.data;
    // A monthly listing sets the start of the period and leaves fecho alone; an accumulated one
    // does the opposite.
    if (f.mensal)
        pl.inicio = periodo.inicio;
    else
        pl.fecho = periodo.fecho;
    // The listing and PosicaoStock each have their own constant for all warehouses, so the value
    // is translated and not passed through.
    pl.armazem = f.armazem == kTodosArmazensInventario ? PosicaoStock::kTodosArmazens : f.armazem;
    pl.colunas = QStringLiteral(
        "c.ARMAZEM_S, c.ARMAZEM_2, l.DATA_DOC_LS, l.CODART_LS, a.ART_NOME, a.ART_PRC1, a.ART_PRCF, "
        "a.ART_STKMIN, a.ART_STKREP, l.QUANTIDADE_LS, l.PRECO_LS, c.CAMBIO_S, c.NOME_CLIENTE_S, fa.ART_FAMILIA, "
        "d.DOC_TIPO, d.DOC_VALSTK, d.DOC_PRMSTK, d.DOC_QTDSTK, l.DESC1_LS, l.DESC2_LS, d.DOC_ABRV, l.NRDOC_LS, "
        "u.ART_UNIDADE, g.nomegf, l.nserie");
    // The inner join drops lines whose code has no article. The left joins keep an article without
    // a family, unit or group, with nulls in those columns.
    pl.juncoes = QStringLiteral(" INNER JOIN vrelart a ON l.CODART_LS = a.ART_COD"
                                " LEFT JOIN vrelfam fa ON a.ART_FAM = fa.COD_FAMILIA"
                                " LEFT JOIN vreluni u ON a.ART_UNI = u.COD_UNIDADE"
                                " LEFT JOIN vrelgrupos g ON fa.grupo = g.codgf");
    pl.codigo = QStringLiteral("a.ART_COD");
    QVariantMap& p = pl.valores;
    QString& c = pl.condicao;
    // Articles with no type are listed whichever type is asked for.
    c = QStringLiteral(" AND (a.TipoA = :tipoA OR a.TipoA IS NULL)");
    p.insert(QStringLiteral("tipoA"), f.tipoArtigo);
    // condicaoIntervalo gets p to hold its bound values along with the text it returns. The sort
    // key follows the nesting of the report's groups: listing by group sorts by group, then
    // family, then name, so that a group or family is not broken into several pieces. Listing by
    // code leaves pl.chave unset.
    switch (f.listar) {
    case ListarInventario::Codigo:
        c += condicaoIntervalo(QStringLiteral("a.ART_COD"), f.de, f.ate, QStringLiteral("cod"), p);
        break;
    case ListarInventario::Nome:
        c += condicaoIntervalo(QStringLiteral("a.ART_NOME"), f.de, f.ate, QStringLiteral("nome"), p);
        pl.chave = QStringLiteral("a.ART_NOME");
        break;
    case ListarInventario::FamiliaCodigo:
        c += condicaoIntervalo(QStringLiteral("fa.ART_FAMILIA"), f.de, f.ate, QStringLiteral("fam"), p);
        pl.chave = QStringLiteral("fa.ART_FAMILIA");
        break;
    case ListarInventario::FamiliaDescricao:
        c += condicaoIntervalo(QStringLiteral("fa.ART_FAMILIA"), f.de, f.ate, QStringLiteral("fam"), p);
        pl.chave = QStringLiteral("fa.ART_FAMILIA, a.ART_NOME");
        break;
    case ListarInventario::Grupo:
        c += condicaoIntervalo(QStringLiteral("g.nomegf"), f.de, f.ate, QStringLiteral("grupo"), p);
        pl.chave = QStringLiteral("g.nomegf, fa.ART_FAMILIA, a.ART_NOME");
        break;
    }
    c += f.desactivados ? QStringLiteral(" AND a.ART_DESA IS NOT NULL") : QStringLiteral(" AND a.ART_DESA IS NULL");
    // By serial or location, each article's lines come serial by serial (lines without one
    // first), each serial's by date; the article's valuation runs on across them.
    if (f.porLocal)
        pl.aposArtigo = QStringLiteral("l.nserie");
    return pl;
}

namespace {

// The lines read and folded as they go, handed to the report a chunk at a time. The report
// prints a row per article (per serial or location inside it when listed so), or per line when
// "Detalhado": the lines of one row fold into it here, its quantity their sum and its other
// values the last line's; a row is handed on once the next line is read, so that the article's
// last row is known and carries the article's value.
class LeitorInventario {
public:
    LeitorInventario(QSqlDatabase db, const PosicaoStock::PedidoLinhas& pedido, FoldInventario fold, bool porLinha,
                     bool porSerie)
        : m_linhas(std::make_shared<PosicaoStock::LinhasStock>(db, pedido))
        , m_fold(std::move(fold))
        , m_porLinha(porLinha)
        , m_porSerie(porSerie)
    {
    }

    // Fills the block with up to 256 finished rows and returns true while there are any. False
    // means the end, or a failure when erro has been filled. The limit counts printed rows, so
    // many lines folded into one row may be read for a single place in the block.
    bool operator()(std::vector<QVariantList>& bloco, QString& erro)
    {
        bloco.clear();
        if (m_fim)
            return false;
        QVariantList v;
        while (bloco.size() < kLinhasPorBloco) {
            if (!m_linhas->proxima(v)) {
                // proxima also returns false on a failure, so the error is looked at before taking
                // it as the end; otherwise a partial inventory would print as complete.
                if (!m_linhas->erro().isEmpty()) {
                    erro = m_linhas->erro();
                    return false;
                }
                m_fim = true;
                if (m_temPendente) {
                    // The last row read closes the last article, as no further line will come to
                    // do it. m_fim makes the next call return false without reading again.
                    m_pendente[OValArt] = m_pendente[OValorArt];
                    bloco.push_back(std::move(m_pendente));
                    m_temPendente = false;
                }
                break;
            }
            QVariantList o = m_fold.aplica(v);
            if (m_temPendente) {
                const bool mesmoArtigo = o[OChave].toString() == m_pendente[OChave].toString();
                // "Detalhado" never merges. Otherwise lines merge while the article stays the same
                // and, when listed by serial, the serial too.
                if (!m_porLinha && mesmoArtigo && (!m_porSerie || mesmaSerie(o[OSerie], m_pendente[OSerie]))) {
                    // Quantity and value add up, while the rest comes from the newer line, whose
                    // ARTQTD, ARTUNIT and ARTVALOR already include the earlier ones.
                    o[OQuant1] = m_pendente[OQuant1].toDouble() + o[OQuant1].toDouble();
                    o[OQuant3] = m_pendente[OQuant3].toDouble() + o[OQuant3].toDouble();
                    m_pendente = std::move(o);
                    continue;
                }
                // Only the article's last row carries its value in VALART. If an article has two
                // serial rows with ARTVALOR 20 and then 50, their VALART is 0 and 50, so a total
                // adds 50 and not 70. A change of serial alone therefore leaves it at 0.
                if (!mesmoArtigo)
                    m_pendente[OValArt] = m_pendente[OValorArt];
                bloco.push_back(std::move(m_pendente));
            }
            m_pendente = std::move(o);
            m_temPendente = true;
        }
        return !bloco.empty();
    }

private:
    static constexpr std::size_t kLinhasPorBloco = 256;

    static bool mesmaSerie(const QVariant& a, const QVariant& b)
    {
        // A null serial and an empty one give the same text, so nullness is compared as well and
        // they stay separate rows.
        return a.isNull() == b.isNull() && a.toString() == b.toString();
    }

    std::shared_ptr<PosicaoStock::LinhasStock> m_linhas;
    FoldInventario m_fold;
    bool m_porLinha;
    bool m_porSerie;
    QVariantList m_pendente;
    bool m_temPendente = false;
    bool m_fim = false;
};

Controlo titulo(const QString& nome, double x, double y, double w, const QString& t, bool direita = false)
{
    Controlo c = texto(nome, x, y, w, 255, t);
    c.negrito = true;
    if (direita)
        c.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    return c;
}

} // namespace

// Applies the stock module's rule for a line's quantity after translating the listing's constant
// for all warehouses, so that the fold and the statement treat the warehouse alike.
double quantidadeInventario(const QString& tipo, const QString& efeito, double q, qint32 armazemOrigem,
                            qint32 armazemDestino, qint32 armazem)
{
    return PosicaoStock::quantidadeLinha(tipo, efeito, q, armazemOrigem, armazemDestino,
                                         armazem == kTodosArmazensInventario ? PosicaoStock::kTodosArmazens : armazem);
}

// Finds the last stock closing for the listing's date and derives the start from it. An
// accumulated listing starts at the closing; a monthly one on the first of the month, so 17 March
// gives 1 March. The closing is looked up in both cases, so its failure also stops a monthly
// listing. f.data must be valid.
ResultadoDe<PeriodoInventario> periodoInventario(QSqlDatabase db, const FiltroInventario& f)
{
    PeriodoInventario p;
    const ResultadoDe<QDate> fecho = PosicaoStock::ultimoFecho(db, f.data);
    if (!fecho)
        return Resultado(fecho);
    p.fecho = *fecho;
    p.inicio = f.mensal ? QDate(f.data.year(), f.data.month(), 1) : p.fecho;
    return p;
}

// Checks the connection and date, resolves currency and period, then builds the layout and pairs
// it with its row source. A failure in any of these first steps is returned before any layout is
// built. Fields are bound to columns by name, and the formatting hook finds sections and controls
// by name too, so a renamed one must be changed in both places.
ResultadoDe<PreparacaoRelatorio> relatorioInventario(QSqlDatabase db, const FiltroInventario& f)
{
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    if (!f.data.isValid())
        return Resultado::falha(QStringLiteral("Data inválida."));
    EscolhaMoeda escolha;
    escolha.escolhida = f.moeda > 0;
    escolha.codigo = f.moeda;
    escolha.texto = f.nomeMoeda;
    const ResultadoDe<MoedaListagem> moeda = moedaActivaContexto(db, escolha, f.moedaActiva, f.cambioActivo);
    if (!moeda)
        return Resultado(moeda);
    const ResultadoDe<PeriodoInventario> periodo = periodoInventario(db, f);
    if (!periodo)
        return Resultado(periodo);

    const double L = kLarguraRetrato;
    const bool series = f.porLocal;
    // The number columns: quantity, unit value, value (x and width), and where the text ends.
    struct Numeros {
        // Each column starts at or after the end of the one before it: with serials, 6750 + 1200
        // ends at 7950 and the next starts at 8010. The headings, rows and totals all use these
        // numbers and so stay aligned.
        double xq, wq, xu, wu, xv, wv;
    } const n = series ? Numeros{6750, 1200, 8010, 1200, 9270, 1380} : Numeros{5850, 1600, 7470, 1600, 9090, 1500};
    const QString tituloRel = series ? QStringLiteral("Inventário Séries/Localizações") : QStringLiteral("Inventário");
    Relatorio r = novoRelatorio(tituloRel);
    definePagina(r, false);
    Cabecalho cab;
    cab.titulo = tituloRel;
    cab.subtitulo = textoArmazem(f);
    cab.empresa = f.empresa;
    cab.intervalo = textoInventario(f);
    cab.hoje = f.hoje;
    cab.tamanhoLetra = 12;   // the description line fits the page with the longest method
    cabecalhoPadrao(r, cab, L);
    Seccao& ph = r.cabecalhoPagina;
    // cabecalhoPadrao has to run first, since the controls looked up here come from the header it
    // fills. The pointer is tested because a lookup by name may find nothing.
    if (Controlo* c = ph.controlo(QStringLiteral("Label1"))) {
        c->nome = QStringLiteral("Label64");
        // Beside the title, past its widest letters.
        c->rect = series ? QRectF(6300, 300, 3420, 360) : QRectF(3300, 300, 4320, 360);
        c->tamanho = 12;
    }
    if (Controlo* c = ph.controlo(QStringLiteral("LData")))
        c->nome = QStringLiteral("FData");
    LegendasValorizacao leg = legendasValorizacao(f.valorizacao);
    if (series) {
        // Shorter captions for the narrower columns, in the same enumerator order as the table in
        // textoInventario.
        static const char* const unitarios[] = {"Preço C.M.", "Último P.C.", "P. C. F.", "P.V.P."};
        leg = {QString::fromUtf8(unitarios[std::clamp(int(f.valorizacao), 0, 3)]), QStringLiteral("Valor Exist.")};
    }
    const double y = 1620;
    if (series) {
        ph.adiciona(titulo(QStringLiteral("LCodigo"), 0, y, 1500, QStringLiteral("Artigo")));
        ph.adiciona(titulo(QStringLiteral("LSerie"), 1530, y, 1680, QStringLiteral("Série/Loc.")));
        ph.adiciona(titulo(QStringLiteral("LDesignacao"), 3240, y, 3480, QStringLiteral("Designação")));
        ph.adiciona(titulo(QStringLiteral("LQuant"), n.xq, y, n.wq, QStringLiteral("Quant. Ex."), true));
    } else {
        ph.adiciona(titulo(QStringLiteral("LCodigo"), 0, y, 1500, QStringLiteral("Código")));
        ph.adiciona(titulo(QStringLiteral("LDesignacao"), 1530, y, 3900, QStringLiteral("Designação")));
        ph.adiciona(titulo(QStringLiteral("LUn"), 5490, y, 360, QStringLiteral("Un")));
        ph.adiciona(titulo(QStringLiteral("LQuant"), n.xq, y, n.wq, QStringLiteral("Quant. Exist."), true));
    }
    ph.adiciona(titulo(QStringLiteral("Label4"), n.xu, y, n.wu, leg.unitario, true));
    ph.adiciona(titulo(QStringLiteral("Label5"), n.xv, y, n.wv, leg.valor, true));
    ph.adiciona(titulo(QStringLiteral("LMda"), 10710, y, 450, QStringLiteral("Mda")));
    ph.adiciona(linhaHorizontal(QStringLiteral("LinhaTitulos"), 0, y + 270, L));
    // Leaves room below the rule, which lies at 1620 + 270 = 1890.
    ph.altura = 1905 + 30;

    const bool porGrupo = f.listar == ListarInventario::Grupo;
    // Listing by group also breaks by family inside each group, which is why the statement sorts
    // by both.
    const bool porFamilia = porGrupo || f.listar == ListarInventario::FamiliaCodigo
                            || f.listar == ListarInventario::FamiliaDescricao;
    const bool detalhado = f.tipo == TipoListagemInventario::Detalhado;
    const QString num3 = QStringLiteral("#,##0.000");
    const QString num2 = QStringLiteral("#,##0.00");

    // Adds one row of totals. The quantity sums QUANT1, but the value sums VALART, because QUANT3
    // holds the lines' own values and not the article's final one. The unit value has no column
    // and stays empty until the hook divides value by quantity, so the names given here must match
    // those it uses.
    auto totais = [&](Seccao& s, const QString& rotulo, const QString& nq, const QString& nu, const QString& nv,
                      const QString& nm, AmbitoResumo ambito, bool unitario) {
        Controlo& t = s.adiciona(texto(QStringLiteral("L") + nq, 0, 30, n.xq, 255, rotulo));
        t.negrito = true;
        s.adiciona(soma(nq, n.xq, 30, n.wq, 255, QStringLiteral("QUANT1"), ambito, num3)).negrito = true;
        if (unitario)
            s.adiciona(campo(nu, n.xu, 30, n.wu, 255, QString(), num3)).negrito = true;
        s.adiciona(soma(nv, n.xv, 30, n.wv, 255, QStringLiteral("VALART"), ambito, num2)).negrito = true;
        if (!nm.isEmpty())
            s.adiciona(campo(nm, 10710, 30, 450, 255, QStringLiteral("MOEDA"))).negrito = true;
    };

    if (porGrupo) {
        // Groups are added from the outermost inwards: group, family, article, serial. The order
        // has to match the statement's sort key.
        Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader3"), QStringLiteral("nomegf"));
        g.cabecalho.nome = QStringLiteral("GroupHeader3");
        g.cabecalho.altura = 360;
        g.cabecalho.adiciona(titulo(QStringLiteral("LGrupo"), 0, 60, 1400, QStringLiteral("Grupo:")));
        g.cabecalho.adiciona(campo(QStringLiteral("Field91"), 1440, 60, 6000, 255, QStringLiteral("nomegf"))).negrito = true;
        g.rodape.nome = QStringLiteral("GroupFooter3");
        g.rodape.altura = 360;
        totais(g.rodape, QStringLiteral("Total Grupo:"), QStringLiteral("Field95"), QStringLiteral("Field94"),
               QStringLiteral("Field93"), QStringLiteral("Field92"), AmbitoResumo::Grupo, true);
    }
    if (porFamilia) {
        Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("ART_FAMILIA"));
        g.cabecalho.nome = QStringLiteral("GroupHeader1");
        g.cabecalho.altura = 405;
        g.cabecalho.adiciona(titulo(QStringLiteral("LFamilia"), 0, 90, 1400, QStringLiteral("Família:")));
        g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 1440, 90, 6000, 255, QStringLiteral("ART_FAMILIA"))).negrito = true;
        g.rodape.nome = QStringLiteral("GroupFooter1");
        g.rodape.altura = 285;
        if (f.quebraFamilias)
            g.rodape.novaPagina = NovaPagina::Depois;
        totais(g.rodape, QStringLiteral("Total Família:"), QStringLiteral("Field10"), QStringLiteral("Field11"),
               QStringLiteral("Field12"), QStringLiteral("Field13"), AmbitoResumo::Grupo, true);
    }
    {
        // Breaks on the normalised key and not on CODART_LS, so the report and the fold agree on
        // where an article ends.
        Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader2"), QStringLiteral("CODART_LSXX"));
        Seccao& h = g.cabecalho;
        h.nome = QStringLiteral("GroupHeader2");
        h.altura = 255;
        // The line headings make sense only above printed lines, so they follow the detail
        // section's visibility.
        h.visivel = detalhado;
        h.adiciona(titulo(QStringLiteral("LData"), 0, 0, 1000, QStringLiteral("Data")));
        h.adiciona(titulo(QStringLiteral("LDoc"), 1080, 0, 440, QStringLiteral("Doc.")));
        h.adiciona(titulo(QStringLiteral("LNrDoc"), 1530, 0, 1200, QStringLiteral("N.º Doc.")));
        h.adiciona(titulo(QStringLiteral("LTerceiro"), 2790, 0, 3000, QStringLiteral("Terceiro")));
        h.adiciona(caixa(QStringLiteral("Faixa"), n.xq, 0, L - n.xq, 255, QColor(224, 224, 224)));
        Seccao& a = g.rodape;
        a.nome = QStringLiteral("GroupFooter2");
        a.altura = 255;
        // With serials, the rows above already show the code and name, so the article's footer
        // only labels the total.
        if (series) {
            a.adiciona(texto(QStringLiteral("LTotalArtigo"), 3240, 0, 3480, 255, QStringLiteral("TOTAL ARTIGO  ")));
        } else {
            a.adiciona(campo(QStringLiteral("FCodigo"), 0, 0, 1500, 255, QStringLiteral("CODART_LS")));
            a.adiciona(campo(QStringLiteral("FNome"), 1530, 0, 3900, 255, QStringLiteral("ART_NOME")));
            a.adiciona(campo(QStringLiteral("FUnidade"), 5490, 0, 360, 255, QStringLiteral("ART_UNIDADE")));
        }
        // These are running values of the article, not sums over rows; its last row holds the
        // final ones.
        a.adiciona(campo(QStringLiteral("Field79"), n.xq, 0, n.wq, 255, QStringLiteral("ARTQTD"), num3));
        a.adiciona(campo(QStringLiteral("Field78"), n.xu, 0, n.wu, 255, QStringLiteral("ARTUNIT"), num3));
        a.adiciona(campo(QStringLiteral("Field77"), n.xv, 0, n.wv, 255, QStringLiteral("ARTVALOR"), num2));
        a.adiciona(campo(QStringLiteral("Field75"), 10710, 0, 450, 255, QStringLiteral("MOEDA")));
        if (detalhado || series)
            for (Controlo& c : a.controlos)
                c.negrito = true;
    }
    if (series) {
        // The serial or location row: what the article's lines of that value add up to, at the
        // unit value the article's valuation reached at the last of them.
        Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader4"), QStringLiteral("nserie"));
        g.cabecalho.nome = QStringLiteral("GroupHeader4");
        g.cabecalho.altura = 0;
        Seccao& sr = g.rodape;
        sr.nome = QStringLiteral("GroupFooter4");
        sr.altura = 255;
        sr.adiciona(campo(QStringLiteral("Field103"), 0, 0, 1500, 255, QStringLiteral("CODART_LS")));
        sr.adiciona(campo(QStringLiteral("Field104"), 1530, 0, 1680, 255, QStringLiteral("nserie")));
        sr.adiciona(campo(QStringLiteral("Field102"), 3240, 0, 3480, 255, QStringLiteral("ART_NOME")));
        sr.adiciona(soma(QStringLiteral("Field100"), n.xq, 0, n.wq, 255, QStringLiteral("QUANT1"), AmbitoResumo::Grupo,
                         num3));
        sr.adiciona(campo(QStringLiteral("Field99"), n.xu, 0, n.wu, 255, QStringLiteral("ARTUNIT"), num3));
        // Has no column of its own: the hook sets it to the serial's quantity times the unit
        // value.
        sr.adiciona(campo(QStringLiteral("Field98"), n.xv, 0, n.wv, 255, QString(), num2));
        sr.adiciona(campo(QStringLiteral("Field97"), 10710, 0, 450, 255, QStringLiteral("MOEDA")));
    }
    Seccao& d = r.detalhe;
    d.altura = 255;
    d.podeCrescer = false;
    // Hidden unless "Detalhado", but its rows still feed the sums in the footers.
    d.visivel = detalhado;
    d.adiciona(campo(QStringLiteral("FDataDoc"), 0, 0, 1000, 255, QStringLiteral("DATA_DOC_LS"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FAbrv"), 1080, 0, 440, 255, QStringLiteral("DOC_ABRV")));
    d.adiciona(campo(QStringLiteral("FNrDoc"), 1530, 0, 1200, 255, QStringLiteral("NRDOC_LS")));
    // The width runs up to 60 short of the quantity column: 3000 without serials and 3900 with
    // them.
    d.adiciona(campo(QStringLiteral("FTerceiro"), 2790, 0, n.xq - 2790 - 60, 255, QStringLiteral("NOME_CLIENTE_S")));
    d.adiciona(campo(QStringLiteral("FQuant1"), n.xq, 0, n.wq, 255, QStringLiteral("QUANT1"), num3));
    d.adiciona(campo(QStringLiteral("FQuant2"), n.xu, 0, n.wu, 255, QStringLiteral("QUANT2"), num3));
    d.adiciona(campo(QStringLiteral("FQuant3"), n.xv, 0, n.wv, 255, QStringLiteral("QUANT3"), num2));

    Seccao& rf = r.rodapeRelatorio;
    rf.altura = 465;
    rf.adiciona(linhaHorizontal(QStringLiteral("LinhaTotal"), 0, 15, L));
    totais(rf, QStringLiteral("Total Geral:"), QStringLiteral("Field86"), QStringLiteral("Field85"),
           QStringLiteral("Field84"), QStringLiteral("Field82"), AmbitoResumo::Relatorio, true);
    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 30, 3000, 255));

    const int casas = moeda->casas;
    const bool soTotais = f.tipo == TipoListagemInventario::SoTotais;
    const bool abaixo = f.abaixoLimite;
    const QString limite = f.limiteReposicao ? QStringLiteral("ART_STKREP") : QStringLiteral("ART_STKMIN");
    const bool zeros = f.listaZeros;
    const QString nomeMoeda = moeda->nome;
    // Captures by value because the hook leaves this function inside the returned source, when the
    // locals and f may no longer exist.
    auto aoFormatar = [=](Execucao& ex, Seccao& s) {
        // The total's unit value is its value divided by its quantity, a weighted average: 80 over
        // 40 units gives 2. Averaging the articles' unit values would ignore how much of each
        // there is.
        auto media = [&](const QString& nq, const QString& nv, const QString& nu) {
            // A quantity of 0 has no average unit value.
            const double q = ex.resumo(nq).toDouble();
            if (Controlo* c = s.controlo(nu))
                c->defineValor(q != 0 ? QVariant(ModMain::ArredondaValor(ex.resumo(nv).toDouble() / q, casas))
                                      : QVariant());
        };
        if (s.nome == QLatin1String("GroupFooter4")) {
            // The serial row compares with the minimum stock, whichever limit the articles use.
            const Linha& l = ex.linhaAnterior();
            const double q = ex.resumo(QStringLiteral("Field100")).toDouble();
            if (Controlo* c = s.controlo(QStringLiteral("Field98")))
                c->defineValor(q * l.valor(QStringLiteral("ARTUNIT")).toDouble());
            // Starts visible unless only totals are wanted. The limit test is strict, so with a
            // minimum of 5 a quantity of 5 is hidden and 4.999 shown; an article without a limit
            // passes. The zero test comes last and can hide a row that passed the limit, unless
            // zeros are listed.
            bool ver = !soTotais;
            if (ver && abaixo) {
                const QVariant lim = l.valor(QStringLiteral("ART_STKMIN"));
                ver = lim.isNull() || q < lim.toDouble();
            }
            if (ModMain::ArredondaValor(q, 3) == 0 && !zeros)
                ver = false;
            // Assigned on every call, shown or not, since the same section serves each group and
            // would otherwise keep the previous decision.
            s.visivel = ver;
        } else if (s.nome == QLatin1String("GroupFooter2")) {
            const Linha& l = ex.linhaAnterior();
            // ARTQTD is the article's total over all its serials, already rounded. The same tests
            // apply as for a serial row, but against the limit chosen in the filter, reorder level
            // or minimum.
            const double q = l.valor(QStringLiteral("ARTQTD")).toDouble();
            bool ver = !soTotais;
            if (ver && abaixo) {
                const QVariant lim = l.valor(limite);
                ver = lim.isNull() || q < lim.toDouble();
            }
            if (ModMain::ArredondaValor(q, 3) == 0 && !zeros)
                ver = false;
            s.visivel = ver;
        } else if (s.nome == QLatin1String("GroupFooter1")) {
            media(QStringLiteral("Field10"), QStringLiteral("Field12"), QStringLiteral("Field11"));
        } else if (s.nome == QLatin1String("GroupFooter3")) {
            media(QStringLiteral("Field95"), QStringLiteral("Field93"), QStringLiteral("Field94"));
        } else if (s.tipo == TipoSeccao::RodapeRelatorio) {
            media(QStringLiteral("Field86"), QStringLiteral("Field84"), QStringLiteral("Field85"));
            if (Controlo* c = s.controlo(QStringLiteral("Field82")))
                c->defineValor(nomeMoeda);
        }
    };

    // The reader gets the same detalhado and series as the layout. They decide how lines merge, so
    // a mismatch would leave the printed sections without the rows they expect.
    auto fonte = std::make_unique<FonteBlocos>(
        colunasInventario(),
        LeitorInventario(db, linhasInventario(f, *periodo), FoldInventario(f, *moeda), detalhado, series));
    fonte->aoFormatar = aoFormatar;
    PreparacaoRelatorio prep;
    prep.relatorio = std::move(r);
    prep.definicao = std::move(fonte);
    return prep;
}

} // namespace Listagens
