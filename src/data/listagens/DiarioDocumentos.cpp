/*
 * Builds the documents journal from one query over the document headers, with a group for each
 * document type. A callback on each fetched row converts its amounts to the listing currency,
 * writes them back under the column names the layout is bound to, and adds its VAT buckets to the
 * summaries in a shared state. A second callback runs as sections are formatted: it sizes the
 * detail to the buckets in use and fills the footers from those summaries. The grouping depends on
 * the query ordering by type first, and the footers depend on the rows having been accumulated
 * before they are formatted.
 */
#include "data/listagens/DiarioDocumentos.h"

#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "platform/relatorios/Construtores.h"
#include "data/regras/EstadoDocumento.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace Listagens {

using namespace Relatorios;

namespace {

// The number of VAT buckets in a document header. The query's column names, the row arrays and the
// detail's controls are generated from it, so each bucket up to this number needs its three
// columns in the headers' view.
constexpr int kSlots = 9;
// The usable width: the last column starts at 11160 and is 360 wide, which ends exactly here.
constexpr double kLarguraDiario = 11520;
// The room between a total, right-aligned, and the currency's code after it, which reads from its
// left edge: without it the largest total runs into the code.
constexpr double kIntervaloMoeda = 90;
// The controls are 255 high, so each line keeps a gap of 5 below it.
constexpr double kLinhaDetalhe = 260;
constexpr double kLinhaRodape = 270;
// One letter for each entry of movimentosDiarioDocumentos(), in the same order: index 1 is "Venda"
// there and V here. A change to one list must be made in the other.
const char kMovimentosDiario[] = "CVESNTAP";

// Makes the numbered column and control names: n("TBINC_TD_", 3) gives "TBINC_TD_3".
QString n(const char* prefixo, int i)
{
    return QString::fromLatin1(prefixo) + QString::number(i);
}

// A VAT summary: the base and VAT of each rate, the rates in the order they first appear. It
// holds every rate its documents carry, however many.
struct ResumoIva {
    struct Taxa {
        double taxa = 0;
        double incidencia = 0;
        double iva = 0;
    };
    // The position matters: line k of a footer shows element k, so the first rate met stays on the
    // totals' line.
    std::vector<Taxa> taxas;

    // Adds one bucket to its rate, creating the rate when it is new. The rates are compared
    // exactly, which holds as long as equal rates come from the same conversion of a column's
    // value.
    void soma(double taxa, double incidencia, double iva, int casas)
    {
        auto it = std::find_if(taxas.begin(), taxas.end(), [taxa](const Taxa& t) { return t.taxa == taxa; });
        if (it == taxas.end()) {
            taxas.push_back({taxa, 0, 0});
            // Taken again because push_back may reallocate the vector and leave the old iterator
            // invalid.
            it = taxas.end() - 1;
        }
        // Sums of amounts of the listing's decimals, freed of the binary noise of adding them.
        it->incidencia = ModMain::ArredondaValor(it->incidencia + incidencia, casas + 2);
        it->iva = ModMain::ArredondaValor(it->iva + iva, casas + 2);
    }
};

// The run state of the journal: the listing currency, each type's VAT summary and the final
// one. A type's summary is kept by its code: its footer prints once the next type's first row
// has been read.
struct EstadoDiarioDocumentos : DiarioBase {
    // Amounts here are unsigned: a type made up of credit notes has a positive summary.
    QHash<qint64, ResumoIva> grupos;
    // Signed amounts, and only of the kinds that count in the final totals.
    ResumoIva relatorio;
    // The bucket (2 to kSlots) each of the detail's controls shows, 0 for none: found once,
    // not for every row.
    std::vector<int> baldesDetalhe;

    // Returns a list parallel to the detail's controls, recognising a bucket by the bound column:
    // "TBTAX_TD_4" gives 4, "NRDOC_S" gives 0. Bucket 1 also gives 0, since its line is not
    // switched on and off. The list is rebuilt only when the number of controls changes, so
    // replacing or reordering controls at run time would leave it stale.
    const std::vector<int>& baldesDe(const Seccao& detalhe)
    {
        if (baldesDetalhe.size() != detalhe.controlos.size()) {
            baldesDetalhe.assign(detalhe.controlos.size(), 0);
            for (size_t i = 0; i < detalhe.controlos.size(); ++i) {
                const QString& campo = detalhe.controlos[i].campo;
                for (int b = 2; b <= kSlots; ++b)
                    if (campo.endsWith(QLatin1Char('_') + QString::number(b)) && campo.startsWith(QLatin1String("TB")))
                        baldesDetalhe[i] = b;
            }
        }
        return baldesDetalhe;
    }

