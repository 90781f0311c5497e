/*
 * Computes the amounts of a receipt and reads the database rows they depend on. Open items come
 * out of lePendentes with a signed amount, linhaDeItem turns one into a receipt line, and
 * propoeRetencao can then split that line's amount into withholding and received value. The
 * arithmetic functions work on plain values, so a caller reads first and computes afterwards:
 * lePartesDocumento feeds descontoSobreMercadoria, and leTipoTerceiro feeds ladosLiquidacao. No
 * state is kept between calls. The readers hand back a failed query as a failure, distinct from a
 * query that found no row.
 */
#include "data/recibos/Recibos.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>
#include <cmath>

namespace Recibos {

// The extern declaration in the header gives this constant external linkage; a namespace-scope
// const would otherwise be private to its translation unit.
const QString kTextoRecebidoSuperior =
    QString::fromUtf8("ATENÇÃO! Valor recebido não pode ser superior ao valor pendente!");

namespace {

// The signed open amount from the two rounded amounts; their difference is cleared of the
// binary noise of the subtraction.
double assina(const QString& tiposTipo, int iLado, double a, double b)
{
    const double aberto = Dinheiro::diferenca(a, b);
    const bool cliente = tiposTipo.trimmed().compare(QLatin1String("C"), Qt::CaseInsensitive) == 0;
    const bool debito = iLado == 0;
    // The sign is positive when both tests agree: a "C" party on side 0, or another kind on a side
    // other than 0. For 100 and 30, "C" on side 0 gives 70, while "F" on side 0 gives -70.
    return cliente == debito ? aberto : -aberto;
}

} // namespace

double pendenteAssinado(const QString& tiposTipo, int iLado, double dblValor, double dblPago)
{
    return assina(tiposTipo, iLado, ModMain::ArredondaValor(dblValor, 2), ModMain::ArredondaValor(dblPago, 2));
}

ResultadoDe<QList<ItemPendente>> lePendentes(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer,
                                             const QList<IdentidadeItem>& excluidos)
{
    QString kind;
    {
        // The inner block ends this query before percorreItens works on the same connection. When
        // the type has no row, kind stays empty and the items are signed as for a party that is
        // not "C".
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_TIPO FROM vreltip WHERE TIPOS_ABRV = ?"), {sTipoTer}))
            return ModBD::falhaDe(q, db);
        if (q.next())
            kind = Campos::textoDeCampo(q.value(0));
    }
    QList<ItemPendente> itens;
    const Resultado r = ContasCorrentes::percorreItens(db, sTipoTer, lCodTer, {}, [&](ContasCorrentes::ItemAberto&& i) {
        if (!excluidos.isEmpty() && excluidos.contains(i.id))
            return true;
        ItemPendente p;
        // Moves only the base part into the derived item. From here on i is moved from, so the
        // exclusion test has to come before this line and the side and amount are read from p.
        static_cast<ContasCorrentes::ItemAberto&>(p) = std::move(i);
        // dblAberto is already the open amount, so 0 is passed as the second amount and only the
        // sign remains to be decided.
        p.dblPendente = assina(kind, p.iLado, p.dblAberto, 0);
        itens.push_back(std::move(p));
        return true;
    });
    if (!r)
        return r;
    return itens;
}

LinhaRecibo linhaDeItem(const ItemPendente& item)
{
    LinhaRecibo l;
    l.sAbreviatura = item.sAbreviatura;
    l.item = item.id;
    // Overrides the type code copied with the id whenever the item has a non-zero iCodTipo;
    // propoeRetencao later derives the document type from this code.
    l.item.iCdl = item.iCodTipo != 0 ? item.iCodTipo : item.id.iCdl;
    l.pendente = item.dblPendente;
    l.dblRecebido = item.dblPendente;
    return l;
}

Resultado propoeRetencao(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer, LinhaRecibo& linha)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The line's type code is 1000 above the document type in the header table, so an item of type
    // 1005 is looked up as type 5.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT ValRet FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ? AND TIPTER_S = ? "
                                     "AND NRCLI_S = ? AND DATA_DOC_S = ?"),
                      {linha.item.iCdl - 1000, linha.item.sNumero, sTipoTer, lCodTer, linha.item.dData}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return {};
    if (q.value(0).isNull()) {
        linha.retencao = 0.0;
        return {};
    }
    const double valRet = Campos::valorNumerico(q.value(0));
    const double pendente = linha.pendente.value_or(0);
    linha.retencao = pendente < 0 ? -valRet : valRet;
    linha.dblRecebido = pendente - valRet;
    return {};
}

