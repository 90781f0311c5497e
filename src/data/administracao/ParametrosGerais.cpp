/*
 * Moves a company's general parameters between the database and one Valores, which combines a row
 * of vrelprmstk, a row of vrelprmfac and the document-management keys of param. le fills it,
 * taking defaults where a row or value is absent, and grava writes all three places in a single
 * transaction. poeEmVigor applies the document settings and the treasury choice to the running
 * program's context, without saving them. The remaining functions build the choice lists and find
 * a stored code's position in them.
 */
#include "data/administracao/ParametrosGerais.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "data/DialectoExecucao.h"
#include "data/Esquema.h"
#include "data/RepeticaoConflitos.h"
#include "data/ResultadoBD.h"
#include "data/regras/DataFecho.h"
#include "data/empresa/AberturaEmpresa.h"

#include <QSqlQuery>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace ParametrosGerais {

namespace {

// The caller chooses what a value that yields no integer becomes: 0 for a switch or size, -1 where
// 0 is itself a valid choice.
int inteiroParam(const QVariant& v, int seVazio)
{
    return int(Dinheiro::inteiroGuardado(v).value_or(seVazio));
}

QString textoParam(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Equal texts are ordered by code, so two entries of the same name with codes 3 and 7 keep that
// order on every load.
bool ordenaPorTexto(const ModBD::EntradaLista& a, const ModBD::EntradaLista& b)
{
    const int c = QString::localeAwareCompare(a.texto, b.texto);
    return c != 0 ? c < 0 : a.codigo < b.codigo;
}

} // namespace

// Only 0, 1 and 2 are positions. A stored 5 or -1 falls back to 0, while -1 is returned only when
// there is no row at all.
int posicaoControlo(bool temLinha, int guardado)
{
    if (!temLinha)
        return -1;
    return guardado >= 0 && guardado <= 2 ? guardado : 0;
}

ResultadoDe<Valores> le(QSqlDatabase empresa)
{
    Valores v;
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT CODFOR, dynaon, dynasize, dstipo, dsbase, dscat, dsscat, tipoprod "
                                     "FROM vrelprmstk"),
                      {}))
        return ModBD::falhaCompletaDe(q, empresa);
    // Only the first row is used. Without one, the fields keep the defaults of Valores and
    // temLinhaStk tells the caller so.
    if (q.next()) {
        v.temLinhaStk = true;
        v.codFor = textoParam(q.value(0));
        // Only a stored 1 means on; any other number, or no value, reads as off.
        v.dynaon = inteiroParam(q.value(1), 0) == 1;
        v.dynasize = inteiroParam(q.value(2), 0);
        v.dstipo = inteiroParam(q.value(3), -1);
        v.dsbase = textoParam(q.value(4));
        v.dscat = Dinheiro::valorGuardado(q.value(5));
        v.dsscat = Dinheiro::valorGuardado(q.value(6));
        // A production type without a value is not used.
        v.tipoprod = inteiroParam(q.value(7), -1);
    }
    // The result is released before the same query object runs the next statement.
    q.finish();
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT DESCRICAO_VIAS_1, DESCRICAO_VIAS_2, DESCRICAO_VIAS_3, DESCRICAO_VIAS_4, "
                                     "DESCRICAO_VIAS_5, OBSERVACOES_OCASIONAIS_1, OBSERVACOES_OCASIONAIS_2, "
                                     "OBSERVACOES_OCASIONAIS_3, EXISTENCIA_DO, vencimento, a2 FROM vrelprmfac"),
                      {}))
        return ModBD::falhaCompletaDe(q, empresa);
    if (q.next()) {
        v.temLinhaFac = true;
        // The positions follow the SELECT above: 0 to 4 are the five vias, 5 to 7 the three
        // observacoes, 8 to 10 the single numbers. A column added in the middle shifts all that
        // follow.
        for (int i = 0; i < 5; ++i)
            v.vias[i] = textoParam(q.value(i));
        for (int i = 0; i < 3; ++i)
            v.observacoes[i] = textoParam(q.value(5 + i));
        v.existencia = inteiroParam(q.value(8), -1);
        v.vencimento = inteiroParam(q.value(9), -1);
        v.a2 = inteiroParam(q.value(10), -1);
    }
    q.finish();
    std::optional<bool> usa;
    std::optional<QString> pasta;
    if (const Resultado r = Empresas::leGestaoDocumental(empresa, usa, pasta); !r)
        return r;
    // A setting that was not read leaves its optional empty, and the default already in v stays.
    v.expPelmora = usa.value_or(v.expPelmora);
    v.pelmoraDir = pasta.value_or(v.pelmoraDir);
    return v;
}

