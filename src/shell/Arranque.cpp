/*
 * Runs the program's start: it sets the paths, makes sure of the ini file and reads it, then
 * follows one of two routes. A /printdoc command line logs in, prints and ends; otherwise the
 * server's version is checked, the layouts are updated and the login decides whether the program
 * goes on. Main receives the outside steps as callbacks in PassosArranque and tests each one
 * before calling it. The other functions do the work of such steps: updating the print layouts
 * with their notices, and offering a synchronisation when the local and central versions differ.
 */
#include "shell/Arranque.h"

#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "data/Instalacao.h"
#include "platform/Processos.h"
#include "platform/Registo.h"
#include "platform/VersaoExecutavel.h"

namespace ModMain {

namespace {

// Where the desk keeps the layouts folder it was told it cannot write.
const QString kChaveFormatos = Registo::kChavePrograma + QStringLiteral("\\Formatos");
const QString kValorPastaSemEscrita = QStringLiteral("PastaSemEscrita");

} // namespace

QStringList palavrasLinhaComando(const QStringList& argumentos)
{
    // Joining and splitting again makes words of an argument that itself holds spaces: "/printdoc
    // 3" becomes two. Empty words are kept, so an empty argument still holds its position.
    const QString linha = argumentos.join(QLatin1Char(' '));
    if (linha.isEmpty())
        return {};
    return linha.split(QLatin1Char(' '));
}

std::optional<PedidoImpressao> lePedidoImpressao(const QStringList& palavras)
{
    if (palavras.isEmpty() || palavras.first().toLower() != QLatin1String("/printdoc"))
        return std::nullopt;
    // value() gives an empty string for a missing word, so an incomplete command still yields a
    // request; Main checks the word count and the two numbers.
    PedidoImpressao p;
    p.empresa = static_cast<qint16>(valorInicial(palavras.value(1)));
    p.tipoDocumento = valorInicial(palavras.value(2));
    p.primeiro = palavras.value(3);
    p.ultimo = palavras.value(4);
    return p;
}

ResultadoArranque Main(const QString& pastaPrograma, const QStringList& argumentos, const PassosArranque& passos)
{
    Contexto& c = ctx();
    c.sAppPath = pastaPrograma;
    c.sIniFicheiro = pastaPrograma + QStringLiteral("/../tivorn.ini");

    // Ends here before LeIni and before any step has run.
    if (!garanteIni(c.sIniFicheiro, pastaPrograma)) {
        Prompt::erro(QString::fromUtf8("Não foi possível ler nem criar o ficheiro de configuração ")
                         + c.sIniFicheiro + QLatin1Char('.'),
                     QStringLiteral("Protector do software"));
        return ResultadoArranque::Terminar;
    }
    LeIni();

    const QStringList palavras = palavrasLinhaComando(argumentos);
    if (const auto pedido = lePedidoImpressao(palavras)) {
        if (palavras.size() < 5 || pedido->primeiro.isEmpty() || pedido->ultimo.isEmpty()) {
            Prompt::erro(QStringLiteral("Utilização: /printdoc <empresa> <tipo de documento> <primeiro número> "
                                        "<último número>"),
                         QStringLiteral("Protector do software"));
            return ResultadoArranque::Terminar;
        }
        // Set before the steps run, so that the company is already in the shared context at login.
        c.iCodEmpresa = pedido->empresa;
        if (passos.actualizaFormatos)
            passos.actualizaFormatos();
        // Nobody prints a company's documents without logging in first.
        if (!passos.loginModal || !passos.loginModal())
            return ResultadoArranque::Terminar;
        if (passos.imprime)
            passos.imprime(*pedido);
        // A print request ends the program whatever the printing did; it does not reach the normal
        // login below.
        return ResultadoArranque::Terminar;
    }

    // True means that the start must stop, as VerificaVersaoServidor answers once it has launched
    // the companion program.
    if (passos.verificaVersaoServidor && passos.verificaVersaoServidor())
        return ResultadoArranque::Terminar;
    if (passos.actualizaFormatos)
        passos.actualizaFormatos();

    // Without a login step there is no way in, so the program ends rather than going on
    // unidentified.
    if (!passos.mostraLogin)
        return ResultadoArranque::Terminar;
    return passos.mostraLogin() ? ResultadoArranque::Continuar : ResultadoArranque::Terminar;
}

void ActualizaFormatos()
{
    const QString pasta = ctx().sErpsDir;
    if (pasta.trimmed().isEmpty())
        return;
    AvisaFormatos(pasta, Instalacao::actualizaFormatos(pasta));
}

void AvisaFormatos(const QString& pasta, const Instalacao::ActualizacaoFormatos& a)
{
    const QString nota = Instalacao::notaFormatosMantidos(a, true);
    // Each line of the note becomes a paragraph of its own in the joined message.
    QStringList textos;
    if (!nota.isEmpty())
        textos << nota.split(QLatin1Char('\n'))
               << QString::fromUtf8("Esta nota ficou também no ficheiro \"%1\" da pasta dos formatos, para o administrador.")
                      .arg(Instalacao::kNotaFormatos);
    textos << a.erros;
    // A folder the program cannot write is said once for the same layouts waiting: the desk
    // keeps what it was told.
    const QString avisado =
        Registo::ler(Registo::Raiz::Utilizador, kChaveFormatos, kValorPastaSemEscrita).value_or(QString());
    if (a.pastaSemEscrita) {
        // With mark "A" stored and "B" waiting, the warning is shown and "B" is stored; the next
        // start with "B" says nothing about the folder, though errors and the note still appear.
        if (avisado != a.marcaPendentes) {
            textos << Instalacao::notaPastaSemEscrita(a, pasta)
                   << QString::fromUtf8("Este aviso não se repete enquanto a pasta e os formatos à espera forem os mesmos.");
            Registo::gravar(Registo::Raiz::Utilizador, kChaveFormatos, kValorPastaSemEscrita, a.marcaPendentes);
        }
    } else if (!avisado.isEmpty()) {
        // Once the folder is no longer reported, the mark is forgotten, so a later failure is told
        // again even for the same layouts.
        Registo::apagar(Registo::Raiz::Utilizador, kChaveFormatos, kValorPastaSemEscrita);
    }
    if (textos.isEmpty())
        return;
    Prompt::mensagem(textos.join(QStringLiteral("\r\r")), Prompt::Botoes::Ok,
                     a.erros.isEmpty() && !a.pastaSemEscrita ? Prompt::Icone::Informacao : Prompt::Icone::Exclamacao,
                     QString::fromUtf8("Formatos de impressão"));
}

// Returns true only when the companion program was started. Every other outcome, from a missing
// server folder to a refused question, lets the start go on with the present version.
bool VerificaVersaoServidor()
{
    const Contexto& c = ctx();
    if (c.sCentralDir.isEmpty())
        return false;

    const QString local = VersaoExecutavel::LeVersaoFicheiro(c.sAppPath + QLatin1Char('/') + Processos::nomeExecutavel(QStringLiteral("ovintra")));
    const QString central = VersaoExecutavel::LeVersaoFicheiro(executavelPrincipal(c.sCentralDir));
    // An unreadable version on either side asks nothing, so a server out of reach does not hold up
    // the start.
    if (local == QLatin1String("N/A") || central == QLatin1String("N/A"))
        return false;
    // No value means that the two versions cannot be compared, which is treated like equal ones.
    const auto ordem = comparaVersoes(local, central);
    if (!ordem || *ordem == 0)
        return false;

    // Negative means that the local version is the older, positive that the server's is. The same
    // sign picks the companion's switch below, so the question and the action must change
    // together.
    const QString pergunta = *ordem < 0
        ? QString::fromUtf8("Existe no servidor uma versão mais actual deste programa!\rDeseja actualizar agora?")
        : QString::fromUtf8("O servidor está desactualizado!\rDeseja actualizá-lo agora?");
    if (Prompt::mensagem(pergunta, Prompt::Botoes::SimNao, Prompt::Icone::Pergunta,
                         QString::fromUtf8("Actualização"))
        != Prompt::Sim)
        return false;

    const QStringList argumentos{*ordem < 0 ? QStringLiteral("/Sinc1") : QStringLiteral("/Sinc2"), QStringLiteral("/O")};
    QString erro;
    // A failed launch shows its error and returns false, so the user can still work.
    if (!Processos::iniciaDesligado(executavelCompanheiro(c.sMainDir), argumentos, &erro)) {
        Prompt::mensagem(erro, Prompt::Botoes::Ok, Prompt::Icone::Nenhum, Prompt::tituloPrograma());
        return false;
    }
    return true;
}

} // namespace ModMain
