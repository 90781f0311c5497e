// The exchange of a company's documents and current-account movements with another company
// through an XML file: the export writes every row of the document headers (vrelcabstk), of
// the document lines (vrellinstk) and of the movements (vrelmov), every column; the import
// reads such a file back into the open company under new keys.
//
// The file is UTF-8 XML of the program's own layout:
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <ExportacaoDados versao="1">
//     <vrelcabstk><CHAVE_CABECALHO>7</CHAVE_CABECALHO><DATA_DOC_S>2024-01-10</DATA_DOC_S>...</vrelcabstk>
//     <vrellinstk><CAB_NUMERO>7</CAB_NUMERO><CAB_LINHA>1</CAB_LINHA>...</vrellinstk>
//     <vrelmov><MV_NR>12</MV_NR>...<MV_DTV nulo="1"/>...</vrelmov>
//   </ExportacaoDados>
//
// One element per row, named after its table; one child per column, named after the column.
// A Null value is an empty child with the attribute nulo="1". Dates are "yyyy-MM-dd", dates
// with a time "yyyy-MM-ddTHH:mm:ss[.zzz]", numbers in invariant form (a point for decimals, no
// grouping), texts exactly as stored: the writer escapes what XML needs (a carriage return is
// written as a character reference, so that the reader's line-end normalisation does not lose
// it) and nothing is trimmed. The export writes the headers first, then the lines, then the
// movements; the import takes a line only after its header.
//
// Both directions stream: the export reads the rows as they come from the database and writes
// them as it goes; the import reads an element at a time and writes as it reads. Only the map
// from a header's key in the file to its new key, and each document's type and number with the
// posting the import made for it, are held (one entry per header, none per line); and, while
// their movements are read, the lines of the receipts and settlement documents not yet all met;
// and the rows of the bills, written whole at the end.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace ExportacaoDados {

// The root element of the file and its layout's version.
inline constexpr const char* kRaiz = "ExportacaoDados";
inline constexpr int kVersao = 1;

// The tables exchanged, in the order the file holds them.
const QStringList& tabelas();

// The largest file the import reads (bytes): a larger one is refused before a row is read,
// and the reading stops when it goes beyond it.
inline constexpr qint64 kTamanhoMaximo = qint64(8) << 30;

// How many rows of each table were written or read.
struct Contagem {
    qint64 cabecalhos = 0;
    qint64 linhas = 0;
    qint64 movimentos = 0;
    qint64 total() const { return cabecalhos + linhas + movimentos; }
};

// Progress of a run: done out of total (rows for the export, bytes for the import). Called
// now and then, not for every row.
using Progresso = std::function<void(qint64 feito, qint64 total)>;

// Writes the company's headers, lines and movements to the file (replaced only when the whole
// file is written: a failure leaves no file and an existing one as it was). The file carries
// every document of the company: a user from whom the administrator hides a document type
// (iCodUtil, Regras::permiteExportar of every type) is refused as the tax audit file refuses
// him, and no file is written. A text holding a character that XML cannot carry (a control
// character) is refused, naming the row's table and column, and nothing is written.
ResultadoDe<Contagem> exporta(QSqlDatabase db, const QString& caminho, qint16 iCodUtil, const Progresso& progresso = {});

struct ContextoImportacao {
    qint16 iCodUtil = 0;
    bool bChavesGuid = false;            // the company's key form
    qint64 tamanhoMaximo = kTamanhoMaximo;
};

// Reads the file into the company, all of it or nothing, in one transaction: each header under
// a new key (Chaves), its lines moved to that key, each movement under a new key. Refused, with
// nothing written, when the user may not create documents, the file is larger than the bound,
// is not well-formed XML (a truncated file), holds a document type declaration or an entity
// reference, names a table or a column the company's table lacks, holds a value that does not
// fit its column (the checks a save makes of amounts, dates and texts, the same on every kind of
// database; a text longer than any column is refused as it is read, before it is held), a line
// whose header does not come before it, or a header key twice; when a document's type and
// number are already in the company (the clashing numbers listed), or a header, line or
// movement is dated on or before the closing date (read inside the import's transaction).
// A document's number is taken through its type's counter, as a save takes a number typed by
// hand, so that no desk numbers a document with it meanwhile. Every header goes through the one
// header writer (Regras::insereCabecalho).
//
// What the import stores of the current accounts is what the program's own saves make:
//  - A sale or purchase (a type of movement "V" or "C" that is no receipt) whose header totals
//    (LIQU_TD, TOTINC_TD, TOTIVA_TD) are not those its lines give through the save's own
//    computation (Movimentos::CalculaValorTotal, within a cent a line) is refused, naming the
//    document and each total that differs.
//  - The posting of each sale or purchase that its save posts (not cancelled, of a type that
//    posts) is made by the import itself through the save's own routine
//    (ContasCorrentes::LancaCcoDocumento, its due date by the header's payment condition). The
//    file must carry that document's posting, and it must be the same in party, value, currency,
//    side, dates and due date: one that differs, or none, is refused naming the document and
//    what differs (the file's own texts of the posting, MV_DI and ObsCCO, are kept). A posting
//    of a document of the file whose save posts nothing (a cancelled one, a type that does not
//    post) is refused naming the movement.
//  - A settling movement (one that names the item it settles) belongs to a receipt or a
//    settlement document (its type plus 1000 and its number, for the same third party) in the
//    file or in the company, not cancelled, and is the movement of one of its lines: the line
//    names that item and settles that amount, and no other movement is that line's. Or it is the
//    immediate settlement of a sale or purchase of the file (of a current-account type below 1000
//    that the company has, its number the document's, the whole posting on its date, once), made
//    by the save's own routine (ContasCorrentes::LancaAutoLiquidacao) and the same as the file's.
//    Or it is a manual entry (any other of a manual type the company has,
//    ContasCorrentes::codigoTipoManual): judged by the entry's own check
//    (ContasCorrentes::verificaEntrada: the party's document of that type, number and date, open,
//    not dated after the entry, on the side opposite to it), written by the entry's save
//    (ContasCorrentes::escreveEntrada) and the same as the file's. Its amount is not negative and
//    not more than the item has open at that moment, the item taken through the open items
//    (ContasCorrentes::tomaItem). Anything else is refused naming the movement.
//  - The rows of a bill (a type from 9001 on: its own row and its settling rows, under its type,
//    number, date and party code) are held to the end of the file, and each bill is written
//    whole by the bills' save (Letras::insereLetra: the bill types made sure of, its values, a
//    line's party of the bill's kind, no bill of that type, number and date in the company, no
//    line settling more than its item has open), a bill that settles another bill of the file
//    after it; each of its rows must be the same as the one the save wrote (the day it was saved
//    and the open amounts when its lines were chosen are the file's). Anything else is refused
//    naming the movement.
//  - A row of a document's current-account type (above 1000) that settles nothing and is the
//    posting of no document of the file (of a document the company holds, or of none) is no row
//    a save writes: refused naming the movement.
//  - A movement that is none of these (one that settles nothing, of a type below 1000: a manual
//    entry) is stored as the file has it.
// Amounts in the refusals are written as the program writes amounts (Dinheiro::texto). The
// transaction runs again when it loses a lock conflict with another desk (ModBD::emTransacao);
// a failure of the database comes back in Portuguese, nothing written.
ResultadoDe<Contagem> importa(QSqlDatabase db, const QString& caminho, const ContextoImportacao& ctx,
                              const Progresso& progresso = {});

// The outcome message of a run that ended well ("Exportados"/"Importados" and the counts).
QString textoConclusao(const Contagem& c, bool importacao);

} // namespace ExportacaoDados