Resultado grava(QSqlDatabase empresa, const Valores& v, const QDate& hoje)
{
    return ModBD::emTransacao(empresa, [&](QSqlDatabase db) -> Resultado {
        QSqlQuery q(db);
        // Whether each row exists is read inside the transaction: two desks saving at once do
        // not both insert.
        const auto existe = [&](const QString& tabela) -> ResultadoDe<bool> {
            // COUNT(*) gives a row even for an empty table, so a missing row here is treated as a
            // failure and not as "no parameters".
            if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM ") + tabela, {}) || !q.next())
                return ModBD::falhaCompletaDe(q, db);
            const bool r = q.value(0).toLongLong() > 0;
            q.finish();
            return r;
        };

        // The stock parameters' row is the closing date's too: added as the closing-date rule
        // adds it.
        const auto stk = existe(QStringLiteral("vrelprmstk"));
        if (!stk)
            return stk;
        // The row is added first so that the UPDATE below, which has no WHERE clause, finds it;
        // one statement then serves both the new and the existing case.
        if (!*stk)
            if (Resultado r = Regras::adicionaLinhaFecho(db); !r)
                return r;
        QVariantList valoresStk{v.codFor, v.dynaon ? 1 : 0, v.dynasize, v.dstipo, v.dsbase, v.dscat, v.dsscat, v.tipoprod};
        QString sqlStk = QStringLiteral("UPDATE vrelprmstk SET CODFOR = ?, dynaon = ?, dynasize = ?, dstipo = ?, dsbase = ?, "
                                        "dscat = ?, dsscat = ?, tipoprod = ?");
        // The date is set only along with a new row. An existing row keeps its DATA_STK, so saving
        // parameters does not move the closing date. The value is appended last because its
        // placeholder is last.
        if (!*stk) {
            sqlStk += QStringLiteral(", DATA_STK = ?");
            valoresStk << hoje;
        }
        if (!ModBD::corre(q, sqlStk, valoresStk))
            return ModBD::falhaCompletaDe(q, db);

        const auto fac = existe(QStringLiteral("vrelprmfac"));
        if (!fac)
            return fac;
        // Both statements below take the values in this order: observacoes, vias, then the three
        // numbers. It differs from the SELECT in le, which reads the vias first. The INSERT has
        // the row number in front, giving 1 + 3 + 5 + 3 = 12 values against the UPDATE's 11.
        QVariantList valoresFac;
        for (const QString& o : v.observacoes)
            valoresFac << o;
        for (const QString& via : v.vias)
            valoresFac << via;
        valoresFac << v.existencia << v.vencimento << v.a2;
        // Added under the one row number every writer of a parameter row uses: two desks adding
        // it at once meet on its key.
        if (!*fac)
            valoresFac.prepend(Esquema::kLinhaParametros);
        const QString sqlFac = !*fac
            ? QStringLiteral("INSERT INTO vrelprmfac (%1, OBSERVACOES_OCASIONAIS_1, OBSERVACOES_OCASIONAIS_2, "
                             "OBSERVACOES_OCASIONAIS_3, DESCRICAO_VIAS_1, DESCRICAO_VIAS_2, DESCRICAO_VIAS_3, "
                             "DESCRICAO_VIAS_4, DESCRICAO_VIAS_5, EXISTENCIA_DO, vencimento, a2) "
                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                  .arg(QString::fromLatin1(Esquema::kColunaRegisto))
            : QStringLiteral("UPDATE vrelprmfac SET OBSERVACOES_OCASIONAIS_1 = ?, OBSERVACOES_OCASIONAIS_2 = ?, "
                             "OBSERVACOES_OCASIONAIS_3 = ?, DESCRICAO_VIAS_1 = ?, DESCRICAO_VIAS_2 = ?, "
                             "DESCRICAO_VIAS_3 = ?, DESCRICAO_VIAS_4 = ?, DESCRICAO_VIAS_5 = ?, EXISTENCIA_DO = ?, "
                             "vencimento = ?, a2 = ?");
        if (!ModBD::corre(q, sqlFac, valoresFac))
            return ModBD::falhaCompletaDe(q, db);

        // Deleting first lets the two keys be inserted without asking whether they exist, and
        // leaves no duplicates. Every key beginning with GestaoDoc goes, not just the two written
        // back.
        if (!ModBD::corre(q, QStringLiteral("DELETE FROM param WHERE chave LIKE ?"), {QStringLiteral("GestaoDoc%")}))
            return ModBD::falhaCompletaDe(q, db);
        const QString insere = QStringLiteral("INSERT INTO param (chave, dados) VALUES (?, ?)");
        if (!ModBD::corre(q, insere,
                          {QStringLiteral("GestaoDocumentalUsa"),
                           v.expPelmora ? QStringLiteral("True") : QStringLiteral("False")}))
            return ModBD::falhaCompletaDe(q, db);
        if (!ModBD::corre(q, insere, {QStringLiteral("GestaoDocumentalDir"), v.pelmoraDir}))
            return ModBD::falhaCompletaDe(q, db);
        return {};
    });
}

// Short abbreviations are padded to three characters so that the names line up: "FT" gives "(FT )
// " before the name. A longer one is kept whole.
QString textoTipoProducao(const QString& abreviatura, const QString& nome)
{
    return QLatin1Char('(') + abreviatura.leftJustified(3, QLatin1Char(' ')) + QStringLiteral(") ") + nome;
}

ResultadoDe<Listas> leListas(QSqlDatabase empresa)
{
    Listas l;
    QSqlQuery q(empresa);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV, TIPOS_NOME FROM vreltip"), {}))
        return ModBD::falhaCompletaDe(q, empresa);
    while (q.next())
        l.tiposTerceiro << TipoTerceiro{textoParam(q.value(0)), textoParam(q.value(1))};
    q.finish();
    // The two fixed choices come before the documents, whose codes are read from the database. The
    // -1 of the first is also what le gives for a tipoprod without a value, so an unset type
    // matches it.
    l.producao << ModBD::EntradaLista{QString::fromUtf8("Não usa"), -1} << ModBD::EntradaLista{QStringLiteral("Interna"), 0};
    if (!ModBD::corre(q,
                      QStringLiteral("SELECT vreldocstk.DOC_COD, vreldocstk.DOC_NOME, vreldocstk.DOC_ABRV FROM vreldocstk "
                                     "WHERE DOC_TIPO = ? ORDER BY vreldocstk.DOC_ABRV, vreldocstk.DOC_NOME"),
                      {QStringLiteral("S")}))
        return ModBD::falhaCompletaDe(q, empresa);
    while (q.next())
        l.producao << ModBD::EntradaLista{textoTipoProducao(textoParam(q.value(2)), textoParam(q.value(1))),
                                          q.value(0).toLongLong()};
    return l;
}

ResultadoDe<ModBD::Lista> leCategorias(QSqlDatabase tesouraria)
{
    ModBD::Lista l;
    QSqlQuery q(tesouraria);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CodCat, NomeCat FROM categs"), {}))
        return ModBD::falhaCompletaDe(q, tesouraria);
    while (q.next())
        l << ModBD::EntradaLista{textoParam(q.value(1)), q.value(0).toLongLong()};
    // The query has no ORDER BY; sorting here follows the locale's rules for accented names
    // instead of the database's collation.
    std::stable_sort(l.begin(), l.end(), ordenaPorTexto);
    return l;
}

// A category without subcategories gives an empty list, not a failure.
ResultadoDe<ModBD::Lista> leSubCategorias(QSqlDatabase tesouraria, qint64 categoria)
{
    ModBD::Lista l;
    QSqlQuery q(tesouraria);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT CodSCat, NomeSCat FROM scategs WHERE CodCat = ?"), {categoria}))
        return ModBD::falhaCompletaDe(q, tesouraria);
    while (q.next())
        l << ModBD::EntradaLista{textoParam(q.value(1)), q.value(0).toLongLong()};
    std::stable_sort(l.begin(), l.end(), ordenaPorTexto);
    return l;
}

// The code is compared as a double, so a fractional value such as 3.5 matches no entry. No match
// selects the first entry, so 0 does not prove that the code was found; -1 means only that the
// list is empty.
int indiceCategoria(const ModBD::Lista& lista, double codigo)
{
    for (int i = 0; i < lista.size(); ++i)
        if (double(lista[i].codigo) == codigo)
            return i;
    return lista.isEmpty() ? -1 : 0;
}

// The two document settings are replaced before the treasury switch and stay replaced if it fails.
// sBaseTesouraria changes only on success, so after a failure it still holds its previous value.
Resultado poeEmVigor(const Valores& v)
{
    ModMain::Contexto& c = ModMain::ctx();
    c.bExpPelmora = v.expPelmora;
    c.sPelmoraDir = v.pelmoraDir;
    const Resultado r = Empresas::trocaTesouraria(v.dstipo, v.dsbase);
    if (r)
        c.sBaseTesouraria = v.dsbase;
    return r;
}

} // namespace ParametrosGerais
