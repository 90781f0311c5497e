// The article list: the articles of one family, or of every family, with the columns of the
// user's column set, as a statement for the grid layer (ModBD::FonteConsulta). Column 0 is the
// article's code, 1 to n the user's columns, then the deactivation date (the row's colour) and
// the name (the list's order), hidden.
#pragma once

#include "data/Dialecto.h"
#include "data/dialogos/ColunasLista.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QList>
#include <optional>

namespace ListaArtigos {

struct Lista {
    Dialecto::Comando comando;
    QList<Grelhas::Coluna> colunas;
    QList<Grelhas::ModoFiltro> modos;   // text columns filter anywhere in the value
    QList<int> tiposDaFonte;            // columns the data model does not know: kind by their values
    QList<int> larguras;                // twips per column (0: none given)
    QList<int> chave;                   // the order with no column chosen: name, then code
    int primeiraOculta = 0;             // the deactivation date's column; the name's follows
};

// The family of the navigation panel's text: "0" (or an empty text) all families, otherwise the
// family's code; nothing when the text is no whole number.
std::optional<qint64> familiaDeTexto(const QString& sFam, bool* valido = nullptr);

// The statement of the list. The columns come checked (ColunasLista::colunasValidas): their
// names are quoted, never taken as SQL; the family is a bound value.
Lista lista(Dialecto::TipoBD tipo, const QList<ColunasLista::ColunaLista>& colunas, std::optional<qint64> familia);

} // namespace ListaArtigos
