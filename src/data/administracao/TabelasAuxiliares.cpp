/*
 * Describes the auxiliary tables as data and runs one generic read, insert, update and delete over
 * all of them. constroiTabelas lists each table's columns, captions and sortable columns, and tab
 * takes the key from Esquema; callers then name a table by its position in that list. le returns
 * rows of cells followed by key values, and altera and elimina take such keys to find the rows.
 * Typed values pass through valoresGravados before any SQL runs, so a refused cell writes nothing.
 * The currency table vrelmoe is the special case: saving a row also keeps its rate by date in
 * vrelcamb, in the same transaction.
 */
#include "data/administracao/TabelasAuxiliares.h"

#include "data/DialectoExecucao.h"
#include "data/DialectoInstrucoes.h"
#include "data/Esquema.h"
#include "data/ResultadoBD.h"
#include "data/Validacao.h"
#include "data/administracao/TabelasDinamicas.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <optional>

namespace TabelasAuxiliares {

namespace {

using M = Mostra;
using L = Lista;

Coluna col(const char* campo, const char* legenda, int maximo = 0, Mostra m = M::Texto, Lista l = L::Nenhuma)
{
    // A column given a list is shown as a list whatever display kind was passed, so the two
    // settings cannot disagree.
    return Coluna{QString::fromLatin1(campo), QString::fromUtf8(legenda), maximo, l == L::Nenhuma ? m : M::Lista, l};
}

Tabela tab(const char* separador, const char* titulo, const char* nome, QList<Coluna> colunas, QStringList ordens,
           bool minusculas = false)
{
    Tabela t{QString::fromUtf8(separador), QString::fromUtf8(titulo), QString::fromLatin1(nome), std::move(colunas),
             std::move(ordens), minusculas, {}};
    // Orders are matched to columns by position, and an empty one means the column cannot be
    // sorted. Familias has four columns and three orders, so the fourth, pic, gets an empty order
    // here.
    while (t.ordens.size() < t.colunas.size())
        t.ordens << QString();
    // A table that Esquema does not know keeps an empty key.
    if (const Esquema::Tabela* e = Esquema::tabela(t.nome))
        t.chave = e->chave;
    return t;
}

// The first two columns of a tab, code and name, are its orders.
QStringList codigoNome(const QList<Coluna>& c) { return {c.at(0).campo, c.at(1).campo}; }

// The order of the entries is part of the contract: the index that tabela, le, insere, altera and
// elimina receive is the position in this list, so an entry put in the middle shifts the index of
// those after it.
QList<Tabela> constroiTabelas()
{
    QList<Tabela> r;
    auto simples = [&](const char* s, const char* t, const char* n, QList<Coluna> c, bool minusculas = false) {
        // The two order columns are copied out before c is moved into tab; after the move c may no
        // longer be read. The list needs at least two columns, and those after the second are not
        // sortable.
        const QStringList o = codigoNome(c);
        r << tab(s, t, n, std::move(c), o, minusculas);
    };
    simples("Armazéns", "Armazéns", "vrelarm", {col("ARZ_COD", "Código", 4), col("ARZ_NOME", "Armazém", 40)});
    simples("Bancos", "Bancos", "vrelban", {col("BANCOS_COD", "Código", 4), col("BANCOS_TER", "Banco", 255)});
    simples("Códigos postais", "Códigos postais", "vrelcpl",
            {col("CPL_COD", "Código", 8), col("CPL_LOCAL", "Localidade", 255)});
    simples("Condições de pagamento", "Condições de pagamento", "vrelcond",
            {col("CONDE_COD", "Código", 8), col("CONDE_TER", "Descrição", 255), col("CONDE_DIA", "NºDias", 3, M::Numero)});
    r << tab("Documentos de contas correntes", "Documentos contas correntes", "vreldoccco",
             {col("DESCR_COD", "Código", 4, M::Numero), col("DESCR_ABRV", "Abrev.", 255), col("DESCR_NOME", "Nome", 255),
              col("DESCR_MR", "Mapa Rec.", 1, M::Lista, L::MapaRecibos)},
             {"DESCR_COD", "DESCR_ABRV", "DESCR_NOME", "DESCR_MR"});
    r << tab("Escalões de desconto", "Escalões descontos", "vrelesc",
             {col("ESC_COD", "Código", 8), col("ESC_TIPO", "Tipo", 0, M::Lista, L::TipoEscalao),
              col("ESC_PERC", "Valor/Percentagem", 0, M::Numero)},
             {"ESC_COD", "ESC_TIPO", "ESC_PERC"});
    r << tab("Familias", "Familias", "vrelfam",
             {col("COD_FAMILIA", "Código", 8), col("ART_FAMILIA", "Descrição", 255), col("grupo", "Grupo", 0, M::Lista, L::Grupos),
              col("pic", "Imagem")},
             {"COD_FAMILIA", "ART_FAMILIA", "grupo"});
    simples("Grupos de familias", "Grupos de familias", "vrelgrupos",
            {col("codgf", "Código", 8), col("nomegf", "Descrição", 255), col("pic", "Imagem")});
    r << tab("Familias de contabilidade", "Familias contabilidade", "vrelfpc",
             {col("FPC_COD", "Familia", 0, M::Lista, L::Familias), col("FPC_CONTA", "Conta"), col("FPC_DEVOL", "Devolução"),
              col("FPC_DESCO", "Desconto"), col("FPC_CCusto", "C. Custo")},
             {"FPC_COD", "FPC_CONTA", "FPC_DEVOL", "FPC_DESCO", "FPC_CCusto"});
    simples("Isenções de Iva", "Isenções de Iva", "vrelisiva",
            {col("ISIVA_COD", "Código", 0, M::Numero), col("ISIVA_TER", "Isenção")}, true);
    simples("Cobranças", "Cobranças", "vrelcob", {col("COBRE_COD", "Código", 2), col("COBRE_TER", "Meio", 20)});
    simples("Transportes", "Transportes", "vrelexp",
            {col("EXPEDS_COD", "Cód.", 2, M::Numero), col("EXPEDS_TER", "Meio de expedição", 20)});
    // guardaPorData recognises this table by its name, and guardaCambioDaData finds the code, rate
    // and date by these column names. A name changed only here would stop the rate by date from
    // being kept.
    r << tab("Moedas", "Moedas", "vrelmoe",
             {col("MOEDAS_COD", "Código"), col("MOEDAS_TER", "Nome"), col("MOEDAS_CAMB", "Cambio", 0, M::Numero),
              col("MOEDAS_DATA", "Data", 0, M::Data), col("MOEDAS_ARRD", "Decimais", 0, M::Numero)},
             {"MOEDAS_COD", "MOEDAS_TER"});
    r << tab("Paises", "Paises", "vrelpai",
             {col("PAISES_COD", "Código", 0, M::Numero), col("PAISES_TER", "Nome"),
              col("PAISES_ABR", "Abreviatura", 0, M::Lista, L::Paises)},
             {"PAISES_COD", "PAISES_TER", "PAISES_ABR"}, true);
    simples("Taxas de Iva", "Taxas de Iva", "vreliva",
            {col("COD_IVA", "Código"), col("TAX_IVA", "Taxa de I.V.A.", 0, M::Numero), col("Tipo", "Tipo", 0, M::Lista, L::TipoIva),
             col("Regiao", "Pais/Região", 0, M::Lista, L::Regiao), col("Codigo", "Código", 0, M::Lista, L::CodigoIva),
             col("Descr", "Descrição"), col("DataExp", "Data expiração", 0, M::Data), col("Valor", "Valor", 0, M::Numero)});
    simples("Tipos de contactos", "Tipos de contactos", "vreltip",
            {col("TIPOS_ABRV", "Código"), col("TIPOS_NOME", "Descrição"), col("TIPOS_MOV", "ContaMovs", 0, M::Numero),
             col("TIPOS_FICHA", "ContaFichas", 0, M::Numero), col("TIPOS_TIPO", "Tipo", 0, M::Lista, L::TipoContacto),
             col("TIPOS_POC", "Conta POC")});
    r << tab("Unidades/Composições", "Unidades / Composições", "vreluni",
             {col("COD_UNIDADE", "Código", 0, M::Numero), col("ART_UNIDADE", "Unidade/Composição"),
              col("UNI_UNIDADE", "N.º Unidades", 0, M::Montante)},
             {"COD_UNIDADE", "ART_UNIDADE", "UNI_UNIDADE"}, true);
    r << tab("Vendedores", "Vendedores", "vrelvend",
             {col("VENDE_COD", "Código", 0, M::Numero), col("VENDE_TER", "Vendedor"), col("VENDE_COM", "Comissão %", 0, M::Montante)},
             {"VENDE_COD", "VENDE_TER", "VENDE_COM"}, true);
    simples("Zonas", "Zonas", "vrelzon", {col("ZONAS_COD", "Código", 4, M::Numero), col("ZONAS_TER", "Zona", 255)}, true);
    // The three cells each hold a currency picked from vrelmoe. The only order is the record
    // column, and it stands under the first column.
    r << tab("Moedas", "Moedas", "vrelmda",
             {col("EURO_ACT", "Moeda actual", 0, M::Lista, L::Moedas), col("EURO_MDA", "Moeda Euro", 0, M::Lista, L::Moedas),
              col("EURO_ESC", "Moeda Escudo", 0, M::Lista, L::Moedas)},
             {Esquema::kColunaRegisto});
    return r;
}

const QList<Tabela>& todas()
{
    // Built on the first call and then kept for the life of the program, so the references that
    // tabela hands out stay valid.
    static const QList<Tabela> t = constroiTabelas();
    return t;
}

// The country codes of the list, in the order of the English short names, then the unknown one
// and the empty one.
const char* const kPaises[] = {
    "AF", "AX", "AL", "DZ", "AS", "AD", "AO", "AI", "AQ", "AG", "AR", "AM", "AW", "AU", "AT", "AZ", "BS", "BH", "BD", "BB",
    "BY", "BE", "BZ", "BJ", "BM", "BT", "BO", "BA", "BW", "BV", "BR", "IO", "BN", "BG", "BF", "BI", "KH", "CM", "CA", "CV",
    "KY", "CF", "TD", "CL", "CN", "CX", "CC", "CO", "KM", "CG", "CD", "CK", "CR", "CI", "HR", "CU", "CY", "CZ", "DK", "DJ",
    "DM", "DO", "EC", "EG", "SV", "GQ", "ER", "EE", "ET", "FK", "FO", "FJ", "FI", "FR", "GF", "PF", "TF", "GA", "GM", "GE",
    "DE", "GH", "GI", "GR", "GL", "GD", "GP", "GU", "GT", "GG", "GN", "GW", "GY", "HT", "HM", "VA", "HN", "HK", "HU", "IS",
    "IN", "ID", "IR", "IQ", "IE", "IM", "IL", "IT", "JM", "JP", "JE", "JO", "KZ", "KE", "KI", "KP", "KR", "KW", "KG", "LA",
    "LV", "LB", "LS", "LR", "LY", "LI", "LT", "LU", "MO", "MK", "MG", "MW", "MY", "MV", "ML", "MT", "MH", "MQ", "MR", "MU",
    "YT", "MX", "FM", "MD", "MC", "MN", "ME", "MS", "MA", "MZ", "MM", "NA", "NR", "NP", "NL", "AN", "NC", "NZ", "NI", "NE",
    "NG", "NU", "NF", "MP", "NO", "OM", "PK", "PW", "PS", "PA", "PG", "PY", "PE", "PH", "PN", "PL", "PT", "PR", "QA", "RE",
    "RO", "RU", "RW", "BL", "SH", "KN", "LC", "MF", "PM", "VC", "WS", "SM", "ST", "SA", "SN", "RS", "SC", "SL", "SG", "SK",
    "SI", "SB", "SO", "ZA", "GS", "ES", "LK", "SD", "SR", "SJ", "SZ", "SE", "CH", "SY", "TW", "TJ", "TZ", "TH", "TL", "TG",
    "TK", "TO", "TT", "TN", "TR", "TM", "TC", "TV", "UG", "UA", "AE", "GB", "US", "UM", "UY", "UZ", "VU", "VE", "VN", "VG",
    "VI", "WF", "EH", "YE", "ZM", "ZW"};

QList<Entrada> pares(std::initializer_list<std::pair<const char*, const char*>> l)
{
    QList<Entrada> r;
    // The stored codes are plain ASCII, while the captions carry accents, such as "Intermédia",
    // and so are read as UTF-8.
    for (const auto& [v, t] : l)
        r << Entrada{QString::fromLatin1(v), QString::fromUtf8(t)};
    return r;
}

// A typed number: a decimal point or comma; with both, the points group thousands.
std::optional<double> numeroDeTexto(const QString& s) { return TabelasDinamicas::precoDeTexto(s); }

Resultado recusaValor(const Coluna& c, const QString& texto)
{
    // Both texts go into one arg call, which fills the places in a single pass: a typed text that
    // itself contains "%2" is shown as typed and is not replaced by the caption.
    return Resultado::recusada(QString::fromUtf8("O valor \"%1\" não serve para a coluna \"%2\".").arg(texto, c.legenda));
}

// The value bound for a cell of a column: an empty cell stores no value; numbers and dates by
// the field's kind; a text as typed.
ResultadoDe<QVariant> valorGravado(const Tabela& t, const Coluna& c, const QVariant& v)
{
    const Esquema::Tabela* e = Esquema::tabela(t.nome);
    const Esquema::Campo* campo = e ? e->campo(c.campo) : nullptr;
    // A field that Esquema does not describe is treated as text.
    const Dialecto::TipoCampo tipo = campo ? campo->tipo : Dialecto::TipoCampo::Texto;
    // Tested before the conversions, so that clearing a number or date cell stores null and is not
    // refused as a bad number or date.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty()))
        return QVariant();
    const QString texto = v.toString();
    using T = Dialecto::TipoCampo;
    switch (tipo) {
    case T::Pequeno:
    case T::Inteiro:
    case T::Longo:
    case T::AutoNumero: {
        const std::optional<double> d = v.typeId() == QMetaType::QString ? numeroDeTexto(texto) : std::optional(v.toDouble());
        // Whole numbers only: "1,5" reads as 1.5, whose floor is 1, and is refused, while "12,0"
        // passes as 12. The limit of 9.0e15 lies below 2^53 (about 9.007e15), up to which a double
        // holds every whole number exactly, so the cast to qint64 loses nothing. Small and normal
        // integers have narrower limits, the same on both sides of zero: 32767 and 2147483647.
        if (!d || *d != std::floor(*d) || std::fabs(*d) > 9.0e15
            || (tipo == T::Pequeno && std::fabs(*d) > 32767) || (tipo == T::Inteiro && std::fabs(*d) > 2147483647.0))
            return Resultado(recusaValor(c, texto));
        return QVariant(static_cast<qint64>(*d));
    }
    case T::Numero:
    case T::Duplo: {
        const std::optional<double> d = v.typeId() == QMetaType::QString ? numeroDeTexto(texto) : std::optional(v.toDouble());
        if (!d)
            return Resultado(recusaValor(c, texto));
        return QVariant(*d);
    }
    case T::Data:
    case T::DataHora: {
        // A value that is already a date skips the parsing; a time of day is dropped, for
        // date-and-time fields too.
        if (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime)
            return QVariant(v.toDate());
        // The day-first form is tried first, then the first ten characters as an ISO date:
        // "05-03-2024" and "2024-03-05 10:20" both give 5 March 2024.
        QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd-MM-yyyy"));
        if (!d.isValid())
            d = QDate::fromString(texto.trimmed().left(10), Qt::ISODate);
        if (!d.isValid())
            return Resultado(recusaValor(c, texto));
        return QVariant(d);
    }
    default:
        break;
    }
    // Reached by the kinds with no case above. The length is checked here so that an overlong text
    // is refused under the column's caption before the database sees it.
    if (Resultado r = Validacao::tamanho(t.nome, c.campo, c.legenda, texto); !r)
        return Resultado(r);
    return QVariant(texto);
}

ResultadoDe<QVariantList> valoresGravados(const Tabela& t, const QVariantList& valores)
{
    QVariantList r;
    for (int i = 0; i < t.colunas.size(); ++i) {
        // Values are matched to columns by position. A list shorter than the columns yields null
        // for the missing cells, and the first cell refused ends the conversion with its message.
        ResultadoDe<QVariant> v = valorGravado(t, t.colunas.at(i), valores.value(i));
        if (!v)
            return Resultado(v);
        r << *v;
    }
    return r;
}

QString condicaoChave(const Tabela& t)
{
    QStringList c;
    // The placeholders follow the order of t.chave, so a key bound to them must have its values in
    // that order, as chaveDe builds them.
    for (const QString& k : t.chave)
        c << k + QStringLiteral(" = ?");
    return c.join(QStringLiteral(" AND "));
}

// The key of a row from its stored values (the key columns are among the table's columns, but
// for the tables keyed by the row number).
QVariantList chaveDe(const Tabela& t, const QVariantList& valores)
{
    QVariantList r;
    // The outer loop runs over the key, so the result has the key's order and not the columns'. A
    // key column that is not among the table's columns adds nothing, which makes the result
    // shorter than the key.
    for (const QString& k : t.chave)
        for (int i = 0; i < t.colunas.size(); ++i)
            if (t.colunas.at(i).campo.compare(k, Qt::CaseInsensitive) == 0)
                r << valores.value(i);
    return r;
}

// Only the count matters: chaveDe runs on a list of nulls, and its result is as long as the key
// when each key column is also a shown column.
bool chaveNasColunas(const Tabela& t) { return chaveDe(t, QVariantList(t.colunas.size())).size() == t.chave.size(); }

// A write the database refused: a key that another row holds is said in the user's words, as
// the other refusals of the tables are, naming the key's columns and the values typed; any
// other failure is the database's.
Resultado falhaEscrita(const Tabela& t, const QSqlQuery& q, const QSqlDatabase& db, const QVariantList& valores)
{
    Resultado r = ModBD::falhaDe(q, db);
    // Only a duplicate key is reworded; the other failures keep the result built from the
    // database's error.
    if (!r.chaveDuplicada())
        return r;
    QStringList partes;
    // With a key on a column captioned "Código" and the value 12, the part reads: Código "12". A
    // key of several columns gives several parts, joined by commas.
    for (const QString& k : t.chave)
        for (int i = 0; i < t.colunas.size(); ++i)
            if (t.colunas.at(i).campo.compare(k, Qt::CaseInsensitive) == 0)
                partes << QStringLiteral("%1 \"%2\"").arg(t.colunas.at(i).legenda, valores.value(i).toString());
    // No parts are found when the key lies outside the shown columns; the message then speaks of
    // "esta chave".
    const QString chave = partes.isEmpty() ? QStringLiteral("esta chave") : partes.join(QStringLiteral(", "));
    return Resultado::recusada(
        QString::fromUtf8("Já existe um registo com %1 na tabela \"%2\".\rEste registo não foi gravado.").arg(chave, t.separador));
}

// A currency's rate saved with its date ("Data") is that date's rate (Esquema::kCambioDaData),
// kept as the currency's rate of that day in the same transaction: the rates an import judges a
// document of an earlier day by, once the table holds today's. A rate or date left empty keeps
// nothing.
bool guardaPorData(const Tabela& t) { return t.nome == QLatin1String("vrelmoe"); }

Resultado guardaCambioDaData(QSqlDatabase db, const Tabela& t, const QVariantList& v)
{
    // insere and altera call this for every table; for those other than vrelmoe it succeeds
    // without touching the database.
    if (!guardaPorData(t))
        return {};
    QVariant codigo, cambio, data;
    for (int i = 0; i < t.colunas.size(); ++i) {
        const QString& c = t.colunas.at(i).campo;
        if (c == QLatin1String("MOEDAS_COD"))
            codigo = v.value(i);
        else if (c == QLatin1String("MOEDAS_CAMB"))
            cambio = v.value(i);
        else if (c == QLatin1String("MOEDAS_DATA"))
            data = v.value(i);
    }
    // A null date converts to an invalid QDate, so this one test covers all three empty cells. The
    // currency's own row is still saved.
    if (codigo.isNull() || cambio.isNull() || !data.toDate().isValid())
        return {};
    QSqlQuery q(db);
    if (!ModBD::corre(q,
                      Dialecto::upsert(Dialecto::tipoDe(db), QStringLiteral("vrelcamb"),
                                       {QStringLiteral("CAMBIO_COD"), QStringLiteral("CAMBIO_DATA"), QString::fromLatin1(Esquema::kCambioDaData)},
                                       {QStringLiteral("CAMBIO_COD"), QStringLiteral("CAMBIO_DATA")}),
                      {codigo, data, cambio}))
        return ModBD::falhaDe(q, db);
    return {};
}

} // namespace

// An index outside the list is brought to the nearest end: -1 gives the first table, and one past
// the end gives the last.
const Tabela& tabela(int indice) { return todas().at(std::clamp(indice, 0, static_cast<int>(todas().size()) - 1)); }

bool ordenavel(int indice, int coluna)
{
    const Tabela& t = tabela(indice);
    return coluna >= 0 && coluna < t.ordens.size() && !t.ordens.at(coluna).isEmpty();
}

QString instrucao(int indice, int coluna)
{
    // The empty result tells le that the column has no order of its own, and le then falls back to
    // the first column's.
    if (!ordenavel(indice, coluna))
        return {};
    const Tabela& t = tabela(indice);
    // SQL takes no bound parameter for a table or column name, so the names are joined into the
    // text; both come from the list in constroiTabelas. ordemMinusculas changes only the letter
    // case of the keywords.
    return QStringLiteral("SELECT * FROM ") + t.nome
        + (t.ordemMinusculas ? QStringLiteral(" order by ") : QStringLiteral(" ORDER BY ")) + t.ordens.at(coluna);
}

QList<Entrada> entradasFixas(Lista lista)
{
    switch (lista) {
    case L::MapaRecibos: return pares({{"N", "Não"}, {"S", "Sim"}});
    case L::TipoEscalao: return pares({{"P", "Percentagem"}, {"V", "Valor"}});
    case L::TipoContacto: return pares({{"C", "Cliente"}, {"F", "Fornecedor"}, {"O", "Outros"}});
    case L::TipoIva: return pares({{"IVA", "IVA"}, {"IS", "IS"}});
    case L::Regiao: return pares({{"PT", "PT"}, {"PT-AC", "PT-AC"}, {"PT-MA", "PT-MA"}});
    case L::CodigoIva:
        return pares({{"RED", "Reduzida"}, {"INT", "Intermédia"}, {"NOR", "Normal"}, {"ISE", "Isenta"}, {"OUT", "Outras"}});
    case L::Paises: {
        QList<Entrada> r;
        for (const char* p : kPaises)
            r << Entrada{QString::fromLatin1(p), QString::fromLatin1(p)};
        r << Entrada{QStringLiteral("Desconhecido"), QStringLiteral("Desconhecido")} << Entrada{QString(""), QString("")};
        return r;
    }
    // The lists that come from a table end here with no entries; entradas is the call that fills
    // them.
    default: return {};
    }
}

ResultadoDe<QList<Entrada>> entradas(QSqlDatabase db, Lista lista)
{
    QString sql;
    switch (lista) {
    case L::Grupos: sql = QStringLiteral("SELECT codgf, nomegf FROM vrelgrupos ORDER BY nomegf"); break;
    case L::Familias: sql = QStringLiteral("SELECT COD_FAMILIA, ART_FAMILIA FROM vrelfam ORDER BY ART_FAMILIA"); break;
    case L::Moedas: sql = QStringLiteral("SELECT MOEDAS_COD, MOEDAS_TER FROM vrelmoe ORDER BY MOEDAS_TER"); break;
    // A fixed list is answered without a query, so one call serves both kinds of list.
    default: return entradasFixas(lista);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, {}))
        return ModBD::falhaDe(q, db);
    // The first entry, with code 0 and no text, stands for no choice and comes before the rows
    // read. A null code in a row stays null and is not turned into that 0.
    QList<Entrada> r{Entrada{qint64(0), QString()}};
    while (q.next())
        r << Entrada{q.value(0).isNull() ? QVariant() : QVariant(q.value(0).toLongLong()),
                     q.value(1).isNull() ? QString() : q.value(1).toString()};
    return r;
}

