// Entry of the main program.
#include "windows/empresa/FrmCriAno.h"
#include "windows/empresa/FrmVersao.h"
#include "data/ModBD.h"
#include "shell/Arranque.h"
#include "platform/Idioma.h"
#include "platform/IconePrograma.h"
#include "platform/PromptWidgets.h"
#include "shell/FrmLogin.h"
#include "shell/Catalogo.h"
#include "shell/FrmMain.h"
#include "shell/ImpressaoLinhaComando.h"
#include "platform/MarcaVersao.h"
#include "platform/VersaoExecutavel.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

// The version stamp the executable check reads from this program's file.
OVINTRA_MARCA_VERSAO()

int main(int argc, char* argv[])
{
    // A request for help is answered on the terminal before any window (or display) is needed.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "/?") == 0) {
            std::fputs("uso: ovintra [/printdoc <empresa> <tipo de documento> <primeiro número> <último número>]\n"
                       "  Sem argumentos mostra a janela de entrada no programa.\n"
                       "  /printdoc  pede a entrada e imprime esses documentos da empresa.\n"
                       "  --help     mostra este texto.\n",
                       stdout);
            return 0;
        }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelbor"));
    QApplication::setApplicationName(QStringLiteral("Ovintra"));
    IconePrograma::aplica();
    Idioma::instalaPortugues(app);
    Prompt::ServicoWidgets janelas;
    Prompt::Instalacao prompt(janelas);

    // An older company database shows the schema-upgrade window; leaving it without the
    // upgrade opens the company as it is.
    FrmMain::Ganchos ganchos;
    ganchos.actualizaEsquema = [](qint32) {
        JanelasEmpresa::VerificaVersaoEmpresa(ModBD::bdEmpresa(), FrmMain::instancia());
    };
    // A company without its database (file kind) is offered its creation; declining ends the
    // program.
    ganchos.ofereceCriacao = FrmCriAno::ofereceCriacao;
    // Closing the main window offers a backup before the program ends.
    ganchos.ofereceCopia = &Catalogo::ofereceCopia;

    ModMain::PassosArranque passos;
    passos.verificaVersaoServidor = ModMain::VerificaVersaoServidor;
    passos.actualizaFormatos = ModMain::ActualizaFormatos;
    passos.mostraLogin = [&ganchos] {
        auto* login = new FrmLogin(ganchos);
        login->show();
        return true;
    };
    passos.loginModal = [] { return FrmLogin::entraModal(); };
    passos.imprime = [](const ModMain::PedidoImpressao& p) { ModMain::ImprimeLinhaComando(p); };

    const QStringList argumentos = QApplication::arguments().mid(1);
    if (ModMain::Main(QApplication::applicationDirPath(), argumentos, passos) == ModMain::ResultadoArranque::Terminar)
        return 0;
    return QApplication::exec();
}
