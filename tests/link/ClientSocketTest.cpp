/*
 * Exercises ClientSocket against the fixture's device simulator, bare QTcpServer peers and an
 * injected fault table. EventRecorder records each handler call as a string so whole sequences can
 * be compared. Each test sets host and port, calls open(), then drives the Qt event loop with
 * QTest waits, because events arrive from the loop and not from inside open() or release(). The
 * cases cover event order, close and release, re-entrant read events, failures reported as numeric
 * error events, where handler exceptions go, and holding back a peer that sends faster than the
 * program takes data.
 */
#include "link/ClientSocket.h"

#include "LinkTestSupport.h"
#include "link/SocketErrorCodes.h"

#include <QEventLoop>
#include <QPointer>
#include <QTcpServer>
#include <QTest>

namespace {

// Records the socket's events as text, in order.
struct EventRecorder {
    // Tests compare whole lists, so order and exact text matter; connect and disconnect entries
    // record whether active() was true when the handler ran.
    QStringList events;

    void attach(ClientSocket& socket) {
        socket.onConnecting = [this](ClientSocket&) {
            events.append("connecting");
        };
        socket.onConnect = [this](ClientSocket& s) {
            events.append(s.active() ? "connect(active)" : "connect");
        };
        socket.onRead = [this](ClientSocket& s) {
            events.append("read " + s.receiveText());
        };
        socket.onDisconnect = [this](ClientSocket& s) {
            events.append(s.active() ? "disconnect(active)" : "disconnect");
        };
        socket.onError = [this](ClientSocket&, int& code) {
            events.append("error " + QString::number(code));
        };
    }
};

// Port 0 makes the system choose a free port; once the server is destroyed nothing listens there,
// so the refused-connection case below aims at it.
quint16 portWithoutListener() {
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort(); // free again once the server is gone
}

} // namespace

class ClientSocketTest : public LinkTest {};

TEST_F(ClientSocketTest, EventsComeFromTheMessageLoopNeverFromOpenOrRelease) {
    DeviceSimulator& device = startSimulator();
    ClientSocket socket;
    EventRecorder recorder;
    recorder.attach(socket);
    socket.setHost("127.0.0.1");
    socket.setPort(device.port());
    socket.open();
    // open() itself raises no event; the loop must run before any handler is called.
    EXPECT_TRUE(recorder.events.isEmpty());

    // qWaitFor runs the event loop; the first three events are the connect sequence and the read
    // of the simulator's password prompt.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.events.size() >= 3; }, 5000));
    EXPECT_EQ(recorder.events.mid(0, 3),
              QStringList({"connecting", "connect(active)",
                           "read " + DeviceSimulator::PasswordPrompt + "\r\n"}));
    EXPECT_TRUE(socket.active());

    // Close disconnects inside the call; the device's later view of it adds nothing.
    socket.close();
    EXPECT_EQ(recorder.events.last(), "disconnect");
    EXPECT_FALSE(socket.active());
    socket.sendText("?\r");
    QTest::qWait(50);
    // Four events: the three from opening plus the disconnect raised inside close(); the send
    // after close reaches no device.
    EXPECT_EQ(recorder.events.size(), 4);
    EXPECT_TRUE(device.received().isEmpty());

    // Release of a connected socket raises nothing, drops sends and frees it later.
    auto* released = new ClientSocket;
    EventRecorder quiet;
    quiet.attach(*released);
    released->setHost("127.0.0.1");
    released->setPort(device.port());
    released->open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return released->active(); }, 5000));
    // QPointer turns null when the object is deleted, which shows that release() frees it later
    // through the loop.
    QPointer<ClientSocket> watch(released);
    const int before = static_cast<int>(quiet.events.size());
    released->release();
    released->sendText("Sdemo\r");
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.isNull(); }, 5000));
    EXPECT_EQ(quiet.events.size(), before);
    EXPECT_TRUE(device.received().isEmpty());
}

TEST_F(ClientSocketTest, ReadEventArrivesWhileAnEarlierReadHandlerIsSuspended) {
    DeviceSimulator& device = startSimulator();
    ClientSocket socket;
    socket.setHost("127.0.0.1");
    socket.setPort(device.port());
    QByteArrayList reads;
    // depth counts read handlers running at once; deepest reaching 2 shows that the second read
    // ran inside the first.
    int depth = 0;
    int deepest = 0;
    socket.onRead = [&](ClientSocket& s) {
        ++depth;
        deepest = std::max(deepest, depth);
        reads.append(s.receiveText());
        if (depth == 1) {
            // Stays suspended as a modal window would, while the device goes on talking.
            device.sendRaw("second\r\n");
            // Waiting runs the loop, so the next read event is delivered while this handler is
            // still on the stack.
            EXPECT_TRUE(QTest::qWaitFor([&] { return reads.size() >= 2; }, 5000));
        }
        --depth;
    };
    socket.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return reads.size() >= 2; }, 5000));
    EXPECT_EQ(deepest, 2);
    EXPECT_EQ(reads.last(), "second\r\n");
}

