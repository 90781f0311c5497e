/*
 * Turns the companion's command line into one job, runs it and gives back an exit code. Main
 * places the windows, fills the working context that the jobs read, resumes an interrupted
 * installation, and only then has the arguments parsed and dispatched. The copy jobs and the
 * update share the same ending, which starts the main program detached, but a copy does so even
 * after a failure and an update only on success. The update goes through a chain of refusals, each
 * with its own message, before the program folder is touched.
 */
#include "companion/Tivorn.h"

#include "companion/FrmActualizacao.h"
#include "companion/Manutencao.h"
#include "platform/Arquivo.h"
#include "platform/Colocacao.h"
#include "platform/Processos.h"
#include "base/Assinatura.h"
#include "base/Configuracao.h"
#include "base/ModMain.h"
#include "base/Prompt.h"
#include "platform/VersaoExecutavel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace Tivorn {

Pedido lePedido(const QStringList& argumentos)
{
    Pedido p;
    // A missing or empty first word leaves the default Trabalho::Nenhum, which Main ends with code
    // 0 and no usage text.
    if (argumentos.isEmpty() || argumentos.first().isEmpty())
        return p;
    const QString palavra = argumentos.first().toLower();
    // value(1) yields an empty string when there is no second argument, so "/Sinc1" alone parses
    // without failing and is turned away later by Main's test for "/o".
    p.produto = argumentos.value(1).trimmed().toLower();
    if (palavra == QLatin1String("/sinc1"))
        p.trabalho = Trabalho::Sinc1;
    else if (palavra == QLatin1String("/sinc2"))
        p.trabalho = Trabalho::Sinc2;
    else if (palavra == QLatin1String("/downl")) {
        // The first two arguments are the job and the product, so the path starts at the third:
        // "/Downl", "/O", "C:/As", "minhas/a.zip" gives "C:/As minhas/a.zip". The path keeps its
        // case, unlike the two words before it.
        p.trabalho = Trabalho::Downl;
        // A path with blanks that arrived split into several arguments is joined again.
        p.arquivo = argumentos.mid(2).join(QLatin1Char(' '));
    } else if (palavra == QLatin1String("/utilizadores"))
        p.trabalho = Trabalho::Utilizadores;
    else if (palavra == QLatin1String("/empresas"))
        p.trabalho = Trabalho::Empresas;
    else
        p.trabalho = Trabalho::Desconhecido;
    return p;
}

QString textoUtilizacao(const QStringList& argumentos)
{
    QString t;
    if (!argumentos.isEmpty())
        t = QString::fromUtf8("Opção não reconhecida: %1\n\n").arg(argumentos.join(QLatin1Char(' ')));
    return t
        + QString::fromUtf8("Utilização:\n"
                            "tivorn /utilizadores: manutenção dos utilizadores\n"
                            "tivorn /empresas: manutenção das empresas\n"
                            "tivorn /Sinc1 /O: copia o programa da pasta central para esta instalação\n"
                            "tivorn /Sinc2 /O: copia o programa desta instalação para a pasta central\n"
                            "tivorn /Downl /O <arquivo>: instala uma actualização descarregada");
}

namespace {

// A command line that was not understood: how to start the program, on the screen and on the
// error output.
int mostraUtilizacao(const QStringList& argumentos)
{
    const QString texto = textoUtilizacao(argumentos);
    // The text contains whatever was typed, so it is passed as an argument of "%s": a percent sign
    // in it must not be read as a format.
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    Prompt::mensagem(texto, Prompt::Botoes::Ok, Prompt::Icone::Informacao, QStringLiteral("Tivorn"));
    return kSaidaUtilizacao;
}

} // namespace

void mostraErroActualizacao(const QString& descricao)
{
    Prompt::mensagem(QString::fromUtf8("O seguinte erro foi gerado durante o processo de actualização:") + QLatin1Char('\r')
                         + descricao,
                     Prompt::Botoes::Ok, Prompt::Icone::Exclamacao, QStringLiteral("Tivorn"));
}

