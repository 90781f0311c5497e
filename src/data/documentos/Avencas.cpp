/*
 * Bills the periodic fees of a range of customers, one document for each fee. gera checks the
 * choices with verifica, lists the fees with seleccao, then works out each fee's values, settles
 * refusals and repeats, and hands the rest to ModBD::GravaDocumento, which calls escreveAvenca to
 * write the header and lines. TrabalhoAve carries the fee's data into that call and brings back
 * why it stopped. Each fee has its own save, so a run that ends early still reports the documents
 * stored before it.
 */
#include "data/documentos/Avencas.h"

#include "data/RepeticaoConflitos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/Dialecto.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/GravacaoDocumento.h"
#include "data/ResultadoBD.h"
#include "data/artigos/Artigos.h"
#include "data/dialogos/Pesquisa.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/LinhaGravada.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"
#include "data/regras/MotivoIsencao.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <cmath>

namespace Avencas {

namespace {

const QString kTituloAveBloqueio = QStringLiteral("Bloqueio");
const QString kTituloAveProtector = QStringLiteral("Protector do software");
const QString kTituloAveAcesso = QStringLiteral("Acesso negado");

Prompt::Mensagem mensagemAve(const QString& texto, const QString& titulo = {},
                             Prompt::Icone icone = Prompt::Icone::Exclamacao)
{
    Prompt::Mensagem m;
    m.texto = texto;
    m.titulo = titulo;
    m.icone = icone;
    m.botoes = Prompt::Botoes::Ok;
    return m;
}

Verificacao recusaAve(const Prompt::Mensagem& m)
{
    return Recusas::recusa<Verificacao>(m);
}

// A database failure keeps its own details here, whereas recusaAve answers with a message for the
// user; verifica uses both and its caller can tell them apart.
Verificacao falhaAve(const Resultado& r)
{
    return Recusas::falha<Verificacao>(r);
}

// A text as it is written: a Null as the empty text.
QString textoAve(const QVariant& v)
{
    const QString t = v.isNull() ? QString() : v.toString();
    // Qt binds a null QString as a database NULL, so a null text is replaced by an empty one that
    // is not null.
    return t.isNull() ? QStringLiteral("") : t;
}

// A Null, or a value that cannot be read as an integer, counts as 0; customer codes left blank,
// such as the seller or the payment terms, are therefore written as 0 in the header.
qint64 inteiroAve(const QVariant& v)
{
    return Dinheiro::inteiroGuardado(v).value_or(0);
}

// An absent or unreadable date gives nothing, and quantidade then adds no unit for it.
std::optional<QDate> dataAve(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    const QDate d = v.toDate();
    if (!d.isValid())
        return std::nullopt;
    return d;
}

int tamanhoDesignacaoAve()
{
    // Looked up in the schema once and kept for the whole process. The article's name and the free
    // text are both cut to this length before being written; 255 stands in when the schema gives
    // no size.
    static const int n = [] {
        const Esquema::Tabela* t = Esquema::tabela(QStringLiteral("vrellinstk"));
        const Esquema::Campo* c = t ? t->campo(QStringLiteral("DESIGNACAO_LS")) : nullptr;
        return c && c->tamanho > 0 ? c->tamanho : 255;
    }();
    return n;
}

// Shared by verifica and by the check inside each save, so that a closing date met before or
// during the run is reported in the same words.
const QString kTextoFechoAve = QString::fromUtf8("A data está abaixo da data de bloqueio, impossível continuar.");

// The lines of the customer and article dated in the period (dates compared up to the day after,
// whatever time they carry).
const QString kContaLinhasAve = QStringLiteral(
    "SELECT COUNT(*) FROM vrellinstk l WHERE l.TIPTER_LS = ? AND l.NRCLI_LS = ? AND l.CODART_LS = ? "
    "AND l.DATA_DOC_LS >= ? AND l.DATA_DOC_LS < ?");

// What one document writes besides the save unit's key and number.
struct TrabalhoAve {
    // e, ctx and a are references: the choices, the context and the selected fee must outlive the
    // save, which they do because gera builds this object inside its loop over the selection.
    const Escolhas& e;
    const Contexto& ctx;
    const Avenca& a;
    Valores v;
    QDateTime dtAgora;
    Periodo periodo;
    // Set when the header's insert meets a duplicate key; gera reads it to decide whether the save
    // is run again.
    bool bChoqueChave = false;
    bool bFacturadaEntretanto = false;   // another run billed the fee since the selection
};

// The fee's billing counter raised, then the fee's lines in its period counted again: a run
// that bills the fee on another desk writes the same row, so that it either waits here for the
// other to end (one server) or is aborted by the cluster's certification and run again, and in
// both cases it then sees the lines the other stored. More lines than the selection counted
// mean the fee was billed meanwhile.
Resultado tomaAvenca(QSqlDatabase db, TrabalhoAve& t)
{
    const Avenca& a = t.a;
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelave SET %1 = %1 + 1 WHERE Ave_Tipoter = ? AND Ave_Codter = ?")
                          .arg(QString::fromLatin1(Esquema::kContadorAvenca)),
                      {t.e.sTipoTer, a.lCodTer}))
        return ModBD::falhaDe(q, db);
    // A locking read: it sees the lines committed since the transaction's first read.
    if (!ModBD::corre(q, kContaLinhasAve + Dialecto::paraPartilhar(Dialecto::tipoDe(db)),
                      {t.e.sTipoTer, a.lCodTer, a.sArtigo, t.periodo.dInicio, t.periodo.dFim.addDays(1)})
        || !q.next())
        return ModBD::falhaDe(q, db);
    // The selection's count is the baseline, not zero, because the user may have agreed to bill
    // again. With 1 line at the selection, 1 now goes on, and 2 means another run got there first.
    if (inteiroAve(q.value(0)) > a.iContaL) {
        t.bFacturadaEntretanto = true;
        // The refusal has no text because it is not shown: gera recognises it by the flag and
        // lists the customer at the end.
        return Resultado::recusada(QString());
    }
    return {};
}

