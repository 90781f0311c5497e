#include "shell/Arranque.h"

#include "shell/Configuracao.h"
#include "shell/ModMain.h"
#include "shell/Prompt.h"

namespace ModMain {

QStringList palavrasLinhaComando(const QStringList& argumentos)
{
    const QString linha = argumentos.join(QLatin1Char(' '));
    if (linha.isEmpty())
        return {};
    return linha.split(QLatin1Char(' '));
}

qint32 valorInicial(const QString& texto)
{
    const QString t = texto.trimmed();
    qsizetype i = 0;
    bool negativo = false;
    if (i < t.size() && (t.at(i) == QLatin1Char('-') || t.at(i) == QLatin1Char('+'))) {
        negativo = t.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    for (; i < t.size() && t.at(i).isDigit(); ++i) {
        v = v * 10 + t.at(i).digitValue();
        if (v > std::numeric_limits<qint32>::max())
            return 0;
    }
    return static_cast<qint32>(negativo ? -v : v);
}

std::optional<PedidoImpressao> lePedidoImpressao(const QStringList& palavras)
{
    if (palavras.isEmpty() || palavras.first().toLower() != QLatin1String("/printdoc"))
        return std::nullopt;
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
        c.iCodEmpresa = pedido->empresa;
        // Nobody prints a company's documents without logging in first.
        if (!passos.loginModal || !passos.loginModal())
            return ResultadoArranque::Terminar;
        if (passos.imprime)
            passos.imprime(*pedido);
        return ResultadoArranque::Terminar;
    }

    if (passos.verificaVersaoServidor && passos.verificaVersaoServidor())
        return ResultadoArranque::Terminar;

    if (!passos.mostraLogin)
        return ResultadoArranque::Terminar;
    return passos.mostraLogin() ? ResultadoArranque::Continuar : ResultadoArranque::Terminar;
}

} // namespace ModMain
