// The journal of third parties: the document headers of one type of third party, by a range of
// codes or of names, dates and document types (optionally of one movement type), third party by
// third party, with a total per third party and for the report. The lines keep each document's
// own currency when no currency is chosen; the totals are always converted. A credit note counts
// negative, and so does a receipt where the run lists other documents beside receipts (a
// payment takes off from what was charged); a run of receipts alone adds them. Instead of the
// built-in report, an external layout in the layouts folder may print the same documents.
#pragma once

#include "data/documentos/ValoresLayout.h"
#include "data/listagens/Diarios.h"

namespace Listagens {

struct FiltroDiarioTerceiros {
    QString tipoTerceiro;            // TIPOS_ABRV
    int movimento = 0;               // index into textosMovimentos(ListaMovimentos::Documentos)
    bool temTipos = false;
    qint64 doTipo = 0;
    qint64 aoTipo = 0;
    bool porNome = false;            // range, grouping and order by name, else by code
    qint64 doNumero = 0;
    qint64 aoNumero = 999999;
    QString doNome;                  // empty bound: no bound
    QString aoNome;
    QDate de;
    QDate ate;
    EscolhaMoeda moeda;
    bool imprimeData = true;         // the print date in the page header
    QString empresa;
    QDate hoje;
};

// The statement of the built-in report, and of the external layout's data (every field of the
// header, its type, currency and third party; only normal documents).
Consulta consultaDiarioTerceiros(const FiltroDiarioTerceiros& f);
Consulta consultaFormatoTerceiros(const FiltroDiarioTerceiros& f);

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioDiarioTerceiros(QSqlDatabase db, const FiltroDiarioTerceiros& f);

// The external layout: a bare file name in the layouts folder (a stored path keeps only its
// file name). A layout that is missing or does not load is refused with the reason. The layout
// gets the script object "VBCode" and, on every row, the field "Data" with the working date.
inline const char* kParametroFormatoTerceiros = "ResumoFacturasRPX";
QString nomeFormato(const QString& caminho);
// A layout of the user's over a statement of the program's: the layout named (only its bare file
// name counts) inside pastaLayouts, titled titulo, its rows from the statement run read-only with
// the field "Data" (the working date) added, and the script object "VBCode" answering from valores
// (the company's details).
ResultadoDe<Relatorios::PreparacaoRelatorio> formatoExterno(QSqlDatabase db, const QString& pastaLayouts,
                                                            const QString& formato, const QString& titulo,
                                                            const Consulta& consulta, const QDate& dataTrabalho,
                                                            const Movimentos::ValoresLayout& valores);
ResultadoDe<Relatorios::PreparacaoRelatorio> formatoDiarioTerceiros(QSqlDatabase db, const FiltroDiarioTerceiros& f,
                                                                     const QString& pastaLayouts, const QString& formato,
                                                                     const QDate& dataTrabalho,
                                                                     const Movimentos::ValoresLayout& valores);

} // namespace Listagens