Resultado escreveAvenca(QSqlDatabase db, TrabalhoAve& t, const QVariant& chave, const QString& numero)
{
    // The save may call this function again with the same object, so both flags are cleared first;
    // one left from an earlier attempt would misreport the outcome of this one.
    t.bChoqueChave = false;
    t.bFacturadaEntretanto = false;
    const Escolhas& e = t.e;
    const Avenca& a = t.a;
    const QDate d = e.dData;
    // Taken before anything is read or written for the document, so that a competing run on the
    // same fee is met first and no header is inserted for a fee already billed.
    if (Resultado r = tomaAvenca(db, t); !r)
        return r;
    // The closing date as it stands now: set on another desk during the run, it stops the run.
    const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, d);
    if (!fecho)
        return fecho;
    // A refusal with a message, unlike the one from tomaAvenca: gera ends the run with it, since
    // the date is the same for the fees still to come.
    if (*fecho)
        return Resultado::recusada(mensagemAve(kTextoFechoAve, kTituloAveBloqueio));

    // The two lists grow together through par and p, so a column's name and its value stay at the
    // same position.
    QStringList colunas;
    QVariantList valores;
    auto par = [&](const QString& col, const QVariant& v) {
        colunas << col;
        valores << v;
    };
    auto p = [&](const char* col, const QVariant& v) { par(QString::fromLatin1(col), v); };
    const QString vazio = QStringLiteral("");
    p("CHAVE_CABECALHO", chave);
    p("DATA_DOC_S", d);
    p("ARMAZEM_S", 1);
    p("TIPO_DOC_S", e.iTipoDoc);
    p("NRDOC_S", numero);
    p("TIPTER_S", e.sTipoTer);
    p("NRCLI_S", a.lCodTer);
    p("ARMAZEM_2", 0);
    p("NRVEND_S", inteiroAve(a.vVendedor));
    p("COMV_S", 0.0);
    p("MOEDA_S", inteiroAve(a.vMoeda));
    p("GREM_S", vazio);
    p("NENC_S", vazio);
    p("DESC1_S", 0.0);
    p("DESC2_S", 0.0);
    p("PORTES_S", 0.0);
    p("CONDPAG_S", inteiroAve(a.vCondicoes));
    p("MEIOEXP_S", inteiroAve(a.vExpedicao));
    p("HORA_SAIDA_S", 0);
    p("HORA_CHEGADA_S", 0);
    p("LOCAL_CARGA_S", vazio);
    p("LOCAL_DESCARGA_S", vazio);
    p("DATA_DOCUMENTO_S", d);
    p("NOME_CLIENTE_S", a.sNome);
    p("MORADA_CLIENTE_S", a.sMorada1);
    p("ENDERECO1_CLIENTE_S", a.sMorada2);
    p("ENDERECO2_CLIENTE_S", a.sMorada3);
    p("CONTRIBUINTE_S", a.sContribuinte);
    p("MARCA_S", 0);
    p("MARCA_DESPEJOS_S", 0);
    p("UTILIZADOR_S", int(t.ctx.iCodUtil));
    // A fee has one VAT rate, so the first of the nine slots holds it and the others are written
    // as 0. A total of 200 at 23 % gives TBINC_TD_1 200, TBTAX_TD_1 23, TBIVA_TD_1 46 and LIQU_TD
    // 246.
    for (int i = 1; i <= 9; ++i)
        par(QStringLiteral("TBINC_TD_%1").arg(i), i == 1 ? t.v.dblTotal : 0.0);
    for (int i = 1; i <= 9; ++i)
        par(QStringLiteral("TBTAX_TD_%1").arg(i), i == 1 ? t.v.dblTaxa : 0.0);
    p("CAMBIO_S", a.dblCambio);
    for (int i = 1; i <= 9; ++i)
        par(QStringLiteral("TBIVA_TD_%1").arg(i), i == 1 ? t.v.dblIva : 0.0);
    p("ILIQ_TD", t.v.dblTotal);
    p("TOTINC_TD", t.v.dblTotal);
    p("TOTIVA_TD", t.v.dblIva);
    p("DSCFIN_TD", 0.0);
    p("DSCLIN_TD", 0.0);
    p("LIQU_TD", t.v.dblBruto);
    p("Obs", vazio);
    p("datcria", t.dtAgora);

    if (Resultado r = Regras::insereCabecalho(db, colunas, valores); !r) {
        // Just this insert can ask for another attempt; a duplicate key met later, in the lines,
        // leaves the flag down and ends the run as a failure.
        t.bChoqueChave = r.chaveDuplicada();
        return r;
    }

    // The fee's line, and the text line when there is a text.
    const bool comTexto = !e.sTexto.isEmpty();
    // One entry for each line, in the order the lines are written, because the reasons are read
    // back by position below. The last value says whether the line has an amount; the text line's
    // entry is left at its defaults.
    std::vector<Regras::LinhaMotivo> paraMotivos{{a.sArtigo, t.v.dblTaxa, {}, t.v.dblTotal != 0}};
    if (comTexto)
        paraMotivos.push_back({});
    const ResultadoDe<QVariantList> motivos = Regras::motivosDasLinhas(db, e.sTipoTer, a.lCodTer, paraMotivos);
    if (!motivos)
        return motivos;
    // A card changed on another desk since the run's own check: not written.
    if (!Regras::linhasSemMotivo(paraMotivos, *motivos).empty())
        return Resultado::falha(QString::fromUtf8("O cliente ou o artigo da avença deixou de indicar o motivo de isenção "
                                                  "durante a geração."));
    // The fee's line, and the text's after it; both name the document's date as paid on.
    return Movimentos::insereLinhasGravadas(db, comTexto ? 2 : 1, [&](std::size_t i, Movimentos::LinhaGravada& g) {
        g = Movimentos::LinhaGravada::doDocumento(chave, int(i) + 1, d, 1, e.iTipoDoc, numero, e.sTipoTer, a.lCodTer);
        g.docPago = 0;
        g.docPagoNumero = vazio;
        g.docPagoData = d;
        g.docPagoValor = 0.0;
        g.medida1 = 0.0;
        g.medida2 = 0.0;
        if (i == 0) {
            g.artigo = a.sArtigo;
            g.designacao = a.sNomeArtigo.left(tamanhoDesignacaoAve());
            // The price stays that of one unit and the extra units go into the quantity, so
            // quantity times price gives the header's total.
            g.quantidade = double(t.v.iQuantidade);
            g.preco = t.v.dblPreco;
            g.iva = t.v.dblTaxa;
        } else {
            // With an empty article, the text line is not counted by kContaLinhasAve for a fee
            // that names an article, so one document adds one line to that count.
            g.artigo = vazio;
            g.designacao = e.sTexto.left(tamanhoDesignacaoAve());
            g.quantidade = 0.0;
            g.preco = 0.0;
            g.iva = 0.0;
        }
        g.desc1 = 0.0;
        g.desc2 = 0.0;
        g.comissao = 0.0;
        g.encomenda = vazio;
        g.motivoIsencao = motivos->at(qsizetype(i));
    });
}