// The bytes go through QSaveFile, which writes to a temporary file and puts it in the
// destination's place only at commit(). Each early return therefore drops the partial copy and
// leaves an existing destination as it was.
bool copiaExecutavel(const QString& origem, const QString& destino, QString* erro)
{
    QFile entrada(origem);
    if (!entrada.open(QIODevice::ReadOnly)) {
        *erro = QString::fromUtf8("Não foi possível ler %1: %2").arg(QDir::toNativeSeparators(origem), entrada.errorString());
        return false;
    }
    const QString pasta = QFileInfo(destino).absolutePath();
    // mkpath also succeeds when the folder already exists; it has to come before the open below,
    // which does not create folders.
    if (!QDir().mkpath(pasta)) {
        *erro = QString::fromUtf8("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(pasta));
        return false;
    }
    QSaveFile saida(destino);
    if (!saida.open(QIODevice::WriteOnly)) {
        *erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(destino), saida.errorString());
        return false;
    }
    while (!entrada.atEnd()) {
        // Blocks of 1 MiB (1 << 20 bytes) keep memory bounded whatever the file's size: a file of
        // 2.5 MiB takes three passes.
        const QByteArray bloco = entrada.read(1 << 20);
        // An empty block alone is not a failure; only together with a file error does it end the
        // copy. Without this test a read error could commit a shortened executable.
        if (bloco.isEmpty() && entrada.error() != QFileDevice::NoError) {
            *erro = QString::fromUtf8("Não foi possível ler %1: %2").arg(QDir::toNativeSeparators(origem), entrada.errorString());
            return false;
        }
        if (saida.write(bloco) != bloco.size()) {
            *erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(destino), saida.errorString());
            return false;
        }
    }
    if (!saida.commit()) {
        *erro = QString::fromUtf8("Não foi possível escrever %1: %2").arg(QDir::toNativeSeparators(destino), saida.errorString());
        return false;
    }
    // The destination may be a newly created file, which on Unix would lack the execute permission
    // without this.
    QFile::setPermissions(destino, entrada.permissions());
    return true;
}

namespace {

void iniciaPrincipal()
{
    QString erro;
    if (!Processos::iniciaDesligado(ModMain::executavelPrincipal(ModMain::ctx().sMainDir), {}, &erro))
        mostraErroActualizacao(erro);
}

} // namespace

void Sincroniza(bool doCentral)
{
    const ModMain::Contexto& c = ModMain::ctx();
    QString erro;
    if (c.sCentralDir.isEmpty()) {
        mostraErroActualizacao(QString::fromUtf8("A pasta central (CentralDir) não está definida no ficheiro de configuração."));
    } else {
        const QString local = ModMain::executavelPrincipal(c.sMainDir);
        const QString central = ModMain::executavelPrincipal(c.sCentralDir);
        // doCentral only chooses the direction: true reads from the central folder and writes to
        // the main one, false the reverse.
        if (!(doCentral ? copiaExecutavel(central, local, &erro) : copiaExecutavel(local, central, &erro)))
            mostraErroActualizacao(erro);
    }
    // Reached on every path, so the user gets the main program even when the copy failed or no
    // central folder is set.
    iniciaPrincipal();
}

