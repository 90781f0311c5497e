#include "data/recibos/RecibosGuardados.h"
#include "data/regras/DocumentoMostrado.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/recibos/GravacaoRecibo.h"
#include "data/documentos/AnulacaoMovimento.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/DataFecho.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

namespace Recibos {

const QString kTextoSemPermissaoEliminar = QString::fromUtf8("Você não tem permissão para eliminar movimentos!");
const QString kTextoAlteradoEliminar =
    QString::fromUtf8("Alterou o nº ou o tipo de documento! Não é possivel continuar esta operação.");
const QString kTextoPerguntaEliminar = QStringLiteral("Deseja realmente eliminar este recibo?");
const QString kTituloProtector = QStringLiteral("Protector da base de dados");
const QString kTextoJaAnulado = QString::fromUtf8("Este recibo já está anulado! Não é possível eliminá-lo.");
const QString kTextoSemTesouraria = QString::fromUtf8(
    "Este recibo tem um movimento na tesouraria e a ligação à tesouraria não está aberta. "
    "Não é possível eliminá-lo.");

namespace {

qint64 movimentoDe(const QVariant& v)
{
    const double d = Dinheiro::valorGuardado(v);
    return d > 0 ? qint64(std::llround(d)) : 0;
}

// What the delete reads of the header, under its write transaction.
struct CabecalhoEliminar {
    int iTipoDoc = 0;
    QString sNumero;
    QString sTipoTer;
    qint32 lCodTer = 0;
    bool bAnulado = false;
    qint64 iMovimento = 0;
    QDate dData;
};

ResultadoDe<std::optional<CabecalhoEliminar>> leCabecalhoEliminar(QSqlDatabase db, const QVariant& chave, bool bloqueia)
{
    const Dialecto::TipoBD tipo = Dialecto::tipoDe(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S, TIPTER_S, NRCLI_S, MARCA_S, dorsacab, DATA_DOC_S FROM vrelcabstk")
                          + (bloqueia ? Dialecto::dicaBloqueio(tipo) : QString())
                          + QStringLiteral(" WHERE CHAVE_CABECALHO = ?")
                          + (bloqueia ? Dialecto::paraActualizar(tipo) : QString()),
                      {chave}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return std::optional<CabecalhoEliminar>();
    CabecalhoEliminar c;
    c.iTipoDoc = int(std::llround(Dinheiro::valorGuardado(q.value(0))));
    c.sNumero = q.value(1).isNull() ? QString() : q.value(1).toString();
    c.sTipoTer = q.value(2).isNull() ? QString() : q.value(2).toString().trimmed();
    c.lCodTer = qint32(std::llround(Dinheiro::valorGuardado(q.value(3))));
    c.bAnulado = Regras::anulado(q.value(4));
    c.iMovimento = movimentoDe(q.value(5));
    c.dData = q.value(6).toDate();
    return std::optional<CabecalhoEliminar>(c);
}

ResultadoEliminacao recusa(const QString& texto, const QString& titulo, bool fecha,
                           Prompt::Icone icone = Prompt::Icone::Exclamacao)
{
    ResultadoEliminacao e;
    e.recusar({texto, titulo, Prompt::Botoes::Ok, icone, 0});
    e.bFechaJanela = fecha;
    return e;
}

ResultadoEliminacao falhaEliminacao(const Resultado& f)
{
    return Recusas::falha<ResultadoEliminacao>(ModBD::comTextoUtilizador(f));   // never the engine's words
}

} // namespace

ResultadoDe<std::optional<ReciboGuardado>> leRecibo(QSqlDatabase db, const QVariant& chave)
{
    ReciboGuardado r;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q,
                          QStringLiteral("SELECT vrelcabstk.MARCA_S, vrelcabstk.DATA_DOC_S, vrelcabstk.TIPTER_S, "
                                         "vrelcabstk.NRCLI_S, vrelcabstk.NOME_CLIENTE_S, vrelcabstk.Obs, vrelcabstk.dorsacab, "
                                         "vrelmoe.MOEDAS_TER, vrelmoe.MOEDAS_CAMB, vrelter.PRet, vrelcabstk.TIPO_DOC_S, "
                                         "vrelcabstk.NRDOC_S, vrelcabstk.ALTERACOES_S FROM vrelcabstk "
                                         "LEFT JOIN vrelmoe ON vrelcabstk.MOEDA_S = vrelmoe.MOEDAS_COD "
                                         "LEFT JOIN vrelter ON vrelcabstk.TIPTER_S = vrelter.TIPOTER "
                                         "AND vrelcabstk.NRCLI_S = vrelter.CODTER "
                                         "WHERE vrelcabstk.CHAVE_CABECALHO = ?"),
                          {chave}))
            return ModBD::falhaDe(q, db);
        if (!q.next())
            return std::optional<ReciboGuardado>();
        CabecalhoRecibo& c = r.cabecalho;
        c.vChave = chave;
        c.bAnulado = Regras::anulado(q.value(0));
        c.dData = Campos::dataDeCampo(q.value(1));
        c.sTipoTer = Campos::textoDeCampo(q.value(2)).trimmed();
        c.lCodTer = qint32(std::llround(Dinheiro::valorGuardado(q.value(3))));
        c.sNome = Campos::textoDeCampo(q.value(4));
        c.sObs = Campos::textoDeCampo(q.value(5));
        c.iMovimento = movimentoDe(q.value(6));
        c.sMoeda = Campos::textoDeCampo(q.value(7));
        c.dblCambio = q.value(8).isNull() ? 1.0 : Campos::valorNumerico(q.value(8));
        c.dblPRet = Dinheiro::valorGuardado(q.value(9));
        c.iTipoDoc = int(std::llround(Dinheiro::valorGuardado(q.value(10))));
        c.sNumero = Campos::textoDeCampo(q.value(11)).trimmed();
        c.iAlteracoes = Campos::codigoDeCampo(q.value(12));
    }

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT vrellinstk.DOCPAGO_LS, vrellinstk.DOCPAGONUM_LS, vrellinstk.DOCPAGODAT_LS, "
                                     "vrellinstk.DOCPAGOVP_LS, vrellinstk.DESC1_LS, vrellinstk.MEDIDA1_LS, "
                                     "vrellinstk.MEDIDA2_LS, vrellinstk.Ret, vrellinstk.PRECO_LS, vreldoccco.DESCR_ABRV "
                                     "FROM vrellinstk LEFT JOIN vreldoccco ON vrellinstk.DOCPAGO_LS = vreldoccco.DESCR_COD "
                                     "WHERE vrellinstk.CAB_NUMERO = ? ORDER BY vrellinstk.CAB_LINHA"),
                      {chave}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        LinhaRecibo l;
        l.item.iCdl = int(std::llround(Dinheiro::valorGuardado(q.value(0))));
        l.item.sNumero = Campos::textoDeCampo(q.value(1));
        l.item.dData = Campos::dataDeCampo(q.value(2));
        if (!q.value(3).isNull())
            l.pendente = Campos::valorNumerico(q.value(3));
        l.dblPercDesconto = Dinheiro::valorGuardado(q.value(4));
        l.dblDesconto = Dinheiro::valorGuardado(q.value(5));
        l.dblRegIva = Dinheiro::valorGuardado(q.value(6));
        l.retencao = Dinheiro::valorGuardado(q.value(7));
        l.dblRecebido = Dinheiro::valorGuardado(q.value(8));
        l.sAbreviatura = Campos::textoDeCampo(q.value(9));
        // The total adds each received amount rounded to 2 decimals.
        r.dblTotal += ModMain::ArredondaValor(l.dblRecebido, 2);
        r.linhas << l;
    }
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    r.dblTotal = ModMain::ArredondaValor(r.dblTotal, 2);
    return std::optional<ReciboGuardado>(r);
}

