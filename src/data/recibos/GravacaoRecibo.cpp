/*
 * Saves a receipt with its lines, the movements that settle a third party's open items and its
 * treasury movement. gravaRecibo first judges what it can before writing: texts, closed dates,
 * amounts, the previous document's date and permission. It then gives ModBD::GravaDocumento a
 * callback that locks the stored header, takes and checks the items, writes the header, replaces
 * lines and movements and records the pending treasury write. The treasury has its own connection,
 * so its movement is completed after the save has succeeded, and a failure there becomes a notice
 * and not a failed receipt. A refusal raised inside the callback travels in a Recusa shared with
 * gravaRecibo, beside the failed Resultado.
 */
#include "data/recibos/GravacaoRecibo.h"

#include "data/regras/CabecalhoDocumento.h"
#include "data/regras/DataFecho.h"

#include "data/Validacao.h"
#include "data/ValoresGravados.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/Chaves.h"
#include "data/DialectoInstrucoes.h"
#include "data/GravacaoDocumento.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/OrdemCriacao.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <cmath>
#include <map>
#include <memory>

namespace Recibos {

const QString kTextoAlterado =
    QString::fromUtf8("Alterou o nº ou o tipo de documento! Não é possivel continuar esta operação.");
const QString kTextoDataAnterior = QString::fromUtf8(
    "Data do documento anterior superior á deste documento! Tal não é legalmente correcto! Pretende continuar mesmo "
    "assim ?");
const QString kTextoSemPermissaoAlterar = QString::fromUtf8("Você não tem permissão para alterar movimentos!");
const QString kTextoSemPermissaoCriar = QString::fromUtf8("Você não tem permissão para fazer movimentos!");
const QString kTextoAnulado = QString::fromUtf8("Este recibo está anulado! Não é possível gravá-lo.");
const QString kTextoGravado = QString::fromUtf8("Recibo gravado com sucesso!");
const QString kTituloDataFecho = QStringLiteral("Data fecho");

namespace {

// A stored text; Null read as the empty text (never written back as Null).
QString texto(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("") : v.toString();
}

qint64 inteiro(const QVariant& v)
{
    // llround goes to the nearest whole number, halves away from zero: 2.5 gives 3 and -2.5 gives
    // -3, where a plain cast would cut both to 2 and -2.
    return qint64(std::llround(Campos::valorNumerico(v)));
}

using Terceiro = TerceiroCabecalho;

// Reads what the header copies from the party's record, with the exchange rate of the party's
// currency. The LEFT JOIN keeps a party whose currency code has no row in vrelmoe.
Resultado leTerceiro(QSqlDatabase db, const QString& tipo, qint32 codigo, Terceiro& t)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT VENDTER, CODMOEDATER, DESC1TER, DESC2TER, CONDTER, EXPDTER, MORADA1TER, "
                                     "MORADA2TER, MORADA3TER, CONTRTER, MOEDAS_COD, MOEDAS_CAMB, PRet FROM vrelter "
                                     "LEFT JOIN vrelmoe ON vrelter.CODMOEDATER = vrelmoe.MOEDAS_COD "
                                     "WHERE TIPOTER = ? AND CODTER = ?"),
                      {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    // A party that is not found is no failure: t keeps the values it came with and the caller
    // writes the header with those.
    if (!q.next())
        return {};
    t.vendedor = inteiro(q.value(0));
    t.moeda = inteiro(q.value(1));
    t.desc1 = ModMain::ArredondaValor(Dinheiro::valorGuardado(q.value(2)), 2);
    t.desc2 = ModMain::ArredondaValor(Dinheiro::valorGuardado(q.value(3)), 2);
    t.condicao = inteiro(q.value(4));
    t.expedicao = inteiro(q.value(5));
    t.morada1 = texto(q.value(6));
    t.morada2 = texto(q.value(7));
    t.morada3 = texto(q.value(8));
    t.contribuinte = texto(q.value(9));
    // MOEDAS_COD comes from the joined table, so Null there means that no currency matched, and
    // the rate is then written as 0.
    t.cambio = q.value(10).isNull() ? 0 : Dinheiro::valorGuardado(q.value(11));
    t.percRet = Dinheiro::valorGuardado(q.value(12));
    return {};
}

// Whether the document type's numbering mode is one of the three letters for which gravaRecibo
// compares the date with the previous document's. Case and surrounding blanks do not matter: " s "
// counts as S.
bool automatico(const QString& autoNum)
{
    const QString m = autoNum.trimmed().toUpper();
    return m == QLatin1String("S") || m == QLatin1String("A") || m == QLatin1String("M");
}

// Whether the document numbered just before this one (its counter part minus one) is dated
// after the receipt.
ResultadoDe<bool> anteriorPosterior(QSqlDatabase db, int iTipoDoc, const QString& sNumero, const QString& sSerie,
                                    const QDate& dData)
{
    // The previous number is rebuilt as plain digits followed by the series: a counter part of 15
    // with the series "/A" looks for "14/A". The digits get no leading zeros.
    const qint64 n = ModBD::valorNumerico(ModBD::partNumero(sNumero, sSerie));
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                      {iTipoDoc, QString::number(n - 1) + sSerie}))
        return ModBD::falhaDe(q, db);
    // With no document under the previous number there is nothing to compare, and the answer is
    // false.
    return q.next() && q.value(0).toDate() > dData;
}

// A failure that carries a refusal out of the save's transaction.
struct Recusa {
    QString texto;               // empty: none
    // Set by verificaItens when an item is no longer open for what the lines settle; gravaRecibo
    // copies it to the result so that the caller can tell this refusal from the others.
    bool bItemLiquidado = false;
    // Set for a closed date; otherwise it stays empty.
    QString titulo;
};

