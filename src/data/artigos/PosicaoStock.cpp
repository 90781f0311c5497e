/*
 * Works out the stock position of articles by replaying their document lines in order, and
 * provides the line reader it uses for that. calculaVarios finds the last closing, then for each
 * batch of codes leLinhas feeds every line to a Calculo, which keeps the running stock, average
 * cost and totals in the article's Posicao; leSeries makes a second pass for serial numbers when
 * asked. Both passes get their statement from instrucaoLinhas and their rows from LinhasStock,
 * which also sorts the lines within a day. That order matters, because the average cost depends on
 * the stock before each line.
 */
#include "data/artigos/PosicaoStock.h"

#include "data/Esquema.h"
#include "data/Preparadas.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/SinaisStock.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <optional>

namespace PosicaoStock {

namespace {

// The order columns the line source adds after the caller's.
constexpr int kColunasOrdem = 7;

// Codes read by one statement: a bound list of this many placeholders at most.
constexpr int kCodigosPorInstrucao = 400;

// Dates may arrive as text, of which the first 10 characters are enough: "2024-05-31T10:00:00"
// gives 31 May 2024. A null gives an invalid date, which ultimoFecho relies on to say that there
// is no closing.
QDate dataDe(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString)
        return QDate::fromString(v.toString().left(10), Qt::ISODate);
    return v.toDate();
}

// Trimmed and in upper case, so that " c" matches the "C" the branches compare with; a null
// becomes an empty text.
QString texto(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed().toUpper();
}

double arr(double v, int casas) { return ModMain::ArredondaValor(v, casas); }

// The running values of one article.
class Calculo {
public:
    Calculo(Posicao& pos, const Pedido& p)
        : m_pos(pos)
        , m_armazem(p.armazem)
        , m_moeda(p.moeda)
    {
        // A default for articles without entries. The first entry replaces the whole record,
        // because its price is still 0.
        m_pos.maiorCusto.data = p.hoje;
        m_pos.menorCusto.data = p.hoje;
    }

