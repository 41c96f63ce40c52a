// The whole conversation with a device, as the input chooses it: the device's bytes
// cut into reads, the clock moving on, and the client's intents (connect, log in, ask
// for the configuration, acknowledge it, send a document, take the answer, close), on
// the link's rules or the scan's. A client answers as the link does unless the input
// turns that off. Every event must say exactly what it took from the input, no
// intent may give bytes the device did not ask for, and every answer to a document
// must be one the device gave after it. The bound is 64 KiB here instead of the
// link's 16 MiB: the same code reaches it in a thousandth of the bytes, so each input
// costs microseconds, not seconds.
#include "FuzzTargets.h"

#include "link/protocol/DeviceConversation.h"
#include "link/protocol/WireText.h"

#include <QList>
#include <algorithm>
#include <variant>

namespace {

using FuzzTargets::check;
using Kind = ConversationEvent::Kind;

constexpr qsizetype Bound = 64 * 1024;
const QByteArray Document = "<XML><A v=\"1\"/></XML>";
const QByteArray Password = "demo";

// What the input asks for: bytes from the device, or one of these.
enum class Op : unsigned char {
    Connected = 0xE0,
    Ended,
    Close,
    LogIn,
    RequestConfiguration,
    Acknowledge,
    SendDocument,
    TakeAnswer,
    Wait,         // the next byte, in tenths of a second
    ToggleApplying,
    Opening,
    ScanRules,
    LinkRules,
    WaitPeriod,   // a whole keep-alive period
    SilenceTold,
    ToggleAnswering,
};

ConversationRules linkRules() {
    ConversationRules rules;
    rules.keepAliveMs = 10000;
    rules.applyWaitMs = 10000;
    rules.maxPendingInput = Bound;
    return rules;
}

ConversationRules scanRules() {
    ConversationRules rules;
    rules.stageMs = 500;
    rules.maxPendingInput = Bound;
    rules.stageBytes = 4096;
    rules.configurationBytes = 16384;
    rules.linesBeforePrompt = 20;
    rules.exactPrompt = true;
    return rules;
}

// Steps from the input: a length byte (below 0xE0), then that many bytes from the
// device; a byte from 0xE0 to 0xEF is an Op; a byte of 0xF0 or more makes the next
// piece repeat 2^(n-0xF0+10) times (1 KiB to 32 MiB of it, cut at a little past the
// bound), so that short inputs reach it too.
using Step = std::variant<QByteArray, Op, unsigned char>;

QList<Step> stepsOf(const QByteArray& bytes) {
    QList<Step> steps;
    qsizetype total = 0;
    qsizetype repeat = 1;
    for (qsizetype pos = 0; pos < bytes.size();) {
        const auto header = static_cast<unsigned char>(bytes[pos++]);
        if (header >= 0xF0) {
            repeat = qsizetype(1) << (header - 0xF0 + 10);
            continue;
        }
        if (header >= 0xE0) {
            steps.append(Op(header));
            if (Op(header) == Op::Wait && pos < bytes.size())
                steps.append(static_cast<unsigned char>(bytes[pos++]));
            continue;
        }
        const QByteArray piece = bytes.mid(pos, header);
        pos += header;
        // A little past the bound it has been crossed; more only costs time. Lines
        // and blocks are capped at 16 KiB: thousands of them find nothing that
        // hundreds do not.
        const bool handled = piece.contains('\n') || piece.contains("</XML>");
        const qsizetype cap = handled ? (1 << 14) : Bound + Bound / 16;
        repeat = std::min(repeat, std::max<qsizetype>(1, (cap - total) / std::max<qsizetype>(1, piece.size())));
        steps.append(piece.repeated(repeat));
        total += piece.size() * repeat;
        repeat = 1;
    }
    return steps;
}

bool holdsOnce(const QByteArray& text, QByteArrayView marker) {
    const qsizetype first = text.indexOf(marker);
    return first >= 0 && text.indexOf(marker, first + 1) < 0;
}

// What an event of the device's bytes took from the pending input: `before` bytes
// were pending, `after` are.
void checkCut(const ConversationEvent& event, qsizetype before, qsizetype after) {
    const QByteArray& bytes = event.bytes;
    switch (event.kind) {
    case Kind::Configuration:
    case Kind::ConfigurationDuringApply:
        check(bytes.startsWith(WireText::stored(WireText::BlockStart)) &&
                  bytes.endsWith(WireText::BlockEnd) && holdsOnce(bytes, WireText::BlockEnd),
              "a configuration is one block behind the client's declaration");
        // The block, and the device's declaration when one was pending.
        check(before - after >= bytes.size() - WireText::StoredDeclaration.size(),
              "a configuration took its block from the input");
        return;
    case Kind::StrayBlockEnd:
        check(bytes.endsWith(WireText::BlockEnd) && holdsOnce(bytes, WireText::BlockEnd) &&
                  !bytes.contains(WireText::BlockStart),
              "a stray block end is dropped through its first end");
        check(before - after == bytes.size(), "a stray block end took what it drops");
        return;
    case Kind::OverlongLine:
    case Kind::OverlongBlock:
        check(before > Bound && after == 0, "only input past the bound is dropped, and all of it");
        return;
    case Kind::TooMuchInput:
        check(before == after, "a stage's bound takes nothing");
        return;
    case Kind::NotAConverter:
        // In place of whatever the device said before the prompt.
        check(before - after >= bytes.size() - WireText::StoredDeclaration.size() && !bytes.isEmpty(),
              "a verdict on what came before the prompt took that from the input");
        return;
    default:
        check(bytes.indexOf(WireText::LineEnd) == bytes.size() - 2,
              "a line ends at its first line end");
        check(!bytes.contains(WireText::BlockStart) && !bytes.contains(WireText::BlockEnd),
              "no line is cut from a block");
        check(before - after == bytes.size(), "a line took itself from the input");
    }
}

// What the device asked for and said, as far as the intents and answers depend on it.
class Client {
public:
    void run(const QList<Step>& steps) {
        for (qsizetype n = 0; n < steps.size(); ++n) {
            if (const auto* bytes = std::get_if<QByteArray>(&steps[n])) {
                conversation_.receive(*bytes);
                heard_ = heard_ || !bytes->isEmpty();
                drain();
            } else if (const auto* op = std::get_if<Op>(&steps[n])) {
                unsigned char tenths = 0;
                if (*op == Op::Wait && n + 1 < steps.size()) {
                    if (const auto* next = std::get_if<unsigned char>(&steps[n + 1]))
                        tenths = *next;
                }
                act(*op, tenths);
            }
            check(conversation_.pending() <= Bound, "what stays pending is within the bound");
        }
    }

private:
    void act(Op op, unsigned char tenths) {
        switch (op) {
        case Op::Connected:
            conversation_.connected(now_);
            prompted_ = loggedIn_ = loggedInThisConnection_ = false;
            configurations_ = acknowledged_ = 0;
            return;
        case Op::Ended:
            conversation_.ended();
            documentEnded_ = true;
            return;
        case Op::Close:
            conversation_.close();
            documentEnded_ = true;
            return;
        case Op::LogIn:
            return logIn();
        case Op::RequestConfiguration:
            return request();
        case Op::Acknowledge:
            return acknowledge();
        case Op::SendDocument:
            return sendDocument();
        case Op::TakeAnswer:
            return takeAnswer();
        case Op::Wait:
            return advance(qint64(tenths) * 100);
        case Op::ToggleApplying:
            conversation_.setApplying(!conversation_.applying());
            return;
        case Op::Opening:
            conversation_.opening(now_);
            return;
        case Op::ScanRules:
            conversation_.setRules(scanRules());
            return;
        case Op::LinkRules:
            conversation_.setRules(linkRules());
            return;
        case Op::WaitPeriod:
            return advance(linkRules().keepAliveMs);
        case Op::SilenceTold:
            conversation_.silenceTold();
            return;
        case Op::ToggleAnswering:
            answering_ = !answering_;
            return;
        }
    }

