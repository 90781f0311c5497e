/*
 * Decides which columns a list window shows, with their titles and widths. The user's choice is
 * kept in the settings as three comma-separated texts in which the same position means the same
 * column. The fields on offer come from a catalogue file, and the columns that really exist from
 * the database's tables. The chooser splits the catalogue with reparte and turns the choice back
 * into texts with textosEscolha; a list window passes the texts to colunasValidas, which drops
 * what can't be shown and falls back on the list's default where it has one.
 */
#include "data/dialogos/ColunasLista.h"

#include "data/Esquema.h"

#include "data/DialectoInstrucoes.h"
#include "data/DialectoColacao.h"
#include "data/ModBD.h"
#include "data/ResultadoBD.h"
#include "data/SaudeLigacao.h"
#include "platform/Registo.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <functional>

namespace ColunasLista {

namespace {

Definicao define(const char* valor, QStringList catalogo, QStringList dados, bool larguras, bool celulas,
                 std::optional<Textos> padrao)
{
    Definicao d;
    d.valor = QString::fromLatin1(valor);
    d.tabelasCatalogo = std::move(catalogo);
    d.tabelasDados = std::move(dados);
    d.largurasGuardadas = larguras;
    d.celulasCatalogo = celulas;
    d.padrao = std::move(padrao);
    return d;
}

// The three settings of a list share a stem: "DocsLista" holds the fields, "DocsListaC" the titles
// and "DocsListaL" the widths.
QString nomeLegendas(const Definicao& d) { return d.valor + QLatin1Char('C'); }
QString nomeLarguras(const Definicao& d) { return d.valor + QLatin1Char('L'); }

QString texto(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

// The name must match exactly, capitals included; any other gives no list.
std::optional<Lista> listaDeNome(const QString& nome)
{
    if (nome == QLatin1String("Docs"))
        return Lista::Docs;
    if (nome == QLatin1String("Contactos"))
        return Lista::Contactos;
    if (nome == QLatin1String("Produtos"))
        return Lista::Produtos;
    if (nome == QLatin1String("ListaTerceiros"))
        return Lista::ListaTerceiros;
    return std::nullopt;
}

// The definitions are built on the first call and live until the program ends, so callers may keep
// the reference.
const Definicao& definicao(Lista lista)
{
    // The three default texts run in parallel and must keep the same number of entries: the third
    // is TIPTER_S, titled "Tipo", 500 twips wide. This is the one list whose chooser takes back
    // the saved widths.
    static const Definicao docs =
        define("DocsLista", {QStringLiteral("VRELCABSTK")}, {QStringLiteral("vrelcabstk"), QStringLiteral("vreltrf")},
               true, true,
               Textos{QStringLiteral("data_doc_s, nrdoc_s, TIPTER_S, NRCLI_S, NOME_CLIENTE_S, ARMAZEM_S, ARMAZEM_2, MARCA_S"),
                      QStringLiteral("Data, Numero, Tipo, Código, Nome terceiro, ArmazemS, ArmazemE, Situação"),
                      QStringLiteral("1250, 1080, 500, 1080, 4500, 350, 350, 1350")});
    static const Definicao contactos = define(
        "ContactosLista", {QStringLiteral("VRELTER"), QStringLiteral("KELVTER")},
        {QStringLiteral("vrelter"), QStringLiteral("vrelpai")}, false, false,
        Textos{QStringLiteral("Nometer, Codter, CONTACTOTER, TELEF1TER, TELEF2TER, FAXTER, TELEXTER, MORADA3TER"),
               QStringLiteral("Nome, Código, Contacto, Telefone 1, Telefone 2, Fax, Telemovel, Localidade"),
               QStringLiteral("4500, 1080, 1800, 1350, 1350, 1350, 1350, 2700")});
    static const Definicao produtos =
        define("ProdutosLista", {QStringLiteral("VRELART")}, {QStringLiteral("vrelart")}, false, true,
               Textos{QStringLiteral("ART_NOME, ART_COD"), QStringLiteral("Nome, Código"), QStringLiteral("4500, 1080")});
    // Without a default, empty settings stay empty for this list: leOuPadrao and colunasValidas
    // have nothing to put in their place.
    static const Definicao terceiros =
        define("TerLista", {QStringLiteral("VRELTER"), QStringLiteral("KELVTER")},
               {QStringLiteral("vrelter"), QStringLiteral("vrelpai")}, false, true, std::nullopt);
    switch (lista) {
    case Lista::Docs:
        return docs;
    case Lista::Contactos:
        return contactos;
    case Lista::Produtos:
        return produtos;
    // Leaves the switch for the return at the end, which also answers for a value outside the
    // enum, so a reference is returned in every case.
    case Lista::ListaTerceiros:
        break;
    }
    return terceiros;
}

// ---- Settings ------------------------------------------------------------------------------

Textos leTextos(Lista lista)
{
    // A setting that doesn't exist reads as empty text, so callers can't tell it from one stored
    // empty.
    const Definicao& d = definicao(lista);
    const auto le = [](const QString& valor) {
        return Registo::ler(Registo::Raiz::Utilizador, kChaveListas, valor).value_or(QString());
    };
    return Textos{le(d.valor), le(nomeLegendas(d)), le(nomeLarguras(d))};
}

bool gravaTextos(Lista lista, const Textos& textos)
{
    const Definicao& d = definicao(lista);
    // Each later write stands before "&& ok", so all three are tried even when one fails; the
    // answer is true only if all succeeded.
    bool ok = Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, d.valor, textos.campos);
    ok = Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, nomeLegendas(d), textos.legendas) && ok;
    ok = Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, nomeLarguras(d), textos.larguras) && ok;
    return ok;
}

