// The settings editor against a device whose version no sheet has: the editor the
// operator is offered, its rows, and "Uložit" as "Set".
#include "app/editor/SettingsEditor.h"

#include "DeviceShellTestSupport.h"
#include "app/editor/SettingsModel.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// The sample configuration as a version no sheet has, with a setting that holds a secret.
QByteArray unknownVersion() {
    return sampleConfiguration()
        .replace("type=\"DEMO-485\" version=\"1.0\"", "type=\"DEMO-485\" version=\"7.7\"")
        .replace("<INFO ", "<SNMP community=\"verejne\" trap=\"127.0.0.1\"/>\r\n<INFO ");
}

// Runs the program itself, the event loop going on meanwhile (the device simulator
// of the test answers it); its standard output.
QByteArray runProgram(const QStringList& arguments) {
    QTemporaryDir workDir;
    QProcess process;
    process.setWorkingDirectory(workDir.path());
    // Converter locks of this test's own: other tests' simulators give the same serial.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), workDir.path());
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(KONFIDOR_PROGRAM), arguments);
    EXPECT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000));
    return process.readAllStandardOutput();
}

QStringList loginTo(const DeviceSimulator& device) {
    return {QStringLiteral("--address"),  QStringLiteral("127.0.0.1"),
            QStringLiteral("--port"),     QString::number(device.port()),
            QStringLiteral("--password"), QStringLiteral("demo"),
            QStringLiteral("--sheets"),   QFileInfo(QStringLiteral(KONFIDOR_SAMPLE_DEVICE)).path()};
}

class SettingsEditorTest : public DeviceShellTest {
protected:
    SettingsEditor& editor() {
        EXPECT_NE(fMain().settingsEditor(), nullptr);
        return *fMain().settingsEditor();
    }
    SettingsModel& model() { return *editor().model(); }

    // Every setting row, in order.
    QStringList settings() {
        QStringList names;
        for (int g = 0; g < model().rowCount(); ++g)
            for (int r = 0; r < model().rowCount(model().index(g, 0)); ++r)
                names.append(model().settingOf(model().index(r, 0, model().index(g, 0))));
        return names;
    }
    QModelIndex cell(const QString& setting, int column) {
        for (int g = 0; g < model().rowCount(); ++g)
            for (int r = 0; r < model().rowCount(model().index(g, 0)); ++r)
                if (model().settingOf(model().index(r, 0, model().index(g, 0))) == setting)
                    return model().index(r, column, model().index(g, 0));
        ADD_FAILURE() << setting.toStdString();
        return {};
    }
    QString shown(const QString& setting, int column = SettingsModel::ValueColumn) {
        return cell(setting, column).data().toString();
    }
    bool edit(const QString& setting, const QString& value) {
        return model().setData(cell(setting, SettingsModel::ValueColumn), value);
    }
    // A stored configuration no sheet matches, opened offline in the editor (the
    // question answered "Ano"); the options it started with.
    StartOptions openStoredInEditor(const QString& saveFile = QString()) {
        QFile stored(QStringLiteral("stored.xm"));
        EXPECT_TRUE(stored.open(QIODevice::WriteOnly));
        stored.write(unknownVersion());
        stored.close();
        StartOptions options;
        options.sheetDirectory = QFileInfo(QStringLiteral(KONFIDOR_SAMPLE_DEVICE)).path();
        options.saveFile = saveFile;
        options.historyDirectory = history.path();
        start(options);
        dialogs.queueAnswer(DialogAnswer::Yes);
        session().LoadOffline(QStringLiteral("stored.xm"));
        return options;
    }
};

} // namespace

