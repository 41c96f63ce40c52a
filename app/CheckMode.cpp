#include "app/CheckMode.h"

#include "app/CheckRecords.h"
#include "app/HeadlessQtMessages.h"
#include "app/LogFile.h"
#include "app/session/DeviceSession.h"
#include "app/session/HeadlessView.h"
#include "app/support/SupportFile.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "link/AutoResetSignal.h"
#include "link/ConfigurationIdentity.h"
#include "link/DeviceLink.h"
#include "link/LinkTimings.h"
#include "link/SecretSettings.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/Component.h"
#include "platform/components/EventDispatch.h"
#include "platform/components/EventTypes.h"
#include "platform/widgets/Form.h"
#include "platform/xml/TXMLDocument.h"
#include "script/TScript.h"
#include "sheets/SetSetting.h"
#include "sheets/SettingChanges.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Lets queued work finish (deferred deletions, posted events) before the next step.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

} // namespace

CheckMode::CheckMode(const StartOptions& options)
    : options_(options), previousDialogs_(OperatorDialogs::install(&dialogs_)),
      flushLater_(&printer_, [] { std::fflush(stdout); }) {
    dialogs_.setDefaultAnswer(options.answerYes ? DialogAnswer::Yes : DialogAnswer::No);
    dialogs_.setObserver([this](const RecordingDialogs::Record& record) {
        if (record.kind == DialogKind::Error) {
            failed_ = true;
            errorShown_ = true;
        }
        report_.messages.append(record.text);
        print(CheckRecords::dialogRecord(record));
    });
    HeadlessQtMessages::setSink([this](const QString& text) {
        print(QStringLiteral("qt: ") + CheckRecords::escaped(text));
    });
    TCustomForm::setHeadlessModal([this](TCustomForm& form) {
        print(QStringLiteral("dialog: modal ") +
              CheckRecords::escaped(Win1250::toWide(form.Name())));
    });
}

CheckMode::~CheckMode() {
    HeadlessQtMessages::setSink({});
    std::fflush(stdout);
    TCustomForm::setHeadlessModal({});
    OperatorDialogs::install(previousDialogs_);
}

namespace {

// The program without a screen: its log (and the log file), and the device session
// with a view that shows nothing. Neither the main window nor the diagnostics window
// exists; sheets still build their widgets, on the offscreen platform.
struct HeadlessProgram {
    explicit HeadlessProgram(const StartOptions& options)
        : previousReporter(EntryGuard::setReporter(errorBoxReporter())),
          previousQuitOnLastWindowClosed(QGuiApplication::quitOnLastWindowClosed()),
          logFile(options.logFile.isEmpty() ? nullptr
                                            : std::make_unique<LogFile>(log, options.logFile)),
          view(options.address, options.password), session(options, log, &scriptOwner, &view) {
        // A sheet window that closes must not end the run.
        QGuiApplication::setQuitOnLastWindowClosed(false);
    }
    ~HeadlessProgram() {
        QGuiApplication::setQuitOnLastWindowClosed(previousQuitOnLastWindowClosed);
        EntryGuard::setReporter(previousReporter);
    }
    HeadlessProgram(const HeadlessProgram&) = delete;
    HeadlessProgram& operator=(const HeadlessProgram&) = delete;

    EntryGuard::Reporter previousReporter;
    bool previousQuitOnLastWindowClosed;
    DiagnosticLog log;
    std::unique_ptr<LogFile> logFile;
    QObject scriptOwner;
    HeadlessView view;
    DeviceSession session;
};

} // namespace

