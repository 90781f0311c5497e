// Prices of one family's articles taken from another company database file: the first and
// second prices of each article that the other file also holds become that file's prices of
// the same rank raised by a margin on the selling price (price ÷ ((100 − margin) ÷ 100),
// rounded half up to 2 decimals). The third price and every other column stay as they are.
//
// The other file is opened read-only on a connection of its own; the company's prices are
// written in one transaction.
#pragma once

#include "data/artigos/OperacoesPrecos.h"
#include "data/ModBD.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
#include <optional>

namespace ImportacaoPrecos {

// One entry of the family list: "name (000012)" and its code.
struct Familia {
    int codigo = 0;
    QString texto;
};
QString textoFamilia(const QString& nome, int codigo);
// The families by name, then code.
ResultadoDe<QList<Familia>> familias(QSqlDatabase db);

// Whether a margin can be used: from 0 up to, not including, 100.
bool margemValida(double margem);
// The price raised by the margin, rounded half up to 2 decimals.
double precoComMargem(double preco, double margem);

// The other company database file, open read-only on a connection of its own for as long as
// this object lives.
class BaseExterna {
public:
    // Refused when the path names no file, when the file cannot be opened as a database and
    // when it has no article table (vrelart).
    static ResultadoDe<std::unique_ptr<BaseExterna>> abre(const QString& caminho);
    QSqlDatabase bd() const;

    BaseExterna(const BaseExterna&) = delete;
    BaseExterna& operator=(const BaseExterna&) = delete;

private:
    BaseExterna();
    ModBD::LigacaoTemporaria m_ligacao;
};

// One row of the result: the company's article, and what was found and set when the other file
// holds it. A price that is empty in the other file is not imported.
struct Linha {
    QString codigo, nome;
    std::optional<double> precoCompra;            // "P.C.": the other file's first price, to 2 decimals
    std::optional<double> preco1, preco2;         // "P.V.P." and "P.V.30D": the new prices
};

struct Desfecho : OperacoesPrecos::Desfecho {
    QList<Linha> artigos;    // every article of the family, in the order the company gives them
    int alterados = 0;       // articles whose prices were written
    int recusados = 0;       // prices of the other file that were not a price (each in the log)
};

// Imports the prices of the family's articles (family 0: the articles without a family).
// Refused, with nothing written: without the user's permission and with a margin that cannot
// be used. A price that is empty in the other file, or is not a finite number of 0 or more (a
// text, a blob, a negative or huge number), keeps the company's price and is named in the log
// with its value ("O preço 1 do artigo ... "); recusados counts the latter. The progress counts the family's articles.
Desfecho importa(QSqlDatabase empresa, QSqlDatabase externa, int familia, double margem,
                 const OperacoesPrecos::Utilizador& utilizador, const OperacoesPrecos::Progresso& progresso = {});

} // namespace ImportacaoPrecos
