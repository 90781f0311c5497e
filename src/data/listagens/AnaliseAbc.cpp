/*
 * Builds two ranking reports for a month or for the year up to it: third parties by the value of
 * their movements, and articles by their net sales. Each report function checks the filter, reads
 * the listing's currency, lays out the page and passes a row source to preparaRanking, which
 * numbers the rows and cuts them at the "Top" count. Articles are summed and ordered by the
 * database, and each sum is converted as its row is fetched. Third parties are converted, added
 * and sorted in memory by PartesRanking, one group at a time, so their statement must deliver
 * groups and parties in unbroken runs. The hooks on a source share one EstadoRanking, whose field
 * names must match the columns that the layout prints.
 */
#include "data/listagens/AnaliseAbc.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/regras/Cambio.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/listagens/Diarios.h"
#include "data/listagens/FiltroContas.h"
#include "data/regras/ValorItem.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

constexpr double kLarguraRanking = kLarguraRetrato;

// The run of a ranking: its source's rows, cut after the first N when a "Top" count is given.
class FonteRanking : public Definicao {
public:
    // Takes over the source. A top of 0 or less means no cut.
    FonteRanking(std::unique_ptr<Definicao> fonte, int top) : m_fonte(std::move(fonte)), m_top(top) {}
    void inicia(Execucao& ex) override
    {
        // The count belongs to one run, so it goes back to 0 before the source starts.
        m_lidas = 0;
        m_fonte->inicia(ex);
    }
    // Counts rows over the whole listing and not per group: with a top of 3 and groups of two
    // rows, the second group gives only its first. The rows past the cut never leave the source,
    // so the report's totals cannot include them.
    Busca buscaLinha(Execucao& ex, Linha& linha) override
    {
        if (m_top > 0 && m_lidas >= m_top)
            return Busca::Fim;
        const Busca b = m_fonte->buscaLinha(ex, linha);
        // Only a delivered row counts; the end of the rows, or any other answer of the source,
        // passes through unchanged.
        if (b == Busca::Linha)
            ++m_lidas;
        return b;
    }
    void formata(Execucao& ex, Seccao& s) override { m_fonte->formata(ex, s); }
    void termina(Execucao& ex) override { m_fonte->termina(ex); }

private:
    std::unique_ptr<Definicao> m_fonte;
    int m_top;
    int m_lidas = 0;
};

// The positions and converted values of a run. Positions start again at 1 when the group
// column (if any) changes. Without a column of the value (colunaValor empty) the rows come with
// their value in the listing's currency already.
struct EstadoRanking {
    // Source column whose change restarts the numbering; when empty, the positions run on to the
    // end of the listing.
    QString colunaGrupo;
    QString colunaValor;
    // Field that holds the value in the listing's currency. numeraLinha writes it when colunaValor
    // is set, otherwise the source must deliver it; the zero test of preparaRanking reads it in
    // both cases.
    QString campoValor;
    // Rate and decimal places of the listing's currency, used only when colunaValor is set.
    double cambio = 1;
    int casas = 0;
    int posicao = 0;
    bool primeira = true;
    // Group value of the row before, compared with the next row to find a change.
    QVariant grupoAnterior;
};

// Runs once for each fetched row, in fetch order, and adds the position and, if needed, the
// converted value. Rows grouped PT, PT, ES get positions 1, 2, 1. The rows of a group must come
// together, since a group that returned later would be numbered from 1 again.
void numeraLinha(EstadoRanking& e, Linha& row)
{
    if (!e.colunaGrupo.isEmpty()) {
        const QVariant g = row.valor(e.colunaGrupo);
        if (e.primeira || g != e.grupoAnterior)
            e.posicao = 0;
        e.grupoAnterior = g;
    }
    e.primeira = false;
    // The increment comes before the value is stored, so a counter reset to 0 gives position 1.
    row.define(QStringLiteral("Pos"), ++e.posicao);
    if (e.colunaValor.isEmpty())
        return;
    // The statement gives the value in the base currency; it goes to the listing's.
    const double d = Dinheiro::valorGuardado(row.valor(e.colunaValor));
    // The 1.0 is the rate of the base currency the value comes from; e.cambio and e.casas belong
    // to the listing's currency.
    row.define(e.campoValor, *Dinheiro::converte(d, 1.0, Dinheiro::SemCambio::ContaUm, e.casas, e.cambio));
}

// A ranking over its source (a statement's rows, or the parties the third parties' ranking
// reckons), numbered, cut at "Top" and, when asked, with the rows valued 0 unprinted.
template <class Fonte>
PreparacaoRelatorio preparaRanking(Relatorio r, std::unique_ptr<Fonte> fonte, int top,
                                   std::shared_ptr<EstadoRanking> estado, bool escondeZeros)
{
    // The hooks are set while the source still has its own type, before it moves into
    // FonteRanking. They hold the shared state by value, so it lives as long as the source does.
    fonte->aoBuscar = [estado](Execucao&, Linha& row) { numeraLinha(*estado, row); };
    if (escondeZeros)
        // A row whose converted value is 0 keeps its position and its place in the count, unprinted.
        fonte->aoFormatar = [estado](Execucao& ex, Seccao& s) {
            // Only detail bands are switched; headers, footers and totals keep their own
            // visibility. A hidden row leaves a gap in the printed positions, as with 1, 2, 4 when
            // the third row is worth 0.
            if (s.tipo == TipoSeccao::Detalhe)
                s.visivel = ex.linha().valor(estado->campoValor).toDouble() != 0;
        };
    PreparacaoRelatorio p;
    p.relatorio = std::move(r);
    p.definicao = std::make_unique<FonteRanking>(std::move(fonte), top);
    return p;
}