bool gravaLarguras(Lista lista, const QString& larguras)
{
    return Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, nomeLarguras(definicao(lista)), larguras);
}

// The field names alone decide. When they are empty, the default is written over any titles and
// widths still stored, since those would no longer match by position. The default is returned
// whether or not it could be stored.
Textos leOuPadrao(Lista lista)
{
    const Definicao& d = definicao(lista);
    Textos t = leTextos(lista);
    if (!t.campos.isEmpty() || !d.padrao)
        return t;
    const Textos& p = *d.padrao;
    Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, d.valor, p.campos);
    Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, nomeLarguras(d), p.larguras);
    Registo::gravar(Registo::Raiz::Utilizador, kChaveListas, nomeLegendas(d), p.legendas);
    return p;
}

// ---- The field catalogue -------------------------------------------------------------------

QString ficheiroCatalogo(const QString& pastaPrograma)
{
    // Whatever its extension suggests, comCatalogo opens this file with the SQLite driver.
    return QDir(pastaPrograma).filePath(QStringLiteral("campos.mdb"));
}

namespace {

// Runs le over the catalogue file, opened read-only on a connection of its own and closed
// again. A missing file is a failure and is not created by opening it.
Resultado comCatalogo(const QString& ficheiro, const std::function<Resultado(QSqlDatabase)>& le)
{
    if (!QFileInfo(ficheiro).isFile())
        return Resultado::falha(QStringLiteral("O ficheiro de campos não existe: ") + ficheiro);
    // Declared before db and so destroyed after it: Qt wants no handle left on a connection when
    // that connection is removed.
    ModBD::LigacaoTemporaria ligacao(QStringLiteral("campos"));
    QSqlDatabase db = QSqlDatabase::addDatabase(Dialecto::driverDe(Dialecto::TipoBD::SQLite), ligacao.nome());
    db.setDatabaseName(ficheiro);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        return Resultado::falha(QStringLiteral("Não foi possível abrir o ficheiro de campos: ")
                                + db.lastError().text().trimmed());
    // The result is held until the file has been closed, so a failed reading closes it too.
    const Resultado r = le(db);
    db.close();
    return r;
}

// Keeps null apart from empty text, which texto would merge.
std::optional<QString> textoOpcional(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<QString>(v.toString());
}

} // namespace

