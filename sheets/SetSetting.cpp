#include "sheets/SetSetting.h"

#include "platform/Error.h"
#include "platform/QuotedText.h"
#include "platform/Variant.h"
#include "platform/Win1250.h"
#include "platform/components/Component.h"
#include "platform/components/Reflection.h"
#include "platform/files/BoundedFile.h"
#include "platform/widgets/Control.h"
#include "platform/xml/IXMLNode.h"
#include "platform/xml/SecretSettings.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/ApplySettings.h"
#include "sheets/BoundValue.h"
#include "sheets/SendableText.h"
#include "sheets/SettingChanges.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetGrammar.h"
#include "sheets/SheetRegistry.h"
#include "sheets/XMLPath.h"

#include <QPointer>
#include <QRegularExpression>
#include <algorithm>
#include <mutex>
#include <optional>

namespace {

const QString NothingSent = QStringLiteral(" Nic nebylo odesláno.");

// The first control character of `text` (a line end, a tab), which an attribute does
// not carry as it is (the device reads a space); none when it has none.
const QChar* controlCharacter(const QString& text) {
    const auto found =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20; });
    return found == text.end() ? nullptr : found;
}

void requireNoMask(const QString& setting, const QString& value) {
    if (SecretSettings::isMask(value))
        throw Error(
            QStringLiteral("Nastavení %1: místo hodnoty je v souboru jen maska %2, skutečná "
                           "hodnota v něm není.")
                .arg(QuotedText::shown(setting), SecretSettings::Mask) +
            NothingSent);
}

void requireSendable(const QString& setting, const QString& value, const SecretSettings& secrets) {
    requireNoMask(setting, value);
    RequireSendableValue(setting, value, secrets);
}

const SecretSettings& secretsOf(const SheetContext& context) {
    return context.Secrets ? *context.Secrets : SecretSettings::listed();
}

// The registered widget whose binding names the setting, and its bound property.
struct BoundWidget {
    QPointer<TControl> control;
    QByteArray property;
    TSheetComponent entry;
};

BoundWidget widgetBinding(const SheetContext& context, const QString& node,
                          const QString& attribute) {
    SheetRegistry& registry = context.SheetComponents;
    std::lock_guard guard(registry.SheetLock());
    for (const TSheetComponent& entry : registry.Entries()) {
        const Variant binding = entry.Node.attribute(QLatin1String(SheetGrammar::BindingAttribute));
        if (binding.isNull())
            continue;
        const XMLPathParts parts = SplitXMLPath(binding.toText());
        if (Win1250::toWide(parts.NodeName) == node &&
            Win1250::toWide(parts.AttributeName) == attribute)
            return {qobject_cast<TControl*>(entry.Component), parts.PropertyName, entry};
    }
    return {};
}

// What an error may name of a request it cannot read: the text before the first "=",
// ":" or blank, which is meant as the setting's name. The rest may be a secret value.
QString namedPart(const QString& text) {
    static const QRegularExpression separator(QStringLiteral("[=:\\s]"));
    return text.left(text.indexOf(separator));
}

Error invalidSetting(const QString& text) {
    return Error(QStringLiteral("Invalid setting %1 (NODE.attribute=VALUE)")
                     .arg(QuotedText::shown(namedPart(text))));
}

// Why the operator could not type `value` into the widget, which a setting given
// from outside may not get round either: a read-only field, or a text beyond its
// MaxLength. Read by the published property, so that every widget class that has
// one keeps the rule.
std::optional<QString> typingRefusal(const TControl& control, const QString& value) {
    if (IsPublishedProp(&control, "ReadOnly") &&
        GetPropValue(&control, "ReadOnly", false).toBoolean())
        return QStringLiteral("je jen pro čtení, hodnotu nelze změnit");
    if (IsPublishedProp(&control, "MaxLength")) {
        const int most = int(GetPropValue(&control, "MaxLength", false).toReal());
        if (most > 0 && value.size() > most)
            return QStringLiteral("přijme nejvýš %1 znaků, hodnota jich má %2")
                .arg(most)
                .arg(value.size());
    }
    return std::nullopt;
}

} // namespace

