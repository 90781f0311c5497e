/*
 * Builds an ordinary article row from a typed composite code. criaArtigoDinamico reads the
 * settings, splits the code into base and segments, looks up each segment's option and inserts one
 * row, which leArtigoLinha then reads back. The failures found on the way return before that
 * insert, so they leave nothing written. A single query object serves all the steps, and is
 * finished before it is used for the next one.
 */
#include "data/documentos/ArtigosDinamicos.h"

#include "data/ResultadoBD.h"
#include "data/documentos/ConfiguracaoTipo.h"

#include <QList>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>

namespace Movimentos {

namespace {

// One slice of the typed code and the key of the option table it is looked up in.
struct Segmento {
    QString codigo;
    qint64 tabela = 0;
};

// The base article's columns the new article copies, in the order of the insert.
const char* const kColunasBase = "ART_NOME, ART_FAM, ART_FORN, ART_CODFOR, ART_UNI, ART_STKMIN, ART_STKREP, ART_LOCAL, "
                                 "ART_EQUIV1, ART_IVA_INC, ART_IVA_ISENCAO, ART_DES_ALTERA, ART_PRC1, ART_PRC2, "
                                 "ART_PRC3, ART_COMIS, ART_DESC1, ART_DESC2, ART_IVA, ART_PROD, ART_PRCF, ART_DESA, TipoA";

} // namespace

QString textoTabelaDinamicaInexistente()
{
    return QStringLiteral("Tabela dinâmica não existente!");
}

QString textoCodigoDinamicoInexistente()
{
    return QStringLiteral("Código dinâmico não existente!");
}

ResultadoDe<ArtigoComposto> criaArtigoDinamico(QSqlDatabase db, const QString& typed)
{
    ArtigoComposto r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT dynaon, dynasize FROM vrelprmstk"), {}))
        return ModBD::falhaDe(q, db);
    if (!q.next() || codigoDeCampo(q.value(0)) != 1)
        return r;
    // A negative size counts as 0, because left and mid read a negative length as the whole rest
    // of the text.
    const int tamanhoBase = int(qMax<qint64>(0, codigoDeCampo(q.value(1))));
    q.finish();

    const QString codigo = typed.trimmed().toUpper();
    const QString base = codigo.left(tamanhoBase);
    QString resto = codigo.mid(tamanhoBase);

    // The base article, its columns as stored.
    if (!ModBD::corre(q, QStringLiteral("SELECT %1 FROM vrelart WHERE ART_COD = ?").arg(QLatin1String(kColunasBase)), {base}))
        return ModBD::falhaDe(q, db);
    if (!q.next())
        return r;
    const QSqlRecord b = q.record();
    q.finish();

    // The segments, by position.
    QList<Segmento> segmentos;
    int total = 0;
    if (!ModBD::corre(q, QStringLiteral("SELECT codt, sizet FROM dynatoc ORDER BY ordemt"), {}))
        return ModBD::falhaDe(q, db);
    // Each segment takes its characters from the front of what is left: with a base size of 4 and
    // sizes 2 and 1, A10003G leaves "03G", cut into "03" and then "G". A short code gives empty
    // segments at the end.
    while (q.next()) {
        const int tamanho = int(qMax<qint64>(0, codigoDeCampo(q.value(1))));
        segmentos << Segmento{resto.left(tamanho), codigoDeCampo(q.value(0))};
        resto = resto.mid(tamanho);
        total += tamanho;
    }
    q.finish();
    // Characters beyond the last segment are in no slice, so without this test they would be
    // ignored in the look-ups yet stored in the new code.
    if (codigo.size() > tamanhoBase + total) {
        r.falha = FalhaDinamico::TabelaInexistente;
        return r;
    }

    // The options: names appended (an empty segment still adds its blank), prices summed.
    QString nome = textoDeCampo(b.value(0));
    double acrescimo = 0;
    for (const Segmento& s : segmentos) {
        if (!ModBD::corre(q, QStringLiteral("SELECT nome, preco FROM dynatab WHERE codtab = ? AND cod = ?"), {s.tabela, s.codigo}))
            return ModBD::falhaDe(q, db);
        QString opcao;
        if (q.next()) {
            opcao = textoDeCampo(q.value(0));
            acrescimo += valorNumerico(q.value(1));
        } else if (!s.codigo.isEmpty()) {
            // A partly typed segment is not empty: "0" for a table of 2 characters is looked up as
            // "0" and refused here unless such an option exists.
            r.falha = FalhaDinamico::CodigoInexistente;
            return r;
        }
        q.finish();
        nome += QLatin1Char(' ') + opcao;
    }

    auto txt = [&](int i) { return QVariant(textoDeCampo(b.value(i))); };
    auto num = [&](int i) { return QVariant(valorNumerico(b.value(i))); };
    auto inteiro = [&](int i) { return QVariant(qint64(std::llround(valorNumerico(b.value(i))))); };
    // The code comes first, then 23 values in the order of kColunasBase, which is also the order
    // of b's indexes. A column added there needs its value and its placeholder here. Indexes 12 to
    // 14 are the sale prices that take the options' sum.
    const QVariantList valores{codigo,      nome,        inteiro(1),  inteiro(2),  txt(3),
                               inteiro(4),  num(5),      num(6),      txt(7),      txt(8),
                               inteiro(9),  txt(10),     txt(11),     valorNumerico(b.value(12)) + acrescimo,
                               valorNumerico(b.value(13)) + acrescimo, valorNumerico(b.value(14)) + acrescimo,
                               num(15),     num(16),     num(17),     inteiro(18), txt(19),
                               num(20),     b.value(21), inteiro(22)};
    if (!ModBD::corre(q,
                      QStringLiteral("INSERT INTO vrelart (ART_COD, %1) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                     "?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
                          .arg(QLatin1String(kColunasBase)),
                      valores)) {
        // Another desk made the same code meanwhile: its article is the one wanted.
        const Resultado falha = ModBD::falhaDe(q, db);
        if (!falha.chaveDuplicada())
            return falha;
    }
    q.finish();

    // Read back by code, so that a row just inserted and one that already existed give the same
    // answer. If no article is found, falha keeps its initial NaoComposto.
    const ResultadoDe<std::optional<ArtigoLinha>> criado = leArtigoLinha(db, codigo);
    if (!criado)
        return Resultado(criado);
    if (*criado) {
        r.falha = FalhaDinamico::Nenhuma;
        r.artigo = *criado;
    }
    return r;
}

} // namespace Movimentos
