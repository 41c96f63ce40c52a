#include "platform/QuotedText.h"

namespace {

// The characters that change the direction of the text around them: the marks,
// the embeddings and overrides, and the isolates.
bool isBidiControl(char32_t c) {
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069);
}

} // namespace

namespace QuotedText {

QString codePoint(char32_t character) {
    return QStringLiteral("U+%1").arg(
        QString::number(character, 16).toUpper().rightJustified(4, u'0'));
}

QString shown(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (isBidiControl(c.unicode()))
            out += u'<' + codePoint(c.unicode()) + u'>';
        else
            out += c;
    }
    return out;
}

QString quoted(const QString& text) {
    return u'"' + shown(text) + u'"';
}

QString character(char32_t character) {
    const bool invisible = character < 0x20 || (character >= 0x7F && character < 0xA0) ||
                           isBidiControl(character) || (character >= 0xD800 && character < 0xE000);
    if (invisible)
        return codePoint(character);
    return QString::fromUcs4(&character, 1) + QStringLiteral(" (") + codePoint(character) + u')';
}

} // namespace QuotedText
