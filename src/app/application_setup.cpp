/*
 * Gives the application its names, version and window icon, then makes German the default locale
 * and loads Qt's German catalogue, so that Qt's standard dialogs match the program's own captions.
 */
#include "app/application_setup.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/program.h"
#include "app/program_icon.h"
#include "base/product_info.h"

namespace qb6::app {

namespace {

// Qt's own dialogs (file, print, message boxes) in German.
void InstallGermanTranslations(QApplication& app) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The application is the parent and keeps the translator alive, as installTranslator takes no
    // ownership. Without a catalogue to load, Qt's texts stay untranslated.
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace

void SetUpApplication(QApplication& app) {
    QApplication::setApplicationName(QStringLiteral("qb6viewer"));
    QApplication::setOrganizationName(QString::fromUtf8(kCompanyName));
    QApplication::setApplicationVersion(TheProgram().ProductVersion);
    QApplication::setDesktopFileName(QStringLiteral("qb6viewer"));
    QApplication::setWindowIcon(ProgramIcon());
    InstallGermanTranslations(app);
}

}  // namespace qb6::app
