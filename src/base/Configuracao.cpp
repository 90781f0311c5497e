/*
 * Creates the program's ini file when it cannot be read and reads settings from it, one
 * "key=value" line at a time. LeIni stores what it finds in the shared Contexto; leTipoBaseDados
 * and leDefinicoesActualizacao read the file again into structures of their own and leave Contexto
 * alone. The three readers ignore section headings, compare keys in upper case and keep their
 * defaults when the file cannot be read.
 */
#include "base/Configuracao.h"

#include "base/FicheirosPrivados.h"
#include "base/Texto1252.h"
#include "base/ModMain.h"

#include <QFile>

namespace ModMain {

QStringList linhasIniDefeito(const QString& pastaPrograma)
{
    // The heading with "connect-Type=" holds an equals sign, so the readers split it too, but its
    // key begins with a bracket and matches none. Connect and ConnectG are both written, and
    // ConnectG wins when read: changing Connect alone has no effect.
    return {
        QString::fromUtf8("[Localizações]"),
        QStringLiteral("MainDir=") + pastaPrograma + QStringLiteral("/.."),
        QStringLiteral("ErpsDir=") + pastaPrograma + QStringLiteral("/../Erps"),
        QStringLiteral("DataDir=") + pastaPrograma + QStringLiteral("/../Dados"),
        QStringLiteral("ODBCDir=") + pastaPrograma + QStringLiteral("/../ODBC"),
        QStringLiteral(" "),
        QStringLiteral("[connect-Type=(MFocus, Access, SQL, ODBC)]"),
        QStringLiteral("Connect=Access"),
        QStringLiteral("ConnectG=Access"),
        QStringLiteral(" "),
        QStringLiteral("ODBCPCS=") + kServidorDefeito,
        QStringLiteral("[sim/nao]"),
        QStringLiteral("Fundo=sim"),
        QStringLiteral("Provider=4.0"),
    };
}

bool garanteIni(const QString& caminho, const QString& pastaPrograma)
{
    {
        // A file that opens is left as it is, even when empty. The inner block closes this handle
        // before the file is created and written.
        QFile f(caminho);
        if (f.open(QIODevice::ReadOnly))
            return true;
    }
    // The file will hold the servers' passwords: its owner's only (the whole file written over
    // keeps the permissions of the one it replaces).
    return FicheirosPrivados::criaVazio(caminho) && Texto1252::escreveLinhas(caminho, linhasIniDefeito(pastaPrograma));
}

namespace {

// "True"/"False" in any case, or a number (non-zero is true); anything else is false.
bool leFlag(const QString& valor)
{
    const QString v = valor.trimmed();
    if (v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    // "1" and "-1" give true and "0" false; a word such as "sim" does not parse, so it is false
    // here.
    const double n = v.toDouble(&ok);
    return ok && n != 0;
}

} // namespace

void LeIni()
{
    // These settings return to their defaults before the file is opened, so they hold even if it
    // cannot be read. The folders, connection types and credentials are not reset: without a line
    // in the file they keep what Contexto already held.
    Contexto& c = ctx();
    c.bFundo = true;
    c.sProvider.clear();
    c.bUseGUID = false;
    c.bUseGUIDConfiguracao = false;
    c.sChaveImpressora = QStringLiteral("Printer");

    const auto linhas = Texto1252::leLinhas(c.sIniFicheiro);
    if (!linhas)
        return;
    for (const QString& linha : *linhas) {
        // Splitting at the first equals sign lets a value contain others: "SQLPASSWORD=a=b" gives
        // the password "a=b".
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString chave = linha.left(igual).toUpper();
        const QString valor = linha.mid(igual + 1);
        // Passwords are stored untrimmed, since a blank may belong to them, while user names are
        // trimmed. A repeated key takes its last line. FUNDO is off only for "NAO" in any case,
        // and a DBPORT that is no number becomes 0.
        if (chave == QLatin1String("MAINDIR"))
            c.sMainDir = valor;
        else if (chave == QLatin1String("ERPSDIR"))
            c.sErpsDir = valor;
        else if (chave == QLatin1String("DATADIR"))
            c.sDataDir = valor;
        else if (chave == QLatin1String("ODBCDIR"))
            c.sODBCDir = valor;
        else if (chave == QLatin1String("CONNECT"))
            c.sConnect = valor;
        else if (chave == QLatin1String("CONNECTG"))
            c.sConnectG = valor;
        else if (chave == QLatin1String("ODBCPCS"))
            c.sODBCPCS = valor;
        else if (chave == QLatin1String("USEGUID"))
            c.bUseGUID = c.bUseGUIDConfiguracao = leFlag(valor);
        else if (chave == QLatin1String("PROVIDER"))
            c.sProvider = valor.trimmed();
        else if (chave == QLatin1String("FUNDO"))
            c.bFundo = valor.toUpper() != QLatin1String("NAO");
        else if (chave == QLatin1String("CENTRALDIR"))
            c.sCentralDir = valor.trimmed();
        else if (chave == QLatin1String("PRINTERKEY"))
            c.sChaveImpressora = valor.trimmed();
        // Database credentials: settings with the values the program used to carry built in.
        else if (chave == QLatin1String("SQLUSER"))
            c.sUtilSQL = valor.trimmed();
        else if (chave == QLatin1String("SQLPASSWORD"))
            c.sPassSQL = valor;
        else if (chave == QLatin1String("MYSQLUSER"))
            c.sUtilMySQL = valor.trimmed();
        else if (chave == QLatin1String("MYSQLPASSWORD"))
            c.sPassMySQL = valor;
        else if (chave == QLatin1String("DBPASSWORD"))
            c.sPassAccess = valor;
        else if (chave == QLatin1String("DBPORT"))
            c.iPortaServidor = valor.trimmed().toInt();
        else if (chave == QLatin1String("ADMINSQLUSER"))
            c.sUtilAdminSQL = valor.trimmed();
        else if (chave == QLatin1String("ADMINSQLPASSWORD"))
            c.sPassAdminSQL = valor;
        else if (chave == QLatin1String("ADMINMYSQLUSER"))
            c.sUtilAdminMySQL = valor.trimmed();
        else if (chave == QLatin1String("ADMINMYSQLPASSWORD"))
            c.sPassAdminMySQL = valor;
        else if (chave == QLatin1String("LAYOUTMYSQLUSER"))
            c.sUtilFormatosMySQL = valor.trimmed();
        else if (chave == QLatin1String("LAYOUTMYSQLPASSWORD"))
            c.sPassFormatosMySQL = valor;
    }
    // Done after the loop so that ConnectG wins whichever line comes first: Connect=ODBC with
    // ConnectG=Access leaves sConnect as "Access".
    if (!c.sConnectG.isEmpty())
        c.sConnect = c.sConnectG;
}

// Keeps the two types apart, where LeIni merges them, so that notaTipoBaseDados can tell the user
// when they disagree.
TipoBaseDados leTipoBaseDados(const QString& ficheiroIni)
{
    TipoBaseDados t;
    const auto linhas = Texto1252::leLinhas(ficheiroIni);
    if (!linhas)
        return t;
    for (const QString& linha : *linhas) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual < 0)
            continue;
        const QString chave = linha.left(igual).toUpper();
        if (chave == QLatin1String("CONNECT"))
            t.connect = linha.mid(igual + 1);
        else if (chave == QLatin1String("CONNECTG"))
            t.connectG = linha.mid(igual + 1);
    }
    return t;
}

