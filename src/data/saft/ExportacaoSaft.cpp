/*
 * Produces the SAF-T audit file of one company from its databases. exporta drives it: it checks
 * the user's permission, the request, the company's row and the VAT rates, gathers the period's
 * data, and only then opens the writer and emits header, customers, products, rates and documents
 * in file order. Functions that query while writing return a Resultado that ends the export at
 * once; those that only write return nothing and leave write failures to the writer's conclui.
 * Customer identifiers come from idCliente.
 */
#include "data/saft/ExportacaoSaft.h"

#include "base/TextoXml.h"
#include "data/Dialecto.h"
#include "data/DialectoLeitura.h"
#include "data/ResultadoBD.h"
#include "data/saft/EscritorLinhas.h"
#include "data/saft/FormatoSaft.h"
#include "data/saft/SeccoesSaft.h"
#include "data/regras/Permissao.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace Saft {

namespace {

// Stands in for the account of the customers written from the table, for a missing customer name
// and for a country that paisValido refuses.
const QString kDesconhecido = QStringLiteral("Desconhecido");
// The address lines that have no value: the word between double quotes, the quotes written.
const QString kDesconhecidoEntreAspas = QStringLiteral("\"Desconhecido\"");

// The company's details as the Header writes them, already checked.
struct DadosEmpresa {
    QString contribuinte;
    QString nome;
    QString morada;
    QString cidade;
    QString codigoPostal;
    // Unlike the fields above, these four are kept as read: an empty one is no error, and
    // escreveCabecalho limits them and leaves out the empty ones.
    QString telefone;
    QString fax;
    QString email;
    QString sitio;
};

// Reads and checks the company's row: a Header that the schema accepts needs a nine-digit tax
// number, a name, an address and a postal line "dddd-ddd Localidade".
// The export reads each page of the period once, in file order: SQLite's large page cache (set
// for the program's writes) would only fill up with pages never read again, so for the length of
// the export the session keeps a small one, and gets its own back after.
class CachePequena {
public:
    // Does nothing on other databases. m_activa becomes true only when the old size was read and
    // the new one was set, so the destructor never restores a value that wasn't obtained.
    explicit CachePequena(QSqlDatabase db) : m_db(db)
    {
        if (Dialecto::tipoDe(db) != Dialecto::TipoBD::SQLite)
            return;
        QSqlQuery q(db);
        if (ModBD::corre(q, QStringLiteral("PRAGMA cache_size"), {}) && q.next()) {
            m_anterior = q.value(0).toLongLong();
            // A negative cache_size is an amount in KiB, a positive one a number of pages: -2000
            // is about 2 MB whatever the page size. The old value is kept with its sign, so it
            // goes back in the unit it had.
            m_activa = ModBD::corre(q, QStringLiteral("PRAGMA cache_size = -2000"), {});
        }
    }
    // Runs on every way out of exporta, early returns included, because the object is a local
    // there.
    ~CachePequena()
    {
        if (m_activa) {
            QSqlQuery q(m_db);
            ModBD::corre(q, QStringLiteral("PRAGMA cache_size = %1").arg(m_anterior), {});
        }
    }
    // A copy would put the old size back when it died, while the export was still running.
    CachePequena(const CachePequena&) = delete;
    CachePequena& operator=(const CachePequena&) = delete;

private:
    QSqlDatabase m_db;
    qint64 m_anterior = 0;
    bool m_activa = false;
};

// Stops at the first detail that fails, with a message telling the user what to correct. The
// checked fields leave here ready to be written; the tax number and postal line are trimmed before
// the patterns see them.
ResultadoDe<DadosEmpresa> leEmpresa(QSqlDatabase principal, int empresa)
{
    Dialecto::Leitura l(principal);
    if (!l.executa(QStringLiteral("SELECT EMPCONTRIB, EMPNOME, EMPEND1, EMPEND3, EMPTELEF1, EmpFax, EmpEmail, EmpWWW "
                                  "FROM mainempresa WHERE EMPCOD = ?"),
                   {empresa}))
        return ModBD::falhaDe(l.erro(), principal);
    if (!l.proxima()) {
        // proxima is false both at the end of the rows and on an error; without this test a failed
        // read would be reported as a company without details.
        if (l.erro().isValid())
            return ModBD::falhaDe(l.erro(), principal);
        return Resultado::falha(QString::fromUtf8("A empresa %1 não tem os seus dados preenchidos. Preencha a ficha da "
                                                  "empresa antes de exportar o ficheiro SAF-T.")
                                    .arg(empresa));
    }
    DadosEmpresa d;
    const QString contribuinte = l.texto(0).trimmed();
    const QString nome = l.texto(1);
    const QString morada = l.texto(2);
    const QString postal = l.texto(3).trimmed();
    d.telefone = l.texto(4);
    d.fax = l.texto(5);
    d.email = l.texto(6);
    d.sitio = l.texto(7);

    static const QRegularExpression nif(QStringLiteral("^[1-9][0-9]{8}$"));
    if (!nif.match(contribuinte).hasMatch())
        return Resultado::falha(QString::fromUtf8("O número de contribuinte da empresa (\"%1\") não tem nove algarismos. "
                                                  "Corrija-o na ficha da empresa antes de exportar o ficheiro SAF-T.")
                                    .arg(contribuinte));
    // Tested on what semProibidos leaves, so a name with nothing but blanks after it counts as
    // missing. The address and the locality are tested the same way.
    if (TextoXml::semProibidos(nome).trimmed().isEmpty())
        return Resultado::falha(QString::fromUtf8("A empresa não tem nome. Preencha-o na ficha da empresa antes de "
                                                  "exportar o ficheiro SAF-T."));
    if (TextoXml::semProibidos(morada).trimmed().isEmpty())
        return Resultado::falha(QString::fromUtf8("A empresa não tem morada. Preencha-a na ficha da empresa antes de "
                                                  "exportar o ficheiro SAF-T."));
    // Four digits, a hyphen, three digits, a blank and the locality from the tenth character.
    static const QRegularExpression linhaPostal(QStringLiteral("^[0-9]{4}-[0-9]{3} .*\\S"));
    if (!linhaPostal.match(postal).hasMatch() || TextoXml::semProibidos(postal.mid(9)).trimmed().isEmpty())
        return Resultado::falha(QString::fromUtf8("O código postal e a localidade da empresa (\"%1\") não têm a forma "
                                                  "\"0000-000 Localidade\". Corrija-os na ficha da empresa antes de "
                                                  "exportar o ficheiro SAF-T.")
                                    .arg(postal));
    d.contribuinte = contribuinte;
    d.nome = texto(nome, kMax60);
    d.morada = texto(morada, kMax60);
    d.cidade = texto(postal.mid(9), kMax50);
    // The pattern has fixed the positions: "1000-001 Lisboa" gives "1000" from left(4), "001" from
    // mid(5, 3) and "Lisboa" from mid(9). Only digits and a hyphen end up here, so this value
    // doesn't go through texto.
    d.codigoPostal = postal.left(4) + QLatin1Char('-') + postal.mid(5, 3);
    return d;
}

// Checks the request: the schema's years and dates begin in 2000.
Resultado verificaPedido(const Pedido& p)
{
    if (p.ano < 2000 || p.ano > 9999)
        return Resultado::falha(QString::fromUtf8("O ano fiscal (%1) tem de estar entre 2000 e 9999.").arg(p.ano));
    const QDate minimo(2000, 1, 1);
    const QDate maximo(9999, 12, 31);
    // Both limits are themselves accepted. Validity is tested first, since an invalid QDate has no
    // meaningful place in the range.
    for (const QDate& d : {p.inicio, p.fim})
        if (!d.isValid() || d < minimo || d > maximo)
            return Resultado::falha(QString::fromUtf8("As datas de início e de fim do exercício têm de estar entre "
                                                      "01-01-2000 e 31-12-9999."));
    if (!p.dataCriacao.isValid() || p.dataCriacao < minimo)
        return Resultado::falha(QString::fromUtf8("A data do sistema tem de ser posterior a 01-01-2000."));
    return {};
}

// The VAT rates, in code order, with their tax type, region and code as the file writes them;
// a value that the schema does not list stops the export, naming the rate.
ResultadoDe<QList<TaxaIva>> leTaxas(QSqlDatabase empresa)
{
    Dialecto::Leitura l(empresa);
    if (!l.executa(QStringLiteral("SELECT COD_IVA, TAX_IVA, Tipo, Regiao, Codigo, Descr FROM vreliva ORDER BY COD_IVA"),
                   {}))
        return ModBD::falhaDe(l.erro(), empresa);
    QList<TaxaIva> r;
    while (l.proxima()) {
        TaxaIva t;
        t.codigo = l.inteiro(0);
        t.taxa = l.numero(1);
        const QString tipo = l.texto(2).trimmed();
        const QString regiao = l.texto(3).trimmed();
        const QString codigo = l.texto(4).trimmed();
        // Blank columns get defaults before the checks below, so a rate with no type, region or
        // code is written as "IVA", "PT" and the code that codigoDaTaxa derives from its
        // percentage.
        t.tipo = tipo.isEmpty() ? QStringLiteral("IVA") : tipo;
        t.regiao = regiao.isEmpty() ? QStringLiteral("PT") : regiao;
        t.codigoImposto = codigo.isEmpty() ? codigoDaTaxa(t.taxa) : codigo;
        const QString descricao = l.texto(5).trimmed();
        // An empty description falls back to the tax code, which is already settled by the line
        // above.
        t.descricao = texto(descricao.isEmpty() ? t.codigoImposto : descricao, kMax255);
        // Shared by the three checks. The four texts go in through a single arg call, so a percent
        // sign followed by a digit inside a stored value isn't taken for a placeholder.
        const auto recusa = [&](const char* campo, const QString& valor, const char* aceites) {
            return Resultado::falha(QString::fromUtf8("A taxa de IVA com o código %1 (%2%) tem %3 \"%4\", que o ficheiro "
                                                      "SAF-T não aceita (%5). Corrija-a na tabela de taxas de IVA antes "
                                                      "de exportar o ficheiro SAF-T.")
                                        .arg(t.codigo)
                                        .arg(decimal(t.taxa), QString::fromUtf8(campo), valor, QString::fromUtf8(aceites)));
        };
        if (!tipoImpostoValido(t.tipo))
            return recusa("o tipo de imposto", t.tipo, "IVA ou IS");
        if (!regiaoValida(t.regiao))
            return recusa("a região", t.regiao, "um país em código ISO 3166, PT-AC ou PT-MA");
        if (!codigoImpostoValido(t.codigoImposto))
            return recusa("o código de imposto", t.codigoImposto, "RED, INT, NOR, ISE, OUT ou um número");
        r << t;
    }
    // The loop also ends on a read error; without this test a cut-off list of rates would pass as
    // the full one.
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return r;
}

// The writer only appends, so the order of these calls is the order of the elements in the file.
// Expects details that leEmpresa has accepted; nothing is checked again here.
void escreveCabecalho(EscritorLinhas& f, const Pedido& p, const DadosEmpresa& e)
{
    f.abreTag("Header");
    f.elemento("AuditFileVersion", u"1.01_01");
    f.elemento("CompanyID", e.contribuinte);
    f.elemento("TaxRegistrationNumber", e.contribuinte);
    f.elemento("TaxAccountingBasis", p.total ? u"F" : u"P");
    f.elemento("CompanyName", e.nome);
    f.abreTag("CompanyAddress");
    f.elemento("AddressDetail", e.morada);
    f.elemento("City", e.cidade);
    f.elemento("PostalCode", e.codigoPostal);
    f.elemento("Country", u"PT");
    f.fechaTag("CompanyAddress");
    f.elemento("FiscalYear", QString::number(p.ano));
    f.elemento("StartDate", data(p.inicio));
    f.elemento("EndDate", data(p.fim));
    f.elemento("CurrencyCode", u"EUR");
    f.elemento("DateCreated", data(p.dataCriacao));
    f.elemento("TaxEntity", u"Sede");
    f.elemento("ProductCompanyTaxID", u"519283746");
    f.elemento("SoftwareCertificateNumber", u"0");
    f.elemento("ProductID", u"Ovintra/Zelbor Lda");
    // A version given in the request takes the place of the program's own.
    f.elemento("ProductVersion", texto(p.versao.isEmpty() ? versaoPrograma() : p.versao, kMax30));
    // The optional elements only with a value: the schema takes no empty one.
    const auto opcional = [&f](const char* tag, const QString& valor, int maximo) {
        // Emptiness is judged after texto, so a value that it reduces to nothing is left out as
        // well.
        const QString v = texto(valor, maximo);
        if (!v.isEmpty())
            f.elemento(tag, v);
    };
    opcional("Telephone", e.telefone, kMax20);
    opcional("Fax", e.fax, kMax20);
    opcional("Email", e.email, kMax60);
    opcional("Website", e.sitio, kMax60);
    f.fechaTag("Header");
}

// ---- Master files ----------------------------------------------------------------------------

void escreveConsumidorFinal(EscritorLinhas& f)
{
    f.abreTag("Customer");
    // The same "0" that idCliente returns for a third party that doesn't exist or has no positive
    // code. The statement for the other customers takes codes above 0 only, so it can't produce a
    // second one.
    f.linha("<CustomerID>0</CustomerID>");
    f.linha("<AccountID>Desconhecido</AccountID>");
    f.linha("<CustomerTaxID>999999990</CustomerTaxID>");
    f.linha("<CompanyName>Consumidor final</CompanyName>");
    for (const char* morada : {"BillingAddress", "ShipToAddress"}) {
        f.abreTag(morada);
        f.elemento("AddressDetail", kDesconhecidoEntreAspas);
        f.elemento("City", kDesconhecidoEntreAspas);
        f.elemento("PostalCode", kDesconhecidoEntreAspas);
        f.linha("<Country>PT</Country>");
        f.fechaTag(morada);
    }
    f.linha("<SelfBillingIndicator>0</SelfBillingIndicator>");
    f.fechaTag("Customer");
}

// The columns of the customers' statement.
enum ColunaTerceiro { TTipo, TCodigo, TContribuinte, TNome, TContacto, TMorada, TPostal, TTelefone, TFax, TEmail,
                      TAutofac, TPais };

// The columns are read by position through ColunaTerceiro, so a change to this list needs the same
// change in the enum. The LEFT JOIN keeps third parties whose country isn't found, with a null
// country. Each caller appends its own ORDER BY.
const QString kSqlTerceiros = QStringLiteral(
    "SELECT t.TIPOTER, t.CODTER, t.CONTRTER, t.NOMETER, t.CONTACTOTER, t.MORADA1TER, t.MORADA3TER, t.TELEF1TER, "
    "t.FAXTER, t.TerEmail, t.AUTOFAC, p.PAISES_ABR FROM vrelter t LEFT JOIN vrelpai p ON p.PAISES_COD = t.CODPAISTER "
    "WHERE t.CODTER > 0");

// Writes the row on which the reader stands and doesn't move it; the caller owns the loop and
// chooses the identifier. Required elements fall back to a fixed value when empty, while the
// contact, telephone, fax and email are left out.
void escreveCliente(EscritorLinhas& f, const Dialecto::Leitura& l, const QString& id)
{
    const auto valorOu = [](const QString& v, const QString& alternativa) { return v.isEmpty() ? alternativa : v; };
    f.abreTag("Customer");
    f.elemento("CustomerID", texto(id, kMax30));
    f.elemento("AccountID", kDesconhecido);
    f.elemento("CustomerTaxID", valorOu(texto(l.texto(TContribuinte), kMax20), QStringLiteral("999999990")));
    f.elemento("CompanyName", valorOu(texto(l.texto(TNome), kMax60), kDesconhecido));
    if (const QString contacto = texto(l.texto(TContacto), kMax50); !contacto.isEmpty())
        f.elemento("Contact", contacto);
    const QString morada = valorOu(texto(l.texto(TMorada), kMax60), kDesconhecidoEntreAspas);
    // One stored column holds both postal code and locality. Each part is taken and replaced
    // separately, so a missing one doesn't discard the other.
    const QString postal = l.texto(TPostal);
    const QString cidade =
        valorOu(texto(TextoXml::SeparaCodigoPostal(postal, QStringLiteral("Cidade")), kMax50), kDesconhecidoEntreAspas);
    const QString codigo =
        valorOu(texto(TextoXml::SeparaCodigoPostal(postal, QStringLiteral("CP")), kMax20), kDesconhecidoEntreAspas);
    // A country that the schema does not list is unknown to it; none at all is Portugal.
    const QString paisGuardado = l.texto(TPais).trimmed();
    // Three outcomes: a blank country gives "PT", one that paisValido accepts is written as
    // stored, and another becomes "Desconhecido".
    const QString pais = paisGuardado.isEmpty() ? QStringLiteral("PT") : paisValido(paisGuardado) ? paisGuardado : kDesconhecido;
    // Only one address is read, so billing and shipping carry the same values.
    for (const char* tag : {"BillingAddress", "ShipToAddress"}) {
        f.abreTag(tag);
        f.elemento("AddressDetail", morada);
        f.elemento("City", cidade);
        f.elemento("PostalCode", codigo);
        f.elemento("Country", pais);
        f.fechaTag(tag);
    }
    if (const QString t = texto(l.texto(TTelefone), kMax20); !t.isEmpty())
        f.elemento("Telephone", t);
    if (const QString t = texto(l.texto(TFax), kMax20); !t.isEmpty())
        f.elemento("Fax", t);
    if (const QString t = texto(l.texto(TEmail), kMax60); !t.isEmpty())
        f.elemento("Email", t);
    // A null counts as no self-billing and gives "0"; a number other than zero gives "1".
    f.elemento("SelfBillingIndicator", (!l.nulo(TAutofac) && l.numero(TAutofac) != 0) ? u"1" : u"0");
    f.fechaTag("Customer");
}

// Every third party of the customer type, then those of other types that the documents name,
// each once.
Resultado escreveClientes(QSqlDatabase empresa, EscritorLinhas& f, const Pedido& p, const Periodo& periodo,
                          const Progresso& progresso)
{
    const QString tipoCliente = p.tipoCliente.trimmed();
    int escritos = 0;
    // Both passes share the counter, so progress is shown for the 1st, 101st, 201st customer and
    // so on across them. It doesn't advance when there is no progress callback.
    const auto avanca = [&](qint64 codigo) {
        if (progresso && escritos++ % 100 == 0)
            progresso(QStringLiteral("A exportar clientes ... ") + QString::number(codigo));
    };
    {
        // The block ends this reader before the second pass opens its own on the same connection.
        Dialecto::Leitura l(empresa);
        if (!l.executa(kSqlTerceiros + QStringLiteral(" ORDER BY t.CODTER, t.TIPOTER"), {}))
            return ModBD::falhaDe(l.erro(), empresa);
        while (l.proxima()) {
            // Compared here and not in the SQL so that blanks around the stored type don't matter;
            // tipoCliente is trimmed too.
            if (l.texto(TTipo).trimmed() != tipoCliente)
                continue;
            const qint64 codigo = l.inteiro(TCodigo);
            avanca(codigo);
            escreveCliente(f, l, idCliente(true, tipoCliente, codigo, tipoCliente));
        }
        if (l.erro().isValid())
            return ModBD::falhaDe(l.erro(), empresa);
    }
    if (periodo.terceirosOutros.isEmpty())
        return {};
    // A working copy, as periodo is constant and exporta still passes it to escreveDocumentos
    // afterwards.
    QSet<Terceiro> porEscrever = periodo.terceirosOutros;
    Dialecto::Leitura l(empresa);
    if (!l.executa(kSqlTerceiros + QStringLiteral(" ORDER BY t.TIPOTER, t.CODTER"), {}))
        return ModBD::falhaDe(l.erro(), empresa);
    while (l.proxima()) {
        const Terceiro t{l.texto(TTipo).trimmed(), l.inteiro(TCodigo)};
        // The first pass has written the customer type already. remove is true just the first time
        // a type and code turn up: if two rows both trim to type "F" with code 7, the first is
        // written and the second skipped.
        if (t.tipo == tipoCliente || !porEscrever.remove(t))
            continue;
        avanca(t.codigo);
        escreveCliente(f, l, idCliente(true, t.tipo, t.codigo, tipoCliente));
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return {};
}

// The generic product of the lines without article, then one product per article.
Resultado escreveProdutos(QSqlDatabase empresa, EscritorLinhas& f, const Progresso& progresso)
{
    // Its code is a single blank. Articles can't collide with it, because the query below asks for
    // codes greater than the empty text and those that texto empties are skipped.
    f.abreTag("Product");
    f.linha("<ProductType>O</ProductType>");
    f.linha("<ProductCode> </ProductCode>");
    f.linha("<ProductDescription>Diversos</ProductDescription>");
    f.linha("<ProductNumberCode> </ProductNumberCode>");
    f.fechaTag("Product");

    // The article's first barcode that is more than blanks: one product per article, so that
    // the product codes stay unique.
    Dialecto::Leitura l(empresa);
    // The columns are read by position below: code, kind, name, family, barcode. The LEFT JOIN
    // keeps articles whose family isn't found.
    if (!l.executa(QStringLiteral("SELECT a.ART_COD, a.TipoA, a.ART_NOME, f.ART_FAMILIA, "
                                  "(SELECT MIN(b.BAR_COD) FROM vrelcodbar b WHERE b.BAR_CODART = a.ART_COD "
                                  "AND LTRIM(b.BAR_COD) > '') "
                                  "FROM vrelart a LEFT JOIN vrelfam f ON f.COD_FAMILIA = a.ART_FAM "
                                  "WHERE a.ART_COD > '' ORDER BY a.ART_COD"),
                   {}))
        return ModBD::falhaDe(l.erro(), empresa);
    int escritos = 0;
    while (l.proxima()) {
        const QString codigo = texto(l.texto(0), kMax30);
        if (codigo.isEmpty())
            continue;
        if (progresso && escritos++ % 100 == 0)
            progresso(QStringLiteral("A exportar produtos ... ") + l.texto(0).trimmed());
        // An article kind the record does not offer is "other".
        const char16_t* tipo = u"O";
        // A null kind is treated as 0 and gives "P". Kinds 1 and 3 give "S" and "I"; others, such
        // as 2, keep the "O" set above.
        switch (l.nulo(1) ? 0 : l.inteiro(1)) {
        case 0: tipo = u"P"; break;
        case 1: tipo = u"S"; break;
        case 3: tipo = u"I"; break;
        default: break;
        }
        f.abreTag("Product");
        f.elemento("ProductType", tipo);
        f.elemento("ProductCode", codigo);
        if (const QString grupo = texto(l.texto(3), kMax50); !grupo.isEmpty())
            f.elemento("ProductGroup", grupo);
        // An article without a name is described by its code.
        const QString nome = texto(l.texto(2), kMax60);
        f.elemento("ProductDescription", nome.isEmpty() ? codigo : nome);
        const QString barras = texto(l.texto(4), kMax50);
        // Without a usable barcode the product code is repeated, so the element is never empty.
        f.elemento("ProductNumberCode", barras.isEmpty() ? codigo : barras);
        f.fechaTag("Product");
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), empresa);
    return {};
}

void escreveTaxas(EscritorLinhas& f, const QList<TaxaIva>& taxas, const Progresso& progresso)
{
    // With no rates the whole table is omitted, so that no empty container is written.
    if (taxas.isEmpty())
        return;
    f.abreTag("TaxTable");
    for (const TaxaIva& t : taxas) {
        if (progresso)
            progresso(QStringLiteral("A exportar taxas de IVA ... ") + decimal(t.taxa));
        f.abreTag("TaxTableEntry");
        f.elemento("TaxType", t.tipo);
        f.elemento("TaxCountryRegion", t.regiao);
        f.elemento("TaxCode", t.codigoImposto);
        f.elemento("Description", t.descricao);
        f.elemento("TaxPercentage", decimal(t.taxa));
        // Puts a blank line, just the CR LF, before the closing tag.
        f.linha("");
        f.fechaTag("TaxTableEntry");
    }
    f.fechaTag("TaxTable");
}

} // namespace

