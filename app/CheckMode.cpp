#include "app/CheckMode.h"

#include "app/run/CheckRecords.h"
#include "app/HeadlessQtMessages.h"
#include "app/LogFile.h"
#include "app/ProgramSetUp.h"
#include "app/session/DeviceSession.h"
#include "app/session/HeadlessView.h"
#include "app/session/SupportCollection.h"
#include "app/support/SupportFile.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "link/AutoResetSignal.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "link/DeviceLink.h"
#include "link/LinkTimings.h"
#include "platform/xml/SecretSettings.h"
#include "platform/Error.h"
#include "platform/QuotedText.h"
#include "platform/Win1250.h"
#include "platform/components/Component.h"
#include "platform/components/EventDispatch.h"
#include "platform/components/EventTypes.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/WholeFile.h"
#include "platform/widgets/Form.h"
#include "platform/xml/IdentityParts.h"
#include "platform/xml/TXMLDocument.h"
#include "script/TScript.h"
#include "sheets/SendableText.h"
#include "sheets/SetSetting.h"
#include "sheets/SettingChanges.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace {

// Lets queued work finish (deferred deletions, posted events) before the next step.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

CheckMode::CheckMode(const StartOptions& options)
    : options_(options), flushLater_(&printer_, [] { std::fflush(stdout); }),
      dialogsHook_(OperatorDialogs::install, &dialogs_),
      qtMessagesHook_(HeadlessQtMessages::setSink,
                      [this](const QString& text) {
                          print(QStringLiteral("qt: ") + CheckRecords::escaped(text));
                      }),
      headlessModalHook_(TCustomForm::setHeadlessModal, [this](TCustomForm& form) {
          print(QStringLiteral("dialog: modal ") +
                CheckRecords::escaped(Win1250::toWide(form.Name())));
      }) {
    dialogs_.setDefaultAnswer(options.answerYes ? DialogAnswer::Yes : DialogAnswer::No);
    dialogs_.setObserver([this](const RecordingDialogs::Record& record) {
        if (record.kind == DialogKind::Error) {
            failed_ = true;
            if (!errorShown_)
                firstError_ = record.text;
            errorShown_ = true;
        }
        if (answer_ && answerText_.isEmpty())
            answerText_ = record.text;
        report_.messages.append(record.text);
        toldInDialogs_.append(record.text);
        print(CheckRecords::dialogRecord(record));
    });
}

CheckMode::~CheckMode() {
    std::fflush(stdout);
}

namespace {

// The view of a run without a screen, which tells the check mode why an attempt to
// connect failed.
class CheckView : public HeadlessView {
public:
    using FailureObserver = std::function<void(AttemptFailure)>;
    CheckView(const StartOptions& options, FailureObserver observer)
        : HeadlessView(options.address, options.password), observer_(std::move(observer)) {}
    void focusAfterFailure(AttemptFailure failure) override { observer_(failure); }

private:
    FailureObserver observer_;
};

// The program without a screen: its log (and the log file), and the device session
// with a view that shows nothing. Neither the main window nor the diagnostics window
// exists; sheets still build their widgets, on the offscreen platform.
struct HeadlessProgram {
    HeadlessProgram(const StartOptions& options, CheckView::FailureObserver failures)
        : logFile(options.logFile.isEmpty() ? nullptr
                                            : std::make_unique<LogFile>(log, options.logFile)),
          view(options, std::move(failures)), session(options, log, &scriptOwner, &view) {}
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    // A sheet window that closes must not end the run.
    ProgramSetUp::WindowsRun windowsRun;
    DiagnosticLog log;
    std::unique_ptr<LogFile> logFile;
    QObject scriptOwner;
    CheckView view;
    DeviceSession session;
};

} // namespace

namespace {

// --timeout: connecting, and then the configuration, each have that long.
LinkTimings timingsFor(const StartOptions& options) {
    LinkTimings timings = LinkTimings::current();
    if (options.checkTimeoutMs > 0)
        timings.connectWaitMs = timings.socketConnectTimeoutMs = options.checkTimeoutMs;
    return timings;
}

} // namespace