    // Turns a raw row into what the report prints and sums. The raw amounts are read before the
    // converted ones are defined under the same names; reversing that order could convert an
    // amount twice.
    void buscaLinha(Linha& l)
    {
        const qint64 tipo = l.valor(QStringLiteral("DOC_COD")).toLongLong();
        l.define(QStringLiteral("XMDA"), moeda.nome);
        l.define(QStringLiteral("TIPODOC"), l.valor(QStringLiteral("DOC_NOME")).toString() + QStringLiteral(" (")
                                                + l.valor(QStringLiteral("DOC_ABRV")).toString() + QLatin1Char(')'));
        // The printed columns take "Erro" or zero, but the columns the footers sum take zero in
        // both cases, so that text never reaches a total.
        const auto zeraValores = [&](bool erro) {
            const QVariant v = erro ? QVariant(QStringLiteral("Erro")) : QVariant(0.0);
            l.define(QStringLiteral("ILIQ_TD"), v);
            l.define(QStringLiteral("LIQU_TD"), v);
            l.define(QStringLiteral("TOTDESC"), v);
            for (const char* c : {"SILIQ_TD", "SLIQU_TD", "STOTDESC", "XILIQ_TD", "XTOTDESC", "XLIQU_TD"})
                l.define(QString::fromLatin1(c), 0.0);
        };

        // Zero from the start, so a cancelled document or one without a rate overwrites its raw
        // buckets with zeros below and takes a single detail line.
        std::array<double, kSlots> inc{}, taxa{}, iva{};
        const bool anulado = Regras::anulado(l.valor(QStringLiteral("MARCA_S")));
        // Trimmed and in upper case, so that padding or lower case in the column does not change
        // how the document counts.
        const QString kind = l.valor(QStringLiteral("DOC_TIPO2")).toString().trimmed().toUpper();
        int sinal = 0;   // in the final totals: 1, -1 (credit notes) or 0
        if (anulado) {
            zeraValores(false);
        } else {
            // Read before the exchange rate is checked: a document that cannot be converted still
            // carries its VAT rates, beside zero amounts.
            for (int b = 0; b < kSlots; ++b)
                taxa[b] = l.valor(n("TBTAX_TD_", b + 1)).toDouble();
            // A document without a rate is left out of the figures.
            if (const std::optional<double> cambio = Dinheiro::cambio(l.valor(QStringLiteral("CAMBIO_S")))) {
                const auto conv = [&](const QVariant& v) { return converte(v, *cambio); };
                // The gross amount is worked out in the document's own currency and converted
                // once, at the end.
                const double iliq =
                    conv(iliquidoDiario(l.valor(QStringLiteral("DOC_TIPO2")), l.valor(QStringLiteral("ILIQ_TD")),
                                        l.valor(QStringLiteral("LIQU_TD")), l.valor(QStringLiteral("DSCLIN_TD")),
                                        l.valor(QStringLiteral("ValRet"))));
                const double liqu = conv(l.valor(QStringLiteral("LIQU_TD")));
                const QVariant fin = l.valor(QStringLiteral("DSCFIN_TD"));
                const QVariant lin = l.valor(QStringLiteral("DSCLIN_TD"));
                // A null in either discount makes the sum 0: with 5 in one and null in the other,
                // the row shows 0 and not 5.
                const double desc = fin.isNull() || lin.isNull() ? 0 : conv(fin.toDouble() + lin.toDouble());
                l.define(QStringLiteral("ILIQ_TD"), iliq);
                l.define(QStringLiteral("LIQU_TD"), liqu);
                l.define(QStringLiteral("TOTDESC"), desc);
                // The S columns feed the type's footer without a sign, the X columns further down
                // feed the final one with it. An invoice of 100 and a credit note of 30 give type
                // totals of 100 and 30, and a final total of 70.
                l.define(QStringLiteral("SILIQ_TD"), iliq);
                l.define(QStringLiteral("SLIQU_TD"), liqu);
                l.define(QStringLiteral("STOTDESC"), desc);
                if (kind == QLatin1String("F") || kind == QLatin1String("V") || kind == QLatin1String("D"))
                    sinal = 1;
                else if (kind == QLatin1String("C"))
                    sinal = -1;
                l.define(QStringLiteral("XILIQ_TD"), sinal * iliq);
                l.define(QStringLiteral("XTOTDESC"), sinal * desc);
                l.define(QStringLiteral("XLIQU_TD"), sinal * liqu);
                // Every kind's buckets enter the summaries in the listing currency; a receipt's
                // first bucket is its discount and its VAT regularisation.
                for (int b = 0; b < kSlots; ++b) {
                    inc[b] = conv(l.valor(n("TBINC_TD_", b + 1)));
                    iva[b] = conv(l.valor(n("TBIVA_TD_", b + 1)));
                }
                // Must follow the loop, which would otherwise put the raw first bucket back. The
                // rate of that bucket stays as read.
                if (kind == QLatin1String("R")) {
                    inc[0] = conv(lin);
                    iva[0] = conv(l.valor(QStringLiteral("TOTIVA_TD")));
                }
            } else {
                zeraValores(true);
            }
        }
        // Held by reference for the loop below; nothing else is inserted into the hash meanwhile,
        // which could invalidate it.
        ResumoIva& grupo = grupos[tipo];
        for (int b = 0; b < kSlots; ++b) {
            l.define(n("TBINC_TD_", b + 1), inc[b]);
            l.define(n("TBTAX_TD_", b + 1), taxa[b]);
            l.define(n("TBIVA_TD_", b + 1), iva[b]);
            // Without a base the bucket creates no rate, so unused buckets do not add empty lines
            // to a summary. The values were defined above all the same, since the detail prints
            // them.
            if (anulado || inc[b] == 0)
                continue;
            // With 100 at one rate on an invoice and 40 at the same rate on a credit note, each
            // type's summary gets its own positive amount and the final one ends at 60.
            grupo.soma(taxa[b], inc[b], iva[b], moeda.casas);
            if (sinal != 0)
                relatorio.soma(taxa[b], sinal * inc[b], sinal * iva[b], moeda.casas);
        }
    }
};

// The names of the fields of a summary's line k (0 the first): incidence, rate and VAT. The
// first five lines keep the names they always had.
struct CamposSlot {
    QString inc, tx, iva;
};
// The layout creates the controls under these names and formataRodape finds them by the same
// names, so both must go through here. Past the fifth line the names are composed: k = 5 gives
// "ZResumoInc6" in a type's footer and "XResumoInc6" in the final one.
CamposSlot camposSlot(bool final, int k)
{
    static const char* const grupo[][3] = {{"ZInc1", "ZTx1", "ZIVA1"},
                                           {"Zinc2", "ZTx2", "ZIVA2"},
                                           {"Zinc3", "ZTx3", "ZIVA3"},
                                           {"Zinc4", "ZTx4", "ZIVA4"},
                                           {"Zinc5", "ZTx5", "ZIVA5"}};
    static const char* const relatorio[][3] = {{"Field63", "Field62", "Field61"},
                                               {"Field57", "Field56", "Field55"},
                                               {"Field54", "Field53", "Field52"},
                                               {"Field51", "Field50", "Field49"},
                                               {"Field48", "Field47", "Field46"}};
    // The tables hold five lines, so k must stay below 5 to index them.
    if (k < 5) {
        const auto& c = final ? relatorio[k] : grupo[k];
        return {QString::fromLatin1(c[0]), QString::fromLatin1(c[1]), QString::fromLatin1(c[2])};
    }
    const QString p = final ? QStringLiteral("XResumo") : QStringLiteral("ZResumo");
    const QString i = QString::number(k + 1);
    return {p + QStringLiteral("Inc") + i, p + QStringLiteral("Tx") + i, p + QStringLiteral("IVA") + i};
}

// One line of a summary, its three fields at the height y of the footer.
void adicionaSlot(Seccao& s, const CamposSlot& c, double y)
{
    // The positions repeat the detail's VAT columns, so that summary and buckets line up. The font
    // size is set here because lines added while the report runs come after the pass at the end of
    // definicao that sets it.
    const QString fmt = QStringLiteral("#,##0.00");
    s.adiciona(campo(c.inc, 7290, y, 1260, 255, QString(), fmt)).tamanho = 8;
    Controlo& tx = s.adiciona(campo(c.tx, 8550, y, 270, 255, QString()));
    tx.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
    tx.tamanho = 8;
    s.adiciona(campo(c.iva, 8820, y, 990, 255, QString(), fmt)).tamanho = 8;
}

// A footer's VAT summary: the first rate beside the totals, every other rate whose incidence is
// not 0 on a line of its own below, as many as the summary holds; the footer grows a line for
// each and 200 twips last. Without a rate the first line shows zeros.
void formataRodape(Seccao& s, const ResumoIva& resumo, bool final, const char* lateral)
{
    // The same section is formatted again for the next type, so the height starts over instead of
    // growing from the previous footer.
    s.altura = kLinhaRodape;
    double lado = 0;
    int linhas = 0;
    // Runs past the summary's last rate while controls exist, to clear and hide lines left by a
    // longer summary. With two rates and the five built lines, k = 0 and 1 are filled, 2 to 4 are
    // hidden and 5 ends the loop.
    for (int k = 0;; ++k) {
        const CamposSlot c = camposSlot(final, k);
        Controlo* inc = s.controlo(c.inc);
        if (k >= int(resumo.taxas.size()) && !inc)
            break;
        if (!inc) {
            // The height given here does not last: a line shown is moved to its place below.
            adicionaSlot(s, c, 0);
            inc = s.controlo(c.inc);
        }
        Controlo* tx = s.controlo(c.tx);
        Controlo* iva = s.controlo(c.iva);
        const ResumoIva::Taxa t = k < int(resumo.taxas.size()) ? resumo.taxas[size_t(k)] : ResumoIva::Taxa{};
        inc->defineValor(t.incidencia);
        tx->defineValor(t.taxa);
        iva->defineValor(t.iva);
        // A rate can end with no incidence, as when a credit note of 100 cancels an invoice of 100
        // in the final summary. Its line is then dropped, unless it is the first.
        const bool mostra = k == 0 || t.incidencia != 0;
        for (Controlo* x : {inc, tx, iva}) {
            x->visivel = mostra;
            // Placed by the count of lines shown, not by k, so a hidden rate leaves no gap: if the
            // second rate is hidden, the third takes the top at 270.
            if (k > 0 && mostra)
                x->rect.moveTop(linhas * kLinhaRodape);
        }
        // Three lines shown give a section of 270 + 2 * 270 + 200 = 1010 and a side control 540
        // high.
        if (k > 0 && mostra) {
            s.altura += kLinhaRodape;
            lado += kLinhaRodape;
        }
        if (mostra)
            ++linhas;
    }
    if (Controlo* f = s.controlo(QString::fromLatin1(lateral)))
        f->rect.setHeight(lado);
    s.altura += 200;
}

// Lays out the report without touching data. The column names given to the fields are those of the
// query or those buscaLinha defines, and the control names passed as "lateral" or looked up by the
// section callback must stay as they are here.
Relatorio definicao(const FiltroDiarioDocumentos& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Diário de documentos"));
    // The equal margins centre the journal's width on the page.
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraDiario) / 2;
    const double w = kLarguraDiario;
    const QString fmt = QStringLiteral("#,##0.00");

