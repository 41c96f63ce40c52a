#pragma once

#include "link/protocol/ApplyOutcome.h"
#include "link/protocol/DeviceProtocol.h"

#include <QByteArray>
#include <optional>

// Milliseconds on a monotonic clock that the driver reads and hands in; the
// conversation reads no clock of its own, so tests give it any time they like.
using ConversationTime = qint64;

// How long the conversation gives things and what it takes in. The link keeps the
// connection alive and waits for the answer to "Set"; the scan gives each stage its
// time and bounds what a stage takes in. Zero means no such rule.
struct ConversationRules {
    // In every period the device must have said something; the client then says "?".
    qint64 keepAliveMs = 0;
    // How long a document sent waits for the device's answer.
    qint64 applyWaitMs = 10000;
    // Each stage (the connection, the prompt, the answer to the login, the
    // configuration) has this long from its start; what arrives meanwhile gives no more.
    qint64 stageMs = 0;
    // What may be pending without a complete line or block.
    qsizetype maxPendingInput = DeviceProtocol::MaxPendingInput;
    // What a stage before the configuration may take in, and the configuration's.
    qsizetype stageBytes = 0;
    qsizetype configurationBytes = 0;
    // Lines before the password prompt after which the peer is something else.
    int linesBeforePrompt = 0;
    // Only the prompt line converters send is a prompt to answer, not a banner that
    // happens to hold the marker.
    bool exactPrompt = false;
};

// What happened in the conversation: what the device said, or what the clock or a
// rule decided.
struct ConversationEvent {
    enum class Kind {
        // What the device said, as DeviceEvent tells it; `bytes` as cut.
        PasswordPrompt,
        LoggedIn,
        // The device refused the password: the connection is to end (`tellNow`).
        WrongPassword,
        Reconfigured,
        PartlyApplied,
        TextLine,
        // A configuration to take; acknowledge() once it is taken.
        Configuration,
        StrayBlockEnd,
        // Input past the bound was dropped; the connection is to end.
        OverlongLine,
        OverlongBlock,
        // A configuration block while the client applies a document: not the
        // configuration being edited, and never taken.
        ConfigurationDuringApply,
        // The clock: the device spoke in the period; `bytes` is the keep-alive to send.
        KeepAlive,
        // A whole period without a byte from the device: the connection is to end.
        // Further periods test nothing until silenceTold().
        DeviceSilent,
        // The stage's time ran out; phase() says which stage.
        NoAnswer,
        // The stage took in more than it may; phase() says which.
        TooMuchInput,
        // More lines than the rule allows and no prompt among them.
        NotAConverter,
        // The prompt's marker inside another line (exactPrompt).
        PromptInsideLine,
    };
    Kind kind;
    QByteArray bytes = {};
    // WrongPassword: the operator is told now. Not while a document awaits its
    // answer: the refusal is then that answer, or told beside it.
    bool tellNow = false;
};

// The device's answer to the document sent.
struct ApplyAnswer {
    ApplyOutcome outcome;
    // The device refused the password as well as confirming: the confirmation is the
    // answer, and the refusal is told apart.
    bool refusalBeside = false;

    friend bool operator==(const ApplyAnswer&, const ApplyAnswer&) = default;
};

// The conversation with one converter, without a socket, timer or window, in the
// manner of sans-I/O protocol libraries: the driver hands in the device's bytes, the
// time and the client's intents (log in, ask for the configuration, acknowledge it,
// send a document, close); it gets back the bytes to write, the events, and the next
// deadline. The conversation keeps where it is (its phase, the document in flight and
// the answers to it) and refuses an intent the protocol does not allow then: the
// intent gives no bytes.
//
// A driver may handle an event in a nested loop that feeds and drains the same
// conversation (a sheet's modal window while a configuration loads); every call looks
// at what is pending afresh.
class DeviceConversation {
public:
    enum class Phase {
        Closed,     // no connection
        Connecting, // the attempt runs
        Greeting,   // connected, before the password prompt
        Prompted,   // the prompt came; the login may go
        LoggingIn,  // the login went
        LoggedIn,   // the device took it; the configuration may be asked for
        Requested,  // the configuration was asked for
        Configured, // a configuration came
        Refused,    // the device refused the password
    };

