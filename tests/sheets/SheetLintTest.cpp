/*
 * Tests the sheet linter. LintDeviceConfiguration reads a device configuration into a LintDevice,
 * and LintSheet checks a sheet's bytes against such devices, returning findings with line, column,
 * severity and text. The shipped sheets must give no finding. A sheet assembled from faulty lines
 * must give each expected finding at its exact place, in order, and nothing more. A malformed
 * document, a runaway script and a device of another type each give exactly one finding. Each test
 * calls RegisterSheetClasses before linting.
 */
#include "sheets/lint/SheetLint.h"

#include "platform/Win1250.h"
#include "sheets/SheetClasses.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // A file that can't be opened gives empty bytes; the sheet loop asserts against that.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Zero or one device: a configuration that gives no LintDevice leaves the list empty, and any
// finding while reading it fails the test, naming the file.
std::vector<LintDevice> devices(const QString& file) {
    std::vector<LintFinding> findings;
    std::vector<LintDevice> loaded;
    if (auto device = LintDeviceConfiguration(file, fileBytes(file), findings))
        loaded.push_back(*device);
    EXPECT_TRUE(findings.empty()) << file.toStdString();
    return loaded;
}

std::string described(const std::vector<LintFinding>& findings) {
    std::string text;
    // One "line:column: text" line per finding, used in failure messages.
    for (const LintFinding& f : findings)
        text += QStringLiteral("%1:%2: %3\n").arg(f.line).arg(f.column).arg(f.text).toStdString();
    return text;
}

// One line of a sheet with a fault, where the finding must point (the first
// occurrence of `at` in the line) and what it must say.
struct Fault {
    // Written verbatim into the sheet; rows that follow each other with equal text share one sheet
    // line.
    const char* line;
    // nullptr for a line that only sets up later rows and expects no finding of its own.
    const char* at;
    LintFinding::Severity severity;
    const char* says;
};

} // namespace

TEST(SheetLint, TheShippedAndDocumentedSheetsHaveNoFinding) {
    RegisterSheetClasses();
    const struct {
        QString sheet;
        QString device;
    } sheets[] = {
        {KONFIDOR_EXAMPLES_DIR "/demo-485.xml", KONFIDOR_EXAMPLES_DIR "/demo-485-device.xm"},
        {KONFIDOR_DOCS "/guide-example/guide.xml", KONFIDOR_DOCS "/guide-example/guide-device.xm"},
        {KONFIDOR_TEST_DATA_DIR "/sheets/field-example/demo-485.xml",
         KONFIDOR_TEST_DATA_DIR "/sheets/field-example/demo-485-device.xm"},
    };
    for (const auto& [sheet, device] : sheets) {
        const QByteArray bytes = fileBytes(sheet);
        ASSERT_FALSE(bytes.isEmpty()) << sheet.toStdString();
        // Each sheet is checked against its own device configuration, read through devices().
        const std::vector<LintFinding> findings = LintSheet(sheet, bytes, devices(device));
        EXPECT_TRUE(findings.empty()) << sheet.toStdString() << "\n" << described(findings);
    }
}

