// Runs the built program in its headless mode, as sheet authors and automation do.
#include "app/run/CheckRecords.h"
#include "app/FailureCodes.h"
#include "platform/Win1250.h"
#include "platform/xml/IdentityParts.h"
#include "platform/xml/SecretSettings.h"
#include "support/GuideBlocks.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif
#include <vector>

namespace {

struct Outcome {
    int status = -1;
    QStringList records;
    // Standard error.
    QString errors;
};

// The records as two runs of one session share them. Left out: the sizes of the
// socket reads, which depend on how the bytes happened to arrive, and the status
// lines that answer keep-alives, of which the program may or may not hear the last
// before it ends. The communication lines stand apart from the rest, each in its
// order: a device's answer may come just before or just after the program's next step.
QString sessionRecords(QStringList records) {
    const auto communication = [](const QString& record) {
        return record.startsWith(QStringLiteral("comm: "));
    };
    records.removeIf([&](const QString& record) {
        return communication(record) &&
               (record.section(u' ', 2, 2) == QLatin1String("Receive") ||
                record.section(u' ', 2).startsWith(QStringLiteral("STAV: ")));
    });
    std::stable_partition(records.begin(), records.end(), communication);
    return records.join(u'\n');
}

// `environment`: NAME=VALUE entries added to the test's own; `output`: where standard
// output goes instead of the test.
Outcome runProgram(const QStringList& arguments, const QStringList& environment = {},
                   const QString& output = {}) {
    // The program stores what a device sends in its working directory.
    QTemporaryDir workDir;
    QProcess process;
    process.setWorkingDirectory(workDir.path());
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // The runs of one test share their converter locks, and no other test's: the
    // simulators all answer with the sample's serial number, which a run holds for the
    // whole of its work, so tests running at once would find each other's converter busy.
    static const QTemporaryDir locks;
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), locks.path());
    for (const QString& entry : environment)
        variables.insert(entry.section(u'=', 0, 0), entry.section(u'=', 1));
    process.setProcessEnvironment(variables);
    process.setProgram(QStringLiteral(KONFIDOR_PROGRAM));
    process.setArguments(arguments);
    if (!output.isEmpty())
        process.setStandardOutputFile(output);
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000)) << "the program did not end";
    Outcome outcome;
    outcome.status = process.exitCode();
    outcome.records =
        QString::fromUtf8(process.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    outcome.errors = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

// The sample device configuration with `from` replaced by `to`, stored as `name` in
// `directory`; its path.
QString storedSample(const QTemporaryDir& directory, const char* name, const QByteArray& from,
                     const QByteArray& to) {
    QFile sample(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    EXPECT_TRUE(sample.open(QIODevice::ReadOnly));
    QFile stored(directory.filePath(QLatin1String(name)));
    EXPECT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(sample.readAll().replace(from, to));
    return stored.fileName();
}

QString checkData(const QString& name) {
    return QStringLiteral(KONFIDOR_CHECK_DATA "/") + name;
}

Outcome checkOffline(const QString& sheets, const QString& device, const QStringList& more = {}) {
    return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--sheets"), sheets,
                                  QStringLiteral("--offline"), device} +
                      more);
}

// The device simulator on a free loopback port, stopped when the test ends.
class Simulator {
public:
    explicit Simulator(const QStringList& options = {}) {
        process_.start(QStringLiteral(KONFIDOR_DEVSIM),
                       QStringList{QStringLiteral("--port"), QStringLiteral("0")} + options);
        // The banner may come in more than one read.
        QDeadlineTimer deadline(30000);
        while (!process_.canReadLine() && process_.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        EXPECT_TRUE(process_.canReadLine()) << "the simulator did not start";
        const QByteArray banner = process_.readLine().trimmed();
        port_ = QString::fromLatin1(banner.mid(banner.lastIndexOf(':') + 1));
    }
    ~Simulator() { stop(); }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The client's options for a login to this device.
    QStringList login(const QString& password = QStringLiteral("demo")) const {
        return {QStringLiteral("--address"),  QStringLiteral("127.0.0.1"),
                QStringLiteral("--port"),     port_,
                QStringLiteral("--password"), password};
    }

    void stop() {
        process_.kill();
        process_.waitForFinished();
    }

    // What the simulator has written to standard error so far.
    QString errors() { return QString::fromUtf8(process_.readAllStandardError()); }

private:
    QProcess process_;
    QString port_;
};

} // namespace

TEST(CheckMode, SampleSheetBuildsFromItsStoredConfiguration) {
    const Outcome outcome = checkOffline(QStringLiteral(KONFIDOR_EXAMPLES),
                                         QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    EXPECT_EQ(outcome.status, 0) << outcome.records.join(u'\n').toStdString();
    EXPECT_TRUE(outcome.records.contains(
        QStringLiteral("log: O Nalezen soubor 'demo-485.xml' pro konfiguraci zarizeni")));
    EXPECT_TRUE(outcome.records.contains(QStringLiteral("dialog: modal fDemo")));
    EXPECT_TRUE(outcome.records.contains(QStringLiteral(
        "widget: TEdit eName Form.PageControl.TabSheet.Edit Text=\"Čerpací stanice Žďár\" "
        "Enabled=True Visible=True")))
        << outcome.records.join(u'\n').toStdString();
    // The records come in the order things happened: the widgets last.
    EXPECT_TRUE(outcome.records.last().startsWith(QStringLiteral("widget: ")));

    // Records that could not be written are no pass.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        const Outcome lost = runProgram(
            {QStringLiteral("--check"), QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
             QStringLiteral("--offline"), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm")},
            {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(lost.status, 3) << lost.errors.toStdString();
        EXPECT_TRUE(lost.errors.contains(QStringLiteral("the output could not be written")));
    }
}

// Without a connection "Set" saves the whole configuration, as UTF-8 with CR LF line
// ends, where --save says.
TEST(CheckMode, SetWithoutAConnectionSavesWhereAsked) {
    QTemporaryDir saveDir;
    const QString saved = saveDir.filePath(QStringLiteral("saved.xml"));
    const Outcome outcome = checkOffline(
        QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
        {QStringLiteral("--save"), saved, QStringLiteral("--run"),
         QStringLiteral("eName.Text:=Nová;"), QStringLiteral("--run"), QStringLiteral("Set;")});
    EXPECT_EQ(outcome.status, 0) << outcome.records.join(u'\n').toStdString();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"))
        << bytes.left(60).constData();
    EXPECT_TRUE(bytes.contains(QStringLiteral("name=\"Nová\"").toUtf8()));
    EXPECT_EQ(bytes.count("\n"), bytes.count("\r\n"));
    // Before it saves, "Set" says what it changed.
    EXPECT_TRUE(outcome.records.contains(
        QStringLiteral("change: INFO.name \"Čerpací stanice Žďár\" -> Nová")))
        << outcome.records.join(u'\n').toStdString();

    // With --diff it says so and goes no further.
    file.close(); // Windows removes no file that is open
    QFile::remove(saved);
    const Outcome diff = checkOffline(
        QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
        {QStringLiteral("--diff"), QStringLiteral("--save"), saved, QStringLiteral("--run"),
         QStringLiteral("eName.Text:=Nová;"), QStringLiteral("--run"),
         QStringLiteral("cBaud1.ItemIndex:=0;"), QStringLiteral("--run"),
         QStringLiteral("seBits1.Value:=7;"), QStringLiteral("--run"), QStringLiteral("Set;")});
    EXPECT_EQ(diff.status, 0);
    QStringList changes = diff.records;
    changes.removeIf([](const QString& r) { return !r.startsWith(QStringLiteral("change: ")); });
    // A combo box gives its entry's value; the widgets' order is the sheet's.
    EXPECT_EQ(changes,
              (QStringList{"change: COM1.baud 19200 -> 1200", "change: COM1.bits 8 -> 7",
                           QStringLiteral("change: INFO.name \"Čerpací stanice Žďár\" -> Nová")}));
    EXPECT_FALSE(QFile::exists(saved));
}

// Without --save the configuration goes to the user's own data folder, made private,
// never to a fixed name in a folder other users can write to.
TEST(CheckMode, SetWithoutAConnectionOrSaveFileSavesPrivately) {
    QTemporaryDir data;
#ifdef Q_OS_WIN
    // The user's local data folder (%LOCALAPPDATA%\konfidor), the user's alone; Windows
    // has no mode bits, and the system names the folder, not the environment. A save
    // the user made there is the user's: the test leaves it be.
    QStandardPaths::setTestModeEnabled(false);
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("konfidor"));
    QStandardPaths::setTestModeEnabled(true);
    if (QFile::exists(folder + QStringLiteral("/temp.xml")))
        GTEST_SKIP() << "the user's own " << folder.toStdString() << "/temp.xml is there";
    const auto removeSave = qScopeGuard([&] { QFile::remove(folder + QStringLiteral("/temp.xml")); });
#else
    const QString folder = data.filePath(QStringLiteral("konfidor"));
#endif
    const Outcome outcome = runProgram(
        {QStringLiteral("--check"), QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
         QStringLiteral("--offline"), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
         QStringLiteral("--run"), QStringLiteral("eName.Text:=Nová;"), QStringLiteral("--run"),
         QStringLiteral("Set;")},
        {QStringLiteral("XDG_DATA_HOME=") + data.path()});
    EXPECT_EQ(outcome.status, 0) << outcome.records.join(u'\n').toStdString();
    QFile saved(folder + QStringLiteral("/temp.xml"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll().contains(QStringLiteral("name=\"Nová\"").toUtf8()));
#ifdef Q_OS_UNIX
    EXPECT_EQ(saved.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(QFile::permissions(folder) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
#endif
}

// A full disk: the save keeps the file it would have replaced, says which file and
// why, and fails the run; the log file reports its first lost entry once.
TEST(CheckMode, AFullDiskKeepsTheOldFileAndFailsTheRun) {
#ifdef Q_OS_WIN
    GTEST_SKIP() << "a small file system of its own is mounted on Linux only";
#else
    if (::geteuid() != 0)
        GTEST_SKIP() << "a small file system of its own needs root to mount";
    QTemporaryDir directory;
    const QString disk = directory.filePath(QStringLiteral("disk"));
    ASSERT_TRUE(QDir().mkdir(disk));
    if (QProcess::execute(QStringLiteral("mount"),
                          {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                           QStringLiteral("size=256k"), QStringLiteral("tmpfs"), disk}) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    const auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("umount"), {QStringLiteral("-l"), disk});
    });
    const QString saved = disk + QStringLiteral("/saved.xml");
    QFile previous(saved);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous configuration");
    previous.close();
    QFile filler(disk + QStringLiteral("/filler"));
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    while (filler.write(QByteArray(4096, 'x')) == 4096) {
    }
    filler.close();

    const Outcome outcome = checkOffline(
        QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
        {QStringLiteral("--save"), saved, QStringLiteral("--log-file"),
         disk + QStringLiteral("/konfidor.log"), QStringLiteral("--run"),
         QStringLiteral("eName.Text:=Nová;"), QStringLiteral("--run"), QStringLiteral("Set;")});
    const QString all = outcome.records.join(u'\n');
    EXPECT_EQ(outcome.status, 2) << all.toStdString();
    EXPECT_TRUE(outcome.records.contains(
        QStringLiteral("dialog: error Nelze zapsat soubor %1: No space left on device.")
            .arg(saved)))
        << all.toStdString();
    EXPECT_EQ(
        all.count(QStringLiteral("Nelze zapisovat do souboru logu %1/konfidor.log: ").arg(disk)), 1)
        << all.toStdString();
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    EXPECT_EQ(previous.readAll(), "previous configuration");
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"filler", "konfidor.log", "saved.xml"}));

    // A support file the disk cannot take fails a run that passed, and says so.
    const QString support = disk + QStringLiteral("/podpora.txt");
    const Outcome supported = checkOffline(QStringLiteral(KONFIDOR_EXAMPLES),
                                           QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
                                           {QStringLiteral("--support-file"), support});
    EXPECT_EQ(supported.status, 2) << supported.records.join(u'\n').toStdString();
    EXPECT_TRUE(supported.errors.contains(
        QStringLiteral("Nelze zapsat soubor %1: No space left on device").arg(support)))
        << supported.errors.toStdString();
    EXPECT_FALSE(QFile::exists(support));
#endif
}

