// "Set" from start to end: the bound values written into the device document (the
// sheets code), the operator's review, the document sent through the link, the
// device's answer awaited, kept in the history and told to the operator, who may log
// in again; without a connection the document is saved instead.
#include "app/session/DeviceSession.h"

#include "app/session/SessionView.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/files/PrivateFolder.h"
#include "platform/widgets/Cursors.h"
#include "sheets/SettingChanges.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtGlobal>

namespace {

const QString ReconnectCaption = QStringLiteral("Znovu přihlásit");
const QString AppliedText = QStringLiteral(
    "Konfigurace byla úspěšně provedena, zařízení nyní provede reset s novými parametry. "
    "Přejete si se k zařízení znovu přihlásit?");
const QString PartlyAppliedText = QStringLiteral(
    "Konfigurace byla provedena pouze částečně. Některé parametry nebylo možno přenastavit. "
    "Zkontrolujte prosím platnost zadaných hodnot. Zařízení nyní provede reset s novými "
    "parametry. Přejete si se k zařízení znovu přihlásit?");
// The device refused the password while it was to answer the document; the link has
// closed the connection and left this message to "Set".
const QString WrongPasswordText = QStringLiteral("Špatné heslo!");
const QString NotConfirmedText =
    QStringLiteral("Zařízení nepotvrdilo správné nastavení. Zkuste akci opakovat, nebo se znovu "
                   "připojit!");

// Sets the link's apply-in-progress for its lifetime, so that every exit clears it.
class ApplyInProgress {
public:
    explicit ApplyInProgress(DeviceLink& link) : link_(link) { link_.setApplyInProgress(true); }
    ~ApplyInProgress() { link_.setApplyInProgress(false); }
    ApplyInProgress(const ApplyInProgress&) = delete;
    ApplyInProgress& operator=(const ApplyInProgress&) = delete;

private:
    DeviceLink& link_;
};

} // namespace

QString DefaultSaveFileName() {
    // Never a fixed name in a folder others can write to, where a planted link or
    // another user's file would take the save.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("temp.xml"));
}

// Raises when the send or the save fails; apply-in-progress is cleared on every exit.
void DeviceSession::ApplySettings() {
    const auto refresh = qScopeGuard([this] { view_->changesMayHaveChanged(); });
    const ApplyInProgress applying(link_);
    sheets_->writeBoundValues();
    if (applyReview_ && !applyReview_(sheets_->pendingChanges(received_.root())))
        return;
    if (link_.connected())
        sendAndConfirm();
    else
        saveDeviceDocument();
}

void DeviceSession::RestoreConfiguration(const QString& file) {
    LoadStoredConfiguration(XML_Device, file);
    const ApplyInProgress applying(link_);
    sendAndConfirm();
}

void DeviceSession::saveDeviceDocument() {
    XML_Device.setEncoding(QStringLiteral("UTF-8"));
    const QString file = saveFileName();
    // The program's own data folder may not exist yet on a new account.
    if (file == DefaultSaveFileName())
        PrivateFolder::make(QFileInfo(file).absolutePath());
    XML_Device.saveToFile(file);
    if (saveObserver_)
        saveObserver_(file);
}

void DeviceSession::sendAndConfirm() {
    const QByteArray document = sheets_->deviceDocument(received_.root());
    // From here on the edits are the device's business: a connection that ends before
    // the answer leaves them sent, not a draft.
    sentEdits_ = sheets_->documentAsSetWouldSend();
    link_.sendDocument(document);
    ApplyOutcome outcome = ApplyOutcome::NotConfirmed;
    {
        waitingForAnswer(true);
        const auto waited = qScopeGuard([this] { waitingForAnswer(false); });
        outcome = link_.awaitApplyAnswer();
    }
    // Kept before the operator is told: a question may stay open for long.
    keepSent(document, outcome);
    tellApplyOutcome(outcome);
}

// The sheet stays on the screen, busy, while the device answers.
void DeviceSession::waitingForAnswer(bool waiting) {
    if (waiting)
        cursorsBeforeWait_.push_back(screenCursor_);
    setScreenCursor(waiting ? Cursors::crHourGlass : cursorsBeforeWait_.back());
    if (!waiting)
        cursorsBeforeWait_.pop_back();
    view_->applyWaitChanged(waiting);
}

void DeviceSession::keepSent(const QByteArray& document, ApplyOutcome outcome) {
    history_.keepSent(document, addressText(), SentFileKind(outcome));
    keepSentForSupport(document, outcome);
    if (applyAnswerObserver_)
        applyAnswerObserver_(outcome);
}

void DeviceSession::keepSentForSupport(const QByteArray& document, ApplyOutcome outcome) {
    // A support file shows the newest few; a run that sends all day keeps no more.
    constexpr std::size_t KeptForSupport = 20;
    if (sent_.size() == KeptForSupport)
        sent_.erase(sent_.begin());
    sent_.push_back(
        {QDateTime::currentDateTimeUtc(), QLatin1String(SentFileKind(outcome)), document});
    // What the widgets hold now went out: it is no draft.
    sentEdits_ = sheets_->documentAsSetWouldSend();
}

void DeviceSession::tellApplyOutcome(ApplyOutcome outcome) {
    switch (outcome) {
    case ApplyOutcome::Applied:
        askToReconnect(AppliedText);
        return;
    case ApplyOutcome::PartlyApplied:
        askToReconnect(PartlyAppliedText);
        return;
    case ApplyOutcome::WrongPassword:
        OperatorDialogs::current().showNotice(WrongPasswordText);
        return;
    case ApplyOutcome::NotConfirmed:
        OperatorDialogs::current().showNotice(NotConfirmedText);
        return;
    }
}

// A Yes is remembered while the connection is still open, for the disconnection (a
// sheet's "Destroy", or runScript without a sheet) to act on. When the device has
// already disconnected by then (it resets soon after confirming), the login starts at
// once, because the disconnection handling that would have acted on it has already run.
void DeviceSession::askToReconnect(const QString& text) {
    if (!OperatorDialogs::current().askYesNo(ReconnectCaption, text))
        return;
    if (link_.connected()) {
        reconnectRequested_ = true;
    } else {
        reconnectRequested_ = false;
        link_.bConnectClick();
    }
}
