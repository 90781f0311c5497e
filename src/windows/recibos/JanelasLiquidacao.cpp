#include "windows/recibos/JanelasLiquidacao.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/empresa/DadosEmpresa.h"
#include "windows/documentos/EmissaoDocumentos.h"

#include <QApplication>
#include <QWidget>

namespace JanelasLiquidacao {

VisualizacaoDocumento visualizacaoDoPrincipal(Janelas::Principal* principal)
{
    if (!principal || !principal->temJanela(QStringLiteral("FrmTerceirosPreview")))
        return {};
    return [principal](const QString& tipoTer, double codTer, const QDate& data, qint32 tipoCco, const QString& numero) {
        ModMain::Contexto& c = ModMain::ctx();
        c.sPreviewTipoTer = tipoTer;
        c.dblPreviewCodTer = codTer;
        c.dPreviewData = data;
        c.lPreviewTipoDoc = tipoCco;
        c.sPreviewNumDoc = numero;
        principal->abreJanela(QStringLiteral("FrmTerceirosPreview"));
    };
}

void imprime(QSqlDatabase db, const Recibos::PedidoImpressao& pedido, const ModBD::OpcoesEmissao& opcoes)
{
    ModMain::LeDadosEmpresa();
    if (const Resultado r = ModMain::LeViasObservacoes(); !r) {
        Prompt::mensagem(QStringLiteral("Não foi possível ler as vias dos documentos.\n") + r.mensagem, Prompt::Botoes::Ok,
                         Prompt::Icone::Critico);
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const Recibos::ResultadoImpressao r = Recibos::imprimeLiquidacao(db, pedido, ModBD::opcoesDoContexto(opcoes));
    QApplication::restoreOverrideCursor();
    if (!r) {
        Prompt::mensagem(r.mensagem, Prompt::Botoes::Ok, Prompt::Icone::Critico);
        return;
    }
    Prompt::mensagem(Recibos::kTextoEnviado, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QStringLiteral("Informação"));
}

void fechada(QWidget* origem)
{
    if (!origem)
        return;
    if (auto* o = dynamic_cast<Janelas::OrigemDocumentos*>(origem))
        o->Carrega();
    origem->setEnabled(true);
}

} // namespace JanelasLiquidacao
