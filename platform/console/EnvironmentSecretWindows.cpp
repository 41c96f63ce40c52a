#include "platform/console/EnvironmentSecret.h"

#include <QtGlobal>

namespace EnvironmentSecret {

// Windows keeps one environment block, which unsetting changes for everyone who reads it.
std::optional<QString> take(const char* name) {
    if (!qEnvironmentVariableIsSet(name))
        return std::nullopt;
    const QString value = qEnvironmentVariable(name);
    qunsetenv(name);
    return value;
}

} // namespace EnvironmentSecret
