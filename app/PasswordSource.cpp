#include "app/PasswordSource.h"

#include "platform/Error.h"

#include <QFile>
#include <QFileInfo>

namespace PasswordSource {

QString fromFile(const QString& fileName) {
    const QFileInfo info(fileName);
    if (info.exists() && (info.permissions() & (QFile::ReadGroup | QFile::ReadOther)))
        throw Error(QStringLiteral("The password file %1 can be read by other users; make it "
                                   "readable by its owner only (chmod 600 %1)")
                        .arg(fileName));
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