QString notaTipoBaseDados(const TipoBaseDados& t, const QString& ficheiroIni)
{
    const QString usado = t.usado().trimmed();
    QString nota;
    if (usado.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0)
        nota = QStringLiteral("Base de dados: ODBC (servidor MariaDB/MySQL indicado em ODBCPCS).");
    else if (usado.compare(QLatin1String("Access"), Qt::CaseInsensitive) == 0)
        nota = QStringLiteral("Base de dados: Access (ficheiros SQLite na pasta DataDir, só para este computador).");
    else
        nota = QStringLiteral("Base de dados: %1.").arg(usado.isEmpty() ? QStringLiteral("(nenhuma indicada)") : usado);
    const QString c = t.connect.trimmed();
    const QString g = t.connectG.trimmed();
    // The warning needs both values present and different beyond case and outer blanks: "ODBC" and
    // "odbc" add nothing. The three texts go into one arg call, which replaces them in a single
    // pass, so a "%2" inside the file's path stays as it is.
    if (!c.isEmpty() && !g.isEmpty() && c.compare(g, Qt::CaseInsensitive) != 0)
        nota += QStringLiteral("\nEm %1, ConnectG=%2 prevalece sobre Connect=%3: para usar %3, ponha ConnectG=%3 "
                               "ou apague a linha ConnectG.")
                    .arg(ficheiroIni, g, c);
    return nota;
}

DefinicoesActualizacao leDefinicoesActualizacao(const QString& ficheiroIni)
{
    // Starts from the structure's own defaults; a limit below replaces its default only when its
    // text is a usable number.
    DefinicoesActualizacao d;
    const auto linhas = Texto1252::leLinhas(ficheiroIni);
    if (!linhas)
        return d;
    // Reads a limit in megabytes and returns bytes: "200" gives 209,715,200. Zero, negatives, text
    // and anything above 1,048,576 return the value passed in. That ceiling keeps the product at
    // 2^40 or less, well within a qint64.
    auto megas = [](const QString& v, qint64 defeito) {
        bool ok = false;
        const qint64 n = v.trimmed().toLongLong(&ok);
        return ok && n > 0 && n <= 1024 * 1024 ? n * 1024 * 1024 : defeito;
    };
    for (const QString& linha : *linhas) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        if (igual <= 0)
            continue;
        const QString chave = linha.left(igual).toUpper();
        const QString valor = linha.mid(igual + 1);
        if (chave == QLatin1String("UPDATEURL")) {
            // A blank address keeps the default one, whereas a blank UPDATEKEY below does empty
            // the key.
            if (!valor.trimmed().isEmpty())
                d.endereco = valor.trimmed();
        } else if (chave == QLatin1String("UPDATEKEY")) {
            // The key stays as Base64 text, which is plain ASCII, so the change to Latin-1 loses
            // nothing of a well-formed key.
            d.chavePublica = valor.trimmed().toLatin1();
        } else if (chave == QLatin1String("UPDATEMAXDOWNLOAD")) {
            d.maxDescarga = megas(valor, d.maxDescarga);
        } else if (chave == QLatin1String("UPDATEMAXSIZE")) {
            d.maxDescompactado = megas(valor, d.maxDescompactado);
        } else if (chave == QLatin1String("UPDATEMAXFILES")) {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            // toInt also reports failure for a number too large for an int, so such a value leaves
            // the limit unchanged.
            if (ok && n > 0)
                d.maxEntradas = n;
        }
    }
    return d;
}

} // namespace ModMain
