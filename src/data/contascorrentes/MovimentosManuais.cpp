/*
 * Lists, opens, checks, saves and deletes hand-entered current-account movements in vrelmov, and
 * reads the pending documents, types and party data used with them. An entry passes through
 * mmVerifica, which may fill in its paid document and amount, and then escreveEntrada writes the
 * row. Saving and deleting judge the movement twice: first without locks, so that refusals and
 * questions come early, then again inside a transaction that takes the settled document. That
 * transaction may run more than once, so whatever it sets outside itself is reset at the start of
 * each run. Refusals travel as messages in the result, apart from database failures.
 */
#include "data/contascorrentes/MovimentosManuais.h"

#include "base/Campos.h"
#include "base/ModMain.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/Chaves.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/DialectoLeitura.h"
#include "data/Esquema.h"
#include "data/RepeticaoConflitos.h"
#include "data/regras/DataFecho.h"
#include "data/regras/ItensAbertosSql.h"
#include "data/regras/OrdemCriacao.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ContaCorrenteTerceiro.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"
#include "data/regras/ValorItem.h"

#include <QSqlQuery>
#include <cmath>

namespace ContasCorrentes {

namespace {

// The change counter of one movement, for the save of an opened entry.
const ModBD::RegistoAlteravel kMovimentoManual{"vrelmov", "MV_NR", Esquema::kContadorMovimento};

const QString kTituloAcessoNegado = QStringLiteral("Acesso negado");
const QString kTituloProtectorBD = QStringLiteral("Protector da base de dados");

Prompt::Mensagem mmMensagem(const QString& texto, Prompt::Icone icone = Prompt::Icone::Nenhum, const QString& titulo = {},
                            Prompt::Botoes botoes = Prompt::Botoes::Ok)
{
    Prompt::Mensagem m;
    m.texto = texto;
    m.titulo = titulo;
    m.icone = icone;
    m.botoes = botoes;
    return m;
}

// Runs one statement with its values bound in order. The empty result means success; a failure
// carries the error of this query, so callers can return it from a transaction as it is.
Resultado mmExecuta(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    return {};
}

// An invalid date becomes a Null that still has the date type, so the bound value keeps its
// column's type instead of being an untyped variant.
QVariant mmDataOuNula(const QDate& d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

// The movement's row as the entry window opens it; nothing when there is none.
ResultadoDe<std::optional<MovimentoManual>> mmLeMovimento(QSqlDatabase db, const QVariant& vChave, bool bloqueia)
{
    // With bloqueia the statement gets both the hint after the table name and the clause at its
    // end, each as the dialect gives it. Without it both are empty strings and the row is only
    // read, so what was read may be out of date by the time of a write.
    const TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT MV_NR, MV_TIPO, MV_COD, MV_DATA, MV_CDL, MV_DO, MV_DI, MV_TRG, MV_VAL, MV_DTV, "
                                     "MV_NCDL_AB, MV_NDOC_AB, MV_DATA_AB, ObsCCO, %1 FROM vrelmov%2 WHERE MV_NR = ?%3")
                          .arg(QLatin1String(Esquema::kContadorMovimento),
                               bloqueia ? Dialecto::dicaBloqueio(tipo) : QString(),
                               bloqueia ? Dialecto::paraActualizar(tipo) : QString()),
                      {vChave}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<MovimentoManual>();
    MovimentoManual m;
    m.vChave = q.value(0);
    m.sTipoTer = Campos::textoDeCampo(q.value(1));
    m.lCodTer = qint32(Campos::codigoDeCampo(q.value(2)));
    m.dData = Campos::dataDeCampo(q.value(3));
    m.iCdl = int(Campos::codigoDeCampo(q.value(4)));
    m.sNumero = Campos::textoDeCampo(q.value(5));
    m.sNumInterno = Campos::textoDeCampo(q.value(6));
    // The side is reduced to 1 for credit and 0 for debit, the same two values escreveEntrada
    // writes to MV_TRG.
    m.iLado = Regras::ladoCredito(q.value(7)) ? 1 : 0;
    m.dblValor = Campos::valorNumerico(q.value(8));
    // A Null due date stays an invalid QDate, which mmDataOuNula turns back into Null when it is
    // written.
    m.dVencimento = q.value(9).isNull() ? QDate() : Campos::dataDeCampo(q.value(9));
    m.iCdlPago = int(Campos::codigoDeCampo(q.value(10)));
    m.sNumPago = Campos::textoDeCampo(q.value(11));
    m.dDataPago = q.value(12).isNull() ? QDate() : Campos::dataDeCampo(q.value(12));
    m.sObs = ContasCorrentes::notaGuardada(Campos::textoDeCampo(q.value(13)));
    m.iAlteracoes = Campos::codigoDeCampo(q.value(14));
    return std::optional<MovimentoManual>(std::move(m));
}

// A row that settles a document names it; every other row is a document of its own.
bool mmLiquidaAlgo(const MovimentoManual& m)
{
    // Both parts are required. escreveEntrada stores type 0 and a Null number on a row that
    // settles nothing, so either one missing means the row is a document of its own.
    return m.iCdlPago > 0 && !m.sNumPago.trimmed().isEmpty();
}

// The decimals of amounts in the party's currency (2 when the party or its currency is missing)
// and the currency's code (0 when none).
struct MoedaTerceiro {
    int iMoeda = 0;
    int iCasas = 2;
};

// A party that does not exist is not a failure: the defaults come back. The left join keeps a
// party whose currency is not in vrelmoe; its code is then returned with 2 decimals.
ResultadoDe<MoedaTerceiro> mmLeMoeda(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT t.CODMOEDATER, m.MOEDAS_ARRD FROM vrelter t "
                                     "LEFT JOIN vrelmoe m ON m.MOEDAS_COD = t.CODMOEDATER WHERE t.TIPOTER = ? AND t.CODTER = ?"),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    MoedaTerceiro m;
    if (q.next()) {
        m.iMoeda = int(Campos::codigoDeCampo(q.value(0)));
        if (!q.value(1).isNull())
            m.iCasas = int(std::clamp<qint64>(Campos::codigoDeCampo(q.value(1)), 0, 6));
    }
    return m;
}

// The party's document rows of the number (compared byte for byte), of the type and on the
// date when given; the first in the order of date, type and key.
ResultadoDe<std::optional<DocumentoPago>> mmProcuraDocumento(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                                            const QString& sNumero, std::optional<int> iCdl,
                                                            std::optional<QDate> dData)
{
    const TipoBD tipo = Dialecto::tipoDe(db);
    // The number is compared twice, once plainly and once through textoExacto on both sides, so
    // that a number differing only in what the plain comparison ignores is not taken for this one.
    QString sql = QStringLiteral("SELECT MV_NR, MV_CDL, MV_DO, MV_DATA, MV_VAL, MV_DTV, MV_TRG FROM vrelmov "
                                 "WHERE MV_TIPO = ? AND MV_COD = ? AND MV_DO = ? AND %1 = %2")
                      .arg(Dialecto::textoExacto(tipo, QStringLiteral("MV_DO")), Dialecto::textoExacto(tipo, QStringLiteral("?")))
                  + Regras::condicaoItem({});
    // The number is bound twice, for its two comparisons. The type and date that may follow are
    // appended in the same order as their conditions, because the placeholders are matched by
    // position.
    QVariantList valores{sTipoTer, lCodTer, sNumero, sNumero};
    if (iCdl) {
        sql += QStringLiteral(" AND MV_CDL = ?");
        valores << *iCdl;
    }
    if (dData) {
        sql += QStringLiteral(" AND MV_DATA = ?");
        valores << *dData;
    }
    // Just the first row is used, so the order decides which document a number alone means. If
    // number 12 exists on 3 March and on 8 March, the one of 3 March is taken; the key settles
    // what date and type leave equal.
    sql += QStringLiteral(" ORDER BY MV_DATA, MV_CDL, MV_NR");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<DocumentoPago>();
    DocumentoPago d;
    d.vChave = q.value(0);
    d.id.iCdl = int(Campos::codigoDeCampo(q.value(1)));
    d.id.sNumero = Campos::textoDeCampo(q.value(2));
    d.id.dData = Campos::dataDeCampo(q.value(3));
    d.dblValor = Campos::valorNumerico(q.value(4));
    d.dVencimento = q.value(5).isNull() ? QDate() : Campos::dataDeCampo(q.value(5));
    d.iLado = Regras::ladoCredito(q.value(6)) ? 1 : 0;
    return std::optional<DocumentoPago>(std::move(d));
}

double mmArredonda(double valor, int casas)
{
    return ModMain::ArredondaValor(valor, casas);
}

// The pending amount of a found document: what ItensAbertos leaves open on it, and the opened
// entry's own amount when it settled that very document.
double mmPendente(const SituacaoItem& s, const DocumentoPago& d, const EntradaManual& e)
{
    // The opened entry is still stored and already counted as settling the document, so its amount
    // is given back. For a document of 100 of which this entry paid 40, 60 is open and 100 is
    // pending; without this, raising the entry to 70 would be refused.
    double pendente = s.aberto();
    if (e.pagoAbertura && *e.pagoAbertura == d.id)
        pendente += e.dblValorAbertura;
    return pendente;
}

// The refusal of an entry dated on or before the closing date, as the document saves word it.
QString mmTextoDocumentoNaoExiste()
{
    return QString::fromUtf8("Documento não existe! Verifique se digitou correctamente o nº de documento!");
}
QString mmTextoTotalmentePago()
{
    return QString::fromUtf8("Esse documento já está totalmente pago!");
}
QString mmTextoSuperior()
{
    return QString::fromUtf8("Valor pago superior ao valor pendente. Verifique o valor que está a lançar!");
}

} // namespace

