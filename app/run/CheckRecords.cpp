/*
 * Formats what a headless check saw as one-line records without times. Log entries, dialogs,
 * widgets and setting changes each have their own formatter, and all of them pass free text
 * through escaped so no record breaks across lines; widget and change values also go through
 * propertyValue, which quotes them when needed. widgetRecord and changeRecord consult
 * SecretSettings so that a secret setting's value is shown masked. isFailure decides from a log
 * record alone whether the check fails.
 */
#include "app/run/CheckRecords.h"

#include "diagnostics/log/LogEntryFormat.h"
#include "platform/xml/SecretSettings.h"
#include "platform/Win1250.h"
#include "platform/components/Component.h"
#include "platform/components/Reflection.h"
#include "platform/xml/IXMLNode.h"
#include "sheets/SheetGrammar.h"
#include "sheets/SheetLogColours.h"
#include "sheets/XMLPath.h"

#include <QStringList>

namespace CheckRecords {
namespace {

// The message of a stored entry: what follows the time text and " - ".
QString messageOf(const QByteArray& stored) {
    // The text after the first " - " is the message; an entry without that separator is taken
    // whole, then decoded through Win1250::toWide and escaped.
    const qsizetype separator = stored.indexOf(" - ");
    return escaped(Win1250::toWide(separator < 0 ? stored : stored.mid(separator + 3)));
}

QString colourDigits(std::uint32_t colour) {
    // Only the low 24 bits are printed, as six uppercase hex digits padded with zeros: 0x80 gives
    // "000080" and 0xFF00FF00 gives "00FF00".
    return QStringLiteral("%1").arg(colour & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

// The node names from the top-level element (a child of the sheet's root) down to
// the element, joined by ".".
QString elementPath(IXMLNode node) {
    QStringList names;
    // For a node at root/Network/Eth0 the walk collects Eth0, then Network, and stops when
    // Network's parent is the root, giving "Network.Eth0"; the root element itself gives an empty
    // path.
    while (node && node.nodeType() == XMLNodeType::Element) {
        const IXMLNode parent = node.parentNode();
        if (!parent || parent.nodeType() != XMLNodeType::Element)
            break; // the sheet's root element is not part of the path
        names.prepend(node.nodeName());
        node = parent;
    }
    return names.join(u'.');
}

} // namespace

QString escaped(const QString& text) {
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        // Backslashes are doubled in the same pass, so text holding a real backslash followed by
        // "n" becomes "\\n" and never reads as an escaped line feed.
        if (c == u'\\')
            result += QStringLiteral("\\\\");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else
            result += c;
    }
    return result;
}

QString propertyValue(const QString& value) {
    const QString text = escaped(value);
    // Empty text and text with a blank, "=" or quote are quoted so that a record's fields still
    // split on blanks and "="; Hello World becomes "Hello World" and an empty value becomes "".
    if (!text.isEmpty() && !text.contains(u' ') && !text.contains(u'=') && !text.contains(u'"'))
        return text;
    // escaped has already doubled each backslash, so the \" written here for a quote cannot be
    // read as a backslash of the value.
    return u'"' + QString(text).replace(u'"', QStringLiteral("\\\"")) + u'"';
}

QString logRecord(const DiagnosticLog::Record& record) {
    const QString message = messageOf(record.text);
    switch (record.kind) {
    case DiagnosticLog::Kind::Info:
        return QStringLiteral("log: O ") + message;
    case DiagnosticLog::Kind::Error:
        return QStringLiteral("log: E ") + message;
    case DiagnosticLog::Kind::Colour:
        return QStringLiteral("log: #%1 %2").arg(colourDigits(record.colour), message);
    case DiagnosticLog::Kind::Communication:
        // Communication leaves the switch for the final return, which prints the colour without
        // "#"; a kind value outside the listed ones ends there too.
        break;
    }
    return QStringLiteral("comm: %1 %2").arg(colourDigits(record.colour), message);
}

QString dialogRecord(const RecordingDialogs::Record& record) {
    const QString text = escaped(record.text);
    switch (record.kind) {
    case DialogKind::Error:
        return QStringLiteral("dialog: error ") + text;
    case DialogKind::Notice:
        return QStringLiteral("dialog: notice ") + text;
    case DialogKind::Question:
        // Question also leaves the switch; an answer other than DialogAnswer::Yes is printed as
        // "no".
        break;
    }
    return QStringLiteral("dialog: question %1 -> %2")
        .arg(text,
             record.answer == DialogAnswer::Yes ? QStringLiteral("yes") : QStringLiteral("no"));
}

QString widgetRecord(const TSheetComponent& entry, const SecretSettings& secrets) {
    const QString name = Win1250::toWide(entry.Component->Name());
    // The property a binding to a secret setting loads.
    QByteArray secretProperty;
    // When the widget's binding names a node and attribute that SecretSettings marks secret, the
    // bound property's name is kept so that this property alone is masked below.
    if (const Variant binding = entry.Node.attribute(QLatin1String(SheetGrammar::BindingAttribute));
        !binding.isNull()) {
        const XMLPathParts path = SplitXMLPath(binding.toText());
        if (secrets.isSecret(Win1250::toWide(path.NodeName), Win1250::toWide(path.AttributeName)))
            secretProperty = path.PropertyName;
    }
    QStringList fields{
        QStringLiteral("widget:"), QString::fromLatin1(entry.Component->metaObject()->className()),
        name.isEmpty() ? QStringLiteral("-") : escaped(name), escaped(elementPath(entry.Node))};
    // Properties come in this fixed order and only those the component publishes, so two runs of
    // the same sheet print the same fields in the same order.
    for (const char* property : {"Caption", "Text", "ItemIndex", "Value", "Enabled", "Visible"}) {
        if (!IsPublishedProp(entry.Component, property))
            continue;
        const QString value = secretProperty == property
                                  ? SecretSettings::Mask
                                  : GetPropValue(entry.Component, property, true).toWideText();
        fields.append(QString::fromLatin1(property) + u'=' + propertyValue(value));
    }
    return fields.join(u' ');
}

QString changeRecord(const SettingChange& change, const SecretSettings& secrets) {
    const auto value = [&](const std::optional<QString>& v) {
        // An absent value prints "(none)"; a present one goes through secrets.shown before
        // quoting, so the before and the after of a secret setting are both shown masked.
        return v ? propertyValue(secrets.shown(change.setting, *v)) : QStringLiteral("(none)");
    };
    return QStringLiteral("change: %1 %2 -> %3")
        .arg(escaped(change.setting), value(change.before), value(change.after));
}

bool isFailure(const DiagnosticLog::Record& record) {
    // A colour entry counts only when its low 24 bits equal SheetLogColours::Red, so an entry in
    // another colour or a communication entry never fails the check.
    return record.kind == DiagnosticLog::Kind::Error ||
           (record.kind == DiagnosticLog::Kind::Colour &&
            (record.colour & 0xFFFFFF) == SheetLogColours::Red);
}

} // namespace CheckRecords
