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
// them as it goes; the import reads an element at a time and writes as it reads. A document is
// judged once the file has gone on from its lines to another document's, a hundred documents at
// a time, with the lines the file gave and its header read back (one statement for the hundred);
// one whose lines come apart in the file, or without lines, once every line is in, as the company
// holds it; the stock closings' counts last. Only the map from a header's key in the file to its
// new key, and each document's identity with what its posting takes, are held (one entry
// per header, none per line); and the lines of the documents waiting for their batch; and, until
// their movements are read, the lines of the receipts and settlement documents; and the rows of
// the bills, written whole at the end. What the saves' checks read of the company (a party, a
// currency, a type, the lists a document names) is read once per file.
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
// whose header does not come before it (or that comes after the movements), or a header key
// twice, or a document its save would refuse after another of the file (the same identity,
// ModBD::identidadeDocumento: its type and number, and for a type numbered by hand its party
// and date); when a document of that identity is already in the company (the clashing numbers
// listed), or a header, line or movement is dated on or before the closing date (read inside
// the import's transaction). A document's number is taken through its type's counter, as a save
// takes a number typed by hand, so that no desk numbers a document with it meanwhile. Every
// header goes through the one header writer (Regras::insereCabecalho). The columns the company
// keeps for itself (a header's change counter and save mark, a movement's change counter) are
// written as a new document's save writes them, whatever the file holds; so is a header's link
// to its treasury movement (dorsacab: Null, or 0 for a receipt or a settlement document), a
// number of the treasury of the installation the file came from, which here may be another
// document's: an imported document has no treasury movement until it is saved here with one.
//
// The file is outside input: each document is replayed through the save that writes it, and
// what that save derives must be the file's, a missing row included; anything else is refused
// naming the document (or the movement), each difference worded with the file's side first and
// the program's after it.
//  - A document of a type the company lacks is refused; a line given twice is refused naming its
//    document and its number.
//  - A document of any type but a receipt, a settlement document or a stock closing (sales and
//    purchases, stock entries and exits, opening stock, transfers, delivery notes, orders and any
//    other type the company defines) is judged by the document save's own checks of what it is
//    (Movimentos::verificaDocumento: its values, the VAT rates of its lines in the company's
//    table, its party existing (when its type posts) and active, its currency, its number, the
//    user's right; not those of a desk's moment of saving; a party deactivated on the document's
//    day or later, its card keeping the day only, was active when it was saved), and its header
//    must be the one the save writes from its lines (Movimentos::escritaCabecalho: its totals
//    and VAT by rate within a cent a line, its constant columns); its lines carry its header's
//    date, type, number and party, numbered in order, and settle nothing. A document in the company's own currency
//    (vrelmda's EURO_ACT) is at rate 1. A document of a type the production follow-up writes
//    (some type's Doc_Prod) may be the one its launch writes (Producao::escritaCabecalho), judged
//    by the launch's own checks then. Each line stands where the program writes it: at its
//    header's warehouse; a line naming a note (DOCPAGO_LS: an integration's, or a
//    transformation's copy of one) at any, and the note's own lines after it at that one or at
//    none; at none (0) each line with an article of a document integrated by article.
//  - The codes a document names are the company's, as the window offers them: its warehouse (and
//    a transfer's destination), salesperson, payment terms, shipping means and type of third
//    party (0 or empty: none), each line's warehouse and article.
//  - A stock closing (type 1002) has the header and lines its run writes
//    (EncerramentoStock::escritaCabecalho, numbered by the day it ran, of a warehouse the company
//    has), and once every document of the file is in, its lines are what a run at its date counts
//    (EncerramentoStock::existencias: an article of each warehouse with stock has its line, of that
//    quantity, or of 0 on every line of the date when the run wrote no quantities, and no other
//    article has one), or the closing is refused naming what differs; beside a closing the company
//    holds at its date it is refused (a run replaces the date's closing). Its unit values are the
//    valuation chosen when it ran, the file's.
//  - A receipt or payment, and a settlement document, has the header and lines its save writes
//    (Recibos::insercaoCabecalho with the party's details of the day it was saved, which the
//    file keeps; Recibos::linhaGravadaRecibo, Liquidacoes::linhaGravada), of a party the company
//    has, in that party's currency here; a settlement document's lines are of 0 or more and
//    settle each item once.
//  - The posting of each sale or purchase that its save posts (not cancelled, of a type that
//    posts) is made by the save's own routine (ContasCorrentes::LancaCcoDocumento, its due date
//    by the header's payment condition, from the header as it was judged) when the file's posting
//    of it is read, and must be the same in party, value, currency, side, dates and due date (the
//    file's own texts of the posting, MV_DI and ObsCCO, are kept). A document keeps the rate it was
//    made at: a party in the document's currency is posted the total; a party in the company's
//    currency, the total at the document's own rate; a party in a third currency, the file's
//    amount when it is the total at a rate of that currency the company itself recorded for the
//    document's date, within the save's rounding, or within 30 % of it (the moves of a rate since
//    the document was made). A posting of a
//    document of the file whose save posts nothing (a cancelled one, a type that does not post) is
//    refused naming the movement; a document whose posting the file lacks is refused.
//  - A settling movement (one that names the item it settles) belongs to a receipt or a
//    settlement document (its type plus 1000 and its number, for the same third party) in the
//    file or in the company, not cancelled, and is the movement of one of its lines: the line
//    names that item and settles that amount, and no other movement is that line's; every line
//    of such a document of the file has its movement in the file. Or it is the immediate
//    settlement of a sale or purchase of the file (of a current-account type below 1000 that the
//    company has, its number the document's, the whole posting on its date, once), made by the
//    save's own routine (ContasCorrentes::LancaAutoLiquidacao) and the same as the file's. Or it
//    is a manual entry. Its amount is not negative and not more than the item has open at that
//    moment, the item taken through the open items (ContasCorrentes::tomaItem).
//  - A manual entry (a movement of a manual type, settling an item or not) is judged as the entry
//    window judges it: a type of the company's list, a party it has, an amount of 0 or more on
//    its side, and the entry's own check (ContasCorrentes::verificaEntrada); it is written by the
//    entry's save (ContasCorrentes::escreveEntrada) and must be the same as the file's. An older
//    program's entry that settles nothing, its month and currency Null, is taken so, stored as
//    the entry's save writes it.
//  - The rows of a bill (a type from 9001 on: its own row and its settling rows, under its type,
//    number, date and party code) are held to the end of the file, and each bill is written
//    whole by the bills' save (Letras::insereLetra: the bill types made sure of, its value its
//    lines', a line's party of the bill's kind, no bill of that type, number and date in the
//    company, no line settling more than its item has open), a bill that settles another bill of
//    the file after it; each of its rows must be the same as the one the save wrote (the day it
//    was saved and the open amounts when its lines were chosen are the file's).
//  - Manual entries and bills need the user's right to make current-account entries.
//  - A bound is judged only by what the company itself recorded, never by a value of the file or
//    of an earlier import: the rates of a currency the company has for a date are its currency
//    table's, and those recorded for the latest day up to that date (or, when none, the first
//    after it): the rate the currency table was saved with for that day (its "Data", kept by date,
//    TabelasAuxiliares), and the rates its own documents of that day that post to the current
//    accounts were saved at, not cancelled (not an order, nor a draft dropped, nor a header an
//    import wrote: every header the import writes is marked as imported, Esquema::kMarcaImportado,
//    whatever the file gives, and so is one a transformation or an integration makes from such
//    headers, whose rate it copies). A document in another currency than the company's is at a
//    rate within 30 % of one of those (one without a rate, read at 1, at 1), and so is the rate
//    a posting in a third currency is the
//    document's total at: every such rate the file needs that the company lacks is named, with its
//    document and date, in one refusal once the file has been read through, which tells the user
//    to put each in the currency table with its date (a file whose rates moved across its
//    documents then imports whole); any other refusal comes first.
//  - A row of a party whose current account the file has in another currency than the company's
//    (a receipt's or settlement document's header or movement, a manual entry, a bill) is refused
//    naming that cause.
// Amounts in the refusals are written as the program writes amounts (Dinheiro::texto). The
// transaction runs again when it loses a lock conflict with another desk (ModBD::emTransacao);
// a failure of the database, or of the file, comes back in Portuguese, nothing written.
ResultadoDe<Contagem> importa(QSqlDatabase db, const QString& caminho, const ContextoImportacao& ctx,
                              const Progresso& progresso = {});

// The outcome message of a run that ended well ("Exportados"/"Importados" and the counts).
QString textoConclusao(const Contagem& c, bool importacao);

} // namespace ExportacaoDados