// ---- The list ------------------------------------------------------------------------------

Consulta consultaMovimentos(TipoBD tipo, const QString& sTipoTer, const QDate& de, const QDate& ate)
{
    // One test of the side feeds both amount columns, so a debit movement of 50 shows 50 in VALDEB
    // and 0 in VALCRE, and a credit the reverse. The left joins keep movements whose party or type
    // row is missing. Both dates are included in the range, and the statement sets no order of its
    // own.
    Consulta c;
    c.sql = QStringLiteral("SELECT m.MV_DATA, d.DESCR_ABRV, m.MV_DO, m.MV_DI, m.MV_COD, t.NOMETER, %1 AS DOCPAGO, "
                           "CASE WHEN %2 THEN m.MV_VAL ELSE 0 END AS VALDEB, "
                           "CASE WHEN %2 THEN 0 ELSE m.MV_VAL END AS VALCRE, m.MV_DTV, m.MV_NR "
                           "FROM vrelmov m "
                           "LEFT JOIN vrelter t ON t.TIPOTER = m.MV_TIPO AND t.CODTER = m.MV_COD "
                           "LEFT JOIN vreldoccco d ON d.DESCR_COD = m.MV_CDL "
                           "LEFT JOIN vreldoccco d2 ON d2.DESCR_COD = m.MV_NCDL_AB "
                           "WHERE m.MV_TIPO = ? AND m.MV_DATA >= ? AND m.MV_DATA <= ?")
                .arg(Dialecto::concatena(tipo, {QStringLiteral("d2.DESCR_ABRV"), QStringLiteral("m.MV_NDOC_AB")}),
                     Regras::sqlLadoDebito(QStringLiteral("m.MV_TRG")));
    c.valores = {sTipoTer, de, ate};
    return c;
}