int CheckMode::run() {
    const ScopedHook timings(LinkTimings::replace, timingsFor(options_));
    // The program is made after the dialogs are installed: the apply code keeps the
    // implementation it was given.
    HeadlessProgram program(options_,
                            [this](AttemptFailure failure) { attemptFailure_ = failure; });
    DeviceSession& session = program.session;
    session_ = &session;
    log_ = &program.log;
    const auto ended = qScopeGuard([this] {
        session_ = nullptr;
        log_ = nullptr;
    });
    program.log.addListener([this](const DiagnosticLog::Record& record) {
        if (CheckRecords::isFailure(record)) {
            failed_ = true;
            if (firstLogFailure_.isEmpty())
                firstLogFailure_ = CheckRecords::logRecord(record).section(u' ', 2);
        }
        print(CheckRecords::logRecord(record));
    });
    // A stored configuration was asked at no address.
    if (options_.offlineFile.isEmpty()) {
        report_.address = options_.address;
        report_.port = options_.port;
    }
    session.setBuildSheets(!options_.info);
    // Without a screen, a connection that ended before any sheet was built has no
    // sheet whose "onDisconnect" could learn of it.
    session.setDisconnectScriptNeedsSheet(true);
    session.setConfigurationCheck(
        [this](const IXMLNode& configuration) { return takeFirstConfiguration(configuration); });
    if (!lockConverter() || !obtainConfiguration(session))
        return finish(NoConfiguration);
    // Only the report needs it: reading the device's identity parses the received
    // configuration once more, which a plain check has no use for (70 MB more for
    // a 6.2 MB configuration).
    if (options_.json)
        noteDevice(session);
    if (refusal_) {
        // No sheet was built for it, so nothing of one has sent anything.
        OperatorDialogs::current().showError(refusal_->text);
        report_.noteFailure(refusal_->code, refusal_->text);
        session.Disconnect();
        settle();
        return finish(refusal_->status);
    }
    if (options_.info)
        return printInfo(session);
    session.setApplyAnswerObserver([this](ApplyOutcome outcome) {
        answer_ = outcome;
        loggedInAgain_ = false;
    });
    // A device that resets before the question is answered is logged in to again at
    // once, by the session itself: that login, too, is one to read the settings back in.
    QObject::connect(&session, &DeviceSession::configurationReceived, &session,
                     [this] { loggedInAgain_ = answer_.has_value(); });
    session.setSaveObserver([this](const QString&) { saved_ = true; });
    settle();
    if (!options_.compareFile.isEmpty())
        return compareConfiguration(session);
    if (!options_.restoreFile.isEmpty()) {
        if (!session.link().connected()) {
            OperatorDialogs::current().showError(
                QStringLiteral("Obnovit konfiguraci lze jen v připojeném zařízení."));
            return finish(NoConfiguration);
        }
        return finish(restoreConfiguration(session));
    }
    // Without a sheet, settings given by name still go: straight into the document, as
    // those no widget binds do. A run with nothing to set has nothing to check.
    if (!session.sheets().sheetMatchesDevice() &&
        (options_.settings.isEmpty() || options_.requireSheet)) {
        const ConfigurationIdentity& device = session.sheets().device();
        const QString text = QStringLiteral("Pro zařízení %1 verze %2 nebyl nalezen žádný list.")
                                 .arg(QuotedText::shown(device.type),
                                      QuotedText::shown(device.version));
        report_.messages.append(text);
        report_.noteFailure(FailureCode::NoSheet, text);
        return finish(NoSheet);
    }
    session.setApplyReview([this, &session](const std::vector<SettingChange>& changes) {
        // What nobody asked to change goes back to the device as it came, or nothing goes:
        // a value the wire cannot carry (a character Windows-1250 lacks, a line end) would
        // change a setting the caller never named.
        if (session.link().connected()) {
            try {
                RequireValuesKeptAsSent(session.receivedConfiguration(), options_.settings);
            } catch (const Error& e) {
                OperatorDialogs::current().showError(e.message());
                report_.noteFailure(FailureCode::SettingRefused, e.message());
                return false;
            }
        }
        report_.changes = changes;
        for (const SettingChange& change : changes)
            print(CheckRecords::changeRecord(change, session.secrets()));
        return !options_.diffOnly && (!session.link().connected() || backUpBeforeSending());
    });
    if (setRequestedSettings(session)) {
        runSteps(session);
        sendRequestedSettings(session);
        if (reconnectIfAsked(session))
            checkSettingsTaken(session);
        stayConnected(session);
    }
    // The widgets as the steps left them: disconnecting lets the sheet free its forms.
    const QStringList widgets = widgetRecords(session);
    session.Disconnect();
    settle();
    for (const QString& record : widgets)
        print(record);
    return finish(failed_ ? Failed : Passed);
}

