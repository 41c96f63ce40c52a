#include "link/protocol/DeviceConversation.h"
#include "link/protocol/DeviceProtocol.h"
#include "link/protocol/ReceiveBuffer.h"
#include "link/protocol/WireText.h"

#include <QByteArrayList>
#include <QList>
#include <gtest/gtest.h>
#include <random>

// The kept marker positions must always be what a search of the whole text finds,
// whatever is appended and wherever text is taken: pieces of the markers are
// appended and cut so that markers form across joints and are cut in two.
TEST(ReceiveBuffer, KeptPositionsMatchAFreshSearchAfterAnyChange) {
    const QByteArray pieces[] = {"\r", "\n", "<XML>", "</XML>", "<?xml", "?>", "<", "/",
                                 "XML", ">", "?", "x", "ml", "abc"};
    std::mt19937 random(20261210);
    for (int round = 0; round < 200; ++round) {
        ReceiveBuffer buffer;
        for (int step = 0; step < 60; ++step) {
            const unsigned choice = random() % 4;
            if (choice < 2 || buffer.size() == 0) {
                QByteArray bytes;
                for (unsigned n = random() % 4 + 1; n > 0; --n)
                    bytes += pieces[random() % std::size(pieces)];
                buffer.append(bytes);
            } else {
                // From the front or from inside.
                const qsizetype position =
                    choice == 2 ? 0 : static_cast<qsizetype>(random() % buffer.size());
                buffer.remove(position,
                              static_cast<qsizetype>(random() % (buffer.size() - position) + 1));
            }
            // Asked after some changes only, so that changes also meet positions not
            // yet searched for.
            if (random() % 3 == 0)
                continue;
            const QByteArray& text = buffer.text();
            SCOPED_TRACE(text.toStdString());
            ASSERT_EQ(buffer.lineEnd(), text.indexOf(WireText::LineEnd));
            ASSERT_EQ(buffer.blockStart(), text.indexOf(WireText::BlockStart));
            ASSERT_EQ(buffer.blockEnd(), text.indexOf(WireText::BlockEnd));
            ASSERT_EQ(buffer.declarationStart(), text.indexOf(WireText::DeclarationStart));
            ASSERT_EQ(buffer.declarationEnd(), text.indexOf(WireText::DeclarationEnd));
        }
    }
}

namespace {

using Said = std::pair<DeviceEvent::Kind, QByteArray>;

// Feeds the reads in order and takes every event each one completes.
QList<Said> eventsOf(const QByteArrayList& reads) {
    DeviceProtocol protocol;
    QList<Said> events;
    for (const QByteArray& read : reads) {
        protocol.receive(read);
        while (const std::optional<DeviceEvent> event = protocol.nextEvent())
            events.append({event->kind, event->bytes});
    }
    EXPECT_EQ(protocol.pending(), 0);
    return events;
}

} // namespace

// A device's messages, each sent after the client's answer to the one before, arrive
// cut at any byte: the prompt, the block with its declaration, the confirmations and
// the refusal each give the same events as when they arrive whole.
TEST(DeviceProtocol, MessagesCutAtAnyByteGiveTheSameEvents) {
    using Kind = DeviceEvent::Kind;
    const QByteArray block = "<XML>\r\n<DEVICE type=\"T\" version=\"1\"/>\r\n</XML>";
    const QByteArrayList conversation = {
        "Zadejte heslo: S*****\r\n",
        "S >\r\n",
        WireText::stored(block) + "\r\n",
        "STAV: v provozu\r\n",
        "<!--Vsechna prenastaveni nebyla provedena-->\r\n",
        "<!--Prevodnik prenastaven-->\r\n",
        "E >\r\n",
    };
    const QList<Said> whole = eventsOf(conversation);
    ASSERT_EQ(whole, (QList<Said>{{Kind::PasswordPrompt, conversation[0]},
                                  {Kind::LoggedIn, conversation[1]},
                                  {Kind::Configuration, WireText::stored(block)},
                                  {Kind::TextLine, "\r\n"},
                                  {Kind::TextLine, conversation[3]},
                                  {Kind::PartlyApplied, conversation[4]},
                                  {Kind::Reconfigured, conversation[5]},
                                  {Kind::WrongPassword, conversation[6]}}));

    QByteArrayList byteByByte;
    for (qsizetype message = 0; message < conversation.size(); ++message) {
        const QByteArray& text = conversation[message];
        for (qsizetype cut = 1; cut < text.size(); ++cut) {
            QByteArrayList reads = conversation;
            reads[message] = text.left(cut);
            reads.insert(message + 1, text.mid(cut));
            ASSERT_EQ(eventsOf(reads), whole) << text.left(cut).toStdString() << "|";
        }
        for (const char byte : text)
            byteByByte.append(QByteArray(1, byte));
    }
    EXPECT_EQ(eventsOf(byteByByte), whole);
}

