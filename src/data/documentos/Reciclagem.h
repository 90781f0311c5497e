// The recycle bin ("Reciclagem"): the cancelled documents of the company (MARCA_S 1), listed
// for the administrator, and the deletion for good of one of them: the transformation links
// that name it as their destination, its header and its lines, in one transaction with one row
// of the operations log vreloper. Its current-account and treasury movements went when it was
// cancelled.
//
// Every service checks first that the user is the administrator. A document dated on or before
// the closing date stays. Inside the transaction the header is read again, locked, with its
// change counter raised: a document changed on another desk since the question, or no longer
// cancelled, is refused and nothing is deleted. The key is always a bound value (a number or
// the GUID text).
#pragma once

#include "base/Resultado.h"
#include "data/Dialecto.h"
#include "platform/grelhas/FonteLinhas.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace Reciclagem {

// The columns of the list: the hidden key, then what the window shows.
enum ColunaReciclagem : int {
    ColChave = 0,      // "X": CHAVE_CABECALHO
    ColData,           // DATA_DOC_S
    ColTipoDoc,        // DOC_NOME (empty for a type that no longer exists)
    ColNumero,         // NRDOC_S
    ColTipoTer,        // TIPTER_S
    ColTerceiro,       // NRCLI_S
    ColIliquido,       // ILIQ_TD
    ColLiquido,        // LIQU_TD
    ColMoeda,          // MOEDAS_TER
    kColunasReciclagem
};

struct ListaReciclagem {
    Dialecto::Comando comando;
    QList<Grelhas::Coluna> colunas;
    QList<int> larguras;   // twips
    int chave = ColChave;
};

// The statement of the list of cancelled documents, for a list over it (the grid layer reads
// it in chunks), every type and date, by date and number.
ResultadoDe<ListaReciclagem> lista(const QString& perfil);

struct Pedido {
    QVariant vChave;                     // the header's key, as the list holds it
    QString perfil;                      // the user's profile, as the login read it
    qint16 iCodUtil = 0;                 // the user written to the log
};

struct ResultadoEliminacao : Resultado {
    bool bEliminado = false;     // committed
    qint64 lChaveRegisto = 0;    // the log row's key
};

// The question before the deletion: true deletes.
using Confirma = std::function<bool(const Prompt::Mensagem& pergunta)>;

QString textoPergunta();   // "Deseja realmente eliminar este documento definitivamente?"
// The log row's description.
QString descricao(const QString& tipoDoc, const QString& numero, const QDate& data);

// Deletes the cancelled document of the key for good. Without a key, or for a key that no
// cancelled header has, nothing happens (ok, not deleted). Refused, nothing changed: a user who
// is not the administrator, a document dated on or before the closing date, the user's "no"
// (nothing to show), a document changed on another desk meanwhile. The transaction runs again
// from the start, everything checked again, when it loses a conflict with another desk's write
// (ModBD::emTransacao); the question is asked once, before it. agora: the date and time written
// to the log.
ResultadoEliminacao elimina(QSqlDatabase db, const Pedido& pedido, const Confirma& confirma,
                            const QDateTime& agora = QDateTime::currentDateTime());

} // namespace Reciclagem
