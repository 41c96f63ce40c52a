#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>

// Which device settings hold secrets (an SNMP community, a Wi-Fi key, an admin
// password), and what files for other people show of them: the mask instead of the
// value. The support file, the recording, the change records and the reports all
// mask through this one rule.
//
// A name holds a secret when, letter case ignored,
// - it contains "community", "password", "passwort", "passwd", "passphrase",
//   "secret" or "heslo" anywhere: "rwcommunity", "SNMPCOMMUNITY", "AdminPaSsWoRd",
//   "wpa_passphrase", "clientsecret", "hesloAdmin";
// - a word of it is "psk", "pwd" or "key" (split at anything that is not a letter or
//   a digit, between a small and a capital letter, between letters and digits, and
//   before the last capital of a run of capitals that a small letter follows):
//   "wpaPskValue", "api_key", "keyString";
// - or a run of its letters written together (split at anything that is not a
//   letter) starts or ends with "psk" or "pwd", or ends with "key": "wpapsk",
//   "WPA2PSK", "adminpwd", "apikey", "WEPKEY"; not "monkey", "donkey", "hockey",
//   "jockey", "turkey", "whiskey" or "hotkey", nor "keepalive" or "keyboard".
// A setting is secret when its attribute's name is, when the operator named it in
// KONFIDOR_SECRETS (names separated by commas or blanks, each a word that counts as
// the listed ones do ("pin", "token") or one setting ("SNMP.rwname")), or when the
// sheet marks its binding secret (XMLsecret="True"). The text of an element whose
// name is secret (<password>x</password>) is masked as a value is.
// tests/data/secret-names.txt holds examples that the Ansible collection's rule is
// held to as well.
class SecretSettings {
public:
    // What a masked value shows instead of the secret.
    static const QString Mask;
    // The environment variable the operator adds names with.
    static constexpr char OperatorVariable[] = "KONFIDOR_SECRETS";

    // The rule of names alone.
    SecretSettings();
    // The rule and the operator's names, from KONFIDOR_SECRETS.
    static SecretSettings standard();
    // The rule alone, for whoever has no other at hand.
    static const SecretSettings& listed();

    // `names` as KONFIDOR_SECRETS gives them.
    void addNames(const QString& names);
    // One setting: the attribute of elements of that name.
    void markSetting(const QString& element, const QString& attribute);

    // Whether an attribute's or an element's name holds a secret by the rule above.
    bool isSecretName(QStringView name) const;
    // `element`: the name of the element that holds the attribute.
    bool isSecret(QStringView element, QStringView attribute) const;
    // A setting named as the change records name it: NODE.attribute, or a deeper
    // path (COM1/MAP[2].reg, whose element is MAP).
    bool isSecretSetting(const QString& setting) const;
    // What a file for other people shows of a setting's value: the value, or the
    // mask when the setting is secret (a missing value stays missing).
    std::optional<QString> shown(const QString& setting, const std::optional<QString>& value) const;
    QString shown(const QString& setting, const QString& value) const;

    // XML text (a configuration, a document sent, a log entry holding one) with the
    // value of every secret attribute, and the text of every element whose name is
    // secret, replaced by the mask. Other text stays.
    QString maskedXml(const QString& text) const;
    // The same for Windows-1250 bytes.
    QByteArray maskedXml(const QByteArray& text) const;

    // Whether a value is the mask: it must never reach a device.
    static bool isMask(const QString& value) { return value == Mask; }

    // Masks XML that comes in pieces (the bytes of a connection as they are read):
    // a tag or a value that a piece cuts off goes on in the next one.
    class Stream {
    public:
        explicit Stream(const SecretSettings& secrets) : secrets_(&secrets) {}
        QByteArray mask(const QByteArray& piece);

        // Where the scan stands; internal to the masking.
        enum class State {
            Text,
            TagStart,
            TagName, // from here to AfterEquals: inside a start tag
            InTag,
            AttributeName,
            AfterName,
            AfterEquals,
            Value,
            SecretValue,
            SecretTextStart, // the text of a secret element, nothing masked yet
            SecretText,
            SecretTextStartTag, // a "<" there
            SecretTextTag,
            Other
        };
        struct Position {
            State state = State::Text;
            QString element;
            QString attribute;
            char quote = 0;
            bool slash = false; // the start tag's last mark so far is "/"
        };

    private:
        const SecretSettings* secrets_;
        Position position_;
    };

private:
    QSet<QString> words_;                        // the operator's, lower case
    QSet<std::pair<QString, QString>> settings_; // element and attribute, lower case
};