bool CheckMode::setRequestedSettings(DeviceSession& session) {
    DeviceSession& main = session;
    bool set = true;
    const auto step = [&](const auto& body) {
        EntryGuard::guardEntry([&] {
            try {
                body();
            } catch (const Error& e) {
                set = false;
                report_.noteFailure(FailureCode::SettingRefused, e.message());
                throw;
            }
        });
        settle();
    };
    for (const SettingRequest& request : options_.settings) {
        step([&] { main.sheets().setDeviceSetting(main.receivedConfiguration(), request); });
        if (!set)
            return false;
    }
    // The sheet's rules ran with every request: one may have undone an earlier one.
    if (!options_.settings.isEmpty())
        step([&] {
            main.sheets().requireRequestedSettings(main.receivedConfiguration(), options_.settings);
        });
    return set;
}

void CheckMode::sendRequestedSettings(DeviceSession& session) {
    if (options_.settings.isEmpty())
        return;
    DeviceSession& main = session;
    bool differs = false;
    bool goes = false;
    EntryGuard::guardEntry([&] {
        differs = !main.sheets().changesToSend(main.receivedConfiguration()).empty();
        // Offline, "Set" saves (--save, or the default file); a run whose device has gone
        // saves nothing in its place.
        const bool connected = main.link().connected();
        if (!differs || (!connected && options_.offlineFile.isEmpty()))
            return;
        // The check "Set" makes before it sends, told as a refused setting. A save
        // offline is UTF-8 and holds any character.
        if (connected) {
            try {
                main.sheets().deviceDocument(main.receivedConfiguration());
            } catch (const Error& e) {
                report_.noteFailure(FailureCode::SettingRefused, e.message());
                throw;
            }
        }
        goes = true;
    });
    if (!goes)
        return;
    EntryGuard::guardEntry([&main] { main.mainScript().Run(QByteArrayLiteral("Set;")); });
    settle();
}

// The device's identity and every setting of its configuration, named as --set
// and the change records name them; the sheet is never built.
int CheckMode::printInfo(DeviceSession& session) {
    infoSettings_ = CompareSettings(IXMLNode(), session.receivedConfiguration());
    session.Disconnect();
    settle();
    const SecretSettings& secrets = session.secrets();
    for (const SettingChange& setting : infoSettings_)
        print(QStringLiteral("setting: %1=%2")
                  .arg(setting.setting,
                       CheckRecords::escaped(
                           secrets.shown(setting.setting, setting.after.value_or(QString())))));
    return finish(Passed);
}

bool CheckMode::takeFirstConfiguration(const IXMLNode& configuration) {
    // The configuration that came first decides: a new login after "Set" may bring the
    // serial number the run gave the device, and the backup is of the device as it was.
    if (std::exchange(firstConfigurationTaken_, true))
        return true;
    // A device's configuration without a device type builds no sheet; the loader would
    // only say that a value could not be converted. A stored file, or a reading, is
    // the caller's own business.
    if (options_.offlineFile.isEmpty() && !options_.info &&
        IdentityOf(configuration).type.isEmpty()) {
        refusal_ =
            Refusal{FailureCode::ProtocolError,
                    QStringLiteral("Zařízení %1 poslalo konfiguraci bez prvku DEVICE s typem "
                                   "zařízení. Nic nebylo odesláno.")
                        .arg(options_.address),
                    NoConfiguration};
        return false;
    }
    if (const QString mismatch = identityMismatch(configuration); !mismatch.isEmpty()) {
        refusal_ = Refusal{FailureCode::WrongDevice, mismatch, Failed};
        return false;
    }
    // The same converter under another address: the configuration in hand may be
    // changed under it at any moment.
    if (options_.offlineFile.isEmpty() && !options_.info) {
        const ConfigurationIdentity device = IdentityOf(configuration);
        try {
            if (!lock_.lockSerial(device.type, device.serial)) {
                refusal_ = Refusal{FailureCode::DeviceBusy,
                                   ConverterLock::busyText(options_.address), NoConfiguration};
                return false;
            }
        } catch (const Error& e) {
            refusal_ = Refusal{FailureCode::Error, e.message(), NoConfiguration};
            return false;
        }
    }
    // What the device held before a change must be on record before a change can go:
    // the history keeps it as the configuration arrives.
    if (const QString failure = session_->historyFailure(); !failure.isEmpty() && !options_.info) {
        refusal_ = Refusal{FailureCode::FileNotWritten,
                           QStringLiteral("%1. Nic nebylo odesláno.").arg(failure), Failed};
        return false;
    }
    firstConfiguration_ = session_->receivedBytes();
    if (options_.backupFile.isEmpty() || !options_.backupAlways)
        return true;
    if (const QString failure = writeBackup(); !failure.isEmpty()) {
        refusal_ = Refusal{FailureCode::FileNotWritten, failure, Failed};
        return false;
    }
    return true;
}

