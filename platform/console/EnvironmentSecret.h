#pragma once

#include <QString>
#include <optional>

// A secret the program was started with in its environment (a password). Taken out,
// it is gone for the programs started later and, where the system shows a process's
// starting environment to others (/proc/PID/environ), from there too: unsetting alone
// leaves the text in the memory the system shows. Call before any thread starts.
namespace EnvironmentSecret {

// The variable's value, taken out of the environment; none when it is not set.
std::optional<QString> take(const char* name);

} // namespace EnvironmentSecret
