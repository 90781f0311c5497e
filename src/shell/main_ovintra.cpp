// Entry of the main program.
#include "shell/Arranque.h"
#include "shell/FrmLogin.h"
#include "shell/FrmMain.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelbor"));
    QApplication::setApplicationName(QStringLiteral("Ovintra"));

    // What the main window is given. The schema-upgrade window plugs in here as
    // actualizaEsquema; until then an older company database opens as it is.
    const FrmMain::Ganchos ganchos;

    ModMain::PassosArranque passos;
    passos.mostraLogin = [&ganchos] {
        auto* login = new FrmLogin(ganchos);
        login->show();
        return true;
    };
    passos.loginModal = [] { return FrmLogin::entraModal(); };

    const QStringList argumentos = QApplication::arguments().mid(1);
    if (ModMain::Main(QApplication::applicationDirPath(), argumentos, passos) == ModMain::ResultadoArranque::Terminar)
        return 0;
    return QApplication::exec();
}