namespace {

using Event = ConversationEvent::Kind;
using Phase = DeviceConversation::Phase;

const QByteArray Prompt = "Zadejte heslo: S*****\r\n";
const QByteArray Block = "<XML>\r\n<DEVICE type=\"T\" version=\"1\"/>\r\n</XML>";
const QByteArray Confirmed = "<!--Prevodnik prenastaven-->\r\n";
const QByteArray Partly = "<!--Vsechna prenastaveni nebyla provedena-->\r\n";
const QByteArray Refused = "E >\r\n";

ConversationRules linkRules() {
    ConversationRules rules;
    rules.keepAliveMs = 10000;
    rules.applyWaitMs = 10000;
    return rules;
}

// A client that answers as the link does, on a clock the test moves: what it writes,
// hears and decides goes down as text, so that two runs compare whole.
class LinkLikeClient {
public:
    explicit LinkLikeClient(const ConversationRules& rules = linkRules()) : conversation(rules) {}

    void device(const QByteArray& bytes) {
        conversation.receive(bytes);
        while (const std::optional<ConversationEvent> event = conversation.nextEvent()) {
            said.append(QStringLiteral("%1 %2").arg(int(event->kind)).arg(QString::fromLatin1(event->bytes)));
            switch (event->kind) {
            case Event::PasswordPrompt:
                write(conversation.logIn("demo", now));
                break;
            case Event::LoggedIn:
                write(conversation.requestConfiguration(now));
                break;
            case Event::Configuration:
                write(conversation.acknowledge());
                break;
            case Event::WrongPassword:
                said.append(event->tellNow ? "refusal told" : "refusal left to the answer");
                connectionEnds();
                break;
            default:
                break;
            }
        }
        takeAnswer();
    }

    void sendDocument(const QByteArray& document) {
        write(conversation.sendDocument(document, now));
    }

    // The clock moves on in the steps the link's wait takes.
    void until(ConversationTime time) {
        while (now < time) {
            now = std::min<ConversationTime>(time, now + 100);
            while (const std::optional<ConversationEvent> event = conversation.timeReached(now)) {
                said.append(QStringLiteral("%1 at %2").arg(int(event->kind)).arg(now));
                if (event->kind == Event::KeepAlive)
                    write(event->bytes);
                if (event->kind == Event::DeviceSilent) {
                    conversation.silenceTold();
                    connectionEnds();
                }
            }
            takeAnswer();
        }
    }

    void connect(ConversationTime time) {
        conversation.connected(time);
        connectionOpen = true;
    }

    // As a socket does, the end comes once for each connection.
    void connectionEnds() {
        if (std::exchange(connectionOpen, false))
            said.append(conversation.ended() ? "the sheet hears of the end"
                                             : "the sheet hears nothing");
    }

    DeviceConversation conversation;
    ConversationTime now = 0;
    QByteArrayList written;
    QStringList said;
    QList<ApplyAnswer> answers;
    bool connectionOpen = false;

private:
    void write(const QByteArray& bytes) {
        if (!bytes.isEmpty())
            written.append(bytes);
    }