ResultadoDe<std::vector<QVariantList>> le(QSqlDatabase db, int indice, int colunaOrdem, qint64 inicio, int quantidade)
{
    const Tabela& t = tabela(indice);
    QString sql = instrucao(indice, colunaOrdem);
    if (sql.isEmpty())
        sql = instrucao(indice, 0);
    // The key after the column keeps rows of equal values in one order from chunk to chunk.
    if (!t.chave.contains(t.ordens.value(colunaOrdem), Qt::CaseInsensitive))
        sql += QStringLiteral(", ") + t.chave.join(QStringLiteral(", "));
    QVariantList valores;
    // A quantity of zero or less still asks for one row. The values that belong to the block's
    // text are gathered in valores and bound when the query runs.
    sql += QLatin1Char(' ') + Dialecto::blocoLinhas(Dialecto::tipoDe(db), inicio, std::max(quantidade, 1), true, valores);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, sql, valores))
        return ModBD::falhaDe(q, db);
    std::vector<QVariantList> r;
    const QSqlRecord reg = q.record();
    // SELECT * gives the columns in the table's own order, so each is looked up by name, once for
    // all rows. A column the table lacks has position -1 and gives a null cell, which keeps the
    // later cells in place.
    QList<int> posicoes;
    for (const Coluna& c : t.colunas)
        posicoes << reg.indexOf(c.campo);
    // The key values follow the cells in each row, even when a key column is also shown. With two
    // columns and a one-column key, cells 0 and 1 are shown and the key is at 2; the part from
    // t.colunas.size() on is what altera and elimina expect as the key.
    for (const QString& k : t.chave)
        posicoes << reg.indexOf(k);
    while (q.next()) {
        QVariantList l;
        for (int p : posicoes)
            l << (p < 0 ? QVariant() : q.value(p));
        r.push_back(std::move(l));
    }
    return r;
}

