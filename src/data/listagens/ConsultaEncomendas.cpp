#include "data/listagens/ConsultaEncomendas.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

namespace {

// The first column of every row, a missing value as an empty text.
ResultadoDe<QStringList> textosEncomendas(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Dialecto::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    QStringList r;
    while (q.next())
        r << (q.value(0).isNull() ? QString() : q.value(0).toString());
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

QVariant prefixoEncomendas(QSqlDatabase db, const QString& inicio)
{
    return Dialecto::padraoLikeLiteral(Dialecto::tipoDe(db), inicio, true);
}

} // namespace

QChar letraTiposEncomendas(ListarEncomendas listar)
{
    switch (listar) {
    case ListarEncomendas::Clientes: return QLatin1Char('C');
    case ListarEncomendas::Fornecedores: return QLatin1Char('F');
    case ListarEncomendas::Artigos: break;
    }
    return QLatin1Char('Z');
}

ResultadoDe<QStringList> tiposTerceiroEncomendas(QSqlDatabase db, QChar letra)
{
    if (letra == QLatin1Char('Z'))
        return textosEncomendas(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip"), {});
    return textosEncomendas(db, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ?"),
                            {QString(letra)});
}

ResultadoDe<QStringList> nomesSegundaOrdenacao(QSqlDatabase db, ListarEncomendas listar, const QString& tipo,
                                               const QString& inicio)
{
    if (listar == ListarEncomendas::Artigos)
        return textosEncomendas(db, QStringLiteral("SELECT ART_NOME FROM vrelart WHERE ART_NOME LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ART_NOME"),
                                {prefixoEncomendas(db, inicio)});
    return textosEncomendas(db,
                            QStringLiteral("SELECT NOMETER FROM vrelter WHERE TIPOTER = ? AND NOMETER LIKE ?")
                                + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY NOMETER"),
                            {tipo, prefixoEncomendas(db, inicio)});
}

ResultadoDe<QStringList> nomesPrimeiraOrdenacao(QSqlDatabase db, OrdenacaoEncomendas ordenacao, const QString& inicio)
{
    switch (ordenacao) {
    case OrdenacaoEncomendas::Nenhuma: return QStringList();
    case OrdenacaoEncomendas::Vendedores:
        return textosEncomendas(db, QStringLiteral("SELECT VENDE_TER FROM vrelvend WHERE VENDE_TER LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY VENDE_TER"),
                                {prefixoEncomendas(db, inicio)});
    case OrdenacaoEncomendas::Zonas:
        return textosEncomendas(db, QStringLiteral("SELECT ZONAS_TER FROM vrelzon WHERE ZONAS_TER LIKE ?")
                                        + Dialecto::clausulaEscape() + QStringLiteral(" ORDER BY ZONAS_TER"),
                                {prefixoEncomendas(db, inicio)});
    }
    return QStringList();
}

} // namespace Listagens