double totalRecibo(const QList<LinhaRecibo>& linhas)
{
    double total = 0;
    for (const LinhaRecibo& l : linhas)
        total = l.dblRecebido + ModMain::ArredondaValor(total, 2);
    return ModMain::ArredondaValor(total, 2);
}

double descontoDePercentagem(double dblPerc, double dblPendente)
{
    return dblPerc / 100.0 * dblPendente;
}

double recebidoDe(double dblPendente, double dblDesconto, double dblRetencao)
{
    return dblPendente - dblDesconto - dblRetencao;
}

std::optional<double> regularizacaoDe(double dblDesconto, double dblTaxa)
{
    // The discount is taken as including VAT: 12.30 at 23 % gives 12.30 / 1.23 = 10.00, leaving
    // 2.30. A rate of -100 makes the divisor exactly 0.
    const double divisor = 1.0 + dblTaxa / 100.0;
    if (divisor == 0)
        return std::nullopt;
    return dblDesconto - ModMain::ArredondaValor(dblDesconto / divisor, 2);
}

ResultadoDe<std::optional<PartesDocumento>> lePartesDocumento(QSqlDatabase db, const IdentidadeItem& item)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TOTINC_TD, LIQU_TD FROM vrelcabstk WHERE TIPO_DOC_S = ? AND NRDOC_S = ?"),
                      {item.iCdl - 1000, item.sNumero}))
        return ModBD::falhaDe(q, db);
    std::optional<PartesDocumento> p;
    // The raw variants are kept because descontoSobreMercadoria treats Null differently from 0.
    if (q.next())
        p = PartesDocumento{q.value(0), q.value(1)};
    return p;
}

std::optional<double> descontoSobreMercadoria(double dblPerc, double dblPendente, const PartesDocumento& partes)
{
    if (partes.vIncidencia.isNull() || partes.vTotal.isNull())
        return 0.0;
    const double total = Campos::valorNumerico(partes.vTotal);
    if (total == 0)
        return std::nullopt;
    // With 10 %, an open amount of 123, a base of 100 and a total of 123, the discount is 10, not
    // 12.30.
    return dblPerc / 100.0 * dblPendente * Campos::valorNumerico(partes.vIncidencia) / total;
}

bool alteracaoAceite(double dblPendente, double dblDesconto, double dblRecebido, double dblRetencao)
{
    // Both sides are rounded before comparing, so fractions below a cent don't cause a refusal: 10
    // + 90.004 against 100 passes, 10 + 90.01 does not. An open value that rounds to 0 meets
    // neither test below, and the amounts are accepted.
    const double s = ModMain::ArredondaValor(dblDesconto + dblRecebido + dblRetencao, 2);
    const double p = ModMain::ArredondaValor(dblPendente, 2);
    if (p > 0 && s > p)
        return false;
    if (p < 0 && s < p)
        return false;
    return true;
}

double valorLiquidado(const LinhaRecibo& linha)
{
    const double ret = linha.retencao.value_or(0);
    const double base = std::fabs(linha.dblDesconto) + std::fabs(linha.dblRecebido);
    return ret < 0 ? base - std::fabs(ret) : base + std::fabs(ret);
}

Lados ladosLiquidacao(const std::optional<QString>& tiposTipo, double dblRecebido)
{
    // A missing type row is not the same as an empty kind: the first gives {1, 0}, the second
    // falls through to {0, 0}.
    if (!tiposTipo)
        return {1, 0};
    const QString k = tiposTipo->trimmed().toUpper();
    if (k == QLatin1String("C"))
        return dblRecebido > 0 ? Lados{1, 0} : Lados{0, 1};
    // The comparison includes 0 here but not for "C", so a received amount of 0 gives {0, 1} for
    // both kinds.
    if (k == QLatin1String("F"))
        return dblRecebido >= 0 ? Lados{0, 1} : Lados{1, 0};
    return {0, 0};
}

