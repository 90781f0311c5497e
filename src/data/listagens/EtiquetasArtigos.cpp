/*
 * Turns a choice of articles into one SELECT and joins it to a label layout, ready for a report
 * run. The lists of supplier types, families, groups, suppliers and layout files give the values
 * that a filter and a layout name are made of. relatorioEtiquetasArtigos then checks the layout,
 * loads it, has consultaEtiquetasArtigos write the statement and hands both over in one
 * preparation. Nothing is kept between calls: each function works from its arguments alone.
 */
#include "data/listagens/EtiquetasArtigos.h"

#include "data/ConsultaLayout.h"
#include "data/ResultadoBD.h"
#include "data/documentos/CMod.h"
#include "platform/relatorios/LayoutXml.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <algorithm>

namespace Listagens {

using namespace Relatorios;

namespace {

// Has no outer parentheses, so a mode that joins a further table wraps it as "(%1)" first. The
// left join keeps articles whose unit is not found.
const char* const kDeArtigos = "vrelart LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE";

QString deGrupos()
{
    // The supplier's columns come from the third parties of the supplier types only: a code
    // that a customer shares must not print the article's label twice.
    return QStringLiteral("(((vrelart LEFT JOIN vreluni ON vrelart.ART_UNI = vreluni.COD_UNIDADE) LEFT JOIN vrelter ON "
                          "vrelart.ART_FORN = vrelter.CODTER AND vrelter.TIPOTER IN (SELECT TIPOS_ABRV FROM vreltip "
                          "WHERE TIPOS_TIPO = 'F')) LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA) "
                          "LEFT JOIN vrelgrupos ON vrelfam.grupo = vrelgrupos.codgf");
}

// The conditions of a range on a column: each bound only when it holds something.
void intervalo(QStringList& condicoes, QVariantMap& p, const QString& coluna, const QVariant& de, const QVariant& ate)
{
    // A group code of 0 is a real bound, since its text is "0"; an absent optional arrives as an
    // invalid QVariant and is skipped.
    auto vazio = [](const QVariant& v) { return !v.isValid() || v.isNull() || v.toString().isEmpty(); };
    if (!vazio(de)) {
        // The placeholder names are fixed, so a statement can take one range only: a second call
        // would overwrite the values of the first.
        condicoes << coluna + QStringLiteral(" >= :de");
        p.insert(QStringLiteral("de"), de);
    }
    if (!vazio(ate)) {
        // Both ends are included, but a text bound is compared whole: up to "B" takes the name "B"
        // and leaves out "Banana".
        condicoes << coluna + QStringLiteral(" <= :ate");
        p.insert(QStringLiteral("ate"), ate);
    }
}

// The statement must select the code first and the text second; the item holds them the other way
// round.
std::vector<ItemEtiquetas> itens(QSqlDatabase db, const QString& sql, const QVariantList& valores)
{
    std::vector<ItemEtiquetas> r;
    QSqlQuery q(db);
    if (!ModBD::corre(q, sql, valores))
        return r;
    while (q.next())
        r.push_back({q.value(1).isNull() ? QString() : q.value(1).toString(), q.value(0)});
    return r;
}

} // namespace

Consulta consultaEtiquetasArtigos(const FiltroEtiquetasArtigos& f)
{
    QString de;
    QString ordem;
    QStringList condicoes;
    QVariantMap p;
    // Each mode must set both the tables and the order, as the statement is put together from them
    // without a further check. From code "A1" with no upper bound, the result ends in "WHERE
    // vrelart.ART_COD >= :de ORDER BY vrelart.ART_COD".
    switch (f.modo) {
    case ModoEtiquetas::Codigo:
        de = QLatin1String(kDeArtigos);
        intervalo(condicoes, p, QStringLiteral("vrelart.ART_COD"), f.de, f.ate);
        ordem = QStringLiteral("vrelart.ART_COD");
        break;
    case ModoEtiquetas::Nome:
        de = QLatin1String(kDeArtigos);
        intervalo(condicoes, p, QStringLiteral("vrelart.ART_NOME"), f.de, f.ate);
        ordem = QStringLiteral("vrelart.ART_NOME");
        break;
    case ModoEtiquetas::FamiliaCodigo:
    case ModoEtiquetas::FamiliaDescricao:
        de = QStringLiteral("(%1) LEFT JOIN vrelfam ON vrelart.ART_FAM = vrelfam.COD_FAMILIA").arg(QLatin1String(kDeArtigos));
        // Articles without a family are left out.
        condicoes << QStringLiteral("vrelfam.ART_FAMILIA IS NOT NULL");
        intervalo(condicoes, p, QStringLiteral("vrelfam.ART_FAMILIA"), f.de, f.ate);
        // Both family modes select the same rows; only the order inside a family differs.
        ordem = f.modo == ModoEtiquetas::FamiliaCodigo
            ? QStringLiteral("vrelfam.ART_FAMILIA, vrelart.ART_COD, vrelart.ART_NOME")
            : QStringLiteral("vrelfam.ART_FAMILIA, vrelart.ART_NOME, vrelart.ART_COD");
        break;
    case ModoEtiquetas::Fornecedor:
        de = QStringLiteral("(%1) LEFT JOIN vrelter ON vrelart.ART_FORN = vrelter.CODTER").arg(QLatin1String(kDeArtigos));
        // Tested after the left join, this also drops articles without a supplier, and it keeps
        // one type where third parties of several types share a code. Unlike a bound, it is added
        // even when the type is empty.
        condicoes << QStringLiteral("vrelter.TIPOTER = :tipo");
        p.insert(QStringLiteral("tipo"), f.tipoFornecedor);
        intervalo(condicoes, p, QStringLiteral("vrelter.NOMETER"), f.de, f.ate);
        ordem = QStringLiteral("vrelter.NOMETER, vrelart.ART_NOME");
        break;
    case ModoEtiquetas::GrupoCodigo:
        de = deGrupos();
        condicoes << QStringLiteral("vrelfam.grupo IS NOT NULL");
        intervalo(condicoes, p, QStringLiteral("vrelfam.grupo"), f.grupoDe ? QVariant(*f.grupoDe) : QVariant(),
                  f.grupoAte ? QVariant(*f.grupoAte) : QVariant());
        ordem = QStringLiteral("vrelfam.grupo, vrelart.ART_NOME");
        break;
    case ModoEtiquetas::GrupoDescricao:
        de = deGrupos();
        // A group without a name counts as an empty name, as the lists show it.
        condicoes << QStringLiteral("vrelgrupos.codgf IS NOT NULL");
        // A bare NULL would fail any comparison. As an empty text, an unnamed group is in a range
        // with only an upper bound "M" and out of one that starts at "A".
        intervalo(condicoes, p, QStringLiteral("COALESCE(vrelgrupos.nomegf, '')"), f.de, f.ate);
        ordem = QStringLiteral("vrelgrupos.nomegf, vrelart.ART_NOME");
        break;
    }
    QString sql = QStringLiteral("SELECT * FROM ") + de;
    // Only the code and name modes can get here without a condition; the others add one of their
    // own.
    if (!condicoes.isEmpty())
        sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + ordem;
    return {sql, p};
}

QStringList tiposFornecedor(QSqlDatabase db)
{
    QStringList r;
    QSqlQuery q(db);
    // The kind "F" is also what deGrupos takes for a supplier, so the two must change together.
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPOS_ABRV FROM vreltip WHERE TIPOS_TIPO = ?"), {QStringLiteral("F")}))
        return r;
    while (q.next())
        r << q.value(0).toString();
    return r;
}

std::vector<ItemEtiquetas> familiasEtiquetas(QSqlDatabase db)
{
    return itens(db, QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam"), {});
}

std::vector<ItemEtiquetas> gruposEtiquetas(QSqlDatabase db)
{
    return itens(db, QStringLiteral("SELECT codgf, nomegf FROM vrelgrupos"), {});
}

std::vector<ItemEtiquetas> fornecedoresEtiquetas(QSqlDatabase db, const QString& tipo)
{
    return itens(db, QStringLiteral("SELECT CODTER, NOMETER FROM vrelter WHERE TIPOTER = ?"), {tipo});
}

QStringList layoutsEtiquetas(const QString& pasta)
{
    // QDir takes an empty path as the working directory, whose files would otherwise be listed.
    if (pasta.isEmpty())
        return {};
    QDir d(pasta);
    d.setNameFilters({QStringLiteral("Etiq*.rpx")});
    d.setFilter(QDir::Files | QDir::Readable);
    // The system's wildcard takes the name in any case.
    QStringList r;
    const QStringList todos = QDir(pasta).entryList(QDir::Files | QDir::Readable);
    for (const QString& n : todos)
        if (n.startsWith(QLatin1String("etiq"), Qt::CaseInsensitive) && n.endsWith(QLatin1String(".rpx"), Qt::CaseInsensitive))
            r << n;
    QCollator c;
    c.setCaseSensitivity(Qt::CaseInsensitive);
    // The comparison must be strictly "less than", as std::sort requires; names the collator finds
    // equal come in no fixed order.
    std::sort(r.begin(), r.end(), [&c](const QString& a, const QString& b) { return c.compare(a, b) < 0; });
    return r;
}

ResultadoDe<PreparacaoRelatorio> relatorioEtiquetasArtigos(QSqlDatabase db, const QString& pastaLayouts,
                                                           const QString& layout, const FiltroEtiquetasArtigos& f,
                                                           const QString& tituloPrograma, const Movimentos::ValoresLayout& valores)
{
    if (layout.trimmed().isEmpty())
        return Resultado::recusada(QStringLiteral("Escolha o formato da etiqueta."));
    if (!db.isOpen())
        return Resultado::falha(QStringLiteral("A base de dados da empresa não está aberta."));
    const QString caminho = LayoutXml::caminhoLayout(pastaLayouts, layout);
    if (caminho.isEmpty() || !QFileInfo(caminho).isFile())
        return Resultado::recusada(QStringLiteral("O formato de etiqueta \"%1\" não existe.").arg(layout));
    QString erro;
    std::optional<Relatorio> r = LayoutXml::le(caminho, &erro);
    if (!r)
        return Resultado::falha(QStringLiteral("O formato de etiqueta \"%1\" não pode ser lido: %2").arg(layout, erro));
    // Set before the report is moved into the preparation below, after which r no longer holds it.
    r->nome = QStringLiteral("Etiquetas artigos - ") + tituloPrograma;
    const Listagens::Consulta c = consultaEtiquetasArtigos(f);
    PreparacaoRelatorio p;
    p.relatorio = std::move(*r);
    p.definicao = std::make_unique<FonteSql>(std::make_unique<ModBD::ConsultaLayout>(db), c.sql, c.parametros);
    // Kept under its own type until the values are set, then given to the preparation, which owns
    // it from there on.
    auto script = std::make_unique<Movimentos::CMod>();
    script->defineValores(valores);
    p.script = std::move(script);
    p.pastaImagens = pastaLayouts;
    return p;
}

} // namespace Listagens