ResultadoDe<QVariantList> insere(QSqlDatabase db, int indice, const QVariantList& valores)
{
    const Tabela& t = tabela(indice);
    // Converted before the transaction opens, so a refused value leaves the database untouched.
    const ResultadoDe<QVariantList> v = valoresGravados(t, valores);
    if (!v)
        return Resultado(v);
    QStringList campos, marcas;
    for (const Coluna& c : t.colunas) {
        campos << c.campo;
        marcas << QStringLiteral("?");
    }
    // A currency's row and its rate of that date in one transaction; any other row is one
    // statement of its own.
    std::optional<Dialecto::Transacao> tr;
    if (guardaPorData(t)) {
        tr.emplace(db);
        if (!tr->activa())
            return ModBD::falhaTransacao(db, *tr);
    }
    QSqlQuery q(db);
    if (!ModBD::corre(q, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.nome, campos.join(QStringLiteral(", ")),
                                                                                  marcas.join(QStringLiteral(", "))),
                      *v))
        return falhaEscrita(t, q, db, *v);
    // When the key is not among the columns, the database assigned it, and it is read from the
    // query that did the insert. Otherwise it is taken from the converted values, so it matches
    // what was stored and not the typed text.
    const QVariantList chave = chaveNasColunas(t) ? chaveDe(t, *v) : QVariantList{q.lastInsertId()};
    if (Resultado r = guardaCambioDaData(db, t, *v); !r)
        return Resultado(r);
    // tr is empty for the other tables, whose single statement needs no commit here.
    if (tr && !tr->confirma())
        return ModBD::falhaTransacao(db, *tr);
    return chave;
}