// ---- One movement --------------------------------------------------------------------------

QString textoSeleccionar()
{
    return QString::fromUtf8("Tem que seleccionar um lançamento para alterá-lo!");
}
QString textoAutomatico()
{
    return QString::fromUtf8("Movimento automático, impossível alterar!");
}
QString textoDocumentoLiquidado()
{
    return QString::fromUtf8("Documento pago.Não é permitida a alteração de documentos já liquidados!");
}

// Judges whether the movement may be opened for change: a key is given, the row exists, it is not
// automatic, and nothing has settled it. The first refusal ends the check, and movimento is filled
// just when all of them pass. The row is read without a lock, so gravaEntrada judges it again.
AberturaMovimento abreMovimento(QSqlDatabase db, const QVariant& vChave)
{
    AberturaMovimento r;
    if (!vChave.isValid() || vChave.isNull() || vChave.toString().trimmed().isEmpty()) {
        r.recusar(mmMensagem(textoSeleccionar()));
        return r;
    }
    const auto lido = mmLeMovimento(db, vChave, false);
    if (!lido) {
        // Copies just the Resultado part, which is how a failure of a result with another value
        // type reaches this wider one.
        static_cast<Resultado&>(r) = lido;
        return r;
    }
    // A row deleted since the list was shown is told to the user in the same way as no selection.
    if (!*lido) {
        r.recusar(mmMensagem(textoSeleccionar()));
        return r;
    }
    const MovimentoManual& m = **lido;
    // Types above 1000 belong to movements posted from stored documents, whose MV_CDL is the
    // document type's code plus 1000. A document of type 5 posts as 1005 and is refused here; a
    // type of exactly 1000 passes.
    if (m.iCdl > 1000) {
        r.recusar(mmMensagem(textoAutomatico(), Prompt::Icone::Exclamacao, kTituloProtectorBD));
        return r;
    }
    // The movement is looked up as an item under its own type, number and date, the identity by
    // which a settling row names it.
    const auto pago = itemLiquidado(db, m.sTipoTer, m.lCodTer, {m.iCdl, m.sNumero, m.dData});
    if (!pago) {
        static_cast<Resultado&>(r) = pago;
        return r;
    }
    if (*pago) {
        r.recusar(mmMensagem(textoDocumentoLiquidado(), Prompt::Icone::Exclamacao));
        return r;
    }
    r.movimento = m;
    return r;
}