    void takeAnswer() {
        if (!conversation.documentInFlight())
            return;
        if (const std::optional<ApplyAnswer> answer = conversation.takeApplyAnswer(now)) {
            answers.append(*answer);
            said.append(QStringLiteral("answer %1 at %2").arg(int(answer->outcome)).arg(now));
        }
    }
};

struct Step {
    ConversationTime at;
    QByteArray device;
    QByteArray document = {};
};

// The device's messages, each read as the cut chooses: whole, in two at `cut` of
// message `split`, or byte by byte (`drip`).
LinkLikeClient converse(const QList<Step>& steps, qsizetype split = -1, qsizetype cut = 0,
                        bool drip = false) {
    LinkLikeClient client;
    client.connect(0);
    for (qsizetype n = 0; n < steps.size(); ++n) {
        const Step& step = steps[n];
        client.until(step.at);
        if (!step.document.isEmpty())
            client.sendDocument(step.document);
        if (drip) {
            for (const char byte : step.device)
                client.device(QByteArray(1, byte));
        } else if (n == split) {
            client.device(step.device.left(cut));
            client.device(step.device.mid(cut));
        } else if (!step.device.isEmpty()) {
            client.device(step.device);
        }
    }
    client.until(45000);
    return client;
}

} // namespace

// Login, the configuration, keep-alives, "Set" with its confirmation and at last
// silence, on a fake clock: the same bytes go out and the same things happen whether
// the device's messages come whole, cut at any byte, or a byte at a time.
TEST(DeviceConversation, TheWholeConversationIsTheSameAtEverySplitAndDrip) {
    const QByteArray document = "<XML><A v=\"\xE8\"/></XML>";
    const QList<Step> steps = {
        {100, Prompt},
        {200, "S >\r\n"},
        // A declaration ended by its own line end before the block came would be a
        // line of its own: here the device sends the two together.
        {300, WireText::stored(Block) + "\r\n"},
        {15000, "STAV: v provozu\r\n"},
        // The password prompt wins over the command prompt in the same line; a stray
        // block end is dropped.
        {16000, "S***** S >\r\nstray</XML>\r\n"},
        {21000, {}, document},
        {22000, Confirmed},
    };
    const LinkLikeClient whole = converse(steps);
    EXPECT_EQ(whole.written, QByteArrayList({"Sdemo\r", "<XML/>\r", "?\r", "?\r", "Sdemo\r",
                                             "?\r", document + "\r", "?\r"}));
    EXPECT_TRUE(whole.said.contains(QStringLiteral("%1 stray</XML>").arg(int(Event::StrayBlockEnd))));
    EXPECT_EQ(whole.answers, QList<ApplyAnswer>({{ApplyOutcome::Applied}}));
    // The period after the confirmation heard nothing: the device fell silent.
    EXPECT_TRUE(whole.said.contains(QStringLiteral("%1 at 40000").arg(int(Event::DeviceSilent))));
    EXPECT_EQ(whole.said.last(), "the sheet hears of the end");
    EXPECT_FALSE(whole.conversation.keepsAlive());

    for (qsizetype split = 0; split < steps.size(); ++split) {
        for (qsizetype cut = 1; cut < steps[split].device.size(); ++cut) {
            const LinkLikeClient cutOnce = converse(steps, split, cut);
            ASSERT_EQ(cutOnce.written, whole.written) << split << " at " << cut;
            ASSERT_EQ(cutOnce.said, whole.said) << split << " at " << cut;
        }
    }
    const LinkLikeClient dripped = converse(steps, -1, 0, true);
    EXPECT_EQ(dripped.written, whole.written);
    EXPECT_EQ(dripped.said, whole.said);
}