// Stores the refusal in destino and returns a failure with the same text. The failure ends the
// save's callback, while destino keeps the flag that a Resultado is not given here.
Resultado comRecusa(Recusa& destino, const QString& texto, bool itemLiquidado = false)
{
    destino = {texto, itemLiquidado, {}};
    return Resultado::falha(texto);
}

} // namespace

// Refuses when either the receipt's date or the date it is stored with is closed, so that a
// receipt can be moved neither into a closed period nor out of one. A failure with recusa still
// empty means that the closing date could not be read; a filled recusa means a closed date.
// Callers rely on that difference.
Resultado recusaFechada(QSqlDatabase db, const QDate& data, const QDate& dataGuardada, QString& recusa)
{
    const ResultadoDe<std::optional<QDate>> fecho = Regras::leDataFecho(db);
    if (!fecho)
        return fecho;
    if (Regras::dataFechada(data, *fecho) || Regras::dataFechada(dataGuardada, *fecho)) {
        // The double dereference relies on dataFechada answering true only when there is a closing
        // date.
        recusa = ModMain::TextoDataFecho(**fecho);
        return Resultado::falha(recusa);
    }
    return {};
}

namespace {

// The same check for use inside the save's transaction, with the outcome put in a Recusa under the
// closing date's title.
Resultado recusaFechada(QSqlDatabase db, const QDate& data, const QDate& dataGuardada, Recusa& recusa)
{
    QString texto;
    // The qualified name is needed: inside the unnamed namespace the plain name finds this
    // overload alone, which takes a Recusa and not a QString.
    Resultado r = Recibos::recusaFechada(db, data, dataGuardada, texto);
    // Filled only for a closed date. After a read failure recusa stays empty, and gravaRecibo then
    // reports a failure and not a refusal.
    if (!texto.isEmpty())
        recusa = {texto, false, kTituloDataFecho};
    return r;
}

// Checks that every item the lines settle is still open for what they settle, the items taken
// (ContasCorrentes::tomaItens) with those the receipt's earlier rows settled, whose own values
// (proprios) no longer count: the save replaces them.
Resultado verificaItens(QSqlDatabase db, const ReciboAGravar& r, const std::optional<QString>& kind,
                        const QList<MovimentoProprio>& proprios, const QString& sTipoTerProprio, qint32 lCodTerProprio,
                        Recusa& recusa)
{
    // What all lines together settle of one item, with the first of those lines, which gives the
    // sign to compare and the document named in the message.
    struct Soma {
        double valor = 0;
        const LinhaRecibo* linha = nullptr;
    };
    // Summed per item because two lines may settle the same one: 30 and 30 against 50 open would
    // each pass alone, but together they ask for 60.
    std::map<ContasCorrentes::ItemTerceiro, Soma> porItem;
    QList<ContasCorrentes::ItemTerceiro> itens;
    for (const LinhaRecibo& l : r.linhas) {
        // A line without an item number or without a pending amount settles nothing that could be
        // checked.
        if (l.item.sNumero.isEmpty() || !l.pendente)
            continue;
        const ContasCorrentes::ItemTerceiro i{r.sTipoTer, r.lCodTer, l.item};
        Soma& s = porItem[i];
        s.valor += valorLiquidado(l);
        if (!s.linha)
            s.linha = &l;
        itens << i;
    }
    // Keyed by the party the receipt is stored with, which may differ from the party it is being
    // saved for; keyed by the new party, the earlier amounts would not be found again.
    std::map<ContasCorrentes::ItemTerceiro, double> jaLiquidado;
    for (const MovimentoProprio& m : proprios) {
        const ContasCorrentes::ItemTerceiro i{sTipoTerProprio, lCodTerProprio, m.item};
        jaLiquidado[i] += m.dblValor;
        // Items the receipt settled before but no longer does are taken too, since the movements
        // that settle them are about to be deleted.
        itens << i;
    }
    // Both groups go in one call, so that all the items are taken before any of them is judged. An
    // item can be in the list more than once.
    const auto situacoes = ContasCorrentes::tomaItens(db, itens);
    if (!situacoes)
        return situacoes;
    for (const auto& [item, soma] : porItem) {
        // at() needs an entry for every item asked for. An entry without a situation leaves
        // pendente at 0, and an amount above 0 for that item is then refused.
        const std::optional<ContasCorrentes::SituacaoItem>& s = situacoes->at(item);
        double pendente = 0;
        if (s) {
            const auto proprio = jaLiquidado.find(item);
            // The settled sum still includes this receipt's earlier rows, so they are taken off:
            // with 60 settled, 40 of it by this receipt, 20 counts as settled by others. Without
            // this, saving a receipt again unchanged could be refused as settling too much.
            const double liquidado = s->dblLiquidado - (proprio == jaLiquidado.end() ? 0.0 : proprio->second);
            pendente = pendenteAssinado(kind.value_or(QString()), s->iLado, s->dblValor, liquidado);
        }
        // Rounded to cents before comparing, so that binary remainders of the sum do not make an
        // exact settlement look larger than the open amount.
        const double liquidado = ModMain::ArredondaValor(soma.valor, 2);
        // pendente is signed by the party's side, so an item that was open as a debit and now
        // stands as a credit, or the reverse, does not count as the item the line took.
        const bool mesmoSentido = (pendente > 0) == (*soma.linha->pendente > 0);
        // Refused when nothing is open, when the side has changed or when more is asked than is
        // open: 60 against 50 is refused, 50 against 50 passes. Sizes are compared without sign,
        // as the line above has already compared the signs.
        if (liquidado > 0 && (pendente == 0 || !mesmoSentido || liquidado > ModMain::ArredondaValor(std::fabs(pendente), 2)))
            return comRecusa(recusa, textoItemLiquidado(*soma.linha, pendente), true);
    }
    return {};
}

Resultado executa(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// Turns the receipt into the general header values, totals included, and leaves the writing to the
// overload that takes a CabecalhoAGravar.
Resultado escreveCabecalho(QSqlDatabase db, const ReciboAGravar& r, const QVariant& chave, const QString& sNumero,
                           bool existe)
{
    return Recibos::escreveCabecalho(db, cabecalhoDoRecibo(r), chave, sNumero, existe);
}

// Asks the helper for a single row, so the index it passes is ignored and i picks the line. One
// row at a time lets the save write each line followed by its movement.
Resultado escreveLinha(QSqlDatabase db, const ReciboAGravar& r, const QVariant& chave, const QString& sNumero, int i)
{
    return Movimentos::insereLinhasGravadas(
        db, 1, [&](std::size_t, Movimentos::LinhaGravada& g) { g = linhaGravadaRecibo(r, chave, sNumero, i); });
}

// The settling movement of line i; chave gets its key, primeira the key to try first (Null:
// the one after chave's).
Resultado lancaLinha(QSqlDatabase db, const ReciboAGravar& r, const QString& sNumero, int i,
                     const std::optional<QString>& kind, qint64 moeda, QVariant& chave, QVariant primeira = {})
{
    const LinhaRecibo& l = r.linhas.at(i);
    // The sides come from the kind of party and from the amount received on this line, so one
    // receipt can hold movements on different sides.
    const Lados lados = ladosLiquidacao(kind, l.dblRecebido);
    // With numeric keys the next line tries the key after the last one: after 41 it tries 42. For
    // GUID keys, or for the first line, when chave is still invalid, the first key stays Null.
    if (primeira.isNull())
        primeira = (!r.bChavesGuid && chave.isValid()) ? QVariant(chave.toLongLong() + 1) : QVariant();
    return Chaves::insereComNovaChave(
        db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), r.bChavesGuid,
        [&](const QVariant& k) {
            // MV_DO, MV_CDL (the receipt's type plus 1000), MV_TIPO and MV_COD are what
            // leMovimentosProprios searches by to find these rows at the next save; a change here
            // must be made there too. The settled item goes in the *_AB columns, its date as a
            // typed Null when invalid.
            return Regras::insereOrdenado(db, QStringLiteral("vrelmov"),
                                          QStringLiteral("MV_TIPO, MV_MES, MV_NR, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, "
                                                         "MV_TRG, MV_VAL, MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, MV_DATA_AB, "
                                                         "MV_TREG_AB"),
                                          QStringLiteral("?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?"),
                           {r.sTipoTer, r.dData.month(), k, r.dData, r.lCodTer, sNumero, r.iTipoDoc + 1000, lados.iTrg,
                            valorLiquidado(l), moeda, l.item.sNumero, l.item.iCdl,
                            l.item.dData.isValid() ? QVariant(l.item.dData) : QVariant(QMetaType::fromType<QDate>()),
                            lados.iTregAb});
        },
        &chave, primeira);
}

ResultadoRecibo recusado(const QString& texto, const QString& titulo = {}, Prompt::Icone icone = Prompt::Icone::Exclamacao)
{
    return Recusas::recusa<ResultadoRecibo>(texto, titulo, icone);
}

ResultadoRecibo falhou(const Resultado& f)
{
    return Recusas::falha<ResultadoRecibo>(f);
}

// The receipt's dates and every line's amounts, as the save would write them.
Resultado verificaValoresRecibo(const ReciboAGravar& r)
{
    if (Resultado v = ModBD::verificaData(r.dData, QStringLiteral("Data")); !v)
        return v;
    if (Resultado v = ModBD::verificaData(r.tesouraria.dData, QString::fromUtf8("Data da tesouraria"), true); !v)
        return v;
    // Counts from 1, so that messages name the line as the user counts it.
    int n = 0;
    for (const LinhaRecibo& l : r.linhas) {
        ++n;
        const auto campo = [n](const char* nome) { return QString::fromUtf8("%1 (linha %2)").arg(QString::fromUtf8(nome)).arg(n); };
        if (Resultado v = ModBD::verificaPercentagem(l.dblPercDesconto, campo("% Desc.")); !v)
            return v;
        for (const auto& [valor, nome] : {std::pair{l.pendente.value_or(0), "Val. Pendente"},
                                          std::pair{l.dblDesconto, "Val.Desc."}, std::pair{l.dblRegIva, "Reg.IVA"},
                                          std::pair{l.retencao.value_or(0), "Ret.Irs"},
                                          std::pair{l.dblRecebido, "Valor Rec."}})
            if (Resultado v = ModBD::verificaValor(valor, campo(nome)); !v)
                return v;
    }
    // Lines that each pass can still add up to a total that does not, and the header stores these
    // totals.
    const TotaisRecibo t = totaisRecibo(r.linhas);
    for (const auto& [valor, nome] : {std::pair{t.dblPendente, "Total pendente"}, std::pair{t.dblRecebido, "Total recebido"}})
        if (Resultado v = ModBD::verificaValor(valor, QString::fromUtf8(nome)); !v)
            return v;
    return {};
}

} // namespace

