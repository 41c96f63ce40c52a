/*
 * Converts between Windows-1250 and UTF-16, one UTF-16 unit per byte. Decoding reads the upper
 * half from a fixed table, and encoding inverts that table once, on first use, into a lookup over
 * every UTF-16 unit. fromWide writes '?' for each character without a byte.
 */
#include "platform/Win1250.h"

#include <array>

namespace {

// Wide characters for the bytes 0x80..0xFF; below 0x80 the code page is ASCII.
constexpr std::array<char16_t, 128> kUpperHalf = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Reverse map, built once: wide character -> byte, for the characters of the upper half.
struct ReverseTable {
    // Indexed by the UTF-16 unit itself, so a lookup is one array access for any unit from 0x0000
    // to 0xFFFF.
    std::array<unsigned char, 0x10000> byteFor{};
    // Tells a unit with a byte from byteFor's default zero; ASCII is never marked here because
    // fromUnicode answers it before looking.
    std::array<bool, 0x10000> present{};
    ReverseTable() {
        for (int i = 0; i < 128; ++i) {
            byteFor[kUpperHalf[i]] = static_cast<unsigned char>(0x80 + i);
            present[kUpperHalf[i]] = true;
        }
    }
};

const ReverseTable& reverseTable() {
    // A function-local static: built on the first encoding and only once, even when several
    // threads arrive together.
    static const ReverseTable table;
    return table;
}

} // namespace

namespace Win1250 {

char16_t toUnicode(unsigned char byte) {
    // For example, the byte 0x8A gives kUpperHalf[0x0A], which is U+0160.
    return byte < 0x80 ? char16_t(byte) : kUpperHalf[byte - 0x80];
}

bool fromUnicode(char16_t ch, unsigned char& byte) {
    if (ch < 0x80) {
        byte = static_cast<unsigned char>(ch);
        return true;
    }
    const ReverseTable& table = reverseTable();
    // A unit outside the table, such as U+0416, is not present and gets no byte.
    if (!table.present[ch])
        return false;
    byte = table.byteFor[ch];
    return true;
}

QString toWide(QByteArrayView bytes) {
    // Each byte yields exactly one UTF-16 unit, so the string is sized up front and filled in
    // place.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i)
        out[i] = QChar(toUnicode(static_cast<unsigned char>(bytes[i])));
    return text;
}

QByteArray fromWide(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        unsigned char byte;
        if (fromUnicode(ch, byte)) {
            bytes.append(static_cast<char>(byte));
            continue;
        }
        // A high surrogate followed by its low half is skipped as a pair, so a character outside
        // the BMP yields one '?', not two; a lone surrogate yields its own '?'.
        bytes.append('?');
        if (QChar::isHighSurrogate(ch) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
    }
    return bytes;
}

} // namespace Win1250
