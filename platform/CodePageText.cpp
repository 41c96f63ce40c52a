/*
 * Finds the first character of a text that has no Windows-1250 byte, and words the refusal that
 * names where it is, hiding the character itself for secret text.
 */
#include "platform/CodePageText.h"

#include "platform/QuotedText.h"
#include "platform/Win1250.h"

namespace CodePageText {

std::optional<char32_t> firstWithoutByte(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        unsigned char byte = 0;
        // A whole surrogate pair is returned as one code point at once, without a byte lookup.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            return QChar::surrogateToUcs4(c, text[i + 1]);
        if (!Win1250::fromUnicode(c.unicode(), byte))
            return c.unicode();
    }
    return std::nullopt;
}

QString refusal(const QString& place, char32_t character, bool secret) {
    // With `secret` a fixed phrase stands in place of the quoted character.
    return QStringLiteral("%1 obsahuje znak %2, který zařízení nepřijme (kódování "
                          "Windows-1250 jej nemá).")
        .arg(place, secret ? QStringLiteral("mimo kódování") : QuotedText::character(character));
}

} // namespace CodePageText