    // Each column starts where the one before it ends, and the detail's fields repeat these
    // positions. The document total alone is narrowed, to leave the gap before the currency code.
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QStringLiteral("(Detalhado)"), f.empresa,
                              textoDatas(QStringLiteral("Diário tirado de "), f.de, QStringLiteral(" a "), f.ate),
                              f.hoje, 40},
                    w,
                    {{0, 1260, QStringLiteral("Nº Doc.")},
                     {1260, 990, QStringLiteral("Data")},
                     {2250, 2880, QStringLiteral("Nome Cliente")},
                     {5130, 1170, QStringLiteral("Ilíquido"), true},
                     {6300, 990, QStringLiteral("Descontos"), true},
                     {7290, 1260, QStringLiteral("Incidência"), true},
                     {8550, 270, QStringLiteral("Tx"), true},
                     {8820, 990, QStringLiteral("Valor IVA"), true},
                     {9810, 1350 - kIntervaloMoeda, QStringLiteral("Total doc."), true},
                     {11160, 360, QStringLiteral("Mda")}});

    // Breaks on the type's code, so rows of one type must arrive together; otherwise the type
    // would get several headers and footers.
    Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), QStringLiteral("DOC_COD"));
    g.cabecalho.nome = QStringLiteral("GroupHeader1");
    g.cabecalho.altura = 285;
    Controlo& tipo = g.cabecalho.adiciona(campo(QStringLiteral("Field5"), 0, 0, w, 285, QStringLiteral("TIPODOC")));
    tipo.negrito = true;

    // The detail: bucket 1 on the first line, each other bucket used below (up to the nine a
    // document holds), a line of the detail's height each, so that the last stays inside the
    // section however many there are.
    Seccao& d = r.detalhe;
    d.altura = kLinhaDetalhe;
    d.visivel = !f.soTotais;
    d.adiciona(campo(QStringLiteral("FCod"), 0, 0, 1260, 255, QStringLiteral("NRDOC_S")));
    d.adiciona(campo(QStringLiteral("FData"), 1260, 0, 990, 255, QStringLiteral("DATA_DOC_S"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    d.adiciona(campo(QStringLiteral("FNome"), 2250, 0, 2880, 255, QStringLiteral("NOME_CLIENTE_S")));
    d.adiciona(campo(QStringLiteral("TxtIliq"), 5130, 0, 1170, 255, QStringLiteral("ILIQ_TD"), fmt));
    d.adiciona(campo(QStringLiteral("TxtDesc"), 6300, 0, 990, 255, QStringLiteral("TOTDESC"), fmt));
    const char* const incs[] = {"TxtInc", "Field14", "Field17", "Field20", "Field23"};
    const char* const txs[] = {"TxtTx", "Field13", "Field16", "Field19", "Field22"};
    const char* const ivas[] = {"TxtValIVA", "Field12", "Field15", "Field18", "Field21"};
    for (int b = 0; b < kSlots; ++b) {
        const double y = b * kLinhaDetalhe;
        // The first five buckets have fixed control names; from the sixth on they are numbered, b
        // = 5 giving "TxtInc6".
        const auto nome = [b](const char* const (&primeiros)[5], const char* outro) {
            return b < 5 ? QString::fromLatin1(primeiros[b]) : n(outro, b + 1);
        };
        // The bound column matters beyond printing: baldesDe tells which bucket a control belongs
        // to by this name.
        d.adiciona(campo(nome(incs, "TxtInc"), 7290, y, 1260, 255, n("TBINC_TD_", b + 1), fmt));
        Controlo& t = d.adiciona(campo(nome(txs, "TxtTx"), 8550, y, 270, 255, n("TBTAX_TD_", b + 1)));
        t.alinhamento = Qt::AlignRight | Qt::AlignVCenter;
        d.adiciona(campo(nome(ivas, "TxtValIVA"), 8820, y, 990, 255, n("TBIVA_TD_", b + 1), fmt));
    }
    d.adiciona(campo(QStringLiteral("TxtTotDoc"), 9810, 0, 1350 - kIntervaloMoeda, 255, QStringLiteral("LIQU_TD"), fmt));
    d.adiciona(campo(QStringLiteral("Field24"), 11160, 0, 360, 255, QStringLiteral("XMDA")));
    // Reaches from just before the gross amount to the right edge on a white ground. It starts
    // hidden, and the section callback sets its visibility for each row.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("lAnul"), 4950, 0, w - 4950, 255, QStringLiteral("Documento anulado")));
    anulado.visivel = false;
    anulado.negrito = true;
    anulado.fundo = Qt::white;

    // The footers: the totals with the VAT summary's first rate on the first line, its other
    // rates below (formataRodape adds the lines a summary needs beyond these five).
    const auto rodape = [&](Seccao& s, AmbitoResumo ambito, const char* rotulo, const char* rotuloNome,
                            const char* const somas[3], const char* const colunas[3], bool final, const char* mda,
                            const char* lateral) {
        // Builds either footer: "final" selects the set of summary names, while "somas" and
        // "colunas" pair each total's control with the column it sums.
        s.altura = kLinhaRodape;
        Controlo& t = s.adiciona(texto(QString::fromLatin1(rotuloNome), 0, 0, 5130, 255, QString::fromUtf8(rotulo)));
        t.negrito = true;
        // The gross, discount and document total columns; the room between the last two is left to
        // the VAT summary.
        const double xs[] = {5130, 6300, 9810};
        const double ws[] = {1170, 990, 1350 - kIntervaloMoeda};
        for (int i = 0; i < 3; ++i)
            s.adiciona(soma(QString::fromLatin1(somas[i]), xs[i], 0, ws[i], 255, QString::fromLatin1(colunas[i]), ambito));
        // Stacked here only as a starting layout, since formataRodape decides which lines show and
        // where.
        for (int k = 0; k < 5; ++k)
            adicionaSlot(s, camposSlot(final, k), k * 270);
        s.adiciona(texto(QString::fromLatin1(mda), 11160, 0, 360, 255, moeda.nome));
        // Has no height until formataRodape stretches it beside the summary's extra lines.
        s.adiciona(texto(QString::fromLatin1(lateral), 6030, 270, 1260, 0, QString()));
        s.adiciona(linhaHorizontal(QString::fromLatin1(rotuloNome) + QStringLiteral("Linha"), 5130, 0, w - 5130));
    };
    // The unsigned columns, so a type of credit notes totals positive.
    const char* const somasGrupo[] = {"Field6", "Field7", "ZTot"};
    const char* const colunasGrupo[] = {"SILIQ_TD", "STOTDESC", "SLIQU_TD"};
    rodape(g.rodape, AmbitoResumo::Grupo, "Total Documento:", "Field11", somasGrupo, colunasGrupo, false, "FMda", "Field45");
    g.rodape.nome = QStringLiteral("GroupFooter1");
    const char* const somasFinal[] = {"Field65", "Field64", "Field60"};
    // The signed columns, in which receipts and cancelled documents are zero.
    const char* const colunasFinal[] = {"XILIQ_TD", "XTOTDESC", "XLIQU_TD"};
    rodape(r.rodapeRelatorio, AmbitoResumo::Relatorio, "Total Final:", "Field44", somasFinal, colunasFinal, true, "FMda2",
           "Field58");

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    // The columns are narrow: lines and totals in 8 points.
    for (Seccao* s : {&d, &g.rodape, &r.rodapeRelatorio})
        for (Controlo& c : s->controlos)
            c.tamanho = 8;
    return r;
}

} // namespace

// The filter's index points into this list and into kMovimentosDiario alike, so the order of the
// two must stay the same.
QStringList movimentosDiarioDocumentos()
{
    return {QStringLiteral("Compra"), QStringLiteral("Venda"),         QStringLiteral("Entrada"),
            QStringLiteral("Saída"),  QStringLiteral("Encomenda"),     QStringLiteral("Transferência"),
            QStringLiteral("Abertura"), QStringLiteral("Produção")};
}

// Builds the statement with the filter's values as named parameters. Its columns are those
// buscaLinha reads by name, so removing one here affects the figures there.
Consulta consultaDiarioDocumentos(const FiltroDiarioDocumentos& f, Dialecto::TipoBD tipo)
{
    Consulta c;
    QString sql = QStringLiteral(
        "SELECT d.DOC_COD, d.DOC_TIPO2, d.DOC_NOME, d.DOC_TIPO, d.DOC_ABRV, h.NRDOC_S, h.DATA_DOC_S, "
        "h.NOME_CLIENTE_S, ");
    // Lists the nine bases, then the nine rates, then the nine VAT amounts, each name followed by
    // a comma, which the fixed columns added next rely on.
    for (const char* col : {"TBINC_TD_", "TBTAX_TD_", "TBIVA_TD_"})
        for (int i = 1; i <= kSlots; ++i)
            sql += QStringLiteral("h.") + n(col, i) + QStringLiteral(", ");
    // The currency is joined from the left, so a document whose currency has no match is still
    // listed. The type is an inner join, since the grouping and the sign of the totals need it.
    sql += QStringLiteral(
        "h.TOTIVA_TD, h.ILIQ_TD, h.DSCFIN_TD, h.DSCLIN_TD, h.MOEDA_S, h.CAMBIO_S, m.MOEDAS_TER, h.MARCA_S, h.LIQU_TD, h.ValRet "
        "FROM vrelcabstk h INNER JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
        "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
        "WHERE d.DOC_COD >= :doTipo AND d.DOC_COD <= :aoTipo AND h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate");
    c.parametros.insert(QStringLiteral("doTipo"), f.doTipo);
    c.parametros.insert(QStringLiteral("aoTipo"), f.aoTipo);
    c.parametros.insert(QStringLiteral("de"), f.de);
    // The whole last day, whatever time a date carries.
    c.parametros.insert(QStringLiteral("ate"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    // Has to come before the ordering is appended, as it continues the WHERE clause.
    sql += condicaoIntervalo(QStringLiteral("h.NRDOC_S"), f.doNumero, f.aoNumero, QStringLiteral("numero"), c.parametros);
    // The size counts the string's terminator, hence the - 1: indexes 0 to 7 filter. An index
    // outside that range adds no condition and lists every movement.
    if (f.movimento >= 0 && f.movimento < int(sizeof(kMovimentosDiario)) - 1) {
        // Not by the types' index on the movement: the types are then read in code order, and
        // the whole period is not sorted again.
        sql += QStringLiteral(" AND %1 = :movTipo").arg(Dialecto::semIndice(tipo, QStringLiteral("d.DOC_TIPO")));
        c.parametros.insert(QStringLiteral("movTipo"), QString(QLatin1Char(kMovimentosDiario[f.movimento])));
    }
    // Both orders start with the type's code, as the report's group requires; the choice applies
    // only within a type.
    sql += f.porNumero ? QStringLiteral(" ORDER BY d.DOC_COD, h.NRDOC_S, h.DATA_DOC_S")
                       : QStringLiteral(" ORDER BY d.DOC_COD, h.DATA_DOC_S, h.NRDOC_S, h.NOME_CLIENTE_S");
    c.sql = sql;
    return c;
}

// Checks the selection before the database, so an empty selection is reported even when the
// database is closed. The query and layout are built only once the listing currency is known.
ResultadoDe<PreparacaoRelatorio> relatorioDiarioDocumentos(QSqlDatabase db, const FiltroDiarioDocumentos& f)
{
    if (!f.temTipos)
        return Resultado::recusada(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"), {},
                                  Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaActivaContexto(db, f.moeda, f.moedaActiva, f.cambioActivo);
    // Passes the currency's own failure on to the caller, through the base type that the two
    // results share.
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // Shared by the two callbacks, which outlive this function: the row callback fills the
    // summaries that the section callback prints. Each call makes a new state, so a second run of
    // the listing starts from empty summaries.
    auto estado = std::make_shared<EstadoDiarioDocumentos>();
    estado->moeda = *moeda;
    return preparaListagem(
        db, definicao(f, *moeda), consultaDiarioDocumentos(f, Dialecto::tipoDe(db)),
        [estado](Execucao&, Linha& l) { estado->buscaLinha(l); },
        [estado](Execucao& ex, Seccao& s) {
            if (s.tipo == TipoSeccao::Detalhe) {
                const Linha& l = ex.linha();
                // Back to one line before counting, since the section keeps the height the
                // previous row gave it.
                s.altura = kLinhaDetalhe;
                // Built once and kept, to avoid composing the names again for every row. Element 0
                // stays empty so that the index is the bucket's number.
                static const std::array<QString, kSlots + 1> incidencias = [] {
                    std::array<QString, kSlots + 1> r;
                    for (int b = 1; b <= kSlots; ++b)
                        r[size_t(b)] = n("TBINC_TD_", b);
                    return r;
                }();
                std::array<bool, kSlots + 1> usado{};
                for (int b = 2; b <= kSlots; ++b) {
                    // Tests the converted value buscaLinha defined. A document with bases in
                    // buckets 1 and 2 gets 2 * 260 = 520; a cancelled one keeps 260.
                    usado[size_t(b)] = l.valor(incidencias[size_t(b)]).toDouble() != 0;
                    if (usado[size_t(b)])
                        s.altura += kLinhaDetalhe;
                }
                const std::vector<int>& baldes = estado->baldesDe(s);
                // Sets visibility in both directions, because a control hidden for one row would
                // otherwise stay hidden for the next. Controls marked 0 are left alone.
                for (size_t i = 0; i < baldes.size(); ++i)
                    if (baldes[i] != 0)
                        s.controlos[i].visivel = usado[size_t(baldes[i])];
                if (Controlo* a = s.controlo(QStringLiteral("lAnul")))
                    a->visivel = Regras::anulado(l.valor(QStringLiteral("MARCA_S")));
            } else if (s.tipo == TipoSeccao::RodapeGrupo) {
                // The group just ended is the previous row's type.
                const qint64 tipo = ex.linhaAnterior().valor(QStringLiteral("DOC_COD")).toLongLong();
                // value() gives an empty summary for a code it does not hold, and the footer then
                // shows one line of zeros.
                formataRodape(s, estado->grupos.value(tipo), false, "Field45");
            } else if (s.tipo == TipoSeccao::RodapeRelatorio) {
                // By now the last row has been added, so the summary covers the whole listing.
                formataRodape(s, estado->relatorio, true, "Field58");
            }
        });
}

} // namespace Listagens
