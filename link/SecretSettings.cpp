/*
 * Decides which device settings hold secrets and masks their values. A SecretSettings holds two
 * sets, both in lower case: words to match against an attribute's whole name or its split words,
 * and element-attribute pairs that the operator named. Lookups go through isSecret, which
 * isSecretSetting and shown reach after partsOf splits a setting's name. The XML masking is one
 * character-by-character state machine, scan, that runs over either QString or Windows-1250 bytes.
 * Stream keeps that machine's state between pieces, while maskedXml starts each call afresh at
 * plain text.
 */
#include "link/SecretSettings.h"

#include "platform/Win1250.h"

#include <QRegularExpression>
#include <QtGlobal>

const QString SecretSettings::Mask = QStringLiteral("(skryto)");

namespace {

// The constructor loads these words, already in lower case, into words_ of every SecretSettings;
// the operator's words are added on top of them.
const char* const Listed[] = {"community", "psk", "password", "key", "secret"};

// Names longer than this are not read to their end; an attribute's counts as secret.
constexpr qsizetype MaxName = 256;

// The words of a name, in lower case: split at anything that is not a letter or a
// digit, between a small and a capital letter, between letters and digits, and
// before the last capital of a run of capitals that a small letter follows
// ("SNMPCommunity": SNMP, Community).
QStringList wordsOf(QStringView name) {
    QStringList words;
    QString word;
    // Appends the gathered word in lower case and leaves word empty, so a run of separators adds
    // no empty words.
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
            // Traced on "WPA2PSK": the digit after "A" ends "wpa", and the letter after "2" ends
            // "2", which leaves "psk", a listed word. In "SNMPCommunity", at "C" the previous
            // character is a capital and the next is a small letter, so "snmp" ends there.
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

// The element and the attribute of a setting's name: the attribute follows the first
// "." after the last "/", the element is the last step of the path without "[n]".
std::pair<QString, QString> partsOf(const QString& setting) {
    // The dot is searched for only after the last slash, so "COM1/MAP[2].reg" splits at ".reg" and
    // gives the element "MAP". With no slash, lastIndexOf gives -1 and the search starts at 0.
    const qsizetype dot = setting.indexOf(u'.', setting.lastIndexOf(u'/') + 1);
    // With no dot, the whole text is the attribute, and the empty element tells addNames to treat
    // it as a word.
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
// Bytes are widened through Windows-1250 only for the comparisons. scan still copies the original
// byte, so the output keeps the input's encoding.
QChar wide(char c) {
    return QChar(Win1250::toUnicode(static_cast<unsigned char>(c)));
}

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

} // namespace

SecretSettings::SecretSettings() {
    for (const char* word : Listed)
        words_.insert(QString::fromLatin1(word));
}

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
        // A name without a dot becomes a word. A name with an element but nothing after the dot is
        // dropped.
        if (element.isEmpty())
            words_.insert(name.toLower());
        else if (!attribute.isEmpty())
            markSetting(element, attribute);
    }
}

void SecretSettings::markSetting(const QString& element, const QString& attribute) {
    settings_.insert({element.toLower(), attribute.toLower()});
}

bool SecretSettings::isSecret(QStringView element, QStringView attribute) const {
    const QString name = attribute.toString().toLower();
    // The whole lowered name is tried first, so an operator's word such as "rw_name" matches even
    // though splitting would cut it into "rw" and "name". Next come the operator's
    // element-attribute pairs, then each split word.
    if (words_.contains(name) || settings_.contains({element.toString().toLower(), name}))
        return true;
    const QStringList words = wordsOf(attribute);
    return std::any_of(words.begin(), words.end(),
                       [this](const QString& word) { return words_.contains(word); });
}

bool SecretSettings::isSecretSetting(const QString& setting) const {
    const auto [element, attribute] = partsOf(setting);
    return isSecret(element, attribute);
}

std::optional<QString> SecretSettings::shown(const QString& setting,
                                             const std::optional<QString>& value) const {
    // A missing value is returned as it is, not masked.
    if (!value)
        return value;
    return shown(setting, *value);
}

QString SecretSettings::shown(const QString& setting, const QString& value) const {
    return isSecretSetting(setting) ? Mask : value;
}