ResultadoDe<std::optional<QString>> leTipoTerceiro(QSqlDatabase db, const QString& sTipoTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_TIPO FROM vreltip WHERE TIPOS_ABRV = ?"), {sTipoTer}))
        return ModBD::falhaDe(q, db);
    std::optional<QString> k;
    // A row with a Null kind yields an empty string inside the optional, so callers can still tell
    // it from a type without a row.
    if (q.next())
        k = q.value(0).isNull() ? QString() : q.value(0).toString().trimmed().toUpper();
    return k;
}

ResultadoDe<std::optional<TerceiroRecibo>> leTerceiro(QSqlDatabase db, const QString& sTipoTer, qint32 lCodTer)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The left join keeps a party whose currency code matches no currency row.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT NOMETER, MOEDAS_TER, MOEDAS_CAMB, PRet FROM vrelter "
                                     "LEFT JOIN vrelmoe ON vrelter.CODMOEDATER = vrelmoe.MOEDAS_COD "
                                     "WHERE TIPOTER = ? AND CODTER = ?"),
                      {sTipoTer, lCodTer}))
        return ModBD::falhaDe(q, db);
    std::optional<TerceiroRecibo> t;
    if (q.next()) {
        t = TerceiroRecibo{};
        t->sNome = q.value(0).isNull() ? QString() : q.value(0).toString();
        t->sMoeda = q.value(1).isNull() ? QString() : q.value(1).toString();
        t->dblCambio = Campos::valorNumerico(q.value(2));
        t->dblPRet = Campos::valorNumerico(q.value(3));
    }
    return t;
}

ResultadoDe<QList<NomeTerceiro>> procuraNomes(QSqlDatabase db, const std::optional<QString>& sTipoTer,
                                              const QString& sInicio)
{
    QString sql = QStringLiteral("SELECT NOMETER, CODTER, TIPOTER FROM vrelter WHERE NOMETER LIKE ?%1")
                      .arg(Dialecto::clausulaEscape());
    // The values are bound by position: the pattern must stay first and the type, when given,
    // second.
    QVariantList valores = {Dialecto::padraoLike(sInicio, false, true)};
    if (sTipoTer) {
        sql += QStringLiteral(" AND TIPOTER = ?");
        valores << *sTipoTer;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    QList<NomeTerceiro> r;
    while (q.next())
        r << NomeTerceiro{q.value(0).toString(), qint32(std::llround(Campos::valorNumerico(q.value(1)))),
                          q.value(2).toString()};
    return r;
}

ResultadoDe<QList<TipoRecibo>> tiposRecibo(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // DOC_TIPO needs its own Null test, since in SQL a comparison of Null with <> is not true and
    // those rows would drop out.
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DOC_COD, DOC_ABRV, DOC_NOME, DOC_TIPO FROM vreldocstk WHERE DOC_TIPO2 = ? "
                                     "AND (DOC_TIPO IS NULL OR DOC_TIPO <> ?) ORDER BY DOC_COD"),
                      {QStringLiteral("R"), QStringLiteral("B")}))
        return ModBD::falhaDe(q, db);
    QList<TipoRecibo> r;
    while (q.next()) {
        const QString abrv = q.value(1).isNull() ? QString() : q.value(1).toString();
        // The negative width pads the abbreviation on the right to three characters, so "FR" is
        // shown as "(FR ) name".
        r << TipoRecibo{int(std::llround(Campos::valorNumerico(q.value(0)))),
                        QStringLiteral("(%1) %2").arg(abrv, -3).arg(q.value(2).toString()),
                        q.value(3).isNull() ? QString() : q.value(3).toString()};
    }
    return r;
}

ResultadoDe<QString> movimentoDoTipo(QSqlDatabase db, int iTipoDoc)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO FROM vreldocstk WHERE DOC_COD = ?"), {iTipoDoc}))
        return ModBD::falhaDe(q, db);
    // An unknown document type and a Null DOC_TIPO both come back as an empty string; only a
    // failed query is a failure.
    return q.next() && !q.value(0).isNull() ? q.value(0).toString().trimmed() : QString();
}

} // namespace Recibos
