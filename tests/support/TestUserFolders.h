#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QUuid>

// The user's folders of one test program's run. On Linux the test mains point the
// XDG variables at fresh folders; Windows takes the user's folders from the system,
// not from the environment, so there each run keeps to Qt's folders for tests
// ("qttest") under a name of its own: two tests running at once, or a test and an
// earlier run, share no recent devices, history or drafts. The run's folder goes
// with it.
class TestUserFolders {
public:
    TestUserFolders() {
#ifdef Q_OS_WIN
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setApplicationName(
            QStringLiteral("konfidor-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
#endif
    }
    ~TestUserFolders() {
#ifdef Q_OS_WIN
        for (const auto location : {QStandardPaths::AppLocalDataLocation, QStandardPaths::AppConfigLocation,
                                    QStandardPaths::AppDataLocation})
            QDir(QStandardPaths::writableLocation(location)).removeRecursively();
#endif
    }
    TestUserFolders(const TestUserFolders&) = delete;
    TestUserFolders& operator=(const TestUserFolders&) = delete;
};