// Reads the fields offered for a list, one entry per field name, sorted by description. A failure
// inside the reading is returned in place of the list, so a partly read catalogue isn't used.
ResultadoDe<QList<CampoCatalogo>> leCatalogo(const QString& ficheiro, Lista lista)
{
    const Definicao& d = definicao(lista);
    QList<CampoCatalogo> r;
    const Resultado lido = comCatalogo(ficheiro, [&](QSqlDatabase db) -> Resultado {
        QStringList marcas;
        QVariantList valores;
        // One marker per table: two tables give "IN (?, ?)". The names are put in capitals because
        // the statement compares them with UPPER(Tabela).
        for (const QString& t : d.tabelasCatalogo) {
            marcas << QStringLiteral("?");
            valores << t.toUpper();
        }
        QSqlQuery q(db);
        q.setForwardOnly(true);
        const QString sql = QStringLiteral("SELECT Campo, Campod, Tammax, Formato FROM campos WHERE UPPER(Tabela) IN (%1)")
                                .arg(marcas.join(QStringLiteral(", ")));
        if (!ModBD::corre(q, sql, valores))
            return ModBD::falhaDe(q, db);
        QStringList vistos;
        while (q.next()) {
            // Skipped before the name is noted as seen, so a later row of the same field that has
            // a description can still be taken.
            if (q.value(1).isNull())
                continue;
            CampoCatalogo c;
            c.campo = texto(q.value(0));
            // The first row of a field wins; the same name under the list's other table adds
            // nothing.
            if (c.campo.isEmpty() || vistos.contains(c.campo))
                continue;
            vistos << c.campo;
            c.descricao = texto(q.value(1));
            // Without this the width and format stay empty, and textosEscolha then writes its
            // default width.
            if (d.celulasCatalogo) {
                c.tammax = texto(q.value(2));
                c.formato = texto(q.value(3));
            }
            r << c;
        }
        // The loop ends in the same way after the last row and after a read error; only the error
        // tells them apart.
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return Resultado::sucesso();
    });
    if (!lido)
        return lido;
    // Sorted here so that the order follows the program's own comparison of names. Being stable,
    // it keeps fields with equal descriptions in the order they were read.
    std::stable_sort(r.begin(), r.end(), [](const CampoCatalogo& a, const CampoCatalogo& b) {
        return Dialecto::comparaNomes(a.descricao, b.descricao) < 0;
    });
    return r;
}

// Returns both tables of the catalogue in the order of their rowid, with nothing sorted or merged.
// Names and descriptions that are null stay absent, for the caller to tell from empty ones.
ResultadoDe<CatalogoConsultas> leCatalogoConsultas(const QString& ficheiro)
{
    CatalogoConsultas c;
    const Resultado lido = comCatalogo(ficheiro, [&](QSqlDatabase db) -> Resultado {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!ModBD::corre(q, QStringLiteral("SELECT Nome, Tabela FROM TABELAS ORDER BY rowid"), {}))
            return ModBD::falhaDe(q, db);
        while (q.next())
            c.tabelas << TabelaConsulta{textoOpcional(q.value(0)), texto(q.value(1))};
        if (!ModBD::corre(q, QStringLiteral("SELECT Tabela, Campo, Campod FROM campos ORDER BY rowid"), {}))
            return ModBD::falhaDe(q, db);
        while (q.next())
            c.campos << CampoConsulta{texto(q.value(0)), texto(q.value(1)), textoOpcional(q.value(2))};
        if (q.lastError().isValid())
            return ModBD::falhaDe(q, db);
        return Resultado::sucesso();
    });
    if (!lido)
        return lido;
    return c;
}

// ---- The chooser ---------------------------------------------------------------------------

Escolha reparte(const QList<CampoCatalogo>& catalogo, const QString& camposGuardados, const QString& largurasGuardadas)
{
    // Each saved field found moves from the available to the chosen, in the saved order: catalogue
    // A, B, C with "C,A" saved leaves B available and C, A chosen.
    Escolha e;
    e.disponiveis = catalogo;
    // Splitting an empty text would give one empty entry, not none.
    const QStringList larguras =
        largurasGuardadas.isEmpty() ? QStringList() : largurasGuardadas.split(QLatin1Char(','));
    const QStringList campos = camposGuardados.isEmpty() ? QStringList() : camposGuardados.split(QLatin1Char(','));
    for (qsizetype p = 0; p < campos.size(); ++p) {
        const QString nome = campos.at(p).trimmed();
        const auto it = std::find_if(e.disponiveis.begin(), e.disponiveis.end(), [&](const CampoCatalogo& c) {
            return c.campo.trimmed().compare(nome, Qt::CaseInsensitive) == 0;
        });
        // Reached by a name the catalogue lacks, and by one saved twice, as its first use already
        // took it out.
        if (it == e.disponiveis.end())
            continue;
        // Copied before the erase, which makes the iterator invalid.
        CampoCatalogo c = *it;
        e.disponiveis.erase(it);
        // The width goes by the place in the saved text, not among the chosen: with "X,ART_COD"
        // and "500,900", an unknown X is skipped and ART_COD still gets 900. With no saved width
        // the catalogue's stays.
        if (p < larguras.size())
            c.tammax = larguras.at(p);
        e.escolhidos << c;
    }
    return e;
}

