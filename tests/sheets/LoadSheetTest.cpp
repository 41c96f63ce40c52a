/*
 * Tests how LoadSheet takes a device configuration document and a folder of sheets, picks the
 * sheet whose root type and version equal the device's, builds its scripts and widgets into the
 * registry, and logs each step. Each test writes files into the fixture's folder and calls load()
 * once or more. It then compares the lines taken from the log and looks up built widgets by name.
 * In most tests the expected log starts with the Loaded line, then has one line per examined file
 * in name order, then the building lines of the chosen sheet.
 */
#include "sheets/LoadSheet.h"

#include "SheetTestRig.h"
#include "platform/Error.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Form.h"
#include "sheets/SheetDirectories.h"
#include "sheets/TComboBoxObject.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif
#include <QtTest/QTest>
#include <algorithm>

using Lines = std::vector<std::string>;

namespace {

// The configuration every test starts from: its DEVICE element carries type KF and version 1.2,
// which a sheet's root must repeat exactly to be chosen.
const QByteArray Device = R"(<XML><DEVICE type="KF" version="1.2"/><NET ip="1"/></XML>)";
// First log line of a load whose device document was read; the file name in it is fixed text, not
// one of the test's files.
const std::string Loaded = "info|Soubor 'x.xm' byl uspesne nacten a rozparsovan.";

// Builds a minimal sheet root around body, e.g. Sheet("KF", "1.2", "<Form/>") gives <S type="KF"
// version="1.2"><Form/></S>.
QByteArray Sheet(const char* type, const char* version, const QByteArray& body = {}) {
    return QByteArray("<S type=\"") + type + "\" version=\"" + version + "\">" + body + "</S>";
}

// Log line for the file whose identity matched, after which its contents are built.
std::string Found(const char* file) {
    return std::string("info|Nalezen soubor '") + file + "' pro konfiguraci zarizeni";
}

// Log line for a readable sheet whose type or version differs from the device's.
std::string Skipped(const char* file) {
    return std::string("info|Soubor '") + file + "' neodpovida typu nebo verzi zarizeni.";
}

} // namespace

class LoadSheetTest : public SheetTest {
protected:
    // Every test starts with Device loaded; a test that needs another configuration calls
    // loadDevice again before load().
    LoadSheetTest() { loadDevice(Device); }

    // Runs the loader with the fixture's context; identity receives the device's type and version,
    // and each call overwrites it.
    void load() { LoadSheet(context, identity); }

    ConfigurationIdentity identity;
};

// Name order folds case: in plain ASCII order B.xml would come before a.xml, yet a.xml is logged
// first. a.xml differs only by version (1.2.0 against 1.2) and is skipped, B.xml matches and is
// built, and c.xml is never read although it matches too, so form G does not exist.
TEST_F(LoadSheetTest, TheFirstMatchingFileInNameOrderIsBuiltAndTheSearchEnds) {
    writeSheet("a.xml", Sheet("KF", "1.2.0"));
    writeSheet("B.xml", Sheet("KF", "1.2", "<Form Name=\"F\"/>"));
    writeSheet("c.xml", Sheet("KF", "1.2", "<Form Name=\"G\"/>"));
    writeSheet("d.txt", "not a sheet");
    load();
    EXPECT_EQ(identity.type, "KF");
    EXPECT_EQ(identity.version, "1.2");
    EXPECT_EQ(takeLog(), (Lines{Loaded, Skipped("a.xml"), Found("B.xml"),
                                "lime|Vytvoren prvek :Form", "info|    atribut nastaven: Name=F"}));
    EXPECT_NE(find<TForm>("F"), nullptr);
    EXPECT_EQ(find<TForm>("G"), nullptr);
}

