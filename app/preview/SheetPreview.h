#pragma once

#include "app/run/StartOptions.h"
#include "platform/ScopedHook.h"
#include "sheets/SettingChanges.h"
#include "sheets/lint/SheetLint.h"

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <memory>
#include <vector>

class DeviceSession;
class DiagnosticLog;
class PreviewView;
class TfDebug;

// A sheet built as the offline mode builds it, again on every save of the sheet file
// or the device file, without any device connection. Each build starts from nothing:
// a new log, a new script engine with no functions, a new session with an empty
// registry and fresh documents; the previous build's widgets are freed before. The
// windows come back where the author left them, each page control on the page it
// showed. A text that does not load keeps the last good build on the screen, its
// windows marked as stale, until a save mends it.
//
// "Set" sends nothing and saves nothing: the change records it would send are
// reported instead. Modal shows of the sheet do not block: the preview goes on
// watching while its windows are open.
class SheetPreview : public QObject {
    Q_OBJECT
public:
    // What one build (or failed attempt) gave.
    struct Build {
        int number = 0;
        bool stale = false; // the text did not load: the last good build stays
        int widgets = 0;
        int errors = 0;
        int warnings = 0;
        std::vector<LintFinding> findings;
    };

    // `deviceFile` empty: a configuration made up from the sheet's bindings.
    SheetPreview(const QString& sheetFile, const QString& deviceFile);
    ~SheetPreview() override;

    const QString& sheetFile() const { return sheetFile_; }

    // Builds now, whether or not the files changed.
    void rebuild();
    const Build& lastBuild() const { return build_; }
    // The current build's session; none before the first good build.
    DeviceSession* session() const { return session_.get(); }
    DiagnosticLog* log() const { return log_.get(); }
    // The diagnostics window of the current build, made and shown on demand.
    void showDiagnostics();
    // What "Set" would send, as the last press of the sheet's save button found it.
    const std::vector<SettingChange>& lastSetChanges() const { return setChanges_; }
    // Changes of the files are acted on this long after the last one, so that an
    // editor's several writes make one build.
    static constexpr int SettleMs = 60;

signals:
    void built(const SheetPreview::Build& build);
    void setPressed(const std::vector<SettingChange>& changes);

private:
    void filesMayHaveChanged();
    void watch();
    bool readFiles(QByteArray& sheet, QByteArray& device, QString& failure);
    void rememberWindows();
    void tearDown();
    void buildFrom(const QByteArray& sheet, const QByteArray& device);
    void restoreWindows();
    void markStale();

    // The sheet's modal windows show without blocking: the preview keeps watching.
    ScopedHook headlessModal_;
    const QString sheetFile_;
    const QString deviceFile_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QByteArray builtSheet_;
    QByteArray builtDevice_;
    Build build_;

    std::unique_ptr<PreviewView> view_;
    std::unique_ptr<DiagnosticLog> log_;
    std::unique_ptr<QObject> scriptOwner_;
    std::unique_ptr<DeviceSession> session_;
    std::unique_ptr<TfDebug> debug_;
    std::vector<SettingChange> setChanges_;

    // Where the author left each window (by name), and each page control's page.
    QHash<QByteArray, QPoint> windowPlaces_;
    QHash<QByteArray, int> pages_;
    bool debugShown_ = false;
    QPoint debugPlace_;
    int debugPage_ = -1;
};