bool InstalaActualizacao(const QString& arquivo, QString* erro, const std::function<void(double)>& progresso)
{
    auto falha = [erro](const QString& m) {
        *erro = m;
        return false;
    };
    if (arquivo.trimmed().isEmpty())
        return falha(QString::fromUtf8("Não foi indicado o arquivo de actualização."));
    const QFileInfo fi(arquivo);
    if (!fi.isFile())
        return falha(QString::fromUtf8("O arquivo de actualização %1 não existe.").arg(QDir::toNativeSeparators(arquivo)));

    const ModMain::DefinicoesActualizacao def = ModMain::leDefinicoesActualizacao(ModMain::ctx().sIniFicheiro);
    // The size is checked before the archive is read for its signature or unpacked.
    if (fi.size() > def.maxDescarga)
        return falha(QString::fromUtf8("O arquivo de actualização %1 tem mais de %2 MB, o máximo permitido (UPDATEMAXDOWNLOAD).")
                         .arg(QDir::toNativeSeparators(arquivo))
                         .arg(def.maxDescarga / (1024 * 1024)));

    // Only what the publisher signed is installed: a checksum from the same place as the
    // archive would show that it is whole, not who made it.
    const QByteArray chave = Assinatura::leBase64(def.chavePublica, Assinatura::kBytesChavePublica);
    if (chave.isEmpty())
        return falha(QString::fromUtf8("A chave pública das actualizações (UPDATEKEY) não está definida ou não é válida "
                                       "no ficheiro de configuração: a actualização foi recusada."));
    QByteArray texto;
    {
        // A signature file that cannot be opened leaves texto empty. The read is capped at 1024
        // bytes, so an oversized file is not loaded whole.
        QFile f(Assinatura::ficheiroAssinatura(arquivo));
        if (f.open(QIODevice::ReadOnly))
            texto = f.read(1024);
    }
    const QByteArray assinatura = Assinatura::leBase64(texto, Assinatura::kBytesAssinatura);
    if (assinatura.isEmpty())
        return falha(QString::fromUtf8("Não foi encontrada a assinatura do arquivo de actualização %1 (%2): "
                                       "a actualização foi recusada.")
                         .arg(QDir::toNativeSeparators(arquivo), QFileInfo(Assinatura::ficheiroAssinatura(arquivo)).fileName()));
    QString motivo;
    // This must stay ahead of the extraction below, so that nothing is unpacked from an archive
    // whose signature does not match.
    if (!Assinatura::verificaFicheiro(arquivo, assinatura, chave, &motivo))
        return falha(QString::fromUtf8("O arquivo de actualização %1 não tem a assinatura do editor do programa (%2): "
                                       "pode estar danificado ou ter sido alterado, e foi recusado.")
                         .arg(QDir::toNativeSeparators(arquivo), motivo));

    // A signed archive of an older version (or of this one) is no update: installed again, it
    // would put back what a later version mended. Its version is that of the main program it
    // brings; the installed one, that of the main program it would replace (or, where there is
    // none that says, this companion's own, of the same release).
    {
        const QString nome = Processos::nomeExecutavel(QStringLiteral("ovintra"));
        // The trial copy lives in a temporary folder that is deleted with its contents when this
        // block closes, before the installation starts.
        QTemporaryDir pasta;
        const QString trazido = pasta.filePath(nome);
        QString nova;
        if (pasta.isValid() && Arquivo::extraiEntrada(arquivo, nome, trazido, def.maxDescompactado))
            nova = VersaoExecutavel::LeVersaoFicheiro(trazido);
        // The installed program is looked for beside the archive, because that folder is also the
        // target of the installation below.
        QString instalada = VersaoExecutavel::LeVersaoFicheiro(QDir(fi.absolutePath()).filePath(nome));
        // Comparing the text with itself only asks whether it can be compared as a version at all;
        // when it gives no order, the companion's own version stands in.
        if (!ModMain::comparaVersoes(instalada, instalada))
            instalada = ModMain::versaoPrograma();
        const std::optional<int> ordem = ModMain::comparaVersoes(nova, instalada);
        if (!ordem)
            return falha(QString::fromUtf8("O arquivo de actualização %1 não traz o programa %2 com a sua versão: a "
                                           "actualização foi recusada.")
                             .arg(QDir::toNativeSeparators(arquivo), nome));
        // Zero means the same version and a negative order an older one: with 2.1 installed, an
        // archive bringing 2.1 or 2.0 is refused and 2.2 goes on.
        if (*ordem <= 0)
            return falha(QString::fromUtf8("O arquivo de actualização %1 é da versão %2 do programa, que não é mais recente "
                                           "do que a instalada (%3): a actualização foi recusada.")
                             .arg(QDir::toNativeSeparators(arquivo), nova, instalada));
    }

    Arquivo::Limites limites;
    limites.maxBytes = def.maxDescompactado;
    limites.maxEntradas = def.maxEntradas;
    const auto r = Arquivo::instala(arquivo, fi.absolutePath(), limites, [&](double f) {
        // The callback is optional, and calling an empty std::function would throw.
        if (progresso)
            progresso(f);
        return true;
    });
    if (!r)
        return falha(r.erro);
    QFile::remove(Assinatura::ficheiroAssinatura(arquivo));
    // From here on the new program is in place, yet a leftover archive still returns false. The
    // caller, actualiza, then shows the message and returns 1 without starting the main program.
    if (!QFile::remove(arquivo))
        return falha(QString::fromUtf8("A actualização foi instalada, mas não foi possível apagar o arquivo %1.")
                         .arg(QDir::toNativeSeparators(arquivo)));
    return true;
}