// Runs at once in one working folder, against devices whose configurations differ
// (their serial numbers, and a few hundred kB each): each device is sent its own
// configuration back, never another's.
TEST(Fleet, ParallelRunsInOneFolderEachSendTheirOwnDevicesConfiguration) {
    QFile sample(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    QTemporaryDir directory;
    constexpr int Devices = 8;
    std::vector<std::unique_ptr<Simulator>> simulators;
    const auto serial = [](int device) {
        return QStringLiteral("D485-1000%1").arg(device);
    };
    const auto applied = [&](int device) {
        return directory.filePath(QStringLiteral("applied-%1.xml").arg(device));
    };
    for (int i = 0; i < Devices; ++i) {
        QByteArray configuration = text;
        configuration.replace("D485-000731", serial(i).toLatin1());
        configuration.replace("</XML>", "<PAD data=\"" + QByteArray(300 * 1024, char('a' + i)) +
                                            "\"/>\r\n</XML>");
        const QString file = directory.filePath(QStringLiteral("device-%1.xm").arg(i));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(configuration);
        out.close();
        simulators.push_back(std::make_unique<Simulator>(
            QStringList{QStringLiteral("--config"), file, QStringLiteral("--apply-file"),
                        applied(i), QStringLiteral("--reset-delay"), QStringLiteral("100")}));
    }
    QTemporaryDir shared;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < Devices; ++i) {
            auto run = std::make_unique<QProcess>();
            run->setWorkingDirectory(shared.path());
            run->start(
                QStringLiteral(KONFIDOR_PROGRAM),
                QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                            QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                            QStringLiteral("--set"),
                            QStringLiteral("INFO.name=Kolo %1 stanice %2").arg(round).arg(i)} +
                    simulators[i]->login());
            runs.push_back(std::move(run));
        }
        for (int i = 0; i < Devices; ++i) {
            ASSERT_TRUE(runs[i]->waitForFinished(60000)) << "run " << i;
            EXPECT_EQ(runs[i]->exitCode(), 0)
                << "run " << i << ": " << runs[i]->readAllStandardOutput().toStdString();
        }
        for (int i = 0; i < Devices; ++i) {
            QFile file(applied(i));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "device " << i << " got no apply";
            const QByteArray received = file.readAll();
            file.close();
            QFile::remove(applied(i));
            EXPECT_TRUE(received.contains("serial=\"" + serial(i).toLatin1() + '"'))
                << "device " << i << " got another's configuration in round " << round;
            EXPECT_TRUE(received.contains(QByteArray(1000, char('a' + i))));
            EXPECT_TRUE(received.contains(
                QStringLiteral("name=\"Kolo %1 stanice %2\"").arg(round).arg(i).toLatin1()));
        }
    }
}

TEST(CheckMode, ExitStatusTellsWhatWentWrong) {
    const Outcome failing =
        checkOffline(checkData(QStringLiteral("sheets")), checkData(QStringLiteral("device.xm")));
    EXPECT_EQ(failing.status, 2);
    EXPECT_TRUE(failing.records.contains(QStringLiteral("log: #0000FF NoSuchWidget")))
        << failing.records.join(u'\n').toStdString();
    EXPECT_TRUE(failing.records.contains(
        QStringLiteral("log: E     spatna hodnota atributu: BorderStyle=bsNothing")));
    EXPECT_TRUE(failing.records.contains(
        QStringLiteral("widget: TEdit eName Form.Edit Text=\"a b\" Enabled=True Visible=True")))
        << failing.records.join(u'\n').toStdString();

    EXPECT_EQ(checkOffline(checkData(QStringLiteral("sheets")),
                           checkData(QStringLiteral("other-device.xm")))
                  .status,
              1);

    const Outcome unreadable =
        checkOffline(checkData(QStringLiteral("sheets")), checkData(QStringLiteral("missing.xm")));
    EXPECT_EQ(unreadable.status, 3);
    ASSERT_FALSE(unreadable.records.isEmpty());
    EXPECT_TRUE(unreadable.records.first().startsWith(QStringLiteral("dialog: error ")));
}

// Every attribute of every element, against the configuration as stored; the sheet
// plays no part.
TEST(CheckMode, CompareTellsHowAStoredConfigurationDiffers) {
    const QString sample = QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm");
    const auto compare = [&](const QString& stored) {
        Outcome outcome = checkOffline(QStringLiteral(KONFIDOR_EXAMPLES), sample,
                                       {QStringLiteral("--compare"), stored});
        outcome.records.removeIf([](const QString& r) {
            return !r.startsWith(QStringLiteral("change: ")) &&
                   !r.startsWith(QStringLiteral("dialog: error "));
        });
        return outcome;
    };
    const Outcome same = compare(sample);
    EXPECT_EQ(same.status, 0);
    EXPECT_TRUE(same.records.isEmpty()) << same.records.join(u'\n').toStdString();

    QFile original(sample);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray text = original.readAll();
    text.replace(R"(ip="127.0.0.1")", R"(ip="10.0.0.9")").replace(R"( dhcp="0")", "");
    text.replace("</XML>", "<NOTE text=\"a b\"/>\r\n</XML>");
    QTemporaryDir dir;
    QFile changed(dir.filePath(QStringLiteral("changed.xm")));
    ASSERT_TRUE(changed.open(QIODevice::WriteOnly));
    changed.write(text);
    changed.close();
    const Outcome different = compare(changed.fileName());
    EXPECT_EQ(different.status, 2);
    EXPECT_EQ(different.records,
              (QStringList{"change: NET.ip 127.0.0.1 -> 10.0.0.9", "change: NET.dhcp 0 -> (none)",
                           "change: NOTE.text (none) -> \"a b\""}));

    const Outcome unreadable = compare(dir.filePath(QStringLiteral("missing.xm")));
    EXPECT_EQ(unreadable.status, 3);
    ASSERT_EQ(unreadable.records.size(), 1);
    EXPECT_TRUE(unreadable.records[0].startsWith(QStringLiteral("dialog: error Soubor ")))
        << unreadable.records[0].toStdString();
}

TEST(CheckMode, StepsRunInCommandLineOrderAndFailuresCount) {
    const Outcome outcome = checkOffline(
        checkData(QStringLiteral("sheets")), checkData(QStringLiteral("device.xm")),
        {QStringLiteral("--run"), QStringLiteral("eIp.Text:=1.5;"), QStringLiteral("--fire"),
         QStringLiteral("nobody.OnClick"), QStringLiteral("--run=bogus;")});
    EXPECT_EQ(outcome.status, 2);
    const qsizetype missing =
        outcome.records.indexOf(QStringLiteral("dialog: error Component nobody not found."));
    const qsizetype unknown =
        outcome.records.indexOf(QStringLiteral("dialog: notice Script - Unknown command: 'bogus'"));
    EXPECT_GE(missing, 0) << outcome.records.join(u'\n').toStdString();
    EXPECT_GT(unknown, missing);
    // The real script rules apply: the number's text is cut at its dot.
    EXPECT_TRUE(outcome.records.contains(
        QStringLiteral("widget: TEdit eIp Form.Edit Text=5 Enabled=True Visible=True")));
}

TEST(CheckMode, LogFileKeepsEveryEntryButNeverThePassword) {
    QTemporaryDir directory;
    const QString logFile = directory.filePath(QStringLiteral("konfidor.log"));
    {
        QFile earlier(logFile);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier run\n");
    }
    checkOffline(QStringLiteral(KONFIDOR_EXAMPLES),
                 QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
                 {QStringLiteral("--log-file"), logFile, QStringLiteral("--password"),
                  QStringLiteral("tajneheslo")});
    QFile file(logFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("earlier run\n"));
    EXPECT_TRUE(text.contains("Soubor 'x.xm' byl uspesne nacten a rozparsovan.\n")) << text.data();
    EXPECT_FALSE(text.contains("tajneheslo"));
}

TEST(CheckMode, AppliesAChangeToTheSimulatedDevice) {
    QTemporaryDir directory;
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    // The program logs in again at once; the device's reset comes well after, on a
    // connection already closed, as the replay below plays it.
    // Czech letters in the password and in a value arrive whole, also where the
    // system's 8-bit code page lacks them (Windows).
    const QString password = QStringLiteral("Žluťák");
    const QString change = QStringLiteral("eName.Text:=Šňůra;");
    Simulator simulator({QStringLiteral("--apply-file"), applied, QStringLiteral("--reset-delay"),
                         QStringLiteral("2000"), QStringLiteral("--password"), password});

    const QString recording = directory.filePath(QStringLiteral("session.jsonl"));
    const Outcome outcome = runProgram(
        QStringList{QStringLiteral("--check")} + simulator.login(password) +
        QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                    QStringLiteral("--run"), change,
                    QStringLiteral("--run"), QStringLiteral("Set;"), QStringLiteral("--answer"),
                    QStringLiteral("yes"), QStringLiteral("--record"), recording});
    simulator.stop();

    // The recording holds both connections, the login line masked, the password nowhere.
    QFile session(recording);
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = session.readAll().split('\n');
    const QJsonObject header = QJsonDocument::fromJson(lines.first()).object();
    EXPECT_EQ(header["address"].toString(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(header["konfidor"].toString(), QStringLiteral(KONFIDOR_VERSION));
    QStringList events;
    QByteArrayList sent;
    for (const QByteArray& line : lines.mid(1)) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        if (object.contains("event"))
            events << object["event"].toString();
        if (object["dir"].toString() == QLatin1String("out"))
            sent << QByteArray::fromBase64(object["data"].toString().toLatin1());
    }
    EXPECT_EQ(events, (QStringList{"connect", "disconnect", "connect", "disconnect"}));
    EXPECT_EQ(sent.value(0), QByteArray("S********\r"));
    EXPECT_FALSE(sent.join().contains(Win1250::fromWide(password)));

    const QString all = outcome.records.join(u'\n');
    EXPECT_EQ(outcome.status, 0) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral(" -> yes"))) << all.toStdString();
    QFile file(applied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(Win1250::toWide(file.readAll()).contains(QStringLiteral("name=\"Šňůra\"")));
    file.close();

    // The recording replayed without waiting, to a client with another password, gives
    // the same session; also when the recording was cut off in its last line.
    const QByteArray whole = lines.join('\n');
    const QByteArray cut = whole.left(whole.lastIndexOf('\n', whole.size() - 2) + 10);
    const QString cutRecording = directory.filePath(QStringLiteral("cut.jsonl"));
    QFile cutFile(cutRecording);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(cut);
    cutFile.close();
    for (const QString& played : {recording, cutRecording}) {
        Simulator replay(
            {QStringLiteral("--replay"), played, QStringLiteral("--speed"), QStringLiteral("0")});
        const Outcome replayed =
            runProgram(QStringList{QStringLiteral("--check")} + replay.login("jine heslo") +
                       QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                                   QStringLiteral("--run"), change,
                                   QStringLiteral("--run"), QStringLiteral("Set;"),
                                   QStringLiteral("--answer"), QStringLiteral("yes")});
        replay.stop();
        const QString errors = replay.errors();
        EXPECT_EQ(sessionRecords(replayed.records).toStdString(),
                  sessionRecords(outcome.records).toStdString())
            << "status " << replayed.status << ": " << replayed.errors.toStdString()
            << errors.toStdString();
        EXPECT_EQ(errors.contains(QStringLiteral("unfinished")), played == cutRecording)
            << errors.toStdString();
    }

    // With --diff the device is sent nothing.
    QFile::remove(applied);
    Simulator quiet({QStringLiteral("--apply-file"), applied});
    const Outcome diff = runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--diff")} + quiet.login() +
        QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                    QStringLiteral("--run"), QStringLiteral("eName.Text:=Novy;"),
                    QStringLiteral("--run"), QStringLiteral("Set;")});
    quiet.stop();
    EXPECT_EQ(diff.status, 0) << diff.records.join(u'\n').toStdString();
    EXPECT_TRUE(
        diff.records.contains(QStringLiteral("change: INFO.name \"Čerpací stanice Žďár\" -> Novy")))
        << diff.records.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(applied));
}

