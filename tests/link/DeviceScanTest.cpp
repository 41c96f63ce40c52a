/*
 * Checks how text ranges become scan addresses and how a network scan sorts what answers on those
 * addresses. AddressRange::parse turns blocks, spans and lists into addresses, keeping first-seen
 * order, dropping repeats and refusing more than 65536 in total. The DeviceScan tests start local
 * listeners on loopback addresses that all share one port, because a scan probes a single port on
 * every address. Each scan's found signal fills a map keyed by address, and its finished signal
 * ends a wait that keeps the event loop turning. The listeners, the scan and the test therefore
 * all run on one thread.
 */
#include "link/DeviceScan.h"

#include "link/AddressRange.h"
#include "platform/Error.h"
#include "tools/devsim/DeviceSimulator.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// Returns the error a range raises, or an empty string when parse accepts it, so an empty result
// means the text was valid.
QString failureOf(const QString& range) {
    try {
        AddressRange::parse(range);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

// Turns each parsed address back into dotted text, so a wrong order or a missing address shows up
// as a readable list.
QStringList addressesOf(const QString& range) {
    QStringList texts;
    for (quint32 address : AddressRange::parse(range))
        texts << AddressRange::text(address);
    return texts;
}

} // namespace

TEST(AddressRange, BlocksSpansAndListsWithinTheBound) {
    // The /30 clears the two host bits: .5 falls in the block .4 to .7, so all four addresses come
    // back and not just the one written.
    EXPECT_EQ(addressesOf("10.0.0.5/30"),
              (QStringList{"10.0.0.4", "10.0.0.5", "10.0.0.6", "10.0.0.7"}));
    // A span carries across an octet: after .255 comes 10.0.1.0.
    EXPECT_EQ(addressesOf("10.0.0.254-10.0.1.1"),
              (QStringList{"10.0.0.254", "10.0.0.255", "10.0.1.0", "10.0.1.1"}));
    EXPECT_EQ(addressesOf("10.0.0.9-11, 10.0.0.10 10.0.0.1"),
              (QStringList{"10.0.0.9", "10.0.0.10", "10.0.0.11", "10.0.0.1"}));
    // A /16 holds 2^16 = 65536 addresses, exactly the bound, and is accepted.
    EXPECT_EQ(AddressRange::parse("10.0.0.0/16").size(), 65536u);
    // A /15 holds 2^17 = 131072 addresses, so it is refused with the count in the message.
    EXPECT_EQ(failureOf("10.0.0.0/15"),
              "The range holds 131072 addresses; a scan takes at most 65536");
    // The bound applies to the whole text: 65536 from the block plus one listed address gives
    // 65537.
    EXPECT_EQ(failureOf("10.0.0.0/16,10.1.0.0"),
              "The range holds 65537 addresses; a scan takes at most 65536");
    // A host name, a prefix above 32, a descending span, three octets, an octet above 255 and
    // empty text are all refused.
    for (const char* wrong :
         {"converter.local", "10.0.0.0/33", "10.0.0.9-10.0.0.1", "10.0.1", "256.0.0.1", ""})
        EXPECT_TRUE(failureOf(wrong).startsWith("Invalid range")) << wrong;
    // Leading zeros, as a spreadsheet pads them, are decimal: never octal.
    EXPECT_EQ(addressesOf("127.0.0.010-012, 010.000.000.08"),
              (QStringList{"127.0.0.10", "127.0.0.11", "127.0.0.12", "10.0.0.8"}));
    // A four-digit octet is refused even though its value would be 10; hex and exponent forms are
    // refused too.
    for (const char* wrong : {"127.0.0.0010", "0x7f.0.0.1", "127.0.0.1e1"})
        EXPECT_TRUE(failureOf(wrong).startsWith("Invalid range")) << wrong;
}

// Converters that differ, a service that answers otherwise, and silence on every
// other address of the block: the scan finds exactly the converters. Without a
// password they hear nothing; with it each reports its own identity.
TEST(DeviceScan, FindsExactlyTheConvertersAndSendsNothingWithoutAPassword) {
    // Answers with a protocol banner, so the scan meets a service that talks but is not a
    // converter. Port 0 picks a free port, which the converters then reuse.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress(QStringLiteral("127.0.0.4")), 0));
    const quint16 port = other.serverPort();
    QObject::connect(&other, &QTcpServer::newConnection, [&] {
        QTcpSocket* client = other.nextPendingConnection();
        client->write("SSH-2.0-OpenSSH_9.2\r\n");
    });
    // Two converters whose types and serials differ, so each result can be matched to the listener
    // that gave it.
    std::vector<std::unique_ptr<DeviceSimulator>> devices;
    for (const auto& [address, type] :
         {std::pair{"127.0.0.2", "DEMO-485"}, std::pair{"127.0.0.3", "DEMO-232"}}) {
        DeviceSimulator::Options options;
        options.address = QHostAddress(QString::fromLatin1(address));
        options.port = port;
        // The serial contains the address, which makes each reported identity point to one
        // simulator.
        options.configuration = QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?><XML>"
                                           "<DEVICE type=\"") +
                                type + "\" version=\"2.1\" serial=\"S-" + address + "\"/></XML>";
        devices.push_back(std::make_unique<DeviceSimulator>(options));
        ASSERT_TRUE(devices.back()->listen()) << address;
    }

    const auto scan = [&](const QByteArray& password) {
        std::map<QString, ScanResult> results;
        DeviceScan run(AddressRange::parse(QStringLiteral("127.0.0.0/28")), port, 1000, password);
        bool finished = false;
        QObject::connect(&run, &DeviceScan::found,
                         [&](const ScanResult& result) { results[result.address] = result; });
        QObject::connect(&run, &DeviceScan::finished, [&] { finished = true; });
        run.start();
        EXPECT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));
        return results;
    };

    // Only addresses that answer are reported: the 13 silent ones add no entry, which leaves
    // three.
    std::map<QString, ScanResult> found = scan({});
    ASSERT_EQ(found.size(), 3u);
    EXPECT_TRUE(found["127.0.0.2"].found);
    EXPECT_TRUE(found["127.0.0.3"].found);
    EXPECT_FALSE(found["127.0.0.4"].found);
    EXPECT_TRUE(found["127.0.0.4"].error.startsWith("not a converter"))
        << found["127.0.0.4"].error.toStdString();
    // Without a password no login happens, so no identity is read.
    EXPECT_TRUE(found["127.0.0.2"].identity.type.isEmpty());
    // Each simulator records what it received; without a password nothing may have been sent.
    for (const auto& device : devices)
        EXPECT_TRUE(device->received().isEmpty()) << device->received().join('|').constData();

    // With the password, each converter's type, version and serial come from the configuration it
    // sends.
    found = scan("demo");
    EXPECT_EQ(found["127.0.0.2"].identity.type, "DEMO-485");
    EXPECT_EQ(found["127.0.0.2"].identity.serial, "S-127.0.0.2");
    EXPECT_EQ(found["127.0.0.3"].identity.type, "DEMO-232");
    EXPECT_EQ(found["127.0.0.3"].identity.version, "2.1");
    EXPECT_TRUE(found["127.0.0.3"].error.isEmpty()) << found["127.0.0.3"].error.toStdString();
    // The scan only reads the configuration; it must never write one to the device.
    for (const auto& device : devices)
        EXPECT_FALSE(device->received().join().contains("<XML>"))
            << "the scan sent a configuration";

    // A scan that goes before its probes have ended takes them along.
    {
        // The scan is destroyed after a single turn of the event loop, while its probes are still
        // connecting.
        DeviceScan early(AddressRange::parse(QStringLiteral("127.0.0.0/28")), port, 1000, "demo");
        early.start();
        QCoreApplication::processEvents();
    }
    // Runs the events still queued after the scan is gone, so the test finishes only if its ended
    // probes handle them.
    QCoreApplication::processEvents();
}

