#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Every text that crosses the wire to a converter, in both directions, and the form in
// which a received configuration is kept. Nothing outside the conversation core (and
// the device simulator, which plays the other side) writes these bytes itself.
namespace WireText {

// The device's lines end with CR LF; the client's messages with a single CR.
inline constexpr QByteArrayView LineEnd = "\r\n";
inline constexpr QByteArrayView MessageEnd = "\r";

// The configuration block: from "<XML>" through the first "</XML>". The device may
// put its own declaration, from "<?xml" through the first "?>", in front of it.
inline constexpr QByteArrayView BlockStart = "<XML>";
inline constexpr QByteArrayView BlockEnd = "</XML>";
inline constexpr QByteArrayView DeclarationStart = "<?xml";
inline constexpr QByteArrayView DeclarationEnd = "?>";

// The declaration the client writes in front of a configuration it keeps (45 bytes),
// so that the kept text reads as what it is: Windows-1250.
inline constexpr QByteArrayView StoredDeclaration =
    "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";

// The markers of the device's lines, found anywhere in a line.
inline constexpr QByteArrayView PasswordPromptMarker = "S*****";
inline constexpr QByteArrayView LoggedInMarker = "S >";
inline constexpr QByteArrayView WrongPasswordMarker = "E >";
inline constexpr QByteArrayView ReconfiguredMarker = "<!--Prevodnik prenastaven-->";
inline constexpr QByteArrayView PartlyAppliedMarker =
    "<!--Vsechna prenastaveni nebyla provedena-->";

// The password prompt as converters send it, a line of its own: the marker alone or
// after the Czech request for the password.
inline constexpr QByteArrayView ConverterPrompts[] = {"S*****\r\n",
                                                      "Zadejte heslo: S*****\r\n"};

// What the client sends: the configuration request, and the keep-alive that also
// acknowledges each configuration loaded.
inline constexpr QByteArrayView ConfigurationRequest = "<XML/>\r";
inline constexpr QByteArrayView KeepAlive = "?\r";

// The answer to the password prompt: "S", the password, CR.
inline QByteArray loginLine(QByteArrayView password) {
    return QByteArray("S").append(password).append(MessageEnd);
}

// A configuration document the client sends ("Set"): its text as given, CR.
inline QByteArray documentLine(QByteArrayView document) {
    return document.toByteArray().append(MessageEnd);
}

// A configuration as the client keeps it: its declaration, then the block.
inline QByteArray stored(QByteArrayView block) {
    return StoredDeclaration.toByteArray().append(block);
}

} // namespace WireText