// For a list that doesn't take back saved widths an empty text is passed, so each field keeps the
// width its catalogue entry has.
Escolha reparte(const QList<CampoCatalogo>& catalogo, Lista lista, const Textos& guardados)
{
    return reparte(catalogo, guardados.campos, definicao(lista).largurasGuardadas ? guardados.larguras : QString());
}

// The reverse of reparte: fields a and b are gathered as ",a,b" and end as "a,b". All three texts
// get one entry per field, which keeps their positions in step; an empty width is written as 1800.
Textos textosEscolha(const QList<CampoCatalogo>& escolhidos)
{
    QString campos, legendas, larguras;
    for (const CampoCatalogo& c : escolhidos) {
        campos += QLatin1Char(',') + c.campo;
        legendas += QLatin1Char(',') + c.descricao;
        larguras += QLatin1Char(',') + (c.tammax.isEmpty() ? QStringLiteral("1800") : c.tammax);
    }
    // Trimmed first, then the leading comma dropped, as the settings always held them.
    const auto acaba = [](const QString& s) { return s.trimmed().mid(1); };
    return Textos{acaba(campos), acaba(legendas), acaba(larguras)};
}

// ---- The columns a list window shows -------------------------------------------------------

namespace {

// A column with the table it was read from, which goes along into ColunaLista.
struct ColunaTabela {
    QString campo;
    QString tabela;
};

// The tables are read in the order of the definition, which matters when two share a column name:
// escolhe takes the first match. One table that can't be read fails the whole.
ResultadoDe<QList<ColunaTabela>> colunasDasTabelas(QSqlDatabase db, const QStringList& tabelas)
{
    QList<ColunaTabela> r;
    for (const QString& t : tabelas) {
        const Resultado lido = ModBD::registo(db, t).comValor([&](const QSqlRecord& rec) {
            for (int i = 0; i < rec.count(); ++i)
                r << ColunaTabela{rec.fieldName(i), t};
        });
        if (!lido)
            return lido;
    }
    return r;
}

// Turns the parallel texts into columns, keeping their order. A name is rejected when it isn't
// offered, isn't in the tables, is repeated or isn't a valid identifier. A null oferecidos means
// no such limit, while an empty list offers nothing.
QList<ColunaLista> escolhe(const QStringList& campos, const QStringList& legendas, const QStringList& larguras,
                           const QList<ColunaTabela>& daTabela, const QStringList* oferecidos, QStringList& rejeitados)
{
    QList<ColunaLista> r;
    QStringList vistos;
    for (qsizetype p = 0; p < campos.size(); ++p) {
        const QString nome = campos.at(p).trimmed();
        // An empty entry, as left by two commas together, is passed over without being reported as
        // rejected.
        if (nome.isEmpty())
            continue;
        const bool oferecido =
            !oferecidos || std::any_of(oferecidos->cbegin(), oferecidos->cend(), [&](const QString& o) {
                return o.trimmed().compare(nome, Qt::CaseInsensitive) == 0;
            });
        const auto it = std::find_if(daTabela.cbegin(), daTabela.cend(), [&](const ColunaTabela& c) {
            return c.campo.compare(nome, Qt::CaseInsensitive) == 0;
        });
        if (!oferecido || it == daTabela.cend() || vistos.contains(nome.toUpper())
            || !Dialecto::identificadorValido(it->campo)) {
            rejeitados << nome;
            continue;
        }
        vistos << nome.toUpper();
        ColunaLista c;
        // The spelling is the table's, not the one saved, as names are matched without regard to
        // capitals.
        c.campo = it->campo;
        c.tabela = it->tabela;
        c.legenda = p < legendas.size() ? legendas.at(p) : QString();
        // A width that is missing or isn't a number becomes 0; a missing title becomes empty text.
        c.larguraTwips = p < larguras.size() ? larguras.at(p).trimmed().toInt() : 0;
        r << c;
    }
    return r;
}

QStringList divide(const QString& s)
{
    return s.isEmpty() ? QStringList() : s.split(QLatin1Char(','));
}

} // namespace

