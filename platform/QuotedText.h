#pragma once

#include <QString>

// How a message quotes text that came from outside (a device, a file, the operator):
// every bidirectional formatting character (U+202E and its kin) is written as its
// code point, so that a value cannot reorder the rest of the message around it when
// it is shown, logged or handed to automation. Nothing else is changed.
namespace QuotedText {

// "U+000A", as a message names a character.
QString codePoint(char32_t character);

// `text` with each bidi control as "<U+202E>".
QString shown(const QString& text);

// `text` between double quotes, as shown() writes it.
QString quoted(const QString& text);

// A character as a message names it: the character and its code point,
// "Ж (U+0416)"; a bidi or other control character by its code point alone.
QString character(char32_t character);

} // namespace QuotedText
