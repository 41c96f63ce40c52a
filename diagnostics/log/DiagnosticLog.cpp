/*
 * Formats each log entry with the current time of day, stores it in the event or communication
 * ring, emits the matching growth signal and then passes the stored record to every listener. Each
 * log operation catches every exception, so a failure to format, store or announce loses only that
 * entry. The clock is either the injected one or a cached local time that consults the zone once a
 * second. Script functions are kept in a plain vector whose body sources are called only when a
 * body is asked for.
 */
#include "diagnostics/log/DiagnosticLog.h"

#include "diagnostics/log/LogEntryFormat.h"

#include <QElapsedTimer>
#include <QtGlobal>

namespace {

// Local time of day without a time-zone lookup for every entry (the C library
// checks the zone file each time, which dominated the cost of logging): the zone
// is consulted once a second, and in between the time advances by a monotonic clock.
class LocalTimeOfDay {
public:
    QTime operator()() {
        // The first call, and any a second or more after the last lookup, asks the system; the
        // others add the elapsed milliseconds, e.g. 250 ms after a lookup of 9:05:07.100 gives
        // 9:05:07.350.
        if (!sinceLookup_.isValid() || sinceLookup_.elapsed() >= 1000) {
            lookedUp_ = QTime::currentTime();
            sinceLookup_.start();
            return lookedUp_;
        }
        return lookedUp_.addMSecs(static_cast<int>(sinceLookup_.elapsed()));
    }

private:
    QTime lookedUp_;
    QElapsedTimer sinceLookup_;
};

} // namespace

DiagnosticLog::DiagnosticLog(Clock clock, QObject* parent)
    : QObject(parent), clock_(clock ? std::move(clock) : Clock(LocalTimeOfDay())) {}

QTime DiagnosticLog::now() const noexcept {
    try {
        return clock_();
    } catch (...) {
        // A throwing clock gives midnight instead of losing the entry.
        return QTime(0, 0);
    }
}

void DiagnosticLog::LogInfo(const LogText& text) noexcept {
    appendEvent(Kind::Info, 0, text.bytes());
}

void DiagnosticLog::LogError(const LogText& text) noexcept {
    appendEvent(Kind::Error, 0, text.bytes());
}

void DiagnosticLog::LogColor(std::uint32_t colour, const LogText& text) noexcept {
    appendEvent(Kind::Colour, colour, text.bytes());
}

void DiagnosticLog::LogComm(std::uint32_t colour, const LogText& text) noexcept {
    try {
        const QByteArray line = LogEntryFormat::communicationLine(now(), text.bytes());
        communication_.append(line, colour);
        emit communicationLogGrew();
        // Listeners get the formatted line, not the bare message.
        announce({Kind::Communication, colour, line});
    } catch (...) {
    }
}

void DiagnosticLog::appendEvent(Kind kind, std::uint32_t colour,
                                const QByteArray& message) noexcept {
    try {
        const QTime time = now();
        const QByteArray entry = kind == Kind::Info ? LogEntryFormat::infoEntry(time, message)
                                 : kind == Kind::Error
                                     ? LogEntryFormat::errorEntry(time, message)
                                     : LogEntryFormat::colourEntry(colour, time, message);
        events_.append(entry);
        emit eventLogGrew();
        announce({kind, colour, entry});
    } catch (...) {
        // Out of memory: the entry is dropped rather than failing the caller.
    }
}

void DiagnosticLog::announce(const Record& record) noexcept {
    if (announcing_ || listeners_.empty())
        return;
    announcing_ = true;
    // A listener may remove itself (or others) while it is called: walk a copy of the ids.
    std::vector<int> ids;
    // If copying the ids runs out of memory, only the ids copied so far are called.
    try {
        for (const auto& [id, listener] : listeners_)
            ids.push_back(id);
    } catch (...) {
    }
    for (int id : ids) {
        auto found = listeners_.find(id);
        if (found == listeners_.end())
            continue;
        try {
            // Called through a copy, so a listener that erases its own map entry is not destroyed
            // while it runs.
            const Listener listener = found->second;
            listener(record);
        } catch (...) {
            qWarning("a diagnostic log listener failed");
        }
    }
    announcing_ = false;
}

DiagnosticLog::CommunicationLine DiagnosticLog::communicationLine(qsizetype index) const {
    return {communication_.tagAt(index), communication_.at(index)};
}

void DiagnosticLog::addScriptFunction(const QByteArray& name, BodySource body) noexcept {
    try {
        functions_.push_back({name, std::move(body)});
        emit scriptFunctionsGrew();
    } catch (...) {
    }
}

std::size_t DiagnosticLog::heldBytes() const {
    std::size_t bytes = events_.heldBytes() + communication_.heldBytes() +
                        functions_.capacity() * sizeof(ScriptFunction);
    // Names count by capacity; what the body sources capture is not counted.
    for (const ScriptFunction& function : functions_)
        bytes += static_cast<std::size_t>(function.name.capacity());
    return bytes;
}

QByteArray DiagnosticLog::scriptFunctionName(qsizetype index) const {
    // vector::at throws std::out_of_range for an index outside the list.
    return functions_.at(static_cast<std::size_t>(index)).name;
}

QByteArray DiagnosticLog::scriptFunctionBody(qsizetype index) const noexcept {
    try {
        const BodySource& body = functions_.at(static_cast<std::size_t>(index)).body;
        return body ? body() : QByteArray();
    } catch (...) {
        return {};
    }
}

int DiagnosticLog::addListener(Listener listener) {
    // Ids start at 1 and are never reused, so a stale id removes nothing; erasing an unknown id
    // does nothing.
    const int id = nextListenerId_++;
    listeners_.emplace(id, std::move(listener));
    return id;
}

void DiagnosticLog::removeListener(int id) {
    listeners_.erase(id);
}