// Checks the saved texts against the tables and the catalogue. The names refused are returned in
// rejeitados beside the columns kept, so the caller can tell of them.
ResultadoDe<ColunasValidas> colunasValidas(QSqlDatabase db, Lista lista, const Textos& textos,
                                           const std::optional<QList<CampoCatalogo>>& catalogo)
{
    const Definicao& d = definicao(lista);
    const ResultadoDe<QList<ColunaTabela>> lidas = colunasDasTabelas(db, d.tabelasDados);
    if (!lidas)
        return Resultado(lidas);
    const QList<ColunaTabela>& daTabela = *lidas;
    // Without any column read, every saved name would be rejected as unknown, so this is reported
    // as a failure instead.
    if (daTabela.isEmpty())
        return Resultado::falha(QStringLiteral("Não foi possível ler as colunas de ") + d.tabelasDados.join(QStringLiteral(", ")));
    ColunasValidas r;
    // Stays empty when there is no catalogue, and then nothing saved is accepted: the list shows
    // its default, or no columns if it has none.
    QStringList oferecidos;
    if (catalogo)
        for (const CampoCatalogo& c : *catalogo)
            oferecidos << c.campo;
    r.colunas = escolhe(divide(textos.campos), divide(textos.legendas), divide(textos.larguras), daTabela,
                        &oferecidos, r.rejeitados);
    // The default is used only when no saved column is left. It is checked against the tables but
    // not the catalogue, and its own refusals go to a separate list so that rejeitados names just
    // the saved ones.
    if (r.colunas.isEmpty() && d.padrao) {
        QStringList ignorados;
        r.colunas = escolhe(divide(d.padrao->campos), divide(d.padrao->legendas), divide(d.padrao->larguras), daTabela,
                            nullptr, ignorados);
        r.padrao = true;
    }
    return r;
}

// Gives the form in which the widths are stored and split again: 1250 and 1080 become "1250,1080".
QString textoLarguras(const QList<int>& largurasTwips)
{
    QStringList r;
    for (int l : largurasTwips)
        r << QString::number(l);
    return r.join(QLatin1Char(','));
}

// Sets a grid column's type and format from the schema. The answer is false, with c untouched,
// when the table or the field isn't known there.
bool tipoDoEsquema(const QString& tabela, const QString& campo, Grelhas::Coluna& c)
{
    const Esquema::Tabela* t = Esquema::tabela(tabela);
    const Esquema::Campo* f = t ? t->campo(campo) : nullptr;
    if (!f)
        return false;
    using Dialecto::TipoCampo;
    switch (f->tipo) {
    case TipoCampo::Pequeno:
    case TipoCampo::Inteiro:
    case TipoCampo::Longo:
    case TipoCampo::AutoNumero:
        // Whole numbers are shown without thousands separators or decimals, so 12345 reads
        // "12345"; the decimal types below give "12,345.00" in the format's own notation.
        c.tipo = Grelhas::TipoColuna::Numero;
        c.formato = QStringLiteral("0");
        break;
    case TipoCampo::Numero:
    case TipoCampo::Duplo:
        c.tipo = Grelhas::TipoColuna::Numero;
        c.formato = QStringLiteral("#,##0.00");
        break;
    case TipoCampo::Data:
    case TipoCampo::DataHora:
        c.tipo = Grelhas::TipoColuna::Data;
        break;
    // Keys and texts leave the column with the type it came with, yet the answer is still true
    // because the field was found.
    case TipoCampo::Chave:
    case TipoCampo::Texto:
    case TipoCampo::Memo:
        break;
    }
    return true;
}

} // namespace ColunasLista