// A lowercase type and a version with a trailing space both miss. A name starting with a dot is
// still a candidate and sorts first, so .hidden.xml is built before the others are read.
TEST_F(LoadSheetTest, TypeAndVersionMatchExactly) {
    writeSheet("a.xml", Sheet("kf", "1.2", "<Form/>"));
    writeSheet("b.xml", Sheet("KF", "1.2 ", "<Form/>"));
    writeSheet(".hidden.xml", Sheet("KF", "1.2", "<Form Name=\"H\"/>"));
    load();
    EXPECT_EQ(takeLog(), (Lines{Loaded, Found(".hidden.xml"), "lime|Vytvoren prvek :Form",
                                "info|    atribut nastaven: Name=H"}));
    keep(find<TForm>("H"));
    QFile::remove(directory.filePath(".hidden.xml"));
    // With .hidden.xml gone no file matches: both are logged as skipped and the registry ends with
    // no entries.
    load();
    EXPECT_EQ(takeLog(), (Lines{Loaded, Skipped("a.xml"), Skipped("b.xml")}));
    EXPECT_EQ(registry.Count(), 0);
}

// Whatever else lies in the sheet folder, the devices' sheets after it are still found:
// each entry that is no sheet gets one line naming it and why.
TEST_F(LoadSheetTest, AnEntryThatIsNoSheetIsPassedOverWithALogLine) {
    const QDir folder(directory.path());
    // A folder named like a sheet, which can't be read as a file.
    ASSERT_TRUE(folder.mkdir("a.xml"));
    // An unterminated root; only the presence of its line is checked, so the reason passed below
    // is empty.
    writeSheet("b.xml", "<S type=\"KF\"");
    // A saved configuration: the identity is on its DEVICE element, not on the root.
    writeSheet("c.xml", Device);
    // A root with a version but no type.
    writeSheet("d.xml", "<S version=\"1.2\"/>");
#ifdef Q_OS_UNIX
    // Reading a named pipe would wait for a writer for ever; a link to a device never ends.
    ASSERT_EQ(mkfifo(QFile::encodeName(folder.filePath("0.xml")).constData(), 0600), 0);
    // /dev/zero never reaches end of file; 2.xml is a link to a file that does not exist.
    ASSERT_TRUE(QFile::link("/dev/zero", folder.filePath("1.xml")));
    ASSERT_TRUE(QFile::link(folder.filePath("gone"), folder.filePath("2.xml")));
#endif
    writeSheet("e.xml", Sheet("KF", "1.2", "<Form Name=\"F\"/>"));
    load();
    EXPECT_NE(find<TForm>("F"), nullptr);
    Lines lines = takeLog();
    // Finds the first log line that starts with the passed-over prefix for file and checks that it
    // contains why; an empty why matches any reason. ASSERT_NE returns only from this lambda, so a
    // missing line fails the test while the later checks still run.
    const auto passedOver = [&lines](const std::string& file, const std::string& why) {
        const std::string head = "info|Soubor '" + file + "' není list, přeskočen: ";
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.starts_with(head); });
        ASSERT_NE(line, lines.end()) << file << " in " << ::testing::PrintToString(lines);
        EXPECT_NE(line->find(why), std::string::npos) << *line;
    };
    passedOver("a.xml", "nelze přečíst");
    passedOver("b.xml", "");
    passedOver("c.xml", "kořenový prvek nemá atribut „type“");
    passedOver("d.xml", "kořenový prvek nemá atribut „type“");
#ifdef Q_OS_UNIX
    for (const char* file : {"0.xml", "1.xml", "2.xml"})
        passedOver(file, "nelze přečíst");
    // Index of e.xml's Found line: Loaded is at 0, then one line each for 0.xml, 1.xml, 2.xml,
    // a.xml, b.xml, c.xml and d.xml at 1 to 7, so 8; without the three Unix entries it is 1 + 4 =
    // 5.
    const std::size_t foundAt = 8;
#else
    const std::size_t foundAt = 5;
#endif
    ASSERT_GT(lines.size(), foundAt);
    EXPECT_EQ(lines[foundAt], Found("e.xml"));
    keep(find<TForm>("F"));

    // A root that names the type and not the version is no sheet either.
    QFile::remove(folder.filePath("e.xml"));
    // d.xml now has a type but no version, and e.xml is gone, so no file matches and nothing stays
    // registered.
    writeSheet("d.xml", "<S type=\"KF\"/>");
    load();
    EXPECT_EQ(registry.Count(), 0);
    lines = takeLog();
    passedOver("d.xml", "kořenový prvek nemá atribut „version“");
}

