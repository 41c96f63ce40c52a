/*
 * Turns what the device sends into conversation events and says what to send back and when,
 * without touching a socket or a clock itself. The caller feeds bytes through receive and drains
 * nextEvent until it returns nothing. It then asks logIn, requestConfiguration and acknowledge,
 * which return empty bytes unless an event made them due. phase_ moves through Connecting,
 * Greeting, Prompted, LoggingIn, LoggedIn, Requested and Configured, with Refused and Closed as
 * ends; each step that waits on the device restarts the stage's time-out and byte count. The
 * caller waits until nextDeadline, passes the time to timeReached, and collects a document's
 * answer with takeApplyAnswer.
 */
#include "link/protocol/DeviceConversation.h"

#include "link/protocol/WireText.h"

#include <utility>

using Kind = ConversationEvent::Kind;
using Phase = DeviceConversation::Phase;

namespace {

// The events of the device's lines and blocks keep the cutter's names.
Kind kindOf(DeviceEvent::Kind kind) {
    switch (kind) {
    case DeviceEvent::Kind::PasswordPrompt:
        return Kind::PasswordPrompt;
    case DeviceEvent::Kind::LoggedIn:
        return Kind::LoggedIn;
    case DeviceEvent::Kind::WrongPassword:
        return Kind::WrongPassword;
    case DeviceEvent::Kind::Reconfigured:
        return Kind::Reconfigured;
    case DeviceEvent::Kind::PartlyApplied:
        return Kind::PartlyApplied;
    case DeviceEvent::Kind::TextLine:
        return Kind::TextLine;
    case DeviceEvent::Kind::Configuration:
        return Kind::Configuration;
    case DeviceEvent::Kind::StrayBlockEnd:
        return Kind::StrayBlockEnd;
    case DeviceEvent::Kind::OverlongLine:
        return Kind::OverlongLine;
    case DeviceEvent::Kind::OverlongBlock:
        break;
    }
    return Kind::OverlongBlock;
}

} // namespace

DeviceConversation::DeviceConversation(const ConversationRules& rules)
    : rules_(rules), protocol_(rules.maxPendingInput) {}

void DeviceConversation::setRules(const ConversationRules& rules) {
    rules_ = rules;
    protocol_.setMaxPendingInput(rules.maxPendingInput);
    // A positive keepAliveMs takes effect only at the next connected; zero or less cancels the
    // pending tick at once.
    if (rules.keepAliveMs <= 0)
        keepAliveAt_.reset();
}

bool DeviceConversation::open() const {
    return phase_ != Phase::Closed && phase_ != Phase::Connecting && phase_ != Phase::Refused;
}

void DeviceConversation::stageBegins(ConversationTime now) {
    // The byte count always restarts; the deadline is set only when stageMs is positive.
    stageBytes_ = 0;
    if (rules_.stageMs > 0)
        stageEndsAt_ = now + rules_.stageMs;
}

void DeviceConversation::opening(ConversationTime now) {
    phase_ = Phase::Connecting;
    applying_ = false;
    stageBegins(now);
}

void DeviceConversation::connected(ConversationTime now) {
    // Input left from an earlier connection is dropped, so a half-cut line cannot join the new
    // connection's greeting.
    protocol_.clear();
    phase_ = Phase::Greeting;
    loginDue_ = false;
    requestDue_ = false;
    acknowledgementsDue_ = 0;
    endedByRefusal_ = false;
    tooMuchTold_ = false;
    linesWithoutPrompt_ = 0;
    // Whether the device spoke is not forgotten: it may have spoken just before.
    keepAliveAt_.reset();
    if (rules_.keepAliveMs > 0)
        keepAliveAt_ = now + rules_.keepAliveMs;
    stageBegins(now);
}

bool DeviceConversation::ended() {
    close();
    // Returns true unless a refusal caused the end. The flag is cleared, so the next connection's
    // end is judged on its own.
    return !std::exchange(endedByRefusal_, false);
}

void DeviceConversation::close() {
    phase_ = Phase::Closed;
    keepAliveAt_.reset();
    stageEndsAt_.reset();
    // A pending document can no longer be answered, so takeApplyAnswer reports NotConfirmed
    // without waiting for the deadline.
    if (apply_)
        apply_->hopeless = true;
}

void DeviceConversation::receive(const QByteArray& bytes) {
    if (bytes.isEmpty())
        return;
    // heard_ tells the keep-alive tick that the device spoke during this period.
    heard_ = true;
    stageBytes_ += bytes.size();
    protocol_.receive(bytes);
}