// Fills the general header from the receipt: the pending total serves as both gross amount and
// total, and the amount received as net. A line with 100 pending, 5 discount and 95 received gives
// dblIliq and dblTotInc 100, dblDscLin 5 and dblLiqu 95.
CabecalhoAGravar cabecalhoDoRecibo(const ReciboAGravar& r)
{
    const TotaisRecibo tot = totaisRecibo(r.linhas);
    CabecalhoAGravar c;
    c.iTipoDoc = r.iTipoDoc;
    c.dData = r.dData;
    c.sTipoTer = r.sTipoTer;
    c.lCodTer = r.lCodTer;
    c.sNome = r.sNome;
    c.sObs = r.sObs;
    c.iCodUtil = r.iCodUtil;
    c.dblIliq = tot.dblPendente;
    c.dblTotInc = tot.dblPendente;
    c.dblTotIva = tot.dblRegIva;
    c.dblDscLin = tot.dblDesconto;
    c.dblLiqu = tot.dblRecebido;
    c.dblValRet = tot.dblRetencao;
    return c;
}

// Builds the column names and the values of a new header as two lists matched by position: a
// column added to one needs its value at the same place in the other.
void insercaoCabecalho(const CabecalhoAGravar& r, const TerceiroCabecalho& t, const QVariant& chave, const QString& sNumero,
                       QStringList& colunas, QVariantList& valores)
{
    colunas = {QStringLiteral("CHAVE_CABECALHO"), QStringLiteral("DATA_DOC_S"), QStringLiteral("ARMAZEM_S"),
               QStringLiteral("TIPO_DOC_S"), QStringLiteral("NRDOC_S"), QStringLiteral("TIPTER_S"),
               QStringLiteral("NRCLI_S"), QStringLiteral("ARMAZEM_2"), QStringLiteral("NRVEND_S"),
               QStringLiteral("COMV_S"), QStringLiteral("MOEDA_S"), QStringLiteral("GREM_S"),
               QStringLiteral("NENC_S"), QStringLiteral("DESC1_S"), QStringLiteral("DESC2_S"),
               QStringLiteral("PORTES_S"), QStringLiteral("CONDPAG_S"), QStringLiteral("MEIOEXP_S"),
               QStringLiteral("HORA_SAIDA_S"), QStringLiteral("HORA_CHEGADA_S"), QStringLiteral("LOCAL_CARGA_S"),
               QStringLiteral("LOCAL_DESCARGA_S"), QStringLiteral("DATA_DOCUMENTO_S"),
               QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("MORADA_CLIENTE_S"),
               QStringLiteral("ENDERECO1_CLIENTE_S"), QStringLiteral("ENDERECO2_CLIENTE_S"),
               QStringLiteral("CONTRIBUINTE_S"), QStringLiteral("MARCA_S"), QStringLiteral("MARCA_DESPEJOS_S"),
               QStringLiteral("UTILIZADOR_S")};
    // Empty but not null, so that these text columns are stored as empty text and not as Null.
    const QString vazio = QStringLiteral("");
    valores = {chave, r.dData, 0, r.iTipoDoc, sNumero, r.sTipoTer, r.lCodTer, 0, t.vendedor, 0, t.moeda,
               vazio, vazio, t.desc1, t.desc2, 0, t.condicao, t.expedicao, 0, 0, vazio, vazio,
               r.dData, r.sNome, t.morada1, t.morada2, t.morada3, t.contribuinte, 0, 0, r.iCodUtil};
    // Nine numbered columns for each of the three prefixes, 27 in all, set to 0 in a receipt's
    // header.
    for (const char* p : {"TBINC_TD_", "TBTAX_TD_", "TBIVA_TD_"})
        for (int i = 1; i <= 9; ++i) {
            colunas << QString::fromLatin1(p) + QString::number(i);
            valores << 0;
        }
    colunas << QStringLiteral("CAMBIO_S") << QStringLiteral("ILIQ_TD") << QStringLiteral("TOTINC_TD")
            << QStringLiteral("TOTIVA_TD") << QStringLiteral("DSCFIN_TD") << QStringLiteral("DSCLIN_TD")
            << QStringLiteral("LIQU_TD") << QStringLiteral("Obs") << QStringLiteral("PerRet") << QStringLiteral("ValRet")
            << QStringLiteral("dorsacab");
    // Same order as the names just above; the two zeros belong to DSCFIN_TD and dorsacab.
    valores << t.cambio << r.dblIliq << r.dblTotInc << r.dblTotIva << 0 << r.dblDscLin << r.dblLiqu << r.sObs << t.percRet
            << r.dblValRet << 0;
}

