#include "platform/Idioma.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Idioma {

bool instalaPortugues(QCoreApplication& aplicacao)
{
    const QLocale portugues(QLocale::Portuguese, QLocale::Portugal);
    QLocale::setDefault(portugues);

    // The translator installed last is asked first: the European file goes in last so that its
    // texts win, and the Brazilian one answers what it lacks.
    const QString pasta = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    bool algum = false;
    for (const char* nome : {"qtbase_pt_BR", "qt_pt_BR", "qtbase_pt_PT", "qt_pt_PT"}) {
        auto* t = new QTranslator(&aplicacao);
        if (t->load(QString::fromLatin1(nome), pasta) && QCoreApplication::installTranslator(t))
            algum = true;
        else
            delete t;
    }
    return algum;
}

} // namespace Idioma