EliminacaoMovimento eliminaMovimento(QSqlDatabase db, const QVariant& vChave, qint16 iCodUtil,
                                     const std::function<bool(const Prompt::Mensagem&)>& confirma)
{
    EliminacaoMovimento r;
    const auto falhou = [&r](const Resultado& f) {
        static_cast<Resultado&>(r) = f;
        r.bEliminado = false;
        return r;
    };
    // A false answer has two meanings: the user lacks the permission, or the permission could not
    // be read. This result tells them apart, so a database failure is not shown as a denial.
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(db, iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::ContaCorrente, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhou(falhaPermissao);
        r.recusar(mmMensagem(QString::fromUtf8("Você não tem permissão para eliminar contas correntes!"),
                              Prompt::Icone::Exclamacao, kTituloAcessoNegado));
        return r;
    }
    // Without a key there is nothing to delete: the result comes back with no message and
    // bEliminado not set here.
    if (!vChave.isValid() || vChave.isNull() || vChave.toString().trimmed().isEmpty())
        return r;
    // The refusals are told before the question, and judged again under the locks.
    const auto julga = [&](QSqlDatabase bd, const MovimentoManual& m, bool& parar) -> Resultado {
        // Starts as a stop and is cleared after the last check, so each early return halts the
        // caller. A failure is in the returned result; a refusal returns success with parar true
        // and its message in r.
        parar = true;
        // A movement of a closed period stays: the closing date is named before anything else.
        if (Resultado f = Regras::recusaDataFechada(bd, m.dData); !f)
            return f;
        if (m.iCdl > 1000) {
            r.recusar(mmMensagem(textoAutomatico(), Prompt::Icone::Exclamacao, kTituloProtectorBD));
            return {};
        }
        // A row that settles another document is not an item itself, so nothing can have settled
        // it. It may be deleted, which opens the document it paid again.
        if (!mmLiquidaAlgo(m)) {
            const auto pago = itemLiquidado(bd, m.sTipoTer, m.lCodTer, {m.iCdl, m.sNumero, m.dData});
            if (!pago)
                return pago;
            if (*pago) {
                r.recusar(mmMensagem(textoDocumentoLiquidado(), Prompt::Icone::Exclamacao));
                return {};
            }
        }
        parar = false;
        return {};
    };
    {
        const auto lido = mmLeMovimento(db, vChave, false);
        if (!lido)
            return falhou(lido);
        // Already gone: the delete ends quietly, before any question is asked.
        if (!*lido)
            return r;
        bool parar = false;
        if (Resultado f = julga(db, **lido, parar); !f)
            return falhou(f);
        if (parar)
            return r;
    }
    // When no confirma is given the delete goes ahead unasked.
    if (confirma && !confirma(mmMensagem(QStringLiteral("Tem a certeza que quer eliminar este lançamento ?"),
                                         Prompt::Icone::Pergunta, {}, Prompt::Botoes::SimNao))) {
        // A refusal with an empty message: the user said no and needs to be told nothing more.
        r.recusar({});
        return r;
    }

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything judged again
    // in each run; the question above is not asked again.
    bool sumiu = false;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Reset in each run, because a run that lost a conflict may have left it set.
        sumiu = false;
        const auto lido = mmLeMovimento(bd, vChave, true);
        if (!lido)
            return lido;
        // Gone meanwhile: nothing to delete, nothing to tell.
        sumiu = !*lido;
        // Abandons the transaction. The test of sumiu after it must come before the test of feito,
        // or this quiet case would be reported as a failure.
        if (sumiu)
            return Resultado::desistencia();
        const MovimentoManual& m = **lido;
        // The item it settles, or its own document, is taken, so that a desk settling it at the
        // same time waits for this delete.
        const IdentidadeItem item = mmLiquidaAlgo(m) ? IdentidadeItem{m.iCdlPago, m.sNumPago, m.dDataPago}
                                                     : IdentidadeItem{m.iCdl, m.sNumero, m.dData};
        // Taken before julga runs, so that its answer about the document being settled still holds
        // when the row is deleted.
        if (const auto tomado = tomaItem(bd, m.sTipoTer, m.lCodTer, item); !tomado)
            return tomado;
        bool parar = false;
        if (Resultado f = julga(bd, m, parar); !f)
            return f;
        // Refused by julga: r holds its message.
        if (parar)
            return static_cast<const Resultado&>(r);
        return mmExecuta(bd, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = ?"), {m.vChave});
    });
    // A fresh result is returned, so nothing left in r from the earlier steps reaches the caller.
    if (sumiu)
        return EliminacaoMovimento{};
    if (!feito)
        return falhou(feito);
    r.bEliminado = true;
    return r;
}

// ---- Checking and saving an entry ----------------------------------------------------------

