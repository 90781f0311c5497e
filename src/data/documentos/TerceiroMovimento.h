// The third party of a document in the editor: its record's defaults for the header (name,
// address, currency, terms, discounts, price level, exemption, notes and warnings), and the
// check of its overdue current-account items, which warns when it is chosen and may refuse the
// save.
#pragma once

#include "base/Resultado.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace Movimentos {

// The record of a third party (vrelter) as the header takes it. Null reads as 0 or as the
// empty text.
struct TerceiroMovimento {
    int iPrecoTer = 0;          // PRECOTER: the price column new lines take (1 to 3)
    bool bIsentoIva = false;    // IVATER is not 0: new lines take VAT rate 0
    QString sNome;              // NOMETER
    QString sMorada1;           // MORADA1TER
    QString sMorada2;           // MORADA2TER
    QString sMorada3;           // MORADA3TER
    QString sContribuinte;      // CONTRTER
    qint64 iMoeda = 0;          // CODMOEDATER
    qint64 iCondPag = 0;        // CONDTER
    double dblDesc1 = 0;        // DESC1TER
    double dblDesc2 = 0;        // DESC2TER
    qint64 iMeioExp = 0;        // EXPDTER
    qint64 iVendedor = 0;       // VENDTER
    double dblPlafond = 0;      // PLAFONTER: below 0 the third party is blocked
    double dblRetencao = 0;     // PRet
    bool bMostraObs = false;    // ckobs is 1: the notes are shown when it is chosen
    QString sObs1;              // OBS1TER
    QString sObs2;              // OBS2TER
    bool bDesactivado = false;  // desactivado holds a date (even one still to come)

    bool bloqueado() const { return dblPlafond < 0; }
};

// The third party of a type and code; nothing when there is none.
ResultadoDe<std::optional<TerceiroMovimento>> leTerceiroMovimento(QSqlDatabase db, const QString& sTipoTer,
                                                                  qint64 lCodTer);

// The messages of choosing a third party, as the editor shows them: its notes (each line
// followed by a line break), a blocked one, a deactivated one, and a failure to read it.
QString textoObservacoes(const TerceiroMovimento& t);
QString textoTerceiroBloqueado();
QString textoTerceiroDesactivado();
QString textoErroTerceiro(const QString& falha);

// What the company asks of overdue items (vrelprmfac.vencimento): nothing, a warning, or a
// warning and a refused save.
enum class ControloVencidos { NaoControla = 0, Avisa = 1, AvisaRecusa = 2 };
// The setting from its stored value: 0, Null or below 1 none; 1 a warning; 2 or above a
// refusal.
ControloVencidos controloVencidosDe(const QVariant& vencimento);

// The outcome of the check.
struct VerificacaoVencidos {
    ControloVencidos controlo = ControloVencidos::NaoControla;
    bool bVencidos = false;     // an overdue item of the third party is still open

    // Whether the user is to be told (one message, however many items).
    bool avisa() const { return bVencidos && controlo != ControloVencidos::NaoControla; }
    // Whether the save must not go on.
    bool recusa() const { return bVencidos && controlo == ControloVencidos::AvisaRecusa; }
    // The message: the warning, or the warning with the refusal; empty when there is none.
    QString texto() const;
};
// The title of its message.
QString tituloVencidos();

// The overdue-items check of a third party on a day (the computer's date, not the working
// date). With the company's setting at "Não controla" nothing else is read. An open item of the
// third party (ItensAbertos.h), on either side, is overdue when its due date lies before the
// day, or, without a due date, when its date plus the payment-term days of the third party's
// own terms (CONDTER, 0 without terms) lies before the day.
//
// The editor runs it when a third party is chosen (only its message counts there) and at the
// start of every save, whichever way the save is started; a refusal, or a failure of the check,
// stops the save before anything is written.
ResultadoDe<VerificacaoVencidos> verificaVencidos(QSqlDatabase db, const QString& sTipoTer, qint64 lCodTer,
                                                  const QDate& hoje);

} // namespace Movimentos