// Services that misbehave at each stage of a probe with a password: each ends within
// its stage's time-out (a drip of bytes gives no more time) or its size bound, and the
// password goes only to the prompt line converters send.
TEST(DeviceScan, ImitatorsDripsAndFloodsEndWithinTheirBounds) {
    // A scripted misbehaving service: a greeting on connect, then, once anything is heard, the
    // afterwards bytes repeated every everyMs.
    struct Service {
        const char* address;
        QByteArray greeting;
        // What it does once it has heard something: drip or flood, for ever.
        QByteArray afterwards;
        int everyMs;
    };
    // .21 has a banner, not a prompt. .22 drips one byte per 150 ms, below the 500 ms time-out, so
    // only a whole-stage limit ends it. .23 writes 16384 × "x\r\n" = 49152 bytes each time, past
    // 65536 after the login. .24 never finishes its prompt. .25 passes the login, then sends 768
    // KiB each time, past the 1 MiB configuration bound.
    const Service services[] = {
        {"127.0.0.21", "SSH-2.0-OpenSSH_9.2 S*****\r\n", {}, 0},
        {"127.0.0.22", "Zadejte heslo: S*****\r\n", "x", 150},
        {"127.0.0.23", "Zadejte heslo: S*****\r\n",
         QByteArray(16 * 1024, 'x').replace("x", "x\r\n"), 1},
        {"127.0.0.24", "Zadejte hes", {}, 0},
        // Logged in, then no end to what should be the configuration: in pieces so large
        // that the bound, not the time-out, ends it however slow the machine is.
        {"127.0.0.25", "Zadejte heslo: S*****\r\n", "S >\r\n" + QByteArray(768 * 1024, 'y'), 1},
    };
    // Everything each service received, keyed by its address, so the test can check where the
    // password went.
    std::map<QString, QByteArray> heard;
    std::vector<std::unique_ptr<QTcpServer>> servers;
    // Starts at 0 so the first listener picks a free port; each later listener takes the port the
    // first one got.
    quint16 port = 0;
    for (const Service& service : services) {
        auto server = std::make_unique<QTcpServer>();
        ASSERT_TRUE(server->listen(QHostAddress(QString::fromLatin1(service.address)), port));
        port = server->serverPort();
        // Kept as a raw pointer because the unique_ptr is moved into the vector before any
        // connection arrives.
        QTcpServer* listening = server.get();
        // The service is captured by value so its bytes outlive this loop iteration.
        QObject::connect(listening, &QTcpServer::newConnection, [&, listening, service] {
            QTcpSocket* client = listening->nextPendingConnection();
            client->write(service.greeting);
            QObject::connect(client, &QTcpSocket::readyRead, [&, client, service] {
                heard[QString::fromLatin1(service.address)] += client->readAll();
                // A timer child marks a client that already has one, so later reads do not start a
                // second drip or flood.
                if (service.afterwards.isEmpty() || client->findChild<QTimer*>())
                    return;
                // Parented to the client, so it stops and is deleted together with the connection.
                auto* again = new QTimer(client);
                QObject::connect(again, &QTimer::timeout, [client, service] {
                    // Writes only while under 1 MiB is queued, which keeps the test's own memory
                    // bounded once the scan stops reading.
                    if (client->bytesToWrite() < (1 << 20))
                        client->write(service.afterwards);
                });
                again->start(service.everyMs);
            });
        });
        servers.push_back(std::move(server));
    }

    std::map<QString, ScanResult> results;
    // Covers .21 to .25 with a 500 ms time-out per stage; the error texts below quote that figure.
    DeviceScan scan(AddressRange::parse(QStringLiteral("127.0.0.21-25")), port, 500, "demo");
    bool finished = false;
    QObject::connect(&scan, &DeviceScan::found,
                     [&](const ScanResult& result) { results[result.address] = result; });
    QObject::connect(&scan, &DeviceScan::finished, [&] { finished = true; });
    scan.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished; }, 10000));

    const auto& imitator = results["127.0.0.21"];
    EXPECT_FALSE(imitator.found);
    EXPECT_TRUE(imitator.error.startsWith("not a converter")) << imitator.error.toStdString();
    EXPECT_TRUE(heard["127.0.0.21"].isEmpty()) << "the password went to a banner";
    const auto& drip = results["127.0.0.22"];
    // The prompt identified a converter, so it counts as found even though the login then timed
    // out.
    EXPECT_TRUE(drip.found);
    EXPECT_EQ(drip.error, "no answer in time: no answer to the login within 500 ms");
    EXPECT_EQ(results["127.0.0.23"].error, "more than 65536 bytes after the login");
    const auto& slow = results["127.0.0.24"];
    EXPECT_FALSE(slow.found);
    EXPECT_EQ(slow.error, "no answer in time: no password prompt within 500 ms");
    EXPECT_EQ(results["127.0.0.25"].error, "the configuration never ended within 1048576 bytes");
}