Movimentos::LinhaGravada linhaGravadaRecibo(const ReciboAGravar& r, const QVariant& chave, const QString& sNumero, int i)
{
    const LinhaRecibo& l = r.linhas.at(i);
    const QString vazio = QStringLiteral("");
    // The item the line settles in DOCPAGO*, its discount, VAT adjustment and amount received
    // in MEDIDA1_LS, MEDIDA2_LS and PRECO_LS, the discount's rate in DESC1_LS.
    Movimentos::LinhaGravada g =
        Movimentos::LinhaGravada::doDocumento(chave, i + 1, r.dData, 0, r.iTipoDoc, sNumero, r.sTipoTer, r.lCodTer);
    g.artigo = vazio;
    g.docPago = l.item.iCdl;
    g.docPagoNumero = l.item.sNumero;
    g.docPagoData = l.item.dData.isValid() ? QVariant(l.item.dData) : QVariant(QMetaType::fromType<QDate>());
    // A line without a pending amount stores Null and not 0, so that "none" remains different from
    // an item with nothing pending.
    g.docPagoValor = l.pendente ? QVariant(*l.pendente) : QVariant(QMetaType::fromType<double>());
    g.designacao = vazio;
    g.quantidade = 1;
    g.medida1 = ModMain::ArredondaValor(l.dblDesconto, 2);
    g.medida2 = ModMain::ArredondaValor(l.dblRegIva, 2);
    g.preco = ModMain::ArredondaValor(l.dblRecebido, 2);
    g.iva = 0;
    g.desc1 = ModMain::ArredondaValor(l.dblPercDesconto, 2);
    g.desc2 = 0;
    g.comissao = 0;
    g.retencao = l.retencao.value_or(0);
    return g;
}