namespace {

int actualiza(const QString& arquivo, int atrasoMs)
{
    FrmActualizacao janela;
    janela.show();
    {
        QEventLoop espera;
        QTimer::singleShot(std::max(0, atrasoMs), &espera, &QEventLoop::quit);
        // The pause runs an event loop instead of sleeping, so the window is painted and stays
        // responsive; a negative delay counts as zero.
        espera.exec();
    }
    QString erro;
    const bool ok = InstalaActualizacao(arquivo, &erro, [&](double f) {
        janela.defineProgresso(f);
        // The installation runs on this same thread, so the window repaints only when events are
        // processed here. User input is left out so that no click or key is handled halfway
        // through the installation.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    janela.hide();
    if (!ok) {
        mostraErroActualizacao(erro);
        return 1;
    }
    iniciaPrincipal();
    return 0;
}

} // namespace

namespace {

// An application-wide event filter that sees each widget's Show event and acts once per window. It
// never consumes an event, so showing goes on as usual.
class ColocacaoNaArea : public QObject {
public:
    ColocacaoNaArea(const QRect& area, QObject* pai)
        : QObject(pai)
        , m_area(area)
    {
    }

protected:
    bool eventFilter(QObject* objecto, QEvent* evento) override
    {
        if (evento->type() != QEvent::Show || !objecto->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(objecto);
        // Popups, tooltips and other special window types are passed over, since their position
        // depends on what opened them.
        if (!w->isWindow() || (w->windowType() != Qt::Window && w->windowType() != Qt::Dialog)
            || w->property("ovintraColocada").toBool())
            return false;
        // The mark is kept on the window itself, so a window hidden and shown again stays where
        // the user left it.
        w->setProperty("ovintraColocada", true);
        // WA_Moved tells that the dialog was already given a position, which centring would
        // override.
        if (auto* d = qobject_cast<QDialog*>(w); d && !d->testAttribute(Qt::WA_Moved)) {
            const QWidget* pai = d->parentWidget();
            Colocacao::centraSobre(d, pai ? pai->window()->frameGeometry() : m_area);
        }
        // The callback below captures this local copy by value, so it does not depend on the
        // filter still existing.
        const QRect area = m_area;
        Colocacao::dentroDe(w, area);
        Colocacao::aoEnquadrar(w, [w, area] { Colocacao::dentroDe(w, area); });
        return false;
    }

private:
    QRect m_area;
};

} // namespace

QObject* instalaColocacao()
{
    const std::optional<QRect> area = Colocacao::areaDoAmbiente();
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!area || !app)
        return nullptr;
    // The application is the filter's parent and deletes it; callers must not delete the returned
    // pointer on their own account while they still need the placement.
    auto* filtro = new ColocacaoNaArea(*area, app);
    app->installEventFilter(filtro);
    return filtro;
}

int Main(const QString& pastaPrograma, const QStringList& argumentos, int atrasoActualizacaoMs)
{
    // Installed before anything can open a window, the messages of a failed resume included.
    instalaColocacao();
    ModMain::Contexto& c = ModMain::ctx();
    c.sAppPath = pastaPrograma;
    // The path has to be set before LeIni, which takes no argument.
    c.sIniFicheiro = pastaPrograma + QStringLiteral("/tivorn.ini");
    ModMain::LeIni();

    // An update whose swap was cut off (the companion stopped midway) is finished, or undone,
    // before anything else runs from the program folder.
    if (const Arquivo::Resultado r = Arquivo::retomaInstalacao(pastaPrograma); !r)
        mostraErroActualizacao(r.erro);

    const Pedido p = lePedido(argumentos);
    switch (p.trabalho) {
    case Trabalho::Nenhum:
        return 0;
    case Trabalho::Desconhecido:
        return mostraUtilizacao(argumentos);
    case Trabalho::Sinc1:
    case Trabalho::Sinc2:
        // lePedido has lower-cased the switch, so "/O" and "/o" both pass, while a missing or
        // different one gets the usage text and its exit code.
        if (p.produto != QLatin1String("/o"))
            return mostraUtilizacao(argumentos);
        Sincroniza(p.trabalho == Trabalho::Sinc1);
        return 0;
    case Trabalho::Downl:
        if (p.produto != QLatin1String("/o"))
            return mostraUtilizacao(argumentos);
        return actualiza(p.arquivo, atrasoActualizacaoMs);
    case Trabalho::Utilizadores:
        return ManutencaoUtilizadores();
    case Trabalho::Empresas:
        return ManutencaoEmpresas();
    }
    return 0;
}

} // namespace Tivorn
