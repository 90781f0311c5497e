/*
 * Prepares the journal of third parties, one row per document, grouped by number or by name. It
 * can come out in the built-in layout, through relatorioDiarioTerceiros, or in a layout file,
 * through formatoDiarioTerceiros; both statements share their filter and ordering through
 * caudaTerceiros. In the built-in listing the row callback derives two sets of fields from the
 * stored amounts: X fields, which are printed, and XF fields, in the listing currency, which the
 * group and report footers sum. The section callback adjusts the controls from the row alone.
 */
#include "data/listagens/DiarioTerceiros.h"

#include "data/ConsultaLayout.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/CMod.h"
#include "platform/relatorios/Construtores.h"
#include "platform/relatorios/Formato.h"
#include "platform/relatorios/LayoutXml.h"
#include "data/regras/EstadoDocumento.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <memory>

namespace Listagens {

using namespace Relatorios;

namespace {

// The last column starts at 9630 and is 1440 wide, which gives 11070.
constexpr double kLarguraTerceiros = 11070;

// The six amounts of a line, and the names of their shown (X) and converted (XF) fields.
const char* const kValoresTerceiros[] = {"ILIQ_TD", "DSCFIN_TD", "DSCLIN_TD", "TOTIVA_TD", "PORTES_S", "LIQU_TD"};

// The conditions shared by the built-in statement and the external one.
QString caudaTerceiros(const FiltroDiarioTerceiros& f, QVariantMap& p)
{
    // The text starts with AND, so the statement before it must already have a WHERE condition and
    // must name the headers h and the document types d. It ends with the ORDER BY, so nothing can
    // be appended after it. The values go into p, which has to be the parameter map of that same
    // statement.
    QString s = QStringLiteral(" AND h.DATA_DOC_S >= :de AND h.DATA_DOC_S < :ate");
    p.insert(QStringLiteral("de"), f.de);
    // The whole last day, whatever time a date carries.
    p.insert(QStringLiteral("ate"), f.ate.isValid() ? f.ate.addDays(1) : f.ate);
    // Third parties are limited either by name or by number, never by both; only the placeholders
    // of the chosen way are filled in.
    if (f.porNome) {
        s += condicaoIntervalo(QStringLiteral("h.NOME_CLIENTE_S"), f.doNome, f.aoNome, QStringLiteral("nome"), p);
    } else {
        s += QStringLiteral(" AND h.NRCLI_S >= :doNumero AND h.NRCLI_S <= :aoNumero");
        p.insert(QStringLiteral("doNumero"), f.doNumero);
        p.insert(QStringLiteral("aoNumero"), f.aoNumero);
    }
    s += QStringLiteral(" AND h.TIPO_DOC_S >= :doTipo AND h.TIPO_DOC_S <= :aoTipo");
    p.insert(QStringLiteral("doTipo"), f.doTipo);
    p.insert(QStringLiteral("aoTipo"), f.aoTipo);
    s += condicaoMovimento(ListaMovimentos::Documentos, f.movimento, QStringLiteral("d"), p);
    // The first key is the field the built-in report groups on. With any other leading key a third
    // party's documents would be scattered over several groups, each with its own total.
    s += f.porNome ? QStringLiteral(" ORDER BY h.NOME_CLIENTE_S, h.DATA_DOC_S, h.NRDOC_S")
                   : QStringLiteral(" ORDER BY h.NRCLI_S, h.DATA_DOC_S, h.NRDOC_S");
    return s;
}

QString textoPercentagem(const QVariant& v)
{
    // A missing percentage is written as zero, so the text in the discount column keeps both its
    // parts.
    return formata(QVariant(v.isNull() ? 0.0 : v.toDouble()), QStringLiteral("#0.0"));
}

// Lays out the built-in report. Printed amounts bind to the X fields and sums to the XF fields,
// both defined for each row by the callback in relatorioDiarioTerceiros; a field renamed here must
// be renamed there too.
Relatorio definicaoTerceiros(const FiltroDiarioTerceiros& f, const MoedaListagem& moeda)
{
    Relatorio r = novoRelatorio(QStringLiteral("Diário de terceiros"));
    r.margemEsquerda = r.margemDireita = (r.larguraPagina() - kLarguraTerceiros) / 2;
    const double w = kLarguraTerceiros;
    const QString fmt = QStringLiteral("#,##0.00");
    cabecalhoDiario(r,
                    Cabecalho{r.nome, QString(), f.empresa,
                              textoDatas(QStringLiteral("Diário tirado de "), f.de, QStringLiteral(" a "), f.ate),
                              f.imprimeData ? f.hoje : QDate(), 40},
                    w,
                    {{0, 450, QStringLiteral("Doc")},
                     {450, 1260, QStringLiteral("Número")},
                     {1710, 900, QStringLiteral("Data")},
                     {2610, 1170, QStringLiteral("Ilíquido"), true},
                     {3780, 1170, QStringLiteral("% Desc. Cab."), true},
                     {4950, 1170, QStringLiteral("Desc. Cab."), true},
                     {6120, 1170, QStringLiteral("Desc. Lin."), true},
                     {7290, 1170, QStringLiteral("Valor IVA"), true},
                     {8460, 1170, QStringLiteral("Portes"), true},
                     {9630, 1440, QStringLiteral("Valor Doc./Mda"), true}});

    // Must stay in step with the ordering in caudaTerceiros, which makes the same choice on
    // f.porNome.
    Grupo& g = r.adicionaGrupo(QStringLiteral("GroupHeader1"), f.porNome ? QStringLiteral("NOME_CLIENTE_S")
                                                                         : QStringLiteral("NRCLI_S"));
    g.cabecalho.nome = QStringLiteral("GroupHeader1");
    g.cabecalho.altura = 300;
    g.cabecalho.adiciona(texto(QStringLiteral("LNumero"), 0, 0, 900, 285, QStringLiteral("Número:"))).negrito = true;
    g.cabecalho.adiciona(campo(QStringLiteral("FNumero"), 900, 0, 1200, 285, QStringLiteral("NRCLI_S")));
    g.cabecalho.adiciona(texto(QStringLiteral("LNome"), 2250, 0, 700, 285, QStringLiteral("Nome:"))).negrito = true;
    g.cabecalho.adiciona(campo(QStringLiteral("FNome"), 2950, 0, w - 2950, 285, QStringLiteral("NOME_CLIENTE_S")));

    Seccao& d = r.detalhe;
    d.altura = 255;
    d.adiciona(campo(QStringLiteral("FDoc"), 0, 0, 450, 255, QStringLiteral("DOC_ABRV")));
    d.adiciona(campo(QStringLiteral("FNrDoc"), 450, 0, 1260, 255, QStringLiteral("NRDOC_S")));
    d.adiciona(campo(QStringLiteral("FData"), 1710, 0, 900, 255, QStringLiteral("DATA_DOC_S"), QStringLiteral("dd-mm-yyyy")))
        .alinhamento = Qt::AlignLeft | Qt::AlignVCenter;
    // These positions pair by index with the first five names of kValoresTerceiros. The gap at
    // 3780 belongs to PDesc, and the sixth amount, LIQU_TD, is printed through VALDOC instead.
    const double xs[] = {2610, 4950, 6120, 7290, 8460};
    const char* const nomes[] = {"FIliq", "FDscFin", "FDscLin", "FIva", "FPortes"};
    for (int i = 0; i < 5; ++i)
        d.adiciona(campo(QString::fromLatin1(nomes[i]), xs[i], 0, 1170, 255,
                         QStringLiteral("X") + QLatin1String(kValoresTerceiros[i]), fmt));
    d.adiciona(campo(QStringLiteral("PDesc"), 3780, 0, 1170, 255, QStringLiteral("PDesc"))).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    // VALDOC holds a number or, on a cancelled line or one without a value, a text with just the
    // currency's name.
    d.adiciona(campo(QStringLiteral("FValDoc"), 9630, 0, 1440, 255, QStringLiteral("VALDOC"), fmt)).alinhamento =
        Qt::AlignRight | Qt::AlignVCenter;
    // Ends at 9610, just before the value column at 9630, so the currency's name there stays
    // readable on a cancelled line.
    Controlo& anulado = d.adiciona(texto(QStringLiteral("LNul"), 2610, 0, 7000, 255, QStringLiteral("Documento anulado")));
    anulado.visivel = false;
    anulado.negrito = true;

    // Builds the footer of a group and that of the report alike, apart from scope and names. The
    // sums take the XF fields, since the printed amounts may be in a different currency on each
    // row. The prefix keeps the control names apart: LTotCli0 to LTotCli4 in one, LTotal0 to
    // LTotal4 in the other.
    const auto totais = [&](Seccao& s, AmbitoResumo ambito, const char* rotulo, const char* prefixo, const char* valor) {
        s.altura = 330;
        s.adiciona(linhaHorizontal(QString::fromLatin1(prefixo) + QStringLiteral("Linha"), 2610, 0, w - 2610));
        s.adiciona(texto(QString::fromLatin1(prefixo), 0, 30, 2610, 255, QString::fromUtf8(rotulo))).negrito = true;
        for (int i = 0; i < 5; ++i)
            s.adiciona(soma(QString::fromLatin1(prefixo) + QString::number(i), xs[i], 30, 1170, 255,
                            QStringLiteral("XF") + QLatin1String(kValoresTerceiros[i]), ambito));
        Controlo& v = s.adiciona(soma(QString::fromLatin1(valor), 9630, 30, 1440, 255, QStringLiteral("XFLIQU_TD"), ambito));
        // The totals are in the listing currency even when the rows above keep the currency of
        // their document, so its name is shown.
        v.texto = QStringLiteral("%1 ") + moeda.nome;
    };
    totais(g.rodape, AmbitoResumo::Grupo, "Total Cliente:", "LTotCli", "FValDocT");
    g.rodape.nome = QStringLiteral("GroupFooter1");
    totais(r.rodapeRelatorio, AmbitoResumo::Relatorio, "Total:", "LTotal", "Field10");

    r.rodapePagina.altura = 300;
    r.rodapePagina.adiciona(paginaDe(QStringLiteral("FPagina"), w - 3000, 30, 3000, 255, QStringLiteral("%1 de %2")));
    return r;
}

// Whether the run lists receipts beside other documents: its document types (the range and the
// movement type chosen) hold a kind other than receipts. Then a receipt, a payment of what the
// other documents charge, takes off from the totals as a credit note does; a run of receipts
// alone adds them.
ResultadoDe<bool> recibosAbatem(QSqlDatabase db, const FiltroDiarioTerceiros& f)
{
    QVariantMap p;
    // The NULL test is needed because NULL <> 'R' is not true in SQL, and a type without a kind
    // would not be counted. The answer depends on the document types selected, not on the
    // documents found: a range that includes invoices makes receipts negative even if the period
    // holds receipts only.
    QString sql = QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE vreldocstk.DOC_COD >= :doTipo "
                                 "AND vreldocstk.DOC_COD <= :aoTipo "
                                 "AND (vreldocstk.DOC_TIPO2 IS NULL OR vreldocstk.DOC_TIPO2 <> 'R')");
    p.insert(QStringLiteral("doTipo"), f.doTipo);
    p.insert(QStringLiteral("aoTipo"), f.aoTipo);
    sql += condicaoMovimento(ListaMovimentos::Documentos, f.movimento, QStringLiteral("vreldocstk"), p);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::correNomeado(q, sql, p))
        return ModBD::falhaDe(q, db);
    // Having no row is an error only if the query reports one; otherwise it counts as no other
    // kinds, and receipts are added.
    if (!q.next())
        return q.lastError().isValid() ? ResultadoDe<bool>(ModBD::falhaDe(q, db)) : ResultadoDe<bool>(false);
    return q.value(0).toLongLong() > 0;
}