// Inserts the header or updates the stored one, as existe says. The party's address, salesman,
// currency, rate, discounts and terms are read again at each save, so the header holds them as
// they stand then, while the name comes from the receipt.
Resultado escreveCabecalho(QSqlDatabase db, const CabecalhoAGravar& r, const QVariant& chave, const QString& sNumero,
                           bool existe)
{
    Terceiro t;
    if (Resultado f = leTerceiro(db, r.sTipoTer, r.lCodTer, t); !f)
        return f;
    // The update leaves type and number alone, since gravaRecibo refuses a stored receipt whose
    // type or number was changed, and it leaves UTILIZADOR_S as stored. The text put in for %1
    // must hold no placeholder of its own, as the value list has none for it.
    if (existe)
        return executa(db,
                       QStringLiteral("UPDATE vrelcabstk SET DATA_DOC_S = ?, TIPTER_S = ?, NRCLI_S = ?, NOME_CLIENTE_S = ?, "
                                      "MORADA_CLIENTE_S = ?, ENDERECO1_CLIENTE_S = ?, ENDERECO2_CLIENTE_S = ?, "
                                      "CONTRIBUINTE_S = ?, NRVEND_S = ?, MOEDA_S = ?, DESC1_S = ?, DESC2_S = ?, "
                                      "CONDPAG_S = ?, MEIOEXP_S = ?, ILIQ_TD = ?, TOTINC_TD = ?, TOTIVA_TD = ?, "
                                      "DSCLIN_TD = ?, LIQU_TD = ?, Obs = ?, CAMBIO_S = ?, %1, PerRet = ?, "
                                      "ValRet = ? WHERE CHAVE_CABECALHO = ?")
                           .arg(Regras::sqlMarca(Regras::EstadoDocumento::Normal)),
                       {r.dData, r.sTipoTer, r.lCodTer, r.sNome, t.morada1, t.morada2, t.morada3, t.contribuinte,
                        t.vendedor, t.moeda, t.desc1, t.desc2, t.condicao, t.expedicao, r.dblIliq, r.dblTotInc,
                        r.dblTotIva, r.dblDscLin, r.dblLiqu, r.sObs, t.cambio, t.percRet, r.dblValRet,
                        chave});
    QStringList colunas;
    QVariantList valores;
    insercaoCabecalho(r, t, chave, sNumero, colunas, valores);
    return Regras::insereCabecalho(db, colunas, valores);
}

// Finds the movements that lancaLinha wrote for this receipt: type 5 is looked up as MV_CDL 1005,
// together with the number and the party. The party must be the one the receipt was stored with,
// or a receipt moved to another party would leave its old movements behind.
ResultadoDe<QList<MovimentoProprio>> leMovimentosProprios(QSqlDatabase db, int iTipoDoc, const QString& sNumero,
                                                          const QString& sTipoTer, qint32 lCodTer)
{
    // Read without a lock of their own: every save or cancelling that writes them holds the
    // header's lock first, and a desk settling one of their items locks them as the item's rows
    // after taking the item, which this save takes after reading them.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_NR, MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, MV_VAL FROM vrelmov WHERE MV_CDL = ? "
                                     "AND MV_DO = ? AND MV_TIPO = ? AND MV_COD = ? ORDER BY MV_NR"),
                      {iTipoDoc + 1000, sNumero, sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    QList<MovimentoProprio> r;
    while (q.next()) {
        MovimentoProprio m;
        m.vChave = q.value(0);
        m.item.iCdl = int(inteiro(q.value(1)));
        m.item.sNumero = q.value(2).isNull() ? QString() : q.value(2).toString();
        // A Null date reads as an invalid QDate, the form lancaLinha stores as Null, so an undated
        // item comes back with the same key it was written from.
        m.item.dData = q.value(3).toDate();
        m.dblValor = Dinheiro::valorGuardado(q.value(4));
        r << m;
    }
    return r;
}

ResultadoDe<QString> leLayout(QSqlDatabase db, int iTipoDoc)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_DRIVER FROM vreldocstk WHERE DOC_COD = ?"), {iTipoDoc}))
        return ModBD::falhaDe(q, db);
    return q.next() ? texto(q.value(0)).trimmed() : QString();
}

// The party's currency code for its movements; 0 when the party is not found, which is not treated
// as a failure.
ResultadoDe<qint64> moedaTerceiro(QSqlDatabase db, const QString& tipo, qint32 codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CODMOEDATER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipo, codigo}))
        return ModBD::falhaDe(q, db);
    return q.next() ? inteiro(q.value(0)) : qint64(0);
}

// Posts the settling movement of one line of a receipt that is already stored, through the same
// lancaLinha as a save, so that both give the same row. primeira and chave work as they do there.
Resultado lancaLinhaGuardada(QSqlDatabase db, const ReciboGuardado& r, int i, bool bChavesGuid, const QVariant& primeira,
                             QVariant& chave)
{
    const ResultadoDe<std::optional<QString>> kind = leTipoTerceiro(db, r.cabecalho.sTipoTer);
    if (!kind)
        return kind;
    const ResultadoDe<qint64> moeda = moedaTerceiro(db, r.cabecalho.sTipoTer, r.cabecalho.lCodTer);
    if (!moeda)
        return moeda;
    // Carries over just the fields lancaLinha reads; if it comes to read another one, that field
    // must be copied here as well.
    ReciboAGravar a;
    a.iTipoDoc = r.cabecalho.iTipoDoc;
    a.dData = r.cabecalho.dData;
    a.sTipoTer = r.cabecalho.sTipoTer;
    a.lCodTer = r.cabecalho.lCodTer;
    a.linhas = r.linhas;
    a.bChavesGuid = bChavesGuid;
    return lancaLinha(db, a, r.cabecalho.sNumero, i, *kind, *moeda, chave, primeira);
}

