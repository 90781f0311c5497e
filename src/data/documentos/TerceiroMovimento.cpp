/*
 * Reads a third party's record into a plain struct, builds the messages shown about it, and
 * decides whether its overdue items call for a warning or a refused save. Both database functions
 * hand a failed query back to the caller as a failure. The overdue check goes from the company
 * setting to the third party's payment-term days and then to its open items, stopping at the first
 * step when the setting asks for no control. Its result keeps the setting and the finding apart,
 * and the message text is worked out from the two together.
 */
#include "data/documentos/TerceiroMovimento.h"

#include "base/Rotinas.h"
#include "data/ResultadoBD.h"
#include "data/contascorrentes/ItensAbertos.h"
#include "data/documentos/ConfiguracaoTipo.h"

#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace Movimentos {

ResultadoDe<std::optional<TerceiroMovimento>> leTerceiroMovimento(QSqlDatabase db, const QString& sTipoTer,
                                                                  qint64 lCodTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT PRECOTER, IVATER, NOMETER, MORADA1TER, MORADA2TER, MORADA3TER, CONTRTER, "
                                     "CODMOEDATER, CONDTER, DESC1TER, DESC2TER, EXPDTER, VENDTER, PLAFONTER, PRet, ckobs, "
                                     "OBS1TER, OBS2TER, desactivado FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    std::optional<TerceiroMovimento> r;
    // No matching row is a successful result holding an empty optional, so callers must test for
    // failure and for absence separately.
    if (!q.next())
        return r;
    TerceiroMovimento t;
    // Fields are read by position: the indexes 0 to 18 must follow the column order of the SELECT
    // above.
    t.iPrecoTer = int(codigoDeCampo(q.value(0)));
    t.bIsentoIva = valorNumerico(q.value(1)) != 0;
    t.sNome = textoDeCampo(q.value(2));
    t.sMorada1 = textoDeCampo(q.value(3));
    t.sMorada2 = textoDeCampo(q.value(4));
    t.sMorada3 = textoDeCampo(q.value(5));
    t.sContribuinte = textoDeCampo(q.value(6));
    t.iMoeda = codigoDeCampo(q.value(7));
    t.iCondPag = codigoDeCampo(q.value(8));
    t.dblDesc1 = valorNumerico(q.value(9));
    t.dblDesc2 = valorNumerico(q.value(10));
    t.iMeioExp = codigoDeCampo(q.value(11));
    t.iVendedor = codigoDeCampo(q.value(12));
    t.dblPlafond = valorNumerico(q.value(13));
    t.dblRetencao = valorNumerico(q.value(14));
    t.bMostraObs = valorNumerico(q.value(15)) == 1;
    t.sObs1 = textoDeCampo(q.value(16));
    t.sObs2 = textoDeCampo(q.value(17));
    // Only the presence of text counts; the value is not compared with today.
    t.bDesactivado = !q.value(18).isNull() && !textoDeCampo(q.value(18)).isEmpty();
    r = t;
    return r;
}

QString textoObservacoes(const TerceiroMovimento& t)
{
    // Two empty notes still give two line breaks, so this text is never empty.
    return t.sObs1 + QStringLiteral("\r\n") + t.sObs2 + QStringLiteral("\r\n");
}

QString textoTerceiroBloqueado()
{
    return QStringLiteral("ATENÇÃO! Cliente bloqueado!");
}

QString textoTerceiroDesactivado()
{
    return QStringLiteral("Atenção terceiro desactivado!\r\nNão pode movimentar este terceiro.");
}

QString textoErroTerceiro(const QString& falha)
{
    return QStringLiteral("Erro a carregar dados do terceiro!\r\n") + falha;
}

ControloVencidos controloVencidosDe(const QVariant& vencimento)
{
    // Fractions drop towards zero: 0.9 gives no control, 1.9 a warning, 2.5 a refusal; negatives
    // give no control.
    const double v = std::trunc(valorNumerico(vencimento));
    if (v < 1)
        return ControloVencidos::NaoControla;
    return v < 2 ? ControloVencidos::Avisa : ControloVencidos::AvisaRecusa;
}

QString VerificacaoVencidos::texto() const
{
    if (!avisa())
        return {};
    const QString aviso = QStringLiteral("Existem documentos pendentes já vencidos para este terceiro.");
    return recusa() ? aviso + QStringLiteral("\rGravação não permitida.") : aviso;
}

QString tituloVencidos()
{
    return QStringLiteral("Protector da base de dados");
}

ResultadoDe<VerificacaoVencidos> verificaVencidos(QSqlDatabase db, const QString& sTipoTer, qint64 lCodTer,
                                                  const QDate& hoje)
{
    VerificacaoVencidos v;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT vencimento FROM vrelprmfac"), {}))
        return ModBD::falhaDe(q, db);
    // Without a settings row the default stays, which is no control.
    if (q.next())
        v.controlo = controloVencidosDe(q.value(0));
    // Ends the active result before the same query object runs the next statement.
    q.finish();
    if (v.controlo == ControloVencidos::NaoControla)
        return v;

    // The days of the third party's own payment terms, not those chosen in the document.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT c.CONDE_DIA FROM vrelter t LEFT JOIN vrelcond c ON t.CONDTER = c.CONDE_COD "
                                     "WHERE t.TIPOTER = ? AND t.CODTER = ?"),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    // A missing third party, or terms that match no row, counts as 0 days; 30.7 counts as 30.
    const qint64 dias = q.next() ? qint64(std::trunc(valorNumerico(q.value(0)))) : 0;
    q.finish();

    // With 30 days, an item dated 1 March without a due date falls due on 31 March and is overdue
    // from 1 April.
    const ResultadoDe<bool> vencidos =
        ContasCorrentes::temItens(db, sTipoTer, qint32(lCodTer), ContasCorrentes::FiltroItens{hoje, dias});
    if (!vencidos)
        return vencidos;
    // Stored under either remaining setting; avisa() and recusa() combine it with the setting.
    v.bVencidos = *vencidos;
    return v;
}

} // namespace Movimentos
