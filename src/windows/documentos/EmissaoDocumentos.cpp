#include "windows/documentos/EmissaoDocumentos.h"

#include "data/ModBD.h"
#include "data/documentos/GestaoDocumental.h"
#include "data/documentos/TiposDocumento.h"
#include "data/empresa/DadosEmpresa.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/Processos.h"
#include "platform/relatorios/Impressao.h"
#include "platform/relatorios/LayoutXml.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <memory>

namespace JanelasDocumentos {

QString textoAvisoGestaoDocumental(const QStringList& avisos)
{
    return QStringLiteral("A exportação para a gestão documental falhou:\n\n") + avisos.join(QLatin1Char('\n'));
}

OpcoesEmissao opcoesDoContexto(OpcoesEmissao opcoes)
{
    const ModMain::Contexto& c = ModMain::ctx();
    opcoes.pastaLayouts = c.sErpsDir;
    opcoes.vias = c.sVias;
    opcoes.gestaoDocumental = c.bExpPelmora;
    opcoes.valores = Movimentos::valoresLayoutDe(c);
    // Copy 1 of every document printed or mailed goes to the company's export folder.
    if (c.bExpPelmora && !opcoes.exportaGestaoDocumental)
        opcoes.exportaGestaoDocumental = [](const Relatorios::Documento& copia, qint16 tipoDoc, const QString& numero) {
            const ModMain::Contexto& agora = ModMain::ctx();
            return GestaoDocumental::exportaDocs(ModBD::bdEmpresa(), agora.iCodUtil, agora.sPelmoraDir, agora.sNomeUtil, copia, tipoDoc, numero);
        };
    if (!opcoes.avisaGestaoDocumental)
        opcoes.avisaGestaoDocumental = [](const QString& aviso) {
            Prompt::mensagem(textoAvisoGestaoDocumental(QStringList{aviso}), Prompt::Botoes::Ok,
                             Prompt::Icone::Exclamacao);
        };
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
    Empresas::LeDadosEmpresa();
    if (const Resultado r = Empresas::LeViasObservacoes(); !r)
        return mostra(QStringLiteral("Não foi possível ler as vias dos documentos.\n") + r.mensagem);
    QStringList semEndereco;
    // The documents whose export failed are told once the run is over; they stay printed.
    QStringList avisos;
    OpcoesEmissao o = opcoesDoContexto(opcoes);
    // With no printer installed, or the PDF file chosen in place of a printer, the copies are
    // written to PDF: the first to the file the user chooses, each further one beside it with
    // its number ("nome (2).pdf"...). Cancelling the choice prints nothing.
    if (impressora != QLatin1String(Movimentos::kImpressoraEmail) && !o.criaImpressora && !o.mostraCopia
        && Relatorios::Impressao::escolhePdf(impressora)) {
        QString sugestao = QStringLiteral("Documento ") + primeiro.trimmed();
        if (!ultimo.trimmed().isEmpty() && ultimo.trimmed() != primeiro.trimmed())
            sugestao += QLatin1Char('-') + ultimo.trimmed();
        sugestao.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char('\\'), QLatin1Char('-'));
        const std::optional<QString> ficheiro = Relatorios::Impressao::pedeFicheiroPdf(sugestao + QStringLiteral(".pdf"));
        if (!ficheiro)
            return false;
        o.criaImpressora = [proxima = Relatorios::Impressao::impressorasPdf(*ficheiro)](
                               const QString&) -> ResultadoDe<std::unique_ptr<QPrinter>> { return proxima(); };
    }
    if (!opcoes.avisaGestaoDocumental)
        o.avisaGestaoDocumental = [&avisos](const QString& aviso) { avisos << aviso; };
    const Resultado r = Movimentos::EmiteDocumentos(tipoDoc, primeiro, ultimo, copias, layout, impressora, o, &semEndereco);
    if (!avisos.isEmpty())
        Prompt::mensagem(textoAvisoGestaoDocumental(avisos), Prompt::Botoes::Ok, Prompt::Icone::Exclamacao);
    if (!r)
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

namespace {

// Starts the layout editor of the main folder on a path. Where no layout editor is installed,
// the layouts folder opens in the desktop's file manager instead, so that the user reaches the
// layout files; only when neither can be started is the user told.
void abreEditorLayouts(const QString& caminho, const QString& pastaLayouts)
{
    const ModMain::Contexto& c = ModMain::ctx();
    const QString programa = QDir(c.sMainDir).filePath(Processos::nomeExecutavel(QStringLiteral("torvax")));
    const bool iniciado = QFileInfo::exists(programa)
                              ? Processos::iniciaDesligado(programa, {QDir::toNativeSeparators(caminho)})
                              : Processos::abreNoAmbiente(QDir(pastaLayouts).absolutePath());
    if (!iniciado)
        Prompt::mensagem(QStringLiteral("Não foi encontrado o editor de documentos!"), Prompt::Botoes::Ok,
                         Prompt::Icone::Exclamacao, QStringLiteral("Protector do software"));
}

} // namespace

void editaLayout(const QString& texto)
{
    const ModMain::Contexto& c = ModMain::ctx();
    // Only a bare file name inside the layouts folder.
    abreEditorLayouts(QDir(c.sErpsDir).filePath(TiposDocumento::ficheiroLayout(texto)), c.sErpsDir);
}

void editaLayoutDaPasta(const QString& pasta, const QString& escolhido)
{
    // Only a bare file name inside the layouts folder; without a choice, the folder itself.
    const QString caminho = escolhido.isEmpty() ? QDir(pasta).absolutePath()
                                                : Relatorios::LayoutXml::caminhoLayout(pasta, escolhido);
    abreEditorLayouts(caminho, pasta);
}

} // namespace JanelasDocumentos