// Chooses between two reasons for the same refusal. If a line took an item at 50 and 50 is still
// open, the receipt itself asks for too much; if 20 or nothing is open now, the item was settled
// elsewhere in the meantime.
QString textoItemLiquidado(const LinhaRecibo& linha, double dblPendenteAgora)
{
    // Open now as much as when the line took it: no other desk settled it, the line asks more.
    if (dblPendenteAgora != 0 && linha.pendente
        && ModMain::ArredondaValor(std::fabs(*linha.pendente), 2) == ModMain::ArredondaValor(std::fabs(dblPendenteAgora), 2))
        return QString::fromUtf8("O documento %1 %2 tem %3 em aberto: este recibo liquida mais do que está em aberto.\n"
                                 "O recibo não foi gravado.")
            .arg(linha.sAbreviatura, linha.item.sNumero, Dinheiro::texto(std::fabs(dblPendenteAgora)));
    return QString::fromUtf8("O documento %1 %2 já não está pendente pelo valor que este recibo liquida "
                             "(pendente agora: %3).\nFoi liquidado entretanto noutro posto. Retire a linha e escolha-o "
                             "de novo nos pendentes.\nO recibo não foi gravado.")
        .arg(linha.sAbreviatura, linha.item.sNumero, Dinheiro::texto(dblPendenteAgora));
}

// Adds up the lines for the header and for the amount checks, so both see the same totals.
TotaisRecibo totaisRecibo(const QList<LinhaRecibo>& linhas)
{
    TotaisRecibo t;
    for (const LinhaRecibo& l : linhas) {
        // Added before the pending check: a line without a pending amount still counts with its
        // VAT adjustment, though with none of its other amounts.
        t.dblRegIva += l.dblRegIva;
        if (!l.pendente)
            continue;
        t.dblPendente += *l.pendente;
        t.dblDesconto += l.dblDesconto;
        t.dblRecebido += l.dblRecebido;
        t.dblRetencao += l.retencao.value_or(0);
    }
    // Binary sums leave remainders: three adjustments of 0.1 add up to 0.30000000000000004, which
    // is stored as 0.3.
    t.dblRegIva = ModMain::ArredondaValor(t.dblRegIva, 2);
    return t;
}