// The text of a customer in the messages: its code and name.
QString clienteAve(const Avenca& a)
{
    return a.sNome.trimmed().isEmpty() ? QString::number(a.lCodTer)
                                       : QStringLiteral("%1 %2").arg(a.lCodTer).arg(a.sNome.trimmed());
}

} // namespace

// ---- Lists -------------------------------------------------------------------------------------

QStringList nomesTipos()
{
    return {QStringLiteral(""), QStringLiteral("Anual"), QStringLiteral("Semestral"), QStringLiteral("Trimestral"),
            QStringLiteral("Mensal"), QStringLiteral("Extra")};
}

QString textoTipo(const QString& abrv, const QString& nome)
{
    // Abbreviations are padded on the left so that the names line up in a fixed-width list: "FT"
    // becomes "( FT) " before the name. One longer than three characters is kept whole.
    return QLatin1Char('(') + abrv.rightJustified(3, QLatin1Char(' ')) + QStringLiteral(") ") + nome;
}

ResultadoDe<QList<TipoDocumento>> tiposDocumento(QSqlDatabase db, qint16 iCodUtil)
{
    QVariantList v;
    // The condition's placeholders are filled from v, so the text and the list have to go into the
    // same query.
    const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), iCodUtil, v);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV FROM vreldocstk WHERE DOC_TIPO = 'V' AND "
                                     "DOC_TIPO2 <> 'R' AND %1 ORDER BY DOC_ABRV, DOC_COD")
                          .arg(cond),
                      v))
        return ModBD::falhaDe(q, db);
    QList<TipoDocumento> r;
    while (q.next())
        r << TipoDocumento{int(inteiroAve(q.value(0))), textoTipo(textoAve(q.value(2)), textoAve(q.value(1)))};
    return r;
}

