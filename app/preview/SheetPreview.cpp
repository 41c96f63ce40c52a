/*
 * Rebuilds a sheet offline from its files each time they settle after a change, with no device
 * connection. A QFileSystemWatcher on both files and their folders restarts a single-shot settle
 * timer; its timeout runs filesMayHaveChanged, which rereads the files and calls rebuild only when
 * their bytes differ from the last attempt. rebuild lints the texts and, if everything loads,
 * remembers window places, tears down the old session, log and script owner, builds a new
 * DeviceSession from the bytes and puts the windows back; otherwise it marks the old windows
 * stale. PreviewView passes the session's documents to the diagnostics window while one exists,
 * and every attempt ends by emitting built.
 */
#include "app/preview/SheetPreview.h"

#include "app/session/DeviceSession.h"
#include "app/session/HeadlessView.h"
#include "diagnostics/ChangesPage.h"
#include "diagnostics/TfDebug.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/components/EventDispatch.h"
#include "platform/files/BoundedFile.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/PageControl.h"
#include "platform/xml/XmlTreeBuilder.h"
#include "sheets/MadeUpConfiguration.h"
#include "sheets/SettingChanges.h"
#include "sheets/SheetClasses.h"
#include "sheets/SheetRegistry.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTabWidget>

// The preview's view of the session: no connection window; the documents go to the
// diagnostics window while there is one.
class PreviewView : public HeadlessView {
public:
    PreviewView() : HeadlessView(QString(), QString()) {}

    // Set by showDiagnostics and cleared by tearDown before the window it points to is destroyed;
    // while it is null, the documents are dropped.
    TfDebug* debug = nullptr;

    void showDeviceDocument(const TXMLDocument& document) override {
        if (debug)
            debug->ShowDeviceXML(document);
    }
    void showSheetDocument(const TXMLDocument& document) override {
        if (debug)
            debug->ShowSheetXML(document);
    }
    void changesMayHaveChanged() override {
        if (debug)
            debug->changesPage()->refreshLater();
    }
};

