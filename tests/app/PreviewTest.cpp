// The sheet author's live preview: a build on every save, the last good build kept
// while the text does not load, and "Set" that sends nothing.
#include "ShellTestSupport.h"
#include "app/preview/SheetPreview.h"
#include "platform/Win1250.h"
#include "platform/components/Reflection.h"
#include "app/session/DeviceSession.h"
#include "platform/widgets/Form.h"
#include "script/TScript.h"
#include "sheets/SheetRegistry.h"

#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>

namespace {

// A sheet whose form takes its caption from a script function, so that an edited
// function body shows.
QByteArray sheetWithCaption(const char* caption) {
    return QByteArray(R"(<?xml version="1.0" encoding="UTF-8"?>
<SHEET type="DEMO-485" version="1.0">
  <Form Name="fPreview" Caption="Start" Width="300" Height="200">
    <Edit Name="eIP" XMLpath="Text:NET.ip" Left="8" Top="8"/>
    <Button Name="bSave" Caption="Uložit" Left="8" Top="40" OnClick="Set;"/>
  </Form>
  <SCRIPT>function title() { fPreview.Caption:=)") +
           caption + R"(; } title(); fPreview.Show;</SCRIPT>
</SHEET>
)";
}

void write(const QString& file, const QByteArray& bytes) {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
}

// As editors that keep a backup save: a new file renamed over the old one.
void writeAndRename(const QString& file, const QByteArray& bytes) {
    write(file + QStringLiteral(".new"), bytes);
    QFile::remove(file);
    ASSERT_TRUE(QFile::rename(file + QStringLiteral(".new"), file));
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDialogs_ = OperatorDialogs::install(&dialogs);
        sheet = folder.filePath(QStringLiteral("preview.xml"));
        device = folder.filePath(QStringLiteral("device.xm"));
        write(device, "<?xml version=\"1.0\" encoding=\"windows-1250\"?><XML>"
                      "<DEVICE type=\"DEMO-485\" version=\"1.0\" serial=\"P-1\"/>"
                      "<NET ip=\"10.1.2.3\"/></XML>");
    }
    void TearDown() override { OperatorDialogs::install(previousDialogs_); }

    QString caption(SheetPreview& preview) {
        QObject* form = preview.session()->FindSheetComponent("fPreview");
        return form ? Win1250::toWide(GetPropValue(form, "Caption", true).toText()) : QString();
    }
    // Waits for the next build the watcher starts.
    bool nextBuild(SheetPreview& preview) {
        const int before = preview.lastBuild().number;
        return QTest::qWaitFor([&] { return preview.lastBuild().number > before; }, 5000);
    }

    RecordingDialogs dialogs;
    QTemporaryDir folder;
    QString sheet;
    QString device;

private:
    OperatorDialogs* previousDialogs_ = nullptr;
};

} // namespace

// Saved in place or by rename, the sheet builds again from nothing: the edited
// function runs with its new body, and after many builds the registry and the
// script engine hold one build's entries.
TEST_F(PreviewTest, EverySaveBuildsTheSheetAgainFromNothing) {
    write(sheet, sheetWithCaption("Prvni"));
    SheetPreview preview(sheet, device);
    preview.rebuild();
    ASSERT_NE(preview.session(), nullptr);
    EXPECT_EQ(caption(preview), QStringLiteral("Prvni"));
    EXPECT_EQ(preview.lastBuild().errors, 0)
        << FindingText(preview.lastBuild().findings.front()).toStdString();
    const qsizetype widgets = preview.session()->sheets().registry().Count();
    EXPECT_EQ(widgets, 3);
    auto* edit = preview.session()->FindSheetComponent("eIP");
    EXPECT_EQ(GetPropValue(edit, "Text", true).toText(), "10.1.2.3");

    write(sheet, sheetWithCaption("Druha"));
    ASSERT_TRUE(nextBuild(preview));
    EXPECT_EQ(caption(preview), QStringLiteral("Druha"));
    writeAndRename(sheet, sheetWithCaption("Treti"));
    ASSERT_TRUE(nextBuild(preview));
    EXPECT_EQ(caption(preview), QStringLiteral("Treti"));

    for (int i = 0; i < 20; ++i)
        preview.rebuild();
    EXPECT_EQ(preview.session()->sheets().registry().Count(), widgets);
    EXPECT_EQ(preview.session()->mainScript().FunctionCount(), 1);
    int forms = 0;
    for (QWidget* window : QApplication::topLevelWidgets())
        forms += window->windowTitle() == QLatin1String("Treti") ? 1 : 0;
    EXPECT_EQ(forms, 1) << "an earlier build's window is left";
}

// A text that does not load keeps the last good build, marked stale, and the
// findings place the fault; mended, the sheet builds again.
TEST_F(PreviewTest, ABrokenSaveKeepsTheLastGoodBuildMarkedStale) {
    write(sheet, sheetWithCaption("Dobra"));
    SheetPreview preview(sheet, device);
    preview.rebuild();
    DeviceSession* good = preview.session();

    QByteArray broken = sheetWithCaption("Dobra");
    broken.replace("</Form>", "</From>");
    write(sheet, broken);
    ASSERT_TRUE(nextBuild(preview));
    EXPECT_TRUE(preview.lastBuild().stale);
    EXPECT_EQ(preview.session(), good);
    auto* form = qobject_cast<TCustomForm*>(preview.session()->FindSheetComponent("fPreview"));
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Widget()->windowTitle().endsWith(QStringLiteral("zastaralé")));
    ASSERT_FALSE(preview.lastBuild().findings.empty());
    EXPECT_TRUE(FindingText(preview.lastBuild().findings.front()).startsWith(QStringLiteral("6:")))
        << FindingText(preview.lastBuild().findings.front()).toStdString();

    write(sheet, sheetWithCaption("Opravena"));
    ASSERT_TRUE(nextBuild(preview));
    EXPECT_FALSE(preview.lastBuild().stale);
    EXPECT_EQ(caption(preview), QStringLiteral("Opravena"));
}

// "Set" in the preview reports what it would send; nothing is sent or written, and
// the device file stays as it was.
TEST_F(PreviewTest, SetShowsItsChangesAndWritesNothing) {
    write(sheet, sheetWithCaption("Set"));
    SheetPreview preview(sheet, device);
    preview.rebuild();
    QSignalSpy pressed(&preview, &SheetPreview::setPressed);
    SetPropValue(preview.session()->FindSheetComponent("eIP"), "Text",
                 Variant::fromText("10.9.9.9"));
    preview.session()->mainScript().Run("Set;");
    ASSERT_EQ(pressed.count(), 1);
    ASSERT_EQ(preview.lastSetChanges().size(), 1u);
    EXPECT_EQ(preview.lastSetChanges()[0].setting, QStringLiteral("NET.ip"));
    EXPECT_EQ(preview.lastSetChanges()[0].after, QStringLiteral("10.9.9.9"));

    QStringList files;
    QDirIterator everything(folder.path(), QDir::Files, QDirIterator::Subdirectories);
    while (everything.hasNext())
        files << QFileInfo(everything.next()).fileName();
    files.sort();
    EXPECT_EQ(files, (QStringList{"device.xm", "preview.xml"}));
    QFile stored(device);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_TRUE(stored.readAll().contains("ip=\"10.1.2.3\""));
    EXPECT_FALSE(QFile::exists(DefaultSaveFileName()));
}
