/*
 * Decides which exemption reason each line at 0 % is stored with, and words the refusal when there
 * is none. levaMotivo is the gate that both motivosDasLinhas and linhasSemMotivo go through: the
 * first returns one value per line, and the second reads that list by the same positions, so the
 * lines must not be reordered between the two calls. The positions it returns count from 0 and
 * become line numbers only in the text. Database failures are handed back to the caller in place
 * of a list.
 */
#include "data/regras/MotivoIsencao.h"

#include "base/Campos.h"
#include "data/ResultadoBD.h"

#include <QSqlQuery>

namespace Regras {

namespace {

// Article codes read by one statement, two bound values and one SELECT of a UNION each: well
// within the bound values and the compound SELECTs a statement may carry on every kind.
constexpr qsizetype kArtigosPorLeitura = 200;

} // namespace

ResultadoDe<QHash<qint64, QString>> leMotivosIsencao(QSqlDatabase db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT ISIVA_COD, ISIVA_TER FROM vrelisiva"), {}))
        return ModBD::falhaDe(q, db);
    QHash<qint64, QString> r;
    // The text is kept as stored; motivoDoCodigo trims it when it is looked up.
    while (q.next())
        r.insert(Campos::codigoDeCampo(q.value(0)), Campos::textoDeCampo(q.value(1)));
    return r;
}

QString motivoDoCodigo(const QHash<qint64, QString>& motivos, qint64 codigo)
{
    // Code 0 is answered before the lookup, so even a row with that code gives no reason.
    return codigo == 0 ? QString() : motivos.value(codigo).trimmed();
}

QString motivoDe(const QVariant& guardado)
{
    return Campos::textoDeCampo(guardado).trimmed();
}

QString motivoDasFichas(const QString& doTerceiro, const QString& doArtigo)
{
    // Only emptiness is tested, so both texts must arrive trimmed: one made of blanks would win
    // over the article's.
    return !doTerceiro.isEmpty() ? doTerceiro : doArtigo;
}

bool levaMotivo(const LinhaMotivo& l)
{
    return l.iva == 0 && (!l.artigo.isEmpty() || l.comValor);
}

ResultadoDe<QVariantList> motivosDasLinhas(QSqlDatabase db, const QString& tipoTer, qint64 codTer,
                                           const std::vector<LinhaMotivo>& linhas)
{
    // Works in two passes. The first fills in what the lines bring and notes which articles to ask
    // about; the second fills the gaps from the cards, once these are read.
    QVariantList r;
    r.reserve(qsizetype(linhas.size()));
    QStringList artigos;   // of the lines at 0 % that bring no reason
    bool procura = false;
    const auto dasFichas = [](const LinhaMotivo& l, const QString& trazido) { return levaMotivo(l) && trazido.isEmpty(); };
    for (const LinhaMotivo& l : linhas) {
        const QString trazido = levaMotivo(l) ? motivoDe(l.trazido) : QString();
        // An empty text that is not null is put in on purpose: a null string could be stored as
        // Null, which has another meaning in the column.
        r << (!levaMotivo(l) ? QVariant() : QVariant(trazido.isEmpty() ? QStringLiteral("") : trazido));
        if (dasFichas(l, trazido)) {
            procura = true;
            if (!l.artigo.isEmpty() && !artigos.contains(l.artigo))
                artigos << l.artigo;
        }
    }
    if (!procura)
        return r;

    const ResultadoDe<QHash<qint64, QString>> motivos = leMotivosIsencao(db);
    if (!motivos)
        return Resultado(motivos);
    // With no reasons in the table, no code on a card could give one, so the cards are not read
    // and the empty texts stand.
    if (motivos->isEmpty())
        return r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString doTerceiro;
    if (!ModBD::corre(q, QStringLiteral("SELECT IVATER FROM vrelter WHERE TIPOTER = ? AND CODTER = ?"), {tipoTer, codTer}))
        return ModBD::falhaDe(q, db);
    if (q.next())
        doTerceiro = motivoDoCodigo(*motivos, Campos::codigoDeCampo(q.value(0)));
    // Releases the finished read before the same query object runs the article statements.
    q.finish();
    // The third party's reason is every line's: the articles are not read. Each line's code is
    // matched to its article by the database, as every statement that joins a line to its
    // article matches them (MariaDB's collation ignores case, SQLite compares exactly): each
    // code asked comes back beside the article it found.
    QHash<QString, QString> dosArtigos;   // by the code as the line has it
    // Distinct codes are read in blocks: 450 of them take three statements, of 200, 200 and 50
    // codes, the last with 100 bound values.
    if (doTerceiro.isEmpty())
        for (qsizetype inicio = 0; inicio < artigos.size(); inicio += kArtigosPorLeitura) {
            const QStringList parte = artigos.mid(inicio, kArtigosPorLeitura);
            QStringList seleccoes;
            QVariantList valores;
            for (const QString& a : parte) {
                // The code goes in twice, once to be returned as the line wrote it and once to
                // find the article. A code without an article returns no row, and its lookup below
                // gives an empty text.
                seleccoes << QStringLiteral("SELECT ? AS CODIGO, ART_IVA_ISENCAO FROM vrelart WHERE ART_COD = ?");
                valores << a << a;
            }
            if (!ModBD::corre(q, seleccoes.join(QStringLiteral(" UNION ALL ")), valores))
                return ModBD::falhaDe(q, db);
            while (q.next())
                dosArtigos.insert(Campos::textoDeCampo(q.value(0)),
                                  motivoDoCodigo(*motivos, Campos::codigoDeCampo(q.value(1))));
            q.finish();
        }
    for (std::size_t i = 0; i < linhas.size(); ++i) {
        const LinhaMotivo& l = linhas[i];
        // The first pass left its result in r, so an empty text there marks a line still to fill.
        // A reason the line brought is not overwritten.
        if (!dasFichas(l, motivoDe(r.at(qsizetype(i)))))
            continue;
        const QString motivo = motivoDasFichas(doTerceiro, dosArtigos.value(l.artigo));
        if (!motivo.isEmpty())
            r[qsizetype(i)] = motivo;
    }
    return r;
}

bool descontoTotal(std::initializer_list<double> descontos)
{
    // Each discount is tested alone, not compounded: 60 and 50 give false, 100 gives true.
    for (const double d : descontos)
        if (d >= 100)
            return true;
    return false;
}

std::vector<std::size_t> linhasSemMotivo(const std::vector<LinhaMotivo>& linhas, const QVariantList& motivos)
{
    std::vector<std::size_t> r;
    // A line of an article with no value keeps its empty reason and is not refused. The size test
    // guards the read of motivos, so a line beyond the end of that list is not reported.
    for (std::size_t i = 0; i < linhas.size(); ++i)
        if (levaMotivo(linhas[i]) && linhas[i].comValor && !linhas[i].descontoTotal && i < std::size_t(motivos.size())
            && motivoDe(motivos.at(qsizetype(i))).isEmpty())
            r.push_back(i);
    return r;
}

QString textoLinhasSemMotivo(const std::vector<std::size_t>& linhas, const QString& documento)
{
    // Expects at least one position, since the plural form takes the last element. Position 1
    // gives "A linha 2"; 0, 2 and 4 give "As linhas 1, 3 e 5".
    QStringList n;
    for (std::size_t i : linhas)
        n << QString::number(i + 1);
    const QString quais = n.size() == 1 ? QString::fromUtf8("A linha %1").arg(n.constFirst())
                                        : QString::fromUtf8("As linhas %1 e %2")
                                              .arg(n.mid(0, n.size() - 1).join(QStringLiteral(", ")), n.constLast());
    const QString de = documento.isEmpty() ? QString() : QString::fromUtf8(" de ") + documento;
    return quais + de
         + (n.size() == 1 ? QString::fromUtf8(" está à taxa de IVA de 0% e não tem motivo de isenção: nem o artigo nem "
                                              "o terceiro indicam um.")
                          : QString::fromUtf8(" estão à taxa de IVA de 0% e não têm motivo de isenção: nem o artigo "
                                              "nem o terceiro indicam um."));
}

QString textoSemMotivo(const std::vector<std::size_t>& linhas)
{
    return textoLinhasSemMotivo(linhas)
         + QString::fromUtf8(" Escolha o motivo da isenção de cada linha (tabela \"Isenções de Iva\"), ou dê-lhe a "
                             "taxa de IVA que lhe cabe, e grave de novo.");
}

} // namespace Regras