// Adds a grey, bold, centred column heading and returns the control in the section, so that a
// caller can still change it.
Controlo& titulo(Seccao& s, const QString& nome, double x, double y, double w, double h, const QString& t)
{
    Controlo& c = s.adiciona(texto(nome, x, y, w, h, t));
    c.fundo = QColor(224, 224, 224);
    c.negrito = true;
    c.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    return c;
}

// The header common to both rankings: rules, title, date and company line.
void cabecalhoRanking(Seccao& s, const QString& tituloTexto, const QString& empresa, const QDate& hoje)
{
    // The lines drawn here end at 1290 (900 + 390). Both reports place their period line below
    // that, at 1350, and their column headings at 1710.
    const double L = kLarguraRanking;
    s.adiciona(linhaHorizontal(QStringLiteral("Line14"), 0, 0, L));
    s.adiciona(linhaHorizontal(QStringLiteral("Line15"), 0, 90, L));
    Controlo& t = s.adiciona(texto(QStringLiteral("FTitulo"), 0, 270, 6300, 630, tituloTexto));
    t.fonte = QStringLiteral("Times New Roman");
    t.tamanho = 24;
    t.negrito = true;
    t.cor = QColor(0, 0, 128);
    Controlo& d = s.adiciona(texto(QStringLiteral("FData"), L - 1440, 270, 1440, 270, textoData(hoje)));
    d.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    d.cor = Qt::blue;
    Controlo& e = s.adiciona(texto(QStringLiteral("FEmpresa"), 0, 900, L, 390, textoEmpresa(empresa)));
    e.tamanho = 14.5;
    e.cor = Qt::blue;
}

// Gives the digits a text starts with: "12ab" gives "12", while "zzz" and an empty text give an
// empty string. The caller takes an empty result as no bound.
QString digitosIniciaisRanking(const QString& t)
{
    int n = 0;
    while (n < t.size() && t.at(n).isDigit())
        ++n;
    return t.left(n);
}

} // namespace

// The choices stand in the same order as the rows of listarDef, so a position in this list and the
// row for that choice agree.
QStringList textosListarAnalise()
{
    return {QString::fromUtf8("Código"), QStringLiteral("Nome"), QString::fromUtf8("País"), QStringLiteral("Zona"),
            QStringLiteral("Vendedor")};
}

// January is at position 0, so a month number from 1 to 12 needs 1 taken off before it is looked
// up.
QStringList textosMeses()
{
    return {QStringLiteral("Janeiro"), QStringLiteral("Fevereiro"), QString::fromUtf8("Março"), QStringLiteral("Abril"),
            QStringLiteral("Maio"), QStringLiteral("Junho"), QStringLiteral("Julho"), QStringLiteral("Agosto"),
            QStringLiteral("Setembro"), QStringLiteral("Outubro"), QStringLiteral("Novembro"),
            QStringLiteral("Dezembro")};
}

QString mensagemSemMoedaRanking()
{
    return QStringLiteral("Por favor indique a moeda a usar nesta listagem.");
}

// Gives a half-open period: the start is included and the end is the first day after it. For 2024
// and month 3 it runs from 1 March to 1 April, or from 1 January to 1 April when accumulated. A
// month outside 1 to 12 is brought to the nearest valid one.
PeriodoAnalise periodoAnalise(int ano, int mes, bool acumulado)
{
    const QDate primeiro(ano, qBound(1, mes, 12), 1);
    // addMonths carries December into 1 January of the next year, so the last month needs no case
    // of its own.
    return {acumulado ? QDate(ano, 1, 1) : primeiro, primeiro.addMonths(1)};
}

QString textoPeriodoAnalise(int mes, bool acumulado)
{
    // value() gives an empty name for a month out of range, where an index would fail.
    return QString::fromUtf8(acumulado ? "Análise acumulado até ao mês de " : "Análise mensal do mês de ")
           + textosMeses().value(mes - 1);
}

// ---- Third parties ---------------------------------------------------------------------------

namespace {

// What changes in the third parties' ranking with the chosen order: the SQL column for range and
// sorting, the result column for the groups, and the captions of the group's bands.
struct ListarDef {
    const char* coluna;    // the range's column
    const char* campo;     // the group column (empty: no groups)
    const char* rotulo;
    const char* total;
};

const ListarDef& listarDef(ListarAnalise l)
{
    // The enum's number is the index, so the rows must stay in the order of ListarAnalise and a
    // new choice needs its row in the same place.
    static const ListarDef d[] = {
        {"vrelter.CODTER", "", "", ""},
        {"vrelter.NOMETER", "", "", ""},
        {"vrelpai.PAISES_TER", "PAISES_TER", "País:", "Total País:"},
        {"vrelzon.ZONAS_TER", "ZONAS_TER", "Zona:", "Total Zona:"},
        {"vrelvend.VENDE_TER", "VENDE_TER", "Vendedor:", "Total Vendedor:"},
    };
    return d[int(l)];
}

} // namespace

