/*
 * Loads a stored stock or commercial document from the company database, with its treasury
 * movement, and holds it while it is edited. leMovimento confirms the key, reads the header,
 * currency and lines, then uses the stored third party, number and date to look up the
 * current-account posting and whether it is settled. The MovimentoLido it returns goes to
 * DocumentoMovimento::aplica, which replaces the edited document's state and decides whether its
 * lines are read-only. From then on CalculaValorTotal refreshes calculo and totais from the lines,
 * and recusaGravacao and retencaoGravada answer from the last computation. Database failures come
 * back as results; a document that does not exist comes back as a success holding nothing.
 */
#include "data/documentos/Movimento.h"

#include "base/Rotinas.h"
#include "data/GravacaoDocumento.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/regras/EstadoDocumento.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace Movimentos {

namespace {

// The current-account type of a document type.
int cdl(int iTipoDoc)
{
    // Type 5, for example, posts under 1005. chaveLancamento and movimentoPago both go through
    // here, so the posting and its settlement are looked up under the same number.
    return iTipoDoc + 1000;
}

// The header's columns, in the order cabecalhoDe reads them.
const char* const kColunasCabecalho =
    "h.NRDOC_S, h.DATA_DOC_S, h.TIPTER_S, h.NRCLI_S, h.NOME_CLIENTE_S, h.MORADA_CLIENTE_S, h.ENDERECO1_CLIENTE_S, "
    "h.ENDERECO2_CLIENTE_S, h.CONTRIBUINTE_S, h.CONDPAG_S, h.MOEDA_S, h.CAMBIO_S, h.GREM_S, h.NENC_S, h.DESC1_S, "
    "h.DESC2_S, h.ARMAZEM_S, h.ARMAZEM_2, h.MEIOEXP_S, h.NRVEND_S, h.COMV_S, h.LOCAL_CARGA_S, h.HORA_SAIDA_S, "
    "h.LOCAL_DESCARGA_S, h.HORA_CHEGADA_S, h.PerRet, h.ValRet, h.dataent, h.matricula, h.Obs, "
    "h.ILIQ_TD, h.DSCLIN_TD, h.DSCFIN_TD, h.TOTIVA_TD, h.LIQU_TD, h.MARCA_S, h.dorsacab, t.PRECOTER, d.DOC_AUTONUM, "
    "h.ALTERACOES_S";

} // namespace

// With "M" and 2024-02-10 the limits are 2024-02-01 and 2024-02-29; with "A" they are 2024-01-01
// and 2024-12-31.
std::pair<QDate, QDate> limitesData(const QString& autoNum, const QDate& d)
{
    const QString modo = autoNum.trimmed().toUpper();
    // An invalid date has no month or year to build limits from, so it falls through to the wide
    // range whatever the mode.
    if (d.isValid() && modo == QLatin1String("M"))
        return {QDate(d.year(), d.month(), 1), QDate(d.year(), d.month(), ModMain::ContaDiasMes(d))};
    if (d.isValid() && modo == QLatin1String("A"))
        return {QDate(d.year(), 1, 1), QDate(d.year(), 12, 31)};
    return {QDate(1601, 1, 1), QDate(9999, 12, 31)};
}

QTime horaDeCampo(const QVariant& campo)
{
    const double n = valorNumerico(campo);
    // Above 9999 the text would have more than four digits, and the split into hour and minute
    // below would cut it in the wrong place.
    if (n < 0 || n > 9999)
        return QTime(0, 0);
    // The padding to four digits is what makes the split work: 930 becomes "0930" and gives 09:30,
    // and 5 becomes "0005" and gives 00:05. A value such as 1275 passes the range test but gives
    // minute 75, which QTime rejects, so it ends as 00:00.
    const QString t = QStringLiteral("%1").arg(qint64(std::llround(n)), 4, 10, QLatin1Char('0'));
    const QTime h(t.left(2).toInt(), t.mid(2, 2).toInt());
    return h.isValid() ? h : QTime(0, 0);
}

