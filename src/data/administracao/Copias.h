// Backups and restores of one company: a backup packs the company's database (a consistent
// snapshot, whatever writes meanwhile) and every report layout into vrl<code><yyyymmdd>.zip;
// a restore puts an archive's database back over the company's, staged and checked first, and
// on request its layouts, all or nothing. Both run off the user-interface thread: they open
// their own connections, report progress through callbacks and never prompt.
#pragma once

#include "base/Resultado.h"
#include "data/ConsultaLayout.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace ModMain {
struct Contexto;
}

namespace Copias {

// What a backup or a restore needs of the installation, handed in by its caller: the folders
// and the server account that the MySQL client programs log in with.
struct ContaServidor {
    QString utilizador;
    QString senha;
    QString servidor;
    int porta = 0;   // 0: the client's default port
};
struct Ambiente {
    QString pastaDados;       // the working folders go beside the data (none: the system's temporary folder)
    QString pastaPrincipal;   // SQL Server: the backup goes into its "Backup" folder
    QString pastaFormatos;    // the report layouts
    ContaServidor conta;
};
// The installation's folders and server account as the working context holds them.
Ambiente ambienteDe(const ModMain::Contexto& c);

// One line of the window's company list: the name's first 40 characters trimmed and filled
// with blanks to 40, then "(" the code in three digits ")".
struct ItemEmpresa {
    QString texto;
    qint16 codigo = 0;
};
QString textoEmpresa(const QString& nome, int codigo);
// Every company of the main database with a name that the user may open (the company rights
// the login uses), in the order the database gives them.
ResultadoDe<QList<ItemEmpresa>> empresas(QSqlDatabase principal, qint16 utilizador);

// "vrl" + code (no leading zeros) + yyyymmdd + ".zip".
QString nomeArquivo(int codigo, const QDate& dia);
// The SQL Server backup file: <main folder>/Backup/Vrel<code>_backup_<yyyymmdd>.bak.
QString ficheiroBackupSqlServer(const QString& pastaPrincipal, int codigo, const QDate& dia);
// The SQL Server backup statement for the company's database: the database name quoted as an
// identifier, the file path and the backup's name bound, in that order.
struct Instrucao {
    QString sql;
    QVariantList valores;
};
Instrucao instrucaoBackupSqlServer(int codigo, const QString& caminho);

// Progress: text lines for the window's list and a percentage; both may be called from the
// thread the service runs on. cancelado, when given, is asked between steps.
struct Acompanhamento {
    std::function<void(const QString&)> linha;
    std::function<void(int)> percentagem;
    // A restore stops, refused with nothing changed, when this answers true before the live
    // company is replaced.
    std::function<bool()> cancelado;
};

struct Copia {
    QString arquivo;
    QStringList entradas;
    QStringList deixadas;   // the company's tables made outside the program, left out
};

// Backs the company up into the folder, under nomeArquivo(codigo, dia), with every "*.rpx" of
// the layouts folder; refused for a company the user may not open. SQLite: the online backup of
// the live file; MySQL: mariadb-dump of the company's tables in one consistent transaction, every
// row written with its columns' names, the account handed over in an options file that has no
// name on disk; SQL Server: the server's
// BACKUP DATABASE into the main folder's "Backup" folder.
// What a company database holds beyond the program's tables: the users' queries (views), which
// travel in an entry of their own (entradaConsultas: each query's name and SELECT, never as a
// statement) when the company has any; tables made outside the program (the SQL console's),
// which stay out of the archive, since a restore takes no schema from an archive, and which a
// restore keeps where they are (the success's message names them: they are lost with the
// company's database), and so does it name the queries a restore of the archive would leave
// out (those the SQL console makes beyond the query window's bounds); any trigger, which stays
// out. The work is done in a locked folder beside
// the data; the archive is readable by its owner only. Any step that fails fails the whole
// backup, and an archive already there is left as it was; its message (Portuguese, without the
// engine's) says that the company was not changed.
ResultadoDe<Copia> fazCopia(const Ambiente& ambiente, int codigo, qint16 utilizador, const QString& pasta,
                            const QDate& dia, const Acompanhamento& acomp = {});

struct PedidoRestauro {
    QString arquivo;    // the archive chosen; empty: nothing was chosen
    int codigo = 0;     // the company the archive must hold
    bool formatos = false;
    QString perfil;     // the user's profile: a restore is the administrator's
    // A bound below the free space on what the restore may write in its working folder (what it
    // unpacks, checked before, and on SQLite its staging file with it, bounded as it is
    // written); negative: none.
    qint64 limiteBytes = -1;
};

// Restores the company's database from the archive, and with formatos its layouts. Refused for
// any profile but the administrator's, without an archive, with an archive that holds another
// company's database, not the company's, an entry that would land outside its folder, or what
// it writes on this computer larger than the free space less the margin a restore leaves (what
// it unpacks, and on SQLite the staging file and the write into the company's file, each about
// the archive's database again), or what it unpacks larger than limiteBytes: the refusal gives
// the space free and the space needed, and what it counts.
//
// A restore needs nothing of the live company: a company whose database is missing, empty or
// damaged (a file cut short or overwritten, a server database dropped) restores from its
// backup. Its key form, its user columns and its structure are the archive's, as checked
// against the program's schema: an archive whose key form differs from the live company's
// restores in its own form, whole.
//
// A restore loads data, never code: no text of the archive is handed to the database engine as
// a statement. Its course, each part a unit of its own:
// - the reader (LeitorCopia.h) reads the archive's database through once first (its tables, its
//   counters, the key form its tables declare, the version it states, on MariaDB every row of
//   the dump checked), bounded by the program's own schema: a table or a column it does not know
//   refuses the archive where it is met; the users' own header columns (an "x" name of a type
//   the program gives one) are taken, as many as the header table takes;
// - the guard (GuardaCopia.h) takes the company's row in the main database: one restore of a
//   company at a time, on any desk or node, judged by the database server's clock (on SQLite by
//   the other run's lock), never a desk's; a second one is refused naming the desk that holds it;
// - the writer (EscritorCopia.h) loads the rows with bound values into the company's tables that
//   the program makes itself on a staging database of the run's own (SQLite: a file in the
//   working folder, no larger than the free space; MariaDB: vrel<code>_r<run>), from its schema
//   at the archive's version in the archive's key form with the archive's user header columns;
//   every value as it was saved (an empty text stays empty, NULL stays NULL) and every counter as
//   the archive kept it, but a creation order's, which is what the rows need (the next after the
//   greatest order), and an auto-numbered table's past half its column's range, which is taken
//   likewise. An archive of an older version is then brought to the program's version
//   by its own upgrade steps;
// - what the live company holds beyond the program's tables stays: on SQLite its queries (views)
//   and its tables made outside the program (with their rows) are made again on the staging
//   file from the live file's own definitions; on MariaDB they stay in the live database;
// - the archive's queries (entradaConsultas) are taken within the bounds the query window keeps
//   (no larger an entry than kMaximoEntradaConsultas, none longer than
//   ModBD::kMaximoTextoConsulta, no more than make the company's ModBD::kMaximoConsultas, its own
//   counted first, none reading queries through queries deeper or heavier than the window
//   lets a query read, ModBD::excesso, judged from the texts before any is planned, the live
//   company's queries it may read with theirs) and made as
//   new queries on the staging database, before the swap, through the check a query typed in
//   its window passes (ModBD::verificaConsulta), each once, after the archive's queries it
//   names (one that reads a query of the archive left out is told so); those the live company's
//   queries name stay. On MariaDB, whose
//   views keep the name of the database they were made in, those made on the staging database
//   are made again in the live one right after the swap from the statements as checked, each
//   undone if the count the window makes passes the bound. What is left out is told by reason, a
//   few names and how many; an entry too large or unreadable leaves the queries out, and only
//   them. A backup tells, by the same rule, which of the company's queries a restore of its
//   archive would leave out;
// - the swap (TrocaCopia.h) puts the staged company in the live one's place in one step: SQLite
//   through the online backup into the live file (one that is no database emptied in place
//   first, once the swap holds it, what it held kept beside it), so that desks with the company
//   open go on in the restored company; MariaDB by one RENAME TABLE of the program's tables, the
//   live ones set aside in a database of the run's, waiting a bounded time for the desks' open
//   transactions (GuardaCopia.h, kEsperaBloqueioRestauro).
// Acompanhamento::cancelado is asked between the steps and within them (the staging, each
// table's load, the company's own tables and queries, the archive's queries, the
// swap's wait for the desks, on SQLite and before each try of its RENAME on the servers) until
// the swap is done: a cancel leaves the company as it was, the layouts too, and the restore
// refused saying so. From the first step that cannot be undone (the layouts installed, the
// swap) to its end a restore keeps a mark in the main database (GuardaCopia.h, MarcaRestauro),
// which the next opening of a restore killed meanwhile tells (avisoRestauroInterrompido).
// Whatever fails, the message says where the company stands, read back from where its tables
// are: not changed (any failure before the swap, or a swap that did nothing: a swap whose
// statement came back on a connection still up says so at once, naming the desks that kept the
// tables when it waited in vain), or, when that cannot be told (the server out of reach after a
// connection lost in the swap), that it is not known whether it was replaced, and what to do. A
// failure names the server's or the disk's cause (the disk full, a privilege refused, the
// connection lost), never blaming the archive for the server. On success, mensagem holds what
// the user is told besides the completion: the live company's queries or tables that could not
// be kept, the archive's queries left out, a damaged company of which nothing was kept.
Resultado restaura(const Ambiente& ambiente, const PedidoRestauro& pedido, const Acompanhamento& acomp = {});

// A database a restore left on the server that the server cannot drop, and the folder of the
// server's data to remove by hand.
struct RestoPreso {
    QString base;
    QString pasta;
};

// Where the working folders of backups and restores go: the data folder, or the system's
// temporary folder when there is none.
QString pastaTrabalhos(const Ambiente& ambiente);

// Removes what backups and restores killed halfway left behind: their working folders beside
// the data (those no run holds locked), the account files of older versions, and on MySQL the
// staging databases of runs that are no longer alive as the guard judges them (a run on another
// desk or node keeps its own; see GuardaCopia.h). Run at every login; failures are left for the
// next one, but a database the server cannot drop (its folder left with files the server does
// not remove, by a server that stopped while it dropped it) goes into presas, when given, with
// the folder to remove: no later cleanup can drop it.
Resultado limpaRestos(const Ambiente& ambiente, QList<RestoPreso>* presas = nullptr);
// What a desk tells of such databases: which, and the folders to remove on the server.
QString textoRestosPresos(const QList<RestoPreso>& presas);

// What a restore of the company that was killed halfway (its mark standing, its run no longer
// alive: GuardaCopia.h) left undone, as the opening of the company tells it, in Portuguese, with
// the archive to restore again; the archive's queries it had still to make are named by those
// the company (empresa) lacks. Empty when there is nothing to tell (no such restore, or nothing
// of it left undone); a failure when the main database could not be read.
ResultadoDe<QString> avisoRestauroInterrompido(const Ambiente& ambiente, int codigo, QSqlDatabase empresa);

// The archive's entry name for the company's database on the kind configured.
QString entradaBaseDados(int codigo);
// The archive's entry that carries the users' queries: "vrel<code>-consultas.json".
QString entradaConsultas(int codigo);
// The largest such entry a restore reads: what a backup writes of the most queries a company
// keeps (ModBD::kMaximoConsultas), each of the longest name and SELECT
// (ModBD::kMaximoTextoConsulta), every character as JSON may escape it ("\u0001"). A larger
// entry leaves the archive's queries out, and nothing else.
inline constexpr qint64 kMaximoEntradaConsultas =
    64 + qint64(ModBD::kMaximoConsultas) * (6 * (ModBD::kMaximoTextoConsulta + 64) + 64);

} // namespace Copias
