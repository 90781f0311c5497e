/*
 * Validates a tax audit file with libxml2 and, independently of that, pulls its invoices out with
 * regular expressions. Validation compiles the schema on first use, parses the file into a tree
 * and checks that tree. One callback collects the schema and validation messages in a string list,
 * and an empty list is what tells the caller the file is valid. The schema's folder comes from
 * OVINTRA_SOURCE_DIR, which must be set before the first validation.
 */
#include "support/EsquemaSaft.h"

#include <QFile>
#include <QRegularExpression>

#include <cmath>

#include <libxml/parser.h>
#include <libxml/xmlschemas.h>

namespace testsupport {

namespace {

// libxml2 hands the list back as an untyped pointer, so whoever registers this callback must pass
// a QStringList that lives as long as the context uses it. Messages are trimmed because libxml2
// ends them with a newline.
void juntaErro(void* destino, const xmlError* e)
{
    auto* lista = static_cast<QStringList*>(destino);
    lista->append(QStringLiteral("%1: %2").arg(e->line).arg(QString::fromUtf8(e->message).trimmed()));
}

// The compiled schema, loaded once per process.
xmlSchemaPtr esquema(QStringList& erros)
{
    // Set only by a successful compile: after a failure it stays null, so the next call tries
    // again and reports into its own list. The schema stays owned here and callers must not free
    // it.
    static xmlSchemaPtr compilado = nullptr;
    if (compilado)
        return compilado;
    const QByteArray caminho = QFile::encodeName(pastaSaft() + QStringLiteral("/SAFTPT1.01_01.xsd"));
    xmlSchemaParserCtxtPtr ctx = xmlSchemaNewParserCtxt(caminho.constData());
    if (!ctx) {
        erros << QStringLiteral("the schema cannot be read: ") + QString::fromLocal8Bit(caminho);
        return nullptr;
    }
    xmlSchemaSetParserStructuredErrors(ctx, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &erros);
    compilado = xmlSchemaParse(ctx);
    xmlSchemaFreeParserCtxt(ctx);
    if (!compilado)
        erros << QStringLiteral("the schema does not compile");
    return compilado;
}

} // namespace

QString pastaSaft()
{
    return qEnvironmentVariable("OVINTRA_SOURCE_DIR") + QStringLiteral("/tests/data/saft");
}

QStringList errosEsquemaSaft(const QString& ficheiro)
{
    QStringList erros;
    xmlSchemaPtr s = esquema(erros);
    if (!s)
        return erros;
    const QByteArray caminho = QFile::encodeName(ficheiro);
    // XML_PARSE_NONET stops the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadFile(caminho.constData(), nullptr, XML_PARSE_NONET);
    if (!doc) {
        const xmlError* e = xmlGetLastError();
        erros << QStringLiteral("the file does not parse: ") + (e ? QString::fromUtf8(e->message).trimmed() : QString());
        return erros;
    }
    xmlSchemaValidCtxtPtr v = xmlSchemaNewValidCtxt(s);
    xmlSchemaSetValidStructuredErrors(v, reinterpret_cast<xmlStructuredErrorFunc>(juntaErro), &erros);
    const int r = xmlSchemaValidateDoc(v, doc);
    xmlSchemaFreeValidCtxt(v);
    xmlFreeDoc(doc);
    // A non-zero result that came with no message would otherwise return an empty list and pass as
    // valid.
    if (r != 0 && erros.isEmpty())
        erros << QStringLiteral("the file is not valid (%1)").arg(r);
    return erros;
}

QList<FacturaSaft> facturasSaft(const QString& ficheiro)
{
    // The lazy match ends at the first closing tag, so two invoices in a row give two matches
    // instead of one spanning both.
    static const QRegularExpression factura(QStringLiteral("<Invoice>(.*?)</Invoice>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression linha(QStringLiteral("<Line>(.*?)</Line>"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression numero(QStringLiteral("<InvoiceNo>([^<]*)</InvoiceNo>"));
    static const QRegularExpression liquido(QStringLiteral("<NetTotal>([^<]*)</NetTotal>"));
    static const QRegularExpression valor(QStringLiteral("<(Credit|Debit)Amount>([^<]*)</"));
    static const QRegularExpression tipo(QStringLiteral("<InvoiceType>([^<]*)</InvoiceType>"));
    static const QRegularExpression taxa(QStringLiteral("<TaxPercentage>([^<]*)</TaxPercentage>"));
    static const QRegularExpression motivo(QStringLiteral("<TaxExemptionReason>([^<]*)</TaxExemptionReason>"));
    // Rounds instead of truncating: 0.29 * 100 is slightly under 29 in a double and would lose a
    // cent. A missing amount is captured as empty text and becomes 0.
    const auto centimos = [](const QString& v) { return qint64(std::llround(v.toDouble() * 100)); };
    QFile f(ficheiro);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Windows-1252: the reasons' letters (ã, º) are Latin-1's.
    const QString texto = QString::fromLatin1(f.readAll());
    QList<FacturaSaft> r;
    for (auto i = factura.globalMatch(texto); i.hasNext();) {
        const QString corpo = i.next().captured(1);
        FacturaSaft x;
        x.numero = numero.match(corpo).captured(1);
        x.tipo = tipo.match(corpo).captured(1);
        x.liquido = centimos(liquido.match(corpo).captured(1));
        for (auto l = linha.globalMatch(corpo); l.hasNext();) {
            const QString li = l.next().captured(1);
            const QRegularExpressionMatch m = motivo.match(li);
            const QRegularExpressionMatch v = valor.match(li);
            const bool debito = v.captured(1) == QLatin1String("Debit");
            // True when the line stands on the invoice's own side. A debit of 10.00 gives 1000 in
            // an "NC" and -1000 in any other type.
            const bool doTipo = debito == (x.tipo == QLatin1String("NC"));
            x.linhas << LinhaSaft{(doTipo ? 1 : -1) * centimos(v.captured(2)), taxa.match(li).captured(1),
                                  m.hasMatch() ? m.captured(1) : QString(), debito};
        }
        r << x;
    }
    return r;
}

} // namespace testsupport