namespace {

// Appended once to each sheet window's title; markStale checks for it first, so repeated failed
// saves do not pile up marks.
const QString StaleMark = QStringLiteral(" — zastaralé");

// Frees what was scheduled for deletion: the next build must not meet the last one's
// widgets.
void freeDeferred() {
    // sendPostedEvents with DeferredDelete runs pending deleteLater deletions now, instead of on a
    // later turn of the event loop that the new build would come before.
    EventDispatch::deleteFreedNow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Paths are made absolute so that watch's comparisons with the watcher's own lists match. An empty
// device file stays empty, and every loop over the files skips it.
SheetPreview::SheetPreview(const QString& sheetFile, const QString& deviceFile)
    : headlessModal_(TCustomForm::setHeadlessModal, [](TCustomForm&) {}),
      sheetFile_(QFileInfo(sheetFile).absoluteFilePath()),
      deviceFile_(deviceFile.isEmpty() ? QString() : QFileInfo(deviceFile).absoluteFilePath()),
      view_(std::make_unique<PreviewView>()) {
    settle_.setSingleShot(true);
    // The timer restarts on each change, so an editor's writes 20 ms apart give one timeout 60 ms
    // after the last write.
    settle_.setInterval(SettleMs);
    connect(&settle_, &QTimer::timeout, this,
            [this] { EntryGuard::guardEntry([this] { filesMayHaveChanged(); }); });
    // An editor that saves by writing a new file and renaming it takes the watched
    // file away: the folder tells of the new one.
    connect(&watcher_, &QFileSystemWatcher::fileChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_,
            qOverload<>(&QTimer::start));
    // The linter asks for the classes before the first build registers them.
    RegisterSheetClasses();
    watch();
}

SheetPreview::~SheetPreview() {
    tearDown();
}

// Runs before every check: a file that was replaced by a rename has left the watcher and is added
// back once it exists again. A file that does not exist yet is watched only through its folder.
void SheetPreview::watch() {
    for (const QString& file : {sheetFile_, deviceFile_}) {
        if (file.isEmpty())
            continue;
        if (QFileInfo::exists(file) && !watcher_.files().contains(file))
            watcher_.addPath(file);
        const QString folder = QFileInfo(file).absolutePath();
        if (!watcher_.directories().contains(folder))
            watcher_.addPath(folder);
    }
}

// Stops at the first file that cannot be read and leaves its message in failure; the device file
// is not read when the sheet fails. Reads are capped at MaxStoredConfigurationBytes.
bool SheetPreview::readFiles(QByteArray& sheet, QByteArray& device, QString& failure) {
    for (const auto& [file, bytes] :
         {std::pair{sheetFile_, &sheet}, std::pair{deviceFile_, &device}}) {
        if (file.isEmpty())
            continue;
        try {
            *bytes = readBoundedRegularFile(file, MaxStoredConfigurationBytes);
        } catch (const Error& e) {
            failure = e.message();
            return false;
        }
    }
    return true;
}

void SheetPreview::filesMayHaveChanged() {
    watch();
    QByteArray sheet;
    QByteArray device;
    QString failure;
    // A folder changes for other files too; the same texts need no new build.
    if (readFiles(sheet, device, failure) && sheet == builtSheet_ && device == builtDevice_)
        return;
    rebuild();
}

void SheetPreview::rebuild() {
    watch();
    QByteArray sheet;
    QByteArray device;
    QString failure;
    Build next;
    // Numbers count every attempt, stale ones included.
    next.number = build_.number + 1;
    bool loads = readFiles(sheet, device, failure);
    if (!loads) {
        next.findings.push_back({sheetFile_, 0, 0, LintFinding::Severity::Error, failure});
    } else {
        std::vector<LintDevice> devices;
        if (!deviceFile_.isEmpty()) {
            // LintDeviceConfiguration adds its own findings to next.findings; an unparsable device
            // file makes the attempt stale, but the sheet is still linted, with no devices.
            if (std::optional<LintDevice> parsed =
                    LintDeviceConfiguration(deviceFile_, device, next.findings))
                devices.push_back(*parsed);
            else
                loads = false;
        }
        const std::vector<LintFinding> own = LintSheet(sheetFile_, sheet, devices);
        next.findings.insert(next.findings.end(), own.begin(), own.end());
        try {
            // Only a parse check: the tree is discarded, and a failure marks the attempt stale
            // while the lint findings already describe the error.
            loadXmlTree(sheet);
        } catch (const Error&) {
            loads = false;
        }
    }
    // Notes are dropped before counting; every remaining finding that is not an error counts as a
    // warning.
    std::erase_if(next.findings, [](const LintFinding& finding) {
        return finding.severity == LintFinding::Severity::Note;
    });
    for (const LintFinding& finding : next.findings)
        (finding.severity == LintFinding::Severity::Error ? next.errors : next.warnings) += 1;

    if (loads) {
        // The places must be read before tearDown destroys the forms, and put back only once
        // buildFrom has made the new ones.
        rememberWindows();
        tearDown();
        try {
            buildFrom(sheet, device);
        } catch (const Error& e) {
            next.findings.push_back({sheetFile_, 0, 0, LintFinding::Severity::Error, e.message()});
            ++next.errors;
        }
        restoreWindows();
        next.widgets = session_ ? int(session_->sheets().registry().Count()) : 0;
    } else {
        next.stale = true;
        // A stale attempt keeps the widget count of the last good build, which stays on the
        // screen.
        next.widgets = build_.widgets;
        markStale();
    }
    // Until the texts change again, nothing is built again.
    builtSheet_ = sheet;
    builtDevice_ = device;
    build_ = next;
    emit built(build_);
}

// Only visible forms are recorded, and entries are never removed, so a window hidden in one build
// keeps the place it had earlier.
void SheetPreview::rememberWindows() {
    if (debug_) {
        debugShown_ = debug_->isVisible();
        debugPlace_ = debug_->geometry().topLeft();
        debugPage_ = debug_->PageControl1()->currentIndex();
    }
    if (!session_)
        return;
    for (const TSheetComponent& entry : session_->sheets().registry().Entries()) {
        if (auto* form = qobject_cast<TCustomForm*>(entry.Component);
            form && form->Widget()->isVisible())
            windowPlaces_.insert(form->Name(), form->Widget()->geometry().topLeft());
        else if (auto* pages = qobject_cast<TPageControl*>(entry.Component))
            pages_.insert(pages->Name(), pages->TabIndex());
    }
}

// The order matters: the view's pointer goes before the diagnostics window, and the sheet
// components' deferred deletions run before the session goes. The log goes last because the
// session and the diagnostics window were both made with it. setChanges_ is cleared so
// lastSetChanges never reports the previous build's press.
void SheetPreview::tearDown() {
    view_->debug = nullptr;
    debug_.reset();
    if (session_)
        session_->DestroySheetComponents();
    freeDeferred();
    session_.reset();
    scriptOwner_.reset();
    freeDeferred();
    log_.reset();
    setChanges_.clear();
}

void SheetPreview::buildFrom(const QByteArray& sheet, const QByteArray& device) {
    log_ = std::make_unique<DiagnosticLog>();
    scriptOwner_ = std::make_unique<QObject>();
    StartOptions options;
    options.sheetFile = sheetFile_;
    session_ = std::make_unique<DeviceSession>(options, *log_, scriptOwner_.get(), view_.get());
    // The callback records and announces the changes and returns false; per the class's contract,
    // "Set" neither sends nor saves.
    session_->setApplyReview([this](const std::vector<SettingChange>& changes) {
        setChanges_ = changes;
        emit setPressed(changes);
        return false;
    });
    // The diagnostics window is made before the load, so view_->debug is already set when the load
    // shows its documents.
    if (debugShown_)
        showDiagnostics();
    // Without a device file, a configuration is made up from the sheet's text and named after the
    // sheet file.
    session_->LoadOfflineBytes(deviceFile_.isEmpty() ? MadeUpConfiguration(sheet) : device,
                               deviceFile_.isEmpty() ? sheetFile_ : deviceFile_);
}

// A remembered place is applied only to a form that is visible after the build, keeping its new
// size. A remembered page is checked against the current page count, since an edit may have
// removed pages.
void SheetPreview::restoreWindows() {
    if (!session_)
        return;
    for (const TSheetComponent& entry : session_->sheets().registry().Entries()) {
        if (auto* form = qobject_cast<TCustomForm*>(entry.Component)) {
            const auto place = windowPlaces_.constFind(form->Name());
            // The place within the frame: a window manager's frame does not creep in.
            if (place != windowPlaces_.cend() && form->Widget()->isVisible())
                form->Widget()->setGeometry(QRect(*place, form->Widget()->size()));
        } else if (auto* pages = qobject_cast<TPageControl*>(entry.Component)) {
            const auto page = pages_.constFind(pages->Name());
            if (page != pages_.cend() && *page >= 0 && *page < pages->PageCount())
                pages->SetTabIndex(*page);
        }
    }
    if (debug_ && debugShown_) {
        debug_->setGeometry(QRect(debugPlace_, debug_->size()));
        if (debugPage_ >= 0)
            debug_->PageControl1()->setCurrentIndex(debugPage_);
    }
}

// Does nothing before the first good build, since there are no windows to mark.
void SheetPreview::markStale() {
    if (!session_)
        return;
    for (const TSheetComponent& entry : session_->sheets().registry().Entries()) {
        auto* form = qobject_cast<TCustomForm*>(entry.Component);
        if (form && !form->Widget()->windowTitle().endsWith(StaleMark))
            form->Widget()->setWindowTitle(form->Widget()->windowTitle() + StaleMark);
    }
}

// Does nothing before the first good build. The window is made once per build, since tearDown
// destroys it; documents that were loaded before it existed are shown to it right away.
void SheetPreview::showDiagnostics() {
    if (!session_ || !log_)
        return;
    if (!debug_) {
        debug_ = std::make_unique<TfDebug>(*log_);
        TCustomForm::keepUsableDuringModalShows(debug_.get());
        view_->debug = debug_.get();
        debug_->changesPage()->setSource(session_->changes().pageSource());
        if (session_->xmlDevice().active())
            debug_->ShowDeviceXML(session_->xmlDevice());
        if (session_->xmlSheet().active())
            debug_->ShowSheetXML(session_->xmlSheet());
    }
    debug_->showAndRaise();
}
