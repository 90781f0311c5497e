// The companies a user may open and what the main window reads when it opens one: plain
// services over the main and company database handles.
#pragma once

#include "data/Esquema.h"
#include "base/Resultado.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class QSqlDatabase;

namespace Empresas {

// Schema version of a company database that this program works with.
inline constexpr qint32 kVersaoEsquema = Esquema::kVersaoActual;

struct Item {
    qint16 codigo = 0;
    QString texto;   // name (40 characters, padded) and "(ccc)"
};

// The list text of a company: the first 40 characters of its name, trimmed and padded to 40,
// then "(", the code in three digits and ")".
QString textoItem(const QString& nome, int codigo);
// The name back from a list text: its first 40 characters, trimmed.
QString nomeDeItem(const QString& texto);

// Creates the table of barred companies when the main database lacks it.
void garantePermiemp(QSqlDatabase& principal);

// The companies that the user may open (codes 0 to 999), sorted as the list shows them; a
// failure when the main database cannot be read.
ResultadoDe<QList<Item>> lista(QSqlDatabase& principal, qint16 codUtil);

// The schema version of a company database; a database without a version row gets one with 0.
// Refused first, in the words of textoTabelasEmFalta, for a database that lacks a table of its
// version (tabelasEmFalta): such a company is not worked on.
ResultadoDe<qint32> versao(QSqlDatabase& empresa);

// The tables a company database lacks of those its stored version has: the tables of the schema
// before the first upgrade step and those of every step up to that version (a database without a
// version counts as the oldest). Such a database was damaged (a server node that replayed an
// old log over a state transfer, a file cut short); a failure when it cannot be read.
ResultadoDe<QStringList> tabelasEmFalta(QSqlDatabase empresa);
// "A base de dados desta empresa está incompleta: ..." with the tables and what to do.
QString textoTabelasEmFalta(const QStringList& tabelas);
// "A base de dados desta empresa não pode ser lida: ..." for a file that is damaged or no
// database, with what to do.
QString textoBaseDanificada();

// Whether a company database at the stored version given needs the schema upgrade: an older
// version, or a current one whose special discounts and recurring fees still lack the type of
// third party in their key, or that lacks a column or an index of this program's own (which the
// upgrade gives too; a failure to tell of an index counts as none lacking), or that has no
// starting rows (ModBD::faltaLinhasModelo).
bool precisaActualizacao(QSqlDatabase& empresa, qint32 versaoGuardada);

struct Parametros {
    bool tabelasDinamicas = false;   // dynaon = 1
    int tipoTesouraria = 0;          // dstipo: 0 file, 1 SQL Server, 2 MySQL
    QString baseTesouraria;          // dsbase
    std::optional<QDate> fecho;
    std::optional<bool> expPelmora;  // parameter GestaoDocumentalUsa, when present
    std::optional<QString> pelmoraDir;
};

// The company's settings read at every opening (vrelprmstk and the document-management
// parameters); a company without a vrelprmstk row has no settings.
ResultadoDe<Parametros> leParametros(QSqlDatabase& empresa);

// A parameter text as a truth value: "True"/"Verdadeiro"/"Sim" or a non-zero number.
bool paraBooleano(const QString& texto);

// The document-management parameters of the company (param GestaoDocumentalUsa and
// GestaoDocumentalDir, keys in any case): each set when present, left as it was otherwise.
Resultado leGestaoDocumental(QSqlDatabase& empresa, std::optional<bool>& usa, std::optional<QString>& pasta);

// Opens the treasury link of the company (connection ModMain::kCnTesouraria); it is closed
// first. An empty name leaves it closed. A failure (with the reason) when it cannot be opened.
Resultado abreTesouraria(int tipo, const QString& base);
void fechaTesouraria();
// The same link under another connection name (a window's own link to the treasury database).
Resultado abreLigacaoTesouraria(int tipo, const QString& base, const QString& nome);
// Closes and removes a named connection, when there is one.
void fechaLigacao(const QString& nome);
// Replaces the treasury link in use by the one named: the new one is opened first and takes the
// place of the old one only when it opens; a failure leaves the old link as it was. An empty
// name closes the link.
Resultado trocaTesouraria(int tipo, const QString& base);
// The treasury connection; an invalid one while the company is not linked to the treasury.
QSqlDatabase bdTesouraria();

} // namespace Empresas