namespace {

// The checks; with tomar, inside a save's transaction, the paid document is taken
// (ItensAbertos.h) instead of read.
VerificacaoEntrada mmVerifica(QSqlDatabase db, EntradaManual& e, const std::function<bool(const Prompt::Mensagem&)>& pergunta,
                              bool tomar)
{
    VerificacaoEntrada v;
    v.bAceite = true;
    // Adds its message without ending the check, so one entry can collect several. The focus is
    // replaced only when a field is named; a refusal without one keeps the focus already set.
    const auto recusa = [&v](const QString& texto, FocoEntrada foco = FocoEntrada::Nenhum) {
        v.mensagens << mmMensagem(texto);
        v.bAceite = false;
        if (foco != FocoEntrada::Nenhum)
            v.foco = foco;
    };
    const auto falhou = [&v](const Resultado& f) {
        static_cast<Resultado&>(v) = f;
        v.bAceite = false;
        return v;
    };
    // Party, type and number are needed by every query below, so the first one missing ends the
    // check at once, with the focus on its field.
    if (e.lCodTer == 0) {
        recusa(QString::fromUtf8("Tem que digitar código de terceiro!"), FocoEntrada::CodTer);
        return v;
    }
    if (!e.iCdl) {
        recusa(QStringLiteral("Tem que introduzir tipo de documento!"), FocoEntrada::TipoDoc);
        return v;
    }
    if (e.sNumero.isEmpty()) {
        recusa(QStringLiteral("Tem que digitar numero documento!"), FocoEntrada::Numero);
        return v;
    }
    const auto moeda = mmLeMoeda(db, e.sTipoTer, e.lCodTer);
    if (!moeda)
        return falhou(moeda);
    // Every comparison of amounts below is made after rounding to these decimals, so that
    // remainders of binary fractions neither keep a document open nor refuse an exact payment.
    const int casas = moeda->iCasas;

    if (e.sNumPago.isEmpty()) {
        // A repeated number is questioned just for a new entry; an opened one would find its own
        // row.
        if (e.nova()) {
            v.caixas = CaixasValor::Ambas;
            QSqlQuery q(db);
            q.setForwardOnly(true);
            if (!ModBD::corre(q,
                              QStringLiteral("SELECT MV_NR FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ?"),
                              {e.sTipoTer, e.lCodTer, *e.iCdl, e.sNumero}))
                return falhou(ModBD::falhaDe(q, db));
            if (q.next()) {
                const Prompt::Mensagem m = mmMensagem(
                    QString::fromUtf8("Já foi lançado um documento com o mesmo numero, neste terceiro Deseja continuar mesmo assim?"),
                    Prompt::Icone::Nenhum, {}, Prompt::Botoes::SimNao);
                // With no way to ask, the answer counts as no. The check inside the save passes no
                // question, but it runs only for an entry that names a paid document and so does
                // not reach this branch.
                if (!pergunta || !pergunta(m)) {
                    v.bAceite = false;
                    return v;
                }
            }
        }
    } else {
        // The type and date narrow the search when the entry has them. With the number alone, the
        // earliest matching document is chosen.
        const auto achado = mmProcuraDocumento(db, e.sTipoTer, e.lCodTer, e.sNumPago, e.iCdlPago, e.dDataPago);
        if (!achado)
            return falhou(achado);
        // This refusal goes on to the test of the amounts, so an entry with an unknown document
        // and no amount gets both messages.
        if (!*achado) {
            recusa(mmTextoDocumentoNaoExiste());
        } else {
            DocumentoPago d = **achado;
            const auto situacao = tomar ? tomaItem(db, e.sTipoTer, e.lCodTer, d.id)
                                        : leItemBloqueado(db, e.sTipoTer, e.lCodTer, d.id);
            if (!situacao)
                return falhou(situacao);
            // When no state comes back for the item, its whole value counts as pending.
            d.dblPendente = *situacao ? mmPendente(**situacao, d, e) : d.dblValor;
            // With 2 decimals a remainder of 0.004 rounds to 0 and the document counts as fully
            // paid.
            if (mmArredonda(d.dblPendente, casas) == 0) {
                recusa(mmTextoTotalmentePago());
            } else if (mmArredonda(d.dblPendente - e.dblDebito - e.dblCredito, casas) < 0) {
                // Both amounts are subtracted, since just one should be filled. With 60 pending, a
                // debit of 70 leaves -10 and is refused, while 60 leaves 0 and passes. The check
                // ends here, so the message on the missing amount is not added.
                recusa(mmTextoSuperior());
                return v;
            } else if (d.id.dData > e.dData) {
                recusa(QString::fromUtf8("A data do pagamento que está a lançar é anterior á data do documento a pagar!")
                       + QLatin1Char('\n') + QString::fromUtf8("Lançamento não permitido!"));
            } else {
                // The entry takes the type and date of the document found. When the save checks it
                // again, the search is then bound to that same document and not to the number
                // alone.
                e.iCdlPago = d.id.iCdl;
                e.dDataPago = d.id.dData;
                // A payment goes on the side opposite its document, so the amount on the
                // document's own side is cleared. An amount left at 0 becomes all that is pending:
                // for a credit document of 100 with 60 open, the debit is set to 60. An amount
                // already typed on the paying side is kept.
                if (d.iLado != 0) {
                    e.dblCredito = 0;
                    if (e.dblDebito == 0)
                        e.dblDebito = mmArredonda(d.dblPendente, casas);
                    v.caixas = CaixasValor::SoDebito;
                } else {
                    e.dblDebito = 0;
                    if (e.dblCredito == 0)
                        e.dblCredito = mmArredonda(d.dblPendente, casas);
                    v.caixas = CaixasValor::SoCredito;
                }
                v.pago = d;
            }
        }
    }
    // Exactly one of the two amounts.
    const bool debito = mmArredonda(e.dblDebito, casas) != 0;
    const bool credito = mmArredonda(e.dblCredito, casas) != 0;
    // Equal flags mean that both amounts are zero or both are filled; either is refused. An amount
    // that rounds to zero counts as not filled.
    if (debito == credito) {
        recusa(QString::fromUtf8("Tem que digitar valor a débito ou a crédito!"), FocoEntrada::Debito);
        // A refused entry must not carry a document to settle, even when that document itself
        // passed.
        v.pago.reset();
    }
    return v;
}

} // namespace

// Checks without locks or writes to the database, but e itself may change: the paid document's
// type and date, and the amounts, are filled in. The caller should show e again afterwards.
VerificacaoEntrada verificaEntrada(QSqlDatabase db, EntradaManual& e,
                                   const std::function<bool(const Prompt::Mensagem&)>& pergunta)
{
    return mmVerifica(db, e, pergunta, false);
}