// The operator is asked, the editor shows the settings --info lists with the captions the
// sheet of version 1.0 gives them, and "Uložit" sends the very bytes --check --set sends;
// the new login after it shows the new value. Closing the editor ends the connection,
// and what was not sent stays as a draft.
TEST_F(SettingsEditorTest, UlozitSendsWhatCheckSetSendsAndTheNewLoginShowsIt) {
    DeviceSimulator::Options options;
    options.configuration = unknownVersion();
    options.resetDelayMs = 50;
    DeviceSimulator& device = startDevice(options);
    startWithSampleSheet(device);
    dialogs.queueAnswer(DialogAnswer::Yes); // the editor
    dialogs.queueAnswer(DialogAnswer::Yes); // a new login after "Uložit"
    click(fMain().bConnect());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fMain().settingsEditor() && editor().isVisible(); }, 5000));
    EXPECT_EQ(dialogs.records()[0].kind, DialogKind::Question);
    EXPECT_TRUE(dialogs.records()[0].text.contains(QStringLiteral("„7.7“")));
    EXPECT_TRUE(session().link().connected());
    EXPECT_FALSE(fMain().Widget()->isVisible());

    const QJsonDocument info = QJsonDocument::fromJson(runProgram(
        QStringList{QStringLiteral("--check"), QStringLiteral("--info"), QStringLiteral("--json")} +
        loginTo(device)));
    // Each setting once, with the value --info shows (a secret masked alike).
    QVariantMap rows;
    for (const QString& setting : settings())
        rows.insert(setting, shown(setting));
    EXPECT_EQ(rows.size(), settings().size());
    EXPECT_EQ(rows, info.object()[QStringLiteral("settings")].toObject().toVariantMap());
    EXPECT_EQ(shown(QStringLiteral("NET.ip"), SettingsModel::CaptionColumn),
              QStringLiteral("Adresa IP (z listu verze 1.0)"));
    EXPECT_EQ(shown(QStringLiteral("COM2.baud"), SettingsModel::CaptionColumn),
              QStringLiteral("Rychlost [Bd] (z listu verze 1.0)"));
    // A secret shows masked; the mask given back changes nothing.
    EXPECT_EQ(shown(QStringLiteral("SNMP.community")), QStringLiteral("(skryto)"));
    EXPECT_FALSE(edit(QStringLiteral("SNMP.community"), QStringLiteral("(skryto)")));

    ASSERT_TRUE(edit(QStringLiteral("COM1.baud"), QStringLiteral("9600")));
    EXPECT_EQ(model().changedCount(), 1);
    EXPECT_EQ(shown(QStringLiteral("COM1.baud"), SettingsModel::DeviceColumn),
              QStringLiteral("19200"));
    // The "Změny" page lists the edit as it lists a sheet's.
    const auto changes = session().changes().pageSource().rows({}, true);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].setting, QStringLiteral("COM1.baud"));
    EXPECT_EQ(changes[0].after, QStringLiteral("9600"));
    QTest::mouseClick(editor().bSave(), Qt::LeftButton);
    const QByteArray sent = device.lastApply();
    EXPECT_TRUE(sent.contains("community=\"verejne\"")) << sent.toStdString();
    // The third login: the second was --info's.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return device.connectionCount() == 3 && session().link().connected() &&
                   shown(QStringLiteral("COM1.baud")) == QStringLiteral("9600") &&
                   model().changedCount() == 0;
        },
        5000));
    EXPECT_EQ(dialogs.records()[1].caption, QStringLiteral("Znovu přihlásit"));
    EXPECT_EQ(dialogs.records().size(), 2u) << dialogs.records().back().text.toStdString();
    EXPECT_TRUE(editor().isVisible());

    ASSERT_TRUE(edit(QStringLiteral("COM1.bits"), QStringLiteral("7")));
    editor().close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !session().link().connected(); }, 5000));
    EXPECT_TRUE(fMain().Widget()->isVisible());
    EXPECT_EQ(historyKinds(),
              (QStringList{QStringLiteral("received"), QStringLiteral("sent-applied"),
                           QStringLiteral("received"), QStringLiteral("draft")}));

    // The same setting given by --check --set to the device as it was.
    DeviceSimulator::Options again = options;
    DeviceSimulator original(again);
    ASSERT_TRUE(original.listen());
    runProgram(QStringList{QStringLiteral("--check"), QStringLiteral("--set"),
                           QStringLiteral("COM1.baud=9600")} +
               loginTo(original));
    EXPECT_EQ(original.lastApply(), sent);
}

