// Entry of the companion program.
#include "companion/Tivorn.h"
#include "platform/Idioma.h"
#include "platform/PromptWidgets.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelbor"));
    QApplication::setApplicationName(QStringLiteral("Tivorn"));
    Idioma::instalaPortugues(app);
    Prompt::ServicoWidgets janelas;
    Prompt::Instalacao prompt(janelas);
    // Each job runs to its end and then the program ends; its windows do not decide that.
    QApplication::setQuitOnLastWindowClosed(false);
    return Tivorn::Main(QApplication::applicationDirPath(), QApplication::arguments().mid(1));
}
