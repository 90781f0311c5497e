// Composite article codes: a code that names neither an article nor a barcode may be a base
// article's code (its first dynasize characters, vrelprmstk) followed by one option code per
// segment of the dynamic tables (dynatoc, by ordemt, each sizet characters; options in
// dynatab). Such a code, when composite codes are active (dynaon 1), becomes an ordinary
// article: the whole code upper-cased, the base's name with a blank and each option's name, the
// base's three sale prices plus the sum of the option prices, everything else copied from the
// base (no barcode). The service answers the created article, or why there is none.
//
// With dynasize 4, table 1 of 2 characters (option "03" Azul +1.5) and table 2 of 1 ("G"
// Grande +2), base A100 "Base" at 10/9/8: "a10003g" creates A10003G "Base Azul Grande" at
// 13.5/12.5/11.5; "A10003" creates "Base Azul " at 11.5/10.5/9.5.
#pragma once

#include "base/Resultado.h"
#include "data/documentos/PreenchimentoLinha.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Movimentos {

enum class FalhaDinamico {
    Nenhuma,              // created (or already made by another desk meanwhile)
    NaoComposto,          // inactive, no base article: the caller reports a missing code
    TabelaInexistente,    // the code is longer than the base and every segment
    CodigoInexistente     // a segment typed is no option of its table
};

struct ArtigoComposto {
    FalhaDinamico falha = FalhaDinamico::NaoComposto;
    std::optional<ArtigoLinha> artigo;   // the created article, as the line filling reads it
};

// Resolves and creates the article of a composite code (nothing is written on a failure).
ResultadoDe<ArtigoComposto> criaArtigoDinamico(QSqlDatabase db, const QString& codigo);

// "Tabela dinâmica não existente!" and "Código dinâmico não existente!" (titled as the line
// refusals, tituloRecusaArtigo()).
QString textoTabelaDinamicaInexistente();
QString textoCodigoDinamicoInexistente();

} // namespace Movimentos
