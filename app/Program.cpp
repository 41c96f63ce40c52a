#include "app/Program.h"

#include "app/LogFile.h"
#include "app/ProgramShortcut.h"
#include "app/TfMain.h"
#include "app/TfWaitDialog.h"
#include "app/recent/AddressCompletion.h"
#include "app/recent/RecentDevices.h"
#include "app/session/DeviceSession.h"
#include "diagnostics/TfDebug.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "link/DeviceAddress.h"
#include "link/DeviceLink.h"
#include "platform/Error.h"
#include "platform/EntryGuard.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"

#include <QCoreApplication>
#include <QDateTime>

Program::Program(const StartOptions& options)
    : // The file hears the log from its first entry on.
      logFile_(options.logFile.isEmpty() ? nullptr
                                         : std::make_unique<LogFile>(log_, options.logFile)),
      session_(std::make_unique<DeviceSession>(options, log_, this)),
      fMain_(std::make_unique<TfMain>(options, log_, *session_)),
      fDebug_(std::make_unique<TfDebug>(log_)),
      fWaitDialog_(std::make_unique<TfWaitDialog>([this] { fMain_->CancelConnect(); })),
      debugShortcut_(std::make_unique<ProgramShortcut>(*fMain_, Qt::Key_D,
                                                       [this] { fMain_->Action1Execute(); })),
      editorShortcut_(std::make_unique<ProgramShortcut>(*fMain_, Qt::Key_E,
                                                        [this] { fMain_->openSettingsEditor(); })) {
    // Support opens the diagnostics window over a sheet shown modally, and reads it there.
    TCustomForm::keepUsableDuringModalShows(fDebug_.get());
    session_->setView(fMain_.get());
    fMain_->attachWindows(fDebug_.get(), fWaitDialog_.get());
    // An operator's edits that were never sent are kept, whatever ends their sheet.
    session_->setKeepDrafts(true);
    recentDevices_ = std::make_unique<RecentDevices>();
    addressCompletion_ = new AddressCompletion(*fMain_->eAddress()->Editor(), *recentDevices_);
    connect(session_.get(), &DeviceSession::configurationReceived, this,
            [this](const QString& address) { rememberDevice(address); });
}

void Program::rememberDevice(const QString& typed) {
    const ConfigurationIdentity device = IdentityOf(session_->receivedConfiguration());
    // Kept as the field takes it back: with the port where it is not the device's usual
    // one, however it was given (in the field, or by --port).
    const DeviceAddress where = ParseDeviceAddress(typed.trimmed(), session_->link().port());
    const QString host = where.host.contains(u':') ? u'[' + where.host + u']' : where.host;
    const QString address =
        where.port == DeviceLink::DefaultPort ? host : host + u':' + QString::number(where.port);
    try {
        recentDevices_->remember({address, device.type, device.version, device.serial,
                                  device.name, QDateTime::currentDateTimeUtc()});
    } catch (const Error& e) {
        log_.LogError(QStringLiteral("Seznam zarizeni nelze ulozit: %1").arg(e.message()));
    }
    addressCompletion_->refresh();
}

void Program::endOnRequest() {
    endRequested_ = true;
    EntryGuard::guardEntry([this] {
        // First: the disconnection script that closing runs may still wait for an answer.
        session_->keepDraftIfEdited();
        fMain_->Close();
    });
    // Every loop ends, a sheet shown modally included, also one that runs before the
    // program's own loop has started (a sheet loaded from the command line).
    QCoreApplication::exit(0);
}

// The session goes first: its link may still reach the windows while it closes its
// connection.
Program::~Program() {
    debugShortcut_.reset();
    editorShortcut_.reset();
    session_.reset();
    fMain_.reset();
}
