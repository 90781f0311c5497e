/*
 * Holds the rules that grid models share for texts and values: matching and ordering texts,
 * reading and writing check box values, and giving each column kind its text, alignment and header
 * answers. Both text functions go through the same folding, so a filter and a sort treat case and
 * accents alike. Nothing here keeps state between calls.
 */
#include "platform/grelhas/FonteLinhas.h"

#include "base/Dobra.h"

#include "platform/relatorios/Formato.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <array>
#include <string>

namespace Grelhas {

namespace {

using Dobra::marcaCombinante;

char32_t dobra(char32_t u)
{
    return Dobra::letra(u);
}

// The letters of a text, folded, combining accents left out.
std::u32string dobrado(QStringView texto)
{
    // The UTF-16 length is never below the number of code points, so one reservation holds the
    // whole result; toUcs4 joins surrogate pairs, so each letter is folded whole.
    std::u32string r;
    r.reserve(texto.size());
    for (const char32_t u : texto.toUcs4()) {
        if (!marcaCombinante(u))
            r.push_back(dobra(u));
    }
    return r;
}

bool numerico(const QVariant& v)
{
    // Bool is not among the numbers: valorMarcado tests it before asking here, and valorCaixa
    // answers a bool for it.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

bool correspondeFiltro(QStringView texto, QStringView filtro, ModoFiltro modo)
{
    // A filter that folds to nothing, such as a lone combining accent, passes every text just as
    // an empty one does.
    const std::u32string f = dobrado(filtro);
    if (f.empty())
        return true;
    const std::u32string t = dobrado(texto);
    // The size test comes first because std::equal reads f.size() letters of t.
    if (modo == ModoFiltro::Prefixo)
        return t.size() >= f.size() && std::equal(f.begin(), f.end(), t.begin());
    return t.find(f) != std::u32string::npos;
}

int comparaTextos(QStringView a, QStringView b)
{
    const std::u32string x = dobrado(a);
    const std::u32string y = dobrado(b);
    const int c = x.compare(y);
    if (c != 0)
        return c < 0 ? -1 : 1;
    // Texts equal once folded still get a fixed order from their plain text: "Álvaro" against
    // "alvaro" gives 1, as "Á" has the higher code.
    const int d = a.compare(b);
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

bool valorMarcado(const QVariant& valor)
{
    if (!valor.isValid() || valor.isNull())
        return false;
    if (valor.typeId() == QMetaType::Bool)
        return valor.toBool();
    if (numerico(valor))
        return valor.toDouble() != 0;
    const QString t = valor.toString().trimmed().toUpper();
    return t == QLatin1String("S") || t == QLatin1String("SIM") || t == QLatin1String("TRUE")
        || t == QLatin1String("-1") || t == QLatin1String("1") || t == QLatin1String("VERDADEIRO");
}

QVariant valorCaixa(bool marcada, const QVariant& anterior)
{
    // A null value that still carries a number type counts as a number, and the answer is an int
    // even where a double stood.
    if (numerico(anterior))
        return marcada ? 1 : 0;
    // Only "S" and "N" stay text: "Sim" reads as ticked in valorMarcado but is replaced by a bool.
    if (anterior.typeId() == QMetaType::QString) {
        const QString t = anterior.toString().trimmed().toUpper();
        if (t == QLatin1String("S") || t == QLatin1String("N"))
            return marcada ? QStringLiteral("S") : QStringLiteral("N");
    }
    return marcada;
}

QString textoValor(const QVariant& valor, const Coluna& coluna)
{
    switch (coluna.tipo) {
    case TipoColuna::Caixa:
        return {};
    case TipoColuna::Botao:
        return coluna.textoBotao.isEmpty() ? Relatorios::formata(valor, coluna.formato) : coluna.textoBotao;
    case TipoColuna::Data:
        return Relatorios::formata(valor, coluna.formato.isEmpty() ? QStringLiteral("dd-mm-yyyy") : coluna.formato);
    case TipoColuna::Numero:
        if (!numerico(valor) && !coluna.formato.isEmpty()) {
            // Numbers read as text (SQLite) still format as numbers.
            bool ok = false;
            const double d = valor.toString().toDouble(&ok);
            if (ok)
                return Relatorios::formata(d, coluna.formato);
        }
        return Relatorios::formata(valor, coluna.formato);
    case TipoColuna::Texto:
    case TipoColuna::Lista:
        break;
    }
    return Relatorios::formata(valor, coluna.formato);
}

Qt::Alignment alinhamento(const Coluna& coluna)
{
    switch (coluna.tipo) {
    case TipoColuna::Numero: return Qt::AlignRight | Qt::AlignVCenter;
    case TipoColuna::Caixa:
    case TipoColuna::Botao: return Qt::AlignCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

QVariant dadoCabecalho(const Coluna& coluna, int papel)
{
    switch (papel) {
    case Qt::DisplayRole: return coluna.legenda.isEmpty() ? coluna.nome : coluna.legenda;
    case PapelTipo: return static_cast<int>(coluna.tipo);
    case PapelValores: return coluna.valores;
    case PapelNome: return coluna.nome;
    case PapelFormato: return coluna.formato;
    case PapelTextoBotao: return coluna.textoBotao;
    case PapelIntervalo: return QVariantList{coluna.minimo, coluna.maximo};
    case PapelCasas: return coluna.casas;
    case Qt::InitialSortOrderRole: return static_cast<int>(Qt::AscendingOrder);   // the first click sorts up
    default: return {};
    }
}

} // namespace Grelhas
