#include "app/TfMain.h"

#include "app/ApplyWaitIndicator.h"
#include "app/TPanel.h"
#include "app/TfWaitDialog.h"
#include "app/editor/SettingsEditor.h"
#include "app/session/DeviceSession.h"
#include "app/session/NoSheetReport.h"
#include "app/session/SupportCollection.h"
#include "app/support/SupportFile.h"
#include "diagnostics/ChangesPage.h"
#include "diagnostics/TfDebug.h"
#include "diagnostics/log/DiagnosticLog.h"
#include "platform/EntryGuard.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/files/NamedFile.h"
#include "platform/widgets/Accessibility.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Cursors.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Label.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

template <typename Control>
Control* place(TComponent* owner, TWinControl* parent, const char* name, QRect bounds) {
    auto* control = new Control(owner);
    control->SetName(name);
    control->SetParent(parent);
    control->SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    return control;
}

void bindClick(TControl* control, QObject* target, const char* handler) {
    BindEvent(control, "OnClick", FindPublishedMethod(target, handler));
}

} // namespace

TfMain::TfMain(const StartOptions& options, DiagnosticLog& log, DeviceSession& session)
    : log_(log), session_(session), debugSwitch_(options.debugSwitch),
      applyWait_(std::make_unique<ApplyWaitIndicator>()) {
    buildLayout(options);
}

TfMain::~TfMain() {
    if (shownCursor_ != 0)
        QGuiApplication::restoreOverrideCursor();
}

void TfMain::buildLayout(const StartOptions& options) {
    SetName("fMain");
    SetCaption("Konfidor");
    SetBorderStyle(Vcl::TFormBorderStyle::bsDialog);
    SetBorderIcons(Vcl::TBorderIcon::biSystemMenu);
    SetPosition(Vcl::TPosition::poScreenCenter);
    SetClientWidth(257);
    SetClientHeight(120);

    // Lies below the visible area and stays disabled: it builds a sheet from a stored
    // device configuration, for development without a device.
    button3_ = place<TButton>(this, this, "Button3", {8, 144, 113, 25});
    button3_->SetCaption("Create ");
    button3_->SetEnabled(false);
    button3_->SetTabOrder(0);
    bindClick(button3_, this, "Button3Click");

    bConnect_ = place<TButton>(this, this, "bConnect", {8, 88, 113, 25});
    bConnect_->SetCaption(Win1250::fromWide(u"Připojit"));
    bConnect_->SetDefault(true);
    bConnect_->SetTabOrder(1);
    bindClick(bConnect_, this, "bConnectClick");

    panel1_ = place<TPanel>(this, this, "Panel1", {8, 8, 241, 71});
    panel1_->SetTabOrder(2);

    lIPaddress_ = place<TLabel>(this, panel1_, "lIPaddress", {24, 17, 48, 13});
    lIPaddress_->SetCaption("IP adresa:");
    lPassword_ = place<TLabel>(this, panel1_, "lPassword", {24, 41, 30, 13});
    lPassword_->SetCaption("Heslo:");

    eAddress_ = place<TEdit>(this, panel1_, "eAddress", {96, 14, 121, 21});
    eAddress_->SetText(Win1250::fromWide(options.address));
    eAddress_->SetTabOrder(0);
    ePassword_ = place<TEdit>(this, panel1_, "ePassword", {96, 38, 121, 21});
    ePassword_->SetText(Win1250::fromWide(options.password));
    // Typing stops at ten characters; the password is shown in clear.
    ePassword_->SetMaxLength(10);
    ePassword_->SetPasswordChar(0);
    Accessibility::markPassword(ePassword_->Editor());
    ePassword_->SetTabOrder(1);

    bClose_ = place<TButton>(this, this, "bClose", {136, 88, 113, 25});
    bClose_->SetCaption(Win1250::fromWide(u"Ukončit"));
    bClose_->SetTabOrder(3);
    bindClick(bClose_, this, "bCloseClick");

    BindEvent(this, "OnShow", FindPublishedMethod(this, "FormShow"));
    BindEvent(this, "OnClose", FindPublishedMethod(this, "FormClose"));
    UseProgramFont();
}