// Saves a new or a stored receipt. recibo is also an output: after a successful save it holds the
// final number, key, change count and treasury movement, so the same object can be saved again as
// a stored receipt. Checks that need no writing come first, and the writing itself runs in the
// callback given to GravaDocumento.
ResultadoRecibo gravaRecibo(QSqlDatabase empresa, QSqlDatabase tesouraria, ReciboAGravar& recibo,
                            const PerguntaDataAnterior& perguntaData)
{
    if (recibo.iTipoDoc <= 0)
        return recusado(QString::fromUtf8("Escolha o tipo de recibo antes de o gravar."), {}, Prompt::Icone::Critico);
    // The texts typed for the receipt within their columns, before any statement.
    if (const Resultado t = Validacao::linha(QStringLiteral("vrelcabstk"),
                                             {QStringLiteral("NRDOC_S"), QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Obs")},
                                             {recibo.sNumero, recibo.sNome, recibo.sObs},
                                             {{QStringLiteral("NRDOC_S"), QString::fromUtf8("Número")},
                                              {QStringLiteral("NOME_CLIENTE_S"), QStringLiteral("Nome")},
                                              {QStringLiteral("Obs"), QString::fromUtf8("Observações")}});
        !t)
        return recusado(t.mensagem);
    // A Null key marks a new receipt; permission, the number check and the reading of the stored
    // header all depend on it.
    const bool novo = recibo.vChave.isNull();
    // Earlier movements are found by type and number, so saving under another type or number would
    // not find them to replace them.
    if (!novo && (recibo.sNumero != recibo.sNumeroCarregado || recibo.iTipoDoc != recibo.iTipoCarregado))
        return recusado(kTextoAlterado, {}, Prompt::Icone::Critico);
    // A closed period is named first, before any question: the receipt's date and, for a stored
    // receipt, the date it is stored with (judged again inside the save's transaction, as the
    // closing date stands then).
    {
        // Stays invalid for a new receipt, or when the stored row is not found, leaving just the
        // receipt's own date to be judged.
        QDate dataGuardada;
        if (!novo) {
            QSqlQuery q(empresa);
            q.setForwardOnly(true);
            if (!ModBD::corre(q, QStringLiteral("SELECT DATA_DOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {recibo.vChave}))
                return falhou(ModBD::falhaDe(q, empresa));
            if (q.next())
                dataGuardada = q.value(0).toDate();
        }
        QString fechada;
        // An empty text tells a failed reading from a closed date: the first is reported as a
        // failure, the second as a refusal under its own title.
        if (Resultado f = recusaFechada(empresa, recibo.dData, dataGuardada, fechada); !f)
            return fechada.isEmpty() ? falhou(f) : recusado(fechada, kTituloDataFecho);
    }
    if (Resultado v = verificaValoresRecibo(recibo); !v)
        return falhou(v);

    ModBD::TipoDocumentoGravacao tipo;
    if (Resultado f = ModBD::LeTipoGravacao(empresa, recibo.iTipoDoc, false, tipo); !f)
        return falhou(f);
    if (tipo.existe && automatico(tipo.sAutoNum)) {
        const ResultadoDe<bool> posterior =
            anteriorPosterior(empresa, recibo.iTipoDoc, recibo.sNumero, tipo.sSerie, recibo.dData);
        if (!posterior)
            return falhou(posterior);
        // Without a question to call, the save goes on. If the answer is no, it ends as a refusal
        // with an empty text, since the user has just decided it.
        if (*posterior && perguntaData && !perguntaData())
            return recusado({});
    }

    // TemPermissao answers false both when permission is denied and when it could not be read;
    // this result tells the two apart, so that a database error is not shown as "Acesso negado".
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(empresa, recibo.iCodUtil, novo ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhou(falhaPermissao);
        return recusado(novo ? kTextoSemPermissaoCriar : kTextoSemPermissaoAlterar, QStringLiteral("Acesso negado"));
    }

    // Read before the save, so that a failure here stops it with nothing written.
    const ResultadoDe<QString> layout = leLayout(empresa, recibo.iTipoDoc);
    if (!layout)
        return falhou(layout);

    ModBD::DocumentoAGravar doc;
    doc.iTipoDoc = recibo.iTipoDoc;
    doc.dData = recibo.dData;
    doc.sNumero = recibo.sNumero;
    doc.vChave = recibo.vChave;
    // A new receipt has no loaded state to compare with; a stored one passes the change count it
    // was loaded with.
    doc.iAlteracoes = novo ? std::nullopt : recibo.iAlteracoes;
    doc.sNumeroProposto = novo ? recibo.sNumeroProposto : QString();
    doc.bLancaCco = false;   // a receipt posts one settling movement per line, never one for itself
    doc.bChavesGuid = recibo.bChavesGuid;
    doc.sGravacaoPendente = recibo.sGravacaoPendente;
    // A document type with iMovCco at 0 still gets its header and lines, but no settling
    // movements.
    const bool lanca = tipo.iMovCco != 0;

    // Lives outside the callback so that its details can still be read once GravaDocumento has
    // returned.
    Recusa recusa;
    const ReciboAGravar& r = recibo;
    const bool comTesouraria = Movimentos::tesourariaAberta(tesouraria);
    // Does the writing for GravaDocumento, which gives it the key and number to use. That number
    // can differ from the one typed or proposed, so everything below uses sNumero and not
    // r.sNumero. Any failure returned ends the writing at that point.
    const auto escreve = [&](QSqlDatabase db, const QVariant& chave, const QString& sNumero) -> Resultado {
        // Cleared on entry, so that a refusal from an earlier run of the callback cannot be taken
        // for the outcome of this one.
        recusa = {};
        const TipoBD t = Dialecto::tipoDe(db);
        bool existe = false;
        // The stored receipt's third party, whose settling movements of earlier saves are its own.
        QString tipoTerGuardado = r.sTipoTer;
        qint32 codTerGuardado = r.lCodTer;
        QDate dataGuardada;
        if (!novo) {
            // The header row is read with the lock syntax of the database in use, so that a
            // cancelling or another save cannot change it between this check and the writes below.
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT MARCA_S, TIPTER_S, NRCLI_S, DATA_DOC_S FROM vrelcabstk%1 WHERE "
                                             "CHAVE_CABECALHO = ?%2")
                                  .arg(Dialecto::dicaBloqueio(t), Dialecto::paraActualizar(t)),
                              {chave}))
                return ModBD::falhaDe(q, db);
            if (q.next()) {
                // Stays false when no header row is found, and the header is then inserted instead
                // of updated.
                existe = true;
                if (Regras::anulado(q.value(0)))
                    return comRecusa(recusa, kTextoAnulado);
                tipoTerGuardado = texto(q.value(1)).trimmed();
                codTerGuardado = qint32(inteiro(q.value(2)));
                dataGuardada = q.value(3).toDate();
            }
        }
        // The closing date as it stands now: neither the receipt's date nor, for a stored one,
        // the date it was stored with may be closed.
        if (Resultado f = recusaFechada(db, r.dData, dataGuardada, recusa); !f)
            return f;
        // The receipt's settling movements of earlier saves: its own alone (its type, number and
        // third party), never those of another party's receipt with the same type and number.
        QList<MovimentoProprio> proprios;
        if (existe) {
            ResultadoDe<QList<MovimentoProprio>> lidos =
                leMovimentosProprios(db, r.iTipoDoc, sNumero, tipoTerGuardado, codTerGuardado);
            if (!lidos)
                return lidos;
            proprios = std::move(*lidos);
        }
        const ResultadoDe<std::optional<QString>> kind = leTipoTerceiro(db, r.sTipoTer);
        if (!kind)
            return kind;
        // Every item the receipt settles, or settled until now, is taken before anything else is
        // written, and judged without the receipt's own earlier rows.
        if (Resultado f = verificaItens(db, r, *kind, proprios, tipoTerGuardado, codTerGuardado, recusa); !f)
            return f;
        if (Resultado f = escreveCabecalho(db, r, chave, sNumero, existe); !f)
            return f;
        // The lines are written again from scratch, so that lines removed from the receipt do not
        // stay stored; for a new receipt this deletes nothing.
        if (Resultado f = executa(db, QStringLiteral("DELETE FROM vrellinstk WHERE CAB_NUMERO = ?"), {chave}); !f)
            return f;
        // Deletes by key exactly the rows that verificaItens left out of the settled amounts.
        // Deleting more or fewer would make that check untrue.
        for (const MovimentoProprio& m : std::as_const(proprios))
            if (Resultado f = executa(db, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = ?"), {m.vChave}); !f)
                return f;
        const ResultadoDe<qint64> moeda = moedaTerceiro(db, r.sTipoTer, r.lCodTer);
        if (!moeda)
            return moeda;
        // Carried from one line to the next, so that each movement starts its search for a key
        // just after the previous one's.
        QVariant chaveMov;
        for (int i = 0; i < r.linhas.size(); ++i) {
            if (Resultado f = escreveLinha(db, r, chave, sNumero, i); !f)
                return f;
            if (lanca)
                if (Resultado f = lancaLinha(db, r, sNumero, i, *kind, *moeda, chaveMov); !f)
                    return f;
        }
        // The treasury write that follows the commit, recorded with the receipt.
        if (comTesouraria)
            return Movimentos::registaTesourariaPendente(db, chave, r.tesouraria.iMovimento, escritaTesouraria(r, sNumero));
        return {};
    };

    const ModBD::ResultadoGravacao g = ModBD::GravaDocumento(empresa, doc, escreve);
    // A commit in doubt whose outcome is not known yet: the receipt keeps its mark.
    recibo.sGravacaoPendente = doc.sGravacaoPendente;
    if (!g) {
        // A refusal raised by the callback comes first, as it carries the title and the
        // settled-item flag that g does not have.
        if (!recusa.texto.isEmpty()) {
            ResultadoRecibo r = recusado(recusa.texto, recusa.titulo);
            r.bItemLiquidado = recusa.bItemLiquidado;
            return r;
        }
        // The save unit's own: changed on another desk since it was loaded, a number taken.
        if (g.recusado())
            return recusado(g.texto());
        return falhou(g);
    }
    // Taken back from doc, where the save has put the final number, key and change count; without
    // them the next save of this object would be treated as new or as out of date.
    recibo.sNumero = doc.sNumero;
    recibo.vChave = doc.vChave;
    recibo.iAlteracoes = doc.iAlteracoes;

    ResultadoRecibo res;
    if (g.bNumeroMudado)
        res.sNumeroMudado = ModBD::textoNumeroMudado(recibo.sNumeroProposto.trimmed(), recibo.sNumero);
    // Comes second on purpose: when the commit had to be confirmed afterwards, g's own text
    // replaces the one about the changed number.
    if (g.confirmacao == ModBD::DesfechoConfirmacao::Gravado)
        res.sNumeroMudado = g.texto();
    res.sLayout = *layout;
    res.bNovoAposGravar = novo && !recibo.bChavesGuid;
    res.iMovimento = recibo.tesouraria.iMovimento;
    // The receipt is already stored here, so a treasury failure is returned as a notice in a
    // successful result. The write recorded by the callback is what gets completed.
    if (comTesouraria) {
        bool gravado = false;
        const ResultadoDe<std::optional<qint64>> n =
            Movimentos::completaTesourariaPendente(empresa, tesouraria, recibo.vChave, &gravado);
        if (!n)
            res.sAvisoTesouraria = Movimentos::textoFalhaTesouraria(recibo.sNumero, n, QStringLiteral("recibo"), gravado);
        else if (n->has_value())
            res.iMovimento = **n;
    }
    // Kept in the receipt so that its next save names this treasury movement again.
    recibo.tesouraria.iMovimento = res.iMovimento;
    return res;
}

// Works out the treasury side of the receipt without touching a database; used both for the write
// recorded in the save and for gravaTesouraria. sNumero is passed separately because the final
// number may not be in recibo yet.
Movimentos::EscritaTesouraria escritaTesouraria(const ReciboAGravar& recibo, const QString& sNumero)
{
    const DadosTesouraria& d = recibo.tesouraria;
    std::optional<Movimentos::MovimentoTesourariaAGravar> m;
    QList<Movimentos::AbateTesouraria> abates;
    // Account 0 means no treasury movement: m stays empty and so does the list of settled items.
    if (d.iConta != 0) {
        m.emplace();
        m->iConta = d.iConta;
        m->sNumCheque = d.sNumCheque;
        m->dData = d.dData;
        m->sTipoTer = recibo.sTipoTer;
        m->lCodTer = recibo.lCodTer;
        m->sNomeTer = recibo.sNome;
        m->dDataS = recibo.dData;
        m->dblValor = totalRecibo(recibo.linhas);
        m->iTipo = 2;
        m->iCategoria = d.iCategoria;
        m->iSubCategoria = d.iSubCategoria;
        m->sObs = recibo.sObs;
        // Type text and number joined by a hyphen: "Recibo" and "15" give "Recibo-15".
        m->sDocPago = recibo.sTextoTipo + QLatin1Char('-') + sNumero;
        for (const LinhaRecibo& l : recibo.linhas)
            abates.append({l.item.iCdl, l.sAbreviatura, l.item.sNumero, l.item.dData, l.dblRecebido,
                           l.pendente.value_or(0), recibo.sTipoTer});
    }
    return {m, abates};
}

// Writes the treasury movement directly, without a recorded pending write. It takes key and number
// from recibo, so the receipt must have been saved before. iMovimento changes only on success;
// after a failure the caller keeps the movement it had.
Resultado gravaTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria, const ReciboAGravar& recibo, qint64& iMovimento)
{
    const Movimentos::EscritaTesouraria e = escritaTesouraria(recibo, recibo.sNumero);
    const ResultadoDe<qint64> n = Movimentos::gravaMovimentoTesouraria(empresa, tesouraria, recibo.vChave,
                                                                       recibo.tesouraria.iMovimento, e.movimento, e.abates);
    if (!n)
        return n;
    iMovimento = *n;
    return {};
}

} // namespace Recibos
