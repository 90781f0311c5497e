/*
 * Builds the pieces of SQL that choose and order third parties and their movements, and converts
 * their amounts between currencies. The join, condition and order texts are fragments for one
 * statement: the conditions start with " AND", so they need a WHERE with a condition before them,
 * and the values they add to the map must be bound with that same statement. Currencies are read
 * once into a MoedasContas, which then gives the party's currency and the target currency that
 * converteConta and valorMovimentos need.
 */
#include "data/listagens/FiltroContas.h"

#include "data/listagens/AnaliseAbc.h"

#include "base/Campos.h"
#include "base/Dinheiro.h"
#include "base/Rotinas.h"
#include "data/ResultadoBD.h"
#include "data/listagens/Listagem.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Listagens {

// The inner join drops movements that have no party row, matched on type and code together. The
// left joins keep parties without a country, zone or salesman, with Null in those columns.
QString juncoesMovimentos()
{
    return QStringLiteral(" FROM vrelmov INNER JOIN vrelter ON vrelmov.MV_TIPO = vrelter.TIPOTER"
                          " AND vrelmov.MV_COD = vrelter.CODTER"
                          " LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
                          " LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD"
                          " LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD");
}

QString juncoesTerceiros()
{
    return QStringLiteral(" FROM vrelter LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
                          " LEFT JOIN vrelzon ON vrelter.CODZONATER = vrelzon.ZONAS_COD"
                          " LEFT JOIN vrelvend ON vrelter.VENDTER = vrelvend.VENDE_COD");
}

// Callers building SQL must handle the empty text, which is not a valid column; condicaoChave and
// ordemTerceiros ask only for the three group keys.
QString colunaGrupo(ChaveContas chave)
{
    switch (chave) {
    case ChaveContas::Pais: return QStringLiteral("vrelpai.PAISES_TER");
    case ChaveContas::Zona: return QStringLiteral("vrelzon.ZONAS_TER");
    case ChaveContas::Vendedor: return QStringLiteral("vrelvend.VENDE_TER");
    default: return {};
    }
}

QString legendaGrupo(ChaveContas chave)
{
    switch (chave) {
    case ChaveContas::Pais: return QStringLiteral("País:");
    case ChaveContas::Zona: return QStringLiteral("Zona:");
    case ChaveContas::Vendedor: return QStringLiteral("Vendedor:");
    default: return {};
    }
}

// Every result names vrelmov.MV_COD, so the order works only in a statement that has vrelmov among
// its tables.
QString ordemTerceiros(ChaveContas chave)
{
    switch (chave) {
    case ChaveContas::Codigo:
    case ChaveContas::Documentos: return QStringLiteral("vrelmov.MV_COD");
    case ChaveContas::Nome: return QStringLiteral("vrelter.NOMETER, vrelmov.MV_COD");
    default: return colunaGrupo(chave) + QStringLiteral(", vrelter.NOMETER, vrelmov.MV_COD");
    }
}

namespace {

// Adds to p under fixed names, replacing an entry of the same name, so the caller's own parameters
// must not reuse them.
QString condicaoChave(const FiltroContas& f, const QString& colunaCodigo, bool documentos, QVariantMap& p)
{
    QString s;
    switch (f.chave) {
    case ChaveContas::Codigo:
        s += QStringLiteral(" AND %1 >= :doCodigo AND %1 <= :aoCodigo").arg(colunaCodigo);
        p.insert(QStringLiteral("doCodigo"), f.doCodigo);
        p.insert(QStringLiteral("aoCodigo"), f.aoCodigo);
        break;
    case ChaveContas::Nome:
        s += Listagens::condicaoIntervalo(QStringLiteral("vrelter.NOMETER"), f.doNome, f.aoNome, QStringLiteral("nome"), p);
        break;
    case ChaveContas::Pais:
    case ChaveContas::Zona:
    case ChaveContas::Vendedor: {
        const QString coluna = colunaGrupo(f.chave);
        // An empty range adds no bound, and the left join leaves Null for a party without a group;
        // without this test such parties would be listed.
        s += QStringLiteral(" AND %1 IS NOT NULL").arg(coluna);
        s += Listagens::condicaoIntervalo(coluna, f.doNome, f.aoNome, QStringLiteral("nome"), p);
        break;
    }
    case ChaveContas::Documentos:
        // Statements on the parties alone have no vrelmov to compare, so this key leaves just the
        // type condition.
        if (!documentos)
            break;
        // A bound of 0 is a real bound; only an unset optional leaves its side open.
        if (f.doDocumento) {
            s += QStringLiteral(" AND vrelmov.MV_CDL >= :doDocumento");
            p.insert(QStringLiteral("doDocumento"), *f.doDocumento);
        }
        if (f.aoDocumento) {
            s += QStringLiteral(" AND vrelmov.MV_CDL <= :aoDocumento");
            p.insert(QStringLiteral("aoDocumento"), *f.aoDocumento);
        }
        break;
    }
    return s;
}

} // namespace

QString condicaoMovimentos(const FiltroContas& f, QVariantMap& p)
{
    p.insert(QStringLiteral("tipo"), f.tipo);
    return QStringLiteral(" AND vrelmov.MV_TIPO = :tipo") + condicaoChave(f, QStringLiteral("vrelmov.MV_COD"), true, p);
}

