// The lists of the document editor's header: currency, payment terms, shipping means,
// salespeople, types of third party, settlement types and warehouses from the company
// database, and, while the company is linked to the treasury product, its banks, accounts,
// categories and sub-categories from the treasury database (which is only read here). Each
// coded list holds the record's code with its text; a blank entry (empty text, code 0), where a
// list has one, comes first and stands for no value.
#pragma once

#include "base/Resultado.h"
#include "data/ListaCodigos.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace Movimentos {

// The coded lists (data/ListaCodigos.h), as the editor has always named them.
using ModBD::EntradaLista;
using ModBD::Lista;
using ModBD::indiceSeleccao;
using ModBD::primeiroIndice;

// The company's lists. A list whose statement failed keeps its blank entry alone (or nothing),
// and its failure is in falhas: the editor opens all the same.
struct ListasCabecalho {
    Lista moedas;          // no blank entry
    Lista pagamentos;      // blank first
    Lista expedicoes;      // blank first
    Lista vendedores;      // blank first
    QStringList tiposTerceiro;
    Lista liquidacoes;     // current-account types under 1000, by name and abbreviation: "name (abbr)"
    Lista armazens;        // blank first; warehouse 0 is the blank entry, never listed
    QStringList falhas;
};
ListasCabecalho leListasCabecalho(QSqlDatabase db);

// The settlement type selected in its list: the one of the code last used (registry value
// "AutoLiquidacao", its number; 0 or missing for none), else the first; -1 for an empty list.
int indiceLiquidacao(const Lista& liquidacoes, const std::optional<QString>& ultimoUsado);

// The treasury lists. Without an open treasury connection nothing is read: the lists stay
// empty and the default category and sub-category 0.
struct ListasTesouraria {
    bool ligada = false;
    double dblCategoria = 0;       // dscat of the stock parameters (0: none)
    double dblSubCategoria = 0;    // dsscat
    Lista bancos;                  // blank first; banks without a name are not listed
    Lista categorias;
    QStringList falhas;
};
bool tesourariaAberta(const QSqlDatabase& tesouraria);
ListasTesouraria leListasTesouraria(QSqlDatabase empresa, QSqlDatabase tesouraria);
// The accounts of a bank (the blank bank: the accounts of bank 0), by name; accounts without a
// name are not listed. Nothing is read without an open treasury connection.
ResultadoDe<Lista> leContas(QSqlDatabase tesouraria, qint64 banco);
// The sub-categories of a category.
ResultadoDe<Lista> leSubCategorias(QSqlDatabase tesouraria, qint64 categoria);

// A currency: the decimals of its amounts and its current rate (Null when none is stored).
struct Moeda {
    int decimais = 0;
    QVariant cambio;
};
// Nothing when no currency has the code.
ResultadoDe<std::optional<Moeda>> leMoeda(QSqlDatabase db, qint64 codigo);

// The commission of a salesperson: 0 when there is none, or it is Null.
ResultadoDe<double> leComissaoVendedor(QSqlDatabase db, qint64 codigo);

} // namespace Movimentos