// Customers of the configured type keep the bare number and others get their type as a prefix, so
// equal codes in two types stay apart. With tipoCliente "C", code 12 of type "C" gives "12" and
// code 12 of type "F" gives "F-12". A missing third party, or a code of 0 or less, gives "0". A
// reference to a customer matches its CustomerID only when it is built by these same rules.
QString idCliente(bool existe, const QString& tipo, qint64 codigo, const QString& tipoCliente)
{
    if (!existe || codigo <= 0)
        return QStringLiteral("0");
    const QString t = tipo.trimmed();
    if (t == tipoCliente.trimmed())
        return QString::number(codigo);
    return t + QLatin1Char('-') + QString::number(codigo);
}

QString versaoPrograma()
{
    return QStringLiteral("%1.%2.%3").arg(OVINTRA_VERSION_MAJOR).arg(OVINTRA_VERSION_MINOR).arg(OVINTRA_VERSION_PATCH);
}

// For "500000000" and "2024" the name is "saft_Vrel_500000000_2024.xml". Both parts are used as
// they come, so the caller must pass text that is valid in a file name.
QString nomeFicheiro(const QString& contribuinte, const QString& ano)
{
    return QStringLiteral("saft_Vrel_") + contribuinte + QLatin1Char('_') + ano + QStringLiteral(".xml");
}