QString condicaoTerceiros(const FiltroContas& f, QVariantMap& p)
{
    p.insert(QStringLiteral("tipo"), f.tipo);
    return QStringLiteral(" AND vrelter.TIPOTER = :tipo") + condicaoChave(f, QStringLiteral("vrelter.CODTER"), false, p);
}

ResultadoDe<MoedasContas> MoedasContas::le(QSqlDatabase db, int activa)
{
    MoedasContas m;
    m.m_activa = activa;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD FROM vrelmoe"), {}))
        return ModBD::falhaDe(q, db);
    while (q.next()) {
        MoedaConta c;
        c.codigo = int(Campos::codigoDeCampo(q.value(0)));
        c.nome = q.value(1).toString();
        c.cambio = Campos::valorNumerico(q.value(2));
        c.casas = int(Campos::codigoDeCampo(q.value(3)));
        m.m_moedas.insert(c.codigo, c);
    }
    // next() returns false both at the end and on a failure, so without this test a partial table
    // would pass as complete.
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    // Without a currency of its own a party's amounts are taken as held in the active one; with
    // no usable active currency either they stay as they are.
    const auto a = m.moeda(activa);
    if (a && a->cambio > 0) {
        m.m_semMoeda = *a;
    } else {
        // The fallback keeps the active code, so converteConta towards that currency sees equal
        // codes and only rounds.
        m.m_semMoeda.codigo = activa;
        m.m_semMoeda.nome = a ? a->nome : QString();
        m.m_semMoeda.cambio = 1;
        m.m_semMoeda.casas = a ? a->casas : 2;
    }
    return m;
}

std::optional<MoedaConta> MoedasContas::moeda(int codigo) const
{
    const auto i = m_moedas.constFind(codigo);
    if (i == m_moedas.cend())
        return std::nullopt;
    return *i;
}

MoedaConta MoedasContas::alvo(int codigo) const
{
    if (const auto m = moeda(codigo))
        return *m;
    MoedaConta c;
    c.codigo = codigo;
    c.nome = QStringLiteral("???");
    c.cambio = 1;
    c.casas = 0;
    return c;
}

// The reference points into this object, so it must not outlive it. A Null code, an unknown code
// and a rate of 0 or less all give the fallback.
const MoedaConta& MoedasContas::daConta(const QVariant& codigo) const
{
    if (!codigo.isNull()) {
        const auto i = m_moedas.constFind(int(Campos::codigoDeCampo(codigo)));
        if (i != m_moedas.cend() && i->cambio > 0)
            return *i;
    }
    return m_semMoeda;
}

ResultadoDe<QList<MoedaConta>> listaMoedas(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER, MOEDAS_CAMB, MOEDAS_ARRD FROM vrelmoe"), {}))
        return ModBD::falhaDe(q, db);
    QList<MoedaConta> r;
    while (q.next())
        r << MoedaConta{int(Campos::codigoDeCampo(q.value(0))), q.value(1).toString(), Campos::valorNumerico(q.value(2)),
                        int(Campos::codigoDeCampo(q.value(3)))};
    if (q.lastError().isValid())
        return ModBD::falhaDe(q, db);
    return r;
}

double converteConta(double valor, const MoedaConta& conta, const MoedaConta& alvo)
{
    // Equal codes never touch the rates. Otherwise 100 held at rate 2, for a target at rate 1.5
    // with 2 decimals, gives 1.5 * 100 / 2 = 75.00.
    if (conta.codigo == alvo.codigo)
        return ModMain::ArredondaValor(valor, alvo.casas);
    return *Dinheiro::converte(valor, conta.cambio, Dinheiro::SemCambio::ContaUm, alvo.casas, alvo.cambio);
}

double valorMovimentos(const QVariant& valor, const QVariant& contagem, const MoedaConta& conta, const MoedaConta& alvo)
{
    // Rounding comes before the count: three movements of 10 at rate 3, for a target at rate 1
    // with 2 decimals, give 3 * 3.33 = 9.99, where converting their sum of 30 would give 10.00.
    // The outer rounding removes the binary residue of the product.
    return ModMain::ArredondaValor(double(Campos::codigoDeCampo(contagem)) * converteConta(Campos::valorNumerico(valor), conta, alvo),
                                   alvo.casas);
}

ResultadoDe<MoedaConta> moedaEmpresa(QSqlDatabase db)
{
    const ResultadoDe<qint64> activa = leMoedaActualAnalise(db);
    if (!activa)
        return Resultado(activa);
    auto moedas = MoedasContas::le(db, int(*activa));
    if (!moedas)
        return Resultado(moedas);
    return moedaEmpresa(*moedas, int(*activa));
}

MoedaConta moedaEmpresa(const MoedasContas& moedas, int activa)
{
    // Code 0 and the empty name mark the base currency, and the empty name makes textoValoresEm
    // return no caption.
    return moedas.moeda(activa).value_or(MoedaConta{0, QString(), 1, Dinheiro::kCasasValor});
}

QString textoValoresEm(const MoedaConta& moeda)
{
    return moeda.nome.isEmpty() ? QString() : QStringLiteral("Valores em ") + moeda.nome;
}

} // namespace Listagens