ResultadoDe<QStringList> tiposCliente(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = 'C'"), {}))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << textoAve(q.value(0));
    return r;
}

ResultadoDe<QList<Cliente>> clientesPorNome(QSqlDatabase db, const QString& sTipoTer, const QString& sInicio)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The code comes second in the order so that customers with the same name are listed in a
    // steady order.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT CODTER, NOMETER FROM vrelter WHERE TIPOTER = ? AND NOMETER LIKE ?")
                          + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY NOMETER, CODTER"),
                      {sTipoTer, Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), sInicio, true)}))
        return ModBD::falhaDe(q, db);
    QList<Cliente> r;
    while (q.next())
        r << Cliente{qint32(inteiroAve(q.value(0))), textoAve(q.value(1))};
    return r;
}

// ---- Rules -------------------------------------------------------------------------------------

ResultadoDe<Periodo> periodo(int iTipoAvenca, const QDate& dData)
{
    const auto recusado = [](const char* texto) -> ResultadoDe<Periodo> {
        return Resultado::recusada(QString::fromUtf8(texto));
    };
    if (!dData.isValid())
        return recusado("Não indicou a data!");
    const int y = dData.year();
    const int m = dData.month();
    // The last day is found by adding the months to the first day and stepping back one, which
    // handles months of different lengths and the year's end: a quarter from April runs from 1
    // April to 30 June, one from October to 31 December.
    const auto meses = [&](int primeiro, int n) {
        const QDate inicio(y, primeiro, 1);
        return Periodo{inicio, inicio.addMonths(n).addDays(-1)};
    };
    switch (iTipoAvenca) {
    case Anual:
        return meses(1, 12);
    case Semestral:
        // A semester is billed with a date in its first month; the day does not matter. 20 July
        // gives 1 July to 31 December, while 1 August is refused.
        if (m != 1 && m != 7)
            return recusado("Não indicou um semestre válido!");
        return meses(m, 6);
    case Trimestral:
        if (m != 1 && m != 4 && m != 7 && m != 10)
            return recusado("Não indicou um trimestre válido!");
        return meses(m, 3);
    case Mensal:
    // An extra fee has no period of its own: earlier billing is looked for in the calendar month
    // of the date.
    case Extra:
        return meses(m, 1);
    default:
        return recusado("Não indicou o tipo de avença!");
    }
}

int quantidade(const QDate& dData, const std::optional<QDate>& extra1, const std::optional<QDate>& extra2)
{
    // One unit for the period and one more for each extra date that falls on the document's day
    // and month, whatever its year. On 15 December, an extra date of 15 December of an earlier
    // year gives 2; two such dates give 3.
    int n = 1;
    for (const std::optional<QDate>& x : {extra1, extra2})
        if (x && x->month() == dData.month() && x->day() == dData.day())
            ++n;
    return n;
}

Valores valores(const QDate& dData, const QVariant& vValor, const std::optional<QDate>& extra1,
                const std::optional<QDate>& extra2, double dblTaxa, int iCasas)
{
    Valores v;
    v.iQuantidade = quantidade(dData, extra1, extra2);
    v.dblPreco = Dinheiro::valorGuardado(vValor);
    v.dblTotal = v.dblPreco * v.iQuantidade;
    v.dblTaxa = dblTaxa;
    // Just the tax is rounded, to the currency's number of decimals; price and total keep the
    // stored precision. A fee of 50 with 2 units at 23 % gives a total of 100, tax 23 and gross
    // 123.
    v.dblIva = ModMain::ArredondaValor(v.dblTotal / 100 * dblTaxa, iCasas);
    v.dblBruto = v.dblTotal + v.dblIva;
    return v;
}