TEST_F(ClientSocketTest, FailuresArriveAsErrorEventsWithWindowsSocketsCodes) {
    // The injector fakes a failure by host name at the lookup or connect stage; any other host
    // gets a real connection attempt.
    SocketFaults::setInjector(
        [](const QString& host, quint16) -> std::optional<SocketFaults::Fault> {
            using Stage = SocketFaults::Fault::Stage;
            if (host == "lookup.test")
                return SocketFaults::Fault{Stage::Lookup, SocketErrorCodes::HostNotFound};
            if (host == "unreachable.test")
                return SocketFaults::Fault{Stage::Connect, 10065};
            if (host == "stall.test")
                return SocketFaults::Fault{Stage::Connect, 0};
            return std::nullopt;
        });
    // The stall fault carries no code, so it ends only when the connect timeout, shortened here to
    // 200 ms, runs out.
    changeTimings([](LinkTimings& t) { t.socketConnectTimeoutMs = 200; });
    const quint16 refusedPort = portWithoutListener();

    const auto attempt = [](const QString& host, quint16 port) {
        ClientSocket socket;
        EventRecorder recorder;
        recorder.attach(socket);
        socket.setHost(host);
        socket.setPort(port);
        socket.open();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !recorder.events.isEmpty() && recorder.events.last().startsWith("error");
            },
            5000));
        QTest::qWait(20); // nothing may follow the error
        return recorder.events;
    };
    // A lookup failure comes before connecting starts, so it is the only event; connect-stage
    // failures follow a connecting event, and the stall ends as 10060 after the timeout.
    EXPECT_EQ(attempt("lookup.test", 9999), QStringList({"error 11001"}));
    EXPECT_EQ(attempt("unreachable.test", 9999), QStringList({"connecting", "error 10065"}));
    EXPECT_EQ(attempt("stall.test", 9999), QStringList({"connecting", "error 10060"}));
    EXPECT_EQ(attempt("127.0.0.1", refusedPort), QStringList({"connecting", "error 10061"}));
    EXPECT_EQ(attempt("", 9999), QStringList({"error 1110"}));
    // Numbers the C library would read its own ways reach no host at all.
    EXPECT_EQ(attempt("10.1", 9999), QStringList({"error 11001"}));
    EXPECT_EQ(attempt("127.0.0.256", 9999), QStringList({"error 11001"}));
    // Nor do hexadecimal bytes or one number: a name whose last label begins with a
    // digit is an address.
    for (const char* host : {"0x7f.0.0.8", "127.0.0.0x8", "0x7f000001", "2130706433", "127.0.0.1."})
        EXPECT_EQ(attempt(host, 9999), QStringList({"error 11001"})) << host;

    // Zeros padding a byte keep it decimal: 127.0.0.010 is .10, not the octal .8.
    QTcpServer tenth;
    ASSERT_TRUE(tenth.listen(QHostAddress("127.0.0.10"), 0));
    ClientSocket padded;
    EventRecorder recorder;
    recorder.attach(padded);
    padded.setHost("127.000.0.010");
    padded.setPort(tenth.serverPort());
    padded.open();
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.events.contains("connect(active)") ||
                                             recorder.events.contains("connect"); }, 5000))
        << recorder.events.join(", ").toStdString();
}

TEST_F(ClientSocketTest, HandlerErrorsReachTheErrorBoxOrTheCallerOfClose) {
    DeviceSimulator& device = startSimulator();
    ClientSocket socket;
    socket.setHost("127.0.0.1");
    socket.setPort(device.port());
    socket.onRead = [](ClientSocket& s) {
        s.receiveText();
        throw Error("read failed");
    };
    socket.onDisconnect = [](ClientSocket&) {
        throw Error("script failed");
    };
    socket.open();
    // The read handler's Error is caught and shown through the fixture's errorBoxes; the
    // disconnect handler's Error, raised inside close(), reaches its caller instead and adds no
    // box.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errorBoxes.isEmpty(); }, 5000));
    EXPECT_EQ(errorBoxes, QStringList({"read failed"}));

    EXPECT_THROW(socket.close(), Error);
    EXPECT_EQ(errorBoxes.size(), 1);
}

TEST_F(ClientSocketTest, AFloodingDeviceIsHeldBackUntilTheProgramTakesWhatItSent) {
    // Six times the limit, so the peer keeps sending well past what the socket holds.
    constexpr qsizetype flood = 6 * ClientSocket::HeldBytesLimit;
    QTcpServer device;
    ASSERT_TRUE(device.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&device, &QTcpServer::newConnection, [&] {
        device.nextPendingConnection()->write(QByteArray(flood, 'x'));
    });
    ClientSocket socket;
    socket.setHost("127.0.0.1");
    socket.setPort(device.serverPort());
    qsizetype taken = 0;
    qsizetype heldWhileBusy = 0;
    bool busy = false;
    socket.onRead = [&](ClientSocket& s) {
        if (busy)
            return; // a read event raised while the first handler is suspended
        if (taken == 0) {
            // Suspended as a modal window would be, taking nothing while the device floods.
            busy = true;
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return s.receiveLength() >= ClientSocket::HeldBytesLimit; }, 5000));
            // Recorded once holding reached the limit; the equality below shows the socket held no
            // more than HeldBytesLimit while the handler took nothing.
            heldWhileBusy = s.receiveLength();
            busy = false;
        }
        taken += s.receiveText().size();
    };
    socket.open();
    // Once the handler takes text, reading resumes until the whole flood has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return taken == flood; }, 20000)) << taken;
    EXPECT_EQ(heldWhileBusy, ClientSocket::HeldBytesLimit);
}