// A document's sign in the journal: a credit note negative, a receipt negative beside other
// documents (recibosAbatem), every other document as it is.
double sinalTerceiros(const QVariant& tipo2, bool abateRecibos)
{
    // Trimmed and in capitals, so padding or lower case in the stored kind does not change the
    // sign. A receipt of 100 counts as -100 beside invoices and as 100 in a run of receipts alone.
    const QString k = tipo2.toString().trimmed().toUpper();
    if (k == QLatin1String("C") || (abateRecibos && k == QLatin1String("R")))
        return -1;
    return 1;
}

} // namespace

// Cancelled documents are not filtered out: the row callback blanks their amounts and the layout
// marks them. The left joins keep documents whose type or currency is unknown.
Consulta consultaDiarioTerceiros(const FiltroDiarioTerceiros& f)
{
    Consulta c;
    c.sql = QStringLiteral(
        "SELECT h.NRCLI_S, h.NOME_CLIENTE_S, d.DOC_ABRV, d.DOC_TIPO2, h.NRDOC_S, h.DATA_DOC_S, h.ILIQ_TD, h.DESC1_S, "
        "h.DESC2_S, h.DSCFIN_TD, h.DSCLIN_TD, h.TOTIVA_TD, h.PORTES_S, h.LIQU_TD, h.MOEDA_S, h.CAMBIO_S, h.MARCA_S, "
        "m.MOEDAS_TER, h.ValRet FROM vrelcabstk h LEFT OUTER JOIN vreldocstk d ON d.DOC_COD = h.TIPO_DOC_S "
        "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD WHERE h.TIPTER_S = :tipoTer");
    // This first condition also gives caudaTerceiros the WHERE that its leading AND continues.
    c.parametros.insert(QStringLiteral("tipoTer"), f.tipoTerceiro);
    c.sql += caudaTerceiros(f, c.parametros);
    return c;
}

