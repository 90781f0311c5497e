#include "data/documentos/AnulacaoMovimento.h"

#include "data/RepeticaoConflitos.h"
#include "data/regras/DataFecho.h"
#include "data/regras/DocumentoMostrado.h"
#include "base/Rotinas.h"
#include "data/Alteracoes.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/documentos/ConfiguracaoTipo.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/documentos/Movimento.h"
#include "data/empresa/DadosEmpresa.h"
#include "data/regras/EstadoDocumento.h"
#include "data/regras/Permissao.h"
#include "base/Recusas.h"

#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

const QString kTituloProtector = QStringLiteral("Protector da base de dados");

struct CabecalhoAnular {
    QDate dData;
    QString sTipoTer;
    qint32 lCodTer = 0;
    QString sNumero;
    QVariant vDorsa;
    bool bAnulado = false;
};

ResultadoDe<std::optional<CabecalhoAnular>> leCabecalho(QSqlDatabase db, const QVariant& chave)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DATA_DOC_S, TIPTER_S, NRCLI_S, NRDOC_S, dorsacab, MARCA_S FROM vrelcabstk "
                                     "WHERE CHAVE_CABECALHO = ?"),
                      {chave}))
        return ModBD::falhaDe(q, db);
    std::optional<CabecalhoAnular> r;
    if (q.next()) {
        CabecalhoAnular c;
        c.dData = dataDeCampo(q.value(0));
        c.sTipoTer = q.value(1).isNull() ? QString() : q.value(1).toString().trimmed();
        c.lCodTer = qint32(std::llround(valorNumerico(q.value(2))));
        c.sNumero = q.value(3).isNull() ? QString() : q.value(3).toString();
        c.vDorsa = q.value(4);
        c.bAnulado = Regras::anulado(q.value(5));
        r = c;
    }
    return r;
}

ResultadoAnulacao recusaAnulacao(const QString& texto, const QString& titulo, Prompt::Icone icone)
{
    return Recusas::recusa<ResultadoAnulacao>(texto, titulo, icone);
}

ResultadoAnulacao falhaAnulacao(const Resultado& r)
{
    return Recusas::falha<ResultadoAnulacao>(r);
}

