#pragma once

#include <QString>

// The operating system's own words for the last failed file call (errno), never
// "Unknown error": an errno of 0 names the call that failed instead.
QString lastFileFailure(const char* call);