// The statement for layout files. It selects all columns of the four tables, so a layout can bind
// to any of them, and it joins the third party's own record by type and number. Unlike the
// built-in statement it also applies Regras::sqlNormal to the headers.
Consulta consultaFormatoTerceiros(const FiltroDiarioTerceiros& f)
{
    Consulta c;
    c.sql = QStringLiteral(
        "SELECT * FROM vrelcabstk h LEFT JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD "
        "LEFT OUTER JOIN vrelmoe m ON h.MOEDA_S = m.MOEDAS_COD "
        "LEFT JOIN vrelter t ON h.TIPTER_S = t.TIPOTER AND h.NRCLI_S = t.CODTER "
        "WHERE ") + Regras::sqlNormal(u"h") + QStringLiteral(" AND h.TIPTER_S = :tipoTer");
    c.parametros.insert(QStringLiteral("tipoTer"), f.tipoTerceiro);
    c.sql += caudaTerceiros(f, c.parametros);
    return c;
}

// Filter, connection, currency and the treatment of receipts are settled here, in that order, and
// the first that fails ends the preparation. The callbacks get what they need by value or through
// the shared state, because they run after this function has returned.
ResultadoDe<PreparacaoRelatorio> relatorioDiarioTerceiros(QSqlDatabase db, const FiltroDiarioTerceiros& f)
{
    if (!f.temTipos)
        return Resultado::recusada(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"), {},
                                  Prompt::Icone::Critico);
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const ResultadoDe<MoedaListagem> moeda = moedaListagem(db, f.moeda, CasasEmFalta{0, 2});
    if (!moeda)
        return static_cast<const Resultado&>(moeda);
    // Asked once for the whole run, so a receipt has the same sign on every row.
    const ResultadoDe<bool> abateRecibos = recibosAbatem(db, f);
    if (!abateRecibos)
        return static_cast<const Resultado&>(abateRecibos);
    auto estado = std::make_shared<DiarioBase>();
    estado->moeda = *moeda;
    const bool escolhida = f.moeda.escolhida;
    return preparaListagem(
        db, definicaoTerceiros(f, *moeda), consultaDiarioTerceiros(f),
        [estado, escolhida, abate = *abateRecibos](Execucao&, Linha& l) {
            // A cancelled document leaves early. Its X fields are null and print nothing, while
            // its XF fields are 0 so that the footers have a number to add.
            const bool anulado = Regras::anulado(l.valor(QStringLiteral("MARCA_S")));
            const QString nomeMoeda = escolhida ? estado->moeda.nome : l.valor(QStringLiteral("MOEDAS_TER")).toString();
            if (anulado) {
                l.define(QStringLiteral("PDesc"), QString());
                for (const char* v : kValoresTerceiros) {
                    l.define(QStringLiteral("X") + QLatin1String(v), QVariant());
                    l.define(QStringLiteral("XF") + QLatin1String(v), 0.0);
                }
                // Keeps the currency's name in the value column although there is no amount.
                l.define(QStringLiteral("VALDOC"), QLatin1Char(' ') + nomeMoeda);
                l.define(QStringLiteral("XNomeMoeda"), nomeMoeda);
                return;
            }
            // Header discounts of 5 and null read as 5 per cent plus 0 per cent, each with one
            // decimal.
            l.define(QStringLiteral("PDesc"), textoPercentagem(l.valor(QStringLiteral("DESC1_S"))) + QStringLiteral("% + ")
                                                  + textoPercentagem(l.valor(QStringLiteral("DESC2_S")))
                                                  + QLatin1Char('%'));
            // A document without a rate counts with rate 1.
            const double cambio = cambioDocumento(l.valor(QStringLiteral("CAMBIO_S")));
            const double sinal = sinalTerceiros(l.valor(QStringLiteral("DOC_TIPO2")), abate);
            // Replaces the stored gross amount in the row itself. It has to come before the loop,
            // which reads ILIQ_TD back to make XILIQ_TD and XFILIQ_TD.
            l.define(QStringLiteral("ILIQ_TD"),
                     iliquidoDiario(l.valor(QStringLiteral("DOC_TIPO2")), l.valor(QStringLiteral("ILIQ_TD")),
                                    l.valor(QStringLiteral("LIQU_TD")), l.valor(QStringLiteral("DSCLIN_TD")),
                                    l.valor(QStringLiteral("ValRet"))));
            for (const char* v : kValoresTerceiros) {
                const QVariant a = l.valor(QLatin1String(v));
                // Converted even when no currency was chosen, because the footers always sum in
                // the listing currency.
                const double convertido = estado->converte(a, cambio);
                l.define(QStringLiteral("XF") + QLatin1String(v), sinal * convertido);
                // With a chosen currency the converted amount is shown, otherwise the stored one.
                // A credit note of 100 that converts to 50 has XF -50 either way, and prints -50
                // in the first case and -100 in the second. A null amount stays blank only when no
                // currency is chosen.
                QVariant mostrado = escolhida ? QVariant(convertido) : a;
                // Adding 0.0 keeps a zero amount on a negative document from being shown as -0.
                if (!mostrado.isNull())
                    mostrado = sinal * mostrado.toDouble() + 0.0;
                l.define(QStringLiteral("X") + QLatin1String(v), mostrado);
            }
            // The document's value stays a number, its currency's name shown after it.
            const QVariant valor = l.valor(QStringLiteral("XLIQU_TD"));
            l.define(QStringLiteral("VALDOC"), valor.isNull() ? QVariant(QLatin1Char(' ') + nomeMoeda) : valor);
            l.define(QStringLiteral("XNomeMoeda"), nomeMoeda);
        },
        [](Execucao& ex, Seccao& s) {
            if (s.tipo != TipoSeccao::Detalhe)
                return;
            // Set on each row, both to show and to hide, since the same control is used for the
            // rows that follow.
            if (Controlo* a = s.controlo(QStringLiteral("LNul")))
                a->visivel = Regras::anulado(ex.linha().valor(QStringLiteral("MARCA_S")));
            valorComMoeda(s, QStringLiteral("FValDoc"), ex.linha().valor(QStringLiteral("VALDOC")),
                          ex.linha().valor(QStringLiteral("XNomeMoeda")).toString());
        });
}