int CheckMode::run() {
    // The program is made after the dialogs are installed: the apply code keeps the
    // implementation it was given.
    HeadlessProgram program(options_);
    DeviceSession& session = program.session;
    session_ = &session;
    log_ = &program.log;
    const auto ended = qScopeGuard([this] {
        session_ = nullptr;
        log_ = nullptr;
    });
    program.log.addListener([this](const DiagnosticLog::Record& record) {
        if (CheckRecords::isFailure(record))
            failed_ = true;
        print(CheckRecords::logRecord(record));
    });
    report_.address = options_.address;
    session.setBuildSheets(!options_.info);
    if (!obtainConfiguration(session))
        return finish(NoConfiguration);
    if (options_.info)
        return printInfo(session);
    // Only the report needs it: reading the device's identity parses the received
    // configuration once more, which a plain check has no use for (70 MB more for
    // a 6.2 MB configuration).
    if (options_.json)
        noteDevice(session);
    session.setApplyAnswerObserver([this](ApplyOutcome outcome) { answer_ = outcome; });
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
    if (!session.sheets().sheetMatchesDevice()) {
        const DeviceIdentity& device = session.sheets().device();
        report_.messages.append(
            QStringLiteral("Pro zařízení %1 verze %2 nebyl nalezen žádný list.")
                .arg(Win1250::toWide(device.DeviceType), Win1250::toWide(device.DeviceVersion)));
        return finish(NoSheet);
    }
    session.setApplyReview([this, &session](const std::vector<SettingChange>& changes) {
        report_.changes = changes;
        for (const SettingChange& change : changes)
            print(CheckRecords::changeRecord(change, session.secrets()));
        return !options_.diffOnly;
    });
    if (setRequestedSettings(session)) {
        runSteps(session);
        sendRequestedSettings(session);
        reconnectIfAsked(session);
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
            } catch (const Error&) {
                set = false;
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
    EntryGuard::guardEntry(
        [&] { differs = !main.sheets().changesToSend(main.receivedConfiguration()).empty(); });
    if (!differs || !main.link().connected())
        return;
    EntryGuard::guardEntry([&main] { main.mainScript().Run(QByteArrayLiteral("Set;")); });
    settle();
}

// The device's identity and every setting of its configuration, named as --set
// and the change records name them; the sheet is never built.
int CheckMode::printInfo(DeviceSession& session) {
    const IXMLNode root = session.receivedConfiguration();
    const ConfigurationIdentity device = IdentityOf(root);
    const std::vector<SettingChange> settings = CompareSettings(IXMLNode(), root);
    session.Disconnect();
    settle();
    const SecretSettings& secrets = session.secrets();
    if (!options_.json) {
        for (const SettingChange& setting : settings)
            print(QStringLiteral("setting: %1=%2")
                      .arg(setting.setting,
                           CheckRecords::escaped(
                               secrets.shown(setting.setting, setting.after.value_or(QString())))));
        return Passed;
    }
    QJsonObject values;
    for (const SettingChange& setting : settings)
        values.insert(setting.setting,
                      secrets.shown(setting.setting, setting.after.value_or(QString())));
    const QJsonObject info{
        {QStringLiteral("device"), QJsonObject{{QStringLiteral("type"), device.type},
                                               {QStringLiteral("version"), device.version},
                                               {QStringLiteral("serial"), device.serial},
                                               {QStringLiteral("name"), device.name},
                                               {QStringLiteral("address"), options_.address},
                                               {QStringLiteral("port"), options_.port}}},
        {QStringLiteral("settings"), values}};
    std::fputs(QJsonDocument(info).toJson(QJsonDocument::Compact).append('\n').constData(), stdout);
    return keepSupportFile(Passed);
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
        return status == Passed ? Failed : status;
    }
}

int CheckMode::finish(int status) {
    status = keepSupportFile(status);
    if (!automation())
        return status;
    using Result = CheckReport::Result;
    if (answer_) {
        report_.result = CheckReport::resultOf(*answer_);
        report_.exit = report_.result == Result::Applied ? Passed : Failed;
    } else if (status == NoConfiguration || status == NoSheet || errorShown_) {
        report_.result = Result::Failed;
        report_.exit = status == Passed ? Failed : status;
    } else {
        report_.result = options_.diffOnly ? Result::DryRun : Result::Unchanged;
        report_.exit = Passed;
    }
    if (supportFileFailed_ && report_.exit == Passed)
        report_.exit = Failed;
    if (options_.json)
        std::fputs(
            report_.toJson(session_ ? session_->secrets() : SecretSettings::listed()).constData(),
            stdout);
    return report_.exit;
}

// The device as it first answered: a new login after "Set" may bring another serial.
void CheckMode::noteDevice(DeviceSession& session) {
    const ConfigurationIdentity device = IdentityOf(session.receivedConfiguration());
    report_.type = device.type;
    report_.version = device.version;
    report_.serial = device.serial;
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
        return NoConfiguration;
    }
    const DeviceIdentity& device = main.sheets().device();
    const ConfigurationIdentity storedDevice = IdentityOf(stored.documentElement());
    const QByteArray type = Win1250::fromWide(storedDevice.type);
    const QByteArray version = Win1250::fromWide(storedDevice.version);
    if (type != device.DeviceType || version != device.DeviceVersion) {
        OperatorDialogs::current().showError(
            QStringLiteral("Soubor %1 patří k zařízení %2 verze %3, připojené zařízení je %4 verze "
                           "%5. Nic nebylo odesláno.")
                .arg(options_.restoreFile, Win1250::toWide(type), Win1250::toWide(version),
                     Win1250::toWide(device.DeviceType), Win1250::toWide(device.DeviceVersion)));
        main.Disconnect();
        settle();
        return Failed;
    }
    // What goes out differently, for the records and the report alike.
    report_.changes = CompareSettings(main.receivedConfiguration(), stored.documentElement());
    try {
        RequireSendableValues(report_.changes, main.secrets());
    } catch (const Error& e) {
        OperatorDialogs::current().showError(e.message());
        main.Disconnect();
        settle();
        return Failed;
    }
    for (const SettingChange& change : report_.changes)
        print(CheckRecords::changeRecord(change, main.secrets()));
    if (!options_.diffOnly) {
        EntryGuard::guardEntry([&] { main.RestoreConfiguration(options_.restoreFile); });
        settle();
        // As after "Set": the operator's yes logs in again, and the device's new
        // configuration comes (and is kept) before the run ends.
        reconnectIfAsked(session);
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
    if (options_.offlineFile.isEmpty())
        return connectToDevice(session);
    try {
        session.LoadOffline(options_.offlineFile);
        return true;
    } catch (const Error& e) {
        OperatorDialogs::current().showError(e.message());
        // The file did not load when XML_Device stayed empty; a sheet that failed
        // to load still leaves the configuration in hand.
        return !session.xmlDevice().isEmpty();
    }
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
void CheckMode::reconnectIfAsked(DeviceSession& session) {
    DeviceSession& main = session;
    if (main.ReconnectRequested()) {
        main.ClearReconnectRequested();
        main.Disconnect();
        settle();
        connectToDevice(session);
        settle();
    }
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
