#include "platform/xml/SecretSettings.h"

#include "platform/Win1250.h"

#include <QRegularExpression>
#include <QtGlobal>
#include <algorithm>
#include <iterator>
#include <type_traits>

const QString SecretSettings::Mask = QStringLiteral("(skryto)");

namespace {

// Parts of a name that mark a secret wherever they stand in it.
const char* const Contained[] = {"community",  "password", "passwort", "passwd",
                                 "passphrase", "secret",   "heslo"};
// Parts that mark a secret as a word of the name, or at the start or the end of a run
// of letters written together ("wpapsk", "adminpwd", "pskvalue").
const char* const AtEitherEnd[] = {"psk", "pwd"};
// A part that marks a secret as a word of the name, or at the end of a run of letters
// ("apikey", "WEPKEY"); names that start with it mostly describe a key ("keyboard",
// "keymap", "keyindex", "keylen").
const char* const AtEnd[] = {"key"};
// Runs of letters that end in "key" and hold no secret.
const char* const NoKeys[] = {"monkey", "donkey",  "hockey", "jockey",
                              "turkey", "whiskey", "hotkey"};

// Names longer than this are not read to their end; such a name counts as secret.
constexpr qsizetype MaxName = 256;

template <std::size_t N> bool among(const char* const (&list)[N], QStringView word) {
    return std::any_of(std::begin(list), std::end(list),
                       [&](const char* entry) { return word == QLatin1String(entry); });
}

// The words of a name, in lower case: split at anything that is not a letter or a
// digit, between a small and a capital letter, between letters and digits, and
// before the last capital of a run of capitals that a small letter follows
// ("SNMPCommunity": SNMP, Community).
QStringList wordsOf(QStringView name) {
    QStringList words;
    QString word;
    const auto flush = [&] {
        if (!word.isEmpty())
            words.append(std::exchange(word, QString()).toLower());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (!c.isLetterOrNumber()) {
            flush();
            continue;
        }
        if (!word.isEmpty()) {
            const QChar before = name[i - 1];
            const bool capitalsEnd =
                before.isUpper() && c.isUpper() && i + 1 < name.size() && name[i + 1].isLower();
            if (before.isDigit() != c.isDigit() || (before.isLower() && c.isUpper()) || capitalsEnd)
                flush();
        }
        word += c;
    }
    flush();
    return words;
}

// The runs of letters of a lower-case name: split at anything that is not a letter,
// letter case ignored ("WPA2PSK": wpa, psk; "AdminPaSsWoRd": adminpassword).
QStringList runsOf(const QString& lowerName) {
    QStringList runs;
    QString run;
    for (const QChar c : lowerName) {
        if (c.isLetter())
            run += c;
        else if (!run.isEmpty())
            runs.append(std::exchange(run, QString()));
    }
    if (!run.isEmpty())
        runs.append(run);
    return runs;
}

bool secretRun(const QString& run) {
    for (const char* part : AtEitherEnd)
        if (run.startsWith(QLatin1String(part)) || run.endsWith(QLatin1String(part)))
            return true;
    for (const char* part : AtEnd)
        if (run.endsWith(QLatin1String(part)) && !among(NoKeys, run))
            return true;
    return false;
}

// The element and the attribute of a setting's name, as SplitSettingName parts them:
// the attribute follows the first "." after the last "/" and the last "]"; the element
// is the last step of the path without "[n]".
std::pair<QString, QString> partsOf(const QString& setting) {
    const qsizetype dot =
        setting.indexOf(u'.', std::max(setting.lastIndexOf(u'/'), setting.lastIndexOf(u']')) + 1);
    if (dot < 0)
        return {QString(), setting};
    QString element = setting.left(dot).section(u'/', -1);
    if (const qsizetype bracket = element.indexOf(u'['); bracket >= 0)
        element.truncate(bracket);
    return {element, setting.mid(dot + 1)};
}

QChar wide(QChar c) {
    return c;
}
QChar wide(char c) {
    return QChar(Win1250::toUnicode(static_cast<unsigned char>(c)));
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

SecretSettings::SecretSettings() = default;

SecretSettings SecretSettings::standard() {
    SecretSettings secrets;
    secrets.addNames(qEnvironmentVariable(OperatorVariable));
    return secrets;
}

const SecretSettings& SecretSettings::listed() {
    static const SecretSettings names;
    return names;
}

void SecretSettings::addNames(const QString& names) {
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString& name : names.split(separators, Qt::SkipEmptyParts)) {
        const auto [element, attribute] = partsOf(name);
        if (element.isEmpty())
            words_.insert(name.toLower());
        else if (!attribute.isEmpty())
            markSetting(element, attribute);
    }
}

void SecretSettings::markSetting(const QString& element, const QString& attribute) {
    settings_.insert({element.toLower(), attribute.toLower()});
}

bool SecretSettings::isSecretName(QStringView name) const {
    if (name.size() > MaxName)
        return true;
    const QString lower = name.toString().toLower();
    for (const char* part : Contained)
        if (lower.contains(QLatin1String(part)))
            return true;
    if (words_.contains(lower))
        return true;
    const QStringList words = wordsOf(name);
    const QStringList runs = runsOf(lower);
    return std::any_of(words.begin(), words.end(),
                       [this](const QString& word) {
                           return among(AtEitherEnd, word) || among(AtEnd, word) ||
                                  words_.contains(word);
                       }) ||
           std::any_of(runs.begin(), runs.end(), [this](const QString& run) {
               return secretRun(run) || words_.contains(run);
           });
}

bool SecretSettings::isSecret(QStringView element, QStringView attribute) const {
    return settings_.contains({element.toString().toLower(), attribute.toString().toLower()}) ||
           isSecretName(attribute);
}

bool SecretSettings::isSecretSetting(const QString& setting) const {
    const auto [element, attribute] = partsOf(setting);
    return isSecret(element, attribute);
}

std::optional<QString> SecretSettings::shown(const QString& setting,
                                             const std::optional<QString>& value) const {
    if (!value)
        return value;
    return shown(setting, *value);
}

QString SecretSettings::shown(const QString& setting, const QString& value) const {
    return isSecretSetting(setting) ? Mask : value;
}

namespace {

// The scan of SecretSettings::Stream over wide text or Windows-1250 bytes: every
// character is copied, except those of a secret attribute's value and the text of an
// element whose name is secret, which give way to the mask.
template <typename Text>
void scan(const SecretSettings& secrets, SecretSettings::Stream::Position& at, const Text& in,
          Text& out) {
    using State = SecretSettings::Stream::State;
    const auto mask = [] {
        if constexpr (std::is_same_v<Text, QString>)
            return SecretSettings::Mask;
        else
            return Win1250::fromWide(SecretSettings::Mask);
    }();
    const auto grow = [](QString& name, QChar c) {
        if (name.size() <= MaxName)
            name += c;
    };
    // The ">" of a start tag: the element's text follows, unless the tag closed itself.
    const auto tagEnds = [&] {
        at.state =
            !at.slash && secrets.isSecretName(at.element) ? State::SecretTextStart : State::Text;
    };
    out.reserve(out.size() + in.size());
    for (const auto byte : in) {
        const QChar c = wide(byte);
        // Whether the last mark of a tag so far is a "/", for the ">" that ends it.
        if (!isBlank(c) && c != u'>' && at.state >= State::TagName &&
            at.state <= State::AfterEquals)
            at.slash = c == u'/';
        switch (at.state) {
        case State::Text:
            if (c == u'<')
                at.state = State::TagStart;
            break;
        case State::TagStart:
            if (c == u'/' || c == u'!' || c == u'?') {
                at.state = State::Other;
            } else if (c.isLetter() || c == u'_' || c == u':') {
                at.state = State::TagName;
                at.element = c;
                at.slash = false;
            } else {
                at.state = c == u'<' ? State::TagStart : State::Text;
            }
            break;
        case State::TagName:
            if (c == u'>')
                tagEnds();
            else if (isBlank(c) || c == u'/')
                at.state = State::InTag;
            else
                grow(at.element, c);
            break;
        case State::InTag:
        case State::AfterName:
            if (c == u'>') {
                tagEnds();
            } else if (c == u'=' && at.state == State::AfterName) {
                at.state = State::AfterEquals;
            } else if (!isBlank(c) && c != u'/') {
                at.state = State::AttributeName;
                at.attribute = c;
            }
            break;
        case State::AttributeName:
            if (c == u'=')
                at.state = State::AfterEquals;
            else if (isBlank(c))
                at.state = State::AfterName;
            else if (c == u'>')
                tagEnds();
            else
                grow(at.attribute, c);
            break;
        case State::AfterEquals:
            if (c == u'"' || c == u'\'') {
                at.quote = static_cast<char>(c.unicode());
                if (secrets.isSecret(at.element, at.attribute)) {
                    out += byte;
                    out += mask;
                    at.state = State::SecretValue;
                    continue;
                }
                at.state = State::Value;
            } else if (c == u'>') {
                tagEnds();
            } else if (!isBlank(c)) {
                at.state = State::InTag;
            }
            break;
        case State::Value:
            if (c == QLatin1Char(at.quote))
                at.state = State::InTag;
            break;
        case State::SecretValue:
            if (c != QLatin1Char(at.quote))
                continue;
            at.state = State::InTag;
            break;
        case State::SecretTextStart:
        case State::SecretText:
            // Blanks before the text stay (a secret element may hold elements only);
            // the text itself, up to the next tag, gives way to one mask.
            if (c == u'<') {
                at.state = at.state == State::SecretText ? State::SecretTextTag
                                                         : State::SecretTextStartTag;
                continue;
            }
            if (at.state == State::SecretTextStart && isBlank(c))
                break;
            if (at.state == State::SecretTextStart)
                out += mask;
            at.state = State::SecretText;
            continue;
        case State::SecretTextStartTag:
        case State::SecretTextTag:
            // An end tag or an element goes on as it stands; a comment, a CDATA section
            // or a processing instruction is part of the text.
            if (c == u'/' || c.isLetter() || c == u'_' || c == u':') {
                out += static_cast<std::remove_cv_t<decltype(byte)>>(u'<');
                at.state = c == u'/' ? State::Other : State::TagName;
                at.element = c;
                at.slash = false;
                break;
            }
            if (at.state == State::SecretTextStartTag)
                out += mask;
            at.state = State::SecretText;
            continue;
        case State::Other:
            if (c == u'>')
                at.state = State::Text;
            break;
        }
        out += byte;
    }
}

} // namespace

QByteArray SecretSettings::Stream::mask(const QByteArray& piece) {
    QByteArray out;
    scan(*secrets_, position_, piece, out);
    return out;
}

QString SecretSettings::maskedXml(const QString& text) const {
    Stream::Position position;
    QString out;
    scan(*this, position, text, out);
    return out;
}

QByteArray SecretSettings::maskedXml(const QByteArray& text) const {
    return Stream(*this).mask(text);
}