ResultadoDe<std::vector<Avenca>> seleccao(QSqlDatabase db, const Escolhas& e)
{
    const ResultadoDe<Periodo> p = periodo(e.iTipoAvenca, e.dData);
    // Choices without a valid period select nothing and are not an error here; the message for
    // them comes from verifica.
    if (!p)
        return std::vector<Avenca>{};
    // Dates are compared up to the day after, whatever time they carry.
    QVariantList v{p->dInicio, p->dFim.addDays(1), e.iTipoAvenca};
    // Values are appended to v in the order their placeholders stand in the final statement: the
    // period of the counting subquery, the fee type, the extra dates, the customer type, then the
    // range. Moving a condition means moving its values too.
    QString tipo = QStringLiteral("a.Ave_Tipo = ?");
    // An extra run also takes fees of the other types when one of their extra dates is the chosen
    // day, here with its year. The alternatives are joined by OR, which is why the statement puts
    // %1 in parentheses.
    if (e.iTipoAvenca == Extra) {
        tipo += QStringLiteral(" OR (a.Ave_DataExtra1 >= ? AND a.Ave_DataExtra1 < ?) "
                               "OR (a.Ave_DataExtra2 >= ? AND a.Ave_DataExtra2 < ?)");
        v << e.dData << e.dData.addDays(1) << e.dData << e.dData.addDays(1);
    }
    v << e.sTipoTer;
    QString intervalo, ordem;
    // The range includes both ends and is on the same column as the order. Names can repeat, so
    // the code settles their order.
    if (e.ordem == Ordem::Nome) {
        intervalo = QStringLiteral("t.NOMETER >= ? AND t.NOMETER <= ?");
        ordem = QStringLiteral("t.NOMETER, t.CODTER");
        v << e.sDoNome << e.sAoNome;
    } else {
        intervalo = QStringLiteral("t.CODTER >= ? AND t.CODTER <= ?");
        ordem = QStringLiteral("t.CODTER");
        v << e.lDoCliente << e.lAoCliente;
    }
    // Article and currency are outer joins, so that a fee whose article or currency no longer
    // exists is still returned and gera can tell the user; an inner join would drop it in silence.
    // The subquery counts the lines already billed to the customer for the article in the period.
    const QString sql = QStringLiteral(
        "SELECT t.CODTER, t.VENDTER, t.CODMOEDATER, t.CONDTER, t.EXPDTER, t.NOMETER, t.MORADA1TER, t.MORADA2TER, "
        "t.MORADA3TER, t.CONTRTER, a.Ave_Valor, a.Ave_DataExtra1, a.Ave_DataExtra2, a.Ave_Codart, r.ART_COD, "
        "r.ART_NOME, r.ART_IVA, m.MOEDAS_COD, m.MOEDAS_CAMB, m.MOEDAS_ARRD, r.ART_IVA_INC, "
        "(SELECT COUNT(*) FROM vrellinstk l WHERE l.TIPTER_LS = t.TIPOTER AND l.NRCLI_LS = t.CODTER "
        "AND l.CODART_LS = a.Ave_Codart AND l.DATA_DOC_LS >= ? AND l.DATA_DOC_LS < ?) AS ContaL "
        "FROM vrelter t INNER JOIN vrelave a ON a.Ave_Tipoter = t.TIPOTER AND a.Ave_Codter = t.CODTER "
        "LEFT JOIN vrelart r ON r.ART_COD = a.Ave_Codart "
        "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER "
        "WHERE (%1) AND t.TIPOTER = ? AND %2 ORDER BY %3").arg(tipo, intervalo, ordem);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, v))
        return ModBD::falhaDe(q, db);
    std::vector<Avenca> r;
    while (q.next()) {
        Avenca a;
        a.lCodTer = qint32(inteiroAve(q.value(0)));
        a.vVendedor = q.value(1);
        a.vMoeda = q.value(2);
        a.vCondicoes = q.value(3);
        a.vExpedicao = q.value(4);
        a.sNome = textoAve(q.value(5));
        a.sMorada1 = textoAve(q.value(6));
        a.sMorada2 = textoAve(q.value(7));
        a.sMorada3 = textoAve(q.value(8));
        a.sContribuinte = textoAve(q.value(9));
        a.vValor = q.value(10);
        a.extra1 = dataAve(q.value(11));
        a.extra2 = dataAve(q.value(12));
        a.sArtigo = textoAve(q.value(13));
        // The joined key is Null when the article is missing, whatever the fee's own article code
        // says.
        const bool artigo = !q.value(14).isNull();
        a.bArtigo = artigo;
        a.sNomeArtigo = artigo ? textoAve(q.value(15)) : QStringLiteral("");
        // The rate in either form the card keeps it, as the editor takes it for the article.
        a.dblTaxa = artigo ? Artigos::taxaIva(Dinheiro::valorGuardado(q.value(16)), Dinheiro::valorGuardado(q.value(20)))
                           : 0;
        // gera skips a fee without a currency, so the exchange rate of 1 below reaches a document
        // just when the currency exists with no rate stored.
        a.bMoeda = !q.value(17).isNull();
        a.dblCambio = q.value(18).isNull() ? 1 : Dinheiro::valorGuardado(q.value(18));
        a.iCasas = int(inteiroAve(q.value(19)));
        // Kept as the baseline for tomaAvenca, and the reason for the question about a repeat when
        // it is above 0.
        a.iContaL = inteiroAve(q.value(21));
        r.push_back(std::move(a));
    }
    return r;
}

