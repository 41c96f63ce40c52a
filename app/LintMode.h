#pragma once

#include "app/run/StartOptions.h"

// konfidor --lint: checks each sheet file against the builder's rules, optionally
// with device configurations for the bindings, and prints every finding sorted by
// file and position, as FILE:LINE:COLUMN: error|warning|note: TEXT lines or as one
// JSON array. Notes never change the status. Needs no display and never connects.
// The sheet classes must be registered.
namespace LintMode {

// Usage: a command line the linter cannot use, told apart from a sheet with warnings.
enum Status { Clean = 0, WarningsOnly = 1, Errors = 2, Usage = 3 };

int run(const StartOptions& options);

} // namespace LintMode