SettingRequest ParseSettingRequest(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        throw invalidSetting(text);
    const QString setting = text.left(equals);
    if (setting.isEmpty())
        throw Error(
            QStringLiteral("Invalid setting: the setting name is empty (NODE.attribute=VALUE)"));
    // No attribute's name holds a blank: what follows one is more likely a value.
    if (std::any_of(setting.begin(), setting.end(), [](QChar c) { return c.isSpace(); }))
        throw invalidSetting(setting);
    try {
        SplitSettingName(setting);
    } catch (const Error&) {
        throw invalidSetting(setting);
    }
    const QString value = text.mid(equals + 1);
    // An attribute does not bring a line end or a tab back as it was sent (the device
    // reads a space), so the next run would find the setting changed again.
    if (const QChar* control = controlCharacter(value))
        throw Error(QStringLiteral("Invalid setting %1: its value holds the control character "
                                   "%2, which the device does not keep as sent")
                        .arg(QuotedText::shown(setting),
                             QuotedText::codePoint(control->unicode())));
    return {setting, value};
}

QList<SettingRequest> ReadSettingsFile(const QString& file) {
    // Far more lines than any device has settings.
    constexpr qint64 MaxSettingsFileBytes = 4 * 1024 * 1024;
    return ParseSettingsText(readBoundedRegularFile(file, MaxSettingsFileBytes), file);
}

QList<SettingRequest> ParseSettingsText(const QByteArray& text, const QString& file) {
    QList<SettingRequest> requests;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        try {
            // Space around the name and the value goes before the name is checked, so
            // that a name the file gives is one --set takes as well.
            const qsizetype equals = line.indexOf(u'=');
            requests.append(ParseSettingRequest(equals < 0 ? line
                                                           : line.left(equals).trimmed() + u'=' +
                                                                 line.mid(equals + 1).trimmed()));
        } catch (const Error& error) {
            throw Error(QStringLiteral("%1:%2: %3").arg(file).arg(i + 1).arg(error.message()));
        }
    }
    return requests;
}

void SetDeviceSetting(const SheetContext& context, const IXMLNode& receivedRoot,
                      const SettingRequest& request) {
    const SettingPath path = SplitSettingName(request.setting);
    requireNoMask(request.setting, request.value);
    const SecretSettings& secrets = secretsOf(context);
    const QString& node = path.element;
    const QString& attribute = path.attribute;
    const IXMLNode received = FindSettingElement(receivedRoot, node);
    if (received.isNull())
        throw Error(QStringLiteral("Nastavení %1: konfigurace zařízení nemá prvek %2.")
                        .arg(QuotedText::shown(request.setting), QuotedText::shown(node)) +
                    NothingSent);
    if (received.attribute(attribute).isNull())
        throw Error(QStringLiteral("Nastavení %1: prvek %2 v konfiguraci zařízení nemá atribut %3.")
                        .arg(QuotedText::shown(request.setting), QuotedText::shown(node),
                             QuotedText::shown(attribute)) +
                    NothingSent);

    const Variant value = Variant::fromWideText(request.value);
    // Bindings reach only the children of the root; a deeper element is set in the
    // document, where the configuration the device sent has it.
    const bool child = !node.contains(u'/') && !node.contains(u'[');
    const BoundWidget bound = child ? widgetBinding(context, node, attribute) : BoundWidget{};
    if (!bound.control) {
        requireSendable(request.setting, request.value, secrets);
        const IXMLNode element =
            child ? DeviceSetting(context.XML_Device, Win1250::fromWide(node))
                  : FindSettingElement(context.XML_Device.documentElement(), node);
        element.attributeNodes().findOrCreate(attribute).setNodeValue(request.value);
        return;
    }
    const QString widget = Win1250::toWide(bound.control->Name());
    // What the device holds already needs no widget: a disabled or read-only one
    // refuses nothing then.
    if (received.attribute(attribute).toWideText() == request.value &&
        (!bound.control->Enabled() || typingRefusal(*bound.control, request.value)))
        return;
    if (!bound.control->Enabled())
        throw Error(QStringLiteral("Nastavení %1: prvek %2 je zakázaný, hodnotu nelze změnit.")
                        .arg(QuotedText::shown(request.setting), widget) +
                    NothingSent);
    if (const std::optional<QString> refusal = typingRefusal(*bound.control, request.value))
        throw Error(QStringLiteral("Nastavení %1: prvek %2 %3.").arg(request.setting, widget, *refusal) +
                    NothingSent);
    // Taken means "Set" writes exactly the value asked for: a combo box without an
    // entry of that value, or a spin edit that keeps its limits, refuses it.
    bool taken = false;
    try {
        const Variant given = BoundValue::forProperty(bound.control, value);
        SetPropValue(bound.control, bound.property, given);
        taken = given.isEqual(GetPropValue(bound.control, bound.property, false));
        const std::optional<BoundWrite> write = BoundSettingWrite(bound.entry);
        taken = taken && write && write->text == request.value;
    } catch (const Error&) {
        taken = false;
    }
    if (!taken)
        throw Error(
            QStringLiteral("Nastavení %1: prvek %2 nepřijal hodnotu %3.")
                .arg(QuotedText::shown(request.setting), widget,
                     QuotedText::quoted(secrets.shown(request.setting, request.value))) +
            NothingSent);
    BoundValue::announceAsOperatorEdit(*bound.control);
}