    // Takes one row by position, in the column order set in leLinhas. It works out the signed
    // quantity and value, moves the stock by the line's type, then updates the average cost from
    // the stock before and after. Lines must come in order, since each one starts from what the
    // last one left.
    void aplica(const QVariantList& q)
    {
        const double quantidade = Dinheiro::valorGuardado(q[1]);
        const double p = precoLiquido(Dinheiro::valorGuardado(q[2]), Dinheiro::valorGuardado(q[3]), Dinheiro::valorGuardado(q[4]));
        const QDate data = dataDe(q[5]);
        const qint32 armLinha = qint32(Dinheiro::valorGuardado(q[6]));
        const QString tipo = texto(q[7]);
        const QString efQtd = texto(q[8]);
        const QString efVal = texto(q[9]);
        const QString efPrm = texto(q[10]);
        const QString tipoTer = texto(q[11]);
        const qint32 terceiro = qint32(Dinheiro::valorGuardado(q[12]));
        // A document without a rate is in the base currency.
        const double unitario =
            *Dinheiro::converteValor(p, q[13], Dinheiro::SemCambio::ContaUm, m_moeda ? m_moeda->cambio : 1);
        // With a requested currency, its decimals round the values; otherwise those of each
        // document's own currency do.
        const int casas = m_moeda ? m_moeda->casas : int(Dinheiro::valorGuardado(q[14]));
        // The average keeps at least 2 decimals, even in a currency that has none.
        const int casasMedio = m_moeda ? std::max(2, m_moeda->casas) : 2;
        const qint32 armDestino = qint32(Dinheiro::valorGuardado(q[15]));
        // A closing line counts as such only on the date of the closing the position starts from.
        const bool linhaFecho = int(Dinheiro::valorGuardado(q[16])) == kTipoFecho && data == m_pos.fecho;
        const bool fechado = int(Dinheiro::valorGuardado(q[17])) == 2;

        const int sinalQtd = Regras::sinalEfeito(efQtd);
        const int sinalVal = Regras::sinalEfeito(efVal);
        // qtd and val take their signs from the document type's effects alone and feed the totals.
        // The stock moves by movimento instead, which also looks at the warehouses.
        const double qtd = sinalQtd > 0 ? quantidade : sinalQtd < 0 ? -quantidade : 0;
        const double val = sinalVal > 0   ? arr(unitario * quantidade, casas)
                         : sinalVal < 0 ? arr(unitario * -quantidade, casas)
                                        : 0;
        const Regras::SentidoStock sentido = Regras::sentidoStock(tipo);
        if ((sentido == Regras::SentidoStock::Abertura || sentido == Regras::SentidoStock::Entrada) && sinalVal != 0)
            m_pos.custoUltimaEntrada = arr(unitario, casas);
        const double movimento = quantidadeLinha(tipo, efQtd, quantidade, armLinha, armDestino, m_armazem);
        // References into the position, so each assignment below writes straight to the result.
        double& E = m_pos.existencia;
        double& M = m_pos.custoMedio;
        auto totais = [&](Classe c) {
            m_pos.classes[c].quantidade += qtd;
            m_pos.classes[c].valor += val;
        };
        // Overwrites on each call, so the last line of the class is the one that remains. The
        // price kept is p, before conversion, whereas totais adds converted values.
        auto ultimos = [&](Classe c) {
            m_pos.classes[c].ultimaQuantidade = qtd;
            m_pos.classes[c].ultimoPreco = p;
            m_pos.classes[c].ultimaData = data;
        };

        if (tipo == QLatin1String("A")) {
            // A closing with 5 at 2.00 in one warehouse and 3 at 4.00 in another: the first line
            // sets the stock to 5, the second finds m_emFecho true and brings it to 8. When these
            // lines also set the average, it goes from 2.00 to (5 × 2 + 12) / 8 = 2.75.
            if (linhaFecho && m_emFecho) {
                // The closing's lines of every warehouse together are the opening balance.
                E = arr(E + qtd, 3);
            } else {
                E = arr(qtd, 3);
                // With both at 0, an average computed further down comes from this opening line
                // alone.
                m_anterior = 0;
                M = 0;
            }
        } else if (tipo == QLatin1String("E") || tipo == QLatin1String("C")) {
            // A purchase is an entry too, so it adds to both totals, but it is the last movement
            // of Compras only. Sales and Saidas work the same way.
            if (tipo == QLatin1String("C")) {
                totais(Compras);
                ultimos(Compras);
                totais(Entradas);
            } else {
                totais(Entradas);
                ultimos(Entradas);
            }
            E = arr(E + movimento, 3);
            registaEntrada(terceiro, quantidade, p, data);
        } else if (tipo == QLatin1String("S") || tipo == QLatin1String("V")) {
            if (tipo == QLatin1String("V")) {
                totais(Vendas);
                ultimos(Vendas);
                totais(Saidas);
            } else {
                totais(Saidas);
                ultimos(Saidas);
            }
            E = arr(E + movimento, 3);
        } else if (tipo == QLatin1String("T")) {
            // A transfer counts only when one warehouse is asked for: out at its origin, in at its
            // destination. Over all warehouses the stock stays as it is.
            if (m_armazem != kTodosArmazens && armLinha == m_armazem) {
                totais(Saidas);
                ultimos(Saidas);
                E = arr(E + movimento, 3);
            } else if (m_armazem != kTodosArmazens && armDestino == m_armazem) {
                totais(Entradas);
                ultimos(Entradas);
                E = arr(E + movimento, 3);
            }
        } else if (tipo == QLatin1String("N") && !fechado) {
            // Orders: only those still open are outstanding.
            if (tipoTer == QLatin1String("C")) {
                // Orders add to their own class only and leave the stock alone.
                totais(EncClientes);
                ultimos(EncClientes);
            } else if (tipoTer == QLatin1String("F")) {
                totais(EncFornecedores);
                ultimos(EncFornecedores);
            }
        }
        // Set after the branches, because the "A" branch needs to know what the line before was.
        m_emFecho = linhaFecho;

        if (efPrm == QLatin1String("A")) {
            // 10 in stock at 2.00 and an entry of 5 worth 20 give (10 × 2 + 20) / 15 = 2.67. With
            // a stock of 0 or less the average stays as it was, which also avoids dividing by 0.
            if (E > 0)
                M = arr((m_anterior * M + val) / E, casasMedio);
            // Set even when the average could not be updated.
            m_pos.ultimoCusto = p;
        }
        // Done for every line, whatever its type: the next average weighs the old cost by this
        // stock.
        m_anterior = E;
    }

private:
    // A price of 0 stands for no record yet, so the next entry replaces it: entries at 0, 5 and 3
    // leave 5 as the highest and 3 as the lowest. Between equal prices the earlier entry stays.
    void registaEntrada(qint32 terceiro, double quantidade, double p, const QDate& data)
    {
        const CustoEntrada c{terceiro, quantidade, p, data};
        m_pos.ultimaEntrada = c;
        if (m_pos.maiorCusto.preco == 0 || p > m_pos.maiorCusto.preco)
            m_pos.maiorCusto = c;
        if (m_pos.menorCusto.preco == 0 || p < m_pos.menorCusto.preco)
            m_pos.menorCusto = c;
    }