// Every fault at its line and column, and nothing else: the sheet's other lines
// are correct.
TEST(SheetLint, EachFaultIsFoundWhereItIs) {
    RegisterSheetClasses();
    using enum LintFinding::Severity;
    // Rows with the same line text stand together, so the line is written once and its findings
    // are expected in the listed order. The eTwice line in the first form and the closing </Form>
    // expect nothing themselves: they set up duplicates reported later. EIP clashes with eIp
    // regardless of case, and the Form named eIp reuses that Edit's name.
    const Fault faults[] = {
        {"<Form Name=\"fMain\" Left=\"abc\" BorderStyle=\"bsNothing\">", "Left", Error,
         "invalid value 'abc' for integer property Left"},
        {"<Form Name=\"fMain\" Left=\"abc\" BorderStyle=\"bsNothing\">", "BorderStyle", Error,
         "expected one of: bsNone, bsSingle"},
        {"  <Edit Name=\"eIp\" Txet=\"x\" XMLpath=\"Text:NET.ip\" Font=\"Arial\"/>", "Txet", Warning,
         "TEdit has no property 'Txet'"},
        {"  <Edit Name=\"eIp\" Txet=\"x\" XMLpath=\"Text:NET.ip\" Font=\"Arial\"/>", "Font", Error,
         "property Font cannot be set from a sheet"},
        {"  <Button Name=\"bGo\" OnChange=\"x\" xmlpath=\"Caption:NET.ip\"/>", "OnChange", Warning,
         "TButton has no event 'OnChange'"},
        {"  <Button Name=\"bGo\" OnChange=\"x\" xmlpath=\"Caption:NET.ip\"/>", "xmlpath", Warning,
         "a binding is written XMLpath"},
        // What the old designer stored everywhere is a note, never a failure.
        {"  <Label Name=\"lOld\" ParentFont=\"False\" Ctl3D=\"True\" TabOrder=\"3\"/>", "ParentFont",
         Note, "'ParentFont' is a designer property without effect here"},
        {"  <Label Name=\"lOld\" ParentFont=\"False\" Ctl3D=\"True\" TabOrder=\"3\"/>", "Ctl3D",
         Note, "'Ctl3D' is a designer property"},
        {"  <Label Name=\"lOld\" ParentFont=\"False\" Ctl3D=\"True\" TabOrder=\"3\"/>", "TabOrder",
         Note, "'TabOrder' is a designer property"},
        {"  <Edit Name=\"eTwice\"/>", nullptr, Error, nullptr},
        {"  <Label Name=\"lIp\"><Edit Name=\"eInside\"/></Label>", "<Edit", Error,
         "TLabel holds no widgets"},
        {"  <ComboBox XMLpath=\"ItemIndex:NET.dhcp\"><ITEM caption=\"Ne\"/><ITEM value=\"1\"/>"
         "</ComboBox>",
         "<ITEM caption", Error, "ITEM of a bound combo box has no 'value'"},
        {"  <ComboBox XMLpath=\"ItemIndex:NET.dhcp\"><ITEM caption=\"Ne\"/><ITEM value=\"1\"/>"
         "</ComboBox>",
         "<ITEM value", Error, "ITEM has no 'caption'"},
        {"  <Edit Name=\"EIP\"/>", "Name", Error,
         "the enclosing widget already holds a widget named 'EIP' (line 4, column 9)"},
        {"  <Edit Name=\"1st\"/>", "Name", Error, "'1st' is not a valid name"},
        {"  <Edit XMLpath=\"NET.ip\"/>", "XMLpath", Error, "XMLpath 'NET.ip' names no property"},
        {"  <Edit XMLpath=\"Txt:NET.ip\"/>", "XMLpath", Error,
         "binds property Txt, which TEdit does not publish"},
        {"  <Edit XMLpath=\"Text:.ip\"/>", "XMLpath", Error, "names no device setting"},
        {"  <Edit XMLpath=\"Text:NET.gateway\"/>", "XMLpath", Warning,
         "device.xm has no attribute NET.gateway"},
        {"  <Edit XMLpath=\"Text:SNMP.community\"/>", "XMLpath", Warning,
         "device.xm has no element SNMP"},
        {"  <Edit XMLpath=\"Text:NET.ip\" XMLsecret=\"yes\"/>", "XMLsecret", Error,
         "XMLsecret takes True or False, not 'yes'"},
        {"  <Label XMLsecret=\"True\"/>", "XMLsecret", Warning, "this element has no XMLpath"},
        {"  <Panel/>", "<Panel", Error, "unknown widget class 'Panel'"},
        {"  <ITEM caption=\"x\" value=\"1\"/>", "<ITEM", Error,
         "ITEM entries belong in a ComboBox"},
        {"  <!-- a note -->", "<!--", Warning, "is built as a widget element and fails"},
        {"  stray words", "stray", Error, "text in <Form> is no widget element"},
        {"</Form>", nullptr, Error, nullptr},
        {"<SCRIPT>g(); Hello; eIp.Txt:=1; eIp.Left:=abc; Show;</SCRIPT>", "g()", Error,
         "Unknown command: 'g()'"},
        {"<SCRIPT>g(); Hello; eIp.Txt:=1; eIp.Left:=abc; Show;</SCRIPT>", "Hello", Error,
         "Unknown command: 'Hello'"},
        {"<SCRIPT>g(); Hello; eIp.Txt:=1; eIp.Left:=abc; Show;</SCRIPT>", "Txt", Error,
         "TEdit has no property 'Txt'"},
        {"<SCRIPT>g(); Hello; eIp.Txt:=1; eIp.Left:=abc; Show;</SCRIPT>", "Left", Error,
         "invalid value 'abc' for integer property Left"},
        // At the word the engine acted on, not at the first word that reads the same.
        {"<SCRIPT>eIp.Left:=1; eIp.Left:=abc;</SCRIPT>", "Left:=abc", Error,
         "invalid value 'abc' for integer property Left"},
        {"<SCRIPT>function h() { Set; } function h() { Hide; } (</SCRIPT>", "function h() { Hide",
         Warning, "function 'h' is defined again"},
        {"<SCRIPT>function h() { Set; } function h() { Hide; } (</SCRIPT>", "(</SCRIPT>", Error,
         "'(' is never closed"},
        {"<Form Name=\"eIp\" OnShow=\"fMain.Show; nobody.Caption:=x;\"/>", "Name", Warning,
         "the name 'eIp' is already used (line 4, column 9)"},
        {"<Form Name=\"eIp\" OnShow=\"fMain.Show; nobody.Caption:=x;\"/>", "nobody", Error,
         "no widget of the sheet is named 'nobody'"},
        {"<Form Name=\"eIp\" OnShow=\"fMain.Show; nobody.Caption:=x;\"/>", "Caption:=x", Error,
         "No object to assign 'Caption' to"},
        // Used in the first form, then twice in one parent of a second: the builder
        // refuses the third, wherever the first stood.
        {"<Form Name=\"fSecond\"><Edit Name=\"eTwice\"/><Edit Name=\"eTwice\"/></Form>",
         "Name=\"eTwice\"", Warning, "the name 'eTwice' is already used"},
        {"<Form Name=\"fSecond\"><Edit Name=\"eTwice\"/><Edit Name=\"eTwice\"/></Form>",
         "Name=\"eTwice\"/></Form>", Error,
         "the enclosing widget already holds a widget named 'eTwice'"},
    };
    const QByteArray head =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<SHEET type=\"T\" version=\"1\">\n";
    QByteArray sheet = head;
    QList<QByteArray> lines;
    for (const Fault& fault : faults) {
        // Consecutive rows with the same text become a single sheet line.
        if (lines.isEmpty() || lines.back() != fault.line)
            lines.append(fault.line);
    }
    sheet += lines.join('\n') + "\n</SHEET>\n";
    // Device T version 1 with NET ip and dhcp only, so bindings to NET.gateway or to an SNMP
    // element are reported as absent.
    const QByteArray device =
        "<XML><DEVICE type=\"T\" version=\"1\"/><NET ip=\"1\" dhcp=\"0\"/></XML>";
    std::vector<LintFinding> parseProblems;
    const std::vector<LintDevice> against{
        *LintDeviceConfiguration("device.xm", device, parseProblems)};

    std::vector<LintFinding> expected;
    for (const Fault& fault : faults) {
        if (!fault.at)
            continue;
        const int line = int(lines.indexOf(fault.line)) + 3;
        const int column = int(QByteArray(fault.line).indexOf(fault.at)) + 1;
        expected.push_back({"s.xml", line, column, fault.severity, QString::fromUtf8(fault.says)});
    }
    const std::vector<LintFinding> found = LintSheet("s.xml", sheet, against);
    // Counts must agree first, so the loop compares findings pairwise in order; text is checked by
    // containment, so says may be a fragment.
    ASSERT_EQ(found.size(), expected.size()) << described(found);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(described({expected[i]}));
        EXPECT_EQ(found[i].line, expected[i].line);
        EXPECT_EQ(found[i].column, expected[i].column);
        EXPECT_EQ(found[i].severity, expected[i].severity);
        EXPECT_TRUE(found[i].text.contains(expected[i].text)) << found[i].text.toStdString();
    }
}

