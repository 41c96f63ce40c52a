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
#include <QSet>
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
    EXPECT_EQ(QDir(root.path()).entryList({"_.._..-_etc-*"}, QDir::Dirs).size(), 1);
    EXPECT_EQ(QDir(root.path()).entryList({"host_.._x-*"}, QDir::Dirs).size(), 1);

    // A draft of a sheet loaded from a file (no address, nothing received from it)
    // goes to its device's folder, as its own identity names it.
    history.keepSent(R"(<XML><DEVICE type="DEMO-485" serial="D485-8"/></XML>)", QString(), "draft");
    EXPECT_EQ(files("DEMO-485-D485-8").size(), 1);
    EXPECT_TRUE(reports.isEmpty());
}

// Two devices never share a folder, whatever their serial numbers hold, and no folder
// name is one Windows cannot keep (a dot at the end, a device name such as CON).
TEST_F(ConfigurationHistoryTest, EveryDeviceHasAFolderOfItsOwn) {
    const auto folderOf = [this](const QString& serial, const QString& type = "ACME-P") {
        history.keepReceived(QStringLiteral(R"(<XML><DEVICE type="%1" serial="%2"/></XML>)")
                                 .arg(type, serial)
                                 .toUtf8(),
                             "10.0.0.5");
        return QFileInfo(history.lastDeviceFolder()).fileName();
    };
    const QStringList serials{"X/1", "X:1", "X_1", QStringLiteral("Ž1"), QStringLiteral("Š1"),
                              "..", ".", "x.", "a b", QString(200, u'7'), QString(200, u'7') + "8",
                              "x_1"};
    // Folder names as a system that does not tell the case sees them.
    QSet<QString> folders;
    const auto isNew = [&](const QString& folder) {
        EXPECT_FALSE(folder.endsWith(u'.') || folder.endsWith(u' ')) << folder.toStdString();
        EXPECT_LE(folder.size(), 100);
        const bool added = !folders.contains(folder.toLower());
        folders.insert(folder.toLower());
        return added;
    };
    for (const QString& serial : serials)
        EXPECT_TRUE(isNew(folderOf(serial))) << serial.toStdString();
    // A type and a serial that join to the same text, and an address that reads like them.
    EXPECT_TRUE(isNew(folderOf("C", "A-B")));
    EXPECT_TRUE(isNew(folderOf("B-C", "A")));
    EXPECT_TRUE(isNew(folderOf("B-C-D", "A")));
    EXPECT_TRUE(isNew(folderOf("C-D", "A-B")));
    history.keepReceived("<XML/>", "A-B-C");
    EXPECT_TRUE(isNew(QFileInfo(history.lastDeviceFolder()).fileName()));
    // The sample's folder keeps its name.
    EXPECT_EQ(folderOf("D485-000731", "DEMO-485"), "DEMO-485-D485-000731");
    // A name that needs no change stays as it is, as folders of earlier versions have it.
    EXPECT_EQ(folderOf("X_1"), "ACME-P-X_1");
    // A serial number made to look like another device's changed name gets a folder
    // of its own all the same.
    const QString changed = folderOf("X/1");
    EXPECT_NE(folderOf(changed.mid(QStringLiteral("ACME-P-").size())), changed);
    // The names Windows reserves, whatever the case or extension: only an address
    // without a type names a folder by itself.
    for (const QString address : {"con", "NUL.txt", "com1", "Lpt9.x"}) {
        history.keepReceived("<XML/>", address);
        const QString folder = QFileInfo(history.lastDeviceFolder()).fileName();
        EXPECT_NE(folder.section(u'.', 0, 0).toLower(), address.section(u'.', 0, 0).toLower())
            << folder.toStdString();
    }
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
}

// A folder named by the earlier rule, which two devices may share: the device's newest
// configuration there still counts as kept, another device's never does, and nothing
// there is pruned.
TEST_F(ConfigurationHistoryTest, AFolderOfTheEarlierRuleIsReadNeverWritten) {
    const QByteArray first = R"(<XML><DEVICE type="ACME-P" serial="X/1"/></XML>)";
    const QByteArray second = R"(<XML><DEVICE type="ACME-P" serial="X:1"/></XML>)";
    const QDir earlier(QDir(root.path()).filePath("ACME-P-X_1"));
    ASSERT_TRUE(earlier.mkpath("."));
    for (int i = 0; i < 100; ++i) {
        QFile file(earlier.filePath(QStringLiteral("20200101T0000%1.000Z-received.xm")
                                        .arg(i, 2, 10, QLatin1Char('0'))));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(i % 2 ? first : second);
    }
    // The newest there is the first device's: kept already.
    history.keepReceived(first, "10.0.0.5");
    EXPECT_EQ(QDir(history.lastDeviceFolder()).entryList(QDir::Files).size(), 0);
    EXPECT_NE(history.lastDeviceFolder(), earlier.path());
    // The second device's newest is not there: kept in its own folder.
    history.keepReceived(second, "10.0.0.6");
    EXPECT_EQ(QDir(history.lastDeviceFolder()).entryList(QDir::Files).size(), 1);
    history.keepSent(second, "10.0.0.6", "sent-applied");
    EXPECT_EQ(earlier.entryList(QDir::Files).size(), 100);
    EXPECT_TRUE(reports.isEmpty()) << reports.value(0).toStdString();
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
