// Replacing one VAT rate by another in the articles (ART_IVA, a whole percentage). Only the
// rate changes: prices, the VAT table, document lines and special prices stay as they are.
// Articles whose prices are stored with VAT included (ART_IVA 0, their rate in ART_IVA_INC) are
// left alone, and the log says how many there are.
#pragma once

#include "data/artigos/OperacoesPrecos.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace SubstituicaoIva {

// A rate as typed: a whole number from 0 to 100 (blanks around it allowed); nothing otherwise.
std::optional<int> leTaxa(const QString& texto);

struct Desfecho : OperacoesPrecos::Desfecho {
    int alterados = 0;      // articles whose rate was replaced
    int ivaIncluido = 0;    // articles with VAT included that were left alone
};

// Replaces the rate in every article that carries it, in one transaction. Refused, with
// nothing written: without the user's permission, when the new rate is not in the VAT table
// (vreliva.TAX_IVA), and when no article has the old rate ("Não existe nenhum artigo com essa
// taxa de iva!", no title: the program's). The log ("Erros encontrados:") names the articles
// with VAT included that kept their rate, or says "Nenhum erro".
Desfecho substitui(QSqlDatabase db, int taxaAntiga, int taxaNova, const OperacoesPrecos::Utilizador& utilizador,
                   const OperacoesPrecos::Progresso& progresso = {});

} // namespace SubstituicaoIva