// Builds the statement that PartesRanking reads by position, so the order of the selected columns
// is part of its contract. Three debits of 100 of one party come as a single row with MV_VAL 100
// and N 3.
Consulta consultaAnaliseTerceiros(const FiltroAnaliseTerceiros& f, LadoAnalise lado, Dialecto::TipoBD)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    // Each party's movements of the period (of the type's side, or both for the balance) by
    // side and amount, with their count, grouped on the movements alone and then joined to
    // their parties: the run converts each amount from the party's currency and adds them, as
    // every account report totals a party's movements.
    QString movimentos = QStringLiteral("SELECT vrelmov.MV_COD, vrelmov.MV_TRG, vrelmov.MV_VAL, COUNT(*) AS N FROM vrelmov "
                                        "WHERE vrelmov.MV_TIPO = :tipo AND vrelmov.MV_DATA >= :inicio AND vrelmov.MV_DATA < :fim");
    // The one named value serves twice, for the type of the movements inside and for the type of
    // the parties outside.
    p.insert(QStringLiteral("tipo"), f.tipo);
    const PeriodoAnalise periodo = periodoAnalise(f.ano, f.mes, f.acumulado);
    p.insert(QStringLiteral("inicio"), periodo.inicio);
    p.insert(QStringLiteral("fim"), periodo.fim);
    // The type's side by the one side rule: a movement without a side is a debit.
    if (!f.saldos && lado != LadoAnalise::Desconhecido)
        movimentos += QStringLiteral(" AND ")
                      + (lado == LadoAnalise::Debito ? Regras::sqlLadoDebito(QStringLiteral("vrelmov.MV_TRG"))
                                                     : Regras::sqlLadoCredito(QStringLiteral("vrelmov.MV_TRG")));
    const ListarDef& d = listarDef(f.listar);
    QString partes;
    if (f.listar == ListarAnalise::Codigo) {
        // The code stands on the movement itself, so this range can narrow the inner query before
        // it groups. The other ranges test columns of the joined tables and go into the outer
        // WHERE through partes.
        movimentos += QStringLiteral(" AND vrelmov.MV_COD >= :doCodigo AND vrelmov.MV_COD <= :aoCodigo");
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
    } else {
        const QString coluna = QString::fromLatin1(d.coluna);
        // A third party without a country, zone or salesman falls outside every range.
        if (f.listar != ListarAnalise::Nome)
            partes += QStringLiteral(" AND %1 IS NOT NULL").arg(coluna);
        partes += condicaoIntervalo(coluna, f.de, f.ate, QStringLiteral("limite"), p);
    }
    // The grouping closes the inner query, so it has to be added after the last of its optional
    // conditions.
    movimentos += QStringLiteral(" GROUP BY vrelmov.MV_COD, vrelmov.MV_TRG, vrelmov.MV_VAL");
    QString sql = QStringLiteral(
        "SELECT vrelter.CODTER, vrelter.NOMETER, vrelpai.PAISES_TER, vrelzon.ZONAS_TER, vrelvend.VENDE_TER, "
        "vrelter.CODMOEDATER, m.MV_TRG, m.MV_VAL, m.N FROM (%1) m "
        "INNER JOIN vrelter ON vrelter.CODTER = m.MV_COD "
        "LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD "
        "LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD "
        "LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD WHERE vrelter.TIPOTER = :tipo")
                      .arg(movimentos)
                  + partes + QStringLiteral(" ORDER BY ");
    // Each party's rows together, in the group's order; ties of value keep this order: by code
    // in the listing by code, by name (then code) in the others.
    if (*d.campo)
        sql += QString::fromLatin1(d.coluna) + QStringLiteral(", ");
    // leGrupo compares a row only with the party before it and with the first party of its block,
    // so this order is needed for correct sums. The code after the name keeps two parties of the
    // same name apart.
    sql += f.listar == ListarAnalise::Codigo ? QStringLiteral("vrelter.CODTER")
                                             : QStringLiteral("vrelter.NOMETER, vrelter.CODTER");
    c.sql = sql;
    return c;
}

namespace {

// The parties of a third parties' ranking, one group at a time (the whole listing without
// groups): each party's value adds its movements converted into the listing's currency and
// rounded one by one (valorMovimentos, the balance sheet's order), a credit taking off in the
// balance; the group's parties then go highest value first, ties in the statement's order.
// Memory holds one group's parties, never their movements.
class PartesRanking {
public:
    // The statement's columns by position (consultaAnaliseTerceiros).
    enum Coluna { Codigo, Nome, Pais, Zona, Vendedor, Moeda, Lado, Valor, Contagem, NColunas };

    // Only stores what the run needs; the statement is opened by the first leGrupo. A colunaGrupo
    // of -1 makes the whole listing one block, otherwise it is a position in Coluna.
    PartesRanking(QSqlDatabase db, Consulta consulta, MoedasContas moedas, MoedaConta alvo, bool saldos, int colunaGrupo)
        : m_executor(db), m_consulta(std::move(consulta)), m_moedas(std::move(moedas)), m_alvo(std::move(alvo)),
          m_saldos(saldos), m_colunaGrupo(colunaGrupo)
    {
    }

