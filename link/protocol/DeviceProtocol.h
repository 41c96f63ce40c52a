#pragma once

#include "link/protocol/ReceiveBuffer.h"

#include <QByteArray>
#include <optional>

// One thing the device said, in the order the client handles it.
struct DeviceEvent {
    enum class Kind {
        // A line, by the first of these markers it holds anywhere, in this order.
        PasswordPrompt, // "S*****"
        LoggedIn,       // "S >": the login was accepted
        WrongPassword,  // "E >"
        Reconfigured,   // the converter took over all new settings
        PartlyApplied,  // not all new settings could be applied
        // Any other line: the answer to a keep-alive, an empty line, a stray declaration.
        TextLine,
        // A configuration block, as the client keeps it: its declaration, then the block.
        Configuration,
        // "</XML>" with no "<XML>" before it: no block; the text through it is dropped.
        StrayBlockEnd,
        // More than DeviceProtocol::MaxPendingInput bytes without a line end, or inside
        // a block that never ends: everything pending was dropped.
        OverlongLine,
        OverlongBlock,
    };
    Kind kind;
    // A line with its line end, the configuration as kept, or the dropped text; empty
    // for the overlong kinds.
    QByteArray bytes;
};

// What the device says, cut from its bytes: they go in (receive), and what they mean
// comes out one event at a time (nextEvent). DeviceConversation drives it and keeps
// where the conversation is; it holds no socket, timer or window.
//
// The device's lines end with CR LF; the configuration block runs from "<XML>" through
// the first "</XML>" and may hold line ends of its own. Nothing is cut before a line
// end has arrived, and no line is cut while an unfinished block is pending.
//
// Whoever handles an event may run a nested loop that feeds and drains the same
// protocol (a sheet's modal window while a configuration loads). Every call looks up
// its positions afresh, so the outer loop goes on with whatever the inner one left.
class DeviceProtocol {
public:
    // The TCP port converters listen on.
    static constexpr quint16 DefaultPort = 9999;

    // What may be pending without a complete line or block; more is dropped, so that a
    // faulty device cannot make the client's memory grow without end.
    static constexpr qsizetype MaxPendingInput = 16 * 1024 * 1024;

    // Whether a line (with its line end) is the password prompt exactly as converters
    // send it, not merely a line that holds the marker somewhere.
    static bool isConverterPrompt(const QByteArray& line);

    // `maxPendingInput`: the bound; a smaller one only for tests and fuzzing, which
    // then reach it in kilobytes instead of megabytes.
    explicit DeviceProtocol(qsizetype maxPendingInput = MaxPendingInput)
        : maxPendingInput_(maxPendingInput) {}
    qsizetype maxPendingInput() const { return maxPendingInput_; }
    void setMaxPendingInput(qsizetype bound) { maxPendingInput_ = bound; }

    void receive(const QByteArray& bytes);
    // The next event, taken from what is pending; none while nothing complete is.
    std::optional<DeviceEvent> nextEvent();
    // A line end has arrived: the next event may be complete.
    bool holdsLineEnd() const { return buffer_.lineEnd() >= 0; }
    qsizetype pending() const { return buffer_.size(); }
    // A new connection: nothing of the last one is pending.
    void clear() { buffer_.clear(); }

private:
    DeviceEvent takeBlock(qsizetype start, qsizetype end);
    DeviceEvent takeLine();
    DeviceEvent dropStrayBlockEnd(qsizetype end);
    void removeDeviceDeclaration();

    ReceiveBuffer buffer_;
    qsizetype maxPendingInput_;
};
