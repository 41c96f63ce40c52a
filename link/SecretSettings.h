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
// A setting is secret when
// - its attribute name, split into words (at anything that is not a letter or a
//   digit, between a small and a capital letter, and between letters and digits),
//   has a word that is one of the listed names, letter case ignored: "community",
//   "snmp_community", "wpaPsk", "WPA2PSK", "adminPassword", "apiKey"; not
//   "keepalive", "monkey" or "passwd";
// - or the operator named it in KONFIDOR_SECRETS: names separated by commas or
//   blanks, each a word as above ("passwd", "pin") or one setting
//   ("SNMP.rwname");
// - or the sheet marks its binding secret (XMLsecret="True").
class SecretSettings {
public:
    // What a masked value shows instead of the secret.
    static const QString Mask;
    // The environment variable the operator adds names with.
    static constexpr char OperatorVariable[] = "KONFIDOR_SECRETS";

    // The listed names alone.
    SecretSettings();
    // The listed names and the operator's, from KONFIDOR_SECRETS.
    static SecretSettings standard();
    // The listed names alone, for whoever has no other rule at hand.
    static const SecretSettings& listed();

    // `names` as KONFIDOR_SECRETS gives them.
    void addNames(const QString& names);
    // One setting: the attribute of elements of that name.
    void markSetting(const QString& element, const QString& attribute);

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
    // value of every secret attribute replaced by the mask. Text outside tags stays.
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
            TagName,
            InTag,
            AttributeName,
            AfterName,
            AfterEquals,
            Value,
            SecretValue,
            Other
        };

    private:
        const SecretSettings* secrets_;
        State state_ = State::Text;
        QString element_;
        QString attribute_;
        char quote_ = 0;
    };

private:
    QSet<QString> words_;                        // lower case
    QSet<std::pair<QString, QString>> settings_; // element and attribute, lower case
};