ResultadoDe<QVariantList> altera(QSqlDatabase db, int indice, const QVariantList& chave, const QVariantList& valores)
{
    const Tabela& t = tabela(indice);
    const ResultadoDe<QVariantList> v = valoresGravados(t, valores);
    if (!v)
        return Resultado(v);
    QStringList campos;
    for (const Coluna& c : t.colunas)
        campos << c.campo + QStringLiteral(" = ?");
    std::optional<Dialecto::Transacao> tr;
    if (guardaPorData(t)) {
        tr.emplace(db);
        if (!tr->activa())
            return ModBD::falhaTransacao(db, *tr);
    }
    QSqlQuery q(db);
    // The new values fill the SET part and the old key the WHERE part, in that order. The append
    // works on a copy because v is still needed below for the new key.
    if (!ModBD::corre(q, QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(t.nome, campos.join(QStringLiteral(", ")), condicaoChave(t)),
                      QVariantList(*v) << chave))
        return falhaEscrita(t, q, db, *v);
    // An edit may change the key itself, so the row is found by the old key and the new one is
    // returned for the caller to use from then on.
    const QVariantList nova = chaveNasColunas(t) ? chaveDe(t, *v) : chave;
    if (q.numRowsAffected() == 0) {
        // MySQL counts an unchanged row as none: look the row up.
        if (!ModBD::corre(q, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(t.nome, condicaoChave(t)), nova))
            return ModBD::falhaDe(q, db);
        // Returning here also keeps the rate by date from being stored for a currency whose row is
        // gone.
        if (!q.next() || q.value(0).toLongLong() == 0)
            return Resultado::recusada(QString::fromUtf8("Este registo já não existe: outro posto eliminou-o."));
    }
    if (Resultado r = guardaCambioDaData(db, t, *v); !r)
        return Resultado(r);
    if (tr && !tr->confirma())
        return ModBD::falhaTransacao(db, *tr);
    return nova;
}

Resultado elimina(QSqlDatabase db, int indice, const QList<QVariantList>& chaves)
{
    const Tabela& t = tabela(indice);
    // All the rows go in one transaction, so a row the database refuses to delete, such as one
    // still referenced, keeps the others from being committed too.
    Dialecto::Transacao tr(db);
    if (!tr.activa())
        return ModBD::falhaTransacao(db, tr);
    QSqlQuery q(db);
    QString preparada;
    // Each key must hold its values in the order of t.chave. The affected rows are not counted, so
    // a row already deleted elsewhere is not an error. The statement names only this table:
    // deleting a currency issues no delete on vrelcamb.
    for (const QVariantList& k : chaves)
        if (!ModBD::correRepetida(q, QStringLiteral("DELETE FROM %1 WHERE %2").arg(t.nome, condicaoChave(t)), k, preparada))
            return ModBD::falhaDe(q, db);
    if (!tr.confirma())
        return ModBD::falhaTransacao(db, tr);
    return {};
}

} // namespace TabelasAuxiliares
