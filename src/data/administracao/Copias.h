// Backups and restores of one company: a backup packs the company's database (a consistent
// snapshot, whatever writes meanwhile) and every report layout into vrl<code><yyyymmdd>.zip;
// a restore puts an archive's database back over the company's, staged and checked first, and
// on request its layouts, all or nothing. Both run off the user-interface thread: they open
// their own connections, report progress through callbacks and never prompt.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

namespace Copias {

// One line of the window's company list: the name's first 40 characters trimmed and filled
// with blanks to 40, then "(" the code in three digits ")".
struct ItemEmpresa {
    QString texto;
    qint16 codigo = 0;
};
QString textoEmpresa(const QString& nome, int codigo);
// Every company of the main database with a name, in the order the database gives them.
ResultadoDe<QList<ItemEmpresa>> empresas(QSqlDatabase principal);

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
};

struct Copia {
    QString arquivo;
    QStringList entradas;
};

// Backs the company up into the folder, under nomeArquivo(codigo, dia), with every "*.rpx" of
// the layouts folder. SQLite: the online backup of the live file; MySQL: mariadb-dump in one
// consistent transaction, the account handed over in a private options file; SQL Server: the
// server's BACKUP DATABASE into the main folder's "Backup" folder. Any step that fails fails the
// whole backup, and an archive already there is left as it was.
ResultadoDe<Copia> fazCopia(int codigo, const QString& pasta, const QDate& dia, const Acompanhamento& acomp = {});

struct PedidoRestauro {
    QString arquivo;    // the archive chosen; empty: nothing was chosen
    int codigo = 0;     // the company the archive must hold
    bool formatos = false;
    QString perfil;     // the user's profile: a restore is the administrator's
};

// Restores the company's database from the archive, and with formatos its layouts. Refused for
// any profile but the administrator's, without an archive, with an archive that holds another
// company's database, not the company's, or an entry that would land outside its folder. The
// database is unpacked and loaded into a staging copy and checked (SQLite: integrity check;
// every kind: the schema version) before it takes the place of the live one in one step; the
// live one is untouched by any failure. The company must not be open meanwhile.
Resultado restaura(const PedidoRestauro& pedido, const Acompanhamento& acomp = {});

// The archive's entry name for the company's database on the kind configured.
QString entradaBaseDados(int codigo);

} // namespace Copias