ResultadoDe<MovimentoTesouraria> leMovimentoTesouraria(QSqlDatabase tesouraria, const QVariant& numMov)
{
    QSqlQuery q(tesouraria);
    q.setForwardOnly(true);
    // The left joins keep the movement when its account or the cheque's bank no longer has a row;
    // only the joined fields are then Null.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT movs.Conta, movs.Numero, movs.Categ, movs.SubCateg, contas.BancoC, bancai.NomeB, "
                                     "movs.Data, movs.situa FROM movs LEFT JOIN contas ON movs.Conta = contas.CodC "
                                     "LEFT JOIN bancai ON movs.BanDes = bancai.CodB WHERE movs.NumMov = ?"),
                      {codigoDeCampo(numMov)}))
        return ModBD::falhaDe(q, tesouraria);
    MovimentoTesouraria m;
    // No row is not a failure: the caller gets a default movement with existe false.
    if (q.next()) {
        m.existe = true;
        m.iConta = codigoDeCampo(q.value(0));
        m.sNumCheque = textoDeCampo(q.value(1));
        m.iCategoria = codigoDeCampo(q.value(2));
        m.iSubCategoria = codigoDeCampo(q.value(3));
        m.iBanco = codigoDeCampo(q.value(4));
        m.sNomeBanco = textoDeCampo(q.value(5));
        m.dData = dataDeCampo(q.value(6));
        m.bConferido = valorNumerico(q.value(7)) > 0;
    }
    return m;
}

ResultadoDe<QVariant> chaveLancamento(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, int iTipoDoc,
                                      const QString& sNumero)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The order makes the answer repeatable: if several postings match, the one with the lowest
    // MV_NR is taken.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ? "
                                     "ORDER BY MV_NR"),
                      {sTipoTer, lCodTer, cdl(iTipoDoc), sNumero}))
        return ModBD::falhaDe(q, db);
    return q.next() ? q.value(0) : QVariant();
}

ResultadoDe<bool> movimentoPago(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, const QDate& dData,
                                int iTipoDoc, const QString& sNumero)
{
    return ContasCorrentes::itemLiquidado(db, sTipoTer, lCodTer, {cdl(iTipoDoc), sNumero, dData});
}

ResultadoDe<bool> movimentoTransformado(QSqlDatabase db, int iTipoDoc, const QString& sNumero)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPODOC_ORG1 FROM vreltrf WHERE TIPODOC_ORG1 = ? AND NRDOC_ORG1 = ?"),
                      {iTipoDoc, sNumero}))
        return ModBD::falhaDe(q, db);
    // One matching origin row is enough, so the row's content is never read.
    return q.next();
}

ResultadoDe<std::optional<MovimentoLido>> leMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                      const QVariant& chave, int iTipoDoc, bool bPrecoComIva,
                                                      int decimaisSemMoeda)
{
    Regras::DocumentoMostrado mostrado;
    // Only the key and the type are filled in; the other fields of mostrado keep their defaults,
    // as this caller has no shown number or company to compare.
    mostrado.vChave = chave;
    mostrado.iTipoDoc = iTipoDoc;
    return leMovimento(empresa, tesouraria, mostrado, bPrecoComIva, decimaisSemMoeda);
}