std::optional<ConversationEvent> DeviceConversation::nextEvent() {
    for (;;) {
        const std::optional<DeviceEvent> event = protocol_.nextEvent();
        if (!event)
            break;
        if (std::optional<ConversationEvent> meant = said(*event))
            return meant;
    }
    // The byte bound is checked only when the cutter has no event left, and it is reported once
    // per connection. With a bound of 65536, a stage that has received 70000 bytes gives one
    // TooMuchInput and nothing more.
    const qsizetype bound = stageBound();
    if (bound > 0 && stageBytes_ > bound && !tooMuchTold_ && phase_ != Phase::Closed) {
        tooMuchTold_ = true;
        return ConversationEvent{Kind::TooMuchInput};
    }
    return std::nullopt;
}

// Zero means no bound. That applies once the configuration has arrived, after a refusal, and while
// not connected.
qsizetype DeviceConversation::stageBound() const {
    switch (phase_) {
    case Phase::Greeting:
    case Phase::Prompted:
    case Phase::LoggingIn:
    case Phase::LoggedIn:
        return rules_.stageBytes;
    case Phase::Requested:
        return rules_.configurationBytes;
    case Phase::Closed:
    case Phase::Connecting:
    case Phase::Configured:
    case Phase::Refused:
        break;
    }
    return 0;
}

// What one thing the device said means here and now.
std::optional<ConversationEvent> DeviceConversation::said(const DeviceEvent& event) {
    const bool overlong = event.kind == DeviceEvent::Kind::OverlongLine ||
                          event.kind == DeviceEvent::Kind::OverlongBlock;
    // Overlong lines and blocks skip the greeting check, so they count neither as a prompt nor as
    // a line without one.
    if (phase_ == Phase::Greeting && !overlong) {
        if (std::optional<ConversationEvent> verdict = greeting(event))
            return verdict;
    }
    ConversationEvent meant{kindOf(event.kind), event.bytes};
    switch (event.kind) {
    case DeviceEvent::Kind::PasswordPrompt:
        // The prompt makes a login due; logIn sends it.
        loginDue_ = true;
        break;
    case DeviceEvent::Kind::LoggedIn:
        requestDue_ = true;
        if (phase_ == Phase::LoggingIn)
            phase_ = Phase::LoggedIn;
        break;
    case DeviceEvent::Kind::WrongPassword:
        return refused(event);
    case DeviceEvent::Kind::Reconfigured:
        if (apply_)
            apply_->reconfigured = true;
        break;
    case DeviceEvent::Kind::PartlyApplied:
        if (apply_)
            apply_->partlyApplied = true;
        break;
    case DeviceEvent::Kind::Configuration:
        // While "Set" runs, a block is not the configuration the operator is editing.
        if (applying_ || apply_) {
            meant.kind = Kind::ConfigurationDuringApply;
            break;
        }
        // Each configuration received while the connection is open earns one keep-alive back
        // through acknowledge.
        if (open())
            ++acknowledgementsDue_;
        if (phase_ == Phase::LoggedIn || phase_ == Phase::Requested) {
            phase_ = Phase::Configured;
            // Once the configuration is in, the stage has no time-out left.
            stageEndsAt_.reset();
        }
        break;
    case DeviceEvent::Kind::TextLine:
    case DeviceEvent::Kind::StrayBlockEnd:
    case DeviceEvent::Kind::OverlongLine:
    case DeviceEvent::Kind::OverlongBlock:
        break;
    }
    return meant;
}

// Before the prompt: the prompt moves the conversation on. Under the scan's rules only
// the line converters send is one, and lines without it are counted; the verdict
// takes the place of the line.
std::optional<ConversationEvent> DeviceConversation::greeting(const DeviceEvent& event) {
    if (event.kind == DeviceEvent::Kind::PasswordPrompt) {
        // A prompt that is not the exact converter line leaves the phase at Greeting.
        if (rules_.exactPrompt && !DeviceProtocol::isConverterPrompt(event.bytes))
            return ConversationEvent{Kind::PromptInsideLine, event.bytes};
        phase_ = Phase::Prompted;
        return std::nullopt;
    }
    // With linesBeforePrompt 3, lines one to three pass; the fourth raises the count to 4 and
    // gives NotAConverter.
    if (rules_.linesBeforePrompt > 0 && ++linesWithoutPrompt_ > rules_.linesBeforePrompt)
        return ConversationEvent{Kind::NotAConverter, event.bytes};
    return std::nullopt;
}

// The device refused the password: the connection is to end. A second refusal behind
// the first finds it ended and leaves no mark for a later connection's end.
ConversationEvent DeviceConversation::refused(const DeviceEvent& event) {
    if (open()) {
        endedByRefusal_ = true;
        // Before a login went, there was nothing to refuse: a line like any other.
        if (phase_ != Phase::Greeting && phase_ != Phase::Prompted) {
            phase_ = Phase::Refused;
            stageEndsAt_.reset();
        }
    }
    loginDue_ = false;
    requestDue_ = false;
    if (apply_)
        apply_->refused = true;
    // The event's last value is true only when no document was waiting for its answer.
    return ConversationEvent{Kind::WrongPassword, event.bytes, !apply_};
}

