/*
 * Builds the statement and the column description of a grid of third parties, and separately works
 * out a row's colour and reads one e-mail address. The list is put together in a fixed order: two
 * hidden key columns, the user's columns, then a hidden name column. Every column goes into the
 * SELECT and into the parallel lists at the same position, so an index means the same thing in all
 * of them.
 */
#include "data/terceiros/ListaTerceiros.h"

#include "data/ConsultaGrelha.h"
#include "data/DialectoInstrucoes.h"
#include "data/ResultadoBD.h"
#include "data/dialogos/ColunasLista.h"

#include <QSqlQuery>

namespace Terceiros {

ListaTerceiros lista(Dialecto::TipoBD tipo, const QString& tipoTer, const QList<ColunasLista::ColunaLista>& colunas)
{
    ListaTerceiros l;
    QStringList seleccao;
    // Adds one hidden column to colunas, modos, larguras and seleccao in one go. Leaving one of
    // the four out would shift every later column against its data.
    auto fixa = [&](const char* nome, const QString& expr, Grelhas::TipoColuna t) {
        Grelhas::Coluna c;
        c.nome = QString::fromLatin1(nome);
        c.legenda = c.nome;
        c.tipo = t;
        if (t == Grelhas::TipoColuna::Numero)
            c.formato = QStringLiteral("0");
        l.colunas << c;
        l.modos << Grelhas::ModoFiltro::Prefixo;
        l.larguras << 0;
        seleccao << expr + QStringLiteral(" AS ") + c.nome;
    };
    // Names of their own: the user's set may hold TIPOTER and CODTER too, and the servers want
    // distinct names.
    fixa("LISTA_TIPOTER", QStringLiteral("vrelter.TIPOTER"), Grelhas::TipoColuna::Texto);
    // These two calls have to come first, since kColunaTipo and kColunaCodigo are the constants 0
    // and 1.
    fixa("LISTA_CODTER", QStringLiteral("vrelter.CODTER"), Grelhas::TipoColuna::Numero);

    for (const ColunasLista::ColunaLista& col : colunas) {
        const QString nome = Dialecto::citaIdentificador(tipo, col.campo);
        // Only vrelter and vrelpai are in the FROM, so a column of any table other than vrelpai is
        // read from vrelter.
        const QString tabela = col.tabela.compare(QLatin1String("vrelpai"), Qt::CaseInsensitive) == 0
                                 ? QStringLiteral("vrelpai")
                                 : QStringLiteral("vrelter");
        seleccao << tabela + QLatin1Char('.') + nome + QStringLiteral(" AS ") + nome;
        Grelhas::Coluna c;
        c.nome = col.campo;
        c.legenda = col.legenda.isEmpty() ? col.campo : col.legenda;
        // The size is taken before the column is appended, so it is the index the column is about
        // to get: 2 for the first user column.
        if (!ColunasLista::tipoDoEsquema(col.tabela, col.campo, c))
            l.tiposDaFonte << static_cast<int>(l.colunas.size());
        l.colunas << c;
        l.modos << (c.tipo == Grelhas::TipoColuna::Texto ? Grelhas::ModoFiltro::Contem : Grelhas::ModoFiltro::Prefixo);
        l.larguras << col.larguraTwips;
    }
    // Also taken before the append: with three user columns the hidden name lands at 5, and the
    // key becomes {5, 1}.
    l.primeiraOculta = static_cast<int>(l.colunas.size());
    fixa("ORDEM_NOME", QStringLiteral("vrelter.NOMETER"), Grelhas::TipoColuna::Texto);
    l.chave = {l.primeiraOculta, kColunaCodigo};

    // The LEFT JOIN keeps third parties whose country code has no row in vrelpai; their country
    // columns come back null.
    l.comando.sql = QStringLiteral("SELECT ") + seleccao.join(QStringLiteral(", "))
                  + QStringLiteral(" FROM vrelter LEFT JOIN vrelpai ON vrelter.CODPAISTER = vrelpai.PAISES_COD"
                                   " WHERE vrelter.TIPOTER = ?");
    l.comando.valores << tipoTer;
    return l;
}

std::optional<QColor> corLinha(const QVariant& bloq, const QVariant& cor)
{
    if (!bloq.isNull() && bloq.isValid()) {
        bool ok = false;
        const double b = bloq.toDouble(&ok);
        // A value that doesn't convert to a number, such as the text "true", is judged by toBool
        // instead.
        const bool bloqueado = ok ? b != 0 : bloq.toBool();
        if (bloqueado)
            return QColor(255, 0, 0);
    }
    const QString texto = cor.isNull() ? QString() : cor.toString().trimmed();
    if (texto.isEmpty())
        return std::nullopt;
    const QStringList partes = texto.split(QLatin1Char(';'));
    // Parts after the third are ignored, so "255;128;0;9" still gives 255, 128, 0.
    if (partes.size() < 3)
        return std::nullopt;
    int rgb[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const double v = partes.at(i).trimmed().toDouble(&ok);
        // One bad part rejects the whole colour rather than being clamped. Decimals pass and are
        // cut off below: "127.9" gives 127.
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        rgb[i] = static_cast<int>(v);
    }
    return QColor(rgb[0], rgb[1], rgb[2]);
}

ResultadoDe<QString> emailTerceiro(QSqlDatabase db, const QString& tipo, int codigo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TerEmail FROM vrelter WHERE CODTER = ? AND TIPOTER = ?"), {codigo, tipo}))
        return ModBD::falhaDe(q, db);
    // Stays empty when no row comes; a null address also reads as empty text. Should several rows
    // come, the last one wins.
    QString r;
    while (q.next())
        r = q.value(0).toString();
    return r;
}

} // namespace Terceiros
