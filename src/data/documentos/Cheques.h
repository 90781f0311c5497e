// Cheques printed on pre-printed sheets of three slots through the layout "cheque.rpx": one
// cheque for each document of a range of one receipt or settlement type (the payee the
// document's third party, the amount its net total, in words in the document's currency), or
// one cheque typed by hand. The first sheet starts at the slot chosen, every later one at 1.
// Nothing is written to the database.
#pragma once

#include "base/ModMain.h"
#include "base/Resultado.h"
#include "data/documentos/ValoresLayout.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

namespace Cheques {

// The number at the start of a text, blanks ignored, with an optional sign and a full stop as
// decimal point, up to the first other character; 0 when it does not begin with one ("15A"
// 15, "A15" 0, "" 0).
double valorNumerico(const QString& texto);

// A document type as the list shows it: "(" + the abbreviation padded to three + ") " + name.
QString textoTipo(const QString& abreviatura, const QString& nome);

struct TipoCheque {
    qint32 codigo = 0;
    QString texto;
};
// The types that pay by cheque: movement type "B" or document kind "R".
ResultadoDe<QList<TipoCheque>> tiposCheque(QSqlDatabase db);

struct PedidoCheques {
    qint32 tipoDoc = 0;            // 0: none chosen (refused)
    QString doNumero, aoNumero;
    bool numerica = true;          // "Ordenação numérica": the numeric range and order
    bool dataDocumento = false;    // "Usar data do documento"
    QDate data;                    // the cheques' date otherwise
    QString local;                 // place of issue
};
// The cheques of a range, in order: with numeric order, the documents whose number's numeric
// value lies in the range, by that value and the payee; without it, the numbers within the
// typed text range, by number and payee. Cancelled documents and those without a payee or an
// amount take no cheque. A cheque pays the document's net total to the cent, whatever its sign
// (a refund's negative total is the amount paid): its figure and its words state that one amount,
// the words in the document's own currency.
ResultadoDe<QList<ModMain::Cheque>> chequesDocumentos(QSqlDatabase db, const PedidoCheques& p);

// The largest amount of a cheque typed by hand: eight digits and the cents.
inline constexpr double kMaiorCheque = 99999999.99;

// One cheque typed by hand (in euros): the amount to the cent, its figure and its words the same
// amount. An amount of nothing, with a sign, or above kMaiorCheque is refused (no blank cheque, no
// words that say another amount than the figure).
ResultadoDe<ModMain::Cheque> chequePontual(double valor, const QString& ordem, const QDate& data, const QString& local);

// The sheets of a run: the first holds up to 4 - inicial cheques from slot inicial, every
// later one up to three from slot 1.
struct Folha {
    qint16 inicial = 1;
    QList<ModMain::Cheque> cheques;
};
QList<Folha> planeiaFolhas(const QList<ModMain::Cheque>& cheques, qint16 inicial);

// Puts a sheet into the working context's cheque records for the layout: every record's value
// cleared (texts and dates stay), records 1 to n filled, iChequeInicial its first slot,
// iChequesFolha n and iChequeSeguinte the slot after the last.
void preparaFolha(ModMain::Contexto& c, const Folha& f);

// The layout "cheque.rpx" of the layouts folder with a new script object that answers from
// valores (the company's details and the sheet's cheque records, as preparaFolha left them);
// a missing or unreadable layout is refused with a message.
ResultadoDe<Relatorios::PreparacaoRelatorio> preparaEmissao(const QString& pastaLayouts,
                                                            const Movimentos::ValoresLayout& valores);

} // namespace Cheques
