#include "windows/documentos/EmissaoDocumentos.h"

#include "data/documentos/TiposDocumento.h"
#include "data/empresa/DadosEmpresa.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Processos.h"

#include <QDir>

namespace ModBD {

OpcoesEmissao opcoesDoContexto(OpcoesEmissao opcoes)
{
    const ModMain::Contexto& c = ModMain::ctx();
    opcoes.pastaLayouts = c.sErpsDir;
    opcoes.vias = c.sVias;
    opcoes.gestaoDocumental = c.bExpPelmora;
    return opcoes;
}

bool EmiteDocumentosComMensagem(qint16 tipoDoc, const QString& primeiro, const QString& ultimo, qint16 copias,
                                QString& layout, const QString& impressora, const OpcoesEmissao& opcoes)
{
    const auto mostra = [](const QString& texto) {
        Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Critico);
        return false;
    };
    // The company's details and copy names as they are now.
    ModMain::LeDadosEmpresa();
    if (const Resultado r = ModMain::LeViasObservacoes(); !r)
        return mostra(QStringLiteral("Não foi possível ler as vias dos documentos.\n") + r.mensagem);
    QStringList semEndereco;
    if (const Resultado r =
            EmiteDocumentos(tipoDoc, primeiro, ultimo, copias, layout, impressora, opcoesDoContexto(opcoes), &semEndereco);
        !r)
        return mostra(r.mensagem);
    // Nothing goes to a third party without an address: the user is told which were left.
    if (semEndereco.size() == 1)
        Prompt::mensagem(QStringLiteral("O documento %1 não foi enviado: o terceiro não tem endereço de correio electrónico.")
                             .arg(semEndereco.first()),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    else if (!semEndereco.isEmpty())
        Prompt::mensagem(QStringLiteral("Os documentos seguintes não foram enviados: os terceiros não têm endereço de correio "
                                        "electrónico.\n\n")
                             + semEndereco.join(QLatin1Char('\n')),
                         Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    return true;
}

void editaLayout(const QString& texto)
{
    const ModMain::Contexto& c = ModMain::ctx();
    const QString programa = QDir(c.sMainDir).filePath(Processos::nomeExecutavel(QStringLiteral("torvax")));
    // Only a bare file name inside the layouts folder.
    const QString layout = QDir(c.sErpsDir).filePath(TiposDocumento::ficheiroLayout(texto));
    if (!Processos::iniciaDesligado(programa, {QDir::toNativeSeparators(layout)}))
        Prompt::mensagem(QStringLiteral("Não foi encontrado o editor de documentos!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, QStringLiteral("Protector do software"));
}

} // namespace ModBD
