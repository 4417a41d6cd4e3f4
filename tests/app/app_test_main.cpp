// Test main of the viewer's tests: one QApplication on the offscreen platform for all tests,
// set up as the program sets it up, with its settings in a scratch folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>

#include "app/application_setup.h"
#include "scratch.h"

int main(int argc, char** argv) {
    const qb6::testing::Scratch scratch;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(scratch.Root()));
    }
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                       QString::fromStdString(scratch.Path("settings")));
    QApplication app(argc, argv);
    qb6::app::SetUpApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