// ---- Checks ------------------------------------------------------------------------------------

Verificacao verifica(QSqlDatabase db, const Escolhas& e, const Contexto& ctx)
{
    {
        // The checks run in a fixed order and the first that fails gives the answer, so with
        // several things wrong the closing date is reported before the rest.
        const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, e.dData);
        if (!fecho)
            return falhaAve(fecho);
        if (*fecho)
            return recusaAve(mensagemAve(kTextoFechoAve, kTituloAveBloqueio));
    }
    // The text comes from periodo itself, so the reason shown is the exact one, such as an invalid
    // quarter.
    if (const ResultadoDe<Periodo> p = periodo(e.iTipoAvenca, e.dData); !p)
        return recusaAve(mensagemAve(p.texto(), kTituloAveProtector));
    if (e.iTipoDoc == 0)
        return recusaAve(mensagemAve(QString::fromUtf8("Não indicou o documento a gerar!")));
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_AUTONUM FROM vreldocstk WHERE DOC_COD = ?"), {e.iTipoDoc}))
            return falhaAve(ModBD::falhaDe(q, db));
        if (!q.next())
            return recusaAve(mensagemAve(QString::fromUtf8("O tipo de documento a gerar não existe, impossível continuar.")));
        const QString modo = textoAve(q.value(0)).trimmed().toUpper();
        // The saved document gets its number from GravaDocumento, not from the user, so a type in
        // another numbering mode is refused before the run. Case and surrounding blanks in the
        // stored mode are ignored.
        if (modo != QLatin1String("S") && modo != QLatin1String("A") && modo != QLatin1String("M"))
            return recusaAve(mensagemAve(QString::fromUtf8("O tipo de documento a gerar não tem numeração automática, "
                                                           "impossível continuar.")));
    }
    if (e.sTipoTer.trimmed().isEmpty())
        return recusaAve(mensagemAve(QString::fromUtf8("Não indicou o tipo de cliente!")));

    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, ctx.iCodUtil, Regras::OperacaoPermissao::Criar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        // TemPermissao answers false both when the permission is missing and when it could not be
        // read; falhaPermissao separates the two, so that a database failure is not shown as a
        // denied access.
        if (!falhaPermissao)
            return falhaAve(falhaPermissao);
        return recusaAve(mensagemAve(QString::fromUtf8("Você não tem permissão para fazer movimentos!"), kTituloAveAcesso));
    }
    // The document type goes in first because its placeholder precedes those of the condition,
    // whose values are added after it.
    QVariantList valores{e.iTipoDoc};
    const QString cond = Pesquisa::condicaoTiposPermitidos(QStringLiteral("DOC_COD"), ctx.iCodUtil, valores);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM vreldocstk WHERE DOC_COD = ? AND ") + cond, valores))
        return falhaAve(ModBD::falhaDe(q, db));
    // The type was found to exist above, so a count of 0 points to the user's condition leaving it
    // out.
    if (!q.next() || q.value(0).toLongLong() < 1)
        return recusaAve(mensagemAve(QString::fromUtf8("Você não tem permissão para usar esse tipo de documento!"),
                                     kTituloAveAcesso));
    return {};
}

// ---- The run -----------------------------------------------------------------------------------