ResultadoDe<std::optional<Movimentos::MovimentoTesouraria>> leTesourariaRecibo(QSqlDatabase tesouraria,
                                                                             qint64 iMovimento)
{
    if (iMovimento <= 0 || !Movimentos::tesourariaAberta(tesouraria))
        return std::optional<Movimentos::MovimentoTesouraria>();
    ResultadoDe<Movimentos::MovimentoTesouraria> m = Movimentos::leMovimentoTesouraria(tesouraria, iMovimento);
    if (!m)
        return Resultado(m);
    return std::optional<Movimentos::MovimentoTesouraria>(*m);
}

ResultadoEliminacao eliminaRecibo(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoEliminacao& pedido,
                                  const ConfirmaEliminacao& confirma)
{
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(empresa, pedido.iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhaEliminacao(falhaPermissao);
        return recusa(kTextoSemPermissaoEliminar, QStringLiteral("Acesso negado"), true);
    }
    if (pedido.sNumero != pedido.sNumeroCarregado || pedido.iTipoDoc != pedido.iTipoCarregado)
        return recusa(kTextoAlteradoEliminar, {}, false, Prompt::Icone::Critico);
    // The key leads to the receipt loaded: of its company, type and number (a key no header has
    // is told below, as before).
    const Regras::DocumentoMostrado mostrado{pedido.vChave, pedido.iTipoCarregado, pedido.sNumeroCarregado, pedido.iCodEmpresa};
    const auto outro = [&](QSqlDatabase db) -> std::optional<Resultado> {
        bool sem = false;
        Resultado r = Regras::confirmaDocumento(db, mostrado, &sem);
        if (!r && !sem)
            return r;
        return std::nullopt;
    };
    if (const std::optional<Resultado> r = outro(empresa))
        return falhaEliminacao(*r);

    // What can be refused without a question is refused before it: a cancelled receipt, and
    // one whose treasury movement could not be removed now.
    const auto verifica = [&](QSqlDatabase db,
                              const ResultadoDe<std::optional<CabecalhoEliminar>>& lido) -> std::optional<ResultadoEliminacao> {
        if (!lido)
            return falhaEliminacao(lido);
        if (!*lido)
            return recusa(QString::fromUtf8("Este movimento não se encontra na base de dados."), QStringLiteral("Desconhecido"),
                          true);
        if ((*lido)->bAnulado)
            return recusa(kTextoJaAnulado, kTituloProtector, true);
        // The closing date as it stands now (inside the transaction, read again there).
        QString fechada;
        if (const Resultado f = recusaFechada(db, (*lido)->dData, {}, fechada); !f) {
            if (fechada.isEmpty())
                return falhaEliminacao(f);
            return recusa(fechada, kTituloDataFecho, false);
        }
        if ((*lido)->iMovimento > 0 && !Movimentos::tesourariaAberta(tesouraria)) {
            // A company linked to no treasury has none to keep apart from the receipt.
            const ResultadoDe<bool> ligada = Movimentos::tesourariaLigada(db);
            if (!ligada)
                return falhaEliminacao(ligada);
            if (*ligada)
                return recusa(kTextoSemTesouraria, kTituloProtector, true);
        }
        return std::nullopt;
    };
    if (std::optional<ResultadoEliminacao> r = verifica(empresa, leCabecalhoEliminar(empresa, pedido.vChave, false)))
        return *r;

    if (confirma && !confirma())
        return recusa({}, {}, true);

    // One transaction, run again from the start when it loses a conflict with another desk's
    // write (on a cluster, any other write that reads the closing date), everything checked read
    // again in each run; the question above is not asked again.
    CabecalhoEliminar c;
    std::optional<ResultadoEliminacao> recusada;
    const Resultado feito = ModBD::emTransacao(empresa, [&](QSqlDatabase bd) -> Resultado {
        recusada.reset();
        // Read again, locked: what is checked is what is changed. The header's lock comes first:
        // the transaction's plain reads then hold what every earlier holder of it committed.
        const ResultadoDe<std::optional<CabecalhoEliminar>> lido = leCabecalhoEliminar(bd, pedido.vChave, true);
        if (const std::optional<Resultado> r = outro(bd))
            return *r;
        if (std::optional<ResultadoEliminacao> r = verifica(bd, lido)) {
            if (r->recusado())
                recusada = *r;
            return static_cast<const Resultado&>(*r);
        }
        c = **lido;
        // The receipt's own settling movements (its type, number and third party), their items
        // taken first: the items open again meet any desk settling them on their rows.
        const ResultadoDe<QList<MovimentoProprio>> proprios =
            leMovimentosProprios(bd, c.iTipoDoc, c.sNumero, c.sTipoTer, c.lCodTer);
        if (!proprios)
            return proprios;
        QList<ContasCorrentes::ItemTerceiro> itens;
        for (const MovimentoProprio& m : *proprios)
            itens << ContasCorrentes::ItemTerceiro{c.sTipoTer, c.lCodTer, m.item};
        if (const auto tomados = ContasCorrentes::tomaItens(bd, itens); !tomados)
            return tomados;
        QSqlQuery q(bd);
        for (const MovimentoProprio& m : *proprios)
            if (!ModBD::corre(q, QStringLiteral("DELETE FROM vrelmov WHERE MV_NR = ?"), {m.vChave}))
                return ModBD::falhaDe(q, bd);
        // Cancelled. Its movement's number goes from the header with the movement's removal, as
        // an invoice's does: negated once this program removed it, so that set back the receipt
        // is told the movement is gone.
        if (!ModBD::corre(q,
                          QStringLiteral("UPDATE vrelcabstk SET %2, %1 = %1 + 1 "
                                         "WHERE CHAVE_CABECALHO = ?")
                              .arg(QLatin1String(Esquema::kContadorCabecalho),
                                   Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                          {pedido.vChave}))
            return ModBD::falhaDe(q, bd);
        // The treasury database is another database: the removal of its movement is recorded
        // here and carried out once the company's changes are committed.
        return Movimentos::registaRemocaoTesouraria(bd, tesouraria, pedido.vChave, c.iMovimento);
    }, std::chrono::milliseconds(15000), Movimentos::procuraAnulacao(pedido.vChave));
    // The retry's failure is in the user's words already (a connection lost at the COMMIT says
    // that the outcome is not known, the removal then left pending): passed on as it is.
    if (!feito)
        return recusada && feito.recusado() ? *recusada : Recusas::falha<ResultadoEliminacao>(feito);

    ResultadoEliminacao e;
    e.bEliminado = true;
    e.bFechaJanela = true;
    // A failure there is told, never hidden, and the removal stays pending.
    e.sAvisoTesouraria = Movimentos::completaRemocaoTesouraria(empresa, tesouraria, pedido.vChave, c.iMovimento,
                                                               QStringLiteral("O recibo foi anulado"));
    return e;
}

} // namespace Recibos
