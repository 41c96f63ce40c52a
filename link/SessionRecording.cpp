/*
 * Writes a device session as one compact JSON object per line, flushing each line, and masks
 * secrets before anything reaches the file. begin opens the file and writes the header once;
 * connected restarts the clock that gives each later line its "t"; received and sent append data
 * lines. Any open, write or flush failure goes through stop, which reports the failure and turns
 * every later write into nothing.
 */
#include "link/SessionRecording.h"

#include "link/protocol/WireText.h"
#include "platform/Win1250.h"
#include "platform/files/AppendFile.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>

// incoming_ is built from secrets_, so secrets_ must stay declared before it.
SessionRecording::SessionRecording(const QString& file, Report report,
                                   const SecretSettings* secrets)
    : fileName_(file), report_(std::move(report)),
      secrets_(secrets ? *secrets : SecretSettings::listed()), incoming_(secrets_) {}

void SessionRecording::begin(const QString& address, quint16 port) {
    if (begun_)
        return;
    begun_ = true;
    // If the file cannot be opened, stop reports it, and later writes return early because the
    // file is not open.
    if (const QString cause = AppendFile::open(file_, fileName_, AppendFile::Start::Empty);
        !cause.isEmpty()) {
        stop(cause);
        return;
    }
    write({{QStringLiteral("konfidor"), QStringLiteral(KONFIDOR_VERSION)},
           {QStringLiteral("address"), address},
           {QStringLiteral("port"), port},
           {QStringLiteral("start"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)}});
}

void SessionRecording::connected() {
    sinceConnect_.start();
    // A fresh Stream is used, so a tag cut off when the last connection ended does not carry into
    // masking the new connection's bytes.
    incoming_ = SecretSettings::Stream(secrets_);
    write({{QStringLiteral("event"), QStringLiteral("connect")}});
}

void SessionRecording::received(const QByteArray& bytes) {
    write({{QStringLiteral("dir"), QStringLiteral("in")},
           {QStringLiteral("data"), QString::fromLatin1(incoming_.mask(bytes).toBase64())}});
}

void SessionRecording::sent(const QByteArray& bytes) {
    // A sent message arrives whole, so it is masked in one go rather than through the stream.
    write({{QStringLiteral("dir"), QStringLiteral("out")},
           {QStringLiteral("data"), QString::fromLatin1(secrets_.maskedXml(bytes).toBase64())}});
}

void SessionRecording::disconnected(bool byClient) {
    write({{QStringLiteral("event"), QStringLiteral("disconnect")},
           {QStringLiteral("by"), byClient ? QStringLiteral("client") : QStringLiteral("device")}});
}

void SessionRecording::failed(int errorCode) {
    write(
        {{QStringLiteral("event"), QStringLiteral("error")}, {QStringLiteral("code"), errorCode}});
}

QByteArray SessionRecording::masked(const QByteArray& bytes, const QByteArray& password) {
    // Only bytes equal to the whole login line are replaced. With MaskLength 8, any password,
    // whether 3 or 30 characters long, is written as eight stars.
    if (bytes != WireText::loginLine(password))
        return bytes;
    // Always as long, so that the recording does not tell the password's length either.
    return WireText::loginLine(QByteArray(MaskLength, '*'));
}

void SessionRecording::write(QJsonObject object) {
    if (broken_ || !file_.isOpen())
        return;
    // Only the header lacks "t". Lines written before the first connect get 0.
    if (!object.contains(QStringLiteral("konfidor")))
        object.insert(QStringLiteral("t"), sinceConnect_.isValid() ? sinceConnect_.elapsed() : 0);
    const QByteArray line = QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
    // A short write counts as a failure, the same as a failed flush.
    if (file_.write(line) != line.size() || !file_.flush())
        stop(file_.errorString());
}

void SessionRecording::stop(const QString& cause) {
    broken_ = true;
    if (report_)
        report_(Win1250::fromWide(
            QStringLiteral("Nelze zapisovat zaznam komunikace do %1: %2").arg(fileName_, cause)));
}
