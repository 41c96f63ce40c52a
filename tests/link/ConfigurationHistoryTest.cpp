#include "link/ConfigurationHistory.h"

#include "link/protocol/WireText.h"
#include "platform/xml/SecretSettings.h"
#include "link/SessionRecording.h"
#include "platform/xml/TXMLDocument.h"
#include "support/Wine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QByteArray Named = R"(<XML><DEVICE type="DEMO-485" serial="D485-7"/></XML>)";

class ConfigurationHistoryTest : public ::testing::Test {
protected:
    QStringList files(const QString& folder) const {
        return QDir(QDir(root.path()).filePath(folder)).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir root;
    QList<QByteArray> reports;
    qint64 now = 1796860800000; // 2026-12-10 00:00:00 UTC
    ConfigurationHistory history{root.path(),
                                 [this](const QByteArray& text) { reports.append(text); },
                                 [this] {
                                     return now++;
                                 }};
};

} // namespace

// A device is known by its type and serial number, else by its address; nothing a
// device sends can name a path outside the history.
TEST_F(ConfigurationHistoryTest, EachDeviceHasAFolderAndEachFileItsTimeAndKind) {
    history.keepReceived(Named, "10.0.0.5");
    history.keepSent("<XML/>", "10.0.0.5", "sent-partly-applied");
    EXPECT_EQ(files("DEMO-485-D485-7"),
              (QStringList{"20261210T000000.000Z-received.xm",
                           "20261210T000000.001Z-sent-partly-applied.xm"}));
    QFile kept(QDir(root.path()).filePath("DEMO-485-D485-7/20261210T000000.000Z-received.xm"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), Named);

    history.keepReceived("<XML><DEVICE type=\"A\"/></XML>", "10.0.0.6");
    history.keepReceived(R"(<XML><DEVICE type="../.." serial="/etc"/></XML>)", "10.0.0.7");
    history.keepReceived("not xml", "host/../x");
    EXPECT_EQ(files("10.0.0.6").size(), 1);
    EXPECT_EQ(files("_.._..-_etc").size(), 1);
    EXPECT_EQ(files("host_.._x").size(), 1);

    // A draft of a sheet loaded from a file (no address, nothing received from it)
    // goes to its device's folder, as its own identity names it.
    history.keepSent(R"(<XML><DEVICE type="DEMO-485" serial="D485-8"/></XML>)", QString(), "draft");
    EXPECT_EQ(files("DEMO-485-D485-8").size(), 1);
    EXPECT_TRUE(reports.isEmpty());
}

