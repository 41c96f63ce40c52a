#include "sheets/ApplySettings.h"

#include "link/LinkSignals.h"
#include "link/LinkTimings.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "platform/dialogs/OperatorDialogs.h"
#include "platform/files/PrivateFolder.h"
#include "platform/widgets/ComboBox.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/BoundValue.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetRegistry.h"
#include "sheets/TComboBoxObject.h"
#include "sheets/XMLPath.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <exception>
#include <mutex>

namespace {

const QString ReconnectCaption = QStringLiteral("Znovu přihlásit");
const QString AppliedText = QStringLiteral(
    "Konfigurace byla úspěšně provedena, zařízení nyní provede reset s novými parametry. "
    "Přejete si se k zařízení znovu přihlásit?");
const QString PartlyAppliedText = QStringLiteral(
    "Konfigurace byla provedena pouze částečně. Některé parametry nebylo možno přenastavit. "
    "Zkontrolujte prosím platnost zadaných hodnot. Zařízení nyní provede reset s novými "
    "parametry. Přejete si se k zařízení znovu přihlásit?");
const QString WrongPasswordText = QStringLiteral("Špatné heslo!");
const QString NotConfirmedText =
    QStringLiteral("Zařízení nepotvrdilo správné nastavení. Zkuste akci opakovat, nebo se znovu "
                   "připojit!");

// Asks whether to log in again after the device took the settings.
void AskToReconnect(ApplyEnvironment& environment, const QString& text) {
    if (!environment.Dialogs.askYesNo(ReconnectCaption, text))
        return;
    if (environment.LinkConnected()) {
        environment.ReconnectRequested = true;
    } else {
        environment.ReconnectRequested = false;
        environment.Reconnect();
    }
}

// What the device's answer (the index of the signal that ended the wait) means.
ApplyOutcome OutcomeOf(int answer) {
    switch (answer) {
    case 0:
        return ApplyOutcome::Applied;
    case 1:
        return ApplyOutcome::PartlyApplied;
    default:
        return ApplyOutcome::NotConfirmed;
    }
}

void SendAndConfirm(const SheetContext& context, ApplyEnvironment& environment) {
    const QByteArray document = Win1250::fromWide(context.XML_Device.documentElement().xml());
    const std::function<bool()> connectionEnded =
        environment.WatchConnection ? environment.WatchConnection() : std::function<bool()>();
    environment.SendText(document + '\r');

    LinkSignals& flags = environment.Signals;
    const QDeadlineTimer deadline(LinkTimings::current().applyWaitMs);
    int answer = -1;
    {
        if (environment.WaitingForAnswer)
            environment.WaitingForAnswer(true);
        const auto waited = qScopeGuard([&environment] {
            if (environment.WaitingForAnswer)
                environment.WaitingForAnswer(false);
        });
        // A device that closes without confirming cannot confirm any more: not
        // confirmed, at once, rather than a message that comes over the next session.
        answer = waitForAny({&flags.hReconfigured, &flags.hPartiallyApplied, &flags.hWrongPassword},
                            static_cast<int>(deadline.remainingTime()), connectionEnded);
    }
    // Kept before the question: the operator may leave it open for long.
    if (environment.KeepSent)
        environment.KeepSent(document, OutcomeOf(answer));
    switch (answer) {
    case 0:
        AskToReconnect(environment, AppliedText);
        break;
    case 1:
        AskToReconnect(environment, PartlyAppliedText);
        break;
    case 2:
        environment.Dialogs.showNotice(WrongPasswordText);
        break;
    default:
        environment.Dialogs.showNotice(NotConfirmedText);
        break;
    }
}

// Sets a flag for its lifetime, so that every exit clears it.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

} // namespace

QString DefaultSaveFileName() {
    // Never a fixed name in a folder others can write to, where a planted link or
    // another user's file would take the save.
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
        .filePath(QStringLiteral("temp.xml"));
}

std::optional<BoundWrite> BoundSettingWrite(const TSheetComponent& entry) {
    const Variant binding = entry.Node.attribute(QStringLiteral("XMLpath"));
    if (binding.isNull())
        return std::nullopt;
    auto* control = qobject_cast<TControl*>(entry.Component);
    if (!control)
        throw Error(QStringLiteral("Invalid class typecast"));
    if (!control->Enabled())
        return std::nullopt;
    const XMLPathParts path = SplitXMLPath(binding.toText());
    return BoundWrite{path, BoundValue::ofWidget(*control, path.PropertyName).toWideText()};
}

void ForEachBoundWrite(const SheetContext& context, const BoundWriteVisitor& visit) {
    SheetRegistry& registry = context.SheetComponents;
    std::lock_guard guard(registry.SheetLock());
    for (const TSheetComponent& entry : registry.Entries()) {
        // Reading a property may run a script that frees widgets; their
        // entries leave the registry, and they are not touched here.
        const QPointer<TComponent> widget(entry.Component);
        if (!widget || widget->IsFreed())
            continue;
        std::optional<BoundWrite> write;
        try {
            write = BoundSettingWrite(entry);
        } catch (const std::exception&) {
            // An entry whose value cannot be taken writes nothing.
        }
        visit(entry, write);
    }
}

void WriteBoundValues(const SheetContext& context) {
    WriteBoundValues(context, context.XML_Device);
}

void WriteBoundValues(const SheetContext& context, TXMLDocument& device) {
    ForEachBoundWrite(context, [&](const TSheetComponent&, const std::optional<BoundWrite>& write) {
        if (!write)
            return;
        try {
            const IXMLNode attribute = DeviceSetting(device, write->path.NodeName)
                                           .attributeNodes()
                                           .find(Win1250::toWide(write->path.AttributeName));
            if (!attribute.isNull())
                attribute.setNodeValue(write->text);
        } catch (const std::exception&) {
            // A node name that is no element name: the entry is skipped, the others
            // still are written.
        }
    });
}

void SendDeviceDocument(const SheetContext& context, ApplyEnvironment& environment) {
    const FlagScope inProgress(environment.ApplyInProgress);
    SendAndConfirm(context, environment);
}

void ApplySettings(const SheetContext& context, ApplyEnvironment& environment) {
    const FlagScope inProgress(environment.ApplyInProgress);
    WriteBoundValues(context);
    if (environment.ReviewBeforeSend && !environment.ReviewBeforeSend())
        return;
    if (environment.LinkConnected()) {
        SendAndConfirm(context, environment);
    } else {
        context.XML_Device.setEncoding(QStringLiteral("UTF-8"));
        // The program's own data folder may not exist yet on a new account.
        if (environment.SaveFileName == DefaultSaveFileName())
            PrivateFolder::make(QFileInfo(environment.SaveFileName).absolutePath());
        context.XML_Device.saveToFile(environment.SaveFileName);
    }
}
