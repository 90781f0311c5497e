// Entry of the main program.
#include "shell/Arranque.h"
#include "shell/Prompt.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelbor"));
    QApplication::setApplicationName(QStringLiteral("Ovintra"));

    ModMain::PassosArranque passos;
    passos.mostraLogin = [] {
        Prompt::informa(QString::fromUtf8("O programa arrancou e leu a configuração, mas a janela de "
                                          "entrada ainda não está disponível nesta versão."),
                        QStringLiteral("Ovintra"));
        return false;
    };

    const QStringList argumentos = QApplication::arguments().mid(1);
    if (ModMain::Main(QApplication::applicationDirPath(), argumentos, passos) == ModMain::ResultadoArranque::Terminar)
        return 0;
    return QApplication::exec();
}
