/*
 * Reads a recording of client link sessions, one JSON object per line, into connections made of
 * timed steps. The first line must be a header object holding "konfidor". Each later line is
 * either an event (connect, disconnect, error) or base64 bytes with a direction. Reader remembers
 * the current connection and whether its login line has passed, so steps attach to the latest
 * "connect" and each connection's first client bytes are classed as the login. Any fault throws
 * Error with "file:line:", except a cut-off last line, which is noted and ends the reading.
 */
#include "tools/devsim/RecordedSession.h"

#include "platform/Error.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using Step = RecordedSession::Step;

class Reader {
public:
    Reader(const QString& fileName, RecordedSession& session)
        : fileName_(fileName), session_(session) {}

    [[noreturn]] void fail(int line, const QString& what) const {
        throw Error(QStringLiteral("%1:%2: %3").arg(fileName_).arg(line).arg(what));
    }

    void header(const QJsonObject& object, int line) const {
        if (!object.contains(QStringLiteral("konfidor")))
            fail(line, QStringLiteral("not a recording: the first line is no recording header"));
    }

    // "t" must be a number from 0 to LongestMs, and the cast truncates it: 1500.7 becomes 1500 ms.
    // The step starts as DeviceSends ("in") and becomes ClientSends for "out".
    void entry(const QJsonObject& object, int line) {
        const QJsonValue t = object.value(QStringLiteral("t"));
        // A time beyond any session (a thousand years) has no millisecond count.
        constexpr double LongestMs = 1000.0 * 365 * 24 * 3600 * 1000;
        if (!t.isDouble() || !(t.toDouble() >= 0 && t.toDouble() <= LongestMs))
            fail(line, QStringLiteral("no time (\"t\") in milliseconds"));
        Step step{Step::Kind::DeviceSends, static_cast<qint64>(t.toDouble()), {}, {}, line};
        if (object.contains(QStringLiteral("event"))) {
            event(object, step);
            return;
        }
        const QString dir = object.value(QStringLiteral("dir")).toString();
        if (dir != QLatin1String("in") && dir != QLatin1String("out"))
            fail(line, QStringLiteral("neither bytes (\"dir\": \"in\" or \"out\") nor an event"));
        const auto decoded = QByteArray::fromBase64Encoding(
            object.value(QStringLiteral("data")).toString().toLatin1(),
            QByteArray::AbortOnBase64DecodingErrors);
        // Without the isString test, a missing or non-string "data" reads as empty text and
        // decodes to nothing without error.
        if (!object.value(QStringLiteral("data")).isString() || !decoded)
            fail(line, QStringLiteral("the data is not base64"));
        step.bytes = *decoded;
        if (!connection_)
            fail(line, QStringLiteral("bytes outside a connection (no \"connect\" before them)"));
        if (dir == QLatin1String("out")) {
            step.kind = Step::Kind::ClientSends;
            // The trailing CR is dropped first because kindOf compares whole messages, so "?\r"
            // becomes "?", a keep-alive once logged in.
            QByteArray message = step.bytes;
            if (message.endsWith('\r'))
                message.chop(1);
            step.message = DeviceWire::kindOf(message, loggedIn_);
            // Any client bytes end the login, so only the first "out" entry of each connection is
            // classed Login.
            loggedIn_ = true;
        }
        connection_->steps.push_back(step);
    }

private:
    // A "disconnect" whose "by" is not "client", including a missing one, counts as closed by the
    // device. An "error" counts as a reset.
    void event(const QJsonObject& object, Step& step) {
        const QString name = object.value(QStringLiteral("event")).toString();
        if (name == QLatin1String("connect")) {
            session_.connections.push_back({{}, step.line});
            connection_ = &session_.connections.back();
            loggedIn_ = false;
            return;
        }
        if (name == QLatin1String("disconnect")) {
            const bool byClient =
                object.value(QStringLiteral("by")).toString() == QLatin1String("client");
            step.kind = byClient ? Step::Kind::ClientCloses : Step::Kind::DeviceCloses;
        } else if (name == QLatin1String("error")) {
            step.kind = Step::Kind::DeviceResets;
        } else {
            fail(step.line, QStringLiteral("an unknown event \"%1\"").arg(name));
        }
        // A failed attempt that never connected ends nothing the device has.
        if (connection_)
            connection_->steps.push_back(step);
        // Every ending event clears the connection, so bytes that follow fail until the next
        // "connect".
        connection_ = nullptr;
    }

    const QString& fileName_;
    RecordedSession& session_;
    // Set by "connect" and cleared by every other event. A step is only taken while it is set.
    RecordedSession::Connection* connection_ = nullptr;
    // False from each "connect" until that connection's first client bytes.
    bool loggedIn_ = false;
};

} // namespace

RecordedSession RecordedSession::read(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    return parse(file.readAll(), fileName);
}

RecordedSession RecordedSession::parse(const QByteArray& text, const QString& fileName) {
    RecordedSession session;
    Reader reader(fileName, session);
    const QList<QByteArray> lines = text.split('\n');
    // A complete file ends with a line end, so its last piece is empty.
    const qsizetype complete = lines.size() - 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        // Blank lines are skipped anywhere except first, where the header must be.
        if (lines[i].trimmed().isEmpty()) {
            if (i == 0)
                reader.fail(line, QStringLiteral("not a recording: the first line is empty"));
            continue;
        }
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(lines[i], &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            // With i > 0, a broken header always fails and is never taken for a cut-off file.
            if (i == complete && i > 0) {
                session.unfinishedNote =
                    QStringLiteral("%1:%2: the last line is unfinished (the recording was cut "
                                   "off); replaying what comes before it")
                        .arg(fileName)
                        .arg(line);
                // Leaves the loop keeping every step read so far.
                break;
            }
            reader.fail(line, QStringLiteral("not a JSON object"));
        }
        if (i == 0)
            reader.header(document.object(), line);
        else
            reader.entry(document.object(), line);
    }
    return session;
}
