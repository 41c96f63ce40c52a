#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

class IXMLNode;
class SecretSettings;
struct SettingChange;
struct SheetContext;

// A device setting to be given a value from outside the sheet, as automation names
// it: NODE.attribute=VALUE, NODE an element below the configuration's root as
// bindings name it, or a deeper one as compare names it (COM1/MAP[2].reg).
struct SettingRequest {
    QString setting;
    QString value;
};

// "NODE.attribute=VALUE", split at the first "=". Raises Error for a text without
// "=", with an empty setting name, with a name that is not NODE.attribute, or with a
// control character (a line end, a tab) in the value. The message names the setting
// (of a text it cannot read, what stands before the first "=", ":" or blank), never
// the value, which may be a secret.
SettingRequest ParseSettingRequest(const QString& text);

// The requests of a settings file: UTF-8, one NODE.attribute=VALUE per line, blank
// lines and lines starting with "#" left out, space around the name and the value
// trimmed. Raises Error "Soubor FILE nelze přečíst: CAUSE" when it cannot be read
// (not a regular file, larger than 4 MiB), "FILE:LINE: ..." for a line that is no
// request, as ParseSettingRequest says it.
QList<SettingRequest> ReadSettingsFile(const QString& file);
// The same for a settings file's bytes; `file` names it in the messages.
QList<SettingRequest> ParseSettingsText(const QByteArray& text, const QString& file);

// Gives the setting its value. A registered widget that binds the setting takes it
// as an operator's edit would: its bound property is set with the conversion that
// loading uses, and its change event fires (a combo box as if its entry was chosen
// from the list). Without such a widget the value goes into the device document
// directly. Raises Error naming the setting when the configuration the device sent
// (`receivedRoot`) lacks the element or the attribute, when the widget that binds it
// is disabled (nothing is changed then), or when the widget refuses the value: "Set"
// would not write exactly that text (the widget may hold what it made of it), or
// when the value is the mask a file for support shows instead of a secret.
void SetDeviceSetting(const SheetContext& context, const IXMLNode& receivedRoot,
                      const SettingRequest& request);

// Raises Error naming the first setting whose new value holds a character the
// device's code page (Windows-1250) lacks (RequireSendableValue), or is the mask a file
// for support shows instead of a secret: the refusal "Set" would give, told before it.
void RequireSendableValues(const std::vector<SettingChange>& changes,
                           const SecretSettings& secrets);
// Raises Error naming the first setting whose new value is the mask a file for
// support shows instead of a secret: the real value is not in that file.
void RequireNoMasks(const std::vector<SettingChange>& changes);

// Raises Error naming the first setting of the configuration `root` that "Set" would
// not send back as it stands there: its value holds a control character such as a line
// end (the device would read a space). A character the code page lacks goes back as the
// device wrote it (DocumentText). Settings the caller gives values (`requests`) are left
// out: their new values are what goes.
void RequireValuesKeptAsSent(const IXMLNode& root, const QList<SettingRequest>& requests);

// After every request has been given: raises Error naming the first requested
// setting that "Set" would not send as asked, whatever the order the requests came
// in (a later one's rule may have disabled a widget, or changed its value).
// `changes`: what "Set" would send differently from the device's configuration
// `receivedRoot`. A setting the device already holds as asked is satisfied.
void RequireRequestedSettings(const QList<SettingRequest>& requests,
                              const std::vector<SettingChange>& changes,
                              const IXMLNode& receivedRoot, const SecretSettings& secrets);
