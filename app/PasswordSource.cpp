#include "app/PasswordSource.h"

#include "platform/CodePageText.h"
#include "platform/Error.h"
#include "platform/console/EnvironmentSecret.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/PrivateFile.h"

namespace PasswordSource {

QString fromFile(const QString& fileName) {
    // A password is a line; a file far larger, or no file at all, is a mistake. Read
    // first, so that a FIFO or a device is told as what it is, and only a regular
    // file's permissions are judged.
    constexpr qint64 MaxPasswordFileBytes = 64 * 1024;
    QByteArray line = readBoundedRegularFile(fileName, MaxPasswordFileBytes);
    if (const QString open = PrivateFile::openToOthers(fileName); !open.isEmpty())
        throw Error(QStringLiteral("The password file %1 %2").arg(fileName, open));
    line.truncate(line.indexOf('\n') < 0 ? line.size() : line.indexOf('\n') + 1);
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool takeFromEnvironment(QString& password) {
    const std::optional<QString> taken = EnvironmentSecret::take(EnvironmentVariable);
    if (!taken)
        return false;
    password = *taken;
    return true;
}

void requireSendable(const QString& password) {
    if (const auto character = CodePageText::firstWithoutByte(password))
        throw Error(CodePageText::refusal(QStringLiteral("Heslo"), *character, true) +
                    QStringLiteral(" Nic nebylo odesláno."));
}

} // namespace PasswordSource
