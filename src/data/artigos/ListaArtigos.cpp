/*
 * Builds the statement of the article list together with the settings the grid needs for each
 * column. lista keeps columns, filter modes, widths and selected fields in step, one entry each in
 * the same order, so a new column must be added to all four. familiaDeTexto supplies the optional
 * family that lista filters by.
 */
#include "data/DialectoInstrucoes.h"
#include "data/artigos/ListaArtigos.h"

#include <cmath>

namespace ListaArtigos {

using Grelhas::Coluna;
using Grelhas::ModoFiltro;
using Grelhas::TipoColuna;

// An empty result means either all families or an unusable text, and only valido tells them apart:
// "12.0" gives 12, "12.5" gives nothing with valido false. The bound of 1e15 keeps the number
// exact as a double and within qint64.
std::optional<qint64> familiaDeTexto(const QString& sFam, bool* valido)
{
    const QString t = sFam.trimmed();
    bool ok = true;
    std::optional<qint64> r;
    if (!t.isEmpty() && t != QLatin1String("0")) {
        const double v = t.toDouble(&ok);
        ok = ok && v == std::floor(v) && std::abs(v) < 1e15;
        if (ok)
            r = static_cast<qint64>(v);
    }
    if (valido)
        *valido = ok;
    return r;
}

Lista lista(Dialecto::TipoBD tipo, const QList<ColunasLista::ColunaLista>& colunas, std::optional<qint64> familia)
{
    Lista l;
    QStringList seleccao;
    auto oculta = [&](const char* nome, const char* campo, TipoColuna t) {
        Coluna c;
        c.nome = QString::fromLatin1(nome);
        c.legenda = c.nome;
        c.tipo = t;
        l.colunas << c;
        l.modos << ModoFiltro::Prefixo;
        l.larguras << 0;
        seleccao << QStringLiteral("%1 AS %2").arg(QString::fromLatin1(campo), c.nome);
    };
    oculta("CHAVE_ARTIGO", "ART_COD", TipoColuna::Texto);
    for (const ColunasLista::ColunaLista& col : colunas) {
        Coluna c;
        c.nome = col.campo;
        c.legenda = col.legenda.trimmed().isEmpty() ? col.campo : col.legenda;
        // The position is taken before the column is appended, so it is the index the column is
        // about to get.
        if (!ColunasLista::tipoDoEsquema(col.tabela, col.campo, c))
            l.tiposDaFonte << static_cast<int>(l.colunas.size());
        const QString campo = Dialecto::citaIdentificador(tipo, col.campo);
        seleccao << campo + QStringLiteral(" AS ") + campo;
        l.colunas << c;
        l.modos << (c.tipo == TipoColuna::Texto ? ModoFiltro::Contem : ModoFiltro::Prefixo);
        l.larguras << col.larguraTwips;
    }
    l.primeiraOculta = static_cast<int>(l.colunas.size());
    oculta("DESACTIVADO_ARTIGO", "ART_DESA", TipoColuna::Data);
    oculta("ORDEM_NOME", "ART_NOME", TipoColuna::Texto);
    // Points at the hidden name, then at the code in column 0: with three user columns
    // primeiraOculta is 4 and the key is {5, 0}.
    l.chave = {l.primeiraOculta + 1, 0};

    l.comando.sql = QStringLiteral("SELECT ") + seleccao.join(QStringLiteral(", ")) + QStringLiteral(" FROM vrelart");
    if (familia) {
        l.comando.sql += QStringLiteral(" WHERE ART_FAM = ?");
        l.comando.valores << *familia;
    }
    return l;
}

} // namespace ListaArtigos
