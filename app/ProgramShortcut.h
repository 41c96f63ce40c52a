#pragma once

#include <QObject>
#include <functional>

class TfMain;

// A key with Ctrl+Alt that works from any window of the program, also while the main
// window is hidden: Ctrl+Alt+D opens the diagnostics window, Ctrl+Alt+E the settings
// editor. It is watched for in the whole application, as a shortcut of a hidden window
// would never fire. While the main window is disabled, the key does nothing; over a
// sheet window shown modally it works.
class ProgramShortcut : public QObject {
    Q_OBJECT
public:
    // Installs itself as an application event filter until it is destroyed.
    ProgramShortcut(TfMain& mainWindow, int key, std::function<void()> action);
    ~ProgramShortcut() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isShortcut(const QEvent* event) const;

    TfMain& mainWindow_;
    const int key_;
    std::function<void()> action_;
};
