#include "app/PasswordSource.h"

#include "platform/Error.h"
#include "platform/files/PrivateFile.h"

#include <QFile>

namespace PasswordSource {

QString fromFile(const QString& fileName) {
    if (const QString open = PrivateFile::openToOthers(fileName); !open.isEmpty())
        throw Error(QStringLiteral("The password file %1 %2").arg(fileName, open));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(
            QStringLiteral("Cannot read the password file %1: %2").arg(fileName, file.errorString()));
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

bool takeFromEnvironment(QString& password) {
    if (!qEnvironmentVariableIsSet(EnvironmentVariable))
        return false;
    password = qEnvironmentVariable(EnvironmentVariable);
    qunsetenv(EnvironmentVariable);
    return true;
}

} // namespace PasswordSource
