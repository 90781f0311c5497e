/*
 * Prints one document through the layout of its type, one job per copy. The type's row is read
 * first and gives the layout, the number of copies and the name used in messages; the layout file
 * and the count are checked before the first job goes out. The copies then follow in order until
 * the last one or the first failure, and the result carries both the outcome and how many were
 * printed.
 */
#include "data/recibos/ImpressaoLiquidacoes.h"

#include "base/Campos.h"
#include "base/Extenso.h"
#include "base/ModMain.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>
#include <cmath>

namespace Recibos {

const QString kTextoEnviado = QStringLiteral("O documento foi enviado para a impressora.\nPor favor aguarde!");
const QString kTextoSemVias =
    QString::fromUtf8("O tipo de documento não tem vias a imprimir (nº de vias 0). Nada foi impresso.");

ResultadoImpressao imprimeLiquidacao(QSqlDatabase db, const PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes)
{
    ResultadoImpressao r;
    // Replaces the Resultado part of r alone: the copy count beside it is not touched.
    const auto falha = [&r](const QString& texto) {
        static_cast<Resultado&>(r) = Resultado::falha(texto);
        return r;
    };

    QString layout, nomeTipo;
    int copias = 0;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT DOC_DRIVER, DOC_VIAS, DOC_NOME FROM vreldocstk WHERE DOC_COD = ?"),
                          {pedido.iTipoDoc}))
            return falha(ModBD::falhaDe(q, db).mensagem);
        if (!q.next())
            return falha(QString::fromUtf8("O tipo de documento %1 não existe.").arg(pedido.iTipoDoc));
        layout = Campos::textoDeCampo(q.value(0)).trimmed();
        // A Null counts as 0 and a fraction is rounded: 1.5 gives 2 copies, while 0.4 or a
        // negative number gives 0 and is refused below.
        const double vias = q.value(1).isNull() ? 0.0 : Campos::valorNumerico(q.value(1));
        copias = vias > 0 ? int(std::llround(vias)) : 0;
        nomeTipo = Campos::textoDeCampo(q.value(2)).trimmed();
    }
    if (Movimentos::ficheiroLayout(opcoes.pastaLayouts, layout).isEmpty())
        return falha(Movimentos::textoLayoutInexistente());
    if (copias == 0)
        return falha(kTextoSemVias);

    // The layout reads the amount in words from its values.
    Movimentos::OpcoesEmissao comExtenso = opcoes;
    comExtenso.valores.sExtenso = ModMain::EscreveExtenso(pedido.dblTotal, pedido.sMoeda);
    // The first copy that fails ends the loop: with 3 copies and a failure on the second, iCopias
    // stays 1 and the message says 1 of 3.
    for (int via = 1; via <= copias; ++via) {
        const Resultado p = Movimentos::ImprimeDocumento(pedido.vChave, qint16(via), layout, pedido.sImpressora,
                                                    qint16(pedido.iTipoDoc), pedido.sNumero, nomeTipo, QString(), comExtenso);
        if (!p) {
            QString texto = QString::fromUtf8("Não foi possível imprimir %1 nº %2.\n%3").arg(nomeTipo, pedido.sNumero, p.mensagem);
            if (r.iCopias > 0)
                texto += QString::fromUtf8("\n\nForam impressas %1 de %2 vias.").arg(r.iCopias).arg(copias);
            const int feitas = r.iCopias;
            falha(texto);
            r.iCopias = feitas;
            return r;
        }
        ++r.iCopias;
    }
    return r;
}

} // namespace Recibos
