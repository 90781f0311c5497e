/*
 * Reads a document type's row, the invoicing parameters and the last stock closing, and turns
 * their loosely typed columns into the settings a document editor works with. Small pure functions
 * translate single values, and the reading functions combine them. leConfiguracaoTipo gathers the
 * whole set-up and takes the previous one, because the stock sign can depend on it. propoeNumero
 * stands apart and gives the number for a new document. A failed read is returned as a failure,
 * while a type that does not exist is an ordinary answer.
 */
#include "data/documentos/ConfiguracaoTipo.h"

#include "data/artigos/PosicaoStock.h"
#include "data/Numeracao.h"
#include "data/ResultadoBD.h"
#include "data/regras/SinaisStock.h"

#include <QSqlQuery>
#include <cmath>

namespace Movimentos {

namespace {

// Stored codes may carry padding or lower case; trimming and upper-casing here lets the callers
// compare them directly.
QString textoMaiusculo(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString().trimmed().toUpper();
}

} // namespace

QString legendaTipoMovimento(int tipoMov)
{
    switch (tipoMov) {
    case MovVendas: return QStringLiteral("Vendas");
    case MovCompras: return QStringLiteral("Compras");
    case MovEntradas: return QStringLiteral("Entradas");
    case MovSaidas: return QStringLiteral("Saídas");
    case MovTransferencias: return QStringLiteral("Transferências de armazém");
    case MovEncomendas: return QStringLiteral("Encomendas");
    case MovAbertura: return QStringLiteral("Abertura");
    default: return {};
    }
}

std::optional<int> tipoMovimentoDe(const QString& docTipo)
{
    const QString t = docTipo.trimmed().toUpper();
    if (t == QLatin1String("V"))
        return MovVendas;
    if (t == QLatin1String("C"))
        return MovCompras;
    if (t == QLatin1String("E"))
        return MovEntradas;
    if (t == QLatin1String("S"))
        return MovSaidas;
    if (t == QLatin1String("T"))
        return MovTransferencias;
    if (t == QLatin1String("N"))
        return MovEncomendas;
    if (t == QLatin1String("A"))
        return MovAbertura;
    return std::nullopt;
}

// The range check comes first because "C" is the answer for whatever is left. That includes 7,
// which lies in the range but has no name in TipoMovimento.
QString letraTipoTerceiro(int tipoMov)
{
    if (tipoMov < 1 || tipoMov > 8)
        return {};
    if (tipoMov == MovCompras || tipoMov == MovEntradas || tipoMov == MovAbertura)
        return QStringLiteral("F");
    return QStringLiteral("C");
}

ResultadoDe<std::optional<TipoAbertura>> leTipoAbertura(QSqlDatabase db, int tipoDoc)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_TIPO, doc_iva FROM vreldocstk WHERE DOC_COD = ?"), {tipoDoc}))
        return ModBD::falhaDe(q, db);
    // Stays empty when no row is found, so the caller can tell a missing type from a failed read.
    // A row with an unknown DOC_TIPO still gives a value, with its tipoMov empty.
    std::optional<TipoAbertura> r;
    if (q.next()) {
        TipoAbertura t;
        t.docTipo = textoMaiusculo(q.value(0));
        t.bPrecoComIva = valorNumerico(q.value(1)) == 1;
        t.tipoMov = tipoMovimentoDe(t.docTipo);
        r = t;
    }
    return r;
}

int controloStockDe(const QVariant& existenciaDo)
{
    const double n = valorNumerico(existenciaDo);
    // Rounds to the nearest whole number: 1.6 gives 2, and 0.4 gives 0 although it is above 0.
    return n > 0 ? int(std::lround(n)) : 0;
}

bool avisaRepetidosDe(const QVariant& a2)
{
    return valorNumerico(a2) != 1;
}

int sinalStock(const QString& qtdStk, const QString& docTipo, int anterior)
{
    return Regras::sinalVerificacaoStock(qtdStk, docTipo, anterior);
}

