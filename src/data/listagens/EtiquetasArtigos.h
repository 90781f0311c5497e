// Article labels through the users' own layouts ("Etiq*.rpx" in the layouts folder): the
// selection of articles by code, name, family, supplier or family group within a range, the
// lists the label window offers, and the run of a layout over the selection.
//
// Every bound of a range is bound as a value; an empty bound is no bound (an empty "from" takes
// everything from the start, an empty "to" everything to the end).
#pragma once

#include "base/Resultado.h"
#include "data/documentos/ValoresLayout.h"
#include "data/listagens/Listagem.h"
#include "platform/relatorios/CorridaRelatorio.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace Listagens {

// The seven ways of choosing the articles, numbered as the window's list values.
enum class ModoEtiquetas { Codigo = 1, Nome, FamiliaCodigo, FamiliaDescricao, Fornecedor, GrupoCodigo, GrupoDescricao };

struct FiltroEtiquetasArtigos {
    ModoEtiquetas modo = ModoEtiquetas::Codigo;
    QString de, ate;                       // codes, names, family, supplier or group names
    std::optional<qint64> grupoDe, grupoAte; // group codes (GrupoCodigo); none: no bound
    QString tipoFornecedor;                // the supplier type (Fornecedor)
};

// The statement of a mode: every column of the tables the mode joins, ordered as the mode says.
Consulta consultaEtiquetasArtigos(const FiltroEtiquetasArtigos& f);

// An item of the window's lists: the text shown and the code it stands for.
struct ItemEtiquetas {
    QString texto;
    QVariant codigo;
};
// The supplier types (abbreviations of the third-party types of kind "F"), in table order.
QStringList tiposFornecedor(QSqlDatabase db);
// Families (names, codes), family groups (an unnamed group shows as an empty text) and the
// suppliers of a type. A failing statement gives an empty list.
std::vector<ItemEtiquetas> familiasEtiquetas(QSqlDatabase db);
std::vector<ItemEtiquetas> gruposEtiquetas(QSqlDatabase db);
std::vector<ItemEtiquetas> fornecedoresEtiquetas(QSqlDatabase db, const QString& tipo);

// The label layouts of the folder: file names matching "Etiq*.rpx" without regard to case,
// in alphabetical order.
QStringList layoutsEtiquetas(const QString& pasta);

// One run of a layout (a bare file name inside the layouts folder) over the selection, with the
// script object "VBCode" (answering from valores: the company's details) and the title "Etiquetas artigos - " and the program's title. No
// layout chosen, a missing layout or one that does not load is refused with the reason.
ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioEtiquetasArtigos(QSqlDatabase db, const QString& pastaLayouts,
                                                                       const QString& layout,
                                                                       const FiltroEtiquetasArtigos& f,
                                                                       const QString& tituloPrograma,
                                                                       const Movimentos::ValoresLayout& valores);

} // namespace Listagens
