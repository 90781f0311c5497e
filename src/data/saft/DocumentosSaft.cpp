#include "data/DialectoLeitura.h"
#include "data/ResultadoBD.h"
#include "data/saft/SeccoesSaft.h"

namespace Saft {

namespace {

// The kinds of sales document that the file holds, as stored (a kind in lower case is none of
// them).
bool tipoExportado(const QString& tipoMovimento, const QString& tipoDocumento)
{
    return tipoMovimento == QLatin1String("V")
        && (tipoDocumento == QLatin1String("F") || tipoDocumento == QLatin1String("V")
            || tipoDocumento == QLatin1String("D") || tipoDocumento == QLatin1String("C"));
}

} // namespace

Resultado lePeriodo(QSqlDatabase empresa, const Pedido& pedido, Periodo& periodo)
{
    Dialecto::Leitura l(empresa);
    if (!l.executa(QStringLiteral("SELECT d.DOC_TIPO, d.DOC_TIPO2, t.TIPOTER, t.CODTER FROM vrelcabstk c "
                                  "INNER JOIN vreldocstk d ON d.DOC_COD = c.TIPO_DOC_S "
                                  "LEFT JOIN vrelter t ON t.TIPOTER = c.TIPTER_S AND t.CODTER = c.NRCLI_S "
                                  "WHERE d.DOC_TIPO = 'V' AND c.DATA_DOC_S >= ? AND c.DATA_DOC_S <= ?"),
                   {pedido.inicio, pedido.fim}))
        return ModBD::falhaDe(l.erro(), empresa);
    const QString tipoCliente = pedido.tipoCliente.trimmed();
    while (l.proxima()) {
        if (!tipoExportado(l.texto(0), l.texto(1)) || l.nulo(3))
            continue;
        const Terceiro t{l.texto(2).trimmed(), l.inteiro(3)};
        if (t.codigo > 0 && t.tipo != tipoCliente)
            periodo.terceirosOutros.insert(t);
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return {};
}

} // namespace Saft
