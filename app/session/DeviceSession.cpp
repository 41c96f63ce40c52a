#include "app/session/DeviceSession.h"

#include "app/session/HeadlessView.h"
#include "app/session/NoSheetReport.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/files/BoundedFile.h"
#include "platform/widgets/Cursors.h"
#include "script/TScript.h"
#include "sheets/SettingChanges.h"
#include "sheets/SheetClasses.h"
#include "sheets/SheetGrammar.h"

#include <QScopeGuard>
#include <QScopedValueRollback>
#include <utility>

namespace {

// The view of a session before its window is there: nothing is shown, and no
// address or password has been typed.
HeadlessView& noView() {
    static HeadlessView none{QString(), QString()};
    return none;
}

} // namespace

DeviceSession::DeviceSession(const StartOptions& options, DiagnosticLog& log, QObject* scriptOwner,
                             SessionView* view)
    : log_(log), view_(view ? view : &noView()), saveFile_(options.saveFile),
      history_(options.historyDirectory,
               [this](const QByteArray& text) {
                   if (historyFailure_.isEmpty())
                       historyFailure_ = Win1250::toWide(text);
                   log_.LogError(text);
               }),
      link_(*this) {
    link_.setPort(options.port);
    link_.setHistory(&history_);
    if (!options.keepHistory)
        history_.turnOff();
    if (!options.recordFile.isEmpty())
        recordTo(options.recordFile);
    // Link starts cleared and the six signals clear: the device link was just made.
    MainScript = new TScript(*this, scriptObjects_, scriptOwner);
    // The widget classes sheets may name (SheetClasses.cpp lists them).
    RegisterSheetClasses();
    // The registry with SheetLock.
    sheets_ = std::make_unique<SheetSide>(
        SheetSide::Documents{XML_Device, XML_Sheet}, log_, *MainScript, options.sheetDirectory,
        [this](const TXMLDocument& document) { view_->showDeviceDocument(document); },
        [this](const TXMLDocument& document) {
            // The sheet that matched, before it is built.
            if (document.active())
                for (const auto& [node, attribute] :
                     SheetGrammar::SecretBindings(document.documentElement()))
                    secrets_.markSetting(node, attribute);
            view_->showSheetDocument(document);
        });
    if (!options.sheetFile.isEmpty())
        sheets_->useSheetFile(options.sheetFile);
    sheets_->useSecrets(secrets_);
    changes_ = std::make_unique<ChangesSource>(*sheets_, XML_Device, received_);
}

void DeviceSession::setView(SessionView* view) {
    view_ = view ? view : &noView();
}

// FormDestroy: the link with its signals, sockets and keep-alive, SheetLock and the
// two documents go with the session. MainScript stays with its owner.
DeviceSession::~DeviceSession() = default;

// During the connect wait the connection controls are off and take no focus: the
// focus moves once the wait is over.
void DeviceSession::attemptFailed(AttemptFailure failure) {
    if (connectWaits_ > 0)
        failureToFocus_ = failure;
    else
        view_->focusAfterFailure(failure);
}

QString DeviceSession::matchedSheetFile() const {
    return sheets_->sheetMatchesDevice() ? XML_Sheet.fileName() : QString();
}

void DeviceSession::keepDraftIfEdited() {
    if (!keepDrafts_ || !XML_Device.active())
        return;
    try {
        const IXMLNode received = received_.root();
        if (received.isNull())
            return;
        const auto changed = [](const SettingChange& row) { return row.changed(); };
        const std::vector<SettingChange> bound = sheets_->boundSettingStates(received);
        const std::vector<SettingChange> unbound = sheets_->unboundSettingStates(received, bound);
        if (std::none_of(bound.begin(), bound.end(), changed) &&
            std::none_of(unbound.begin(), unbound.end(), changed))
            return;
        // Edits no widget shows are the settings editor's; the sheet would refuse them.
        const DraftOpensIn where = !sheets_->sheetMatchesDevice() ||
                                           std::any_of(unbound.begin(), unbound.end(), changed)
                                       ? DraftOpensIn::SettingsEditor
                                       : DraftOpensIn::Sheet;
        const QByteArray draft = sheets_->documentAsSetWouldSend();
        if (draft == sentEdits_ || draft == lastDraft_)
            return;
        lastDraft_ = draft;
        const QString file = history_.keepSent(draft, addressText(), "draft");
        if (file.isEmpty())
            return;
        log_.LogInfo(QStringLiteral("Neodeslane zmeny ulozeny jako koncept %1").arg(file));
        view_->draftKept(file, where);
    } catch (const std::exception& e) {
        log_.LogError(QStringLiteral("Neodeslane zmeny nelze ulozit jako koncept: %1")
                          .arg(QString::fromStdString(e.what())));
    }
}

