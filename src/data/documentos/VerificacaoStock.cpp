/*
 * Works out whether a movement would leave an article short of stock, and turns the outcome into
 * warning text. The check sums the computed position and the movement's quantity, then grades the
 * result against zero and the article's minimum.
 */
#include "data/documentos/VerificacaoStock.h"

#include "base/Rotinas.h"
#include "data/ResultadoBD.h"
#include "data/artigos/PosicaoStock.h"
#include "data/documentos/ConfiguracaoTipo.h"

#include <QSqlQuery>

namespace Movimentos {

namespace {

bool contaStock(int tipoMov)
{
    return tipoMov == 1 || tipoMov == 4 || tipoMov == 5 || tipoMov == 6;
}

} // namespace

ResultadoDe<VerificacaoStock> verificaStock(QSqlDatabase db, const PedidoStock& p)
{
    VerificacaoStock v;
    // Returns before any query, so contado is not set and no warning is raised.
    if (p.iControloStock <= 0 || !contaStock(p.iTipoMov))
        return v;

    PosicaoStock::Pedido pedido;
    pedido.data = p.data;
    pedido.armazem = p.armazem;
    pedido.series = false;
    pedido.semCabecalho = p.chaveCabecalho;
    const ResultadoDe<PosicaoStock::Posicao> pos = PosicaoStock::calcula(db, p.artigo, pedido);
    if (!pos)
        return Resultado(pos);

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ART_STKMIN FROM vrelart WHERE ART_COD = ?"), {p.artigo}))
        return ModBD::falhaDe(q, db);
    // An article without a row gets minimum 0, which rules out the Minimo warning.
    v.minimo = q.next() ? valorNumerico(q.value(0)) : 0;

    v.contado = true;
    v.existencia = ModMain::ArredondaValor(pos->existencia, 3);
    const double nova = ModMain::ArredondaValor(v.existencia + p.quantidade, 3);
    // Tested before the minimum, since a negative result may lie below both. With 5 in stock, a
    // quantity of -7 gives -2: control 1 only warns, 2 or more also refuses.
    if (nova < 0) {
        v.aviso = AvisoStock::Insuficiente;
        v.recusa = p.iControloStock >= 2;
    } else if (nova < v.minimo) {
        v.aviso = AvisoStock::Minimo;
    }
    return v;
}

QString textoAvisoStock(AvisoStock aviso)
{
    switch (aviso) {
    case AvisoStock::Insuficiente:
        return QStringLiteral("Não existe quantidade suficiente para esta operação!");
    case AvisoStock::Minimo:
        return QStringLiteral("Stock mínimo atingido!");
    case AvisoStock::Nenhum:
        break;
    }
    return {};
}

QString tituloAvisoStock()
{
    return QStringLiteral("ALERTA");
}

} // namespace Movimentos