// The writes of a cancellation, inside the transaction.
Resultado escreve(QSqlDatabase db, const QVariant& chave, int iTipoDoc, const CabecalhoAnular& c)
{
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      QStringLiteral("UPDATE vrelcabstk SET %1 WHERE CHAVE_CABECALHO = ?")
                          .arg(Regras::sqlMarca(Regras::EstadoDocumento::Anulado)),
                      {chave}))
        return ModBD::falhaDe(q, db);
    // The lines no longer deliver any order.
    if (!ModBD::corre(q, QStringLiteral("UPDATE vrellinstk SET Encom_LS = ? WHERE CAB_NUMERO = ?"),
                      {QStringLiteral("0"), chave}))
        return ModBD::falhaDe(q, db);
    // Its own current-account movement, found by the identity its posting is written under.
    if (!ModBD::corre(q,
                      QStringLiteral("DELETE FROM vrelmov WHERE MV_TIPO = ? AND MV_COD = ? AND MV_CDL = ? AND MV_DO = ?"),
                      {c.sTipoTer, c.lCodTer, iTipoDoc + 1000, c.sNumero}))
        return ModBD::falhaDe(q, db);
    // The documents that were transformed into this one are free again.
    if (!ModBD::corre(q, QStringLiteral("DELETE FROM vreltrf WHERE TIPODOC_DES2 = ? AND NRDOC_DES2 = ?"),
                      {iTipoDoc, c.sNumero}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace

QString textoSemPermissaoEliminar()
{
    return QStringLiteral("Você não tem permissão para eliminar movimentos!");
}

QString textoFechoExistente(const QDate& dataFecho)
{
    return QStringLiteral("Não é possivel anular documentos anteriores a") + ModMain::TextoData(dataFecho)
         + QLatin1Char('.');
}

QString textoTransformado()
{
    return QStringLiteral("Este documento foi transformado noutro e não poderá ser anulado.\r"
                          "Para anular este documento terá que anular primeiro o de destino.");
}

QString textoPagoNaoAnula()
{
    return QStringLiteral("Este documento já foi pago e não poderá ser anulado.");
}

QString textoPerguntaAnulacao()
{
    return QStringLiteral("Deseja realmente eliminar este documento?");
}

ResultadoAnulacao anulaMovimento(QSqlDatabase empresa, QSqlDatabase tesouraria, const PedidoAnulacao& pedido,
                                 const ConfirmaAnulacao& confirma)
{
    Resultado falhaPermissao;
    if (!Empresas::TemPermissao(empresa, pedido.iCodUtil, Regras::OperacaoPermissao::Eliminar, Regras::AreaPermissao::Movimentos, &falhaPermissao)) {
        if (!falhaPermissao)
            return falhaAnulacao(falhaPermissao);
        return recusaAnulacao(textoSemPermissaoEliminar(), QStringLiteral("Acesso negado"), Prompt::Icone::Exclamacao);
    }

    // The key leads to the document the window shows, of its company, type and number.
    Regras::DocumentoMostrado mostrado;
    mostrado.vChave = pedido.vChave;
    mostrado.iTipoDoc = pedido.iTipoDoc;
    mostrado.sNumero = pedido.sNumero;
    mostrado.iCodEmpresa = pedido.iCodEmpresa;
    if (const Resultado r = Regras::confirmaDocumento(empresa, mostrado); !r)
        return falhaAnulacao(r);

    ResultadoDe<std::optional<CabecalhoAnular>> lido = leCabecalho(empresa, pedido.vChave);
    if (!lido)
        return falhaAnulacao(lido);
    if (!*lido)
        return recusaAnulacao(QStringLiteral("Este movimento não se encontra na base de dados."), QStringLiteral("Desconhecido"),
                              Prompt::Icone::Informacao);
    const CabecalhoAnular antes = **lido;
    // Cancelled already: its movement went then, and the number may be another document's now.
    const auto recusaAnulado = [](const CabecalhoAnular& cab) -> std::optional<ResultadoAnulacao> {
        if (cab.bAnulado)
            return recusaAnulacao(textoDocumentoAnulado(), kTituloProtector, Prompt::Icone::Exclamacao);
        return std::nullopt;
    };
    if (const std::optional<ResultadoAnulacao> f = recusaAnulado(antes))
        return *f;

    const auto recusaFecho = [&](QSqlDatabase db, const CabecalhoAnular& cab) -> std::optional<ResultadoAnulacao> {
        const ResultadoDe<std::optional<QDate>> fecho = Regras::fechoDe(db, cab.dData);
        if (!fecho)
            return falhaAnulacao(fecho);
        if (*fecho)
            return recusaAnulacao(textoFechoExistente(**fecho), QStringLiteral("Fecho existente"), Prompt::Icone::Exclamacao);
        return std::nullopt;
    };
    if (const std::optional<ResultadoAnulacao> f = recusaFecho(empresa, antes))
        return *f;

    if (confirma && !confirma())
        return recusaAnulacao({}, {}, Prompt::Icone::Nenhum);

    CabecalhoAnular c;
    // One transaction, run again from the start when it loses a lock conflict with another desk
    // (a receipt of the same document, a save).
    const Resultado feito = ModBD::emTransacao(empresa, [&](QSqlDatabase bd) -> Resultado {
        // Read again under the write transaction, the header locked and its change counter
        // raised first: what is checked is what is changed.
        const ResultadoDe<ModBD::ConfirmacaoAlteracoes> alteracoes =
            ModBD::confirmaAlteracoes(bd, ModBD::kCabecalhos, pedido.vChave, std::nullopt);
        if (!alteracoes)
            return alteracoes;
        if (const Resultado r = Regras::confirmaDocumento(bd, mostrado); !r)
            return r;
        lido = leCabecalho(bd, pedido.vChave);
        if (!lido)
            return lido;
        if (!*lido)
            return recusaAnulacao(QStringLiteral("Este movimento não se encontra na base de dados."),
                                  QStringLiteral("Desconhecido"), Prompt::Icone::Informacao);
        c = **lido;
        if (const std::optional<ResultadoAnulacao> f = recusaAnulado(c))
            return static_cast<const Resultado&>(*f);
        if (const std::optional<ResultadoAnulacao> f = recusaFecho(bd, c))
            return static_cast<const Resultado&>(*f);
        const ResultadoDe<bool> transformado = movimentoTransformado(bd, pedido.iTipoDoc, c.sNumero);
        if (!transformado)
            return transformado;
        if (*transformado)
            return recusaAnulacao(textoTransformado(), kTituloProtector, Prompt::Icone::Informacao);
        // "Paid" is read through the document's own posting, written first: a desk settling it
        // at the same time meets this cancellation on that row, and one of the two sees the
        // other's work.
        const ContasCorrentes::IdentidadeItem id{pedido.iTipoDoc + 1000, c.sNumero, c.dData};
        const ResultadoDe<std::optional<ContasCorrentes::SituacaoItem>> item =
            ContasCorrentes::tomaItem(bd, c.sTipoTer, c.lCodTer, id);
        if (!item)
            return item;
        bool pago = *item && (*item)->iLiquidacoes > 0;
        if (!*item) {
            // No posting to write (a type that does not post, or one removed by hand): a row
            // that names the document settles it all the same.
            const ResultadoDe<bool> liquidado = ContasCorrentes::itemLiquidado(bd, c.sTipoTer, c.lCodTer, id);
            if (!liquidado)
                return liquidado;
            pago = *liquidado;
        }
        if (pago)
            return recusaAnulacao(textoPagoNaoAnula(), kTituloProtector, Prompt::Icone::Informacao);
        if (const Resultado r = escreve(bd, pedido.vChave, pedido.iTipoDoc, c); !r)
            return r;
        // The treasury database is another database: the removal of its movement is recorded
        // here and carried out once the cancellation is committed.
        return registaRemocaoTesouraria(bd, tesouraria, pedido.vChave, numeroTesouraria(c.vDorsa));
    }, std::chrono::milliseconds(15000), procuraAnulacao(pedido.vChave));
    if (!feito)
        return falhaAnulacao(feito);

    ResultadoAnulacao a;
    a.bAnulado = true;
    // A failure there is told, never hidden, and the removal stays pending.
    a.sAvisoTesouraria = completaRemocaoTesouraria(empresa, tesouraria, pedido.vChave, numeroTesouraria(c.vDorsa),
                                                   QStringLiteral("O documento foi anulado"));
    return a;
}

ModBD::ProcuraEscrita procuraAnulacao(const QVariant& chave)
{
    return [chave](QSqlDatabase db) -> ResultadoDe<bool> {
        QSqlQuery q(db);
        if (!ModBD::corre(q, QStringLiteral("SELECT MARCA_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"), {chave}))
            return ModBD::falhaDe(q, db);
        return q.next() && Regras::anulado(q.value(0));
    };
}

} // namespace Movimentos