QStringList DeviceSession::loadEditsFrom(const QString& file, DraftOpensIn into) {
    if (!XML_Device.active())
        throw Error(QStringLiteral("Zatím není načtena žádná konfigurace zařízení."));
    TXMLDocument stored;
    LoadStoredConfiguration(stored, file);
    const ConfigurationIdentity device = IdentityOf(received_.root());
    const ConfigurationIdentity given = IdentityOf(stored.documentElement());
    if (given.type != device.type || given.version != device.version)
        throw Error(QStringLiteral("Soubor %1 je konfigurace zařízení %2 %3, otevřený list je "
                                   "pro %4 %5.")
                        .arg(file, given.type, given.version, device.type, device.version));
    const bool everySetting = into == DraftOpensIn::SettingsEditor || !sheets_->sheetMatchesDevice();
    const QStringList notTaken =
        sheets_->takeEditsFrom(stored.documentElement(), received_.root(), everySetting);
    view_->changesMayHaveChanged();
    return notTaken;
}

void DeviceSession::recordTo(const QString& file) {
    if (file.isEmpty()) {
        link_.setRecording(nullptr);
        recording_.reset();
        return;
    }
    recording_ = std::make_unique<SessionRecording>(
        file, [this](const QByteArray& text) { log_.LogError(text); }, &secrets_);
    link_.setRecording(recording_.get());
}

// The one call site of the sheets code's LoadSheet.
void DeviceSession::LoadSheet() {
    const auto announce = qScopeGuard([this] {
        view_->changesMayHaveChanged();
        emit sheetLoaded();
    });
    // The device document was just loaded from the configuration and is unchanged:
    // the check needs no second parse of it.
    if (configurationCheck_ && !configurationCheck_(XML_Device.documentElement()))
        buildSheets_ = false;
    keptWithoutSheet_ = false;
    if (!buildSheets_)
        return;
    sheets_->LoadSheet();
    if (!sheets_->sheetMatchesDevice() && !XML_Device.isEmpty())
        tellNoSheet();
}

void DeviceSession::tellNoSheet() {
    const ConfigurationIdentity& device = sheets_->device();
    const bool connected = link_.connected();
    const NoSheetReport report{device.type, device.version, sheets_->searchedFolders(),
                               connected ? history_.lastDeviceFolder() : QString(), connected};
    // Nothing was built for this connection: no sheet is there to hear of its end, also
    // when the device ends it (or the program is ended) while the operator reads why.
    const QScopedValueRollback quiet(endingWithoutSheet_, true);
    if (view_->noSheetForDevice(report)) {
        keptWithoutSheet_ = link_.connected();
        return;
    }
    if (!link_.connected())
        return;
    log_.LogInfo("Pro zarizeni neni list, spojeni se ukoncuje");
    link_.closeConnection(false);
}

void DeviceSession::configurationFailed(const std::function<void()>& endConnection) {
    if (view_->keepsConnectionWithoutSheet())
        return;
    log_.LogInfo("Konfiguraci zarizeni nelze nacist, spojeni se ukoncuje");
    const QScopedValueRollback quiet(endingWithoutSheet_, true);
    endConnection();
}

void DeviceSession::LoadOffline(const QString& fileName) {
    LoadOfflineBytes(readBoundedRegularFile(fileName, MaxStoredConfigurationBytes), fileName);
}

void DeviceSession::LoadOfflineBytes(const QByteArray& bytes, const QString& fileName) {
    // As for a device's first read: a reading (--info) builds no sheet, and its report
    // masks what the sheets mark secret all the same.
    learnSheetSecrets();
    received_.take(bytes);
    XML_Device.setFileName(fileName);
    XML_Device.loadFromBytes(bytes);
    LoadSheet();
}

void DeviceSession::closeConnection() {
    link_.closeConnection(true);
}

void DeviceSession::connectionEnding() {
    keepDraftIfEdited();
    emit connectionEnded();
}

void DeviceSession::editSetting(const SettingRequest& request) {
    const IXMLNode received = received_.root();
    if (!XML_Device.active() || received.isNull())
        throw Error(QStringLiteral("Zatím není načtena žádná konfigurace zařízení."));
    const auto refresh = qScopeGuard([this] { view_->changesMayHaveChanged(); });
    sheets_->setDeviceSetting(received, request);
}

void DeviceSession::applyEditedSettings() {
    RequireSendableValues(sheets_->pendingChanges(received_.root()), secrets_);
    // A line end or a tab would reach the device as a space, edited or not: the history
    // would then say what the device does not hold.
    RequireValuesKeptAsSent(XML_Device.documentElement(), {});
    ApplySettings();
}