void TfMain::attachWindows(TfDebug* debugWindow, TfWaitDialog* waitDialog) {
    fDebug_ = debugWindow;
    fWaitDialog_ = waitDialog;
    ChangesPage::Source changes = session_.changes().pageSource();
    changes.load = [this](const QString& file) {
        return session_.loadEditsFrom(file);
    };
    changes.loadFolder = [this] {
        return session_.historyFolder();
    };
    fDebug_->changesPage()->setSource(std::move(changes));
    connect(fDebug_->bSupport(), &QPushButton::clicked, this,
            [this] { EntryGuard::guardEntry([this] { saveSupportFile(); }); });
    fDebug_->showRecordingFile(session_.recordingFile());
    connect(fDebug_->cbRecord(), &QCheckBox::clicked, this,
            [this](bool on) { EntryGuard::guardEntry([&] { recordingSwitched(on); }); });
}

void TfMain::recordingSwitched(bool on) {
    if (!on) {
        session_.recordTo({});
        fDebug_->showRecordingFile({});
        log_.LogInfo("Zaznam komunikace ukoncen");
        return;
    }
    const QString file = OperatorDialogs::current().chooseFileToWrite(
        QStringLiteral("Záznam komunikace"), QStringLiteral("konfidor-zaznam.jsonl"), QString());
    if (file.isEmpty()) {
        fDebug_->showRecordingFile({});
        return;
    }
    // Told now, while the operator chooses, rather than at the next connection.
    if (const QString refused = NamedFile::refusal(file, NamedFile::Kind::File);
        !refused.isEmpty()) {
        fDebug_->showRecordingFile({});
        throw Error(QStringLiteral("Nelze zapisovat záznam komunikace do %1: %2")
                        .arg(QDir::toNativeSeparators(file), refused));
    }
    session_.recordTo(file);
    fDebug_->showRecordingFile(file);
    log_.LogInfo(QStringLiteral("Zaznam komunikace do %1 od pristiho pripojeni").arg(file));
}