// A device that refuses the password, or a port where nobody listens, gives no
// configuration: status 3, with the operator's message among the records.
// A stored configuration goes back to the device as "Set" sends one, but only to
// a device of its type and version, and only to the device it came from.
TEST(CheckMode, RestoreSendsAStoredConfigurationToItsKindOfDeviceOnly) {
    QFile sample(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    QTemporaryDir directory;
    const auto store = [&](const char* name, const QByteArray& content) {
        QFile file(directory.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    };
    const QString older = store(
        "older.xm", QByteArray(text).replace(R"(gateway="127.0.0.1")", R"(gateway="127.0.0.2")"));
    const QString otherVersion =
        store("other.xm", QByteArray(text).replace(R"(type="DEMO-485" version="1.0")",
                                                   R"(type="DEMO-485" version="2.0")"));
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    Simulator simulator({QStringLiteral("--apply-file"), applied, QStringLiteral("--reset-delay"),
                         QStringLiteral("100")});
    const auto restore = [&](const QString& file) {
        return runProgram(
            QStringList{QStringLiteral("--check"), QStringLiteral("--restore"), file} +
            simulator.login() +
            QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES)});
    };

    const Outcome refused = restore(otherVersion);
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.records.contains(
        QStringLiteral(
            "dialog: error Soubor %1 patří k zařízení DEMO-485 verze 2.0, připojené zařízení je "
            "DEMO-485 verze 1.0. Nic nebylo odesláno.")
            .arg(otherVersion)))
        << refused.records.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(applied));
    const QString otherSerial =
        store("other-serial.xm",
              QByteArray(text).replace(R"(serial="D485-000731")", R"(serial="D485-000999")"));
    const Outcome another = restore(otherSerial);
    EXPECT_EQ(another.status, 2);
    EXPECT_TRUE(another.records.contains(
        QStringLiteral("dialog: error Soubor %1 je konfigurace zařízení s výrobním číslem "
                       "D485-000999, připojené zařízení má výrobní číslo D485-000731. Nic nebylo "
                       "odesláno.")
            .arg(otherSerial)))
        << another.records.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(applied));

    // A character the device's code page lacks would reach it as "?": refused, as --set
    // refuses it, and nothing is sent.
    const QString foreign =
        store("foreign.xm",
              QByteArray(text).replace(R"(firmware="2.3.1")", R"(firmware="2.3.1 &#937;")"));
    const Outcome unsendable = restore(foreign);
    EXPECT_EQ(unsendable.status, 2);
    EXPECT_TRUE(unsendable.records.contains(
        QStringLiteral("dialog: error Nastavení INFO.firmware: hodnota \"2.3.1 Ω\" obsahuje znak "
                       "Ω (U+03A9), který zařízení "
                       "nepřijme (kódování Windows-1250 jej nemá). Nic nebylo odesláno.")))
        << unsendable.records.join(u'\n').toStdString();
    EXPECT_FALSE(QFile::exists(applied));

    // Automation reads how the device took it, and what changed, from the report.
    const Outcome reported =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                               QStringLiteral("--restore"), older} +
                   simulator.login() +
                   QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES)});
    EXPECT_TRUE(reported.records.value(0).contains(QStringLiteral(R"("result":"applied")")))
        << reported.records.join(u'\n').toStdString();
    EXPECT_TRUE(reported.records.value(0).contains(QStringLiteral(R"("setting":"NET.gateway")")))
        << reported.records.join(u'\n').toStdString();
    // The device now holds the stored configuration: sent again, it changes nothing.
    // Asked to log in again, the program does, and receives the device's configuration.
    const Outcome restored =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--restore"), older,
                               QStringLiteral("--answer"), QStringLiteral("yes")} +
                   simulator.login() +
                   QStringList{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES)});
    EXPECT_EQ(restored.records.count(
                  QStringLiteral("log: O Nalezen soubor 'demo-485.xml' pro konfiguraci zarizeni")),
              2)
        << restored.records.join(u'\n').toStdString();
    simulator.stop();
    EXPECT_EQ(restored.status, 0) << restored.records.join(u'\n').toStdString();
    EXPECT_TRUE(
        restored.records.join(u'\n').contains(QStringLiteral("Konfigurace byla úspěšně provedena")))
        << restored.records.join(u'\n').toStdString();
    QFile file(applied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains(R"(gateway="127.0.0.2")"));
}

// One file for support: every part of the run, in sections, where the device was,
// and never the password. Support files, recordings and reports go to other people:
// the device's own secrets are masked in every one of them, the rest stays.
TEST(CheckMode, TheSupportFileHoldsTheRunAndNoSecret) {
    QTemporaryDir directory;
    const QString support = directory.filePath(QStringLiteral("podpora.txt"));
    const QString recording = directory.filePath(QStringLiteral("zaznam.jsonl"));
    const QString device = directory.filePath(QStringLiteral("device.xm"));
    const QStringList secrets{"S-community", "S-psk", "S-password", "S-key", "S-secret"};
    {
        QFile sample(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
        QFile written(device);
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly) && written.open(QIODevice::WriteOnly));
        written.write(sample.readAll().replace(
            "</XML>", R"(<SNMP community="S-community" contact="noc@example.test"/>)"
                      R"(<WIFI psk="S-psk" ssid="dilna"/>)"
                      R"(<ADMIN password="S-password" key="S-key" secret="S-secret"/></XML>)"));
    }
    Simulator simulator({QStringLiteral("--password"), QStringLiteral("Tajne-77"),
                         QStringLiteral("--config"), device});
    const QStringList login = simulator.login().mid(0, 4);
    const QStringList sheets{QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES)};
    const QStringList password{QStringLiteral("KONFIDOR_PASSWORD=Tajne-77")};
    const Outcome outcome =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--run"),
                               QStringLiteral("eName.Text:=Novy;"), QStringLiteral("--run"),
                               QStringLiteral("Set;"), QStringLiteral("--support-file"), support,
                               QStringLiteral("--record"), recording} +
                       sheets + login,
                   password);
    EXPECT_EQ(outcome.status, 0) << outcome.records.join(u'\n').toStdString();
    QFile file(support);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString& part :
         {QStringLiteral("== Program ==\nkonfidor " KONFIDOR_VERSION),
          QStringLiteral("Zařízení: 127.0.0.1, port ") + login[3], QStringLiteral("== Log =="),
          QStringLiteral("Vytvoren prvek :Form\n"), QStringLiteral("== Communication =="),
          QStringLiteral(" - Connect\n"), QStringLiteral("== Konfigurace ze zařízení =="),
          QStringLiteral("serial=\"D485-000731\""), QStringLiteral("== Odeslané dokumenty =="),
          QStringLiteral("name=\"Novy\""), QStringLiteral("== List ==\n"),
          QStringLiteral("demo-485.xml"), QStringLiteral("== Změny ==\nINFO.name: "),
          QStringLiteral("<SNMP community=\"(skryto)\" contact=\"noc@example.test\"/>")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n"
                                         << text.left(3000).toStdString();
    // Every log entry with its time.
    EXPECT_TRUE(
        text.contains(QRegularExpression(QStringLiteral("\\n\\d{1,2}:\\d\\d:\\d\\d - Soubor"))));

    QFile recorded(recording);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QByteArray wire;
    for (const QByteArray& line : recorded.readAll().split('\n'))
        wire += QByteArray::fromBase64(
            QJsonDocument::fromJson(line).object().value("data").toString().toLatin1());
    EXPECT_TRUE(wire.contains("ssid=\"dilna\"")) << wire.toStdString();

    // What konfidor_info returns, and the report of a change to a secret.
    const Outcome info = runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--info"), QStringLiteral("--json")} +
            login,
        password);
    EXPECT_TRUE(info.records.value(0).contains(R"x("SNMP.community":"(skryto)")x"))
        << info.records.join(u'\n').toStdString();
    // A reading builds no sheet, yet masks what the sheets mark, of a stored file too.
    const QString marked = directory.filePath(QStringLiteral("marked"));
    ASSERT_TRUE(QDir().mkdir(marked));
    {
        QFile sheet(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485.xml"));
        QFile written(marked + QStringLiteral("/demo-485.xml"));
        ASSERT_TRUE(sheet.open(QIODevice::ReadOnly) && written.open(QIODevice::WriteOnly));
        written.write(sheet.readAll().replace(R"(XMLpath="Text:INFO.location")",
                                              R"(XMLpath="Text:INFO.location" XMLsecret="True")"));
    }
    for (const QStringList& from : {login, QStringList{QStringLiteral("--offline"), device}}) {
        const Outcome read =
            runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info"),
                                   QStringLiteral("--json"), QStringLiteral("--sheets"), marked} +
                           from,
                       password);
        EXPECT_TRUE(read.records.value(0).contains(R"x("INFO.location":"(skryto)")x"))
            << read.records.join(u'\n').toStdString();
    }
    const Outcome changed =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--set"),
                               QStringLiteral("ADMIN.password=S-new"), QStringLiteral("--diff"),
                               QStringLiteral("--json")} +
                       sheets + login,
                   password);
    EXPECT_TRUE(changed.records.value(0).contains(
        R"x({"after":"(skryto)","before":"(skryto)","setting":"ADMIN.password"})x"))
        << changed.records.join(u'\n').toStdString();

    for (const QString& secret : secrets + QStringList{"S-new", "Tajne-77"}) {
        EXPECT_FALSE(text.contains(secret)) << secret.toStdString();
        EXPECT_FALSE(wire.contains(secret.toLatin1())) << secret.toStdString();
        EXPECT_FALSE(info.records.join(u'\n').contains(secret)) << secret.toStdString();
        EXPECT_FALSE(changed.records.join(u'\n').contains(secret)) << secret.toStdString();
    }
}

TEST(CheckMode, NoConfigurationFromTheDeviceIsStatusThree) {
    Simulator simulator;
    QStringList login = simulator.login();
    login.last() = QStringLiteral("spatne");
    const Outcome refused = runProgram(QStringList{QStringLiteral("--check")} + login);
    EXPECT_EQ(refused.status, 3);
    EXPECT_TRUE(refused.records.contains(QStringLiteral("dialog: notice Chybné heslo!")))
        << refused.records.join(u'\n').toStdString();

    // A device that closes halfway through its configuration fails the same way when
    // its recording is replayed.
    QTemporaryDir directory;
    const QString recording = directory.filePath(QStringLiteral("session.jsonl"));
    Simulator closing({QStringLiteral("--fault"), QStringLiteral("close-in-configuration")});
    const Outcome closed =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--record"), recording} +
                   closing.login());
    EXPECT_EQ(closed.status, 3);
    Simulator replay(
        {QStringLiteral("--replay"), recording, QStringLiteral("--speed"), QStringLiteral("0")});
    const Outcome replayed = runProgram(QStringList{QStringLiteral("--check")} + replay.login());
    EXPECT_EQ(replayed.status, 3);
    EXPECT_EQ(sessionRecords(replayed.records).toStdString(),
              sessionRecords(closed.records).toStdString());

    simulator.stop();
    const Outcome unreachable =
        runProgram(QStringList{QStringLiteral("--check")} + simulator.login());
    EXPECT_EQ(unreachable.status, 3);
    EXPECT_TRUE(unreachable.records.contains(
        QStringLiteral("dialog: error Chyba komunikace - Spojení bylo aktivně odmítnuto.")))
        << unreachable.records.join(u'\n').toStdString();
}

// A soak check keeps the connection after the steps, keep-alive and all, and ends
// early, with its records, when the device goes away. The password it was given in
// the environment is not there for other users to read while it runs.
TEST(CheckMode, StaysConnectedUntilTheDeviceGoesAway) {
    const QString password = QStringLiteral("Env-Heslo-51");
    Simulator simulator({QStringLiteral("--password"), password});
    QTemporaryDir workDir;
    QProcess client;
    client.setWorkingDirectory(workDir.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KONFIDOR_PASSWORD"), password);
    client.setProcessEnvironment(environment);
    QStringList login = simulator.login();
    login.resize(login.size() - 2); // no --password
    client.start(QStringLiteral(KONFIDOR_PROGRAM),
                 QStringList{QStringLiteral("--check"), QStringLiteral("--stay"),
                             QStringLiteral("600"), QStringLiteral("--sheets"),
                             QStringLiteral(KONFIDOR_EXAMPLES)} +
                     login);
    ASSERT_TRUE(client.waitForStarted());

    // The device answers the status question once after the login and once for
    // every keep-alive tick: a second answer means the link outlived the steps.
    const QString status = QStringLiteral("comm: 008000 STAV: v provozu\\r\\n");
    QString output;
    const QDeadlineTimer deadline(60000);
    while (output.count(status) < 2 && !deadline.hasExpired() &&
           client.state() == QProcess::Running) {
        client.waitForReadyRead(1000);
        output += QString::fromUtf8(client.readAllStandardOutput());
    }
    ASSERT_EQ(output.count(status), 2) << output.toStdString();
    QFile environ(QStringLiteral("/proc/%1/environ").arg(client.processId()));
    if (environ.open(QIODevice::ReadOnly)) {
        const QByteArray variables = environ.readAll();
        EXPECT_TRUE(variables.contains("PATH=")) << "the environment was not read";
        EXPECT_FALSE(variables.contains(password.toLatin1()));
        EXPECT_FALSE(variables.contains("KONFIDOR_PASSWORD"));
    }

    simulator.stop();
    ASSERT_TRUE(client.waitForFinished(60000)) << "the soak check did not end";
    output += QString::fromUtf8(client.readAllStandardOutput());
    EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\ncomm: 000080 Disconnect\n")))
        << output.toStdString();
}

// The sheet author's guide shows real files and real output: its examples run here.
namespace {

// A path in the guide's commands is relative to the project.
QStringList guideArguments(const QString& commandLine) {
    QStringList arguments = QProcess::splitCommand(commandLine);
    arguments.removeFirst(); // the program's name
    for (QString& argument : arguments) {
        if (argument.startsWith(QStringLiteral("docs/")))
            argument = QStringLiteral(KONFIDOR_DOCS) + argument.mid(4);
    }
    return arguments;
}

QString fileText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("(unreadable: %1)").arg(path);
    return QString::fromUtf8(file.readAll()).remove(u'\r');
}

} // namespace