std::optional<ConversationTime> DeviceConversation::nextDeadline() const {
    std::optional<ConversationTime> next;
    // The apply deadline counts only while its answer is still awaited.
    for (const std::optional<ConversationTime>& at :
         {keepAliveAt_, stageEndsAt_,
          apply_ && !apply_->hopeless && !apply_->waitOver ? std::optional(apply_->deadline)
                                                           : std::nullopt}) {
        if (at && (!next || *at < *next))
            next = at;
    }
    return next;
}

std::optional<ConversationEvent> DeviceConversation::timeReached(ConversationTime now) {
    if (apply_ && now >= apply_->deadline)
        apply_->waitOver = true;
    // A stage time-out is returned before the keep-alive is looked at; the keep-alive is then
    // handled on a later call.
    if (stageEndsAt_ && now >= *stageEndsAt_) {
        stageEndsAt_.reset();
        return ConversationEvent{Kind::NoAnswer};
    }
    // With keepAliveMs 1000, a tick due at 5000 and now at 7300, the tick moves to 8000 and only
    // one event comes out.
    if (!keepAliveAt_ || now < *keepAliveAt_)
        return std::nullopt;
    // A period that came late counts once, as a timer's tick does.
    while (*keepAliveAt_ <= now)
        *keepAliveAt_ += rules_.keepAliveMs;
    // While the operator reads of the silence, the periods test nothing.
    if (silenceOpen_)
        return std::nullopt;
    // Each tick clears heard_. A device that said nothing since the last tick is reported silent;
    // otherwise a keep-alive is due to be sent.
    if (!std::exchange(heard_, false)) {
        silenceOpen_ = true;
        return ConversationEvent{Kind::DeviceSilent};
    }
    return ConversationEvent{Kind::KeepAlive, WireText::KeepAlive.toByteArray()};
}

QByteArray DeviceConversation::logIn(const QByteArray& password, ConversationTime now) {
    // Nothing is sent unless a prompt made the login due. Only a login from Prompted changes the
    // phase and restarts the stage; a login on a later prompt just sends the line again.
    if (!std::exchange(loginDue_, false))
        return {};
    if (phase_ == Phase::Prompted) {
        phase_ = Phase::LoggingIn;
        stageBegins(now);
    }
    return WireText::loginLine(password);
}

QByteArray DeviceConversation::requestConfiguration(ConversationTime now) {
    // Due only after LoggedIn. Only the first request, from LoggedIn, moves the phase and restarts
    // the stage.
    if (!std::exchange(requestDue_, false))
        return {};
    if (phase_ == Phase::LoggedIn) {
        phase_ = Phase::Requested;
        stageBegins(now);
    }
    return WireText::ConfigurationRequest.toByteArray();
}

QByteArray DeviceConversation::acknowledge() {
    // No keep-alive is owed once the connection is no longer open.
    if (acknowledgementsDue_ == 0 || !open())
        return {};
    --acknowledgementsDue_;
    return WireText::KeepAlive.toByteArray();
}

QByteArray DeviceConversation::sendDocument(const QByteArray& document, ConversationTime now) {
    // The pending answer is set up even when no document can go. It is then marked hopeless, so
    // takeApplyAnswer reports NotConfirmed at once, and the empty bytes mean there is nothing to
    // send.
    apply_ = PendingApply{now + rules_.applyWaitMs};
    const bool loggedIn =
        phase_ == Phase::LoggedIn || phase_ == Phase::Requested || phase_ == Phase::Configured;
    if (!loggedIn) {
        apply_->hopeless = true;
        return {};
    }
    return WireText::documentLine(document);
}

std::optional<ApplyAnswer> DeviceConversation::takeApplyAnswer(ConversationTime now) {
    // With no document pending, the answer is NotConfirmed.
    if (!apply_)
        return ApplyAnswer{ApplyOutcome::NotConfirmed};
    const PendingApply& pending = *apply_;
    std::optional<ApplyAnswer> answer;
    // Reconfigured outranks PartlyApplied, both outrank a refusal, and all of these outrank the
    // time-out. When there is no answer yet, nothing is returned and the wait goes on; any answer
    // clears the pending document.
    if (pending.reconfigured)
        answer = ApplyAnswer{ApplyOutcome::Applied, pending.refused};
    else if (pending.partlyApplied)
        answer = ApplyAnswer{ApplyOutcome::PartlyApplied, pending.refused};
    else if (pending.refused)
        answer = ApplyAnswer{ApplyOutcome::WrongPassword};
    else if (pending.hopeless || pending.waitOver || now >= pending.deadline)
        answer = ApplyAnswer{ApplyOutcome::NotConfirmed};
    if (answer)
        apply_.reset();
    return answer;
}