    void drain() {
        for (;;) {
            const qsizetype before = conversation_.pending();
            const std::optional<ConversationEvent> event = conversation_.nextEvent();
            if (!event)
                return;
            checkCut(*event, before, conversation_.pending());
            heardFromDevice(*event);
        }
    }

    void heardFromDevice(const ConversationEvent& event) {
        switch (event.kind) {
        case Kind::PasswordPrompt:
            prompted_ = true;
            if (answering_)
                logIn();
            return;
        case Kind::LoggedIn:
            loggedIn_ = loggedInThisConnection_ = true;
            if (answering_)
                request();
            return;
        case Kind::Configuration:
            ++configurations_;
            if (answering_)
                acknowledge();
            return;
        case Kind::ConfigurationDuringApply:
            check(conversation_.applying() || conversation_.documentInFlight(),
                  "a block is dropped only while a document is applied");
            return;
        case Kind::WrongPassword:
            refusedSinceDocument_ = true;
            check(event.tellNow != conversation_.documentInFlight(),
                  "a refusal is told now unless a document awaits its answer");
            return;
        case Kind::Reconfigured:
            confirmedSinceDocument_ = true;
            return;
        case Kind::PartlyApplied:
            partlySinceDocument_ = true;
            return;
        default:
            return;
        }
    }

