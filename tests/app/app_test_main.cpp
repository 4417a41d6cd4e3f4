// Test main of the viewer's tests: one QApplication on the offscreen platform for all tests.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QByteArray>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        char pattern[] = "/tmp/qb6-app-runtime-XXXXXX";
        if (const char* folder = mkdtemp(pattern)) qputenv("XDG_RUNTIME_DIR", folder);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("KVS QB6 Viewer"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