ResultadoDe<std::optional<MovimentoLido>> leMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria,
                                                      const Regras::DocumentoMostrado& mostrado, bool bPrecoComIva,
                                                      int decimaisSemMoeda)
{
    std::optional<MovimentoLido> vazio;
    const QVariant& chave = mostrado.vChave;
    const int iTipoDoc = mostrado.iTipoDoc;
    if (chave.isNull() || !chave.isValid())
        return vazio;
    bool semDocumento = false;
    if (const Resultado r = Regras::confirmaDocumento(empresa, mostrado, &semDocumento); !r) {
        // confirmaDocumento also fails when there is no such document; semDocumento separates that
        // case, answered with nothing, from a refusal or a database error, which is passed on with
        // its message.
        if (semDocumento)
            return vazio;
        return r;
    }
    MovimentoLido m;
    m.iCodEmpresa = Regras::empresaDaLigacao(empresa);
    {
        // The inner block ends this query before the currency, lines and posting are read on the
        // same connection.
        QSqlQuery q(empresa);
        q.setForwardOnly(true);
        // The left joins let the document load even when its third party or its type has been
        // deleted.
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT %1 FROM vrelcabstk h "
                                         "LEFT JOIN vrelter t ON t.TIPOTER = h.TIPTER_S AND t.CODTER = h.NRCLI_S "
                                         "LEFT JOIN vreldocstk d ON h.TIPO_DOC_S = d.DOC_COD WHERE h.CHAVE_CABECALHO = ?")
                              .arg(QLatin1String(kColunasCabecalho)),
                          {chave}))
            return ModBD::falhaDe(q, empresa);
        if (!q.next())
            return vazio;
        CabecalhoMovimento& c = m.cabecalho;
        int i = 0;
        // Each call takes the next column, so the calls below must follow kColunasCabecalho
        // exactly. A column added, removed or moved in one place must be changed in the other too,
        // or every later field takes its neighbour's value. Keep one call per statement, or the
        // order of evaluation may no longer be certain.
        auto v = [&q, &i]() { return q.value(i++); };
        c.sNumero = textoDeCampo(v());
        c.dData = dataDeCampo(v());
        c.sTipoTer = textoDeCampo(v()).trimmed();
        c.lCodTer = qint32(codigoDeCampo(v()));
        c.sNome = textoDeCampo(v());
        c.sMorada = textoDeCampo(v());
        c.sEndereco1 = textoDeCampo(v());
        c.sEndereco2 = textoDeCampo(v());
        c.sContribuinte = textoDeCampo(v());
        c.iCondPag = codigoDeCampo(v());
        c.iMoeda = codigoDeCampo(v());
        c.vCambio = v();
        c.sGuia = textoDeCampo(v());
        c.sEncomenda = textoDeCampo(v());
        c.dblDesc1 = valorNumerico(v());
        c.dblDesc2 = valorNumerico(v());
        c.iArmazem = codigoDeCampo(v());
        c.iArmazemDestino = codigoDeCampo(v());
        c.iMeioExp = codigoDeCampo(v());
        c.iVendedor = codigoDeCampo(v());
        c.dblComissao = valorNumerico(v());
        c.sLocalCarga = textoDeCampo(v());
        c.tHoraSaida = horaDeCampo(v());
        c.sLocalDescarga = textoDeCampo(v());
        c.tHoraChegada = horaDeCampo(v());
        c.dblRetPerc = valorNumerico(v());
        // This sets the optional even when the stored amount is 0, so a loaded document keeps its
        // stored withholding in retencaoGravada until the field is reset.
        c.dblRetValor = valorNumerico(v());
        c.dDataEntrega = dataDeCampo(v());
        c.sMatricula = textoDeCampo(v());
        c.sObs = textoDeCampo(v());
        m.totais.dblMercadoria = valorNumerico(v());
        m.totais.dblDescontos = valorNumerico(v());
        // The second discount column (DSCFIN_TD) is added to the line discounts just read: 10 and
        // 5 show as 15.
        m.totais.dblDescontos += valorNumerico(v());
        m.totais.dblIva = valorNumerico(v());
        m.totais.dblTotal = valorNumerico(v());
        // A separate copy, because CalculaValorTotal later overwrites totais while this one keeps
        // the stored figure.
        m.dblTotalGravado = m.totais.dblTotal;
        m.bAnulado = Regras::anulado(v());
        // A number below 0 names the movement this program removed when it cancelled the
        // document: no link.
        m.vDorsa = v();
        if (valorNumerico(m.vDorsa) < 0)
            m.vDorsa = QVariant();
        m.iPrecoTer = int(codigoDeCampo(v()));
        m.sAutoNum = textoDeCampo(v());
        m.iAlteracoes = codigoDeCampo(v());
        // Needs both the numbering mode and the document date, so it comes after all the columns
        // are read.
        std::tie(m.dDataMinima, m.dDataMaxima) = limitesData(m.sAutoNum, c.dData);
    }
    const CabecalhoMovimento& c = m.cabecalho;

    const ResultadoDe<std::optional<Moeda>> moeda = leMoeda(empresa, c.iMoeda);
    if (!moeda)
        return Resultado(moeda);
    m.moeda = *moeda;
    // Settled before the lines are read, since leLinhas takes the number of decimals.
    m.iDecimais = m.moeda ? m.moeda->decimais : decimaisSemMoeda;

    ResultadoDe<std::vector<LinhaMovimento>> linhas = leLinhas(empresa, chave, bPrecoComIva, m.iDecimais);
    if (!linhas)
        return Resultado(linhas);
    m.linhas = std::move(*linhas);

    // The only read whose failure does not stop the load: its message is kept and the document is
    // returned without a treasury movement.
    if (!m.vDorsa.isNull() && tesourariaAberta(tesouraria)) {
        const ResultadoDe<MovimentoTesouraria> t = leMovimentoTesouraria(tesouraria, m.vDorsa);
        if (t)
            m.tesouraria = *t;
        else
            m.sAvisoTesouraria = t.mensagem;
    }

    const ResultadoDe<QVariant> lancamento = chaveLancamento(empresa, c.sTipoTer, c.lCodTer, iTipoDoc, c.sNumero);
    if (!lancamento)
        return Resultado(lancamento);
    m.vChaveMovimento = *lancamento;

    const ResultadoDe<bool> pago = movimentoPago(empresa, c.sTipoTer, c.lCodTer, c.dData, iTipoDoc, c.sNumero);
    if (!pago)
        return Resultado(pago);
    m.bPago = *pago;
    return std::optional<MovimentoLido>(std::move(m));
}

