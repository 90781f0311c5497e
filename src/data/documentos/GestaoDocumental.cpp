/*
 * Writes the files a document-management product picks up: a PDF and a classification XML per
 * document, a list of third parties, and a list of document types. Each export asks for the user's
 * permission first, resolves the target path through caminho, reads the database and builds the
 * XML in memory with LinhasGd. Text passes through escapa and then acrescentaLatin1, in that
 * order, because the second step adds character references whose ampersand must stay unescaped.
 * The XML reaches the disk in one call at the end, gravaFicheiroGd, so a refusal or read error
 * before it leaves the existing XML file untouched.
 */
#include "data/documentos/GestaoDocumental.h"

#include "data/empresa/DadosEmpresa.h"
#include "data/regras/Permissao.h"

#include "base/TextoXml.h"
#include "data/DialectoLeitura.h"
#include "data/ResultadoBD.h"
#include "data/documentos/ImprimeDocumentos.h"
#include "platform/relatorios/Exportacao.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cmath>

namespace GestaoDocumental {

// The header's extern declaration gives this constant external linkage; a const at namespace scope
// would otherwise be visible in this source file alone.
const QString kTextoSemPermissaoTerceiros =
    QString::fromUtf8("Você não tem permissão para exportar terceiros!");

namespace {

// The encoding named here must match the bytes acrescentaLatin1 produces; changing one without the
// other makes accented text unreadable.
const char* const kDeclaracaoGd = "<?xml version='1.0' encoding='ISO-8859-1'?>";

// The lines of one XML file, in ISO-8859-1, each ended by CR LF.
class LinhasGd {
public:
    LinhasGd() { linha(QString::fromLatin1(kDeclaracaoGd)); }
    // Takes markup that is already complete: nothing is escaped here, so callers that build a line
    // by hand must pass their values through escapa first.
    void linha(QStringView texto)
    {
        acrescentaLatin1(m_bytes, texto);
        m_bytes += "\r\n";
    }
    void abre(const char* tag) { linha(QStringLiteral("<%1>").arg(QLatin1String(tag))); }
    void fecha(const char* tag) { linha(QStringLiteral("</%1>").arg(QLatin1String(tag))); }
    // "<tag>value</tag>", the value escaped.
    void elemento(const char* tag, const QString& valor)
    {
        const QLatin1String t(tag);
        // Both arguments go into one arg call, which replaces the markers in a single pass. With
        // chained calls, a value containing "%2" would itself be taken as a marker.
        linha(QStringLiteral("<%1>%2</%1>").arg(t, escapa(valor)));
    }
    const QByteArray& bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Writes the bytes under a temporary name beside the file, which then takes the file's name.
Resultado gravaFicheiroGd(const QString& caminho, const QByteArray& bytes)
{
    QSaveFile f(caminho);
    // The conditions run in order, so commit, which replaces the old file, is reached only when
    // every byte was accepted; a short write counts as a failure.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        // The reason is copied before the writing is cancelled, so the message tells of the step
        // that failed.
        const QString motivo = f.errorString();
        f.cancelWriting();
        return Resultado::falha(QStringLiteral("Não foi possível gravar o ficheiro %1.\n%2")
                                    .arg(QDir::toNativeSeparators(caminho), motivo));
    }
    return {};
}

// Turns a database null, such as a LEFT JOIN without a match gives, into an empty text, so the
// element is still written but empty.
QString textoGd(const Dialecto::Leitura& l, int coluna)
{
    return l.nulo(coluna) ? QString() : l.texto(coluna);
}

} // namespace

ResultadoDe<QString> caminho(const QString& pasta, const QString& nome)
{
    // Trimming serves only this test: a folder of blanks counts as not set, while any other is
    // used below exactly as given.
    if (pasta.trimmed().isEmpty())
        return Resultado::falha(QStringLiteral("A pasta da gestão documental não está definida nos parâmetros da empresa."));
    const QFileInfo info(pasta);
    if (!info.isDir())
        return Resultado::falha(
            QStringLiteral("A pasta da gestão documental %1 não existe.").arg(QDir::toNativeSeparators(pasta)));
    return QDir(pasta).filePath(Movimentos::nomeFicheiroSeguro(nome));
}

QString escapa(QStringView valor)
{
    // Forbidden characters go first, then each remaining one is escaped once in a single pass, so
    // the ampersands added are not escaped again: A & <B> becomes A &amp; &lt;B&gt;.
    const QString limpo = TextoXml::semProibidos(valor);
    QString r;
    r.reserve(limpo.size());
    for (const QChar c : limpo) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"': r += QLatin1String("&quot;"); break;
        case '\'': r += QLatin1String("&#39;"); break;
        default: r += c;
        }
    }
    return r;
}