TEST(Guide, ShowsTheSheetsAsTheyAre) {
    int shown = 0;
    for (const GuideBlocks::Block& block : GuideBlocks::all(GuideBlocks::guide())) {
        if (!block.name.startsWith(QStringLiteral("file ")))
            continue;
        ++shown;
        const QString path = QStringLiteral(KONFIDOR_DOCS "/") + block.name.mid(5);
        EXPECT_EQ(GuideBlocks::fenced(block.text).toStdString(), fileText(path).toStdString())
            << path.toStdString();
    }
    EXPECT_GE(shown, 3);
}

TEST(Guide, ExamplesShowTheRealOutput) {
    static const QRegularExpression command(QStringLiteral("^    (konfidor .*)$"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression status(QStringLiteral("^exit status (\\d+)$"),
                                           QRegularExpression::MultilineOption);
    const QStringList examples =
        GuideBlocks::named(GuideBlocks::guide(), QStringLiteral("example"));
    ASSERT_GE(examples.size(), 2);
    for (const QString& example : examples) {
        const QString commandLine = command.match(example).captured(1);
        SCOPED_TRACE(commandLine.toStdString());
        const Outcome outcome = runProgram(guideArguments(commandLine));
        // Files are named as the command line names them, which the run makes absolute.
        QString output = outcome.records.join(u'\n') + u'\n';
        output.replace(QStringLiteral(KONFIDOR_DOCS), QStringLiteral("docs"));
        EXPECT_EQ(output.toStdString(), GuideBlocks::fenced(example).toStdString());
        EXPECT_EQ(QString::number(outcome.status), status.match(example).captured(1));
    }
}

// Each row: a script, run as a step against the first example's sheet, and a
// record that the run prints: a dialog, or "NAME Prop=value" of a widget record.
TEST(Guide, ScriptSurprisesHold) {
    static const QRegularExpression row(QStringLiteral("^\\| `(.+?)` \\| `(.+?)` \\|"),
                                        QRegularExpression::MultilineOption);
    const QStringList tables =
        GuideBlocks::named(GuideBlocks::guide(), QStringLiteral("script-cases"));
    ASSERT_EQ(tables.size(), 1);
    int rows = 0;
    for (QRegularExpressionMatchIterator it = row.globalMatch(tables.first()); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString script =
            match.captured(1).replace(QStringLiteral("\\|"), QStringLiteral("|"));
        const QString expected = match.captured(2);
        SCOPED_TRACE(script.toStdString());
        ++rows;
        const Outcome outcome =
            checkOffline(QStringLiteral(KONFIDOR_DOCS "/guide-example"),
                         QStringLiteral(KONFIDOR_DOCS "/guide-example/guide-device.xm"),
                         {QStringLiteral("--run"), script});
        const QString widget = expected.section(u' ', 0, 0);
        const QString value = u' ' + expected.section(u' ', 1) + u' ';
        const bool found = std::any_of(
            outcome.records.cbegin(), outcome.records.cend(), [&](const QString& record) {
                if (expected.startsWith(QStringLiteral("dialog: ")))
                    return record == expected;
                return record.startsWith(QStringLiteral("widget: ")) &&
                       record.section(u' ', 2, 2) == widget && (record + u' ').contains(value);
            });
        EXPECT_TRUE(found) << expected.toStdString() << " is not among\n"
                           << outcome.records.join(u'\n').toStdString();
    }
    EXPECT_GE(rows, 20);
}

// The linter's exit status tells clean, warnings only and errors apart, and its
// JSON form holds the same findings as its lines.
TEST(Lint, StatusAndJsonTellWhatWasFound) {
    const QString docs = QStringLiteral(KONFIDOR_DOCS "/guide-example/");
    EXPECT_EQ(runProgram({"--lint", docs + "guide.xml"}).status, 0);
    QTemporaryDir directory;
    const QString lacking = directory.filePath(QStringLiteral("lacking.xm"));
    QFile device(lacking);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    device.write(R"(<XML><DEVICE type="GUIDE" version="1.0"/><NET ip="192.0.2.10"/></XML>)");
    device.close();
    const Outcome warnings = runProgram({"--lint", docs + "guide.xml", "--device", lacking});
    EXPECT_EQ(warnings.status, 1) << warnings.records.join(u'\n').toStdString();
    EXPECT_TRUE(warnings.records.value(0).contains(": warning: "))
        << warnings.records.value(0).toStdString();
    // A device the sheet is not for builds nothing: that is no sheet with warnings.
    const Outcome other = runProgram({"--lint", docs + "guide.xml", "--device",
                                      QStringLiteral(KONFIDOR_CHECK_DATA "/device.xm")});
    EXPECT_EQ(other.status, 2) << other.records.join(u'\n').toStdString();
    EXPECT_TRUE(other.records.value(0).contains(": error: ") &&
                other.records.value(0).contains("is a device 'CHECK' version '1'"))
        << other.records.value(0).toStdString();

    // A command line the linter cannot use is no sheet with warnings.
    EXPECT_EQ(runProgram({"--lint"}).status, 3);
    EXPECT_EQ(runProgram({"--lint", docs + "guide.xml", "--lint-format", "xml"}).status, 3);

    const QStringList mistakes{"--lint", docs + "mistakes/guide.xml"};
    const Outcome lines = runProgram(mistakes);
    const Outcome json = runProgram(mistakes + QStringList{"--lint-format", "json"});
    EXPECT_EQ(lines.status, 2);
    EXPECT_EQ(json.status, 2);
    const QJsonArray findings = QJsonDocument::fromJson(json.records.join(u'\n').toUtf8()).array();
    ASSERT_EQ(findings.size(), lines.records.size());
    const QJsonObject first = findings.first().toObject();
    EXPECT_EQ(QStringLiteral("%1:%2:%3: %4: %5")
                  .arg(first["file"].toString())
                  .arg(first["line"].toInt())
                  .arg(first["column"].toInt())
                  .arg(first["severity"].toString(), first["message"].toString()),
              lines.records.first());
}

// A serial number holding a line end and other characters that do not print stays in its cell of the
// scan's table; a value the scan cannot use ends with status 3, as the check mode's.
TEST(Scan, DeviceTextsStayInTheirCellsAndUnusableValuesEndWithThree) {
    QTemporaryDir directory;
    QFile configuration(directory.filePath(QStringLiteral("forged.xm")));
    ASSERT_TRUE(configuration.open(QIODevice::WriteOnly));
    configuration.write("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n<XML>\r\n"
                        "<DEVICE type=\"DEMO-485\" version=\"1.0\" serial=\"S-1&#13;&#10;"
                        "10.0.0.99       9999  DEMO-485     1.0      FORGED&#9;&#x2028;\"/>\r\n</XML>\r\n");
    configuration.close();
    Simulator device({QStringLiteral("--config"), configuration.fileName()});
    const QString port = device.login().at(3);
    const Outcome table = runProgram({"--scan", "127.0.0.1", "--port", port},
                                     {QStringLiteral("KONFIDOR_PASSWORD=demo")});
    EXPECT_EQ(table.status, 0) << table.errors.toStdString();
    ASSERT_EQ(table.records.size(), 3) << table.records.join(u'\n').toStdString();
    EXPECT_TRUE(table.records[1].endsWith(
        QStringLiteral("S-1\\r\\n10.0.0.99       9999  DEMO-485     1.0      FORGED\\t\\u{2028}")))
        << table.records[1].toStdString();

    for (const QStringList& unusable :
         {QStringList{"--scan="}, QStringList{"--scan", "127.0.0.1", "--timeout", "nan"},
          QStringList{"--scan", "10.0.0.0/8"}, QStringList{"--preview", ""}})
        EXPECT_EQ(runProgram(unusable).status, 3) << unusable.join(u' ').toStdString();
}

TEST(CheckRecords, TextsStayOnOneLineAndValuesReadBack) {
    EXPECT_EQ(CheckRecords::escaped(QStringLiteral("a\\b\r\nc")), QStringLiteral("a\\\\b\\r\\nc"));
    EXPECT_EQ(CheckRecords::propertyValue(QStringLiteral("192.168.1.1")),
              QStringLiteral("192.168.1.1"));
    EXPECT_EQ(CheckRecords::propertyValue(QString()), QStringLiteral("\"\""));
    EXPECT_EQ(CheckRecords::propertyValue(QStringLiteral("a=b")), QStringLiteral("\"a=b\""));
    EXPECT_EQ(CheckRecords::propertyValue(QStringLiteral("say \"hi\"")),
              QStringLiteral("\"say \\\"hi\\\"\""));
}

namespace {

// The one JSON object a --json run prints.
QJsonObject reportOf(const Outcome& outcome) {
    EXPECT_EQ(outcome.records.size(), 1) << outcome.records.join(u'\n').toStdString();
    const QJsonObject report = QJsonDocument::fromJson(outcome.records.value(0).toUtf8()).object();
    EXPECT_EQ(report["exit"].toInt(), outcome.status);
    return report;
}

QStringList settingsOf(const QJsonObject& report) {
    QStringList settings;
    for (const QJsonValue& change : report["changes"].toArray())
        settings << change["setting"].toString() + u'=' + change["after"].toString();
    return settings;
}

} // namespace

// A stored configuration takes settings as a device does: "Set" runs when a value
// differs and saves where --save says, --diff only prints the changes, and a value
// the file holds already saves nothing.
TEST(Settings, OfflineSettingsAreSavedAsOnlineOnesAreSent) {
    QTemporaryDir directory;
    const QString saved = directory.filePath(QStringLiteral("saved.xml"));
    const auto run = [&](const QStringList& more) {
        return checkOffline(QStringLiteral(KONFIDOR_EXAMPLES),
                            QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"),
                            QStringList{QStringLiteral("--json"), QStringLiteral("--save"), saved} +
                                more);
    };
    const Outcome diff = run({QStringLiteral("--diff"), QStringLiteral("--set"),
                              QStringLiteral("COM1.bits=7")});
    EXPECT_EQ(reportOf(diff)["result"].toString(), QStringLiteral("dry-run"));
    EXPECT_EQ(settingsOf(reportOf(diff)), QStringList{"COM1.bits=7"});
    EXPECT_FALSE(QFile::exists(saved));

    const Outcome same = run({QStringLiteral("--set"), QStringLiteral("COM1.bits=8")});
    EXPECT_EQ(reportOf(same)["result"].toString(), QStringLiteral("unchanged"));
    EXPECT_FALSE(QFile::exists(saved));

    const Outcome changed = run({QStringLiteral("--set"), QStringLiteral("COM1.bits=7")});
    EXPECT_EQ(changed.status, 0);
    EXPECT_EQ(reportOf(changed)["result"].toString(), QStringLiteral("saved"));
    EXPECT_EQ(settingsOf(reportOf(changed)), QStringList{"COM1.bits=7"});
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("bits=\"7\""));
}

// Settings from the command line go through the widget that binds them (its change
// event runs the sheet's rules) or into the document; "Set" runs only when something
// differs, so a second run sends nothing.
TEST(Settings, SetThroughTheSheetOnlyWhatDiffersAndReportIt) {
    QTemporaryDir directory;
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    Simulator simulator({QStringLiteral("--apply-file"), applied, QStringLiteral("--reset-delay"),
                         QStringLiteral("100")});
    const QString settingsFile = directory.filePath(QStringLiteral("site.txt"));
    QFile file(settingsFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# site 7\n\n  INFO.name = Sklad Žďár  \nDEVICE.serial=X-7\n");
    file.close();
    const auto run = [&](const QStringList& more) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--sheets"),
                                      QStringLiteral(KONFIDOR_EXAMPLES)} +
                          simulator.login() + more);
    };
    const QStringList apply{QStringLiteral("--settings"), settingsFile,
                            QStringLiteral("--set"),      QStringLiteral("COM1.parity=O"),
                            QStringLiteral("--answer"),   QStringLiteral("yes")};

    const Outcome first = run(apply);
    const QJsonObject report = reportOf(first);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(report["result"].toString(), QStringLiteral("applied"));
    EXPECT_EQ(settingsOf(report),
              (QStringList{"COM1.parity=O", "INFO.name=Sklad Žďár", "DEVICE.serial=X-7"}));
    EXPECT_EQ(report["device"].toObject()["serial"].toString(), QStringLiteral("D485-000731"));
    EXPECT_EQ(report["sheet"].toObject(),
              (QJsonObject{{"file", QStringLiteral(KONFIDOR_EXAMPLES "/demo-485.xml")},
                           {"type", "DEMO-485"},
                           {"version", "1.0"}}));
    EXPECT_TRUE(report["messages"].toArray().first().toString().startsWith(
        QStringLiteral("Konfigurace byla úspěšně provedena")));
    ASSERT_TRUE(QFile::exists(applied));
    QFile::remove(applied);

    const Outcome again = run(apply);
    EXPECT_EQ(again.status, 0);
    EXPECT_EQ(reportOf(again)["result"].toString(), QStringLiteral("unchanged"));
    EXPECT_FALSE(QFile::exists(applied)) << "the second run sent an apply";

    // DHCP on disables the address field through the sheet's change handler.
    const Outcome disabled = run({QStringLiteral("--set"), QStringLiteral("NET.dhcp=1"),
                                  QStringLiteral("--set"), QStringLiteral("NET.ip=10.0.0.5")});
    EXPECT_EQ(disabled.status, 2);
    EXPECT_EQ(reportOf(disabled)["messages"].toArray().first().toString(),
              QStringLiteral("Nastavení NET.ip: prvek eIP je zakázaný, hodnotu nelze změnit. Nic "
                             "nebylo odesláno."));
    // The other order fails as well, named, rather than drop the address and report
    // "applied"; an address the device holds already is no request to refuse.
    const Outcome dropped = run({QStringLiteral("--set"), QStringLiteral("NET.ip=10.0.0.5"),
                                 QStringLiteral("--set"), QStringLiteral("NET.dhcp=1")});
    EXPECT_EQ(dropped.status, 2);
    EXPECT_EQ(reportOf(dropped)["result"].toString(), QStringLiteral("failed"));
    EXPECT_TRUE(reportOf(dropped)["messages"].toArray().first().toString().startsWith(
        QStringLiteral("Nastavení NET.ip: \"Set\" by neposlal požadovanou hodnotu \"10.0.0.5\"")))
        << reportOf(dropped)["messages"].toArray().first().toString().toStdString();
    for (const QStringList& order :
         {QStringList{QStringLiteral("NET.dhcp=1"), QStringLiteral("NET.ip=127.0.0.1")},
          QStringList{QStringLiteral("NET.ip=127.0.0.1"), QStringLiteral("NET.dhcp=1")}}) {
        const Outcome pinned = run({QStringLiteral("--diff"), QStringLiteral("--set"), order[0],
                                    QStringLiteral("--set"), order[1]});
        EXPECT_EQ(pinned.status, 0) << order.join(u' ').toStdString();
        EXPECT_EQ(reportOf(pinned)["result"].toString(), QStringLiteral("dry-run"));
    }
    // What the operator could not type either: beyond the field's MaxLength (31), into
    // a read-only field.
    for (const QString& refused : {QStringLiteral("COM1.parity=X"), QStringLiteral("COM1.bits=99"),
                                   QStringLiteral("NET.nic=1"),
                                   QStringLiteral("INFO.name=") + QString(32, u'x'),
                                   QStringLiteral("INFO.firmware=9.9")}) {
        const Outcome outcome = run({QStringLiteral("--set"), refused});
        EXPECT_EQ(outcome.status, 2) << refused.toStdString();
        EXPECT_EQ(reportOf(outcome)["result"].toString(), QStringLiteral("failed"));
        EXPECT_EQ(reportOf(outcome)["code"].toString(), QStringLiteral("setting-refused"));
        EXPECT_TRUE(reportOf(outcome)["message"].toString().startsWith(
            QStringLiteral("Nastavení %1").arg(refused.section(u'=', 0, 0))));
    }
    EXPECT_EQ(reportOf(run({QStringLiteral("--set"), QStringLiteral("INFO.name=") + QString(32, u'x')}))
                  ["message"]
                      .toString(),
              QStringLiteral("Nastavení INFO.name: prvek eName přijme nejvýš 31 znaků, hodnota jich "
                             "má 32. Nic nebylo odesláno."));
    EXPECT_FALSE(QFile::exists(applied));
    const Outcome dryRun =
        run({QStringLiteral("--diff"), QStringLiteral("--set"), QStringLiteral("COM1.bits=7")});
    EXPECT_EQ(dryRun.status, 0);
    EXPECT_EQ(reportOf(dryRun)["result"].toString(), QStringLiteral("dry-run"));
    EXPECT_EQ(settingsOf(reportOf(dryRun)), QStringList{"COM1.bits=7"});
    EXPECT_FALSE(QFile::exists(applied));

    QStringList login = simulator.login();
    login.last() = QStringLiteral("spatne");
    const Outcome refusedLogin =
        runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json")} + login);
    EXPECT_EQ(refusedLogin.status, 3);
    EXPECT_EQ(reportOf(refusedLogin)["result"].toString(), QStringLiteral("failed"));
    EXPECT_EQ(reportOf(refusedLogin)["code"].toString(), QStringLiteral("wrong-password"));

    // A command line automation got wrong never connects. What it says names the
    // setting, never a value: a mistyped line may hold a secret.
    QFile mistyped(directory.filePath(QStringLiteral("mistyped.txt")));
    ASSERT_TRUE(mistyped.open(QIODevice::WriteOnly));
    mistyped.write("INFO.name=x\nSNMP.community: Tajne-91\n");
    mistyped.close();
    for (const QString& wrong :
         {QStringLiteral("--set=INFO.name"), QStringLiteral("--set==Tajne-92"),
          QStringLiteral("--set=INFO.name=a\nb"), QStringLiteral("--settings=/nonexistent"),
          QStringLiteral("--settings=/dev/zero"), QStringLiteral("--sett=INFO.name=x"),
          QStringLiteral("--address="), QStringLiteral("--set=SNMP.community Tajne-93"),
          QStringLiteral("--set=SNMP/community=Tajne-94"),
          QStringLiteral("--set=SNMP.community Tajne-95=x"),
          QStringLiteral("--settings=") + mistyped.fileName(),
          // A mistyped sheet folder would let every value through unchecked.
          QStringLiteral("--sheets=/nonexistent"), QStringLiteral("--backup-when=never")}) {
        const Outcome outcome = run({wrong});
        EXPECT_EQ(outcome.status, 3) << wrong.toStdString();
        EXPECT_TRUE(outcome.records.isEmpty()) << wrong.toStdString();
        EXPECT_FALSE(outcome.errors.contains(QStringLiteral("Tajne-9")))
            << outcome.errors.toStdString();
    }
    EXPECT_TRUE(run({QStringLiteral("--settings=") + mistyped.fileName()})
                    .errors.contains(QStringLiteral(
                        "mistyped.txt:2: Invalid setting SNMP.community (NODE.attribute=VALUE)")));
}

