#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Text bound for a device, which reads the code page (Windows-1250): a character the
// code page lacks would reach it as "?". Everything that refuses such a character
// finds and names it here.
namespace CodePageText {

// The first character of `text` the code page lacks (a surrogate pair counts as one);
// none when every one has a byte.
std::optional<char32_t> firstWithoutByte(QStringView text);

// "PLACE obsahuje znak Ж (U+0416), který zařízení nepřijme (kódování Windows-1250 jej
// nemá).", as every refusal of such a character words it. A secret's character is
// part of the secret: it is named "mimo kódování".
QString refusal(const QString& place, char32_t character, bool secret);

} // namespace CodePageText