void DeviceSession::linkEvent(const LinkEvent& event) {
    using Kind = LinkEvent::Kind;
    switch (event.kind) {
    case Kind::AttemptBegins:
        HideMainWindow();
        view_->showWaitDialog();
        beginConnectWait();
        return;
    case Kind::AttemptWaitOver:
        endConnectWait();
        return;
    case Kind::Connected:
        HideMainWindow();
        return;
    case Kind::WindowsBack:
        ShowMainWindow();
        CloseWaitDialog();
        return;
    case Kind::MainWindowBack:
        ShowMainWindow();
        return;
    case Kind::Logged:
        logComm(event.text, event.entry);
        return;
    case Kind::Notice:
        ShowMessage(event.text);
        return;
    case Kind::AttemptFailed:
        attemptFailed(event.failure);
        return;
    case Kind::ConnectionEnding:
        connectionEnding();
        return;
    case Kind::SheetToldOfEnd:
        runScript(QByteArrayLiteral("onDisconnect();"));
        return;
    case Kind::ConfigurationReceived:
        takeDeviceConfiguration(event.bytes);
        LoadSheet();
        return;
    case Kind::ConfigurationFailed:
        configurationFailed(event.endConnection);
        return;
    }
}

void DeviceSession::ShowMainWindow() {
    view_->showMainWindow();
}

void DeviceSession::HideMainWindow() {
    view_->hideMainWindow();
}

void DeviceSession::CloseWaitDialog() {
    view_->closeWaitDialog();
}

// The hourglass over the application and the connection controls off.
void DeviceSession::beginConnectWait() {
    ++connectWaits_;
    cursorsBeforeWait_.push_back(screenCursor_);
    setScreenCursor(Cursors::crHourGlass);
    view_->setConnectionControlsEnabled(false);
}

void DeviceSession::endConnectWait() {
    view_->setConnectionControlsEnabled(true);
    if (!cursorsBeforeWait_.empty()) {
        setScreenCursor(cursorsBeforeWait_.back());
        cursorsBeforeWait_.pop_back();
    }
    if (--connectWaits_ == 0 && failureToFocus_)
        view_->focusAfterFailure(*std::exchange(failureToFocus_, std::nullopt));
}

void DeviceSession::setScreenCursor(int cursor) {
    if (cursor == screenCursor_)
        return;
    screenCursor_ = cursor;
    view_->setScreenCursor(cursor);
}

QString DeviceSession::addressText() const {
    return view_->addressText();
}

QString DeviceSession::passwordText() const {
    return view_->passwordText();
}

void DeviceSession::takeDeviceConfiguration(const QByteArray& stored) {
    // The edits of the configuration this one replaces.
    keepDraftIfEdited();
    received_.take(stored);
    XML_Device.setFileName(QString::fromLatin1(DeviceLink::StoredConfigurationFile));
    XML_Device.loadFromBytes(stored);
    view_->changesMayHaveChanged();
    emit configurationReceived(addressText());
}

void DeviceSession::runScript(const QByteArray& text) {
    // A connection kept without a sheet has no script to hear of its end. The new login
    // the operator asked for after "Set" starts here, where a sheet's "Destroy" starts it.
    if (keptWithoutSheet_) {
        if (std::exchange(reconnectRequested_, false))
            link_.bConnectClick();
        return;
    }
    // The link's "onDisconnect();" is for a sheet; a configuration only read, or one
    // that no sheet matched, has none.
    if (!buildSheets_ || endingWithoutSheet_ ||
        (disconnectScriptNeedsSheet_ && !sheets_->sheetMatchesDevice()))
        return;
    MainScript->Run(text);
}

void DeviceSession::ShowMessage(const QString& text) {
    OperatorDialogs::current().showNotice(text);
}

void DeviceSession::logComm(const QString& text, CommEntry entry) {
    // The communication page draws the link's events dark red and what the
    // device sent dark green ($00BBGGRR).
    constexpr std::uint32_t DarkRed = 0x000080;
    constexpr std::uint32_t DarkGreen = 0x008000;
    if (entry == CommEntry::LinkEvent) {
        log_.LogComm(DarkRed, text);
        return;
    }
    // The device's first read is logged before the recording sees it.
    learnSheetSecrets();
    // A configuration block: its secrets stay out of the log and its file.
    log_.LogComm(DarkGreen, text.contains(u'<') ? secrets_.maskedXml(text) : text);
}

void DeviceSession::learnSheetSecrets() {
    if (std::exchange(sheetSecretsLearnt_, true))
        return;
    for (const auto& [node, attribute] : sheets_->secretBindingsOfSheets())
        secrets_.markSetting(node, attribute);
}

QObject* DeviceSession::FindSheetComponent(const QByteArray& name) {
    return sheets_->FindSheetComponent(name);
}

bool DeviceSession::UnregisterSheetComponent(QObject* component) {
    return sheets_->UnregisterSheetComponent(component);
}

void DeviceSession::DestroySheetComponents() {
    keepDraftIfEdited();
    sheets_->DestroySheetComponents();
}

void DeviceSession::Disconnect() {
    link_.closeConnection(false);
}

void DeviceSession::Connect(QObject*) {
    link_.bConnectClick();
}

void DeviceSession::AddScriptFunction(const QByteArray& name, TSMethod* method) {
    log_.addScriptFunction(name, [method] { return method->GetBody(); });
}

void DeviceSession::LogColor(std::uint32_t colour, const QByteArray& text) {
    log_.LogColor(colour, text);
}
