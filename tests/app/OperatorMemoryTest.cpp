// What the program keeps for the operator between connections: the devices they
// connected to and the edits they did not send.
#include "DeviceShellTestSupport.h"
#include "app/recent/AddressCompletion.h"
#include "app/recent/RecentDevices.h"
#include "platform/Error.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Edit.h"

#include <QCompleter>
#include <QDirIterator>
#include <QLineEdit>

namespace {

using OperatorMemoryTest = DeviceShellTest;

// Every file under the folder, with its bytes.
QByteArrayList filesUnder(const QString& folder) {
    QByteArrayList contents;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        contents.append(file.readAll());
    }
    return contents;
}

std::vector<SettingChange> changedSettings(DeviceSession& session) {
    std::vector<SettingChange> changed;
    for (const SettingChange& row :
         session.sheets().boundSettingStates(session.receivedConfiguration())) {
        if (row.changed())
            changed.push_back(row);
    }
    return changed;
}

} // namespace

// The address field takes HOST:PORT (the port option stays the default here). A
// refused attempt leaves the list as it was and the address field focused; the
// device that answers heads it, as its configuration names it, and no file the
// program wrote holds the password.
TEST_F(OperatorMemoryTest, ADeviceIsRememberedOnlyOnceItAnswered) {
    DeviceSimulator::Options deviceOptions;
    deviceOptions.password = "Tajne-77";
    DeviceSimulator& device = startDevice(deviceOptions);
    StartOptions options = loopback(9999);
    options.password = QStringLiteral("Tajne-77");
    start(options);
    fMain().Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(fMain().Widget()));
    RecentDevices& recent = program().recentDevices();
    recent.forget();

    const QString refused = QStringLiteral("127.0.0.1:%1").arg(unusedLoopbackPort());
    fMain().eAddress()->SetText(refused.toLatin1());
    click(fMain().bConnect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialogs.records().empty(); }, 5000));
    EXPECT_TRUE(recent.devices().empty());
    EXPECT_EQ(fMain().Widget()->focusWidget(), fMain().eAddress()->Editor());

    const QString answering = QStringLiteral("127.0.0.1:%1").arg(device.port());
    fMain().eAddress()->SetText(answering.toLatin1());
    click(fMain().bConnect());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !recent.devices().empty(); }, 5000));
    ASSERT_EQ(recent.devices().size(), 1u);
    const RecentDevice& remembered = recent.devices().front();
    EXPECT_EQ(remembered.address, answering);
    EXPECT_EQ(remembered.serial, QStringLiteral("D485-000731"));
    EXPECT_EQ(remembered.type + u' ' + remembered.version, QStringLiteral("DEMO-485 1.0"));
    EXPECT_FALSE(remembered.name.isEmpty());
    EXPECT_EQ(RecentDevices(recent.file()).devices().front().address, answering);
#ifdef Q_OS_UNIX // Windows has no mode bits: the user's profile folder is the user's alone
    EXPECT_EQ(QFile(recent.file()).permissions() & 0x0077, 0) << "the list is the owner's alone";
#endif
    QCompleter* completer = fMain().eAddress()->Editor()->completer();
    ASSERT_NE(completer, nullptr);
    completer->setCompletionPrefix(QStringLiteral("127.0"));
    EXPECT_EQ(completer->currentCompletion(), answering);

    fMain().Close();
    QByteArrayList written = filesUnder(history.path());
    written.append(filesUnder(QFileInfo(recent.file()).path()));
    written.append(filesUnder(QDir::currentPath()));
    EXPECT_GE(written.size(), 3);
    for (const QByteArray& file : written)
        EXPECT_FALSE(file.contains("Tajne-77")) << file.left(200).constData();
}

// An edit not sent when the connection ends is kept as a draft; loaded into the next
// connection's sheet, it gives the same changes. A draft of another version is refused.
TEST_F(OperatorMemoryTest, UnsentEditsAreKeptAsADraftAndLoadAgain) {
    DeviceSimulator& device = startDevice();
    startWithSampleSheet(device);

    std::vector<SettingChange> edited;
    QWidget* focused = nullptr;
    QWidget* firstControl = nullptr;
    connectAndActInModalSheet([&](TForm& sheet) {
        focused = sheet.Widget()->focusWidget();
        firstControl = qobject_cast<TControl*>(session().FindSheetComponent("cDHCP"))->Widget();
        SetPropValue(session().FindSheetComponent("eIP"), "Text", Variant::fromText("127.0.0.9"));
        edited = changedSettings(session());
        session().Disconnect();
        return true;
    });
    // The sheet's first control has the focus.
    ASSERT_NE(focused, nullptr);
    EXPECT_TRUE(focused == firstControl || firstControl->isAncestorOf(focused))
        << focused->metaObject()->className();
    ASSERT_FALSE(edited.empty());
    ASSERT_TRUE(historyKinds().contains(QStringLiteral("draft")))
        << historyKinds().join(u' ').toStdString();
    const QDir folder(session().historyFolder());
    const QString draft = folder.filePath(folder.entryList({QStringLiteral("*-draft.xm")}).first());
    int draftEntries = 0;
    for (qsizetype i = 0; i < program().log().eventCount(); ++i)
        draftEntries += program().log().eventEntry(i).contains("jako koncept") ? 1 : 0;
    EXPECT_EQ(draftEntries, 1);

    QFile draftFile(draft);
    ASSERT_TRUE(draftFile.open(QIODevice::ReadOnly));
    QByteArray otherVersion = draftFile.readAll();
    otherVersion.replace("version=\"1.0\"", "version=\"9.9\"");
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other.xm"));
    QFile otherFile(other);
    ASSERT_TRUE(otherFile.open(QIODevice::WriteOnly));
    otherFile.write(otherVersion);
    otherFile.close();

    std::vector<SettingChange> loaded;
    QString refusal;
    connectAndActInModalSheet([&](TForm& sheet) {
        EXPECT_TRUE(changedSettings(session()).empty());
        try {
            session().loadEditsFrom(other);
        } catch (const Error& e) {
            refusal = e.message();
        }
        EXPECT_TRUE(changedSettings(session()).empty());
        EXPECT_TRUE(session().loadEditsFrom(draft).isEmpty());
        loaded = changedSettings(session());
        sheet.Close();
        return true;
    });
    EXPECT_TRUE(refusal.contains(QStringLiteral("9.9"))) << refusal.toStdString();
    ASSERT_EQ(loaded.size(), edited.size());
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        EXPECT_EQ(loaded[i].setting, edited[i].setting);
        EXPECT_EQ(loaded[i].after, edited[i].after);
    }
}

// Two programs of one operator share the list: neither loses the other's devices. A
// list replaced by something that is no file is an empty list, never waited for.
TEST(RecentDevicesFile, ProgramsSharingTheListKeepEachOthersDevices) {
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("recent-devices.json"));
    const auto device = [](const char* address) {
        return RecentDevice{QString::fromLatin1(address), {}, {}, {}, {}, QDateTime()};
    };
    RecentDevices first(file);
    RecentDevices second(file);
    first.remember(device("10.0.0.1"));
    second.remember(device("10.0.0.2"));
    first.remember(device("10.0.0.3"));
    QStringList addresses;
    const RecentDevices shared(file);
    for (const RecentDevice& remembered : shared.devices())
        addresses.append(remembered.address);
    EXPECT_EQ(addresses, (QStringList{"10.0.0.3", "10.0.0.2", "10.0.0.1"}));

    ASSERT_TRUE(QFile::remove(file));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file));
    EXPECT_TRUE(RecentDevices(file).devices().empty());
}
