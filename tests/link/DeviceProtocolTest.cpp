#include "platform/xml/Win1250Declaration.h"
#include "link/DeviceProtocol.h"
#include "link/ReceiveBuffer.h"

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
            ASSERT_EQ(buffer.lineEnd(), text.indexOf(ReceiveBuffer::LineEnd));
            ASSERT_EQ(buffer.blockStart(), text.indexOf(ReceiveBuffer::BlockStart));
            ASSERT_EQ(buffer.blockEnd(), text.indexOf(ReceiveBuffer::BlockEnd));
            ASSERT_EQ(buffer.declarationStart(), text.indexOf(ReceiveBuffer::DeclarationStart));
            ASSERT_EQ(buffer.declarationEnd(), text.indexOf(ReceiveBuffer::DeclarationEnd));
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
        QByteArray(Win1250Declaration) + block + "\r\n",
        "STAV: v provozu\r\n",
        "<!--Vsechna prenastaveni nebyla provedena-->\r\n",
        "<!--Prevodnik prenastaven-->\r\n",
        "E >\r\n",
    };
    const QList<Said> whole = eventsOf(conversation);
    ASSERT_EQ(whole, (QList<Said>{{Kind::PasswordPrompt, conversation[0]},
                                  {Kind::LoggedIn, conversation[1]},
                                  {Kind::Configuration, Win1250Declaration + block},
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