// Two campaigns at once on one converter, one giving INFO.location and the other
// INFO.contact: the second run waits for the first to end (the device's reset and the
// new login included), so that it reads the configuration the first left and sends
// both changes back; neither is lost, and the second's backup is what it changed.
TEST(Fleet, TwoRunsAtOnceOnOneConverterKeepBothChanges) {
    QTemporaryDir directory;
    Simulator simulator({QStringLiteral("--reset-delay"), QStringLiteral("300")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory.path());
    // Whether the two read before either sends depends on timing: a few rounds make a
    // lost change all but certain without the lock.
    for (int round = 0; round < 4; ++round) {
        const QStringList values{QStringLiteral("Rozvodna %1").arg(round),
                                 QStringLiteral("Dispečink %1").arg(round)};
        const QStringList settings{QStringLiteral("INFO.location=") + values[0],
                                   QStringLiteral("INFO.contact=") + values[1]};
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < 2; ++i) {
            auto run = std::make_unique<QProcess>();
            run->setWorkingDirectory(directory.path());
            run->setProcessEnvironment(environment);
            run->start(QStringLiteral(KONFIDOR_PROGRAM),
                       QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                   QStringLiteral("--history"), QStringLiteral("off"),
                                   QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                                   QStringLiteral("--answer"), QStringLiteral("yes"),
                                   QStringLiteral("--backup"),
                                   directory.filePath(QStringLiteral("backup-%1-%2.xm").arg(round).arg(i)),
                                   QStringLiteral("--set"), settings[i]} +
                           simulator.login());
            runs.push_back(std::move(run));
        }
        QStringList backups;
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(runs[i]->waitForFinished(60000)) << "run " << i;
            const QJsonObject report =
                QJsonDocument::fromJson(runs[i]->readAllStandardOutput()).object();
            EXPECT_EQ(report["result"].toString(), QStringLiteral("applied")) << round << i;
            QFile backup(directory.filePath(QStringLiteral("backup-%1-%2.xm").arg(round).arg(i)));
            ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
            backups << Win1250::toWide(backup.readAll());
        }
        const QJsonObject now = reportOf(runProgram(QStringList{QStringLiteral("--check"),
                                                                QStringLiteral("--info"),
                                                                QStringLiteral("--json")} +
                                                    simulator.login()))["settings"]
                                    .toObject();
        ASSERT_EQ(now["INFO.location"].toString(), values[0]) << round;
        ASSERT_EQ(now["INFO.contact"].toString(), values[1]) << round;
        // One run came first: its backup holds neither change, the other's holds its change.
        const int first = backups[0].contains(values[1]) ? 1 : 0;
        EXPECT_FALSE(backups[first].contains(values[0]) || backups[first].contains(values[1]));
        EXPECT_TRUE(backups[1 - first].contains(values[first])) << round;
    }
}

// The device's other answers to "Set": partly applied, no confirmation at all, and a
// confirmation whose settings the new login does not show (read back after the reset).
TEST(Settings, ADeviceThatDoesNotTakeEverythingFailsTheRun) {
    for (const auto& [device, result] :
         {std::pair{QStringList{"--apply-answer", "partial"}, "partially-applied"},
          std::pair{QStringList{"--apply-answer", "none"}, "not-confirmed"},
          std::pair{QStringList{"--fault", "forgets-apply", "--reset-delay", "100"}, "not-applied"}}) {
        Simulator simulator(device);
        // Only a new login can read the settings back.
        const bool readBack = QLatin1String(result) == QLatin1String("not-applied");
        const Outcome outcome =
            runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                   QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                                   QStringLiteral("--set"), QStringLiteral("COM1.bits=7"),
                                   QStringLiteral("--set"), QStringLiteral("INFO.contact=Dispečink"),
                                   QStringLiteral("--answer"),
                                   readBack ? QStringLiteral("yes") : QStringLiteral("no")} +
                       simulator.login());
        EXPECT_EQ(outcome.status, 2) << result;
        const QJsonObject report = reportOf(outcome);
        EXPECT_EQ(report["result"].toString(), QLatin1String(result));
        EXPECT_EQ(report["code"].toString(), QLatin1String(result));
        EXPECT_EQ(report["message"], report["messages"].toArray().last()) << result;
        if (readBack) {
            EXPECT_TRUE(report["message"].toString().endsWith(
                QStringLiteral("COM1.bits, INFO.contact.")))
                << report["message"].toString().toStdString();
        }
    }
}

