// "Preçario": the active articles of a code, name or family range with up to three of their sale
// prices, converted from the active currency into the chosen one and, on request, with VAT
// added, listed by code, by name or by family. The built-in report packs the chosen prices into
// the rightmost price columns and widens the description by the columns left unused. A layout
// of the user's (a bare file name in the layouts folder) may print the same articles instead:
// it gets the rows, the field "Data" (the working date) and the script object "VBCode".
#pragma once

#include "base/Resultado.h"
#include "data/documentos/ValoresLayout.h"
#include "data/listagens/Listagem.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <array>
#include <optional>

namespace Listagens {

enum class ListaPrecario { Codigo, Nome, FamiliaCodigo, FamiliaDescricao };

struct FiltroPrecario {
    ListaPrecario por = ListaPrecario::Codigo;
    QString de, ate;                       // codes, names or family names; empty: no bound
    std::array<bool, 3> precos{};          // prices 1 to 3 shown
    std::array<QString, 3> titulos{QStringLiteral("Preço 1"), QStringLiteral("Preço 2"), QStringLiteral("Preço 3")};
    bool comIva = false;
    QString titulo = QStringLiteral("Preçário");
    bool imprimeData = true;
    std::optional<qint64> moeda;           // the chosen currency (none: refused)
    QString nomeMoeda;                     // its text, printed on every line
    double cambioActivo = 0;               // the rate of the active currency (0: refused)
    QString empresa;
    QDate hoje;
};

// Which price (1 to 3, 0 for none) each of the three price columns shows: the chosen prices
// packed to the right, in their order.
std::array<int, 3> colunasPrecos(const std::array<bool, 3>& escolhidos);

// The statement of the built-in report, and the one of an external layout (every column of the
// article, its unit and its family). Deactivated articles are left out, and so are articles
// without a family from the family listings.
Consulta consultaPrecario(const FiltroPrecario& f);
Consulta consultaFormatoPrecario(const FiltroPrecario& f);

// The messages of a run that cannot convert prices: no currency chosen, no active rate.
QString mensagemSemMoedaPrecario();
QString mensagemSemCambioActivo();

ResultadoDe<Relatorios::PreparacaoRelatorio> relatorioPrecario(QSqlDatabase db, const FiltroPrecario& f);

// The external layout: formato is a path or a name, of which only the bare file name counts,
// inside pastaLayouts. A missing layout is refused with the program's message.
inline const char* kParametroFormatoPrecario = "PrecarioRPX";
QString mensagemFormatoInvalido();
ResultadoDe<Relatorios::PreparacaoRelatorio> formatoPrecario(QSqlDatabase db, const FiltroPrecario& f,
                                                             const QString& pastaLayouts, const QString& formato,
                                                             const QDate& dataTrabalho,
                                                             const Movimentos::ValoresLayout& valores);

} // namespace Listagens