// Tells three cases apart: a failed read is a failure, no row is an empty optional, and a row
// gives its text as stored. It neither trims nor checks the number, unlike leEmpresa.
ResultadoDe<std::optional<QString>> contribuinteEmpresa(QSqlDatabase principal, int empresa)
{
    Dialecto::Leitura l(principal);
    if (!l.executa(QStringLiteral("SELECT EMPCONTRIB FROM mainempresa WHERE EMPCOD = ?"), {empresa}))
        return ModBD::falhaDe(l.erro(), principal);
    std::optional<QString> r;
    // Reads on to the end although only the first row counts, so that the error test below covers
    // the whole read.
    while (l.proxima())
        if (!r)
            r = l.texto(0);
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), principal);
    return r;
}

Resultado exporta(QSqlDatabase principal, QSqlDatabase empresa, const Pedido& pedido, const Progresso& progresso)
{
    // The file carries every sales document of the period: a user from whom the administrator
    // hides a document type may not write it.
    if (const Resultado r = Regras::permiteExportar(empresa, pedido.iCodUtil); !r)
        return r;
    // The checks and the reading of the period come before the writer is opened, so a refusal up
    // to there creates no temporary file.
    if (const Resultado r = verificaPedido(pedido); !r)
        return r;
    const ResultadoDe<DadosEmpresa> dados = leEmpresa(principal, pedido.empresa);
    if (!dados)
        return dados;
    const ResultadoDe<QList<TaxaIva>> taxas = leTaxas(empresa);
    if (!taxas)
        return taxas;
    // Must stay a named local: it covers the reading of the period and all the writing, and the
    // old cache size returns when exporta ends.
    const CachePequena cache(empresa);
    Periodo periodo;
    // Has to precede the customers, because periodo.terceirosOutros tells which third parties of
    // other types must be written.
    if (const Resultado r = lePeriodo(empresa, pedido, periodo, progresso); !r)
        return r;

    EscritorLinhas f(pedido.caminho);
    if (const Resultado r = f.abre(); !r)
        return r;
    f.linha("<?xml version='1.0' encoding='windows-1252'?>");
    f.linha("<AuditFile xsi:schemaLocation=\"urn:OECD:StandardAuditFile-Tax:PT_1.01_01 SAFTPT_1_01.XSD\" "
            "xmlns =\"urn:OECD:StandardAuditFile-Tax:PT_1.01_01\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">");
    if (progresso)
        progresso(QStringLiteral("A exportar dados da empresa ... "));
    escreveCabecalho(f, pedido, *dados);

    f.abreTag("MasterFiles");
    escreveConsumidorFinal(f);
    // From here on an early return destroys f unfinished, and its destructor discards the
    // temporary file.
    if (const Resultado r = escreveClientes(empresa, f, pedido, periodo, progresso); !r)
        return r;
    if (const Resultado r = escreveProdutos(empresa, f, progresso); !r)
        return r;
    escreveTaxas(f, *taxas, progresso);
    f.fechaTag("MasterFiles");
    // Receives the same list of rates that was written to the tax table, so both parts of the file
    // rest on one reading.
    if (const Resultado r = escreveDocumentos(empresa, f, pedido, periodo, *taxas, progresso); !r)
        return r;

    f.fechaTag("AuditFile");
    // Write errors from any of the steps above come to light here, and the file takes its final
    // name only if there were none.
    return f.conclui();
}

} // namespace Saft