    void logIn() {
        const QByteArray bytes = conversation_.logIn(Password, now_);
        check(bytes.isEmpty() || (prompted_ && bytes == WireText::loginLine(Password)),
              "a login goes only to a prompt");
        if (!bytes.isEmpty())
            prompted_ = false;
    }

    void request() {
        const QByteArray bytes = conversation_.requestConfiguration(now_);
        check(bytes.isEmpty() || (loggedIn_ && bytes == WireText::ConfigurationRequest),
              "the configuration is asked for only once the login is taken");
        if (!bytes.isEmpty())
            loggedIn_ = false;
    }

    void acknowledge() {
        const QByteArray bytes = conversation_.acknowledge();
        if (bytes.isEmpty())
            return;
        check(bytes == WireText::KeepAlive && ++acknowledged_ <= configurations_,
              "one acknowledgement for each configuration taken");
    }

    void sendDocument() {
        const QByteArray bytes = conversation_.sendDocument(Document, now_);
        check(bytes.isEmpty() ||
                  (loggedInThisConnection_ && bytes == WireText::documentLine(Document)),
              "a document goes only once the login is taken, as given");
        documentSent_ = true;
        documentDeadline_ = now_ + conversation_.rules().applyWaitMs;
        documentEnded_ = bytes.isEmpty();
        confirmedSinceDocument_ = partlySinceDocument_ = refusedSinceDocument_ = false;
    }

    void takeAnswer() {
        const bool inFlight = conversation_.documentInFlight();
        const std::optional<ApplyAnswer> answer = conversation_.takeApplyAnswer(now_);
        if (!answer)
            return check(inFlight, "only a document in flight waits");
        if (!inFlight)
            return check(answer->outcome == ApplyOutcome::NotConfirmed,
                         "without a document nothing is confirmed");
        check(documentSent_, "an answer is to a document sent");
        switch (answer->outcome) {
        case ApplyOutcome::Applied:
            check(confirmedSinceDocument_, "applied only when confirmed after the document");
            break;
        case ApplyOutcome::PartlyApplied:
            check(partlySinceDocument_ && !confirmedSinceDocument_,
                  "partly applied only when said after the document, and no confirmation");
            break;
        case ApplyOutcome::WrongPassword:
            check(refusedSinceDocument_ && !confirmedSinceDocument_ && !partlySinceDocument_,
                  "a refusal is the answer only alone");
            break;
        case ApplyOutcome::NotConfirmed:
            check(!confirmedSinceDocument_ && !partlySinceDocument_ && !refusedSinceDocument_ &&
                      (documentEnded_ || now_ >= documentDeadline_),
                  "not confirmed only when nothing came in time");
            break;
        }
        check(answer->refusalBeside == (refusedSinceDocument_ && answer->outcome != ApplyOutcome::WrongPassword),
              "a refusal beside a confirmation is told apart");
        check(!conversation_.documentInFlight(), "an answer is taken once");
        documentSent_ = false;
    }

    void advance(qint64 ms) {
        now_ += ms;
        while (const std::optional<ConversationEvent> event = conversation_.timeReached(now_)) {
            if (event->kind == Kind::KeepAlive) {
                check(heard_ && event->bytes == WireText::KeepAlive,
                      "a keep-alive only after the device spoke in the period");
                heard_ = false;
            } else if (event->kind == Kind::DeviceSilent) {
                check(!heard_, "silence only when the device said nothing in the period");
            } else {
                check(event->kind == Kind::NoAnswer, "the clock ends stages and periods only");
            }
        }
        const std::optional<ConversationTime> next = conversation_.nextDeadline();
        check(!next || *next > now_, "after the clock's events nothing is overdue");
    }

    DeviceConversation conversation_{linkRules()};
    ConversationTime now_ = 0;
    bool answering_ = true;
    bool heard_ = false;
    bool prompted_ = false;
    bool loggedIn_ = false;
    bool loggedInThisConnection_ = false;
    int configurations_ = 0;
    int acknowledged_ = 0;
    bool documentSent_ = false;
    ConversationTime documentDeadline_ = 0;
    bool documentEnded_ = false;
    bool confirmedSinceDocument_ = false;
    bool partlySinceDocument_ = false;
    bool refusedSinceDocument_ = false;
};

} // namespace

void FuzzTargets::receive(const QByteArray& bytes) {
    Client client;
    // The device's bytes reach a conversation only once it is connected.
    QList<Step> steps = stepsOf(bytes);
    steps.prepend(Op::Connected);
    client.run(steps);
}