ResultadoDe<PropostaNumero> propoeNumero(QSqlDatabase db, int tipoDoc, const QDate& data)
{
    ModBD::TipoDocumentoGravacao tipo;
    if (const Resultado r = ModBD::LeTipoGravacao(db, tipoDoc, false, tipo); !r)
        return r;
    PropostaNumero p;
    // A missing type is a successful result with bExiste false, so callers must test that field as
    // well as the result.
    if (!tipo.existe)
        return p;
    p.bExiste = true;
    p.sSerie = tipo.sSerie;
    const QString modo = tipo.sAutoNum.trimmed().toUpper();
    p.bAutomatico = modo == QLatin1String("S") || modo == QLatin1String("A") || modo == QLatin1String("M");
    // A type numbered by hand does not reach the numbering service; with the series text "/A" the
    // proposal is "0/A".
    if (!p.bAutomatico) {
        p.sNumero = QStringLiteral("0") + p.sSerie;
        return p;
    }
    QString serie;
    if (const Resultado r = ModBD::BuscaProximoNumero(db, tipoDoc, data, p.sNumero, serie); !r)
        return r;
    return p;
}

ResultadoDe<QDate> ultimoFechoStock(QSqlDatabase db, const QDate& ate)
{
    // The stock routine holds the rule of which closing counts.
    const ResultadoDe<QDate> fecho = PosicaoStock::ultimoFecho(db, ate);
    // The failure is passed through Resultado, which drops the date type, so that callers with
    // another value type can do the same.
    if (!fecho)
        return Resultado(fecho);
    // An invalid date means that no closing was found. The early date replaces it so that
    // comparisons with a document's date need no special case.
    return fecho->isValid() ? *fecho : QDate(1900, 1, 1);
}

ResultadoDe<ConfiguracaoTipo> leConfiguracaoTipo(QSqlDatabase db, int tipoDoc, const QDate& dataTrabalho,
                                                 const ConfiguracaoTipo& anterior)
{
    ConfiguracaoTipo c;
    // Seeded before anything is read, because sinalStock receives this value below and gives it
    // back for a combination it does not know.
    c.iSinalStock = anterior.iSinalStock;
    {
        // The invoicing parameters (the defaults stand only when the table has no row): a read
        // that fails is the caller's failure, never the defaults in its place.
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // The block ends this query before the closing is read; the type's row gets a query of its
        // own.
        if (!ModBD::corre(q, QStringLiteral("SELECT EXISTENCIA_DO, a2 FROM vrelprmfac"), {}))
            return ModBD::falhaDe(q, db);
        if (q.next()) {
            c.iControloStock = controloStockDe(q.value(0));
            c.bAvisaRepetidos = avisaRepetidosDe(q.value(1));
        }
    }
    const ResultadoDe<QDate> fecho = ultimoFechoStock(db, dataTrabalho);
    if (!fecho)
        return Resultado(fecho);
    c.dUltimoFecho = *fecho;

    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT DOC_QTDSTK, DOC_TIPO, doc_iva, Doc_Prod FROM vreldocstk WHERE DOC_COD = ?"),
                      {tipoDoc}))
        return ModBD::falhaDe(q, db);
    // The parameters and the closing already read are kept for a missing type. The sign must be
    // set to 0 here, or the one seeded from anterior would remain.
    if (!q.next()) {
        c.bPrecoComIva = false;
        c.iSinalStock = 0;
        c.iTipoProducao = 0;
        return c;
    }
    c.iSinalStock = sinalStock(textoMaiusculo(q.value(0)), textoMaiusculo(q.value(1)), c.iSinalStock);
    c.bPrecoComIva = valorNumerico(q.value(2)) == 1;
    // The conversion cuts off decimals: 2.7 gives 2.
    c.iTipoProducao = int(valorNumerico(q.value(3)));
    return c;
}

} // namespace Movimentos