// Without a connection, "Uložit" saves as "Set" does; a value the device's code page
// cannot carry (or a control character) is refused before anything is written, and a
// secret nobody retyped goes as it was, never as its mask.
TEST_F(SettingsEditorTest, OfflineItSavesAsSetDoesAndRefusesWhatTheDeviceCannotTake) {
    const StartOptions options =
        openStoredInEditor(QDir::current().filePath(QStringLiteral("saved.xml")));
    ASSERT_TRUE(fMain().settingsEditor() && editor().isVisible());

    EXPECT_FALSE(edit(QStringLiteral("INFO.name"), QStringLiteral("Čerpadlo 中")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.records().size() == 2; }, 5000));
    EXPECT_EQ(dialogs.records()[1].kind, DialogKind::Error);
    EXPECT_TRUE(dialogs.records()[1].text.contains(QStringLiteral("Windows-1250")))
        << dialogs.records()[1].text.toStdString();
    EXPECT_EQ(model().changedCount(), 0);
    EXPECT_FALSE(editor().bSave()->isEnabled());
    // A tab or a line end would reach the device as a space: refused, nothing written.
    ASSERT_TRUE(edit(QStringLiteral("INFO.name"), QStringLiteral("Kotel\tna")));
    QTest::mouseClick(editor().bSave(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.records().size() == 3; }, 5000));
    EXPECT_TRUE(dialogs.records().back().text.contains(QStringLiteral("řídicí znak")))
        << dialogs.records().back().text.toStdString();
    EXPECT_FALSE(QFile::exists(options.saveFile));

    ASSERT_TRUE(edit(QStringLiteral("INFO.name"), QStringLiteral("Kotelna")));
    QTest::mouseClick(editor().bSave(), Qt::LeftButton);
    QFile saved(options.saveFile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("name=\"Kotelna\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("community=\"verejne\"")) << text.toStdString();
    EXPECT_TRUE(editor().status()->text().contains(QStringLiteral("saved.xml")));
}

// A draft loads back on the road that made it: edits the settings editor made (no
// sheet shows them) are kept with a notice that names the editor, and load back
// there, every value; the "Změny" page takes them as well when no sheet matched.
TEST_F(SettingsEditorTest, ItsDraftLoadsBackIntoTheEditor) {
    openStoredInEditor();
    ASSERT_TRUE(fMain().settingsEditor() && editor().isVisible());
    ASSERT_TRUE(edit(QStringLiteral("COM1.baud"), QStringLiteral("9600")));
    ASSERT_TRUE(edit(QStringLiteral("INFO.name"), QStringLiteral("Kotelna")));

    session().keepDraftIfEdited();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs.records().size() == 2; }, 5000));
    EXPECT_TRUE(dialogs.records()[1].text.contains(QStringLiteral("editor nastavení")))
        << dialogs.records()[1].text.toStdString();
    const QDir folder(QDir(history.path()).filePath(QStringLiteral("DEMO-485-D485-000731")));
    const QStringList drafts = folder.entryList({QStringLiteral("*-draft.xm")}, QDir::Files);
    ASSERT_EQ(drafts.size(), 1);
    const QString draft = folder.filePath(drafts[0]);

    for (const bool throughEditor : {true, false}) {
        dialogs.queueAnswer(DialogAnswer::Yes);
        session().LoadOffline(QStringLiteral("stored.xm"));
        ASSERT_EQ(model().changedCount(), 0);
        if (throughEditor)
            editor().loadEditsFrom(draft);
        else
            EXPECT_EQ(session().loadEditsFrom(draft), QStringList());
        editor().reload();
        EXPECT_EQ(model().changedCount(), 2) << throughEditor;
        EXPECT_EQ(shown(QStringLiteral("COM1.baud")), QStringLiteral("9600"));
        EXPECT_EQ(shown(QStringLiteral("INFO.name")), QStringLiteral("Kotelna"));
    }
    // Nothing was refused: no notice beyond the questions and the draft's.
    for (const auto& record : dialogs.records())
        EXPECT_NE(record.kind, DialogKind::Error) << record.text.toStdString();
}
