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

// The version stamp the executable check reads from this program's file.
OVINTRA_MARCA_VERSAO()

int main(int argc, char* argv[])
{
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
