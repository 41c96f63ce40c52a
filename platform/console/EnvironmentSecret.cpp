#include "platform/console/EnvironmentSecret.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Where the environment the process started with lies in its memory: what
// /proc/PID/environ shows. Fields 50 and 51 of /proc/self/stat; none where the system
// does not say.
struct Range {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
};

Range startingEnvironment() {
    const int file = ::open("/proc/self/stat", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return {};
    QByteArray stat;
    char buffer[1024];
    ssize_t got = 0;
    // A few hundred bytes; the bound keeps a strange file from growing without end.
    while (stat.size() < 64 * 1024 && (got = ::read(file, buffer, sizeof buffer)) > 0)
        stat.append(buffer, got);
    ::close(file);
    // The program's name stands in parentheses and may hold blanks: count after it.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    constexpr int FirstField = 3; // the state, right after the name
    constexpr int EnvStart = 50;
    constexpr int EnvEnd = 51;
    if (fields.size() <= EnvEnd - FirstField)
        return {};
    bool startRead = false;
    bool endRead = false;
    const Range range{fields[EnvStart - FirstField].toULongLong(&startRead),
                      fields[EnvEnd - FirstField].trimmed().toULongLong(&endRead)};
    return startRead && endRead && range.start < range.end ? range : Range{};
}

} // namespace

namespace EnvironmentSecret {

std::optional<QString> take(const char* name) {
    char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    const QString taken = QString::fromLocal8Bit(value);
    // Every "NAME=value" of the starting block, the first (what getenv found) and any
    // further one a parent put there: each would stay readable otherwise.
    const Range range = startingEnvironment();
    const std::size_t nameLength = std::strlen(name);
    std::vector<char*> starting;
    for (char** entry = environ; *entry; ++entry) {
        if (std::strncmp(*entry, name, nameLength) != 0 || (*entry)[nameLength] != '=')
            continue;
        const std::size_t length = std::strlen(*entry);
        const auto at = reinterpret_cast<std::uintptr_t>(*entry);
        if (at >= range.start && at + length <= range.end)
            starting.push_back(*entry);
    }
    ::unsetenv(name);
    // Only the starting block: a variable set later lives in memory the environment
    // functions own (or, from putenv, in the caller's), which nobody else sees.
    for (char* entry : starting)
        std::memset(entry, 0, std::strlen(entry));
    return taken;
}

} // namespace EnvironmentSecret