void acrescentaLatin1(QByteArray& destino, QStringView texto)
{
    // Working on whole code points makes a surrogate pair one reference instead of two invalid
    // ones.
    const QList<uint> pontos = texto.toUcs4();
    for (const uint c : pontos) {
        // Up to 0xFF the code point is the ISO-8859-1 byte itself, so é (0xE9) is one byte. Above
        // that, € (0x20AC) becomes &#8364; and a character XML does not admit is dropped.
        if (c <= 0xFF)
            destino += static_cast<char>(c);
        else if (TextoXml::caracterAdmitido(c))
            destino += "&#" + QByteArray::number(c) + ';';
    }
}

QString numero(const QVariant& v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    // A value that is not a number, or is infinite or NaN, is written as 0; only null gives an
    // empty text.
    double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        d = 0;
    // Fixed notation with ten decimals avoids exponents and always leaves a point to trim after:
    // 1234.5 gives 1234.5000000000, then 1234.5, and 100 gives 100.0000000000, then 100. The zeros
    // of the whole part are kept because trimming stops at the point.
    QString s = QString::number(d, 'f', 10);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A tiny negative such as -0.00000000001 rounds to -0.0000000000 and is trimmed to -0, which
    // is written as plain 0.
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    s.replace(QLatin1Char('.'), QLatin1Char(','));
    return s;
}