// Only what the device says after a document answers it; a refusal of the password
// is the answer, or beside a confirmation is told apart; a connection's end leaves no
// mark on the next; a block that comes meanwhile is never taken.
TEST(DeviceConversation, TheAnswerToADocumentIsWhatCameAfterIt) {
    const auto loggedIn = [] {
        LinkLikeClient client;
        client.connect(0);
        client.device(Prompt + "S >\r\n" + Block + "\r\n");
        client.written.clear();
        client.said.clear();
        client.now = 1000;
        return client;
    };
    struct Case {
        const char* what;
        QByteArray before;
        QByteArray after;
        ApplyAnswer answer;
        ConversationTime answeredAt;
    };
    const Case cases[] = {
        {"a late confirmation", Confirmed, {}, {ApplyOutcome::NotConfirmed}, 11000},
        {"confirmed", {}, Confirmed, {ApplyOutcome::Applied}, 1000},
        {"partly", {}, Partly, {ApplyOutcome::PartlyApplied}, 1000},
        {"both", {}, Partly + Confirmed, {ApplyOutcome::Applied}, 1000},
        {"refused", {}, Refused, {ApplyOutcome::WrongPassword}, 1000},
        {"refused beside", {}, Refused + Confirmed, {ApplyOutcome::Applied, true}, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LinkLikeClient client = loggedIn();
        client.device(c.before);
        client.sendDocument("<XML/>");
        ASSERT_EQ(client.written, QByteArrayList({"<XML/>\r"}));
        client.device(c.after);
        client.until(c.answeredAt - 1);
        if (c.answeredAt > 1000) {
            EXPECT_TRUE(client.answers.isEmpty());
        }
        client.until(c.answeredAt);
        EXPECT_EQ(client.answers, QList<ApplyAnswer>({c.answer}));
        if (c.after.startsWith(Refused)) {
            EXPECT_TRUE(client.said.contains("refusal left to the answer"));
            EXPECT_TRUE(client.said.contains("the sheet hears nothing"));
            // The next connection's end is the sheet's to hear.
            client.connect(client.now);
            client.connectionEnds();
            EXPECT_EQ(client.said.last(), "the sheet hears of the end");
        }
    }

    // The wait's end is the clock's: once reached it is due no more (a driver's timer
    // would come back at once for ever), and the answer says it.
    LinkLikeClient waiting = loggedIn();
    waiting.sendDocument("<XML/>");
    while (waiting.conversation.timeReached(11000)) {
    }
    EXPECT_EQ(waiting.conversation.nextDeadline(), 20000);
    EXPECT_EQ(waiting.conversation.takeApplyAnswer(11000)->outcome, ApplyOutcome::NotConfirmed);

    // The connection it went out on ends: no answer can come.
    LinkLikeClient ended = loggedIn();
    ended.sendDocument("<XML/>");
    ended.connectionEnds();
    ended.connect(1000);
    EXPECT_EQ(ended.conversation.takeApplyAnswer(1000)->outcome, ApplyOutcome::NotConfirmed);

    // Before the device took the login a document cannot go.
    LinkLikeClient early;
    early.connect(0);
    early.device(Prompt);
    early.written.clear();
    early.sendDocument("<XML/>");
    EXPECT_TRUE(early.written.isEmpty());
    EXPECT_EQ(early.conversation.takeApplyAnswer(0)->outcome, ApplyOutcome::NotConfirmed);

    // While "Set" runs a block is not taken nor acknowledged; the confirmation behind
    // it in the same read still counts. Afterwards blocks are taken again.
    LinkLikeClient applying = loggedIn();
    applying.conversation.setApplying(true);
    applying.sendDocument("<XML/>");
    applying.device(Block + "\r\n" + Confirmed);
    EXPECT_EQ(applying.said.first(), QStringLiteral("%1 %2")
                                         .arg(int(Event::ConfigurationDuringApply))
                                         .arg(QString::fromLatin1(WireText::stored(Block))));
    EXPECT_EQ(applying.answers, QList<ApplyAnswer>({{ApplyOutcome::Applied}}));
    EXPECT_EQ(applying.written, QByteArrayList({"<XML/>\r"}));
    applying.conversation.setApplying(false);
    applying.device(Block + "\r\n");
    EXPECT_EQ(applying.written.last(), "?\r");

    // A second refusal behind the first finds the connection ended: each is told, and
    // no mark is left for the next connection's end.
    LinkLikeClient twice = loggedIn();
    twice.device(Refused + Refused);
    EXPECT_EQ(twice.said.count("refusal told"), 2);
    EXPECT_EQ(twice.said.count("the sheet hears nothing"), 1);
    twice.connect(twice.now);
    twice.connectionEnds();
    EXPECT_EQ(twice.said.last(), "the sheet hears of the end");
}

// The device must say something in every period: then the client says "?", a period
// that came late counts once, and silence is told once until the operator has read it.
TEST(DeviceConversation, KeepAliveTestsEachPeriodAndTellsSilenceOnce) {
    DeviceConversation conversation(linkRules());
    conversation.connected(500);
    EXPECT_EQ(conversation.nextDeadline(), 10500);
    EXPECT_FALSE(conversation.timeReached(10499));
    conversation.receive("x");
    EXPECT_EQ(conversation.timeReached(10500)->bytes, "?\r");
    conversation.receive("x");
    EXPECT_EQ(conversation.timeReached(35000)->kind, Event::KeepAlive);
    EXPECT_FALSE(conversation.timeReached(35000));
    EXPECT_EQ(conversation.nextDeadline(), 40500);
    EXPECT_EQ(conversation.timeReached(40500)->kind, Event::DeviceSilent);
    EXPECT_FALSE(conversation.timeReached(50500)) << "told again while the message is open";
    conversation.silenceTold();
    EXPECT_EQ(conversation.timeReached(60500)->kind, Event::DeviceSilent);
    conversation.ended();
    EXPECT_FALSE(conversation.keepsAlive());
    EXPECT_FALSE(conversation.nextDeadline());
}

// The scan's rules: each stage has its time from its start however the device drips,
// and a bound on what it takes in; only the converters' own prompt line is answered;
// and no intent gives bytes before the device asked for it.
TEST(DeviceConversation, ProbeStagesEndInTimeAndWithinBounds) {
    ConversationRules rules;
    rules.stageMs = 500;
    rules.stageBytes = 100;
    rules.configurationBytes = 1000;
    rules.linesBeforePrompt = 2;
    rules.exactPrompt = true;
    const auto kindsOf = [](DeviceConversation& conversation, const QByteArray& bytes) {
        conversation.receive(bytes);
        QList<Event> kinds;
        while (const std::optional<ConversationEvent> event = conversation.nextEvent())
            kinds.append(event->kind);
        return kinds;
    };

    DeviceConversation silent(rules);
    silent.opening(0);
    EXPECT_EQ(silent.timeReached(500)->kind, Event::NoAnswer);
    EXPECT_EQ(silent.phase(), Phase::Connecting);

    DeviceConversation probe(rules);
    probe.connected(0);
    EXPECT_TRUE(probe.logIn("demo", 0).isEmpty());
    EXPECT_TRUE(probe.requestConfiguration(0).isEmpty());
    EXPECT_TRUE(probe.acknowledge().isEmpty());
    EXPECT_TRUE(probe.sendDocument("<XML/>", 0).isEmpty());
    EXPECT_EQ(probe.takeApplyAnswer(0)->outcome, ApplyOutcome::NotConfirmed);
    EXPECT_EQ(kindsOf(probe, "SSH-2.0 S*****\r\n"), QList<Event>({Event::PromptInsideLine}));
    EXPECT_EQ(kindsOf(probe, "banner\r\nS >\r\nmore\r\n"),
              QList<Event>({Event::TextLine, Event::LoggedIn, Event::NotAConverter}));

    probe.connected(1000);
    EXPECT_EQ(kindsOf(probe, Prompt), QList<Event>({Event::PasswordPrompt}));
    EXPECT_EQ(probe.logIn("demo", 1300), "Sdemo\r");
    EXPECT_TRUE(probe.logIn("demo", 1300).isEmpty()) << "one prompt, one login";
    for (ConversationTime at = 1400; at < 1800; at += 100) {
        EXPECT_EQ(kindsOf(probe, "x"), QList<Event>());
        EXPECT_FALSE(probe.timeReached(at));
    }
    EXPECT_EQ(probe.timeReached(1800)->kind, Event::NoAnswer);
    EXPECT_EQ(probe.phase(), Phase::LoggingIn);

    probe.connected(2000);
    kindsOf(probe, Prompt);
    probe.logIn("demo", 2000);
    EXPECT_EQ(kindsOf(probe, QByteArray(101, 'x')), QList<Event>({Event::TooMuchInput}));
    EXPECT_EQ(probe.phase(), Phase::LoggingIn);

    // The configuration's own stage and bound.
    probe.connected(3000);
    kindsOf(probe, Prompt);
    probe.logIn("demo", 3000);
    EXPECT_EQ(kindsOf(probe, "S >\r\n"), QList<Event>({Event::LoggedIn}));
    EXPECT_EQ(probe.requestConfiguration(3200), "<XML/>\r");
    EXPECT_EQ(probe.nextDeadline(), 3700);
    EXPECT_EQ(kindsOf(probe, "<XML>" + QByteArray(900, 'y')), QList<Event>());
    EXPECT_EQ(kindsOf(probe, QByteArray(101, 'y')), QList<Event>({Event::TooMuchInput}));
    EXPECT_EQ(probe.phase(), Phase::Requested);
}