// With no DEVICE element the loader appends an empty DEVICE to the configuration and throws. The
// root then holds NET and the new element, and only the Loaded line is logged, so no sheet file is
// examined.
TEST_F(LoadSheetTest, ADeviceWithoutIdentityEndsTheLoad) {
    loadDevice("<XML><NET ip=\"1\"/></XML>");
    writeSheet("a.xml", Sheet("KF", "1.2", "<Form/>"));
    EXPECT_THROW(load(), Error);
    const IXMLNode root = device.documentElement();
    ASSERT_EQ(root.childNodes().count(), 2);
    EXPECT_EQ(root.childNodes().item(1).xml(), QStringLiteral("<DEVICE></DEVICE>"));
    EXPECT_EQ(takeLog(), (Lines{Loaded}));

    // A DEVICE element that has a version but no type also ends the load with Error.
    loadDevice(R"(<XML><DEVICE version="1.2"/></XML>)");
    EXPECT_THROW(load(), Error);
}

// After a successful load, a default-constructed document stands in for the device configuration.
// The loader logs its failure line in place of Loaded and removes the earlier entries, without
// building anything.
TEST_F(LoadSheetTest, AnEmptyDeviceDocumentOnlyEmptiesTheRegistry) {
    writeSheet("a.xml", Sheet("KF", "1.2", "<Form Name=\"F\"/>"));
    load();
    ASSERT_EQ(registry.Count(), 1);
    keep(find<TForm>("F"));
    takeLog();
    TXMLDocument none;
    // Same sheet, registry, log and script as the fixture, with the empty document and only the
    // fixture's folder to search; the members given as {} keep their defaults.
    SheetContext empty{none, sheet, registry, log, script, {}, {directory.path()}, {}};
    LoadSheet(empty, identity);
    EXPECT_EQ(takeLog(), (Lines{"info|Nepodarilo se nacist a rozparsovat soubor 'x.xm'"}));
    EXPECT_EQ(registry.Count(), 0);
}

// Elements act in document order. The first SCRIPT defines nazev, the Form is built with Caption
// prvni, and the lowercase script that calls nazev then sets the caption to druhy. The comment
// node, the SCRIPT holding an element instead of text, and the unknown Panel each log a red line
// naming the node, and the SCRIPT running Nic reaches the host as an unknown command.
TEST_F(LoadSheetTest, ScriptsAndWidgetsRunInDocumentOrder) {
    writeSheet("a.xml", Sheet("KF", "1.2",
                              "<SCRIPT>function nazev() { F.Caption:=druhy; }</SCRIPT>"
                              "<!-- c --><Form Name=\"F\" Caption=\"prvni\"/>"
                              "<script><![CDATA[nazev();]]></script>"
                              "<SCRIPT>Nic;</SCRIPT><SCRIPT><a/></SCRIPT><Panel/>"
                              "<scrıpt>Nic;</scrıpt>"));
    load();
    EXPECT_EQ(takeLog(),
              (Lines{Loaded, Found("a.xml"), "red|#comment", "lime|Vytvoren prvek :Form",
                     "info|    atribut nastaven: Name=F",
                     "info|    atribut nastaven: Caption=prvni", "red|SCRIPT", "red|Panel",
                     // Letter case folds in ASCII only: no script, no widget class.
                     "red|scr?pt"}));
    EXPECT_EQ(find<TForm>("F")->Caption(), "druhy");
    EXPECT_EQ(host.calls, QStringList{"Script - Unknown command: 'Nic'"});
}