QString data(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

Resultado exportaClassificacao(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& autor,
                               qint16 tipoDoc, const QString& numeroDoc)
{
    if (const Resultado r = Regras::permiteExportar(db, codUtil, tipoDoc); !r)
        return r;
    // Type 5 and number 123 give 5_123, used both for the file name, which caminho makes safe, and
    // for the iddoc id below.
    const QString nome = QStringLiteral("%1_%2").arg(tipoDoc).arg(numeroDoc);
    const ResultadoDe<QString> ficheiro = caminho(pasta, nome + QStringLiteral(".xml"));
    if (!ficheiro)
        return ficheiro;

    QString docNome, docAbrv, tipoTerceiro, terceiro, dataDoc;
    // Stays 0 when no row is found, whereas a row whose LIQU_TD is null makes it null and the
    // valor element empty.
    QVariant total = 0;
    {
        Dialecto::Leitura l(db);
        // The columns are read by position below, so one added in the middle shifts the indexes.
        // The LEFT JOINs keep the document's row even when its type or third-party type has no
        // match.
        if (!l.executa(QStringLiteral(
                           "SELECT DOC_NOME, DOC_ABRV, TIPOS_NOME, DATA_DOC_S, NRDOC_S, NOME_CLIENTE_S, LIQU_TD"
                           " FROM (vrelcabstk LEFT JOIN vreltip ON vrelcabstk.TIPTER_S = vreltip.TIPOS_ABRV)"
                           " LEFT JOIN vreldocstk ON vrelcabstk.TIPO_DOC_S = vreldocstk.DOC_COD"
                           " WHERE vrelcabstk.TIPO_DOC_S = ? AND vrelcabstk.NRDOC_S = ?"),
                       {tipoDoc, numeroDoc}))
            return ModBD::falhaDe(l.erro(), db);
        if (l.proxima()) {
            docNome = textoGd(l, 0);
            docAbrv = textoGd(l, 1);
            tipoTerceiro = textoGd(l, 2);
            dataDoc = l.nulo(3) ? QString() : data(l.data(3));
            terceiro = textoGd(l, 5);
            total = l.nulo(6) ? QVariant() : QVariant(l.numero(6));
        }
        // proxima returning false can mean no row or a failed read; without this test a failure
        // would be exported as a document that does not exist.
        if (l.erro().isValid())
            return ModBD::falhaDe(l.erro(), db);
    }

    LinhasGd x;
    x.abre("classificacao");
    x.elemento("caminho_pasta", pasta);
    x.elemento("tipoentidade", tipoTerceiro);
    x.elemento("entidade", terceiro);
    x.elemento("contacto", QString());
    x.elemento("tipo_documento", docNome);
    x.elemento("workflow", docNome);
    x.elemento("titulo", docNome + QStringLiteral(" n.º ") + numeroDoc);
    x.elemento("codigo", docAbrv + QLatin1Char('-') + numeroDoc);
    x.elemento("valor", numero(total));
    x.elemento("autor", autor);
    x.elemento("elaborado_em", dataDoc);
    // These elements have no source in the database here, but are still written, empty.
    for (const char* vazio : {"sumario", "descricao", "localizacao_fisica", "palavra_chave", "assunto", "centro_custo"})
        x.elemento(vazio, QString());
    x.abre("iddocassoc");
    // Built through linha because of the attribute, so the escaping elemento would do is done here
    // by hand.
    x.linha(QStringLiteral("<iddoc id=\"%1\"/>").arg(escapa(nome)));
    x.elemento("cod_assoc", QString());
    x.fecha("iddocassoc");
    x.fecha("classificacao");
    return gravaFicheiroGd(*ficheiro, x.bytes());
}

Resultado exportaDocs(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& autor,
                      const Relatorios::Documento& copia, qint16 tipoDoc, const QString& numeroDoc)
{
    // exportaClassificacao checks again, but only after the PDF is written; this check keeps a
    // refused user from leaving a PDF in the folder.
    if (const Resultado r = Regras::permiteExportar(db, codUtil, tipoDoc); !r)
        return r;
    const ResultadoDe<QString> pdf = caminho(pasta, QStringLiteral("%1_%2.pdf").arg(tipoDoc).arg(numeroDoc));
    if (!pdf)
        return pdf;
    QString erro;
    if (!Relatorios::Exportacao::pdf(copia, *pdf, &erro))
        return Resultado::falha(
            QStringLiteral("Não foi possível gravar o ficheiro %1.\n%2").arg(QDir::toNativeSeparators(*pdf), erro));
    // The PDF is already in place at this point, so a failure returned from here leaves it without
    // a new classification file.
    return exportaClassificacao(db, codUtil, pasta, autor, tipoDoc, numeroDoc);
}

Resultado exportaTerceiros(QSqlDatabase db, qint16 codUtil, const QString& pasta, const QString& tipo, qint32 de,
                           qint32 ate)
{
    // The parties' file is theirs to keep up: the right to change third parties.
    Resultado falha;
    if (!Empresas::TemPermissao(db, codUtil, Regras::OperacaoPermissao::Alterar, Regras::AreaPermissao::Terceiros, &falha)) {
        // A false answer has two causes: falha holds an error when the permission could not be
        // read, and otherwise the user simply lacks the right.
        if (!falha)
            return falha;
        return Resultado::recusada(kTextoSemPermissaoTerceiros, QStringLiteral("Acesso negado"));
    }
    const ResultadoDe<QString> ficheiro =
        caminho(pasta, QStringLiteral("Entidades_%1%2_%3.xml").arg(tipo).arg(de).arg(ate));
    if (!ficheiro)
        return ficheiro;
    LinhasGd x;
    x.abre("entidades");
    Dialecto::Leitura l(db);
    // MORADA3TER feeds codpostal and MORADA2TER feeds localidade, so putting these columns in
    // numeric order would swap the two values.
    if (!l.executa(QStringLiteral("SELECT TIPOS_NOME, MORADA1TER, MORADA3TER, MORADA2TER, TELEF1TER, TELEF2TER, FAXTER,"
                                  " TerEmail, OBS1TER, CONTRTER"
                                  " FROM vrelter LEFT JOIN vreltip ON vrelter.TIPOTER = vreltip.TIPOS_ABRV"
                                  " WHERE TIPOTER = ? AND CODTER >= ? AND CODTER <= ? ORDER BY CODTER"),
                   {tipo, de, ate}))
        return ModBD::falhaDe(l.erro(), db);
    while (l.proxima()) {
        const QString morada = textoGd(l, 1), codPostal = textoGd(l, 2), localidade = textoGd(l, 3),
                      telFixo = textoGd(l, 4), telMovel = textoGd(l, 5), fax = textoGd(l, 6);
        x.abre("entidade");
        x.elemento("idatributo", QString());
        x.linha(QStringLiteral("<idtipoentidade id='%1'>%2</idtipoentidade>").arg(escapa(tipo), escapa(textoGd(l, 0))));
        // The same six address and contact elements appear twice per party, in the entity itself
        // and in its single localizacao, so both are written from the values read above.
        const auto local = [&] {
            x.elemento("morada", morada);
            x.elemento("codpostal", codPostal);
            x.elemento("localidade", localidade);
            x.elemento("telfixo", telFixo);
            x.elemento("telmovel", telMovel);
            x.elemento("fax", fax);
        };
        local();
        x.elemento("email", textoGd(l, 7));
        x.elemento("link", QString());
        x.elemento("observ", textoGd(l, 8));
        x.elemento("numcontrib", textoGd(l, 9));
        x.elemento("dominio", QString());
        x.elemento("nib", QString());
        x.elemento("idexternoentidade", QString());
        x.abre("localizacoes");
        x.abre("localizacao");
        local();
        x.elemento("idexternolocal", QString());
        x.fecha("localizacao");
        x.fecha("localizacoes");
        x.fecha("entidade");
    }
    // Rows may already have been collected when a read fails; returning here keeps a shortened
    // list from replacing the previous file.
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    x.fecha("entidades");
    return gravaFicheiroGd(*ficheiro, x.bytes());
}

Resultado exportaTiposDoc(QSqlDatabase db, qint16 codUtil, const QString& pasta, qint32 de, qint32 ate)
{
    if (const Resultado r = Regras::permiteExportar(db, codUtil); !r)
        return r;
    const ResultadoDe<QString> ficheiro = caminho(pasta, QStringLiteral("TiposDoc.xml"));
    if (!ficheiro)
        return ficheiro;
    // A range of 1 to 5000 becomes 1 to 999. One starting above 999 matches no row, and the file
    // is still written, with an empty tiposdoc.
    ate = std::min(ate, kUltimoTipoUtilizador);
    LinhasGd x;
    x.abre("tiposdoc");
    Dialecto::Leitura l(db);
    if (!l.executa(QStringLiteral("SELECT DOC_COD, DOC_NOME, DOC_ABRV FROM vreldocstk"
                                  " WHERE DOC_COD >= ? AND DOC_COD <= ? ORDER BY DOC_COD"),
                   {de, ate}))
        return ModBD::falhaDe(l.erro(), db);
    while (l.proxima()) {
        x.abre("tipodoc");
        x.elemento("idtipodoc", l.nulo(0) ? QString() : QString::number(l.inteiro(0)));
        x.elemento("descricao", textoGd(l, 1));
        x.elemento("sigla", textoGd(l, 2));
        x.fecha("tipodoc");
    }
    if (l.erro().isValid())
        return ModBD::falhaDe(l.erro(), db);
    x.fecha("tiposdoc");
    return gravaFicheiroGd(*ficheiro, x.bytes());
}

} // namespace GestaoDocumental
