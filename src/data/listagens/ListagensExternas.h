// "Outras consultas": listings from layouts that users keep in the layouts folder. A layout
// (.rpx) holds its own SELECT, which runs read-only (ModBD::ConsultaLayout) with the window's
// limits bound as named parameters; the statement names those it needs:
//
//   :tipoter   the type of third party (TIPOTER, text)
//   :datade    the first day of the period (a date)
//   :dataate   the last day of the period (a date; document dates carry no time of day)
//   :codde     the lowest code of third party (a whole number), when limited by code
//   :codate    the highest code of third party, when limited by code
//   :nomede    the lowest name of third party (text), when limited by name
//   :nomeate   the highest name of third party, when limited by name
//
// A parameter whose limit does not apply (the names when limited by code, the codes when
// limited by name) or is left empty is Null, so a layout writes its conditions as
// "(:codde IS NULL OR vrelter.CODTER >= :codde)". For example:
//
//   SELECT vrelter.CODTER, vrelter.NOMETER, SUM(vrelcabstk.LIQU_TD) AS TOTAL
//   FROM vrelter INNER JOIN vrelcabstk ON vrelcabstk.TIPTER_S = vrelter.TIPOTER
//        AND vrelcabstk.NRCLI_S = vrelter.CODTER
//   WHERE vrelter.TIPOTER = :tipoter
//     AND vrelcabstk.DATA_DOC_S >= :datade AND vrelcabstk.DATA_DOC_S <= :dataate
//     AND (:codde IS NULL OR vrelter.CODTER >= :codde) AND (:codate IS NULL OR vrelter.CODTER <= :codate)
//     AND (:nomede IS NULL OR vrelter.NOMETER >= :nomede) AND (:nomeate IS NULL OR vrelter.NOMETER <= :nomeate)
//   GROUP BY vrelter.CODTER, vrelter.NOMETER ORDER BY vrelter.CODTER
//
// The script object "VBCode" answers CampoOL with the four texts of the limits ("WHERETER",
// "WHEREART", "ORDER", "LIMITES") in their traditional form, for headings only: a layout
// never puts them into its statement. They stay for CampoOL after the window has closed.
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "data/documentos/CMod.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Listagens {

struct LimitesListagem {
    QDate de, ate;
    QString tipo;
    bool porNome = false;                      // "Ordenar por:" other than "Código"
    qint32 doCodigo = 0, aoCodigo = 99999999;
    QString doNome, aoNome = QStringLiteral("zzzzzzzzz");
};

// The four texts of the limits (for CampoOL), their texts as literals of the kind given (that of
// the configuration by default).
Movimentos::FiltrosListagem textosLimites(const LimitesListagem& l, Dialecto::TipoBD tipo = Dialecto::tipoBDActual());
// The named parameters of the limits.
QVariantMap parametrosLimites(const LimitesListagem& l);
// The layouts of the folder: the file names ending in ".rpx", in alphabetical order.
QStringList layoutsDaPasta(const QString& pasta);

// The run of a layout of the folder (a bare file name) with the limits; a message when no
// layout is chosen, when it cannot be read or has no statement. Keeps the texts for CampoOL; the
// script object answers Campo from valores (the company's details).
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioExterno(QSqlDatabase db, const QString& pasta,
                                                              const QString& layout, const LimitesListagem& l,
                                                              const Movimentos::ValoresLayout& valores);

} // namespace Listagens
