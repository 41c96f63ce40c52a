#pragma once

#include "app/run/StartOptions.h"

// konfidor --check --targets FILE: the check mode for many converters at once. Each
// converter of the file is one run of the program itself (--check --json), at most
// --parallel at a time, each with a deadline, so that every check of a single run
// holds for each (its identity before anything is sent, its lock, the settings read
// back after the new login) and no run shares anything with another. Prints one line
// a converter as it finishes (with --json its report, with the key "target" added),
// then a summary; progress goes to standard error when that is a terminal. The exit
// status is 0 when every converter passed, 2 when any failed.
namespace BatchMode {

// A command line or a targets file the batch cannot use: nothing was run.
constexpr int Usage = 3;
constexpr int SomeFailed = 2;

int run(const StartOptions& options);

// --check --batch-worker: the batch's worker. Reads one JSON array of a check mode's
// arguments a line from standard input and runs each (the password its own
// environment gave it), printing each run's report as its line, until the input ends.
int work(const StartOptions& worker);

} // namespace BatchMode
