// The company's conversion to the euro: article prices, special prices and value discount
// scales divided by the rate of the active currency (which then becomes the euro), the
// current-account movements of the chosen third parties divided by the rate of each one's
// currency, and those third parties given the euro as their currency.
//
// A run is one transaction: a failure anywhere leaves every price, movement and setting as it
// was. Each step is recorded as done in the company's parameters (param) and never runs twice,
// which would divide its amounts again: the articles' step once (also done when the active
// currency already is the euro), the movements' and the third parties' steps once for each
// selection of "Da moeda:" ("Todas" covers every one; a later "Todas" converts only the third
// parties not converted yet). A step asked again is left out with a line in the log, and the
// steps not run yet still run. No rate of 0 is divided by.
#pragma once

#include "data/artigos/OperacoesPrecos.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace ConversaoEuro {

// The third parties whose movements and records are converted ("Da moeda:").
inline constexpr int kTodas = 0;     // every third party
inline constexpr int kNenhuma = -1;  // those without a currency (CODMOEDATER 0 or Null)

struct Opcoes {
    int casas = 2;                // decimals of the converted prices, 2 to 4
    bool artigos = true;          // "Fichas de artigos": prices, special prices, value scales, active currency
    bool contasCorrentes = true;  // "Contas correntes": the movements
    bool terceiros = true;        // "Fichas de terceiros": the third parties' currency
    int moeda = kTodas;           // kTodas, kNenhuma or a currency code
};

struct Desfecho : OperacoesPrecos::Desfecho {
    // Warnings about the escudo and the euro that did not stop the run, titled "Protector da
    // base de dados"; the caller shows them when the run is over.
    QStringList avisos;
    bool moedaActivaMudou = false;   // the euro became the active currency: reload the context
    int artigos = 0, precosEspeciais = 0, escaloes = 0, movimentos = 0, terceiros = 0;
};

// One currency of the list "Da moeda:".
struct Moeda {
    int codigo = 0;
    QString nome;
};
// The currencies in the order the table gives them.
ResultadoDe<QList<Moeda>> moedas(QSqlDatabase db);

// An amount converted: divided by the rate and rounded half up to the decimals.
double converte(double valor, double cambio, int casas);

// Runs the conversion. Refused, with nothing written: without the user's permission, with
// decimals outside 2 to 4, without currency settings, euro or active currency, when the
// active currency has no rate or a rate that is not above 0, when a converted movement's
// currency has a rate of 0 or less, and when a movement without a rate of its own needs the
// escudo's and it has none. Lines of the log in the order of the steps: the steps left out as
// done, articles by code, then movements by key, then third parties.
Desfecho converte(QSqlDatabase db, const Opcoes& opcoes, const OperacoesPrecos::Utilizador& utilizador,
                  const OperacoesPrecos::Progresso& progresso = {});

} // namespace ConversaoEuro