TEST_F(LoadSheetTest, TheWidgetsOfAnEarlierSheetKeepWorking) {
    writeSheet("a.xml",
               Sheet("KF", "1.2",
                     R"(<Form Name="F"><Button Name="B" OnClick="F.Caption:=klik;"/>)"
                     R"(<ComboBox Name="C"><ITEM caption="x" value="7"/></ComboBox></Form>)"));
    load();
    QPointer<TForm> first = find<TForm>("F");
    QPointer<TButton> firstButton = find<TButton>("B");
    QPointer<TComboBox> firstCombo = find<TComboBox>("C");
    keep(first);

    // The same device once more: a second set, registered, while the first stays alive.
    writeSheet("a.xml", Sheet("KF", "1.2", R"(<Form Name="F"><Button Name="B"/></Form>)"));
    // The second load registers a new Form F and Button B, so the count is 2. The first set's
    // three widgets have left the registry but still exist, as the QPointers show.
    load();
    TForm* second = find<TForm>("F");
    ASSERT_NE(second, first);
    EXPECT_EQ(registry.Count(), 2);
    ASSERT_TRUE(first && firstButton && firstCombo);

    first->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(first->Widget()));
    // The old button runs its own sheet's text; names resolve in the registry,
    // which now lists the second set.
    QTest::mouseClick(firstButton->Widget(), Qt::LeftButton);
    EXPECT_EQ(second->Caption(), "klik");
    // The first combo box's item still carries its value 7 after the widget left the registry.
    EXPECT_EQ(qobject_cast<TComboBoxObject*>(firstCombo->ItemObject(0))->GetValue(), "7");

    // Freeing the first set leaves the second one usable.
    first->Free();
    flushDeletions();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(registry.Count(), 2);
    EXPECT_EQ(find<TButton>("B")->Owner(), second);
    second->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(second->Widget()));
    second->Close();
}

// An installed program: its own directory, then the installed sheets beside it,
// then the user's. The first directory with any candidate is the only one searched.
TEST_F(LoadSheetTest, TheFirstDirectoryWithCandidatesIsTheOneSearched) {
    // For a program in usr/bin, SheetDirectories::standard gives three folders in order: the
    // program's own folder, usr/share/konfidor/sheets beside it, then the user's data folder with
    // konfidor/sheets appended.
    const QDir root(directory.path());
#ifdef Q_OS_WIN
    // The user's folder comes from the system there (%LOCALAPPDATA%), not from the
    // environment; the search below takes one in the test's folder in its place.
    const QString user = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                             .filePath("konfidor/sheets");
    QStringList standard = SheetDirectories::standard(root.filePath("usr/bin"));
#else
    const QString user = root.filePath("home/konfidor/sheets");
    const QByteArray userData = qgetenv("XDG_DATA_HOME");
    // XDG_DATA_HOME points into the test folder only for the standard() call and is restored right
    // after, so the user folder lands inside the test folder and the old value returns for
    // whatever runs next.
    qputenv("XDG_DATA_HOME", root.filePath("home").toUtf8());
    QStringList standard = SheetDirectories::standard(root.filePath("usr/bin"));
    qputenv("XDG_DATA_HOME", userData);
#endif
    ASSERT_EQ(standard, (QStringList{root.filePath("usr/bin"), root.filePath("usr/share/konfidor/sheets"),
                                     user}));
    // On Windows the user folder computed above lies outside the test folder; this entry replaces
    // it so all three folders are made under root.
    standard[2] = root.filePath("home/konfidor/sheets");
    for (const QString& path : standard)
        ASSERT_TRUE(root.mkpath(path));
    auto put = [](const QString& directory, const char* name, const QByteArray& content) {
        QFile file(QDir(directory).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    };
    // notes.txt is no candidate, so the program folder counts as empty and the search moves to the
    // next folder.
    put(standard[0], "notes.txt", "not a sheet");
    put(standard[1], "old.xml", Sheet("KF", "1.1"));
    put(standard[2], "mine.xml", Sheet("KF", "1.2", "<Form Name=\"F\"/>"));
    context.SheetDirectories = standard;
    load();
    // old.xml makes the second folder the one searched. Its version 1.1 misses, and mine.xml in
    // the user's folder is never examined.
    EXPECT_EQ(takeLog(), (Lines{Loaded, Skipped("old.xml")}));

    QFile::remove(QDir(standard[1]).filePath("old.xml"));
    // With old.xml removed the second folder has no candidate, so the user's folder is searched
    // and mine.xml is built.
    load();
    EXPECT_EQ(takeLog(), (Lines{Loaded, Found("mine.xml"), "lime|Vytvoren prvek :Form",
                                "info|    atribut nastaven: Name=F"}));
    EXPECT_NE(find<TForm>("F"), nullptr);
}