TEST(SheetLint, TheDocumentItselfIsChecked) {
    RegisterSheetClasses();
    // A byte that is no UTF-8 is placed where it stands.
    const std::vector<LintFinding> badByte =
        LintSheet("e.xml", "<SHEET type=\"T\" version=\"1\">\n  <Label Caption=\"\xE8\"/>\n</SHEET>", {});
    ASSERT_EQ(badByte.size(), 1u) << described(badByte);
    EXPECT_EQ(badByte[0].line, 2);
    EXPECT_EQ(badByte[0].column, 19);
    EXPECT_TRUE(badByte[0].text.contains("Invalid UTF-8 sequence")) << badByte[0].text.toStdString();

    const std::vector<LintFinding> broken =
        LintSheet("b.xml", "<SHEET type=\"T\" version=\"1\">\n  <Form></SHEET>\n", {});
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].line, 2);
    EXPECT_TRUE(broken[0].text.startsWith("not well-formed: ")) << broken[0].text.toStdString();

    // A root without a version is only a warning, placed at the document's first line and column.
    const std::vector<LintFinding> unnamed = LintSheet("u.xml", "<SHEET type=\"T\">\n</SHEET>", {});
    ASSERT_EQ(unnamed.size(), 1u) << described(unnamed);
    EXPECT_EQ(unnamed[0].severity, LintFinding::Severity::Warning);
    EXPECT_EQ(unnamed[0].line, 1);
    EXPECT_EQ(unnamed[0].column, 1);
    EXPECT_TRUE(unnamed[0].text.contains("no 'version' attribute"));
}

