/*
 * Free functions that the settlement windows call with their own controls and data; nothing is
 * kept here between calls. A preview travels from a row of open items through a function object
 * into the working context, from which the main window's preview takes its inputs. Printing loads
 * the company data first and reports the outcome itself.
 */
#include "windows/recibos/JanelasLiquidacao.h"

#include "base/Dinheiro.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/empresa/DadosEmpresa.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include "data/recibos/Recibos.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

namespace JanelasLiquidacao {

// An empty function stands for "no preview available", and visualiza tests for it. The returned
// function holds the plain pointer, so the main window must outlive it.
VisualizacaoDocumento visualizacaoDoPrincipal(Janelas::Principal* principal)
{
    if (!principal || !principal->temJanela(QStringLiteral("FrmTerceirosPreview")))
        return {};
    return [principal](const QString& tipoTer, double codTer, const QDate& data, qint32 tipoCco, const QString& numero) {
        // The context has to be filled before abreJanela, because the preview window takes its
        // inputs from there and not from arguments.
        ModMain::Contexto& c = ModMain::ctx();
        c.sPreviewTipoTer = tipoTer;
        c.dblPreviewCodTer = codTer;
        c.dPreviewData = data;
        c.lPreviewTipoDoc = tipoCco;
        c.sPreviewNumDoc = numero;
        principal->abreJanela(QStringLiteral("FrmTerceirosPreview"));
    };
}

void visualiza(const VisualizacaoDocumento& visualizacao, const QString& tipoTer, const QString& codTer,
               const QList<Recibos::ItemPendente>& pendentes, int linha)
{
    // A row of -1, as a grid without a current row may give, is ignored like one past the end.
    if (!visualizacao || linha < 0 || linha >= pendentes.size())
        return;
    const Recibos::ItemPendente& i = pendentes.at(linha);
    // The party's code as a code: "1e3" is no party, not party 1000.
    visualizacao(tipoTer, double(Dinheiro::inteiroGuardado(codTer).value_or(0)), i.id.dData, i.id.iCdl, i.id.sNumero);
}

QKeyEvent* teclaNaJanela(QWidget* janela, QObject* objecto, QEvent* evento, QLabel* chave, QLabel* outra)
{
    if (evento->type() != QEvent::KeyPress)
        return nullptr;
    // The window's own controls, also while it sits in the main window's work area.
    auto* w = qobject_cast<QWidget*>(objecto);
    // isAncestorOf is false for widgets in another top-level window, so keys typed in a dialog
    // opened over this one are left out.
    if (!w || (w != janela && !janela->isAncestorOf(w)) || !janela->isActiveWindow())
        return nullptr;
    auto* k = static_cast<QKeyEvent*>(evento);
    if (k->text() == QLatin1String("|")) {
        // Both labels follow the state of the first, so they cannot drift apart: if it is hidden,
        // both are shown, whatever the second was.
        const bool mostra = chave->isHidden();
        chave->setVisible(mostra);
        outra->setVisible(mostra);
    }
    return k;
}

void imprime(QSqlDatabase db, const Recibos::PedidoImpressao& pedido, const Movimentos::OpcoesEmissao& opcoes)
{
    Empresas::LeDadosEmpresa();
    if (const Resultado r = Empresas::LeViasObservacoes(); !r) {
        Prompt::mostraFalha(r, {QStringLiteral("Não foi possível ler as vias dos documentos.\n") + r.mensagem, QString(),
                                Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    // The cursor is restored before the result is examined, so neither message appears under the
    // wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Recibos::ResultadoImpressao r = Recibos::imprimeLiquidacao(db, pedido, JanelasDocumentos::opcoesDoContexto(opcoes));
    QApplication::restoreOverrideCursor();
    if (!r) {
        Prompt::mostraFalha(r, {QString(), QString(), Prompt::Botoes::Ok, Prompt::Icone::Critico, 0});
        return;
    }
    Prompt::mensagem(Recibos::kTextoEnviado, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QStringLiteral("Informação"));
}

void fechada(QWidget* origem)
{
    if (!origem)
        return;
    // A window that does not implement the interface is only enabled. The reload comes first, so
    // the list is fresh by the time the user can act on it.
    if (auto* o = dynamic_cast<Janelas::OrigemDocumentos*>(origem))
        o->Carrega();
    origem->setEnabled(true);
}

} // namespace JanelasLiquidacao