// A value the device sent that the wire cannot carry back (a character Windows-1250
// lacks, a line end) is never changed behind the caller's back: a run that would send
// it sends nothing, the setting named, unless the caller gives that setting a value.
TEST(Settings, WhatNobodyAskedToChangeGoesBackAsItCameOrNothingGoes) {
    QTemporaryDir directory;
    const QString config =
        storedSample(directory, "foreign.xm", R"(<INFO name=")", R"(<INFO name="&#10;&#x1F600;)");
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    Simulator simulator({QStringLiteral("--config"), config, QStringLiteral("--apply-file"),
                         applied, QStringLiteral("--reset-delay"), QStringLiteral("100")});
    const auto run = [&](const QStringList& settings) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--sheets"),
                                      QStringLiteral(KONFIDOR_EXAMPLES)} +
                          simulator.login() + settings);
    };
    const Outcome refused = run({QStringLiteral("--set"), QStringLiteral("INFO.location=Jinde")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(reportOf(refused)["code"].toString(), QStringLiteral("setting-refused"));
    EXPECT_EQ(reportOf(refused)["message"].toString(),
              QStringLiteral("Nastavení INFO.name: hodnota obsahuje řídicí znak U+000A, který "
                             "atribut XML nepřenese; zařízení by ji dostalo změněnou. Nic nebylo "
                             "odesláno."));
    EXPECT_FALSE(QFile::exists(applied));
    EXPECT_EQ(run({QStringLiteral("--set"), QStringLiteral("INFO.location=Jinde"),
                   QStringLiteral("--set"), QStringLiteral("INFO.name=Kotelna")})
                  .status,
              0);
    EXPECT_TRUE(QFile::exists(applied));
}

// What the device sent with characters its code page lacks goes back as the device wrote
// it, in the document and in the history's record alike; a value given that the code
// page cannot carry sends nothing, and says which setting and which character, never a
// secret's, and never in a way that turns the message around.
TEST(Settings, TextTheCodePageLacksGoesBackAsSentOrNothingGoes) {
    QTemporaryDir directory;
    const QString config =
        storedSample(directory, "foreign.xm", R"(<INFO name=")",
                     R"(<TXT>a&#x1F600;b&#x0416;c</TXT><INFO note="&#x0416;" name=")");
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    const QString history = directory.filePath(QStringLiteral("history"));
    Simulator simulator({QStringLiteral("--config"), config, QStringLiteral("--apply-file"),
                         applied, QStringLiteral("--reset-delay"), QStringLiteral("100")});
    // Without a sheet the values go straight into the document: no widget refuses them.
    const QTemporaryDir noSheets;
    const auto run = [&](const QString& setting, const QStringList& environment = {}) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--history"), history,
                                      QStringLiteral("--sheets"), noSheets.path(),
                                      QStringLiteral("--set"), setting} +
                              simulator.login(),
                          environment);
    };
    const Outcome sent = run(QStringLiteral("INFO.name=x"));
    EXPECT_EQ(sent.status, 0) << sent.records.join(u'\n').toStdString();
    QFile device(applied);
    ASSERT_TRUE(device.open(QIODevice::ReadOnly));
    const QByteArray received = device.readAll();
    EXPECT_TRUE(received.contains("<TXT>a&#x1F600;b&#x0416;c</TXT><INFO note=\"&#x0416;\""))
        << received.constData();
    EXPECT_FALSE(received.contains('?'));
    QStringList records;
    for (QDirIterator file(history, QDir::Files, QDirIterator::Subdirectories); file.hasNext();) {
        QFile record(file.next());
        if (record.fileName().contains(QStringLiteral("applied")) &&
            record.open(QIODevice::ReadOnly))
            records << QString::fromLatin1(record.readAll());
    }
    ASSERT_EQ(records.size(), 1) << history.toStdString();
    EXPECT_TRUE(records[0].contains(QStringLiteral("<TXT>a&#x1F600;b&#x0416;c</TXT>")));
    device.close();
    QFile::remove(applied);

    const QString refused = QStringLiteral(
        ", který zařízení nepřijme (kódování Windows-1250 jej nemá). Nic nebylo odesláno.");
    const QJsonObject foreign = reportOf(run(QStringLiteral("INFO.name=aЖ")));
    EXPECT_EQ(foreign["code"].toString(), QStringLiteral("setting-refused"));
    EXPECT_EQ(foreign["message"].toString(),
              QStringLiteral("Nastavení INFO.name: hodnota \"aЖ\" obsahuje znak Ж (U+0416)") +
                  refused);
    const QJsonObject reversed = reportOf(run(QStringLiteral("INFO.name=ab\u202Ecd")));
    EXPECT_EQ(reversed["message"].toString(),
              QStringLiteral("Nastavení INFO.name: hodnota \"ab<U+202E>cd\" obsahuje znak U+202E") +
                  refused);
    const Outcome secret =
        run(QStringLiteral("INFO.name=aЖ"), {QStringLiteral("KONFIDOR_SECRETS=INFO.name")});
    EXPECT_EQ(secret.status, 2);
    EXPECT_EQ(reportOf(secret)["message"].toString(),
              QStringLiteral("Nastavení INFO.name: hodnota \"(skryto)\" obsahuje znak mimo "
                             "kódování") +
                  refused);
    EXPECT_FALSE(secret.records.join(u'\n').contains(u'Ж')) << secret.records[0].toStdString();
    EXPECT_FALSE(QFile::exists(applied));

    // Through a sheet, whose widgets hold code-page text: the device's own value that a
    // widget shows with "?" is no change and goes back as the device sent it; operator
    // text the code page lacks is refused before anything runs.
    const QString named =
        storedSample(directory, "named.xm", R"(<INFO name=")", R"(<INFO name="a&#x416;b)");
    const QString namedApplied = directory.filePath(QStringLiteral("named-applied.xml"));
    Simulator namedDevice({QStringLiteral("--config"), named, QStringLiteral("--apply-file"),
                           namedApplied, QStringLiteral("--reset-delay"), QStringLiteral("100")});
    const auto runSheet = [&](const QStringList& more) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--sheets"),
                                      QStringLiteral(KONFIDOR_EXAMPLES)} +
                          namedDevice.login() + more);
    };
    const Outcome kept = runSheet({QStringLiteral("--set"), QStringLiteral("INFO.location=zz")});
    EXPECT_EQ(kept.status, 0) << kept.records.join(u'\n').toStdString();
    for (const QJsonValue change : reportOf(kept)["changes"].toArray())
        EXPECT_NE(change["setting"].toString(), QStringLiteral("INFO.name"));
    QFile namedSent(namedApplied);
    ASSERT_TRUE(namedSent.open(QIODevice::ReadOnly));
    const QByteArray namedBytes = namedSent.readAll();
    EXPECT_TRUE(namedBytes.contains("<INFO name=\"a&#x0416;b")) << namedBytes.constData();
    EXPECT_TRUE(namedBytes.contains("location=\"zz\""));
    namedSent.close();
    QFile::remove(namedApplied);
    for (const QString& script : {QStringLiteral("eName.Text:=a😀b;"),
                                  QStringLiteral("eName.Text:=a\uFFFEb;")}) {
        const Outcome typed =
            runSheet({QStringLiteral("--run"), script, QStringLiteral("--run"), QStringLiteral("Set;")});
        EXPECT_EQ(typed.status, 3); // the command line refused
        EXPECT_TRUE(typed.errors.startsWith(QStringLiteral("konfidor: Text --run \"") + script +
                                            QStringLiteral("\" obsahuje znak ")))
            << typed.errors.toStdString();
        EXPECT_TRUE(typed.errors.endsWith(refused + u'\n')) << typed.errors.toStdString();
    }
    EXPECT_FALSE(QFile::exists(namedApplied));

    // Every part of the device's identity a report names is masked when its setting is
    // secret, as any other setting's value is.
    QStringList identity;
    for (const IdentityPart& part : IdentityParts)
        identity << QLatin1String(part.element) + u'.' + QLatin1String(part.attribute);
    const QJsonObject masked =
        reportOf(runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info"),
                                        QStringLiteral("--json")} +
                                simulator.login(),
                            {QStringLiteral("KONFIDOR_SECRETS=") + identity.join(u',')}))["device"]
            .toObject();
    for (const IdentityPart& part : IdentityParts)
        EXPECT_EQ(masked[QLatin1String(part.attribute)].toString(), SecretSettings::Mask)
            << part.attribute;
    // So is the refusal of another device than expected, wherever it is told.
    const QJsonObject clear =
        reportOf(runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info"),
                                        QStringLiteral("--json")} +
                            simulator.login()))["device"]
            .toObject();
    const Outcome other = runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                    QStringLiteral("--expect-type"), QStringLiteral("JINY"),
                    QStringLiteral("--expect-serial"), QStringLiteral("X-1")} +
            simulator.login(),
        {QStringLiteral("KONFIDOR_SECRETS=") + identity.join(u',')});
    const QString told =
        reportOf(other)["message"].toString() + other.errors + other.records.join(u'\n');
    EXPECT_EQ(reportOf(other)["code"].toString(), QStringLiteral("wrong-device"));
    for (const QString& part : {clear["type"].toString(), clear["serial"].toString()}) {
        ASSERT_FALSE(part.isEmpty());
        EXPECT_FALSE(told.contains(part)) << told.toStdString();
    }
}

// A run that matches no sheet and has nothing to set says so, with the device's type and
// version, and Qt's own warnings about the display never stand on standard error as the
// only word. Settings given by name still go, straight into the configuration: the device
// takes exactly them and the run reports "applied".
TEST(Settings, WithoutAMatchingSheetOnlySettingsGivenByNameGo) {
    QTemporaryDir noSheets;
    const QString applied = noSheets.filePath(QStringLiteral("applied.xml"));
    Simulator simulator({QStringLiteral("--apply-file"), applied, QStringLiteral("--reset-delay"),
                         QStringLiteral("100")});
    const auto run = [&](const QStringList& more) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--sheets"), noSheets.path()} +
                          simulator.login() + more);
    };
    const Outcome nothingToSet = run({});
    EXPECT_EQ(nothingToSet.status, 1);
    QJsonObject report = reportOf(nothingToSet);
    EXPECT_EQ(report["result"].toString(), QStringLiteral("failed"));
    EXPECT_EQ(
        report["messages"].toArray(),
        QJsonArray{QStringLiteral("Pro zařízení DEMO-485 verze 1.0 nebyl nalezen žádný list.")});
    EXPECT_EQ(report["code"].toString(), QStringLiteral("no-sheet"));
    // Standard error holds the reason alone.
    EXPECT_EQ(nothingToSet.errors, QStringLiteral("konfidor: ") + report["message"].toString() + u'\n')
        << nothingToSet.errors.toStdString();
    EXPECT_EQ(report["sheet"], QJsonValue());
    EXPECT_FALSE(QFile::exists(applied));
    // Asked for a sheet, settings given by name do not go without one.
    const Outcome required = run(
        {QStringLiteral("--require-sheet"), QStringLiteral("--set"), QStringLiteral("COM1.bits=7")});
    EXPECT_EQ(required.status, 1);
    EXPECT_EQ(reportOf(required)["code"].toString(), QStringLiteral("no-sheet"));
    EXPECT_FALSE(QFile::exists(applied));

    const Outcome set = run({QStringLiteral("--set"), QStringLiteral("COM1.bits=7")});
    EXPECT_EQ(set.status, 0) << set.errors.toStdString();
    report = reportOf(set);
    EXPECT_EQ(report["result"].toString(), QStringLiteral("applied"));
    EXPECT_EQ(report["changes"].toArray(),
              (QJsonArray{QJsonObject{{"setting", "COM1.bits"}, {"before", "8"}, {"after", "7"}}}));
    QFile file(applied);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("<COM1 baud=\"19200\" parity=\"E\" bits=\"7\""));
}