    Posicao& m_pos;
    qint32 m_armazem;
    std::optional<Moeda> m_moeda;
    double m_anterior = 0;    // the existence before the current line
    bool m_emFecho = false;   // the previous line was one of the closing's
};

// The balance of one serial number, by the movement type and quantity effect of a group.
double aplicaSerie(double saldo, const QString& tipo, const QString& efeito, double s, qint32 armOrigem,
                   qint32 armDestino, qint32 armazem)
{
    // An opening count sets the balance; every other line moves it by its sign.
    if (Regras::sentidoStock(tipo) == Regras::SentidoStock::Abertura)
        return Regras::sinalEfeito(efeito) == 0 ? saldo : Regras::sinalEfeito(efeito) * s;
    // The sign already takes the warehouses into account: a balance of 3 and a sum of 1 with sign
    // -1 give 2, and a sign of 0 changes nothing.
    return saldo + Regras::sinalLinhaStock(tipo, efeito, armOrigem, armDestino, armazem) * s;
}

// The statement's pieces shared by the lines and the serial balances of a set of codes.
PedidoLinhas pedidoDe(const QStringList& codigos, const Pedido& p, const QDate& fecho)
{
    // Only what selects lines is copied, so both passes read the same documents. The currency,
    // today's date and the wish for serial numbers act later, in the calculation.
    PedidoLinhas l;
    l.ate = p.data;
    l.fecho = fecho;
    l.armazem = p.armazem;
    l.semFechoDoDia = p.semFechoDoDia;
    l.semCabecalho = p.semCabecalho;
    l.antesDaOrdem = p.antesDaOrdem;
    l.comAnulados = p.comAnulados;
    l.artigos = codigos;
    return l;
}

Resultado leLinhas(QSqlDatabase db, const QStringList& codigos, const Pedido& p, const QDate& fecho,
                   QHash<QString, Posicao>& posicoes)
{
    PedidoLinhas pl = pedidoDe(codigos, p, fecho);
    // Calculo::aplica reads these by index, from CODART_LS as q[0] to MARCA_S as q[17]; moving or
    // inserting a column here means changing it there.
    pl.colunas = QStringLiteral("l.CODART_LS, l.QUANTIDADE_LS, l.PRECO_LS, l.DESC1_LS, l.DESC2_LS, l.DATA_DOC_LS, "
                                "l.ARMAZEM_LS, d.DOC_TIPO, d.DOC_QTDSTK, d.DOC_VALSTK, d.DOC_PRMSTK, t.TIPOS_TIPO, "
                                "c.NRCLI_S, c.CAMBIO_S, m.MOEDAS_ARRD, c.ARMAZEM_2, c.TIPO_DOC_S, c.MARCA_S");
    // Left joins, so that a document whose currency or third-party type has no match still moves
    // the stock.
    pl.juncoes = QStringLiteral(" LEFT JOIN vreltip t ON t.TIPOS_ABRV = c.TIPTER_S"
                                " LEFT JOIN vrelmoe m ON m.MOEDAS_COD = c.MOEDA_S");
    LinhasStock linhas(db, pl);
    QString actual;
    std::optional<Calculo> calculo;
    QVariantList v;
    while (linhas.proxima(v)) {
        const QString codigo = v[0].toString();
        // A new code starts a fresh Calculo, which relies on the lines coming grouped by article;
        // running values must not pass from one to the next.
        if (!calculo || codigo != actual) {
            auto it = posicoes.find(codigo);
            if (it == posicoes.end())
                continue;
            actual = codigo;
            // The Calculo keeps a reference into posicoes, so nothing may be inserted in the hash
            // while lines are being read.
            calculo.emplace(*it, p);
        }
        calculo->aplica(v);
    }
    // proxima returns false both at the end and on an error; only erro tells which it was.
    if (!linhas.erro().isEmpty())
        return linhas.falha();
    return {};
}

Resultado leSeries(QSqlDatabase db, const QStringList& codigos, const Pedido& p, const QDate& fecho,
                   QHash<QString, Posicao>& posicoes)
{
    PedidoLinhas pl = pedidoDe(codigos, p, fecho);
    pl.colunas = QStringLiteral("l.CODART_LS, l.nserie, SUM(l.QUANTIDADE_LS) AS soma, d.DOC_TIPO, d.DOC_QTDSTK, "
                                "c.ARMAZEM_S, c.ARMAZEM_2");
    // The rows also come sorted by this list, which puts a serial number's "A" rows ahead of the
    // other letters. aplicaSerie needs that, as an opening replaces the balance instead of adding
    // to it.
    pl.agrupamento = QStringLiteral("l.CODART_LS, l.nserie, d.DOC_TIPO, d.DOC_QTDSTK, c.ARMAZEM_S, c.ARMAZEM_2");
    LinhasStock linhas(db, pl);
    Posicao* pos = nullptr;
    QString actual, serie;
    double saldo = 0;
    // Stores the finished serial number and resets the balance; one that ends at 0 is left out. It
    // must run before pos or serie changes, and once more after the loop for the last serial
    // number.
    auto fecha = [&] {
        if (pos && saldo != 0)
            pos->series << SaldoSerie{serie, arr(saldo, 3)};
        saldo = 0;
    };
    QVariantList v;
    while (linhas.proxima(v)) {
        const QString codigo = v[0].toString();
        const QString s = v[1].isNull() ? QString() : v[1].toString();
        if (!pos || codigo != actual || s != serie) {
            fecha();
            if (!pos || codigo != actual) {
                auto it = posicoes.find(codigo);
                // A code without a position sets pos to null, and its rows are then skipped.
                pos = it == posicoes.end() ? nullptr : &*it;
                actual = codigo;
            }
            serie = s;
        }
        if (!pos)
            continue;
        saldo = aplicaSerie(saldo, texto(v[3]), texto(v[4]), Dinheiro::valorGuardado(v[2]), qint32(Dinheiro::valorGuardado(v[5])), qint32(Dinheiro::valorGuardado(v[6])),
                            p.armazem);
    }
    if (!linhas.erro().isEmpty())
        return linhas.falha();
    fecha();
    return {};
}

} // namespace

