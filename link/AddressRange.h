#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

// The IPv4 addresses a scan tries, from what a network team writes: a CIDR block
// ("10.0.0.0/24", every address of it), a span ("10.0.0.10-10.0.0.60", or
// "10.0.0.10-60" within the last byte), a single address, or a list of these
// separated by commas or blanks. Each byte is decimal, leading zeros included
// ("10.0.0.010" is 10.0.0.10). Names are not resolved: a scan never asks DNS.
namespace AddressRange {

// A scan tries at most this many addresses.
inline constexpr quint64 MaxAddresses = 65536;

// In the order written, each address once. Raises Error "Invalid range: PART
// (...)" for a part it cannot read, and "The range holds N addresses; a scan takes
// at most 65536" beyond the bound, before making the list.
std::vector<quint32> parse(const QString& text);

// Four bytes in decimal ("010" is ten, never octal eight); nothing for other forms.
std::optional<quint32> dottedDecimal(const QString& text);

// True for a host that names an address, not a name: its last dot-separated label
// begins with a digit (no top-level domain does), or it is one number ("2130706433",
// "0x7f000001"). The C library would read such text in its own ways (octal bytes,
// "0x7f.0.0.8" and "10.1" for 127.0.0.8 and 10.0.0.1); the caller reads it as
// dotted decimal or refuses it.
bool looksNumeric(const QString& text);

QString text(quint32 address);

} // namespace AddressRange
