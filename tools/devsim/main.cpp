// konfidor-devsim: a device simulator on a loopback address, for the demo and for
// trying the client without a device; or the device side of a recorded session, replayed.
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "tools/devsim/DeviceSimulator.h"
#include "tools/devsim/SessionReplay.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// An empty error means the options are usable. On error the options hold whatever was read before
// the bad value.
struct Parsed {
    DeviceSimulator::Options options;
    QString error;
};

// --listen and --port; an empty text when both are good.
QString parseEndpoint(const QCommandLineParser& parser, QHostAddress& address, quint16& port) {
    // An unparsable text gives a null address. A loopback check is left to listen.
    address = QHostAddress(parser.value("listen"));
    if (address.isNull())
        return "not an address: " + parser.value("listen");
    bool ok = true;
    const int number = parser.value("port").toInt(&ok);
    // 0 passes through and later means any free port.
    if (!ok || number < 0 || number > 65535)
        return "not a port: " + parser.value("port");
    port = static_cast<quint16>(number);
    return {};
}

// Stops at the first bad option and returns its message. main then prints it and exits with 2.
Parsed parse(const QCommandLineParser& parser) {
    Parsed parsed;
    DeviceSimulator::Options& o = parsed.options;
    bool ok = true;

    // --config defaults to defaultConfiguration(), so a file name is always present.
    QFile config(parser.value("config"));
    if (!config.open(QIODevice::ReadOnly))
        return {o, "cannot read the configuration " + config.fileName()};
    o.configuration = config.readAll();

    // The device's own code page, as the client sends it.
    o.password = Win1250::fromWide(parser.value("password"));
    if (const QString error = parseEndpoint(parser, o.address, o.port); !error.isEmpty())
        return {o, error};

    const QString answer = parser.value("apply-answer");
    if (answer == "full")
        o.applyAnswer = DeviceSimulator::ApplyAnswer::Reconfigured;
    else if (answer == "partial")
        o.applyAnswer = DeviceSimulator::ApplyAnswer::PartiallyApplied;
    else if (answer == "none")
        o.applyAnswer = DeviceSimulator::ApplyAnswer::Nothing;
    else
        return {o, "--apply-answer takes full, partial or none"};

    // The default "1000" means this is always parsed. 0 is allowed and negative values are
    // refused.
    o.resetDelayMs = parser.value("reset-delay").toInt(&ok);
    if (!ok || o.resetDelayMs < 0)
        return {o, "not a delay: " + parser.value("reset-delay")};
    if (parser.isSet("silent-after")) {
        const double seconds = parser.value("silent-after").toDouble(&ok);
        if (!ok || seconds < 0)
            return {o, "not a time: " + parser.value("silent-after")};
        // Seconds become whole milliseconds, truncated, so 2.5 gives 2500.
        o.silentAfterMs = static_cast<int>(seconds * 1000);
    }
    if (parser.isSet("chunk")) {
        o.chunkSize = parser.value("chunk").toInt(&ok);
        // When unset, chunkSize stays 0 (whole writes). When given it must be at least 1, so 0
        // cannot be asked for.
        if (!ok || o.chunkSize < 1)
            return {o, "--chunk takes a size of at least 1 byte"};
    }
    if (parser.isSet("fault")) {
        const auto& faults = DeviceSimulator::faults();
        // The name must match a table name exactly, including case.
        const auto named = std::find_if(faults.begin(), faults.end(), [&](const auto& f) {
            return parser.value("fault") == QLatin1String(f.name);
        });
        if (named == faults.end())
            return {o, "no fault named " + parser.value("fault") + " (see --help)"};
        o.fault = named->fault;
    }
    // Empty when not given, which Options takes as no file.
    o.applyFile = parser.value("apply-file");
    if (parser.isSet("flood")) {
        o.floodLines = parser.value("flood").toInt(&ok);
        if (!ok || o.floodLines < 0)
            return {o, "--flood takes a number of lines"};
    }
    if (parser.isSet("flood-write")) {
        o.floodLinesPerWrite = parser.value("flood-write").toInt(&ok);
        if (!ok || o.floodLinesPerWrite < 1)
            return {o, "--flood-write takes a number of lines of at least 1"};
    }
    return parsed;
}

// The sample configuration: the installed one beside the program
// (../share/konfidor), else the one in the source tree the program was built from.
QString defaultConfiguration() {
    // cleanPath removes the "..", giving the directory beside the program's own. The fallback path
    // is fixed when the program is built.
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("../share/konfidor/demo-485-device.xm"));
    return QFileInfo::exists(installed) ? QDir::cleanPath(installed)
                                        : QStringLiteral(KONFIDOR_DEFAULT_DEVICE_CONFIGURATION);
}

// Only reports on stderr and does not exit; each caller returns its own exit code.
void fail(const QString& text) {
    std::fprintf(stderr, "konfidor-devsim: %s\n", qPrintable(text));
}

