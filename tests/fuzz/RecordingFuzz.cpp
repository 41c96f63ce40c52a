// A recording read back for a replay: any bytes either give a session or raise an
// error that names the file and line; what it gives holds together.
#include "FuzzTargets.h"

#include "platform/Error.h"
#include "tools/devsim/RecordedSession.h"

namespace FuzzTargets {

void recording(const QByteArray& bytes) {
    try {
        const RecordedSession session = RecordedSession::parse(bytes, QStringLiteral("f.jsonl"));
        for (const RecordedSession::Connection& connection : session.connections)
            check(connection.line > 0, "a connection knows where it starts");
    } catch (const Error& e) {
        check(e.message().startsWith(QStringLiteral("f.jsonl")), "an error names the file");
    }
}

} // namespace FuzzTargets
