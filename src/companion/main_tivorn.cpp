// Entry of the companion program.
#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Zelbor"));
    QApplication::setApplicationName(QStringLiteral("Tivorn"));
    return 0;
}