// --set names a deeper setting as compare and the change records name it.
TEST(Settings, DeeperSettingsAreNamedAsCompareNamesThem) {
    QTemporaryDir directory;
    // Element and attribute names may hold a dot: <A.B c> and <A B.c> are two settings.
    const QString config = storedSample(
        directory, "nested.xm", "<COM2 ",
        "<MAPS><MAP reg=\"1\"/><MAP reg=\"2\"/></MAPS>\r\n<A.B c=\"1\"/><A B.c=\"2\"/>\r\n<COM2 ");
    Simulator simulator({QStringLiteral("--config"), config});
    const auto run = [&](const QString& setting) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--diff"), QStringLiteral("--sheets"),
                                      QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral("--set"),
                                      setting} +
                          simulator.login());
    };
    const Outcome deeper = run(QStringLiteral("MAPS/MAP[2].reg=7"));
    EXPECT_EQ(deeper.status, 0) << deeper.records.join(u'\n').toStdString();
    EXPECT_EQ(
        reportOf(deeper)["changes"].toArray(),
        (QJsonArray{QJsonObject{{"setting", "MAPS/MAP[2].reg"}, {"before", "2"}, {"after", "7"}}}));
    EXPECT_EQ(run(QStringLiteral("MAPS/MAP[3].reg=7")).status, 2);
    EXPECT_EQ(run(QStringLiteral("MAPS/.reg=7")).status, 3);

    const QJsonObject info =
        reportOf(runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info"),
                                        QStringLiteral("--json")} +
                            simulator.login()))["settings"]
            .toObject();
    EXPECT_EQ(info["A.B[1].c"], QJsonValue(QStringLiteral("1")));
    EXPECT_EQ(info["A.B.c"], QJsonValue(QStringLiteral("2")));
    for (const auto& [setting, before] : {std::pair{"A.B[1].c", "1"}, std::pair{"A.B.c", "2"}})
        EXPECT_EQ(reportOf(run(QLatin1String(setting) + QStringLiteral("=7")))["changes"].toArray(),
                  (QJsonArray{QJsonObject{{"setting", QLatin1String(setting)},
                                          {"before", QLatin1String(before)},
                                          {"after", "7"}}}))
            << setting;
}

// A sheet whose caption doubles itself ends at the text limit with one red entry and
// the build goes on; a configuration nested beyond the limit is refused as it loads.
TEST(CheckMode, GrowingTextsAndDeepConfigurationsEndAtTheirLimits) {
    QTemporaryDir directory;
    QFile sheet(directory.filePath(QStringLiteral("grow.xml")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("<?xml version=\"1.0\"?>\r\n<DEMO type=\"DEMO-485\" version=\"1.0\">\r\n"
                "<Form Name=\"fGrow\" Caption=\"ab\"/>\r\n<SCRIPT>"
                "function g0() { fGrow.Caption:=fGrow.Caption+fGrow.Caption; }\r\n"
                "function g1() { g0(); g0(); } function g2() { g1(); g1(); }\r\n"
                "function g3() { g2(); g2(); } function g4() { g3(); g3(); }\r\n"
                "g4(); g4();</SCRIPT>\r\n<Form Name=\"fAfter\"/>\r\n</DEMO>\r\n");
    sheet.close();
    const Outcome grown =
        checkOffline(directory.path(), QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    const QString all = grown.records.join(u'\n');
    EXPECT_EQ(all.count(QStringLiteral("Script - Text too long (more than 65536 characters)")), 1)
        << all.left(4000).toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("widget: TForm fAfter"))) << all.left(4000).toStdString();

    const QString deep = storedSample(directory, "deep.xm", "<COM2 ",
                                      QByteArray("<N>").repeated(200) +
                                          QByteArray("</N>").repeated(200) + "\r\n<COM2 ");
    const Outcome refused = runProgram(
        {QStringLiteral("--check"), QStringLiteral("--info"), QStringLiteral("--offline"), deep});
    EXPECT_NE(refused.status, 0);
    EXPECT_TRUE((refused.records.join(u'\n') + refused.errors)
                    .contains(QStringLiteral("vnořeny příliš hluboko (více než 128 úrovní)")))
        << refused.records.join(u'\n').toStdString() << refused.errors.toStdString();
}

// The identity the caller expects is compared as the configuration arrives: a device
// of another serial number is sent nothing, whatever would have sent, and no backup is
// kept of it. The expected device's backup is its configuration as it first came,
// written before anything was sent; a backup that cannot be written sends nothing.
TEST(Fleet, AnotherDeviceThanExpectedIsSentNothing) {
    QFile sample(QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    QTemporaryDir directory;
    const QString older = directory.filePath(QStringLiteral("older.xm"));
    QFile stored(older);
    ASSERT_TRUE(stored.open(QIODevice::WriteOnly));
    stored.write(sample.readAll().replace(R"(gateway="127.0.0.1")", R"(gateway="127.0.0.2")"));
    stored.close();
    const QString applied = directory.filePath(QStringLiteral("applied.xml"));
    const QString backup = directory.filePath(QStringLiteral("backup.xm"));
    Simulator simulator({QStringLiteral("--apply-file"), applied, QStringLiteral("--reset-delay"),
                         QStringLiteral("100")});
    const auto run = [&](const QString& serial, const QStringList& steps,
                         const QString& backupFile = QString()) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                      QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                                      QStringLiteral("--expect-type"), QStringLiteral("DEMO-485"),
                                      QStringLiteral("--expect-serial"), serial,
                                      QStringLiteral("--backup"),
                                      backupFile.isEmpty() ? backup : backupFile} +
                          simulator.login() + steps);
    };
    for (const QStringList& steps :
         {QStringList{QStringLiteral("--set"), QStringLiteral("INFO.name=Jinde")},
          QStringList{QStringLiteral("--restore"), older},
          QStringList{QStringLiteral("--run"), QStringLiteral("eName.Text:=Jinde;"),
                      QStringLiteral("--run"), QStringLiteral("Set;")}}) {
        const Outcome outcome = run(QStringLiteral("SC-0999"), steps);
        const QJsonObject report = reportOf(outcome);
        EXPECT_EQ(outcome.status, 2) << steps.join(u' ').toStdString();
        EXPECT_EQ(report["code"].toString(), QStringLiteral("wrong-device"));
        EXPECT_EQ(report["message"].toString(),
                  QStringLiteral("Zařízení 127.0.0.1 se hlásí jako typ DEMO-485, výrobní číslo "
                                 "D485-000731, očekáváno typ DEMO-485, výrobní číslo SC-0999. Nic "
                                 "nebylo odesláno."));
        EXPECT_EQ(report["device"].toObject()["serial"].toString(), QStringLiteral("D485-000731"));
        EXPECT_FALSE(QFile::exists(applied)) << steps.join(u' ').toStdString();
        EXPECT_FALSE(QFile::exists(backup)) << steps.join(u' ').toStdString();
    }
    const QStringList change{QStringLiteral("--set"), QStringLiteral("INFO.name=Tady"),
                             QStringLiteral("--answer"), QStringLiteral("yes")};
    // A folder at the name is refused before the run (the command line's walk); a
    // backup whose folder is missing fails only when it is written.
    const Outcome blocked = run(QStringLiteral("D485-000731"), change,
                                directory.filePath(QStringLiteral("missing/backup.xm")));
    EXPECT_EQ(blocked.status, 2);
    EXPECT_EQ(reportOf(blocked)["code"].toString(), QStringLiteral("file-not-written"));
    EXPECT_FALSE(QFile::exists(applied));
    // The device expected gets the change, and logs in again with it; the backup holds
    // what it sent first.
    EXPECT_EQ(run(QStringLiteral("D485-000731"), change).status, 0);
    EXPECT_TRUE(QFile::exists(applied));
    QFile kept(backup);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray before = kept.readAll();
    EXPECT_TRUE(before.contains("serial=\"D485-000731\"") && !before.contains("Tady"))
        << before.constData();
#ifdef Q_OS_UNIX // Windows has no mode bits: the user's profile folder is the user's alone
    EXPECT_EQ(kept.permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
#endif
    kept.close();

    // The backup of the state before is never replaced by a later one: a run that
    // finds another configuration in its backup's place sends nothing.
    QFile::remove(applied);
    const Outcome later = run(QStringLiteral("D485-000731"),
                              {QStringLiteral("--set"), QStringLiteral("INFO.name=Pozdeji")});
    EXPECT_EQ(later.status, 2);
    EXPECT_EQ(reportOf(later)["code"].toString(), QStringLiteral("file-not-written"));
    EXPECT_FALSE(QFile::exists(applied));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
    // With --backup-when change, a run with nothing to send writes none; one that sends
    // writes it first, of the configuration the device held.
    const QString onChange = directory.filePath(QStringLiteral("on-change.xm"));
    const QStringList whenChanged{QStringLiteral("--backup-when"), QStringLiteral("change")};
    const Outcome same = run(QStringLiteral("D485-000731"),
                             whenChanged + QStringList{QStringLiteral("--set"),
                                                       QStringLiteral("INFO.name=Tady")},
                             onChange);
    EXPECT_EQ(reportOf(same)["result"].toString(), QStringLiteral("unchanged"));
    EXPECT_FALSE(QFile::exists(onChange));
    EXPECT_EQ(run(QStringLiteral("D485-000731"),
                  whenChanged + QStringList{QStringLiteral("--set"), QStringLiteral("INFO.name=Zase")},
                  onChange)
                  .status,
              0);
    QFile changedBackup(onChange);
    ASSERT_TRUE(changedBackup.open(QIODevice::ReadOnly));
    EXPECT_TRUE(changedBackup.readAll().contains("name=\"Tady\""));
}

// Every failed run names its failure by one code of the documented list beside the
// program's message; --info reports a failure with the same keys as a success, the
// identity it lacks as null, and a stored configuration at no address.
TEST(Fleet, FailuresCarryACodeAndKeepTheReportsShape) {
    const QStringList documented = [] {
        QFile fleet(QStringLiteral(KONFIDOR_DOCS "/fleet.md"));
        EXPECT_TRUE(fleet.open(QIODevice::ReadOnly));
        QStringList codes;
        static const QRegularExpression code(QStringLiteral("^\\| `([a-z-]+)` \\|"),
                                             QRegularExpression::MultilineOption);
        for (const QString& table :
             GuideBlocks::named(QString::fromUtf8(fleet.readAll()), QStringLiteral("failure-codes")))
            for (auto it = code.globalMatch(table); it.hasNext();)
                codes << it.next().captured(1);
        return codes;
    }();
    EXPECT_EQ(documented, FailureCodeNames());

    Simulator simulator;
    Simulator silent({QStringLiteral("--fault"), QStringLiteral("no-prompt")});
    // A silent device is given up after the time-out; any other answers well before.
    const auto info = [](const QStringList& login, const char* timeout = "60") {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info"),
                                      QStringLiteral("--json"), QStringLiteral("--timeout"),
                                      QLatin1String(timeout)} +
                          login);
    };
    const Outcome read = info(simulator.login());
    EXPECT_EQ(read.status, 0);
    const QJsonObject passed = reportOf(read);
    EXPECT_EQ(passed["code"], QJsonValue());
    EXPECT_EQ(passed["settings"].toObject()["COM1.timeout"], QJsonValue(QStringLiteral("50")));
    EXPECT_EQ(passed["device"].toObject()["address"], QJsonValue(QStringLiteral("127.0.0.1")));

    QStringList wrongPassword = simulator.login();
    wrongPassword.last() = QStringLiteral("spatne");
    QStringList refused = simulator.login();
    refused[1] = QStringLiteral("127.0.0.2"); // nobody listens there
    for (const auto& [login, timeout, code, message] :
         {std::tuple{wrongPassword, "60", "wrong-password", "Chybné heslo!"},
          std::tuple{refused, "60", "unreachable",
                     "Chyba komunikace - Spojení bylo aktivně odmítnuto."},
          std::tuple{silent.login(), "0.5", "timeout",
                     "Zařízení neposlalo svou konfiguraci do 0.5 s."}}) {
        const Outcome outcome = info(login, timeout);
        EXPECT_EQ(outcome.status, 3) << code;
        const QJsonObject failed = reportOf(outcome);
        EXPECT_EQ(failed.keys(), passed.keys()) << code;
        EXPECT_EQ(failed["device"].toObject().keys(), passed["device"].toObject().keys()) << code;
        EXPECT_EQ(failed["code"].toString(), QLatin1String(code));
        EXPECT_EQ(failed["message"].toString(), QString::fromUtf8(message));
        EXPECT_EQ(failed["device"].toObject()["serial"], QJsonValue()) << code;
        EXPECT_EQ(failed["settings"].toObject(), QJsonObject()) << code;
    }

    const QStringList offline{QStringLiteral("--offline"),
                              QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm")};
    const QJsonObject stored = reportOf(info(offline));
    EXPECT_EQ(stored["device"].toObject()["address"], QJsonValue());
    EXPECT_EQ(stored["device"].toObject()["port"], QJsonValue());
    EXPECT_EQ(stored["device"].toObject()["serial"], QJsonValue(QStringLiteral("D485-000731")));
    // Without a sheet nobody answers the link's "onDisconnect();".
    const Outcome records = runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--info")} +
                                       simulator.login());
    EXPECT_EQ(records.status, 0);
    EXPECT_FALSE(records.records.join(u'\n').contains(QStringLiteral("onDisconnect")))
        << records.records.join(u'\n').toStdString();

    // A device that sends what is no configuration: the program's own words for it are
    // the message, first of all, and decide the code; no sheet was built, so none of its
    // functions is missed.
    for (const auto& [fault, message] :
         {std::pair{"endless-line", "Chyba komunikace! Zařízení posílá příliš mnoho dat bez "
                                    "konce řádku. Spojení bylo ukončeno."},
          std::pair{"malformed-block", "Počet otevírajících prvků neodpovídá počtu zavírajících"},
          std::pair{"deep-block", "Prvky dokumentu jsou vnořeny příliš hluboko (více než 128 "
                                  "úrovní)."}}) {
        Simulator faulty({QStringLiteral("--fault"), QLatin1String(fault)});
        const Outcome outcome =
            runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--json"),
                                   QStringLiteral("--sheets"), QStringLiteral(KONFIDOR_EXAMPLES),
                                   QStringLiteral("--set"), QStringLiteral("INFO.name=x")} +
                       faulty.login());
        const QJsonObject report = reportOf(outcome);
        EXPECT_EQ(outcome.status, 3) << fault;
        EXPECT_EQ(report["code"].toString(), QStringLiteral("protocol-error")) << fault;
        EXPECT_TRUE(report["message"].toString().startsWith(QString::fromUtf8(message)))
            << fault << ": " << report["message"].toString().toStdString();
        EXPECT_EQ(report["messages"].toArray().first(), report["message"]) << fault;
    }

    // A history that cannot be written (a link planted at the device's folder) keeps no
    // record of what the device held: nothing is sent, and the run names the folder.
    QTemporaryDir history;
    QTemporaryDir elsewhere;
    ASSERT_TRUE(
        QFile::link(elsewhere.path(), history.filePath(QStringLiteral("DEMO-485-D485-000731"))));
    const Outcome unkept = runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--json"), QStringLiteral("--sheets"),
                    QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral("--history"), history.path(),
                    QStringLiteral("--set"), QStringLiteral("INFO.name=Jinak"),
                    QStringLiteral("--answer"), QStringLiteral("no")} +
        simulator.login());
    const QJsonObject unkeptReport = reportOf(unkept);
    EXPECT_EQ(unkept.status, 2);
    EXPECT_EQ(unkeptReport["result"].toString(), QStringLiteral("failed"));
    EXPECT_TRUE(unkeptReport["changes"].toArray().isEmpty());
    EXPECT_EQ(unkeptReport["code"].toString(), QStringLiteral("file-not-written"));
    EXPECT_TRUE(unkeptReport["message"].toString().contains(QStringLiteral("DEMO-485-D485-000731")))
        << unkeptReport["message"].toString().toStdString();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // --history off keeps nothing, in its own place or the user's.
    QTemporaryDir userData;
    const Outcome unrecorded = runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--json"), QStringLiteral("--sheets"),
                    QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral("--history"),
                    QStringLiteral("off"), QStringLiteral("--set"), QStringLiteral("INFO.name=Bez"),
                    QStringLiteral("--answer"), QStringLiteral("no")} +
            simulator.login(),
        {QStringLiteral("XDG_DATA_HOME=") + userData.path()});
    EXPECT_EQ(reportOf(unrecorded)["result"].toString(), QStringLiteral("applied"));
    QDirIterator kept(userData.path(), {QStringLiteral("*.xm")}, QDir::Files | QDir::Hidden,
                      QDirIterator::Subdirectories);
    EXPECT_FALSE(kept.hasNext()) << kept.next().toStdString();
}

