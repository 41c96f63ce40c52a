#pragma once

#include "app/run/StartOptions.h"

// konfidor --scan RANGE: finds the converters on a range of addresses and lists
// them as a table, or as one JSON object a line with --json (address, port, found,
// type, version, serial, error). Lists every address that accepted a connection on
// the port; one that answered without the password prompt is no converter. With a
// password (--password-file, KONFIDOR_PASSWORD) each converter's identity is read
// too. Needs no display; progress goes to standard error when that is a terminal.
namespace ScanMode {

// A command line or an address range the scan cannot use: nothing was scanned.
constexpr int Usage = 3;

int run(const StartOptions& options);

} // namespace ScanMode