    // Names the values of each delivered row: the first five columns of the statement in their
    // order, then the total that leGrupo appends.
    static QStringList colunas()
    {
        return {QStringLiteral("CODTER"), QStringLiteral("NOMETER"), QStringLiteral("PAISES_TER"), QStringLiteral("ZONAS_TER"),
                QStringLiteral("VENDE_TER"), QStringLiteral("Valor")};
    }

    // Reads one group, totals and sorts its parties and appends them to bloco. It returns false
    // with erro filled on a failure; at the end of the rows it returns true and adds nothing.
    bool leGrupo(std::vector<QVariantList>& bloco, QString& erro)
    {
        if (!m_aberto) {
            m_aberto = true;
            m_executor.defineInstrucaoDoPrograma(true);
            if (!m_executor.abre(m_consulta.sql, m_consulta.parametros, &erro))
                return false;
        }
        struct Parte {
            QVariantList valores;
            Dinheiro::Soma soma;
            double valor = 0;
        };
        std::vector<Parte> partes;
        QVariantList v;
        while (!m_fim && proxima(v, erro)) {
            // The block's first party stands for its group. The comparison can use the same
            // position on both sides because the stored values keep the statement's order from
            // position 0.
            if (!partes.empty() && m_colunaGrupo >= 0 && v.value(m_colunaGrupo) != partes.front().valores.value(m_colunaGrupo)) {
                // The row that reveals the change already belongs to the next group. It is kept
                // for the next call, otherwise that group's first party would lose a movement.
                m_seguinte = std::move(v);
                m_temSeguinte = true;
                break;
            }
            // A party can have several rows, one for each side and amount, so a new entry starts
            // only when the code changes.
            if (partes.empty() || Campos::codigoDeCampo(v.value(Codigo)) != Campos::codigoDeCampo(partes.back().valores.value(Codigo)))
                partes.push_back({v.mid(Codigo, Moeda), Dinheiro::Soma(m_alvo.casas)});
            // The count goes in with the amount, so equal movements are valued together without
            // reading each one.
            const double valor = valorMovimentos(v.value(Valor), v.value(Contagem), m_moedas.daConta(v.value(Moeda)), m_alvo);
            // In the balance a debit of 100 and a credit of 30 leave 70; in the other ranking the
            // amounts are added as they are.
            partes.back().soma += m_saldos ? Regras::sinalLado(v.value(Lado)) * valor : valor;
        }
        // The loop ends in the same way at the end of the rows and on a failure, and only erro
        // tells them apart. Without this test a broken read would pass for a complete group.
        if (!erro.isEmpty())
            return false;
        // The totals are fixed before sorting, so that the comparison works on plain numbers.
        for (Parte& p : partes)
            p.valor = p.soma.valor();
        // Values 50, 80, 50 become 80, 50, 50, and the two equal parties keep the order the
        // statement gave them.
        std::stable_sort(partes.begin(), partes.end(), [](const Parte& a, const Parte& b) { return a.valor > b.valor; });
        for (Parte& p : partes) {
            // The total becomes the sixth value, under the name "Valor" that colunas() gives last.
            p.valores << p.valor;
            bloco.push_back(std::move(p.valores));
        }
        return true;
    }

private:
    // Gives the next row, first the one kept back by leGrupo and then those of the statement.
    // False means the end or a failure, with erro filled in the second case.
    bool proxima(QVariantList& v, QString& erro)
    {
        if (m_temSeguinte) {
            v = std::move(m_seguinte);
            m_temSeguinte = false;
            return true;
        }
        if (!m_executor.proxima(v, &erro)) {
            // Once set, leGrupo reads no more from the closed statement. No kept row can be lost
            // here, because it is always handed out before the statement is read again.
            m_fim = true;
            m_executor.fecha();
            return false;
        }
        // A short row is filled up with nulls, so that every position of Coluna exists.
        while (v.size() < NColunas)
            v.append(QVariant());
        return true;
    }

    ModBD::ConsultaLayout m_executor;
    Consulta m_consulta;
    MoedasContas m_moedas;
    MoedaConta m_alvo;
    bool m_saldos;
    int m_colunaGrupo;
    bool m_aberto = false;
    bool m_fim = false;
    // First row of the next group, valid only while m_temSeguinte is true.
    QVariantList m_seguinte;
    bool m_temSeguinte = false;
};

} // namespace

// Reads from the type's record which side its ranking adds. A type without a record gives
// Desconhecido, and the statement then leaves out the side condition.
ResultadoDe<LadoAnalise> leLadoAnalise(QSqlDatabase db, const QString& tipo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_TIPO FROM vreltip WHERE TIPOS_ABRV = ?"), {tipo}))
        return ModBD::falhaDe(q, db);
    if (!q.next()) {
        // next() is false both for no row and for a failed read, so the error is checked before
        // the type is called unknown.
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return LadoAnalise::Desconhecido;
    }
    // Spaces and letter case don't matter, so " c" counts as "C". Any other value, an empty one
    // included, gives the credit side.
    return q.value(0).toString().trimmed().toUpper() == QLatin1String("C") ? LadoAnalise::Debito
                                                                            : LadoAnalise::Credito;
}