namespace {

// The scan of SecretSettings::Stream over wide text or Windows-1250 bytes: every
// character is copied, except those of a secret attribute's value, which give way to
// the mask.
template <typename Text>
void scan(const SecretSettings& secrets, SecretSettings::Stream::State& state, QString& element,
          QString& attribute, char& quote, const Text& in, Text& out) {
    using State = SecretSettings::Stream::State;
    // The mask in the same encoding as the text being scanned.
    const auto mask = [] {
        if constexpr (std::is_same_v<Text, QString>)
            return SecretSettings::Mask;
        else
            return Win1250::fromWide(SecretSettings::Mask);
    }();
    // Names are kept only up to MaxName + 1 characters. That one extra character is what lets the
    // AfterEquals check tell an overlong name from one of exactly MaxName characters.
    const auto grow = [](QString& name, QChar c) {
        if (name.size() <= MaxName)
            name += c;
    };
    // Reserves room for the input's length; masking can make the output longer or shorter than
    // that.
    out.reserve(out.size() + in.size());
    for (const auto byte : in) {
        const QChar c = wide(byte);
        switch (state) {
        case State::Text:
            if (c == u'<')
                state = State::TagStart;
            break;
        case State::TagStart:
            // "/", "!" and "?" open a closing tag, a comment or declaration, or a processing
            // instruction. None of these is searched for attributes; each is skipped up to the
            // next ">".
            if (c == u'/' || c == u'!' || c == u'?') {
                state = State::Other;
            } else if (c.isLetter() || c == u'_' || c == u':') {
                state = State::TagName;
                element = c;
            } else {
                // A second "<" may itself start a tag.
                state = c == u'<' ? State::TagStart : State::Text;
            }
            break;
        case State::TagName:
            if (c == u'>')
                state = State::Text;
            else if (isBlank(c) || c == u'/')
                state = State::InTag;
            else
                grow(element, c);
            break;
        case State::InTag:
        // AfterName means an attribute name ended by a blank. Only in that state can a following
        // "=" still belong to the name.
        case State::AfterName:
            if (c == u'>') {
                state = State::Text;
            } else if (c == u'=' && state == State::AfterName) {
                state = State::AfterEquals;
            } else if (!isBlank(c) && c != u'/') {
                state = State::AttributeName;
                attribute = c;
            }
            break;
        case State::AttributeName:
            if (c == u'=')
                state = State::AfterEquals;
            else if (isBlank(c))
                state = State::AfterName;
            else if (c == u'>')
                state = State::Text;
            else
                grow(attribute, c);
            break;
        case State::AfterEquals:
            if (c == u'"' || c == u'\'') {
                quote = static_cast<char>(c.unicode());
                // A name too long to be read to its end may end in a listed word.
                if (attribute.size() > MaxName || secrets.isSecret(element, attribute)) {
                    // The opening quote is written with the mask right after it. The continue then
                    // skips the copy at the loop's end, so the quote is not written twice.
                    out += byte;
                    out += mask;
                    state = State::SecretValue;
                    continue;
                }
                state = State::Value;
            } else if (c == u'>') {
                state = State::Text;
            } else if (!isBlank(c)) {
                state = State::InTag;
            }
            break;
        case State::Value:
            if (c == QLatin1Char(quote))
                state = State::InTag;
            break;
        case State::SecretValue:
            // Every character of a secret value is dropped. The closing quote falls through and is
            // copied, so the mask stands between the original quotes.
            if (c != QLatin1Char(quote))
                continue;
            state = State::InTag;
            break;
        case State::Other:
            if (c == u'>')
                state = State::Text;
            break;
        }
        out += byte;
    }
}

} // namespace

// The state, element, attribute and quote live in the Stream, so a value cut off between two
// pieces goes on being masked in the next piece.
QByteArray SecretSettings::Stream::mask(const QByteArray& piece) {
    QByteArray out;
    scan(*secrets_, state_, element_, attribute_, quote_, piece, out);
    return out;
}

QString SecretSettings::maskedXml(const QString& text) const {
    // Each call starts from plain text, with nothing carried over from an earlier call.
    Stream::State state = Stream::State::Text;
    QString element;
    QString attribute;
    char quote = 0;
    QString out;
    scan(*this, state, element, attribute, quote, text, out);
    return out;
}

QByteArray SecretSettings::maskedXml(const QByteArray& text) const {
    return Stream(*this).mask(text);
}