// Keeps only the file's name, so a layout is looked for in the layouts folder whatever folder the
// setting was stored with. The text is cut at the last backslash by hand because QFileInfo does
// not treat it as a separator on every platform: "C:\Formatos\resumo.xml" and
// "Formatos/resumo.xml" both give "resumo.xml".
QString nomeFormato(const QString& caminho)
{
    return QFileInfo(caminho.trimmed().section(QLatin1Char('\\'), -1)).fileName();
}

// Prepares a report from a layout file and a ready statement. Nothing in it depends on the
// journal: the title, the statement and the script's values come from the caller.
ResultadoDe<PreparacaoRelatorio> formatoExterno(QSqlDatabase db, const QString& pastaLayouts, const QString& formato,
                                                const QString& titulo, const Consulta& consulta, const QDate& dataTrabalho,
                                                const Movimentos::ValoresLayout& valores)
{
    const QString invalido = QStringLiteral("Atenção! Formato externo inválido. Verifique se o formato está correcto.");
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const QString caminho = LayoutXml::caminhoLayout(pastaLayouts, nomeFormato(formato));
    // A missing file is a refusal with a plain message. A file that exists but cannot be read as a
    // layout is a failure below, with the reader's own explanation on a second line.
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return Resultado::recusada(invalido, {}, Prompt::Icone::Critico);
    QString erro;
    std::optional<Relatorio> r = LayoutXml::le(caminho, &erro);
    if (!r)
        return Resultado::falha(invalido + QLatin1Char('\n') + erro);
    // The caller's title replaces the name that came with the layout.
    r->nome = titulo;
    auto fonte = std::make_unique<FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), consulta.sql, consulta.parametros);
    // Adds a field Data with the working date to each row fetched, which a layout can bind to like
    // a column of the statement.
    fonte->aoBuscar = [dataTrabalho](Execucao&, Linha& l) { l.define(QStringLiteral("Data"), dataTrabalho); };
    PreparacaoRelatorio p;
    // The layout is moved out, so r must not be used from here on.
    p.relatorio = std::move(*r);
    p.definicao = std::move(fonte);
    auto script = std::make_unique<Movimentos::CMod>();
    // Set while the pointer still has the type CMod; after the move below, script is empty.
    script->defineValores(valores);
    p.script = std::move(script);
    // Images named by a layout are looked for in the folder the layout itself came from.
    p.pastaImagens = pastaLayouts;
    return p;
}

// Checks only the selection of document types; the connection and the layout file are checked by
// formatoExterno, so a missing selection is reported first.
ResultadoDe<PreparacaoRelatorio> formatoDiarioTerceiros(QSqlDatabase db, const FiltroDiarioTerceiros& f,
                                                        const QString& pastaLayouts, const QString& formato,
                                                        const QDate& dataTrabalho, const Movimentos::ValoresLayout& valores)
{
    if (!f.temTipos)
        return Resultado::recusada(QStringLiteral("ATENÇÃO! Não seleccionou tipos de documentos a listar!"), {},
                                  Prompt::Icone::Critico);
    return formatoExterno(db, pastaLayouts, formato, QStringLiteral("Zelbor - Resumo de facturas"),
                          consultaFormatoTerceiros(f), dataTrabalho, valores);
}

} // namespace Listagens