QString CheckMode::writeBackup() {
    if (backupWritten_)
        return QString();
    const QString file = options_.backupFile;
    try {
        try {
            WholeFile::write(file, firstConfiguration_, WholeFile::Existing::Keep);
        } catch (const WholeFile::AlreadyExists&) {
            // A backup of this very configuration is there already; any other is the
            // record of another moment, which a later run must not replace.
            if (!QFileInfo(file).isFile())
                throw Error(QStringLiteral("Soubor %1 nelze vytvořit, na jeho místě je něco "
                                           "jiného než soubor")
                                .arg(file));
            if (readOwnFile(file, qint64(firstConfiguration_.size()) + 1) != firstConfiguration_)
                throw Error(QStringLiteral("Soubor %1 už existuje a drží jinou konfiguraci")
                                .arg(file));
        }
    } catch (const Error& e) {
        return QStringLiteral("Zálohu konfigurace nelze uložit. %1. Nic nebylo odesláno.")
            .arg(e.message());
    }
    backupWritten_ = true;
    return QString();
}

bool CheckMode::backUpBeforeSending() {
    if (options_.backupFile.isEmpty())
        return true;
    const QString failure = writeBackup();
    if (failure.isEmpty())
        return true;
    report_.noteFailure(FailureCode::FileNotWritten, failure);
    OperatorDialogs::current().showError(failure);
    return false;
}

QString CheckMode::identityMismatch(const IXMLNode& configuration) const {
    const ConfigurationIdentity device = IdentityOf(configuration);
    const bool typeMatches = options_.expectedType.isEmpty() || device.type == options_.expectedType;
    const bool serialMatches =
        options_.expectedSerial.isEmpty() || device.serial == options_.expectedSerial;
    if (typeMatches && serialMatches)
        return QString();
    // "typ X, výrobní číslo Y": the device in full, what is expected as far as it was given.
    const auto described = [](const QString& type, const QString& serial, bool whole) {
        QStringList parts;
        if (whole || !type.isEmpty())
            parts << QStringLiteral("typ %1").arg(type.isEmpty() ? QStringLiteral("(žádný)")
                                                                 : QuotedText::shown(type));
        if (whole || !serial.isEmpty())
            parts << QStringLiteral("výrobní číslo %1")
                         .arg(serial.isEmpty() ? QStringLiteral("(žádné)")
                                               : QuotedText::shown(serial));
        return parts.join(QStringLiteral(", "));
    };
    // A part that holds a secret is the mask here too, in what the device said and in
    // what was expected of it.
    const SecretSettings& secrets = session_ ? session_->secrets() : SecretSettings::listed();
    const ConfigurationIdentity told = MaskedIdentity(device, secrets);
    ConfigurationIdentity expected;
    expected.type = options_.expectedType;
    expected.serial = options_.expectedSerial;
    expected = MaskedIdentity(expected, secrets);
    return QStringLiteral("Zařízení %1 se hlásí jako %2, očekáváno %3. Nic nebylo odesláno.")
        .arg(options_.offlineFile.isEmpty() ? options_.address : options_.offlineFile,
             described(told.type, told.serial, true),
             described(expected.type, expected.serial, false));
}

