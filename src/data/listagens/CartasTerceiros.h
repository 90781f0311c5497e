// Merged letters to third parties: the parties of one type and one range (by code, name,
// country, zone or salesperson: the choice of parties of the current-account reports,
// FiltroContas.h), and for each one its letter from a template, with its pending items on the
// last day or its movements of the period. Each letter is written as a file of its own in the
// run's folder and handed to the caller to print; nothing is written to the database.
#pragma once

#include "base/Resultado.h"
#include "data/listagens/FiltroContas.h"
#include "platform/cartas/FusaoCarta.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace Listagens {

// A statement with :named values.
struct ConsultaNomeada {
    QString sql;
    QVariantMap valores;
};
// The parties of the choice (vrelter joined to its country, zone and salesperson; the key
// Documentos is no range of parties), in the key's order: by code; or by the group's name, the
// party's name and its code.
ConsultaNomeada consultaTerceirosCartas(const FiltroContas& f, const QString& colunas);

struct TerceiroCarta {
    QString tipo;
    qint32 codigo = 0;
    Cartas::DadosTerceiro dados;
};
ResultadoDe<qint64> contaTerceiros(QSqlDatabase db, const FiltroContas& f);
// Hands each party to visita in the key's order; visita answers false to stop.
Resultado percorreTerceiros(QSqlDatabase db, const FiltroContas& f,
                            const std::function<bool(TerceiroCarta&&)>& visita);

// The pending items of a letter: the party's items dated up to ate that are open (whatever the
// date of what settles them), each signed by the party's side (a type beginning with "F" reads
// a credit as its own), due on MV_DTV or on the date plus the payment-term days, overdue when
// due before ate.
ResultadoDe<QList<Cartas::ItemPendente>> pendentesCarta(QSqlDatabase db, const QString& tipo, qint32 codigo,
                                                        const QDate& ate);
// The movements of the letter's period, settling ones included, without an opening balance.
ResultadoDe<QList<Cartas::ItemMovimento>> movimentosCarta(QSqlDatabase db, const QString& tipo, qint32 codigo,
                                                          const QDate& de, const QDate& ate);

struct PedidoCartas {
    FiltroContas terceiros;
    QDate de, ate;                       // "Da data", "À data"
    Cartas::Fusao fusao = Cartas::Fusao::Documento;
    bool soComSaldo = false;             // "Só com saldo"
    QDate hoje;                          // the print date
};

struct ResumoCartas {
    qint64 terceiros = 0;                // parties taken
    QStringList ficheiros;               // the letters printed, in order
};

// The run: the template read once, each party's letter merged, written in pasta and, when the
// print rule allows it, handed to imprime (its failure stops the run and is returned).
// progresso(feitos, total) after each party. Letters printed before a failure stay printed.
ResultadoDe<ResumoCartas> correCartas(QSqlDatabase db, const PedidoCartas& pedido, const Cartas::ModeloCarta& modelo,
                                      const QString& caminhoModelo, const QString& pasta,
                                      const std::function<Resultado(const QString& ficheiro)>& imprime,
                                      const std::function<void(qint64 feitos, qint64 total)>& progresso = {});

// The print date as the letters write it, in the long Portuguese form ("sexta-feira, 15 de março de 2024").
QString dataImpressao(const QDate& d);

} // namespace Listagens
