/*
 * Builds the SELECT statement of each search list from the list's own columns, so a column's index
 * is also its position in the result. The numbers in chave, colunaOrdem and desempates are such
 * indexes and rely on that match. Values are bound through "?" marks by position: whatever adds a
 * mark to the text must append its value to comando.valores in the same order.
 */
#include "data/dialogos/Pesquisa.h"

namespace Pesquisa {

namespace {

using Grelhas::Coluna;
using Grelhas::TipoColuna;

Coluna coluna(const char* nome, const QString& legenda, TipoColuna tipo = TipoColuna::Texto, const char* formato = "")
{
    Coluna c;
    c.nome = QString::fromLatin1(nome);
    c.legenda = legenda;
    c.tipo = tipo;
    c.formato = QString::fromLatin1(formato);
    return c;
}

// The names go into the statement as they stand, unquoted, in list order; adding, removing or
// moving a column in a list therefore changes the SELECT with it.
QString selecao(const QList<Coluna>& colunas)
{
    QStringList nomes;
    for (const Coluna& c : colunas)
        nomes << c.nome;
    return nomes.join(QStringLiteral(", "));
}

} // namespace

// Appends codUtil to valores at once, while the caller places the returned text; the caller must
// already have appended the values of every "?" that stands before this condition. "Doc > 0" also
// keeps Null out of the subquery, since one Null there would make NOT IN true for no row. With
// soma 1000, a barred Doc of 5 bars 1005 in colunaTipo.
QString condicaoTiposPermitidos(const QString& colunaTipo, qint16 codUtil, QVariantList& valores, int soma)
{
    valores << codUtil;
    const QString doc = soma == 0 ? QStringLiteral("Doc") : QStringLiteral("Doc + %1").arg(soma);
    return QStringLiteral("%1 NOT IN (SELECT %2 FROM vrelperm WHERE CodUtil = ? AND Doc > 0 AND Tabela = 0)")
        .arg(colunaTipo, doc);
}

Lista terceiros(const QString& tipo, Desactivados desactivados)
{
    Lista l;
    l.colunas = {coluna("TIPOTER", QStringLiteral("Tipo")),
                 coluna("CODTER", QStringLiteral("Código"), TipoColuna::Numero, "0"),
                 coluna("NOMETER", QStringLiteral("Nome")),
                 coluna("CONTACTOTER", QStringLiteral("Contacto")),
                 coluna("MORADA3TER", QStringLiteral("Localidade")),
                 coluna("TELEF1TER", QStringLiteral("Telefone 1")),
                 coluna("TELEXTER", QStringLiteral("Telemovel")),
                 coluna("CONTRTER", QStringLiteral("Contribuinte"))};
    QString sql = QStringLiteral("SELECT %1 FROM vrelter WHERE TIPOTER = ?").arg(selecao(l.colunas));
    l.comando.valores << tipo;
    if (desactivados == Desactivados::Activos)
        sql += QStringLiteral(" AND desactivado IS NULL");
    else if (desactivados == Desactivados::So)
        sql += QStringLiteral(" AND desactivado IS NOT NULL");
    l.comando.sql = sql;
    // The code alone serves as key because the statement holds a single TIPOTER.
    l.chave = {1};
    l.colunaOrdem = 2;
    return l;
}

Lista artigos(Desactivados desactivados)
{
    Lista l;
    l.colunas = {coluna("ART_COD", QStringLiteral("Código")),
                 coluna("ART_NOME", QStringLiteral("Nome")),
                 coluna("art_abrev", QStringLiteral("Abreviatura")),
                 coluna("ART_CODFOR", QStringLiteral("Cod. Produto")),
                 coluna("ART_LOCAL", QStringLiteral("Localização")),
                 coluna("ART_PRC1", QStringLiteral("P.V.P. 1"), TipoColuna::Numero, "#,##0.00##")};
    QString sql = QStringLiteral("SELECT %1 FROM vrelart").arg(selecao(l.colunas));
    // This is the statement's first condition, hence WHERE and not AND as in terceiros; nothing is
    // bound here.
    if (desactivados == Desactivados::Activos)
        sql += QStringLiteral(" WHERE ART_DESA IS NULL");
    else if (desactivados == Desactivados::So)
        sql += QStringLiteral(" WHERE ART_DESA IS NOT NULL");
    l.comando.sql = sql;
    l.chave = {0};
    l.colunaOrdem = 1;
    return l;
}

Lista documentos(std::optional<int> tipoDoc, const QDate& de, const QDate& ate, qint16 codUtil)
{
    Lista l;
    l.colunas = {coluna("DATA_DOC_S", QStringLiteral("Data"), TipoColuna::Data),
                 coluna("NRDOC_S", QStringLiteral("Número")),
                 coluna("TIPTER_S", QStringLiteral("Tipo Ter.")),
                 coluna("NRCLI_S", QStringLiteral("Cód. Ter."), TipoColuna::Numero, "0"),
                 coluna("NOME_CLIENTE_S", QStringLiteral("Nome")),
                 coluna("ARMAZEM_S", QStringLiteral("AS"), TipoColuna::Numero, "0"),
                 coluna("ARMAZEM_2", QStringLiteral("AE"), TipoColuna::Numero, "0"),
                 coluna("MARCA_S", QStringLiteral("Status"), TipoColuna::Numero, "0"),
                 coluna("CHAVE_CABECALHO", QStringLiteral("Chave"))};
    QString sql = QStringLiteral("SELECT %1 FROM vrelcabstk WHERE DATA_DOC_S >= ? AND DATA_DOC_S <= ?")
                      .arg(selecao(l.colunas));
    // Fills the two date marks; the type and then codUtil follow, the order in which their marks
    // appear in the text.
    l.comando.valores << de << ate;
    if (tipoDoc) {
        sql += QStringLiteral(" AND TIPO_DOC_S = ? AND ");
        // Must come before condicaoTiposPermitidos, which appends codUtil for the mark after this
        // one.
        l.comando.valores << *tipoDoc;
        sql += condicaoTiposPermitidos(QStringLiteral("TIPO_DOC_S"), codUtil, l.comando.valores);
    } else {
        // A condition that never holds keeps the statement valid, with the same columns and the
        // two dates bound, yet without rows.
        sql += QStringLiteral(" AND 1 = 0");
    }
    l.comando.sql = sql;
    // Index 8 is CHAVE_CABECALHO. A column inserted before it shifts this index and those in
    // desempates, where for instance sorting by TIPTER_S (2) goes on with 3, 1 and 0: code,
    // number, date.
    l.chave = {8};
    l.colunaOrdem = 0;
    // The order each heading gives, after its own column (the key, column 8, ends them all).
    l.desempates = {{0, {1, 2, 3}}, {1, {0, 2, 3}}, {2, {3, 1, 0}}, {3, {1, 0}},
                    {4, {1, 0}},    {5, {0, 1, 2, 3}}, {6, {0, 1, 2, 3}}, {7, {0, 1, 2, 3}}};
    return l;
}

} // namespace Pesquisa
