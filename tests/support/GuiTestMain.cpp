#include "platform/HeadlessDisplay.h"
#include "TestUserFolders.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // The user's data directory of every test is a fresh one, so that what the
    // program keeps there (the configuration history, the user's sheets) neither
    // reaches the real one nor comes from it.
    QTemporaryDir userData;
    qputenv("XDG_DATA_HOME", userData.path().toUtf8());
    // And the configuration directory, where the recent devices are kept.
    QTemporaryDir userConfig;
    qputenv("XDG_CONFIG_HOME", userConfig.path().toUtf8());
    // GUI tests never need a display: they run on the offscreen platform unless a
    // developer asks for a real one (for example under xvfb-run to take a look).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    HeadlessDisplay::useSystemFonts();
    QApplication app(argc, argv);
    const TestUserFolders userFolders;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