// The class number is the position in this list, so the order of the captions matters; a number
// out of range gives an empty text.
QString legendaClasse(int classe)
{
    static const QStringList l = {QStringLiteral("Enc. Cli."), QStringLiteral("Enc. For."), QStringLiteral("Entradas"),
                                  QStringLiteral("Saídas"),    QStringLiteral("Compras"),   QStringLiteral("Vendas")};
    return classe >= 0 && classe < l.size() ? l[classe] : QString();
}

double Posicao::valorCusto(double custo) const { return ModMain::ArredondaValor(existencia * custo, 3); }
double Posicao::valorCustoMedio() const { return valorCusto(custoMedio); }
double Posicao::valorUltimoCusto() const { return valorCusto(ultimoCusto); }

// The discounts apply one after the other: 100 with 10 and 5 gives 100 × 0.9 × 0.95 = 85.5, not
// 85. The result is never negative; the sign of a movement comes from the document type.
double precoLiquido(double preco, double desc1, double desc2)
{
    return std::abs(ModMain::ArredondaValor((1 - desc1 / 100) * preco * (1 - desc2 / 100), 3));
}

// Adds one condition for each option that is set, each with its named values. They share the map
// with the caller's own values, and inserting an equal name replaces the caller's, so the caller
// must avoid the names used here.
InstrucaoLinhas instrucaoLinhas(const PedidoLinhas& p)
{
    InstrucaoLinhas r;
    QVariantMap& v = r.valores;
    v = p.valores;
    QString w = QStringLiteral(" WHERE l.DATA_DOC_LS <= :stkAte AND ");
    v.insert(QStringLiteral("stkAte"), p.ate);
    if (p.comAnulados) {
        // Cancelled closings stay out even when cancelled documents are wanted, as they hold no
        // stock.
        w += QStringLiteral("(") + Regras::sqlNaoAnulado(u"c") + QStringLiteral(" OR c.TIPO_DOC_S <> :stkTipoFecho)");
        v.insert(QStringLiteral("stkTipoFecho"), kTipoFecho);
    } else {
        w += Regras::sqlNaoAnulado(u"c");
    }
    // An empty list adds no condition and so reads every article.
    if (!p.artigos.isEmpty()) {
        QStringList nomes;
        nomes.reserve(p.artigos.size());
        for (qsizetype i = 0; i < p.artigos.size(); ++i) {
            const QString n = QStringLiteral("stkArt%1").arg(i);
            nomes << QLatin1Char(':') + n;
            v.insert(n, p.artigos[i]);
        }
        w += QStringLiteral(" AND l.CODART_LS IN (") + nomes.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    // An explicit start date takes the place of the closing, whose condition is then not added.
    if (p.inicio.isValid()) {
        w += QStringLiteral(" AND l.DATA_DOC_LS >= :stkInicio");
        v.insert(QStringLiteral("stkInicio"), p.inicio);
    } else if (p.fecho.isValid()) {
        // The closing holds the stock at the end of its day: of that day only its lines count.
        // The range on the date is explicit so that the index on article and date bounds the read.
        w += QStringLiteral(" AND l.DATA_DOC_LS >= :stkFecho AND (l.DATA_DOC_LS > :stkFecho OR c.TIPO_DOC_S = :stkTipoFecho)");
        v.insert(QStringLiteral("stkFecho"), p.fecho);
        v.insert(QStringLiteral("stkTipoFecho"), kTipoFecho);
    }
    if (p.armazem != kTodosArmazens) {
        // Matches either end of a document, so a transfer is found from its origin and from its
        // destination.
        w += QStringLiteral(" AND (c.ARMAZEM_S = :stkArmazem OR c.ARMAZEM_2 = :stkArmazem)");
        v.insert(QStringLiteral("stkArmazem"), p.armazem);
    }
    if (p.semFechoDoDia) {
        // Leaves out the closings of the last day only; earlier ones stay. The IS NULL test is
        // needed because NULL <> x is not true in SQL and would drop headers without a type.
        w += QStringLiteral(" AND (c.TIPO_DOC_S IS NULL OR c.TIPO_DOC_S <> :stkTipoFecho OR l.DATA_DOC_LS <> :stkAte)");
        v.insert(QStringLiteral("stkTipoFecho"), kTipoFecho);
    }
    if (p.semCabecalho.isValid() && !p.semCabecalho.isNull()) {
        w += QStringLiteral(" AND l.CAB_NUMERO <> :stkSemCabecalho");
        v.insert(QStringLiteral("stkSemCabecalho"), p.semCabecalho);
    }
    if (!p.antesDaOrdem.isNull()) {
        w += QStringLiteral(" AND c.%1 < :stkAntesDaOrdem").arg(QLatin1String(Esquema::kOrdemCabecalho));
        v.insert(QStringLiteral("stkAntesDaOrdem"), p.antesDaOrdem);
    }
    QString colunas = p.colunas;
    // Adds the code, aposArtigo, date, type, document number, header order and line. Their number
    // must equal kColunasOrdem and their order is what encheDia reads by position, so NULL holds
    // the place of a missing aposArtigo.
    if (p.agrupamento.isEmpty()) {
        colunas += QStringLiteral(", ") + p.codigo + QStringLiteral(", ")
                   + (p.aposArtigo.isEmpty() ? QStringLiteral("NULL") : p.aposArtigo)
                   + QStringLiteral(", l.DATA_DOC_LS, d.DOC_TIPO, l.NRDOC_LS, c.%1, l.CAB_LINHA")
                         .arg(QLatin1String(Esquema::kOrdemCabecalho));
        r.colunasOrdem = kColunasOrdem;
    }
    r.sql = QStringLiteral("SELECT ") + colunas
            + QStringLiteral(" FROM vrellinstk l INNER JOIN vrelcabstk c ON c.CHAVE_CABECALHO = l.CAB_NUMERO")
            + p.juncoes + QStringLiteral(" LEFT JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S") + w + p.condicao;
    if (!p.agrupamento.isEmpty()) {
        r.sql += QStringLiteral(" GROUP BY ") + p.agrupamento + QStringLiteral(" ORDER BY ") + p.agrupamento;
        return r;
    }
    // The caller's chave sorts ahead of the code.
    QString ordem = p.chave.isEmpty() ? p.codigo : p.chave + QStringLiteral(", ") + p.codigo;
    if (!p.aposArtigo.isEmpty())
        ordem += QStringLiteral(", ") + p.aposArtigo;
    // Within an article's day the source orders the lines itself (LinhasStock::encheDia).
    r.sql += QStringLiteral(" ORDER BY ") + ordem + QStringLiteral(", l.DATA_DOC_LS");
    return r;
}

LinhasStock::LinhasStock(QSqlDatabase db, const PedidoLinhas& p)
    : m_db(std::move(db))
    , m_instrucao(instrucaoLinhas(p))
{
}

LinhasStock::~LinhasStock() = default;
LinhasStock::LinhasStock(LinhasStock&&) noexcept = default;
LinhasStock& LinhasStock::operator=(LinhasStock&&) noexcept = default;

bool LinhasStock::abre()
{
    // Set before anything can fail, so that a failed opening is not tried again.
    m_aberta = true;
    // Prepared once per connection: the position of one article after another runs the same text.
    const Dialecto::Posicional p = Dialecto::posicional(m_instrucao.sql, m_instrucao.valores);
    m_preparada = std::make_unique<ModBD::Preparada>(m_db, p.sql, p.valores);
    m_q = &m_preparada->q();
    if (!m_preparada->ok()) {
        m_falha = ModBD::falhaDe(*m_q, m_db);
        // Callers recognise a failure by a text that is not empty, so one without a message gets
        // this one.
        if (m_falha.mensagem.isEmpty())
            m_falha.mensagem = QStringLiteral("Não foi possível ler as linhas de stock.");
        m_erro = m_falha.mensagem;
        fecha();
        return false;
    }
    m_colunas = m_q->record().count();
    // The caller's columns come first and the order columns last, so this is also the index of the
    // first order column.
    m_colunasCaller = m_colunas - m_instrucao.colunasOrdem;
    return true;
}

// Returns false at the end and on a failure alike; m_erro is filled only in the second case.
bool LinhasStock::le(QVariantList& valores)
{
    if (!m_q || !m_q->next()) {
        if (m_q && m_q->lastError().isValid()) {
            m_falha = ModBD::falhaDe(*m_q, m_db);
            m_erro = m_falha.mensagem;
        }
        return false;
    }
    valores.resize(m_colunas);
    for (int i = 0; i < m_colunas; ++i)
        valores[i] = m_q->value(i);
    return true;
}

// Collects the lines of one article's day in m_dia and sorts them. The day's end shows only when a
// line of the next one has been read, so that line is kept in m_seguinte and opens the next call.
bool LinhasStock::encheDia()
{
    m_dia.clear();
    m_posDia = 0;
    QVariantList v;
    if (m_temSeguinte) {
        m_dia << std::move(m_seguinte);
        m_temSeguinte = false;
    } else if (!le(v)) {
        return false;
    } else {
        m_dia << std::move(v);
    }
    const int o = m_colunasCaller;
    // Compares the code, aposArtigo and the date. Testing for null as well keeps a null aposArtigo
    // apart from an empty text.
    auto mesmoDia = [o](const QVariantList& a, const QVariantList& b) {
        return a[o].toString() == b[o].toString() && a[o + 1].isNull() == b[o + 1].isNull()
               && a[o + 1].toString() == b[o + 1].toString() && a[o + 2] == b[o + 2];
    };
    while (le(v)) {
        if (!mesmoDia(m_dia.front(), v)) {
            m_seguinte = std::move(v);
            m_temSeguinte = true;
            break;
        }
        m_dia << std::move(v);
        v = QVariantList();
    }
    // An error in the middle of a day drops the lines gathered so far, so no partial day is handed
    // out.
    if (!m_erro.isEmpty())
        return false;
    if (m_dia.size() > 1) {
        // Movement type ("A" first), document number as text, the order the headers were
        // stored in (never the key, which with GUID keys says nothing of it), line; empty first.
        auto texto = [](const QVariant& a, const QVariant& b) {
            if (a.isNull() || b.isNull())
                return int(b.isNull()) - int(a.isNull());
            // Numbers compared as text put "10" before "9".
            return QString::compare(a.toString(), b.toString());
        };
        auto inteiro = [](const QVariant& a, const QVariant& b) {
            const qlonglong x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : x > y ? 1 : 0;
        };
        std::stable_sort(m_dia.begin(), m_dia.end(), [&](const QVariantList& a, const QVariantList& b) {
            int c = texto(a[o + 3], b[o + 3]);
            if (c == 0)
                c = texto(a[o + 4], b[o + 4]);
            if (c == 0)
                c = inteiro(a[o + 5], b[o + 5]);
            if (c == 0)
                c = inteiro(a[o + 6], b[o + 6]);
            return c < 0;
        });
    }
    return true;
}

// Grouped statements pass their rows straight through; the others are handed out one by one from
// the sorted day, which is refilled when used up. The statement is opened on the first call, and
// after the end or an error each further call returns false.
bool LinhasStock::proxima(QVariantList& valores)
{
    if (m_fim)
        return false;
    if (!m_aberta && !abre())
        return false;
    if (m_instrucao.colunasOrdem == 0) {
        if (!le(valores)) {
            fecha();
            return false;
        }
        return true;
    }
    if (m_posDia >= m_dia.size() && !encheDia()) {
        fecha();
        return false;
    }
    valores = std::move(m_dia[m_posDia++]);
    // Cuts off the order columns, which only the sorting needs.
    valores.resize(m_colunasCaller);
    return true;
}

// Ends the reading for good, as m_aberta and m_fim together prevent a new opening. m_q is cleared
// first because it points inside m_preparada; the error stays readable.
void LinhasStock::fecha()
{
    m_fim = true;
    m_aberta = true;
    if (m_q) {
        m_q = nullptr;
        m_preparada.reset();   // finishes the statement
    }
}

double quantidadeLinha(const QString& tipo, const QString& efeito, double q, qint32 origem, qint32 destino,
                       qint32 armazem)
{
    // The warehouse is passed on as it is, so both constants for all warehouses must have the same
    // value.
    static_assert(kTodosArmazens == Regras::kQualquerArmazem);
    const int sinal = Regras::sinalLinhaStock(tipo, efeito, origem, destino, armazem);
    return sinal == 0 ? 0 : sinal * q;
}

// The date ate itself is included. MAX gives a null when nothing matches, which becomes an invalid
// date, and instrucaoLinhas then adds no lower limit for the closing.
ResultadoDe<QDate> ultimoFecho(QSqlDatabase db, const QDate& ate, const QVariant& antesDaOrdem)
{
    // A cancelled closing holds no stock: the one before it counts.
    QString sql = QStringLiteral("SELECT MAX(DATA_DOC_S) FROM vrelcabstk WHERE TIPO_DOC_S = ? AND DATA_DOC_S <= ? AND ")
                  + Regras::sqlNaoAnulado();
    QVariantList valores{kTipoFecho, ate};
    if (!antesDaOrdem.isNull()) {
        sql += QStringLiteral(" AND %1 < ?").arg(QLatin1String(Esquema::kOrdemCabecalho));
        valores << antesDaOrdem;
    }
    ModBD::Preparada pr(db, sql, valores);
    QSqlQuery& q = pr.q();
    if (!pr.ok())
        return ModBD::falhaDe(q, db);
    return q.next() ? dataDe(q.value(0)) : QDate();
}

// Every article gets its position before any line is read, so one without movements is still
// returned, at its defaults. A code given twice is calculated once.
ResultadoDe<QHash<QString, Posicao>> calculaVarios(QSqlDatabase db, const QStringList& artigos, const Pedido& pedido)
{
    // Without the closings of the day, the one the position starts from is the one before it.
    const ResultadoDe<QDate> fecho =
        ultimoFecho(db, pedido.semFechoDoDia ? pedido.data.addDays(-1) : pedido.data, pedido.antesDaOrdem);
    if (!fecho)
        return Resultado(fecho);
    QHash<QString, Posicao> posicoes;
    QStringList codigos;
    for (const QString& a : artigos) {
        if (posicoes.contains(a))
            continue;
        Posicao p;
        p.artigo = a;
        p.fecho = *fecho;
        p.maiorCusto.data = pedido.hoje;
        p.menorCusto.data = pedido.hoje;
        posicoes.insert(a, p);
        codigos << a;
    }
    // Keeps each IN list within the limit: 900 codes take three rounds, of 400, 400 and 100. The
    // first failure ends the whole calculation without partial results.
    for (qsizetype i = 0; i < codigos.size(); i += kCodigosPorInstrucao) {
        const QStringList parte = codigos.mid(i, kCodigosPorInstrucao);
        if (Resultado r = leLinhas(db, parte, pedido, *fecho, posicoes); !r)
            return r;
        if (pedido.series)
            if (Resultado r = leSeries(db, parte, pedido, *fecho, posicoes); !r)
                return r;
    }
    return posicoes;
}

ResultadoDe<Posicao> calcula(QSqlDatabase db, const QString& artigo, const Pedido& pedido)
{
    ResultadoDe<QHash<QString, Posicao>> r = calculaVarios(db, {artigo}, pedido);
    if (!r)
        return Resultado(r);
    // The key is certain to be there, as calculaVarios inserts every requested code.
    return r->value(artigo);
}

} // namespace PosicaoStock
