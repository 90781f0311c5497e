// What the receipt window and the settlement document window share: the preview of the
// document behind an open item through the main window, printing the document shown with its
// messages, and telling the window that opened them that they closed.
#pragma once

#include "data/documentos/ImprimeDocumentos.h"
#include "data/recibos/ImpressaoLiquidacoes.h"
#include "windows/Interfaces.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <functional>

class QEvent;
class QKeyEvent;
class QLabel;
class QObject;
class QWidget;

namespace Recibos {
struct ItemPendente;
}

namespace JanelasLiquidacao {

// What a company without a settlement-document type (a new one) is told where one is needed.
inline const QString kTextoSemTipoLiquidacao = QString::fromUtf8(
    "Não existe nenhum tipo de documento de liquidação. Acrescente-o primeiro em \"Configuração documentos\".");
// The same, short, where a list of types shows it.
inline const QString kTextoAcrescenteTipoLiquidacao =
    QString::fromUtf8("Acrescente um tipo em \"Configuração documentos\"");

// The preview of the document behind an open item (FrmTerceirosPreview): the party's type and
// code, the item's date, its current-account type (a document type plus 1000 for a document's
// posting) and its number.
using VisualizacaoDocumento =
    std::function<void(const QString& tipoTer, double codTer, const QDate& data, qint32 tipoCco, const QString& numero)>;

// The preview through the main window's FrmTerceirosPreview, which reads the preview inputs of
// the working context; nothing when the main window does not have it.
VisualizacaoDocumento visualizacaoDoPrincipal(Janelas::Principal* principal);

// Previews the document behind the open item of row linha (nothing without a row or a preview).
void visualiza(const VisualizacaoDocumento& visualizacao, const QString& tipoTer, const QString& codTer,
               const QList<Recibos::ItemPendente>& pendentes, int linha);

// The key pressed in one of the window's controls while it is the active window; nullptr for
// any other event. "|" typed there also shows the hidden key labels, or hides them again.
QKeyEvent* teclaNaJanela(QWidget* janela, QObject* objecto, QEvent* evento, QLabel* chave, QLabel* outra);

// Prints the document (Recibos::imprimeLiquidacao) after loading the company's details and copy
// names, with the wait cursor; a failure is shown, success told with "O documento foi enviado
// para a impressora.".
void imprime(QSqlDatabase db, const Recibos::PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes);

// The window that opened a record window is reloaded (when it lists documents) and enabled.
void fechada(QWidget* origem);

} // namespace JanelasLiquidacao
