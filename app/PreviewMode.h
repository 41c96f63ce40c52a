#pragma once

#include "app/run/StartOptions.h"

// konfidor --preview SHEET [--device DEVICE]: the sheet built as the offline mode
// builds it, again on every save of either file, with the linter's findings beside
// it and "Set" showing what it would send. Never connects to any device. Each build
// prints its findings (FILE:LINE:COLUMN: error|warning: TEXT) and one line
// "preview: built N widgets, E errors, W warnings" on standard output, for an
// editor's terminal or task runner. Ends when the findings window closes.
namespace PreviewMode {

// A command line the preview cannot use, or a preview that could not start.
constexpr int Usage = 3;

int run(const StartOptions& options);

} // namespace PreviewMode
