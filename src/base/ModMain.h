// The working context: the state every window and service of the main program shares for
// the whole run (installation folders, database settings, the logged-in user, the current
// company, values handed to report layouts and requests between windows), plus the names
// of the shared database connections.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class QSqlDatabase;

namespace ModMain {

// One cheque of the sheet being printed.
struct Cheque {
    double dblValor = 0;
    QString sLocal;
    QDate dData;
    QString sOrdem;
    QString sExtenso;
};

struct Contexto {
    // Installation and configuration (start-up and the configuration reader).
    QString sAppPath;
    QString sIniFicheiro;
    QString sMainDir;
    QString sErpsDir;
    QString sDataDir;
    QString sODBCDir;
    QString sConnect;
    QString sConnectG;
    QString sODBCPCS;
    // The key form of the company that is open: read from its database when it opens, whatever
    // the configuration file says (until then, the file's).
    bool bUseGUID = false;
    // The key form the configuration file gives ("USEGUID"): that of the companies this
    // installation makes.
    bool bUseGUIDConfiguracao = false;
    QString sCentralDir;
    QString sProvider;
    bool bFundo = true;
    QString sChaveImpressora = QStringLiteral("Printer");

    // Database credentials and port, read from the configuration file; they used to be
    // built into the program, so their defaults are those values.
    QString sUtilSQL = QStringLiteral("ADMIN");
    QString sPassSQL = QStringLiteral("KOLVA");
    QString sUtilMySQL = QStringLiteral("user");
    QString sPassMySQL = QStringLiteral("vask");
    QString sPassAccess = QStringLiteral("tulipra");
    int iPortaServidor = 0;   // 0: the driver's default port
    // Administrator login that the schema upgrade window proposes (SQL Server, MySQL).
    QString sUtilAdminSQL = QStringLiteral("sa");
    QString sPassAdminSQL = QStringLiteral("corvim");
    QString sUtilAdminMySQL = QStringLiteral("root");
    QString sPassAdminMySQL = QStringLiteral("corvim");
    // The MySQL account that layouts' own statements, the users' queries and a restore's
    // queries run under: no right of its own, the open company's reading role taken for each
    // session (ModBD::abreLigacaoMurada). Empty: none of them runs on a server.
    QString sUtilFormatosMySQL;
    QString sPassFormatosMySQL;

    // User (login).
    qint16 iCodUtil = 0;
    QString sNomeUtil;
    QString sPerfilUtil;

    // Company and dates.
    qint16 iCodEmpresa = 0;
    QString sNomeEmpresa;
    qint16 iAnoTrabalho = 0;
    QDate dDataTrabalho;
    std::optional<QDate> vDataFecho;
    bool bExpPelmora = false;
    QString sPelmoraDir;
    QString sBaseTesouraria;

    // Currency of the current company.
    quint8 byMoedaEuro = 0;
    quint8 byMoedaEscudo = 0;
    quint8 byMoedaActiva = 0;
    double dblCambioActiva = 0;

    // Values that printing hands to report layouts.
    QString sEmpNome, sEmpEnd1, sEmpEnd2, sEmpEnd3, sEmpContrib, sEmpConserv;
    qint32 lEmpConservN = 0;
    QString sEmpActP;
    double dblEmpCapSoc = 0;
    QString sEmpTelef1, sEmpTelef2, sEmpMovel, sEmpFax, sEmpEmail;
    std::array<QString, 6> sVias;          // 1 to 5 used
    std::array<QString, 4> sObservacoes;   // 1 to 3 used
    qint16 iVia = 0;
    QString sExtenso;
    std::array<Cheque, 4> tCheques;        // 1 to 3 used
    qint16 iChequeInicial = 0;
    qint16 iChequeSeguinte = 0;            // the slot the next cheque would take (4: sheet full)
    qint16 iChequesFolha = 0;              // cheques filled on the sheet (0 to 3)

    // Requests between windows.
    bool bCarregando = false;
    qint16 iChamador = 0;
    qint16 iTipoMov = 0;
    quint8 byOrigemDoc = 0;
    qint16 iRespostaMsg = 0;
    qint32 lPreviewTipoDoc = 0;
    QString sPreviewNumDoc;
    QString sPreviewTipoTer;
    double dblPreviewCodTer = 0;
    QDate dPreviewData;

    // Scratch loop counters: they carry nothing from one routine to another.
    qint32 lContador1 = 0;
    qint32 lContador2 = 0;
    qint32 lContador3 = 0;
};

// The one working context of the run.
Contexto& ctx();

// Puts every value back as at program start (tests, and nothing else).
void reiniciaContexto();

// Names of the shared connections (Qt named database connections).
inline constexpr const char* kCnPrincipal = "cnPrincipal";
inline constexpr const char* kCnEmpresa = "cnEmpresa";
inline constexpr const char* kCnTesouraria = "cnTesouraria";
inline constexpr const char* kCnExterna = "cnExterna";
inline constexpr const char* kCnVersao = "cnVersao";

// The database kind of the configuration, upper-cased: "ACCESS", "SQL", "ODBC", "MFOCUS".
QString tipoBD();

} // namespace ModMain
