/*
 * Compares the document a window shows with the header now stored under its key, and words the
 * refusal when they differ. confirmaDocumento checks the company first, from the connection's
 * database name alone, and then reads the header for type and number. It only reads; the caller
 * does the writing after a success.
 */
#include "data/regras/DocumentoMostrado.h"

#include "base/Recusas.h"
#include "data/DialectoExecucao.h"
#include "data/ResultadoBD.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <cmath>

namespace Regras {

namespace {

const QString kTitulo = QStringLiteral("Protector da base de dados");

// The type as its abbreviation, or its code when it has none.
QString nomeTipo(QSqlDatabase db, int tipo)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failed query also falls back to the code, so the refusal being worded still gets its text.
    if (ModBD::corre(q, QStringLiteral("SELECT DOC_ABRV FROM vreldocstk WHERE DOC_COD = ?"), {tipo}) && q.next()) {
        const QString a = q.value(0).toString().trimmed();
        if (!a.isEmpty())
            return a;
    }
    return QString::number(tipo);
}

// Null or unreadable text gives -1, which matches no type of 0 or above, so the document is
// refused rather than taken as type 0.
int tipoDe(const QVariant& v)
{
    bool ok = false;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(d) ? int(std::llround(d)) : -1;
}

} // namespace

std::optional<qint16> empresaDaLigacao(const QSqlDatabase& db)
{
    // The name must stand alone, at the start or after a slash, backslash or equals sign:
    // "/dados/vrel7.db" gives 7, "Database=vrel012;" gives 12, and "vrel1234" gives nothing. Three
    // digits at most always fit a qint16.
    static const QRegularExpression re(QStringLiteral("(?:^|[/\\\\=])vrel(\\d{1,3})(?:\\.db)?(?:;|$)"));
    const auto m = re.match(db.databaseName());
    if (!m.hasMatch())
        return std::nullopt;
    return static_cast<qint16>(m.captured(1).toInt());
}

// Type and number are kept as the caller passes them; only the company comes from the connection,
// and no query runs.
DocumentoMostrado mostradoDe(const QSqlDatabase& db, const QVariant& chave, int iTipoDoc, const QString& sNumero)
{
    DocumentoMostrado d;
    d.vChave = chave;
    d.iTipoDoc = iTipoDoc;
    d.sNumero = sNumero;
    d.iCodEmpresa = empresaDaLigacao(db);
    return d;
}

Resultado recusaSemDocumento()
{
    return Recusas::recusa(QStringLiteral("Este movimento não se encontra na base de dados."), QStringLiteral("Desconhecido"),
                           Prompt::Icone::Informacao);
}

QString textoOutraEmpresa(const QString& documento, qint16 empresaDocumento, qint16 empresaAberta)
{
    // Company 7 is shown as 007. The space after the document comes with its number, so an empty
    // one leaves no double space.
    return QStringLiteral("O documento %1é da empresa %2 e a empresa aberta é a %3.\n\n"
                          "Nada foi alterado: abra o documento de novo na empresa a que pertence.")
        .arg(documento.isEmpty() ? QString() : documento + QLatin1Char(' '))
        .arg(empresaDocumento, 3, 10, QLatin1Char('0'))
        .arg(empresaAberta, 3, 10, QLatin1Char('0'));
}

QString textoOutroDocumento(const QString& mostrado, const QString& guardado)
{
    return QStringLiteral("O documento %1 já não é o que está guardado com esta chave (é o %2).\n\n"
                          "Nada foi alterado: feche a janela e abra o documento de novo.")
        .arg(mostrado, guardado);
}

Resultado confirmaDocumento(QSqlDatabase db, const DocumentoMostrado& mostrado, bool* semDocumento)
{
    if (semDocumento)
        *semDocumento = false;
    const auto texto = [&db](int tipo, const QString& numero) {
        return numero.trimmed().isEmpty() ? nomeTipo(db, tipo) : nomeTipo(db, tipo) + QLatin1Char(' ') + numero.trimmed();
    };
    // Compared before the key is used, since in another company's database the same key may lead
    // to an unrelated header. A connection whose name gives no company skips this check.
    if (mostrado.iCodEmpresa) {
        const std::optional<qint16> aberta = empresaDaLigacao(db);
        if (aberta && *aberta != *mostrado.iCodEmpresa)
            return Recusas::recusa(textoOutraEmpresa(mostrado.sNumero.trimmed(), *mostrado.iCodEmpresa, *aberta), kTitulo);
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!ModBD::corre(q, QStringLiteral("SELECT TIPO_DOC_S, NRDOC_S FROM vrelcabstk WHERE CHAVE_CABECALHO = ?"),
                      {mostrado.vChave}))
        return ModBD::falhaDe(q, db);
    if (!q.next()) {
        if (semDocumento)
            *semDocumento = true;
        return recusaSemDocumento();
    }
    // Both values are copied and the query finished before texto runs its own queries on the same
    // connection.
    const int tipo = tipoDe(q.value(0));
    const QString numero = q.value(1).toString();
    q.finish();
    // Numbers are compared trimmed, so "15 " equals "15", and a blank shown number is not
    // compared; the type always is.
    const bool outroNumero = !mostrado.sNumero.trimmed().isEmpty() && numero.trimmed() != mostrado.sNumero.trimmed();
    if (tipo != mostrado.iTipoDoc || outroNumero)
        return Recusas::recusa(textoOutroDocumento(texto(mostrado.iTipoDoc, mostrado.sNumero), texto(tipo, numero)), kTitulo);
    return {};
}

} // namespace Regras