void RequireSendableValues(const std::vector<SettingChange>& changes,
                           const SecretSettings& secrets) {
    for (const SettingChange& change : changes) {
        if (change.after)
            requireSendable(change.setting, *change.after, secrets);
    }
}

void RequireNoMasks(const std::vector<SettingChange>& changes) {
    for (const SettingChange& change : changes) {
        if (change.after)
            requireNoMask(change.setting, *change.after);
    }
}

void RequireValuesKeptAsSent(const IXMLNode& root, const QList<SettingRequest>& requests) {
    for (const SettingChange& setting : CompareSettings(IXMLNode(), root)) {
        const QString value = setting.after.value_or(QString());
        if (std::any_of(requests.begin(), requests.end(),
                        [&](const SettingRequest& r) { return r.setting == setting.setting; }))
            continue;
        // A character the code page lacks goes back as the device wrote it (DocumentText).
        const QChar* control = controlCharacter(value);
        if (!control)
            continue;
        throw Error(QStringLiteral("Nastavení %1: hodnota obsahuje řídicí znak %2, který atribut "
                                   "XML nepřenese; zařízení by ji dostalo změněnou.")
                        .arg(QuotedText::shown(setting.setting),
                             QuotedText::codePoint(control->unicode())) +
                    NothingSent);
    }
}

void RequireRequestedSettings(const QList<SettingRequest>& requests,
                              const std::vector<SettingChange>& changes,
                              const IXMLNode& receivedRoot, const SecretSettings& secrets) {
    for (const SettingRequest& request : requests) {
        const auto change =
            std::find_if(changes.begin(), changes.end(),
                         [&](const SettingChange& c) { return c.setting == request.setting; });
        std::optional<QString> sent;
        if (change != changes.end()) {
            sent = change->after;
        } else {
            const SettingPath path = SplitSettingName(request.setting);
            const IXMLNode element = FindSettingElement(receivedRoot, path.element);
            const Variant held = element.isNull() ? Variant() : element.attribute(path.attribute);
            if (!held.isNull() && !held.isEmpty())
                sent = held.toWideText();
        }
        if (sent != request.value)
            throw Error(
                QStringLiteral("Nastavení %1: \"Set\" by neposlal požadovanou hodnotu %2, "
                               "ale %3 (pravidlo listu prvek zakázalo nebo hodnotu "
                               "změnilo).")
                    .arg(QuotedText::shown(request.setting),
                         QuotedText::quoted(secrets.shown(request.setting, request.value)),
                         QuotedText::quoted(
                             secrets.shown(request.setting, sent.value_or(QString())))) +
                NothingSent);
    }
}