void TfMain::saveSupportFile() {
    const QString file = OperatorDialogs::current().chooseFileToWrite(
        QStringLiteral("Uložit pro podporu"),
        QStringLiteral("konfidor-podpora-%1.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))),
        QStringLiteral("Text (*.txt);;Všechny soubory (*)"));
    if (file.isEmpty())
        return;
    WriteSupportFile(file, CollectSupportContents(session_, log_));
    log_.LogInfo(QStringLiteral("Soubor pro podporu ulozen do %1").arg(file));
    OperatorDialogs::current().showNotice(
        QStringLiteral("Soubor pro podporu byl uložen:\n%1").arg(QDir::toNativeSeparators(file)));
}

void TfMain::FormShow(QObject*) {
    if (debugSwitch_ && fDebug_)
        fDebug_->showAndRaise();
    log_.LogInfo("Start aplikace");
}

void TfMain::FormClose(QObject*) {
    // The window is closing whatever happens here: the program ends even when the
    // sheet's disconnection script fails (its error still reaches the error box).
    const auto endProgram = qScopeGuard([this] { emit mainWindowClosed(); });
    // An open connection is closed first, which runs the disconnection handling.
    session_.closeConnection();
}

void TfMain::bConnectClick(QObject*) {
    session_.link().bConnectClick();
}

void TfMain::bCloseClick(QObject*) {
    Close();
}

// The hidden test button loads the configuration stored next to the program.
void TfMain::Button3Click(QObject*) {
    session_.LoadOffline(QStringLiteral("x.xm"));
}

void TfMain::Action1Execute() {
    if (fDebug_)
        fDebug_->showAndRaise();
}

void TfMain::openSettingsEditor() {
    if (session_.receivedConfiguration().isNull()) {
        OperatorDialogs::current().showNotice(
            QStringLiteral("Zatím není načtena žádná konfigurace zařízení."));
        return;
    }
    if (!editor_) {
        editor_ = std::make_unique<SettingsEditor>(session_);
        // It works over a sheet shown modally, as the diagnostics window does.
        TCustomForm::keepUsableDuringModalShows(editor_.get());
    }
    editor_->open();
}

void TfMain::CancelConnect() {
    session_.link().CancelConnect();
}

void TfMain::SetControlsEnabled(std::initializer_list<QObject*> controls, bool value) {
    for (QObject* control : controls)
        SetPropValue(control, "Enabled", Variant::fromBool(value));
}

void TfMain::showMainWindow() {
    Show();
}

void TfMain::hideMainWindow() {
    Hide();
}

void TfMain::showWaitDialog() {
    if (!fWaitDialog_)
        return;
    fWaitDialog_->setAddress(addressText());
    fWaitDialog_->Show();
}

void TfMain::closeWaitDialog() {
    if (fWaitDialog_)
        fWaitDialog_->Close();
}

void TfMain::setConnectionControlsEnabled(bool enabled) {
    SetControlsEnabled({lIPaddress_, eAddress_, lPassword_, ePassword_, bConnect_, bClose_},
                       enabled);
}

void TfMain::setScreenCursor(int cursor) {
    if (cursor == shownCursor_)
        return;
    if (shownCursor_ != 0)
        QGuiApplication::restoreOverrideCursor();
    if (cursor != 0)
        QGuiApplication::setOverrideCursor(QCursor(Cursors::toQt(cursor)));
    shownCursor_ = cursor;
}

QString TfMain::addressText() const {
    return Win1250::toWide(eAddress_->Text());
}

QString TfMain::passwordText() const {
    return Win1250::toWide(ePassword_->Text());
}

void TfMain::showDeviceDocument(const TXMLDocument& document) {
    if (fDebug_)
        fDebug_->ShowDeviceXML(document);
}

void TfMain::showSheetDocument(const TXMLDocument& document) {
    if (fDebug_)
        fDebug_->ShowSheetXML(document);
}

// After a wrong password the operator retypes it; after any other failure, the
// address. The text is selected, so typing replaces it.
void TfMain::focusAfterFailure(AttemptFailure failure) {
    TEdit* field = failure == AttemptFailure::WrongPassword ? ePassword_ : eAddress_;
    if (QLineEdit* editor = field->Editor()) {
        editor->setFocus(Qt::OtherFocusReason);
        editor->selectAll();
    }
}

void TfMain::applyWaitChanged(bool waiting) {
    if (waiting)
        applyWait_->start(addressText());
    else
        applyWait_->stop();
}

// The wait is over: the operator reads why over the connection window and may go on in
// the settings editor; otherwise the connection ends. An editor already open takes the
// configuration that came (a new login after its "Uložit") without asking again.
bool TfMain::noSheetForDevice(const NoSheetReport& report) {
    closeWaitDialog();
    if (editor_ && editor_->isVisible())
        return true;
    showMainWindow();
    if (!OperatorDialogs::current().askYesNo(NoSheetReport::caption(), report.message()))
        return false;
    // While the editor holds the connection, the connection window is away, as it is
    // while a sheet holds one; it comes back when the connection ends.
    if (report.connected)
        hideMainWindow();
    openSettingsEditor();
    return true;
}

// Told once the handler that kept the draft (a disconnection, a sheet's end) is over,
// so that the message does not stand in the middle of it.
void TfMain::draftKept(const QString& file, DraftOpensIn where) {
    const QString loadBack =
        where == DraftOpensIn::Sheet
            ? QStringLiteral("Do listu je vrátí okno diagnostiky (Ctrl+Alt+D), stránka Změny, "
                             "tlačítko Načíst ze souboru….")
            : QStringLiteral("Vrátí je editor nastavení (Ctrl+Alt+E), tlačítko Načíst ze "
                             "souboru….");
    QTimer::singleShot(0, this, [file, loadBack] {
        EntryGuard::guardEntry([&] {
            OperatorDialogs::current().showNotice(
                QStringLiteral("Neodeslané změny byly uloženy jako koncept:\n%1\n\n%2")
                    .arg(QDir::toNativeSeparators(file), loadBack));
        });
    });
}

void TfMain::changesMayHaveChanged() {
    if (fDebug_)
        fDebug_->changesPage()->refreshLater();
}
