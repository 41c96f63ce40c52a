#pragma once

#include "diagnostics/log/AppendOnlyTextStore.h"
#include "diagnostics/log/LogText.h"

#include <QObject>
#include <QTime>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

// The program's diagnostic record: the event log, the communication log and the
// list of script functions with their bodies. Every subsystem is handed this
// object and reports through its four log operations (LogInfo, LogError, LogColor
// and LogComm, spelt as written; the rest of its methods are camelCase); the
// diagnostics window and any other observer only read it. Entries are only
// appended. Each log is a ring of KeptBytesPerLog: a device that floods the link
// for hours must not grow the program without end, so past that the oldest entries
// leave, and the log counts them. Listeners (the log file, the check mode's
// records) hear of every entry as it is stored, whatever leaves later.
//
// The log operations never raise: their callers are socket handlers, builder
// and script code that do not expect an error from logging. An entry that
// cannot be stored (out of memory) is dropped.
//
// Used only on the GUI thread.
class DiagnosticLog : public QObject {
    Q_OBJECT
public:
    // Local time of day by default; tests inject a fixed clock.
    using Clock = std::function<QTime()>;

    enum class Kind { Info, Error, Colour, Communication };

    // One entry as it was stored, for observers that mirror the log elsewhere
    // (console, log file). `text` is the stored form in Windows-1250.
    struct Record {
        Kind kind;
        std::uint32_t colour; // background or text colour; 0 for Info and Error
        QByteArray text;
    };
    using Listener = std::function<void(const Record&)>;

    // A communication log line and the text colour it is shown in.
    struct CommunicationLine {
        std::uint32_t colour;
        QByteArray text;
    };

    // Gives the body of a script function when the operator looks at it.
    using BodySource = std::function<QByteArray()>;

    // What each of the two logs keeps at most of its entries, text and records: 16 MiB,
    // the newest 400 000 or so status lines of a device's flood. The script functions
    // are not counted: they come from sheets, not from devices.
    static constexpr std::size_t KeptBytesPerLog = std::size_t{16} << 20;

    explicit DiagnosticLog(Clock clock = {}, QObject* parent = nullptr);

    // The four log operations. Colours are $00BBGGRR numbers from 0 to $FFFFFF.
    void LogInfo(const LogText& text) noexcept;
    void LogError(const LogText& text) noexcept;
    void LogColor(std::uint32_t colour, const LogText& text) noexcept;
    void LogComm(std::uint32_t colour, const LogText& text) noexcept;

    // Appends a script function definition: its name and where its body comes
    // from. A function defined again with other text gets another entry.
    void addScriptFunction(const QByteArray& name, BodySource body) noexcept;

    // The entries each log holds now, oldest first, and how many older ones left it:
    // the entry at `index` is the run's entry number dropped + index.
    qsizetype eventCount() const { return events_.size(); }
    QByteArray eventEntry(qsizetype index) const { return events_.at(index); }
    qsizetype eventsDropped() const { return events_.droppedEntries(); }

    qsizetype communicationCount() const { return communication_.size(); }
    CommunicationLine communicationLine(qsizetype index) const;
    qsizetype communicationDropped() const { return communication_.droppedEntries(); }

    qsizetype scriptFunctionCount() const { return static_cast<qsizetype>(functions_.size()); }
    QByteArray scriptFunctionName(qsizetype index) const;
    // The body as its source gives it now; empty when the source has none or fails.
    QByteArray scriptFunctionBody(qsizetype index) const noexcept;

    // The memory the logs and the function list have taken, which they keep.
    std::size_t heldBytes() const;

    // Listeners hear of every entry of both logs as it is stored. A listener
    // must not throw (what it throws is swallowed); entries that a listener
    // itself logs are stored but not announced again, so it cannot recurse.
    int addListener(Listener listener);
    void removeListener(int id);

signals:
    // For views: the logs and the function list have grown; read them by count.
    void eventLogGrew();
    void communicationLogGrew();
    void scriptFunctionsGrew();

private:
    void appendEvent(Kind kind, std::uint32_t colour, const QByteArray& message) noexcept;
    void announce(const Record& record) noexcept;
    QTime now() const noexcept;

    struct ScriptFunction {
        QByteArray name;
        BodySource body;
    };

    Clock clock_;
    AppendOnlyTextStore events_{KeptBytesPerLog};
    // Each line's colour is its tag.
    AppendOnlyTextStore communication_{KeptBytesPerLog};
    std::vector<ScriptFunction> functions_;
    std::map<int, Listener> listeners_;
    int nextListenerId_ = 1;
    bool announcing_ = false;
};