    explicit DeviceConversation(const ConversationRules& rules = {});

    const ConversationRules& rules() const { return rules_; }
    // New rules take effect at the next deadline they set.
    void setRules(const ConversationRules& rules);
    Phase phase() const { return phase_; }

    // The connection. An attempt starts: whatever "Set" was doing is over.
    void opening(ConversationTime now);
    // The connection is up: nothing of the last one is pending.
    void connected(ConversationTime now);
    // The connection ended, by either side. Whether the sheet hears of it: not when
    // the device's refusal of the password ended it.
    bool ended();
    // The client ends the conversation (a probe done, "Zrušit"); nothing is sent.
    void close();

    // The device's bytes, and what they mean, one event at a time.
    void receive(const QByteArray& bytes);
    std::optional<ConversationEvent> nextEvent();
    // A line end is pending: the next event may be complete.
    bool holdsLineEnd() const { return protocol_.holdsLineEnd(); }
    qsizetype pending() const { return protocol_.pending(); }

    // The clock: the earliest moment something is due, and what is due at `now`
    // (call again until nothing is). The end of the apply wait is due too; it gives no
    // event, the answer says it.
    std::optional<ConversationTime> nextDeadline() const;
    std::optional<ConversationEvent> timeReached(ConversationTime now);
    // The operator has been told of the silence: the periods test again.
    void silenceTold() { silenceOpen_ = false; }
    bool keepsAlive() const { return keepAliveAt_.has_value(); }
    // Lines that came in the greeting before any prompt.
    int linesWithoutPrompt() const { return linesWithoutPrompt_; }

    // The client's intents: each gives the bytes to write, or none when the protocol
    // does not allow it now.
    // The answer to a prompt that came.
    QByteArray logIn(const QByteArray& password, ConversationTime now);
    // After the device took the login.
    QByteArray requestConfiguration(ConversationTime now);
    // Once for each configuration handed out, while its connection lasts.
    QByteArray acknowledge();
    // A document ("Set"), bytes as given, once the device has taken the login. Only
    // what the device says after it answers it: a confirmation that came earlier, late
    // for an earlier document or unasked, does not. A document that cannot go is
    // answered NotConfirmed at once.
    QByteArray sendDocument(const QByteArray& document, ConversationTime now);

    // "Set" runs, from writing the values to telling the outcome: a configuration
    // that arrives then is not loaded.
    void setApplying(bool applying) { applying_ = applying; }
    bool applying() const { return applying_; }
    bool documentInFlight() const { return apply_.has_value(); }
    // The answer to the document sent, once there is one, taken once: the first of a
    // confirmation, a partial one and a refusal that came, in that order; otherwise
    // NotConfirmed once the wait is over or the connection it went out on has ended.
    std::optional<ApplyAnswer> takeApplyAnswer(ConversationTime now);

private:
    struct PendingApply {
        ConversationTime deadline;
        bool reconfigured = false;
        bool partlyApplied = false;
        bool refused = false;
        // Its connection ended, or it could not go: no answer can come.
        bool hopeless = false;
        // The clock has passed its deadline.
        bool waitOver = false;
    };

    bool open() const;
    void stageBegins(ConversationTime now);
    std::optional<ConversationEvent> said(const DeviceEvent& event);
    std::optional<ConversationEvent> greeting(const DeviceEvent& event);
    ConversationEvent refused(const DeviceEvent& event);
    qsizetype stageBound() const;

    ConversationRules rules_;
    DeviceProtocol protocol_;
    Phase phase_ = Phase::Closed;
    bool applying_ = false;
    std::optional<PendingApply> apply_;
    // Answers due: the device asked for them and the client has not given them.
    bool loginDue_ = false;
    bool requestDue_ = false;
    int acknowledgementsDue_ = 0;
    // The connection is ending because the device refused the password.
    bool endedByRefusal_ = false;
    // Keep-alive: the next period's end; the device spoke since the last one.
    std::optional<ConversationTime> keepAliveAt_;
    bool heard_ = false;
    bool silenceOpen_ = false;
    // The stage's end, and what it took in.
    std::optional<ConversationTime> stageEndsAt_;
    qsizetype stageBytes_ = 0;
    bool tooMuchTold_ = false;
    int linesWithoutPrompt_ = 0;
};