// The linter is run on sheets nobody trusts: forty functions that each call the next
// twice end at the engine's step budget, and checking stops there. And a device of
// another type is named, not checked against in silence.
TEST(SheetLint, AHostileSheetEndsAndAnotherDeviceIsNamed) {
    RegisterSheetClasses();
    QByteArray tree = "<SHEET type=\"T\" version=\"1\">\n<SCRIPT>";
    // f1 to f39 each call the next function twice and f40 does nothing, so calling f1 would call
    // f40 2^39 times, far past the 200000-step budget; the run stops there with a single finding.
    for (int level = 1; level < 40; ++level)
        tree += QStringLiteral("function f%1() { f%2(); f%2(); }\n")
                    .arg(level)
                    .arg(level + 1)
                    .toLatin1();
    tree += "function f40() { }\nf1();</SCRIPT>\n</SHEET>";
    const std::vector<LintFinding> ended = LintSheet("t.xml", tree, {});
    ASSERT_EQ(ended.size(), 1u) << described(ended);
    EXPECT_TRUE(
        ended[0].text.contains(QStringLiteral("Too many steps in one run (more than 200000)")))
        << described(ended);

    std::vector<LintFinding> parseProblems;
    // A device of type U against a sheet for type T gives one error that names both identities.
    const std::vector<LintDevice> other{*LintDeviceConfiguration(
        "other.xm", "<XML><DEVICE type=\"U\" version=\"1\"/></XML>", parseProblems)};
    const std::vector<LintFinding> mismatch =
        LintSheet("s.xml", "<SHEET type=\"T\" version=\"1\"/>", other);
    ASSERT_EQ(mismatch.size(), 1u) << described(mismatch);
    EXPECT_EQ(mismatch[0].severity, LintFinding::Severity::Error);
    EXPECT_TRUE(mismatch[0].text.contains("other.xm is a device 'U' version '1', and the sheet is "
                                          "for 'T' version '1'"))
        << described(mismatch);
}