// Puts the one English phrase it looks for into Portuguese and adds, on a new line, the question
// whether to repeat the save.
QString textoErroInsercao(const Resultado& r)
{
    QString texto = ModBD::textoErroBD(r);
    texto.replace(QStringLiteral(" was generated by "), QStringLiteral(" foi gerado por "));
    return texto + QLatin1Char('\n') + QString::fromUtf8("Deseja repetir gravação ?");
}

// Writes the row of a checked entry, inserting or updating by e.nova(). It does not judge the
// entry or open a transaction: the checks and locks are the caller's, and pago must be the
// document as those checks found it.
Resultado escreveEntrada(QSqlDatabase db, const EntradaManual& e, const std::optional<DocumentoPago>& pago, bool bChavesGuid,
                         QVariant* chave, const QVariant& primeira)
{
    const auto moeda = mmLeMoeda(db, e.sTipoTer, e.lCodTer);
    if (!moeda)
        return moeda;
    // The amount as every screen and report shows it: to the decimals of the third party's
    // currency, so that settling what is shown leaves nothing open.
    const bool debito = mmArredonda(e.dblDebito, moeda->iCasas) != 0;
    // The debit wins whenever it is not zero after rounding; otherwise the credit is written,
    // whatever its value. The rule of exactly one amount is kept by mmVerifica, not here.
    const int lado = debito ? 0 : 1;
    const double valor = mmArredonda(debito ? e.dblDebito : e.dblCredito, moeda->iCasas);
    const QString obs = ContasCorrentes::notaParaGuardar(e.sObs);
    const QVariant nulaData = mmDataOuNula({});
    const QVariant vencimento = e.dVencimento ? QVariant(*e.dVencimento) : nulaData;
    const int cdl = e.iCdl.value_or(0);
    // The settlement columns: the document found, or nothing.
    const QVariant ndoc = pago ? QVariant(pago->id.sNumero) : QVariant(QString());
    // Type 0 together with the Null number is what mmLiquidaAlgo reads as a row that settles
    // nothing, so the two must stay in step.
    const QVariant ncdl = pago ? QVariant(pago->id.iCdl) : QVariant(0);
    // This is the paid document's full value, not what was pending on it.
    const QVariant vali = pago ? QVariant(pago->dblValor) : QVariant(0.0);
    // A paid document without a valid date is recorded under today's date, so this column is Null
    // just on a row that settles nothing.
    const QVariant dataAb = pago ? QVariant(pago->id.dData.isValid() ? pago->id.dData : QDate::currentDate()) : nulaData;
    const QVariant dtvcAb = pago ? mmDataOuNula(pago->dVencimento) : nulaData;
    const QVariant tregAb = pago ? QVariant(pago->iLado) : QVariant(QMetaType(QMetaType::Int));

    if (e.nova())
        return Chaves::insereComNovaChave(
            db, QStringLiteral("vrelmov"), QStringLiteral("MV_NR"), bChavesGuid,
            [&](const QVariant& k) {
                // Called with the key to store, which may differ from primeira. The 19 columns,
                // placeholders and values must stay in the same order, since nothing but position
                // ties them together.
                return Regras::insereOrdenado(db, QStringLiteral("vrelmov"),
                                              QStringLiteral("MV_NR, MV_TIPO, MV_MES, MV_DATA, MV_COD, MV_DO, MV_DI, MV_CDL, "
                                                             "MV_TRG, MV_VAL, MV_MOEDA, MV_NDOC_AB, MV_NCDL_AB, MV_VALI_AB, "
                                                             "MV_DATA_AB, MV_DTVC_AB, MV_TREG_AB, MV_DTV, ObsCCO"),
                                              QStringLiteral("?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?"),
                                              {k, e.sTipoTer, e.dData.month(), e.dData, e.lCodTer, e.sNumero, e.sNumInterno, cdl, lado,
                                  valor, moeda->iMoeda, ndoc, ncdl, vali, dataAb, dtvcAb, tregAb, vencimento, obs});
            },
            chave, primeira);
    // MV_TIPO is not among the columns, so an opened movement keeps its kind of party while the
    // party's code may change. With pago empty the settlement columns are cleared, which detaches
    // the row from the document it paid before.
    if (Resultado f = mmExecuta(db,
                                QStringLiteral("UPDATE vrelmov SET MV_MES = ?, MV_DATA = ?, MV_COD = ?, MV_DO = ?, MV_DI = ?, "
                                               "MV_CDL = ?, MV_TRG = ?, MV_VAL = ?, MV_MOEDA = ?, MV_NDOC_AB = ?, "
                                               "MV_NCDL_AB = ?, MV_VALI_AB = ?, MV_DATA_AB = ?, MV_DTVC_AB = ?, "
                                               "MV_TREG_AB = ?, MV_DTV = ?, ObsCCO = ? WHERE MV_NR = ?"),
                                {e.dData.month(), e.dData, e.lCodTer, e.sNumero, e.sNumInterno, cdl, lado, valor,
                                 moeda->iMoeda, ndoc, ncdl, vali, dataAb, dtvcAb, tregAb, vencimento, obs, e.vChave});
        !f)
        return f;
    if (chave)
        *chave = e.vChave;
    return {};
}