// A batch of converters: each one's run with every check of a single run (here the
// identity), one line a converter, then the summary; a targets file with a fault in
// any line runs nothing.
TEST(Fleet, ABatchReportsEveryConverterAndItsOwnSettingsWin) {
    QTemporaryDir directory;
    Simulator fleet({QStringLiteral("--listen"), QStringLiteral("127.0.3.1"), QStringLiteral("--count"),
                     QStringLiteral("3"), QStringLiteral("--reset-delay"), QStringLiteral("100")});
    const QString port = fleet.login()[3];
    const auto write = [&](const char* name, const QString& text) {
        QFile file(directory.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        return file.fileName();
    };
    write("own.txt", QStringLiteral("INFO.location=Vlastní\n"));
    const QString targets = write(
        "targets.txt",
        QStringLiteral("# the site\n127.0.3.1:%1 serial=D485-000731-1\n\n127.0.3.2:%1 settings=own.txt\n"
                       "{\"address\": \"127.0.3.3\", \"port\": %1, \"serial\": \"D485-000999\"}\n"
                       "127.0.3.9:%1\n")
            .arg(port));
    const auto batch = [&](const QStringList& more) {
        return runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--targets"), targets,
                                      QStringLiteral("--json"), QStringLiteral("--sheets"),
                                      QStringLiteral(KONFIDOR_EXAMPLES), QStringLiteral("--history"),
                                      QStringLiteral("off"), QStringLiteral("--answer"),
                                      QStringLiteral("yes"), QStringLiteral("--timeout"),
                                      QStringLiteral("5"), QStringLiteral("--parallel"),
                                      QStringLiteral("2")} +
                              more,
                          {QStringLiteral("KONFIDOR_PASSWORD=demo"),
                           QStringLiteral("XDG_RUNTIME_DIR=") + directory.path()});
    };
    const auto byLine = [](const Outcome& outcome) {
        std::map<int, QJsonObject> lines;
        for (const QString& record : outcome.records.mid(0, outcome.records.size() - 1)) {
            const QJsonObject report = QJsonDocument::fromJson(record.toUtf8()).object();
            lines[report["target"].toObject()["line"].toInt()] = report;
        }
        return lines;
    };
    const Outcome first = batch({QStringLiteral("--set"), QStringLiteral("INFO.location=Společná")});
    EXPECT_EQ(first.status, 2) << first.errors.toStdString();
    ASSERT_EQ(first.records.size(), 5) << first.records.join(u'\n').toStdString();
    std::map<int, QJsonObject> reports = byLine(first);
    EXPECT_EQ(reports[2]["result"].toString(), QStringLiteral("applied"));
    EXPECT_EQ(settingsOf(reports[2]), QStringList{QStringLiteral("INFO.location=Společná")});
    EXPECT_EQ(settingsOf(reports[4]), QStringList{QStringLiteral("INFO.location=Vlastní")});
    EXPECT_EQ(reports[5]["code"].toString(), QStringLiteral("wrong-device"));
    EXPECT_EQ(reports[6]["code"].toString(), QStringLiteral("unreachable"));
    EXPECT_EQ(QJsonDocument::fromJson(first.records.last().toUtf8()).object()["summary"].toObject(),
              (QJsonObject{{"targets", 4},
                           {"results", QJsonObject{{"applied", 2}, {"failed", 2}}},
                           {"codes", QJsonObject{{"wrong-device", 1}, {"unreachable", 1}}},
                           {"failed", 2},
                           {"not-run", 0}}));

    const Outcome again = batch({QStringLiteral("--set"), QStringLiteral("INFO.location=Společná")});
    reports = byLine(again);
    EXPECT_EQ(reports[2]["result"].toString(), QStringLiteral("unchanged"));
    EXPECT_EQ(reports[4]["result"].toString(), QStringLiteral("unchanged"));

    // Nothing runs when the file or the command line has a fault; the message says where.
    write("twice.txt", QStringLiteral("127.0.3.1:%1\n127.0.3.1:%1 serial=x\n").arg(port));
    for (const auto& [more, message] :
         {std::pair{QStringList{QStringLiteral("--address"), QStringLiteral("127.0.3.1")},
                    "--address does not work with --targets"},
          std::pair{QStringList{QStringLiteral("--targets"), directory.filePath("twice.txt")},
                    "twice.txt:2: 127.0.3.1:" },
          std::pair{QStringList{QStringLiteral("--parallel"), QStringLiteral("0")},
                    "Invalid value for --parallel"}}) {
        const Outcome refused = batch(more);
        EXPECT_EQ(refused.status, 3) << message;
        EXPECT_TRUE(refused.records.isEmpty());
        EXPECT_TRUE(refused.errors.contains(QLatin1String(message))) << refused.errors.toStdString();
    }
}

// Every way a run fails, walked by the failure codes: without --json too the run says
// why, in its records (a dialog, a log entry or an "error:" record) and on standard
// error, in the words its report gives.
TEST(Fleet, EveryFailedRunSaysWhyInItsRecordsAndOnStandardError) {
    QTemporaryDir directory;
    const QString device = QStringLiteral(KONFIDOR_EXAMPLES "/demo-485-device.xm");
    const QString sheets = QStringLiteral(KONFIDOR_EXAMPLES);
    const QString unknown =
        storedSample(directory, "unknown.xm", "version=\"1.0\"", "version=\"7.7\"");
    const QString missingFolder = directory.filePath(QStringLiteral("none/at/all.xml"));
    Simulator simulator;
    Simulator silent({QStringLiteral("--fault"), QStringLiteral("no-prompt")});
    Simulator resetting({QStringLiteral("--fault"), QStringLiteral("reset-after-password")});
    Simulator malformed({QStringLiteral("--fault"), QStringLiteral("malformed-block")});
    Simulator partial({QStringLiteral("--apply-answer"), QStringLiteral("partial")});
    Simulator forgetting({QStringLiteral("--fault"), QStringLiteral("forgets-apply"),
                          QStringLiteral("--reset-delay"), QStringLiteral("100")});
    Simulator unknownVersion({QStringLiteral("--config"), unknown});
    QStringList wrongPassword = simulator.login();
    wrongPassword.last() = QStringLiteral("spatne");
    QStringList refused = simulator.login();
    refused[1] = QStringLiteral("127.0.0.2"); // nobody listens there
    const QStringList offline{QStringLiteral("--sheets"), sheets, QStringLiteral("--offline"), device};
    const std::map<QString, QStringList> runs{
        {"wrong-password", wrongPassword},
        {"unreachable", refused},
        {"timeout", silent.login() + QStringList{"--timeout", "0.5"}},
        {"connection-lost", resetting.login()},
        {"protocol-error", malformed.login()},
        {"wrong-device", offline + QStringList{"--expect-serial", "X-1"}},
        {"no-sheet", unknownVersion.login() + QStringList{"--sheets", sheets}},
        {"setting-refused", offline + QStringList{"--set", "COM1.bits=99"}},
        {"partially-applied", partial.login() + QStringList{"--sheets", sheets, "--set",
                                                            "INFO.name=Jinak"}},
        {"not-applied", forgetting.login() + QStringList{"--sheets", sheets, "--set",
                                                         "INFO.name=Jinak", "--answer", "yes"}},
        {"file-unusable", QStringList{"--sheets", sheets, "--offline", missingFolder}},
        {"file-not-written",
         offline + QStringList{"--set", "COM1.bits=7", "--save", directory.filePath("saved.xml"),
                               "--support-file", missingFolder}},
        {"error", offline + QStringList{"--save", missingFolder, "--run", "eName.Text:=Jinak;",
                                        "--run", "Set;"}},
    };
    // Not staged here: the device's full wait for an answer is no time for a test, nor
    // is another run that holds the converter past the two minutes a run waits for it.
    const QStringList notStaged{"not-confirmed", "device-busy"};
    for (const QString& code : FailureCodeNames()) {
        if (notStaged.contains(code))
            continue;
        const auto run = runs.find(code);
        ASSERT_NE(run, runs.end()) << "no failing run for " << code.toStdString();
        const QStringList arguments = QStringList{QStringLiteral("--check")} + run->second;
        const QJsonObject report = reportOf(runProgram(arguments + QStringList{"--json"}));
        EXPECT_EQ(report["code"].toString(), code);
        const QString message = report["message"].toString();
        // A device keeps what it took: the second run asks for another value.
        const Outcome outcome = runProgram(QStringList(arguments).replaceInStrings(
            QStringLiteral("=Jinak"), QStringLiteral("=Jinde")));
        EXPECT_NE(outcome.status, 0) << code.toStdString();
        EXPECT_TRUE(outcome.errors.contains(QStringLiteral("konfidor: ") + message))
            << code.toStdString() << ": " << outcome.errors.toStdString();
        EXPECT_TRUE(outcome.records.join(u'\n').contains(CheckRecords::escaped(message)))
            << code.toStdString() << ": " << outcome.records.join(u'\n').toStdString();
    }
}
