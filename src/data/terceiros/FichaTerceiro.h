// The record of one third party (vrelter) with its recurring fee (vrelave): loading, the next
// code of a type, deleting and saving. The record window calls these; they show nothing and
// ask the user only through the callbacks they are given.
//
// A third party is its type (TIPOTER) and its code (CODTER). Its fee row and its special
// prices (vreldte) carry the type as well as the code, so that a customer and a supplier with
// the same code never read, overwrite or delete each other's rows.
#pragma once

#include "base/Prompt.h"
#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

namespace Terceiros {

// The recurring fee of a third party (tab "Avença").
struct Avenca {
    bool linha = false;                // the third party has a fee row
    int periodo = 0;                   // Ave_Tipo: 0 no fee, 1 "Anual", 2 "Semestral", 3 "Trimestral", 4 "Mensal"
    double valor = 0;                  // Ave_Valor
    int dia = 0;                       // Ave_Dia
    QString artigo;                    // Ave_Codart
    QString nomeArtigo;                // ART_NOME of that article (read only; empty when none)
    std::optional<QDate> extra1;       // Ave_DataExtra1, Ave_DataExtra2 (none: NULL)
    std::optional<QDate> extra2;

    bool operator==(const Avenca&) const = default;
};

// What the record window's number boxes take, and a save: the two discounts and the withholding
// rate from 0 to 99, the credit limit of nine digits of either sign, the fee from 0 to twelve
// digits; each to the cent.
inline constexpr double kMaiorPercentagem = 99;
inline constexpr double kMaiorPlafond = 999999999;
inline constexpr double kMaiorAvenca = 999999999999;

// One row of vrelter as the record window shows it.
struct Ficha {
    QString tipo;                      // TIPOTER
    qint32 codigo = 0;                 // CODTER
    QString nome, contacto, email, morada1, morada2;
    int postal1 = 0;                   // MORADA3TER, split (base/LinhaPostal.h)
    int postal2 = -1;                  // -1: empty second part
    QString localidade;
    QString telefone1, telefone2, fax, telemovel, contribuinte;   // trimmed when loaded
    int expedicao = 0, banco = 0;      // EXPDTER, BANCOTER (0: none)
    QString conta, seguro;             // CONTATER, segcre
    int pais = 0, zona = 0;            // CODPAISTER, CODZONATER
    std::optional<int> moeda;          // CODMOEDATER; required to save
    int vendedor = 0;                  // VENDTER
    double plafond = 0;                // PLAFONTER
    int nivelPreco = 0;                // PRECOTER, 0 to 3
    double desconto1 = 0, desconto2 = 0;
    int isencao = 0, condicoes = 0, cobrador = 0;   // IVATER, CONDTER, COBRTER
    QString obs1, obs2, obs3;
    bool mostraObs = false;            // ckobs
    double retencao = 0;               // PRet
    std::optional<QDate> desactivado;  // desactivado (none: active)
    bool autoFacturacao = false;       // AUTOFAC
    Avenca avenca;

    bool operator==(const Ficha&) const = default;
};

// The code a code box holds: its leading number (blanks, a sign, digits and decimals), rounded
// half to even (7.5 gives 8, 6.5 gives 6, "12abc" 12); 0 for a text without one or out of range.
qint32 codigoDoTexto(const QString& texto);

// The third party of a type and code, with its fee (that type's and code's); nothing when there
// is no such third party.
ResultadoDe<std::optional<Ficha>> carrega(QSqlDatabase db, const QString& tipo, qint32 codigo);

// The code a new third party of the type is offered: the lowest free code (livre) or the
// highest code plus 1; 1 for a type without third parties.
ResultadoDe<qint32> proximoCodigo(QSqlDatabase db, const QString& tipo, bool livre);

// The current-account movements of a third party.
ResultadoDe<qint64> contaMovimentos(QSqlDatabase db, const QString& tipo, qint32 codigo);

// The refusal of a new currency for a third party that has current-account movements.
Prompt::Mensagem mensagemMoedaComMovimentos();

// --- Deleting ---------------------------------------------------------------------------------

struct PedidoEliminacao {
    QString tipo;
    QString textoCodigo;               // the code box as typed
    qint32 codigoCarregado = 0;        // the code last loaded or offered
    qint16 utilizador = 0;             // whose permission is tested
};

// Deletes a third party with its fee and special prices, in one transaction (ok: it went).
// Refused, in order: without the permission to delete third parties, when the code box does not
// hold the loaded code, when the user does not confirm (confirma; nothing to show), for a third
// party that does not exist and for one with a current-account movement or a document
// (cancelled ones included).
Resultado elimina(QSqlDatabase db, const PedidoEliminacao& pedido, const std::function<bool()>& confirma);

// The message shown once a third party is deleted.
Prompt::Mensagem mensagemEliminado();
// The confirmation asked before deleting.
Prompt::Mensagem perguntaEliminar();

// --- Saving -----------------------------------------------------------------------------------

// What a save does for the document-management export of the third party it wrote (first and
// last code of the range); it runs once the save is committed, and its failure leaves the save
// standing (ResultadoGravacao::avisoExportacao).
using ExportaTerceiros = std::function<Resultado(QSqlDatabase db, const QString& tipo, qint32 de, qint32 ate)>;

struct PedidoGravacao {
    Ficha ficha;                       // ficha.codigo is ignored: the code comes from textoCodigo
    QString textoCodigo;
    qint32 codigoCarregado = 0;
    qint16 utilizador = 0;
    QDate hoje;                        // the deactivation date of a newly deactivated third party
    ExportaTerceiros exporta;          // empty: no export
};

struct ChamadasGravacao {
    // Shows a warning and goes on (the taxpayer number's check digit).
    std::function<void(const Prompt::Mensagem&)> avisa;
    // The third party exists: whether to change it ("Este terceiro já existe!").
    std::function<bool(const Prompt::Mensagem&)> confirmaAlteracao;
};

enum class Gravado { Nada, Inserido, Alterado };

struct ResultadoGravacao : Resultado {
    Gravado gravado = Gravado::Nada;
    bool focoMoeda = false;                      // the refusal is about the currency
    std::optional<QDate> desactivado;            // the deactivation date written
    QString avisoExportacao;                     // why the export failed (the save stands)
};

// Saves a third party and its fee row in one transaction, then runs the export when one is given.
// Refusals, nothing written, in order: a figure out of its range (above) that the record loaded
// does not hold already, code 0, a code box that does not hold the loaded code, a
// fee period without an article or with an article that does not exist, no permission to create
// or to change, the change declined (nothing to show), no currency, a new currency for a third
// party that has current-account movements. The taxpayer number's warning does not stop it.
// A failed statement undoes everything and is returned; nothing after it runs.
ResultadoGravacao grava(QSqlDatabase db, const PedidoGravacao& pedido, const ChamadasGravacao& chamadas);

} // namespace Terceiros