// Saves an entry in this order: closing date, checks with their question, permission, then the
// transaction that judges everything again and writes. Questions are asked only before the
// transaction, so no lock is held while the user decides.
GravacaoEntrada gravaEntrada(QSqlDatabase db, EntradaManual& e, const ContextoEntrada& ctx)
{
    GravacaoEntrada g;
    g.bNova = e.nova();
    // A database failure in the program's words (a lock conflict, a key another desk stored).
    const auto falhou = [&g, &db](const Resultado& f) {
        static_cast<Resultado&>(g) = ModBD::comTextoUtilizador(f, db);
        g.bGravado = false;
        return g;
    };
    // mmVerifica fills in e, so the copy is kept to put it back if the transaction fails. Refusals
    // before the transaction leave e as the checks changed it.
    const EntradaManual original = e;
    // A closed period is named before any question: the entry's date, and the date an opened
    // movement is stored with (it may not leave a closed period either).
    if (Resultado f = Regras::recusaDataFechada(db, e.dData); !f)
        return falhou(f);
    if (!g.bNova) {
        // A row that is no longer there is passed over here; the transaction refuses it as changed
        // at another desk.
        const auto guardado = mmLeMovimento(db, e.vChave, false);
        if (!guardado)
            return falhou(guardado);
        if (*guardado)
            if (Resultado f = Regras::recusaDataFechada(db, (*guardado)->dData); !f)
                return falhou(f);
    }
    g.verificacao = mmVerifica(db, e, ctx.pergunta, false);
    if (!g.verificacao.ok)
        return falhou(g.verificacao);
    if (!g.verificacao.bAceite) {
        // The message is empty because the texts to show are already in g.verificacao.
        g.recusar({});
        return g;
    }

    Resultado falhaPermissao;
    const Regras::OperacaoPermissao operacao = g.bNova ? Regras::OperacaoPermissao::Criar : Regras::OperacaoPermissao::Alterar;
    if (!Empresas::TemPermissao(db, ctx.iCodUtil, operacao, Regras::AreaPermissao::ContaCorrente, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhou(falhaPermissao);
        g.recusar(mmMensagem(g.bNova ? QString::fromUtf8("Você não tem permissão para lançar contas correntes!")
                                      : QString::fromUtf8("Você não tem permissão para alterar contas correntes!"),
                              Prompt::Icone::Exclamacao, kTituloAcessoNegado));
        return g;
    }

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything checked read
    // again in each run; the checks' question above is not asked again. A refusal inside leaves
    // the entry as it came.
    std::optional<VerificacaoEntrada> verificacaoDentro;
    const auto recusaDentro = [](const QString& texto, const QString& titulo = {}) {
        return Resultado::recusada(mmMensagem(texto, Prompt::Icone::Exclamacao, titulo));
    };
    QVariant chave;
    const Resultado feito = ModBD::emTransacao(db, [&](QSqlDatabase bd) -> Resultado {
        // Both are cleared in each run, so a run that is repeated does not hand on the refusal or
        // key of the one before.
        verificacaoDentro.reset();
        chave = QVariant();
        // The closing date as it stands now: another desk may have set it since this one opened.
        if (Resultado f = Regras::recusaDataFechada(bd, e.dData); !f)
            return f;

        // The opened movement: still as it was opened, and its document still settled by nobody.
        if (!g.bNova) {
            // Compares the stored change counter with the one the entry was opened with. A deleted
            // row and a changed row get the same message, since in both cases the user must open
            // the movement again.
            const auto confirmado = ModBD::confirmaAlteracoes(bd, kMovimentoManual, e.vChave, e.iAlteracoes);
            if (!confirmado)
                return confirmado;
            if (!confirmado->bExiste || confirmado->bAlterado)
                return recusaDentro(ModBD::kTextoAlteradoNoutroPosto);
            const auto lido = mmLeMovimento(bd, e.vChave, true);
            if (!lido)
                return lido;
            if (!*lido)
                return recusaDentro(ModBD::kTextoAlteradoNoutroPosto);
            if (Resultado f = Regras::recusaDataFechada(bd, (*lido)->dData); !f)
                return f;
            // Tested on the stored row, because the type in e may have been edited.
            if ((*lido)->iCdl > 1000)
                return recusaDentro(textoAutomatico(), kTituloProtectorBD);
            // The document it settled until now opens again: it is taken as the new one is.
            if (mmLiquidaAlgo(**lido)) {
                const IdentidadeItem antes{(*lido)->iCdlPago, (*lido)->sNumPago, (*lido)->dDataPago};
                // If the entry still settles the same document, the second check below takes it,
                // so it is not taken here. An entry moved from document A to document B takes A
                // here and B below.
                if (!g.verificacao.pago || !(g.verificacao.pago->id == antes))
                    if (const auto tomado = tomaItem(bd, e.sTipoTer, (*lido)->lCodTer, antes); !tomado)
                        return tomado;
            }
            // Asked under the stored type, number and date, not those in e: a settling row names
            // the movement as it was stored, and editing its number must not hide that.
            const auto pago = itemLiquidado(bd, (*lido)->sTipoTer, (*lido)->lCodTer, {(*lido)->iCdl, (*lido)->sNumero, (*lido)->dData});
            if (!pago)
                return pago;
            if (*pago)
                return recusaDentro(textoDocumentoLiquidado());
        }
        // The settled document taken and judged again: another desk may have settled it meanwhile.
        std::optional<DocumentoPago> pago = g.verificacao.pago;
        if (pago) {
            // The check writes to the entry it is given, so it works on a copy and the values
            // accepted by the user stay in e for the write.
            EntradaManual outra = e;
            VerificacaoEntrada dentro = mmVerifica(bd, outra, {}, true);
            if (!dentro.ok)
                return dentro;
            // The same row must be found again. If the number now leads to a row with another key,
            // the save is abandoned, although that document might pass the checks.
            if (!dentro.bAceite || !dentro.pago || !(dentro.pago->vChave == pago->vChave)) {
                // Nothing more to show than the checks' own messages.
                verificacaoDentro = dentro;
                return Resultado::desistencia();
            }
            // The value, due date and side written as settled are those read in this transaction,
            // not those of the first check.
            pago = dentro.pago;
        }

        if (Resultado f = escreveEntrada(bd, e, pago, ctx.bChavesGuid, &chave); !f)
            return f;
        // With number keys, the key just stored is also written to TIPOS_MOV, in every row of
        // vreltip because there is no condition. It shares the transaction with the movement, so
        // neither is stored without the other. GUID keys have no number to record.
        if (g.bNova && !ctx.bChavesGuid)
            if (Resultado f = mmExecuta(bd, QStringLiteral("UPDATE vreltip SET TIPOS_MOV = ?"),
                                        {qint64(std::llround(Campos::valorNumerico(chave)))});
                !f)
                return f;
        return {};
    });
    // Puts the entry back as it came and, when the second check refused it, replaces the first
    // check's acceptance with that refusal so its messages are the ones shown.
    if (!feito) {
        e = original;
        if (verificacaoDentro)
            g.verificacao = *verificacaoDentro;
        // Its failure is already in the program's words.
        static_cast<Resultado&>(g) = feito;
        g.bGravado = false;
        return g;
    }
    // Set after the transaction has succeeded, so the result does not carry the key of a row that
    // was rolled back.
    g.vChave = chave;
    g.bGravado = true;
    return g;
}

// ---- The open documents of a party ---------------------------------------------------------

ResultadoDe<QList<DocumentoPendente>> documentosPendentes(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer)
{
    QList<DocumentoPendente> lista;
    // Code 0 stands for no party chosen, as in mmVerifica: the list is empty and nothing is read.
    if (lCodTer == 0)
        return lista;
    const auto itens = leItens(db, sTipoTer, lCodTer);
    if (!itens)
        return Resultado(itens);
    for (const ItemAberto& i : *itens) {
        const double pendente = i.dblValor - i.dblLiquidado;
        // Rounded to 2 decimals whatever the party's currency, just to decide what is listed: 100
        // less 99.998 is left out. A document settled beyond its value stays, with a negative
        // pending amount such as 100 less 120 giving -20. The amount listed is not rounded.
        if (ModMain::ArredondaValor(pendente, 2) == 0)
            continue;
        DocumentoPendente d;
        d.dData = i.id.dData;
        d.iCdl = i.id.iCdl;
        d.sAbreviatura = i.sAbreviatura;
        d.sNumero = i.id.sNumero;
        d.dblValor = i.dblValor;
        d.dblPendente = pendente;
        lista << d;
    }
    return lista;
}

// ---- The current-account document types ---------------------------------------------------

ResultadoDe<QList<TipoContaCorrente>> tiposContaCorrente(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DESCR_COD, DESCR_ABRV FROM vreldoccco ORDER BY DESCR_COD"), {}))
        return ModBD::falhaDe(q, db);
    QList<TipoContaCorrente> l;
    while (q.next())
        l << TipoContaCorrente{int(Campos::codigoDeCampo(q.value(0))), Campos::textoDeCampo(q.value(1))};
    return l;
}

// ---- Looking up the third party ------------------------------------------------------------

ResultadoDe<std::optional<TerceiroEntrada>> leTerceiroEntrada(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT t.NOMETER, c.CONDE_DIA FROM vrelter t LEFT JOIN vrelcond c ON c.CONDE_COD = t.CONDTER "
                                     "WHERE t.TIPOTER = ? AND t.CODTER = ?"),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    // An unknown party is an empty answer, not a failure, so the caller can tell it from a
    // database error.
    if (!q.next())
        return std::optional<TerceiroEntrada>();
    TerceiroEntrada t;
    t.sNome = Campos::textoDeCampo(q.value(0));
    // A party without payment terms, or with terms not found in vrelcond, gets 0 days.
    t.iDiasPagamento = q.value(1).isNull() ? 0 : int(Campos::codigoDeCampo(q.value(1)));
    // Ends this query before mmLeMoeda runs another on the same connection, so that no open result
    // set is left on it.
    q.finish();
    const auto moeda = mmLeMoeda(db, sTipoTer, lCodTer);
    if (!moeda)
        return Resultado(moeda);
    t.iCasas = moeda->iCasas;
    return std::optional<TerceiroEntrada>(t);
}

} // namespace ContasCorrentes