QString textoMoedaEmFalta(qint64 iMoeda)
{
    return QStringLiteral("A moeda deste documento (código %1) não existe na tabela de moedas.\n"
                          "O documento só pode ser consultado.")
        .arg(iMoeda);
}

QString textoMoedaInexistente()
{
    return QStringLiteral("Código de moeda não existe! Verifique a moeda do documento.");
}

QString textoDocumentoAnulado()
{
    return QStringLiteral("Este documento está anulado e não poderá ser alterado!");
}

QString textoDocumentoPago()
{
    return ModBD::kTextoDocumentoPago;
}

// ---- The document being edited -------------------------------------------------------------

DocumentoMovimento::DocumentoMovimento()
    : m_linhas(std::make_unique<ModeloLinhas>())
{
    // Gives the new line model the same starting decimals as the document; defineDecimais keeps
    // the two in step afterwards.
    m_linhas->defineDecimais(iDecimais);
}

DocumentoMovimento::~DocumentoMovimento() = default;

QString DocumentoMovimento::textoChave() const
{
    return novo() ? QString() : vChave.toString();
}

void DocumentoMovimento::defineDecimais(int casas)
{
    iDecimais = casas;
    m_linhas->defineDecimais(casas);
}

// The first reason that applies is the one told. The last test looks at calculo, so
// CalculaValorTotal must have run on the current lines for it to mean anything.
QString DocumentoMovimento::recusaGravacao() const
{
    if (bAnulado)
        return textoDocumentoAnulado();
    if (bMoedaEmFalta)
        return textoMoedaEmFalta(cabecalho.iMoeda);
    if (bPago)
        return textoDocumentoPago();
    if (calculo.excedeEscaloes())
        return textoEscaloesExcedidos(calculo);
    return {};
}

const TotaisDocumento& DocumentoMovimento::CalculaValorTotal()
{
    // The qualified name is needed: inside the class, the plain name finds this method and hides
    // the free function that does the computation.
    calculo = Movimentos::CalculaValorTotal(*m_linhas, cabecalho.dblDesc1, cabecalho.dblDesc2);
    totais = totaisMostrados(calculo);
    return calculo;
}

double DocumentoMovimento::retencaoGravada() const
{
    // An amount present in the header wins even when it is 0: with 0 there and 12.50 computed, 0
    // is stored. Only an empty optional takes the computed figure.
    return ModMain::ArredondaValor(cabecalho.dblRetValor.value_or(calculo.dblRetencao), 2);
}

TotaisMovimento totaisMostrados(const TotaisDocumento& t)
{
    TotaisMovimento m;
    m.dblMercadoria = t.dblTotalMercadoria;
    // The sum is rounded again because adding two rounded doubles can leave a binary remainder, as
    // 0.1 + 0.2 does.
    m.dblDescontos = ModMain::ArredondaValor(t.dblDescontoLinhas + t.dblDescontoGlobal, t.iDecimais);
    m.dblIva = t.dblTotalIVA;
    m.dblTotal = t.dblTotalDocumento;
    return m;
}

// Leaves vChave, iTipoDoc and configuracao as they are. The date limits, the numbering mode and
// the treasury movement are not kept here, so a caller that needs them must take them from its own
// copy of what was read.
void DocumentoMovimento::aplica(MovimentoLido lido)
{
    cabecalho = lido.cabecalho;
    iAlteracoes = lido.iAlteracoes;
    iCodEmpresa = lido.iCodEmpresa;
    sNumeroProposto.clear();
    // Another document now: an earlier one's commit in doubt is no longer this one's.
    sGravacaoPendente.clear();
    origensAFechar.clear();
    totais = lido.totais;
    // Drops the earlier document's computation. The totals shown are the stored ones until
    // CalculaValorTotal runs again.
    calculo = {};
    iPrecoTer = lido.iPrecoTer;
    bAnulado = lido.bAnulado;
    bPago = lido.bPago;
    bMoedaEmFalta = !lido.moeda.has_value();
    vChaveMovimento = lido.vChaveMovimento;
    vDorsa = lido.vDorsa;
    dblTotalGravado = lido.dblTotalGravado;
    defineDecimais(lido.iDecimais);
    // The lock an earlier document may have left is lifted before the lines are replaced. It is
    // set again afterwards from soLeitura(), which depends on bAnulado and bMoedaEmFalta assigned
    // above.
    m_linhas->defineSoLeitura(false);
    m_linhas->defineLinhas(std::move(lido.linhas));
    m_linhas->defineSoLeitura(soLeitura());
    // Comes last, so that nothing done while filling the model leaves the freshly loaded document
    // marked as changed.
    bAlterado = false;
}

} // namespace Movimentos