// Prepares the third parties' ranking without running its statement, which opens with the first
// block; an error in it therefore appears during the run. What the filter alone can decide is
// refused first, before any query.
ResultadoDe<PreparacaoRelatorio> relatorioAnaliseTerceiros(QSqlDatabase db, const FiltroAnaliseTerceiros& f)
{
    if (!f.moeda)
        return Resultado::recusada(mensagemSemMoedaRanking(), QStringLiteral("Protector do software"));
    if (f.mes < 1 || f.mes > 12 || f.ano <= 0)
        return Resultado::falha(QString::fromUtf8("Indique o mês da análise."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, {true, *f.moeda, f.nomeMoeda}, CasasEmFalta{0, 0});
    if (!moeda)
        return moeda;
    const ResultadoDe<LadoAnalise> lado = leLadoAnalise(db, f.tipo);
    if (!lado)
        return lado;
    // The parties' currencies, a party without one taken as in the company's current currency.
    const ResultadoDe<qint64> activa = leMoedaActualAnalise(db);
    if (!activa)
        return activa;
    // Not const, since the table of currencies is later moved into PartesRanking.
    ResultadoDe<MoedasContas> moedas = MoedasContas::le(db, int(*activa));
    if (!moedas)
        return moedas;

    auto estado = std::make_shared<EstadoRanking>();
    const ListarDef& d = listarDef(f.listar);
    estado->colunaGrupo = QString::fromLatin1(d.campo);
    // colunaValor stays empty because PartesRanking delivers "Valor" already converted;
    // numeraLinha then only numbers, and the zero test reads this field.
    estado->campoValor = QStringLiteral("Valor");

    const double L = kLarguraRanking;
    Relatorio r = novoRelatorio(QString::fromUtf8(f.saldos ? "Análise Saldos" : "Análise ABC"));
    definePagina(r, false);
    Seccao& s = r.cabecalhoPagina;
    s.altura = 1980;
    cabecalhoRanking(s, r.nome, f.empresa, f.hoje);
    s.adiciona(texto(QStringLiteral("Label64"), 6390, 450, 2880, 360, QStringLiteral("(") + f.tipo + QStringLiteral(")")))
        .tamanho = 12;
    Controlo& diz = s.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1350, L, 330, textoPeriodoAnalise(f.mes, f.acumulado)));
    diz.tamanho = 11;
    const QString cabValor = *lado == LadoAnalise::Desconhecido ? QStringLiteral("Saldo")
                             : *lado == LadoAnalise::Debito   ? QString::fromUtf8("Débito")
                                                              : QString::fromUtf8("Crédito");
    // The headings share their edges with the detail fields below: 0, 540, 1440, 8640 and 10530,
    // ending at 11160. A column's width has to change in both places, and the headings end at
    // 1980, the height of the band.
    titulo(s, QStringLiteral("Label62"), 0, 1710, 540, 270, QStringLiteral("Pos."));
    titulo(s, QStringLiteral("Label63"), 540, 1710, 900, 270, QString::fromUtf8("Código"));
    titulo(s, QStringLiteral("Label1"), 1440, 1710, 7200, 270, QStringLiteral("Nome"));
    titulo(s, QStringLiteral("Label6"), 8640, 1710, 1890, 270, cabValor);
    titulo(s, QStringLiteral("Label8"), 10530, 1710, 630, 270, QStringLiteral("Moeda"));

    const bool agrupa = !estado->colunaGrupo.isEmpty();
    // The group exists in every listing. Without a grouping it breaks on the party's code and both
    // its bands are hidden, so one layout serves all five choices.
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), agrupa ? estado->colunaGrupo : QStringLiteral("CODTER"));
    g.cabecalho.altura = 360;
    g.cabecalho.manterJunto = true;
    const QColor amarelo(255, 255, 192);
    Controlo& lt = g.cabecalho.adiciona(texto(QStringLiteral("LTipo"), 0, 90, 1440, 270, QString::fromUtf8(d.rotulo)));
    lt.negrito = true;
    lt.fundo = amarelo;
    Controlo& ft = g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 1440, 90, 9720, 270, estado->colunaGrupo));
    ft.negrito = true;
    ft.fundo = amarelo;
    g.rodape.altura = 300;
    Controlo& ltot = g.rodape.adiciona(texto(QStringLiteral("LTot"), 0, 0, 9090, 270, QString::fromUtf8(d.total)));
    ltot.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    ltot.fundo = amarelo;
    // Adds the converted values of the rows, so the hidden ones, worth 0, make no difference to
    // it.
    g.rodape.adiciona(soma(QStringLiteral("Field13"), 9090, 0, 1440, 270, QStringLiteral("Valor"), AmbitoResumo::Grupo))
        .fundo = amarelo;
    Controlo& m14 = g.rodape.adiciona(texto(QStringLiteral("Field14"), 10530, 0, 630, 270, moeda->nome));
    m14.fundo = amarelo;
    m14.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    g.cabecalho.visivel = g.rodape.visivel = agrupa;

    r.detalhe.altura = 285;
    r.detalhe.adiciona(campo(QStringLiteral("Field78"), 0, 0, 540, 285, QStringLiteral("Pos"), QStringLiteral("0")))
        .alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    r.detalhe.adiciona(campo(QStringLiteral("Field81"), 540, 0, 900, 285, QStringLiteral("CODTER"), QStringLiteral("0")))
        .alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    r.detalhe.adiciona(campo(QStringLiteral("Field79"), 1440, 0, 7200, 285, QStringLiteral("NOMETER")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 8640, 0, 1890, 285, QStringLiteral("Valor"),
                             QStringLiteral("#,##0.00")));
    r.detalhe.adiciona(texto(QStringLiteral("Field8"), 10530, 0, 630, 285, moeda->nome)).alinhamento =
        Qt::AlignHCenter | Qt::AlignVCenter;

    r.rodapePagina.altura = 450;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 120, 3000, 285));

    r.rodapeRelatorio.altura = 360;
    const QColor cinza(224, 224, 224);
    Controlo& tf = r.rodapeRelatorio.adiciona(texto(QStringLiteral("Label65"), 0, 45, 9090, 270,
                                                    QStringLiteral("Total Final:")));
    tf.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    tf.fundo = cinza;
    tf.negrito = true;
    r.rodapeRelatorio.adiciona(soma(QStringLiteral("Field83"), 9090, 45, 1440, 270, QStringLiteral("Valor"),
                                    AmbitoResumo::Relatorio)).fundo = cinza;
    Controlo& m82 = r.rodapeRelatorio.adiciona(texto(QStringLiteral("Field82"), 10530, 45, 630, 270, moeda->nome));
    m82.fundo = cinza;
    m82.alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;

    const MoedaConta alvo{int(*f.moeda), moeda->nome, moeda->cambio, moeda->casas};
    // Must point to the same column as the campo of listarDef, here by position and there by name:
    // PartesRanking cuts its blocks by this one, while the numbering and the report's group break
    // by the other.
    const int colunaGrupo = f.listar == ListarAnalise::Pais       ? PartesRanking::Pais
                            : f.listar == ListarAnalise::Zona     ? PartesRanking::Zona
                            : f.listar == ListarAnalise::Vendedor ? PartesRanking::Vendedor
                                                                  : -1;
    // Shared because the lambda of the source holds it, which keeps the open statement and the
    // kept row alive between blocks.
    auto partes = std::make_shared<PartesRanking>(db, consultaAnaliseTerceiros(f, *lado, Dialecto::tipoDe(db)),
                                                  std::move(*moedas), alvo, f.saldos, colunaGrupo);
    auto fonte = std::make_unique<FonteBlocos>(
        PartesRanking::colunas(), [partes](std::vector<QVariantList>& bloco, QString& erro) { return partes->leGrupo(bloco, erro); });
    return preparaRanking(std::move(r), std::move(fonte), f.top, estado, true);
}