int CheckMode::keepSupportFile(int status) {
    if (options_.supportFile.isEmpty() || !session_)
        return status;
    try {
        WriteSupportFile(options_.supportFile, CollectSupportContents(*session_, *log_));
        return status;
    } catch (const Error& e) {
        std::fprintf(stderr, "konfidor: %s\n", e.what());
        report_.messages.append(e.message());
        supportFileFailed_ = true;
        supportFileError_ = e.message();
        return status == Passed ? Failed : status;
    }
}

int CheckMode::finish(int status) {
    status = keepSupportFile(status);
    // The history keeps what a device held before a change and what it was sent: a
    // file of it that could not be written fails a run that passed, whatever the
    // device did with the settings.
    const QString historyFailure = session_ ? session_->historyFailure() : QString();
    if (!historyFailure.isEmpty() && status == Passed)
        status = Failed;
    const int exit = automation() ? automationStatus(status, historyFailure) : status;
    // The failures no earlier step named: how the device answered "Set", an error box,
    // the support file, the history, in that order.
    if (answer_ && *answer_ != ApplyOutcome::Applied)
        report_.noteFailure(*answer_ == ApplyOutcome::PartlyApplied ? FailureCode::PartiallyApplied
                                                                    : FailureCode::NotConfirmed,
                            answerText_);
    if (errorShown_)
        report_.noteFailure(FailureCode::Error, firstError_);
    if (supportFileFailed_)
        report_.noteFailure(FailureCode::FileNotWritten, supportFileError_);
    if (!historyFailure.isEmpty())
        report_.noteFailure(FailureCode::FileNotWritten, historyFailure);
    if (exit == Passed)
        report_.code.reset();
    tellWhyFailed(exit);
    const SecretSettings& secrets = session_ ? session_->secrets() : SecretSettings::listed();
    if (options_.json)
        std::fputs((options_.info ? report_.infoJson(infoSettings_, secrets)
                                  : report_.toJson(secrets))
                       .constData(),
                   stdout);
    return exit;
}

// Every run that fails says why, however it was asked: in its records (unless a
// dialog or a log record said it already) and on standard error. The reason is the
// one the report names, else the first failure the log reported.
void CheckMode::tellWhyFailed(int exit) {
    if (exit == Passed)
        return;
    QString reason = report_.code ? report_.message : firstLogFailure_;
    if (reason.isEmpty())
        reason = QStringLiteral("Kontrola skončila se stavem %1.").arg(exit);
    if (!toldInDialogs_.contains(reason) && reason != firstLogFailure_)
        print(QStringLiteral("error: ") + CheckRecords::escaped(reason));
    // The support file's failure went to standard error when it happened.
    if (!(supportFileFailed_ && reason == supportFileError_))
        std::fprintf(stderr, "konfidor: %s\n", reason.toLocal8Bit().constData());
}

int CheckMode::automationStatus(int status, const QString& historyFailure) {
    using Result = CheckReport::Result;
    if (answer_) {
        report_.result = CheckReport::resultOf(*answer_);
        report_.exit = report_.result == Result::Applied ? Passed : Failed;
        if (notApplied_) {
            report_.result = Result::NotApplied;
            report_.exit = Failed;
        }
    } else if (status == NoConfiguration || status == NoSheet || errorShown_) {
        report_.result = Result::Failed;
        report_.exit = status == Passed ? Failed : status;
    } else if (saved_) {
        report_.result = Result::Saved;
        report_.exit = Passed;
    } else {
        report_.result = options_.diffOnly ? Result::DryRun : Result::Unchanged;
        report_.exit = Passed;
    }
    if ((supportFileFailed_ || !historyFailure.isEmpty()) && report_.exit == Passed)
        report_.exit = Failed;
    return report_.exit;
}

// The device as it first answered: a new login after "Set" may bring another serial.
void CheckMode::noteDevice(DeviceSession& session) {
    report_.device = IdentityOf(session.receivedConfiguration());
    if (session.sheets().sheetMatchesDevice())
        report_.sheet = CheckReport::Sheet{QFileInfo(session.sheets().matchedSheetFile()).absoluteFilePath(),
                                           session.sheets().device().type,
                                           session.sheets().device().version};
}