ResultadoGeracao gera(QSqlDatabase db, const Escolhas& e, const Contexto& ctx, const Chamadas& chamadas)
{
    ResultadoGeracao r;
    const Verificacao v = verifica(db, e, ctx);
    // Assigns just the base part of the result; the list of documents and the log in r are left as
    // they are.
    static_cast<Verificacao&>(r) = v;
    if (!v)
        return r;
    const ResultadoDe<std::vector<Avenca>> sel = seleccao(db, e);
    if (!sel) {
        static_cast<Resultado&>(r) = sel;
        return r;
    }
    // Receives the number of fees selected. The progress call counts documents stored, so with
    // skipped or refused fees it ends below this number.
    if (chamadas.inicio)
        chamadas.inicio(int(sel->size()));
    const auto regista = [&](const QString& linha) {
        r.registo << linha;
        if (chamadas.registo)
            chamadas.registo(linha);
    };

    // verifica has already refused choices for which this gives no period, which is why it is
    // dereferenced in the loop without a test.
    const ResultadoDe<Periodo> periodoRun = periodo(e.iTipoAvenca, e.dData);
    std::optional<bool> respostaFixa;   // the standing answer of the run: bill (true) or skip
    QStringList entretanto;             // fees billed by another run since the selection
    int feitos = 0;
    for (const Avenca& a : *sel) {
        // A fee that names no article is billed as such, at 0 %, with its customer's exemption
        // reason; one whose line at 0 % would have no reason (a customer not exempt, an exempt
        // article without one on its card) is not billed, and the user is told what to fill in;
        // so is a fee whose article is gone. Told before any question about a repeat.
        const bool semArtigo = a.sArtigo.trimmed().isEmpty();
        // Worked out before the checks because the exemption reason depends on the total: a fee of
        // 0 at 0 % needs none.
        const Valores valoresAve = valores(e.dData, a.vValor, a.extra1, a.extra2, a.dblTaxa, a.iCasas);
        QString recusaAve;
        if (!semArtigo && !a.bArtigo) {
            recusaAve = QString::fromUtf8("A avença do cliente %1 é do artigo %2, que já não existe: a avença não foi "
                                          "lançada. Corrija o artigo da avença na ficha do cliente.")
                            .arg(clienteAve(a), a.sArtigo);
        } else if (valoresAve.dblTaxa == 0 && valoresAve.dblTotal != 0) {
            const ResultadoDe<QVariantList> m =
                Regras::motivosDasLinhas(db, e.sTipoTer, a.lCodTer, {{a.sArtigo, 0, {}, true}});
            // A failed read ends the run, whereas a missing reason skips just this fee. Documents
            // stored so far stay listed in r.
            if (!m) {
                static_cast<Resultado&>(r) = m;
                return r;
            }
            if (Regras::motivoDe(m->at(0)).isEmpty())
                recusaAve = semArtigo ? QString::fromUtf8("A avença do cliente %1 não tem artigo, e o cliente não está "
                                                          "isento de IVA (\"Isenção\" na sua ficha): a avença não foi "
                                                          "lançada. Indique o artigo da avença na ficha do cliente.")
                                            .arg(clienteAve(a))
                                      : QString::fromUtf8("A avença do cliente %1 é do artigo %2, à taxa de IVA de 0% "
                                                          "sem motivo de isenção: a avença não foi lançada. Indique a "
                                                          "\"Isenção de I.V.A.\" na ficha do artigo.")
                                            .arg(clienteAve(a), a.sArtigo);
        }
        if (!recusaAve.isEmpty()) {
            regista(recusaAve);
            if (chamadas.aviso)
                chamadas.aviso(recusaAve);
            continue;
        }
        if (a.iContaL > 0) {
            bool factura = false;
            // After "always" or "never" has been answered once, the remaining fees with earlier
            // lines follow it without a question; fees with no lines in the period are billed
            // either way.
            if (respostaFixa) {
                factura = *respostaFixa;
            } else {
                // A box closed without one of the four answers skips the fee.
                const int resposta = chamadas.pergunta ? chamadas.pergunta(textoPergunta(a.lCodTer)) : Nao;
                factura = resposta == Sim || resposta == SempreSim;
                if (resposta == SempreSim)
                    respostaFixa = true;
                else if (resposta == SempreNao)
                    respostaFixa = false;
            }
            if (!factura)
                continue;
        }
        // The document needs the currency's code, rate and decimals, so the fee is logged and
        // skipped, and the run goes on with the next customer.
        if (!a.bMoeda) {
            const QString texto = QString::fromUtf8("O cliente %1 não tem uma moeda válida (%2): a avença não foi lançada.")
                                      .arg(clienteAve(a), textoAve(a.vMoeda));
            regista(texto);
            if (chamadas.aviso)
                chamadas.aviso(texto);
            continue;
        }

        // valoresAve is passed on as computed above, so the amounts that were checked are the ones
        // written, even if the save is attempted several times.
        TrabalhoAve t{e, ctx, a, valoresAve,
                      ctx.dtAgora.isValid() ? ctx.dtAgora : QDateTime::currentDateTime(), *periodoRun};
        ModBD::DocumentoAGravar doc;
        doc.iTipoDoc = e.iTipoDoc;
        doc.dData = e.dData;
        doc.bChavesGuid = ctx.bChavesGuid;
        doc.bLancaCco = true;
        // Worked out from the customer's payment terms before the save. A failure here goes into
        // falha and is reported like a failed save, with nothing written for this fee.
        const ResultadoDe<QDate> vencimento = Movimentos::dataVencimento(db, e.dData, inteiroAve(a.vCondicoes));
        Resultado falha;
        if (!vencimento) {
            falha = vencimento;
        } else {
            doc.dVencimento = *vencimento;
            // Only a clash on the header's key (a row stored meanwhile by a writer that took no
            // lock) runs the save again, a bounded number of times.
            int tentativas = 1;
            const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(
                db, doc,
                [&](QSqlDatabase bd, const QVariant& chave, const QString& numero) {
                    // The header's key and the number are supplied by the save on each call, so an
                    // attempt never reuses those of the one before.
                    return escreveAvenca(bd, t, chave, numero);
                },
                [&](const ModBD::ResultadoGravacao&) { return t.bChoqueChave && ++tentativas <= Chaves::kTentativas; });
            if (!g)
                falha = g;
        }
        // Has to come before the test for refusals: tomaAvenca's answer is a refusal too, and
        // would otherwise end the whole run with an empty message instead of skipping one fee.
        if (!falha && t.bFacturadaEntretanto) {
            entretanto << clienteAve(a);
            continue;
        }
        // A refusal from inside the save, such as a closing date set meanwhile, is handed on with
        // its own message.
        if (!falha && falha.recusado()) {
            static_cast<Resultado&>(r) = falha;
            return r;
        }
        if (!falha) {
            // A save whose commit is in doubt is never said not done.
            const QString texto =
                falha.porConfirmar()
                    ? QString::fromUtf8("A geração terminou na avença do cliente %1, que pode ter ficado gravada.\n\n%2")
                    : QString::fromUtf8("Não foi possível lançar a avença do cliente %1; nada foi gravado para este "
                                        "cliente e a geração terminou.\n\n%2");
            static_cast<Resultado&>(r) =
                Resultado::falha(texto.arg(clienteAve(a), ModBD::textoFalhaDocumentoCorrida(falha, db)), falha.origem,
                                 falha.codigo, falha.tipo);
            // The result above is built anew from the text and codes, so the outcome is copied
            // separately; without it the caller could not tell a commit in doubt from a failure
            // that stored nothing.
            r.desfecho = falha.desfecho;
            return r;
        }
        // Recorded once the save has succeeded, when doc holds the number and key of the stored
        // document.
        r.documentos.push_back(Gerado{doc.sNumero, doc.vChave, a.lCodTer});
        regista(textoRegisto(doc.sNumero, a.sNome));
        ++feitos;
        if (chamadas.progresso)
            chamadas.progresso(feitos);
    }
    // Reported in one message at the end, not one for each fee, and the run still counts as
    // successful: these fees were billed, just by someone else.
    if (!entretanto.isEmpty()) {
        r.facturadosNoutroPosto = entretanto;
        const QString texto = textoFacturadosNoutroPosto(entretanto);
        regista(texto);
        if (chamadas.aviso)
            chamadas.aviso(texto);
    }
    return r;
}

QString textoPergunta(qint32 lCodTer)
{
    return QString::fromUtf8("Já existem avenças lançadas para o terceiro %1 no período indicado.\r"
                             "Deseja lançar novamente?\r(As avenças existentes não serão eliminadas)")
        .arg(lCodTer);
}

QString textoRegisto(const QString& sNumero, const QString& sNome)
{
    return QString::fromUtf8("Doc nº ") + sNumero + QLatin1Char(' ') + sNome;
}

QString textoFacturadosNoutroPosto(const QStringList& clientes)
{
    // One customer on each line, as gera collected them with clienteAve: the code and, when there
    // is one, the name.
    return QString::fromUtf8("As avenças dos clientes seguintes foram lançadas noutro posto durante esta geração e "
                             "não foram lançadas de novo:\n")
         + clientes.join(QLatin1Char('\n'));
}

QString textoSucesso()
{
    return QString::fromUtf8("Avenças lançadas com sucesso!");
}

} // namespace Avencas
