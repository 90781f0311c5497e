/*
 * Saves a document through ModBD::GravaDocumento under a busy cursor and, when an attempt fails,
 * asks the user whether to repeat it. The failure callback takes the cursor away, shows the
 * message and returns the answer. The final result goes to the caller unchanged.
 */
#include "windows/documentos/GravacaoComMensagem.h"

#include "base/Prompt.h"

#include <QCursor>
#include <QGuiApplication>

namespace JanelasDocumentos {

namespace {

// The busy cursor while a save runs (waits for other desks included), put back before any
// question to the user.
class CursorOcupado {
public:
    CursorOcupado() { mostra(); }
    // Leaving the scope in whatever way, an exception included, puts the cursor back.
    ~CursorOcupado() { esconde(); }
    CursorOcupado(const CursorOcupado&) = delete;
    CursorOcupado& operator=(const CursorOcupado&) = delete;

    void mostra()
    {
        // Qt stacks override cursors, so each one set needs one restore; the flag keeps this
        // object to a single one. Without a GUI application nothing is set.
        if (!m_mostrado && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
            m_mostrado = true;
        }
    }
    void esconde()
    {
        if (m_mostrado) {
            QGuiApplication::restoreOverrideCursor();
            m_mostrado = false;
        }
    }

private:
    bool m_mostrado = false;
};

} // namespace

bool perguntaRepeteGravacao(const ResultadoGravacao& falha)
{
    Prompt::Mensagem m;
    if (falha.conflito() || falha.ligacaoPerdida())
        m.texto = falha.mensagem;   // in Portuguese: another desk is saving, or the server is out of reach
    else
        m.texto = falha.etapa == ModBD::EtapaGravacao::Liquidacao ? ContasCorrentes::textoErroAutoLiquidacao(falha) : ModBD::textoErroBD(falha);
    m.titulo = QStringLiteral("Error");
    m.botoes = Prompt::Botoes::AbortarRepetirIgnorar;
    m.icone = Prompt::Icone::Nenhum;
    // Only Retry gives true. Abort and Ignore both give false, and the caller cannot tell them
    // apart.
    return Prompt::mensagem(m) == Prompt::Repetir;
}

ResultadoGravacao GravaDocumentoComMensagem(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve,
                                            const OpcoesGravacao& opcoes)
{
    CursorOcupado cursor;
    return ModBD::GravaDocumento(db, doc, escreve, [&cursor](const ResultadoGravacao& falha) {
        cursor.esconde();
        const bool repete = perguntaRepeteGravacao(falha);
        // The busy cursor returns only when another attempt follows.
        if (repete)
            cursor.mostra();
        return repete;
    }, opcoes);
}

} // namespace JanelasDocumentos