namespace {

// Loads a stored configuration; what is wrong with it, or nothing.
QString loadConfiguration(TXMLDocument& document, const QString& file) {
    try {
        LoadStoredConfiguration(document, file);
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Sends a stored configuration back to the connected device as "Set" sends one,
// when it was written for the same type and version.
int CheckMode::restoreConfiguration(DeviceSession& session) {
    DeviceSession& main = session;
    TXMLDocument stored;
    if (const QString problem = loadConfiguration(stored, options_.restoreFile);
        !problem.isEmpty()) {
        OperatorDialogs::current().showError(problem);
        report_.noteFailure(FailureCode::FileUnusable, problem);
        return NoConfiguration;
    }
    const ConfigurationIdentity& device = main.sheets().device();
    const ConfigurationIdentity storedDevice = IdentityOf(stored.documentElement());
    // Matched as LoadSheet matches a sheet: as 8-bit text.
    const QByteArray type = Win1250::fromWide(storedDevice.type);
    const QByteArray version = Win1250::fromWide(storedDevice.version);
    if (type != Win1250::fromWide(device.type) || version != Win1250::fromWide(device.version)) {
        const QString text =
            QStringLiteral("Soubor %1 patří k zařízení %2 verze %3, připojené zařízení je %4 verze "
                           "%5. Nic nebylo odesláno.")
                .arg(QuotedText::shown(options_.restoreFile),
                     QuotedText::shown(Win1250::toWide(type)),
                     QuotedText::shown(Win1250::toWide(version)), QuotedText::shown(device.type),
                     QuotedText::shown(device.version));
        OperatorDialogs::current().showError(text);
        report_.noteFailure(FailureCode::FileUnusable, text);
        main.Disconnect();
        settle();
        return Failed;
    }
    // Another converter's file would give this one its serial number and its site.
    const QString deviceSerial = IdentityOf(main.receivedConfiguration()).serial;
    if (storedDevice.serial != deviceSerial) {
        const auto serial = [](const QString& text) {
            return text.isEmpty() ? QStringLiteral("(žádné)") : QuotedText::shown(text);
        };
        const QString text =
            QStringLiteral("Soubor %1 je konfigurace zařízení s výrobním číslem %2, připojené "
                           "zařízení má výrobní číslo %3. Nic nebylo odesláno.")
                .arg(QuotedText::shown(options_.restoreFile), serial(storedDevice.serial),
                     serial(deviceSerial));
        OperatorDialogs::current().showError(text);
        report_.noteFailure(FailureCode::WrongDevice, text);
        main.Disconnect();
        settle();
        return Failed;
    }
    // What goes out differently, for the records and the report alike.
    report_.changes = CompareSettings(main.receivedConfiguration(), stored.documentElement());
    try {
        RequireNoMasks(report_.changes);
        RequireSendableDocument(stored.documentElement(), main.receivedConfiguration(),
                                main.secrets());
        RequireValuesKeptAsSent(stored.documentElement(), {});
    } catch (const Error& e) {
        OperatorDialogs::current().showError(e.message());
        report_.noteFailure(FailureCode::SettingRefused, e.message());
        main.Disconnect();
        settle();
        return Failed;
    }
    for (const SettingChange& change : report_.changes)
        print(CheckRecords::changeRecord(change, main.secrets()));
    if (!options_.diffOnly) {
        if (!backUpBeforeSending()) {
            main.Disconnect();
            settle();
            return Failed;
        }
        EntryGuard::guardEntry([&] { main.RestoreConfiguration(options_.restoreFile); });
        settle();
        // As after "Set": the operator's yes logs in again, and the device's new
        // configuration comes (and is kept) before the run ends.
        if (reconnectIfAsked(session))
            checkSettingsTaken(session);
    }
    main.Disconnect();
    settle();
    return failed_ ? Failed : Passed;
}

// The device's configuration as it came (the stored file or the one this connection
// received, not the document the sheet's bindings may have added to) against a
// stored one, every attribute of every element.
int CheckMode::compareConfiguration(DeviceSession& session) {
    TXMLDocument stored;
    const QString problem = loadConfiguration(stored, options_.compareFile);
    const IXMLNode device = session.receivedConfiguration();
    session.Disconnect();
    settle();
    if (!problem.isEmpty()) {
        OperatorDialogs::current().showError(problem);
        return NoConfiguration;
    }
    const std::vector<SettingChange> changes = CompareSettings(device, stored.documentElement());
    // A file for support shows secrets masked: against it every secret would differ.
    try {
        RequireNoMasks(changes);
    } catch (const Error& e) {
        OperatorDialogs::current().showError(e.message());
        return NoConfiguration;
    }
    for (const SettingChange& change : changes)
        print(CheckRecords::changeRecord(change, session.secrets()));
    return changes.empty() ? Passed : Failed;
}

bool CheckMode::obtainConfiguration(DeviceSession& session) {
    if (options_.offlineFile.isEmpty()) {
        const qsizetype dialogsBefore = report_.messages.size();
        if (connectToDevice(session))
            return true;
        noteConnectFailure(session, report_.messages.value(dialogsBefore));
        return false;
    }
    try {
        session.LoadOffline(options_.offlineFile);
        return true;
    } catch (const Error& e) {
        OperatorDialogs::current().showError(e.message());
        // The file did not load when XML_Device stayed empty; a sheet that failed
        // to load still leaves the configuration in hand.
        if (!session.xmlDevice().isEmpty())
            return true;
        report_.noteFailure(FailureCode::FileUnusable, e.message());
        return false;
    }
}

// `told`: the first dialog of the attempt, which says why when the program noticed.
void CheckMode::noteConnectFailure(DeviceSession& session, const QString& told) {
    // The configuration came but could not be taken: the error box says why. One that
    // does not parse is the device's fault; anything else (it could not be stored) is
    // the program's error.
    if (!attemptFailure_ && errorShown_) {
        if (!session.receivedBytes().isEmpty() && session.receivedConfiguration().isNull())
            report_.noteFailure(FailureCode::ProtocolError, firstError_);
        return;
    }
    DeviceLink& link = session.link();
    const ClientSocket* socket = link.clientSocket();
    FailureCode code = FailureCode::Timeout;
    QString text = told;
    if (attemptFailure_) {
        code = *attemptFailure_ == AttemptFailure::WrongPassword ? FailureCode::WrongPassword
                                                                  : FailureCode::Unreachable;
    } else if (link.droppedOverlongInput()) {
        // The link's notice says what the device sent without end.
        code = FailureCode::ProtocolError;
    } else if (link.connected()) {
        // Connected, and the configuration did not come in time.
        text = QStringLiteral("Zařízení neposlalo svou konfiguraci do %1 s.")
                   .arg(LinkTimings::current().connectWaitMs / 1000.0);
        session.Disconnect();
        settle();
    } else if (socket && !socket->closedHere()) {
        code = FailureCode::ConnectionLost;
        text = QStringLiteral("Zařízení ukončilo spojení dřív, než poslalo svou konfiguraci.");
    }
    // Otherwise the program closed a connection that fell silent; its notice says so.
    report_.noteFailure(code, text);
}

// Logs in as "Připojit" does and waits until the device's configuration has built
// its sheet, or the connection is gone.
bool CheckMode::connectToDevice(DeviceSession& session) {
    DeviceSession& main = session;
    bool loaded = false;
    const QMetaObject::Connection connection =
        QObject::connect(&main, &DeviceSession::sheetLoaded, [&loaded] { loaded = true; });
    EntryGuard::guardEntry([&main] { main.Connect(&main); });
    DeviceLink& link = main.link();
    // An error box while the configuration is taken (it cannot be stored, or does not
    // parse) means no sheet comes: the run does not wait out the time-out for one.
    if (link.connected())
        waitUntil([&] { return loaded || !link.connected() || errorShown_; },
                  LinkTimings::current().connectWaitMs);
    QObject::disconnect(connection);
    // Lines that came before or with the configuration are still handled a slice
    // at a time; the records hold all of them.
    if (loaded)
        waitUntil([&] { return !link.connected() || !link.linesLeftForLater(); },
                  LinkTimings::current().connectWaitMs);
    return loaded;
}

void CheckMode::runSteps(DeviceSession& session) {
    DeviceSession& main = session;
    for (const StartOptions::Step& step : options_.steps) {
        EntryGuard::guardEntry([&] {
            if (step.kind == StartOptions::Step::Kind::Run)
                main.mainScript().Run(Win1250::fromWide(step.text));
            else
                fire(session, step.text);
        });
        settle();
    }
}

// A new login the operator asked for: the device comes back with its new
// configuration, and its records follow.
bool CheckMode::reconnectIfAsked(DeviceSession& session) {
    DeviceSession& main = session;
    if (!main.ReconnectRequested()) {
        // A yes the session acted on itself (the device reset first, or the sheet's
        // form went): its new login may still be on its way.
        if (answer_ == ApplyOutcome::Applied && options_.answerYes)
            waitUntil([this] { return loggedInAgain_; }, NewLoginWaitMs);
        return loggedInAgain_;
    }
    main.ClearReconnectRequested();
    main.Disconnect();
    settle();
    const bool loaded = connectToDevice(session);
    settle();
    return loaded;
}

// A reading of the device is no change: it waits for nobody.
bool CheckMode::lockConverter() {
    if (!options_.offlineFile.isEmpty() || options_.info)
        return true;
    FailureCode code = FailureCode::DeviceBusy;
    QString text;
    try {
        if (lock_.lockAddress(options_.address, options_.port, ConverterLock::DefaultWaitMs))
            return true;
        text = ConverterLock::busyText(QStringLiteral("%1:%2").arg(options_.address).arg(options_.port));
    } catch (const Error& e) {
        code = FailureCode::Error;
        text = e.message();
    }
    report_.noteFailure(code, text);
    OperatorDialogs::current().showError(text);
    return false;
}

void CheckMode::checkSettingsTaken(DeviceSession& session) {
    const IXMLNode now = session.receivedConfiguration();
    if (!answer_ || *answer_ != ApplyOutcome::Applied || now.isNull())
        return;
    std::map<QString, std::optional<QString>> held;
    for (SettingChange& setting : CompareSettings(IXMLNode(), now))
        held.emplace(std::move(setting.setting), std::move(setting.after));
    QStringList missing;
    for (const SettingChange& sent : report_.changes) {
        const auto found = held.find(sent.setting);
        if ((found == held.end() ? std::nullopt : found->second) != sent.after)
            missing << sent.setting;
    }
    if (missing.isEmpty())
        return;
    // Names only: a value may be a secret.
    const QString text = QStringLiteral("Zařízení nastavení potvrdilo, ale po novém přihlášení je "
                                        "v jeho konfiguraci nemá tak, jak byla poslána: %1.")
                             .arg(missing.join(QStringLiteral(", ")));
    notApplied_ = true;
    report_.noteFailure(FailureCode::NotApplied, text);
    OperatorDialogs::current().showError(text);
}

// "NAME.EVENT": the bound handler of a sheet widget's event, fired as if the
// operator caused it.
void CheckMode::fire(DeviceSession& session, const QString& step) {
    const qsizetype dot = step.lastIndexOf(u'.');
    if (dot <= 0 || dot == step.size() - 1)
        throw Error(QStringLiteral("Invalid event %1 (NAME.EVENT)").arg(step));
    QObject* component = session.FindSheetComponent(Win1250::fromWide(step.left(dot)));
    if (!component)
        throw Error(QStringLiteral("Component %1 not found").arg(step.left(dot)));
    const QByteArray event = step.mid(dot + 1).toLatin1();
    const QVariant handler = component->property(event.constData());
    if (!handler.canConvert<TNotifyEvent>())
        throw Error(QStringLiteral("Invalid event %1").arg(step));
    EventDispatch::fire(handler.value<TNotifyEvent>(), component);
}

// Keeps a live connection open, the keep-alive running, for a soak check.
void CheckMode::stayConnected(DeviceSession& session) {
    if (options_.staySeconds <= 0)
        return;
    DeviceSession& main = session;
    waitUntil([&main] { return !main.link().connected(); }, options_.staySeconds * 1000);
}

QStringList CheckMode::widgetRecords(DeviceSession& session) {
    QStringList records;
    for (const TSheetComponent& entry : session.sheets().registry().Entries())
        records.append(CheckRecords::widgetRecord(entry, session.secrets()));
    return records;
}

void CheckMode::print(const QString& record) {
    if (options_.json)
        return;
    std::fputs((record + u'\n').toUtf8().constData(), stdout);
    flushLater_.request();
}