// Gives one entry for each record, in the order the database returns them. A null abbreviation
// becomes an empty text and keeps its place.
ResultadoDe<QStringList> leTiposTerceiro(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip"), {}))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QString() : q.value(0).toString());
    // The loop also stops on a failed read, so a list cut short is reported as a failure and not
    // returned.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

// Takes the first record only. No record, or a null in it, gives 0.
ResultadoDe<qint64> leMoedaActualAnalise(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT EURO_ACT FROM vrelmda"), {}))
        return ModBD::falhaDe(q, db);
    if (q.next())
        return q.value(0).toLongLong();
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return qint64(0);
}

// ---- Articles --------------------------------------------------------------------------------

namespace {

// The same text goes into SELECT and GROUP BY, which keeps the two in step: a column that is
// selected without being summed has to be grouped as well.
QString colunasArtigos(ListarArtigos l)
{
    switch (l) {
    case ListarArtigos::Artigo: return QStringLiteral("vrelart.ART_COD, vrelart.ART_NOME");
    case ListarArtigos::Familia:
        return QStringLiteral("vrelart.ART_FAM, vrelfam.ART_FAMILIA, vrelart.ART_COD, vrelart.ART_NOME");
    case ListarArtigos::Grupo:
        return QStringLiteral("vrelfam.grupo, vrelgrupos.nomegf, vrelart.ART_FAM, vrelfam.ART_FAMILIA, "
                              "vrelart.ART_COD, vrelart.ART_NOME");
    }
    return {};
}

} // namespace

// Builds one row for each article sold in the period, with its net value in the base currency. The
// database does the sorting, so a "Top" cut on the rows as they come keeps the highest values when
// there are no groups.
Consulta consultaAnaliseArtigos(const FiltroAnaliseArtigos& f, Dialecto::TipoBD)
{
    Consulta c;
    QVariantMap& p = c.parametros;
    const QString colunas = colunasArtigos(f.listar);
    // The line less its two discounts, one after the other (an empty discount takes nothing
    // off), brought from its document's currency to the base currency by the document's rate
    // (a missing rate counts as 1, as the money module's ContaUm): documents in several
    // currencies add as one. The run converts the sum to the listing's currency.
    const QString divisor = Regras::sqlCambioEfectivo(QStringLiteral("vrelcabstk.CAMBIO_S"));
    // Price 10, quantity 5, discounts of 10 and 20 and a rate of 2 give 50 * 0.9 * 0.8 / 2 = 18.
    // COALESCE is needed because a null discount would make the whole product null, and SUM would
    // leave the line out.
    const QString linha = QStringLiteral(
        "vrellinstk.PRECO_LS * vrellinstk.QUANTIDADE_LS * (1 - COALESCE(vrellinstk.DESC1_LS, 0) / 100.0) "
        "* (1 - COALESCE(vrellinstk.DESC2_LS, 0) / 100.0) / %1").arg(divisor);
    // Sales, debit notes and invoices add; every other kind (credit notes) subtracts.
    const QString valor = QStringLiteral("SUM(CASE WHEN vreldocstk.DOC_TIPO2 IN ('F', 'V', 'D') THEN (%1) "
                                         "ELSE -(%1) END)")
                              .arg(linha);
    // The family and group tables are joined with LEFT JOIN, so that an article without a family,
    // or whose family has no group, stays in the listing. The date test ends before :fim, which
    // keeps documents of the last day at any hour.
    QString sql = QStringLiteral("SELECT ") + colunas + QStringLiteral(", ") + valor
                  + QStringLiteral(
                      " AS Valor FROM vrelcabstk INNER JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD "
                      "INNER JOIN vrellinstk ON vrelcabstk.CHAVE_CABECALHO = vrellinstk.CAB_NUMERO "
                      "INNER JOIN vrelart ON vrellinstk.CODART_LS = vrelart.ART_COD "
                      "LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA "
                      "LEFT JOIN vrelgrupos ON vrelfam.grupo = vrelgrupos.codgf "
                      "WHERE vreldocstk.DOC_TIPO = 'V' AND ")
                  + Regras::sqlNaoAnulado(u"vrelcabstk")
                  + QStringLiteral(" AND vrelcabstk.DATA_DOC_S >= :inicio AND vrelcabstk.DATA_DOC_S < :fim");
    const PeriodoAnalise periodo = periodoAnalise(f.ano, f.mes, f.acumulado);
    p.insert(QStringLiteral("inicio"), periodo.inicio);
    p.insert(QStringLiteral("fim"), periodo.fim);
    QString prefixo;
    if (f.listar == ListarArtigos::Artigo) {
        sql += condicaoIntervalo(f.porNome ? QStringLiteral("vrelart.ART_NOME") : QStringLiteral("vrelart.ART_COD"),
                                 f.de, f.ate, QStringLiteral("limite"), p);
    } else if (f.porNome) {
        const QString coluna = f.listar == ListarArtigos::Familia ? QStringLiteral("vrelfam.ART_FAMILIA")
                                                                  : QStringLiteral("vrelgrupos.nomegf");
        sql += condicaoIntervalo(coluna, f.de, f.ate, QStringLiteral("limite"), p);
        // The sort starts with the group's column, so that the value orders the articles only
        // inside their group. A listing by article leaves prefixo empty and sorts by value at
        // once.
        prefixo = coluna + QStringLiteral(", ");
    } else {
        // Family and group codes by the number the bound begins with; a bound that begins with
        // no number (the empty "from" and the letters of the default "to") is no bound.
        const QString coluna = f.listar == ListarArtigos::Familia ? QStringLiteral("vrelart.ART_FAM")
                                                                  : QStringLiteral("vrelfam.grupo");
        // A bound of "12ab" is used as 12 and one of "zzz" is dropped. Each bound stands alone, so
        // a range may be open at either end. Once a bound applies, articles with a null code drop
        // out, because a null meets no comparison.
        const QString de = digitosIniciaisRanking(f.de.trimmed()), ate = digitosIniciaisRanking(f.ate.trimmed());
        if (!de.isEmpty()) {
            sql += QStringLiteral(" AND %1 >= :limiteDe").arg(coluna);
            p.insert(QStringLiteral("limiteDe"), de.toLongLong());
        }
        if (!ate.isEmpty()) {
            sql += QStringLiteral(" AND %1 <= :limiteAte").arg(coluna);
            p.insert(QStringLiteral("limiteAte"), ate.toLongLong());
        }
        prefixo = coluna + QStringLiteral(", ");
    }
    // Articles of equal value follow their code, which keeps positions the same from one run to
    // the next.
    sql += QStringLiteral(" GROUP BY ") + colunas + QStringLiteral(" ORDER BY ") + prefixo
           + QStringLiteral("Valor DESC, vrelart.ART_COD");
    c.sql = sql;
    return c;
}

// Prepares the articles' ranking with the same checks and page frame as the third parties' one.
// Here the database adds in the base currency and each article's sum is converted once, not
// movement by movement.
ResultadoDe<PreparacaoRelatorio> relatorioAnaliseArtigos(QSqlDatabase db, const FiltroAnaliseArtigos& f)
{
    if (!f.moeda)
        return Resultado::recusada(mensagemSemMoedaRanking(), QStringLiteral("Protector do software"));
    if (f.mes < 1 || f.mes > 12 || f.ano <= 0)
        return Resultado::falha(QString::fromUtf8("Indique o mês da análise."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, {true, *f.moeda, f.nomeMoeda}, CasasEmFalta{0, 0});
    if (!moeda)
        return moeda;

    auto estado = std::make_shared<EstadoRanking>();
    // The statement's "Valor" stays in the row as read, and the converted amount goes beside it in
    // "Valorx". The layout must print and add "Valorx", or the listing would show base currency.
    // With colunaGrupo left empty the positions run on across the groups.
    estado->colunaValor = QStringLiteral("Valor");
    estado->campoValor = QStringLiteral("Valorx");
    estado->cambio = moeda->cambio;
    estado->casas = moeda->casas;

    const double L = kLarguraRanking;
    Relatorio r = novoRelatorio(QString::fromUtf8("Análise ABC Artigos"));
    definePagina(r, false);
    Seccao& s = r.cabecalhoPagina;
    s.altura = 1980;
    cabecalhoRanking(s, r.nome, f.empresa, f.hoje);
    Controlo& diz = s.adiciona(texto(QStringLiteral("TxtDiz"), 0, 1350, L, 330, textoPeriodoAnalise(f.mes, f.acumulado)));
    diz.tamanho = 11;
    // Same column edges as the detail below: 0, 540, 1440 and 9270, ending at 11160. There is no
    // currency column here; the currency's name stands in the label of the final total.
    titulo(s, QStringLiteral("Label62"), 0, 1710, 540, 270, QStringLiteral("Pos."));
    titulo(s, QStringLiteral("Label63"), 540, 1710, 900, 270, QString::fromUtf8("Código"));
    titulo(s, QStringLiteral("Label1"), 1440, 1710, 7830, 270, QStringLiteral("Nome"));
    titulo(s, QStringLiteral("Label6"), 9270, 1710, 1890, 270, QStringLiteral("Saldo"));

    const bool agrupa = f.listar != ListarArtigos::Artigo;
    // By group, the name is both the break and the heading; by family, the break is on the code
    // while the heading prints the name.
    const QString quebra = f.listar == ListarArtigos::Grupo ? QStringLiteral("nomegf") : QStringLiteral("ART_FAM");
    const QString nomeGrupo = f.listar == ListarArtigos::Grupo ? QStringLiteral("nomegf") : QStringLiteral("ART_FAMILIA");
    // As in the other ranking, a listing without groups still has this one, on the article's code,
    // with its bands hidden.
    Grupo& g = r.adicionaGrupo(QStringLiteral("Group1"), agrupa ? quebra : QStringLiteral("ART_COD"));
    const QColor amarelo(255, 255, 192);
    g.cabecalho.altura = 360;
    g.cabecalho.manterJunto = true;
    Controlo& lt = g.cabecalho.adiciona(texto(QStringLiteral("LTipo"), 0, 45, 1440, 270,
                                              QString::fromUtf8(f.listar == ListarArtigos::Grupo ? "Grupo:" : "Família:")));
    lt.negrito = true;
    lt.fundo = amarelo;
    Controlo& ft = g.cabecalho.adiciona(campo(QStringLiteral("FTipo"), 1440, 45, 9720, 270, nomeGrupo));
    ft.negrito = true;
    ft.fundo = amarelo;
    g.rodape.altura = 360;
    Controlo& ltot = g.rodape.adiciona(texto(QStringLiteral("LTot"), 0, 45, 9270, 270, QString::fromUtf8("Total Família:")));
    ltot.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    ltot.fundo = amarelo;
    g.rodape.adiciona(soma(QStringLiteral("Field13"), 9270, 45, 1890, 270, QStringLiteral("Valorx"), AmbitoResumo::Grupo))
        .fundo = amarelo;
    g.cabecalho.visivel = g.rodape.visivel = agrupa;

    r.detalhe.altura = 285;
    r.detalhe.adiciona(campo(QStringLiteral("Field78"), 0, 0, 540, 285, QStringLiteral("Pos"), QStringLiteral("0")))
        .alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    r.detalhe.adiciona(campo(QStringLiteral("Field81"), 540, 0, 900, 285, QStringLiteral("ART_COD")))
        .alinhamento = Qt::AlignHCenter | Qt::AlignVCenter;
    r.detalhe.adiciona(campo(QStringLiteral("Field79"), 1440, 0, 7830, 285, QStringLiteral("ART_NOME")));
    r.detalhe.adiciona(campo(QStringLiteral("FValor"), 9270, 0, 1890, 285, QStringLiteral("Valorx"),
                             QStringLiteral("#,##0.00")));

    r.rodapePagina.altura = 450;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), L - 3000, 120, 3000, 285));

    r.rodapeRelatorio.altura = 360;
    const QColor cinza(224, 224, 224);
    Controlo& tf = r.rodapeRelatorio.adiciona(
        texto(QStringLiteral("Label65"), 0, 45, 9270, 270,
              QStringLiteral("Moeda (") + f.nomeMoeda + QStringLiteral(")  -  Total final:")));
    tf.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    tf.fundo = cinza;
    tf.negrito = true;
    // Adds the amounts as converted and rounded for each row, so the total agrees with the printed
    // column.
    r.rodapeRelatorio.adiciona(soma(QStringLiteral("Field83"), 9270, 45, 1890, 270, QStringLiteral("Valorx"),
                                    AmbitoResumo::Relatorio)).fundo = cinza;

    const Consulta c = consultaAnaliseArtigos(f, Dialecto::tipoDe(db));
    // The last argument leaves articles worth 0 in print, for instance when credit notes cancel
    // the sales, so the printed positions have no gaps.
    return preparaRanking(std::move(r), std::make_unique<FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.parametros),
                          f.top, estado, false);
}

} // namespace Listagens
