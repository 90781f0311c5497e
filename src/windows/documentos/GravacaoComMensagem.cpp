#include "windows/documentos/GravacaoComMensagem.h"

#include "base/Prompt.h"

namespace ModBD {

bool perguntaRepeteGravacao(const ResultadoGravacao& falha)
{
    Prompt::Mensagem m;
    m.texto = falha.etapa == EtapaGravacao::Liquidacao ? textoErroAutoLiquidacao(falha) : textoErroBD(falha);
    m.titulo = QStringLiteral("Error");
    m.botoes = Prompt::Botoes::AbortarRepetirIgnorar;
    m.icone = Prompt::Icone::Nenhum;
    return Prompt::mensagem(m) == Prompt::Repetir;
}

ResultadoGravacao GravaDocumentoComMensagem(QSqlDatabase db, DocumentoAGravar& doc, const EscritorDocumento& escreve)
{
    return GravaDocumento(db, doc, escreve, perguntaRepeteGravacao);
}

} // namespace ModBD