// A configuration may hold secrets: the history is its owner's alone. And what was
// sent loads again like what was received, Czech letters and all.
TEST_F(ConfigurationHistoryTest, FilesArePrivateAndEveryOneLoadsAgain) {
    const QByteArray czech = "<XML><DEVICE type=\"DEMO-485\" serial=\"D485-7\"/>"
                             "<INFO name=\"\xC8\x65rpac\xED stanice\"/></XML>";
    history.keepReceived(WireText::stored(czech), "10.0.0.5");
    history.keepSent(czech, "10.0.0.5", "sent-applied");
    const QString folder = QDir(root.path()).filePath("DEMO-485-D485-7");
#ifdef Q_OS_UNIX // Windows has no mode bits: the user's profile folder is the user's alone
    EXPECT_EQ(QFile::permissions(folder), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
#endif
    const QStringList kept = files("DEMO-485-D485-7");
    ASSERT_EQ(kept.size(), 2);
    for (const QString& name : kept) {
        const QString file = QDir(folder).filePath(name);
#ifdef Q_OS_UNIX
        EXPECT_EQ(QFile::permissions(file),
                  QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser)
            << name.toStdString();
#endif
        TXMLDocument document;
        ASSERT_NO_THROW(document.loadFromFile(file)) << name.toStdString();
        EXPECT_EQ(
            document.documentElement().childNodes().find("INFO").attribute("name").toWideText(),
            QStringLiteral("Čerpací stanice"))
            << name.toStdString();
    }
}

// Dry runs and readings bring configurations that can be had again; they are bounded.
// What the operator did (sent, drafted) and what the device held before it is not.
TEST_F(ConfigurationHistoryTest, ADeviceKeepsWhatMattersAndTheNewestOfTheRest) {
    const auto configuration = [](int n) {
        return QByteArray(R"(<XML><DEVICE type="DEMO-485" serial="D485-7"/><NET n=")") +
               QByteArray::number(n) + "\"/></XML>";
    };
    const QString folder = QDir(root.path()).filePath("DEMO-485-D485-7");
    history.keepSent(configuration(-1), "10.0.0.5", "draft");
    history.keepReceived(configuration(0), "10.0.0.5");
    history.keepSent(configuration(1), "10.0.0.5", "sent-applied");
    // Files the history did not write stay, whatever their names.
    for (const char* foreign : {"notes.txt", "20200101T000000.000Z-received.xm.bak"}) {
        QFile file(QDir(folder).filePath(foreign));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    for (int i = 1; i <= 150; ++i) {
        history.keepReceived(configuration(i), "10.0.0.5");
        // The same configuration again is not kept twice.
        history.keepReceived(configuration(i), "10.0.0.5");
    }
    const QStringList kept = files("DEMO-485-D485-7");
    EXPECT_EQ(kept.filter(QRegularExpression("-received\\.xm$")).size(),
              ConfigurationHistory::FilesPerDevice + 1);
    for (const char* name : {"20261210T000000.000Z-draft.xm", "20261210T000000.001Z-received.xm",
                             "20261210T000000.002Z-sent-applied.xm", "notes.txt",
                             "20200101T000000.000Z-received.xm.bak"})
        EXPECT_TRUE(kept.contains(name)) << name;
    EXPECT_TRUE(reports.isEmpty());

    // A serial number longer than a file name may be still gets its own folder.
    const QByteArray longSerial(300, '7');
    history.keepReceived("<XML><DEVICE type=\"DEMO-485\" serial=\"" + longSerial + "\"/></XML>",
                         "10.0.0.5");
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
    EXPECT_EQ(QDir(root.path()).entryList({"DEMO-485-777*"}, QDir::Dirs).size(), 1);
}

// A link planted at a device's folder would lead the history, and its bound, into
// another folder: the history writes nothing there and removes nothing.
TEST_F(ConfigurationHistoryTest, ALinkAtADevicesFolderIsRefused) {
    QTemporaryDir elsewhere;
    for (int i = 0; i < ConfigurationHistory::FilesPerDevice + 5; ++i) {
        QFile file(QDir(elsewhere.path())
                       .filePath(QStringLiteral("20200101T0000%1.000Z-received.xm")
                                     .arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString link = QDir(root.path()).filePath("DEMO-485-D485-7");
#ifdef Q_OS_WIN
    // A junction, which every user may make (a symbolic link needs a right users lack).
    QProcess::execute(QStringLiteral("cmd"), {QStringLiteral("/c"), QStringLiteral("mklink"),
                                              QStringLiteral("/J"), QDir::toNativeSeparators(link),
                                              QDir::toNativeSeparators(elsewhere.path())});
    if (runningUnderWine() && !QFileInfo(link).isJunction())
        GTEST_SKIP() << "Wine's mklink makes no junction";
    ASSERT_TRUE(QFileInfo(link).isJunction());
#else
    ASSERT_TRUE(QFile::link(elsewhere.path(), link));
#endif
    history.keepReceived(Named, "10.0.0.5");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].contains("odkaz")) << reports[0].toStdString();
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files).size(),
              ConfigurationHistory::FilesPerDevice + 5);
}

TEST_F(ConfigurationHistoryTest, AHistoryThatCannotBeWrittenIsReportedOnce) {
    QFile blocker(QDir(root.path()).filePath("DEMO-485-D485-7"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    history.keepReceived(Named, "10.0.0.5");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith("Nelze ulozit historii konfiguraci do "))
        << reports[0].toStdString();
}

// Like the history, a recording that cannot be written costs one report, and the
// session goes on without it.
TEST(SessionRecording, ARecordingThatCannotBeWrittenIsReportedOnce) {
    QTemporaryDir directory;
    QStringList reports;
    SessionRecording recording(directory.path(),
                               [&](const QByteArray& text) { reports << QString::fromUtf8(text); });
    recording.begin(QStringLiteral("127.0.0.1"), 9999);
    recording.connected();
    recording.sent("S****\r");
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(
        reports.first().startsWith(QStringLiteral("Nelze zapisovat zaznam komunikace do ")));
    // The mask does not tell the password's length.
    EXPECT_EQ(SessionRecording::masked("Sheslo\r", "heslo"), QByteArray("S********\r"));
    EXPECT_EQ(SessionRecording::masked("Sdlouheheslo\r", "dlouheheslo"), QByteArray("S********\r"));
    EXPECT_EQ(SessionRecording::masked("?\r", "heslo"), QByteArray("?\r"));
}

// Recordings are made to be sent to other people: the values of settings that hold
// secrets never reach one, however the reads cut the configuration, and whichever way
// the rule names them.
TEST(SessionRecording, SettingsThatHoldSecretsAreMasked) {
    QTemporaryDir directory;
    const QString file = directory.filePath(QStringLiteral("session.jsonl"));
    SecretSettings secrets;
    secrets.addNames(QStringLiteral("pin, WIFI.ssid"));
    secrets.markSetting(QStringLiteral("ADMIN"), QStringLiteral("login"));
    SessionRecording recording(file, {}, &secrets);
    recording.begin(QStringLiteral("127.0.0.1"), 9999);
    recording.connected();
    const QByteArray configuration =
        "<XML><SNMP community=\"c-1\" snmp_community='c-2' trap=\"t\"/>"
        "<WIFI wpa2Psk=\"c-3\" ssid=\"c-4\" keepalive=\"30\"/>"
        "<ADMIN AdminPassword=\"c-5\" apiKEY=\"c-6\" secret=\"c-7\" login=\"c-8\" pin=\"c-9\"/>"
        "<INFO ssid=\"public\" name=\"a &gt; b\"/>"
        "<TXT><password>c-10</password><Heslo>\n  <![CDATA[c-11>]]>c-12 </Heslo>"
        "<pwd/><name>text</name></TXT></XML>";
    // Cut inside names, values and tags.
    for (qsizetype at = 0; at < configuration.size(); at += 7)
        recording.received(configuration.mid(at, 7));
    recording.sent(configuration + "\r");
    QFile recorded(file);
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly));
    QByteArray in;
    QByteArray out;
    for (const QByteArray& line : recorded.readAll().split('\n')) {
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        (object.value("dir") == "in" ? in : out) +=
            QByteArray::fromBase64(object.value("data").toString().toLatin1());
    }
    for (const QByteArray& text : {in, out}) {
        EXPECT_FALSE(text.contains("c-")) << text.toStdString();
        EXPECT_TRUE(text.contains(R"x(community="(skryto)" snmp_community='(skryto)' trap="t")x"))
            << text.toStdString();
        EXPECT_TRUE(text.contains(R"(keepalive="30")")) << text.toStdString();
        EXPECT_TRUE(text.contains(R"(<INFO ssid="public" name="a &gt; b"/>)"))
            << text.toStdString();
        EXPECT_TRUE(text.contains("<password>(skryto)</password><Heslo>\n  (skryto)</Heslo>"
                                  "<pwd/><name>text</name>"))
            << text.toStdString();
    }
}

// The names of tests/data/secret-names.txt, which the Ansible collection's rule is
// held to as well.
TEST(SecretSettings, NamesAreSecretAsTheSharedTableSays) {
    QFile table(qEnvironmentVariable("KONFIDOR_TEST_DATA") + QStringLiteral("/secret-names.txt"));
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    SecretSettings secrets;
    int checked = 0;
    for (const QByteArray& line : table.readAll().split('\n')) {
        const QString text = QString::fromUtf8(line).trimmed();
        if (text.isEmpty() || text.startsWith(u'#'))
            continue;
        const QString kind = text.section(u' ', 0, 0);
        const QString rest = text.section(u' ', 1);
        if (kind == QLatin1String("operator")) {
            secrets.addNames(rest);
            continue;
        }
        ASSERT_TRUE(kind == QLatin1String("secret") || kind == QLatin1String("plain"))
            << line.data();
        EXPECT_EQ(secrets.isSecretSetting(rest), kind == QLatin1String("secret")) << line.data();
        ++checked;
    }
    EXPECT_GT(checked, 50);
}
