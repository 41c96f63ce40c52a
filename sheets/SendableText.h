#pragma once

#include <QString>

class IXMLNode;
class SecretSettings;

// What may go to a device as text. The device reads Windows-1250: a character the
// code page lacks would reach it as "?", and the device would hold, and the history
// record, what nobody asked for. Every document "Set" sends passes this one check
// before anything is sent, whichever way it came (a sheet's "Set;", the settings
// editor's "Uložit", --set, --restore).

// Raises Error "Nastavení S: hodnota "V" obsahuje znak C (U+XXXX), který zařízení
// nepřijme (kódování Windows-1250 jej nemá). Nic nebylo odesláno." when `value` holds
// a character the code page lacks. A secret setting's message names neither its value
// nor the character.
void RequireSendableValue(const QString& setting, const QString& value,
                          const SecretSettings& secrets);

// Raises Error, naming the place and the character, when a text of the document
// `root` that the writer cannot write for the device holds a character the code page
// lacks: an element's or an attribute's name, a CDATA section, a comment, an
// instruction, or a value or an element's text that the configuration the device
// sent (`receivedRoot`) does not hold so in the same place. What the device sent and
// goes back unchanged is written as a numeric character reference, as the device
// wrote it (DeviceXml), and passes.
void RequireSendableDocument(const IXMLNode& root, const IXMLNode& receivedRoot,
                             const SecretSettings& secrets);
