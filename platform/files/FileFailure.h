#pragma once

#include <QString>

// The operating system's own words for the last failed file call (errno, or
// GetLastError() on Windows), never "Unknown error": no error at all names the
// call that failed instead.
QString lastFileFailure(const char* call);
