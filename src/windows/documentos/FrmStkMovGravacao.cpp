// The editor's save: the checks and writes of Movimentos::gravaMovimento, their messages, and
// what follows a stored document.
#include "windows/documentos/FrmStkMov.h"

#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/ModBD.h"
#include "data/documentos/GravacaoMovimento.h"
#include "data/documentos/ListasCabecalho.h"
#include "data/documentos/TesourariaMovimento.h"
#include "data/empresa/AberturaEmpresa.h"
#include "data/regras/MotivoIsencao.h"
#include "platform/Registo.h"
#include "platform/grelhas/Grelha.h"
#include "windows/Controlos.h"
#include "windows/documentos/FrmDocPrint.h"
#include "windows/documentos/GravacaoComMensagem.h"
#include "windows/saft/FrmSaftMotivos.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>


void FrmStkMov::BGravar()
{
    // A box or a cell left half typed stops the save before anything is read.
    if (!Controlos::numerosProntos(this))
        return;
    // The overdue-items check comes first on every way into the save, so that a company that
    // refuses such saves cannot be passed by.
    const ResultadoDe<bool> vencidos = VerificaPendentes();
    if (!vencidos) {
        Prompt::mostraFalha(vencidos);
        return;
    }
    if (*vencidos)
        return;

    // An edit still open in the grid reaches the lines before they are read.
    if (QWidget* foco = QApplication::focusWidget(); foco && foco != Grid->tabela() && Grid->tabela()->isAncestorOf(foco))
        Grid->tabela()->setFocus();
    escreveCabecalho();

    const ModMain::Contexto& ctx = ModMain::ctx();
    Movimentos::ContextoGravacao c;
    c.iCodUtil = ctx.iCodUtil;
    c.bChavesGuid = ctx.bUseGUID;
    c.pergunta = [](const Prompt::Mensagem& m) { return Prompt::mensagem(m) == Prompt::Sim; };
    c.repete = JanelasDocumentos::perguntaRepeteGravacao;
    c.bTesouraria = Movimentos::tesourariaAberta(Empresas::bdTesouraria());
    // A sales line at 0 % of a value whose article and third party give no exemption reason is
    // saved only with the reason the user chooses for it here.
    {
        const ResultadoDe<std::vector<int>> sem = Movimentos::linhasSemMotivo(ModBD::bdEmpresa(), m_doc);
        if (!sem) {
            Prompt::mostraFalha(sem);
            return;
        }
        if (!sem->empty()) {
            const ResultadoDe<QHash<qint64, QString>> motivos = Regras::leMotivosIsencao(ModBD::bdEmpresa());
            if (!motivos) {
                Prompt::mostraFalha(motivos);
                return;
            }
            for (const int linha : *sem) {
                const std::optional<QString> motivo = escolheMotivoIsencao(
                    this,
                    QString::fromUtf8("A linha %1 está à taxa de IVA de 0% e nem o artigo nem o terceiro indicam o motivo "
                                      "da isenção. Escolha o motivo da isenção desta linha (tabela \"Isenções de Iva\"), "
                                      "ou cancele e dê-lhe a taxa de IVA que lhe cabe:")
                        .arg(linha + 1),
                    *motivos);
                if (!motivo)
                    return;
                Movimentos::LinhaMovimento l = m_doc.linhas().linha(linha);
                l.motivoIsencao = *motivo;
                m_doc.linhas().defineLinha(linha, std::move(l));
            }
        }
    }
    const bool novo = m_doc.novo();
    const QString proposto = m_doc.sNumeroProposto;
    const Movimentos::ResultadoGravacaoMovimento r = gravaMovimento(ModBD::bdEmpresa(), m_doc, c);
    // The save computed the totals again: the frame shows what was (or would have been) stored.
    mostraTotais();
    if (!r) {
        // A failed write was shown by the save's own question (perguntaRepeteGravacao); a
        // refusal, or a check that could not read, is shown here, and so is a commit in doubt (not
        // stored, or not known yet: the document stays in the window, and its next save looks
        // the outcome up).
        if (r.gravacao.confirmacao != ModBD::DesfechoConfirmacao::Nenhum)
            Prompt::mensagem(r.gravacao.texto(), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
        else if (r.recusado() || r.gravacao)
            Prompt::mostraFalha(r, {Movimentos::textoErroGravacao(r.texto()), QString(), Prompt::Botoes::Ok,
                                    Prompt::Icone::Exclamacao, 0});
        return;
    }
    // The stored number and keys, shown as the program sets them (no change of the user's).
    ++m_carregar;
    TxtNum->setText(m_doc.cabecalho.sNumero);
    LCod->setText(m_doc.textoChave());
    LNR->setText(m_doc.vChaveMovimento.isNull() ? QString() : m_doc.vChaveMovimento.toString());
    --m_carregar;
    escreveCabecalho();
    // A commit in doubt found stored says so, with its number.
    QString nota = r.gravacao.bNumeroMudado ? ModBD::textoNumeroMudado(proposto.trimmed(), m_doc.cabecalho.sNumero) : QString();
    if (r.gravacao.confirmacao == ModBD::DesfechoConfirmacao::Gravado)
        nota = r.gravacao.texto();
    aposGravacao(novo, r.bLiquidado, nota);
}

void FrmStkMov::aposGravacao(bool novo, bool liquidado, const QString& numeroMudado)
{
    // The settling type used preselects the next document's.
    if (liquidado)
        Registo::gravar(Registo::Raiz::Maquina, Registo::kChavePrograma, QStringLiteral("AutoLiquidacao"),
                        QString::number(m_doc.cabecalho.iCdlLiquidacao));

    gravaTesouraria();

    const QVariant chave = m_doc.vChave;
    const QString numero = m_doc.cabecalho.sNumero;
    // Stored under another number than the one shown: told before anything is printed.
    if (!numeroMudado.isEmpty())
        Prompt::mensagem(Movimentos::textoGuardado() + QLatin1Char('\n') + numeroMudado, Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, QStringLiteral("Informação"));
    const ResultadoDe<QString> layout = Movimentos::layoutTipo(ModBD::bdEmpresa(), m_doc.iTipoDoc);
    if (!layout) {
        Prompt::mensagem(Movimentos::textoErroGravacao(layout.texto()), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
        return;
    }
    if (!layout->isEmpty()) {
        if (m_impressao)
            m_impressao(m_doc.iTipoDoc, CmbDoc->currentText(), numero, *layout);
        else
            FrmDocPrint::mostra(ModBD::bdEmpresa(), this, {m_doc.iTipoDoc, CmbDoc->currentText(), *layout, numero, numero});
    } else if (numeroMudado.isEmpty()) {
        Prompt::mensagem(Movimentos::textoGuardado(), Prompt::Botoes::Ok, Prompt::Icone::Informacao, QStringLiteral("Informação"));
    }

    if (m_doc.configuracao.iTipoProducao > 0 && m_producao) {
        const ResultadoDe<int> n = Movimentos::composicoesDocumento(ModBD::bdEmpresa(), chave);
        if (!n) {
            Prompt::mensagem(Movimentos::textoErroGravacao(n.texto()), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
            return;
        }
        if (*n > 0)
            m_producao(chave, m_doc.configuracao.iTipoProducao);
    }

    m_doc.bAlterado = false;
    if (novo)
        BNovo();
    else
        fecha();
}

void FrmStkMov::imprimeGuardado()
{
    if (m_doc.novo() || m_doc.bAnulado)
        return;
    if (m_doc.bAlterado
        && Prompt::mensagem(QStringLiteral("As alterações efectuadas não foram guardadas e não serão impressas.\n"
                                           "Deseja imprimir o documento tal como está guardado?"),
                            Prompt::Botoes::SimNao, Prompt::Icone::Pergunta, QString(), 1)
               != Prompt::Sim)
        return;
    const ResultadoDe<QString> layout = Movimentos::layoutTipo(ModBD::bdEmpresa(), m_doc.iTipoDoc);
    if (!layout) {
        Prompt::mostraFalha(layout);
        return;
    }
    if (layout->isEmpty()) {
        Prompt::mensagem(QStringLiteral("Este tipo de documento não tem formato de impressão."), Prompt::Botoes::Ok,
                         Prompt::Icone::Informacao, QStringLiteral("Informação"));
        return;
    }
    const QString numero = m_doc.cabecalho.sNumero;
    if (m_impressao)
        m_impressao(m_doc.iTipoDoc, CmbDoc->currentText(), numero, *layout);
    else
        FrmDocPrint::mostra(ModBD::bdEmpresa(), this, {m_doc.iTipoDoc, CmbDoc->currentText(), *layout, numero, numero});
}

// The treasury movement of the stored document, when the company is linked to the treasury:
// the save recorded it as pending, and it is written after the company commit; a failure leaves
// the document stored, its movement pending, and is told.
void FrmStkMov::gravaTesouraria()
{
    QSqlDatabase tesouraria = Empresas::bdTesouraria();
    if (!Movimentos::tesourariaAberta(tesouraria))
        return;
    bool gravado = false;
    const ResultadoDe<std::optional<qint64>> n =
        Movimentos::completaTesourariaPendente(ModBD::bdEmpresa(), tesouraria, m_doc.vChave, &gravado);
    if (!n) {
        Prompt::mensagem(Movimentos::textoFalhaTesouraria(m_doc.cabecalho.sNumero, n, QStringLiteral("documento"), gravado),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Protector da base de dados"));
        return;
    }
    if (!n->has_value())
        return;
    m_doc.vDorsa = **n;
    labDorsa->setText(**n > 0 ? QString::number(**n) : QString());
}