// Works for DeviceSimulator and SessionReplay alike, since it needs only listen(), errorString()
// and port().
template <typename Server>
int serve(QCoreApplication& app, Server& server, const QHostAddress& address) {
    if (!server.listen()) {
        fail(server.errorString());
        return 1;
    }
    // Printed after listen, so with port 0 the line shows the port actually bound.
    std::printf("konfidor-devsim: listening on %s:%u\n", qPrintable(address.toString()),
                unsigned(server.port()));
    // The flush lets a parent reading a pipe see the line at once, before the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

// Many devices in one process, as a fleet on consecutive loopback addresses: the first
// takes the port (a free one for 0), the others the same.
int serveMany(QCoreApplication& app, DeviceSimulator::Options options, int count) {
    const QByteArray configuration = options.configuration;
    // The 9 characters of ` serial="` are skipped so the next '"' found is the closing quote. The
    // "-N" goes in front of it, so serial="A12" becomes "A12-1", "A12-2" and so on. With no serial
    // attribute, every device serves the same configuration.
    const qsizetype serialAt = configuration.indexOf(" serial=\"");
    const qsizetype serialEnd = serialAt < 0 ? -1 : configuration.indexOf('"', serialAt + 9);
    std::vector<std::unique_ptr<DeviceSimulator>> devices;
    const quint32 first = options.address.toIPv4Address();
    for (int i = 0; i < count; ++i) {
        options.address = QHostAddress(first + quint32(i));
        options.configuration = configuration;
        if (serialEnd > 0)
            options.configuration.insert(serialEnd, "-" + QByteArray::number(i + 1));
        // Not keeping received messages stops each of many devices from growing for the whole run.
        options.keepReceived = false;
        devices.push_back(std::make_unique<DeviceSimulator>(options));
        if (!devices.back()->listen()) {
            fail(options.address.toString() + ": " + devices.back()->errorString());
            // Returns at the first failure. The devices already started are destroyed with the
            // vector.
            return 1;
        }
        // The first device's bound port becomes every later device's port, so port 0 yields one
        // shared free port. This works because each device has its own address.
        options.port = devices.back()->port();
        std::printf("konfidor-devsim: listening on %s:%u\n", qPrintable(options.address.toString()),
                    unsigned(options.port));
    }
    std::fflush(stdout);
    return app.exec();
}

// Plays the device's side of a recording instead of simulating a device.
int replay(QCoreApplication& app, const QCommandLineParser& parser) {
    // Option and recording errors exit with 2. A listen failure exits with 1 from serve.
    SessionReplay::Options options;
    if (const QString error = parseEndpoint(parser, options.address, options.port);
        !error.isEmpty()) {
        fail(error);
        return 2;
    }
    bool ok = true;
    options.speed = parser.value("speed").toDouble(&ok);
    if (!ok || options.speed < 0 || !std::isfinite(options.speed)) {
        fail("--speed takes a factor of 0 or more (0: no waiting)");
        return 2;
    }
    RecordedSession session;
    try {
        session = RecordedSession::read(parser.value("replay"));
    } catch (const Error& error) {
        fail(error.message());
        return 2;
    }
    // A cut-off recording is reported but still replayed up to the broken line.
    if (!session.unfinishedNote.isEmpty())
        fail(session.unfinishedNote);
    // Problems found during the replay are reported on stderr with a "replay: " prefix.
    SessionReplay player(std::move(session), options,
                         [](const QString& text) { fail("replay: " + text); });
    return serve(app, player, options.address);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("konfidor-devsim");
    QCoreApplication::setApplicationVersion(KONFIDOR_VERSION);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Simulates a network converter's configuration port on a loopback address.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({
        {"config", "Device configuration to serve (Windows-1250).", "file", defaultConfiguration()},
        {"password", "Password the device accepts.", "text", "demo"},
        {"listen", "Loopback address to listen on.", "address", "127.0.0.1"},
        {"port", "Port to listen on (0: any free port).", "port", "9999"},
        {"apply-answer", "Answer to an apply: full, partial or none.", "answer", "full"},
        {"reset-delay", "Milliseconds from the apply answer to the reset that closes the link.",
         "ms", "1000"},
        {"apply-file", "Also store every apply message in this file.", "file"},
        {"silent-after", "Stop sending this many seconds after each connection starts.", "seconds"},
        {"chunk", "Send output in pieces of this many bytes.", "bytes"},
        {"flood", "Send this many short lines before each configuration.", "lines"},
        {"flood-write", "With the flood faults: status lines in each write (200).", "lines"},
        {"fault", "Misbehave in this way (listed above).", "name"},
        {"count", "Simulate this many devices, on the addresses from --listen up, all on one "
                  "port, each with the serial number of the configuration and -1, -2, ... "
                  "added; one line \"listening on\" each.", "number", "1"},
        {"replay", "Play the device's side of a recording (the program's --record file) "
                   "instead of simulating a device.", "file"},
        {"speed", "With --replay: play the recorded pacing this many times faster "
                  "(0: no waiting).", "factor", "1"},
    });
    // The fault table goes into the description so that --help lists it. The width -24 left-aligns
    // each name in 24 columns.
    QString faults = QStringLiteral("\nFaults (--fault):");
    for (const DeviceSimulator::FaultName& fault : DeviceSimulator::faults())
        faults += QStringLiteral("\n  %1  %2").arg(QLatin1String(fault.name), -24)
                      .arg(QLatin1String(fault.description));
    parser.setApplicationDescription(parser.applicationDescription() + faults);
    parser.process(app);

    // Tested before parse, so in replay mode the simulation options, --config included, are never
    // read.
    if (parser.isSet("replay"))
        return replay(app, parser);
    const Parsed parsed = parse(parser);
    if (!parsed.error.isEmpty()) {
        fail(parsed.error);
        return 2;
    }
    bool ok = false;
    // Counts from 1 to 65536 are accepted.
    const int count = parser.value("count").toInt(&ok);
    if (!ok || count < 1 || count > 65536) {
        fail("--count takes 1 to 65536 devices");
        return 2;
    }
    if (count == 1) {
        DeviceSimulator simulator(parsed.options);
        return serve(app, simulator, parsed.options.address);
    }
    // Every device would write its applies to this one shared file, so more than one device
    // refuses it.
    if (!parsed.options.applyFile.isEmpty()) {
        fail("--count takes no --apply-file");
        return 2;
    }
    return serveMany(app, parsed.options, count);
}
