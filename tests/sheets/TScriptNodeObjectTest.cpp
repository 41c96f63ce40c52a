/*
 * Drives the sheet builder through SheetTest's build() and checks four things: the order and
 * wording of its log, how failing elements are skipped while their siblings go on, where tab
 * sheets and combo box items end up, and how events and size limits behave. Each test writes an
 * XML body and builds it. It then compares the log lines that takeLog returns and looks the
 * widgets up by name, or by position in the registry. Expected log lines carry the builder's
 * colour names (lime, cream, red) or the kinds info and error in front of the bar.
 */
#include "sheets/TScriptNodeObject.h"

#include "SheetTestRig.h"
#include "platform/Error.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/GroupBox.h"
#include "platform/widgets/PageControl.h"
#include "sheets/SheetGrammar.h"
#include "sheets/TComboBoxObject.h"

#include <QtTest/QTest>
#include <algorithm>

using Lines = std::vector<std::string>;

class BuilderTest : public SheetTest {};

// An element's creation is logged before its children. Each widget's attributes are logged only
// after all its children are built. Bogus and xmlpath leave no line, lower-case caption is
// accepted, and the bad Left value logs an error without stopping the build.
TEST_F(BuilderTest, ChildrenAreBuiltAndLoggedBeforeTheirParentsAttributes) {
    TComponent* form =
        build(R"(<Form Name="F" caption="Okno" Bogus="1" xmlpath="Text:A.b" Left="x">)"
              R"(<Button Name="B" Caption="OK" OnClick="F.Caption:=c;"/></Form>)");
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(takeLog(), (Lines{
                             "lime|Vytvoren prvek :Form",
                             "lime|Vytvoren prvek :Form.Button",
                             "info|    atribut nastaven: Name=B",
                             "info|    atribut nastaven: Caption=OK",
                             "info|    atribut udalosti nastaven: OnClick",
                             "info|    atribut nastaven: Name=F",
                             "info|    atribut nastaven: caption=Okno",
                             "error|    spatna hodnota atributu: Left=x",
                         }));
    auto* button = find<TButton>("B");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Owner(), form);
    EXPECT_EQ(button->Parent(), form);
    EXPECT_EQ(qobject_cast<TForm*>(form)->Caption(), "Okno");
    // Two entries: the form and the button.
    EXPECT_EQ(registry.Count(), 2);
}

TEST_F(BuilderTest, FailingElementsLogTheirNameAndTheirSiblingsAreBuilt) {
    // Unknown elements, a comment, SCRIPT and Persistent each log their node name in red and are
    // skipped. Lower-case form and edit still build.
    ASSERT_NE(build("<form Name=\"F\"><Panel Name=\"P\"/><!-- note --><SCRIPT>Show;</SCRIPT>"
                    "<Persistent/><edit Name=\"E\"/></form>"),
              nullptr);
    EXPECT_EQ(takeLog(), (Lines{
                             "lime|Vytvoren prvek :form",
                             "red|Panel",
                             "red|#comment",
                             "red|SCRIPT",
                             "red|Persistent",
                             "lime|Vytvoren prvek :form.edit",
                             "info|    atribut nastaven: Name=E",
                             "info|    atribut nastaven: Name=F",
                         }));
    EXPECT_NE(find<TEdit>("E"), nullptr);
    // A failing element at the top level makes build return null.
    EXPECT_EQ(build("<Panel/>"), nullptr);
}

TEST_F(BuilderTest, TabSheetsBecomePagesOnlyInsideAPageControl) {
    build("<Form><PageControl Name=\"PC\"><TabSheet Name=\"T1\" Caption=\"A\"/>"
          "<TabSheet Name=\"T2\"/></PageControl>"
          "<GroupBox Name=\"G\"><TabSheet Name=\"T3\"/></GroupBox></Form>");
    auto* pages = find<TPageControl>("PC");
    ASSERT_NE(pages, nullptr);
    ASSERT_EQ(pages->PageCount(), 2);
    EXPECT_EQ(pages->Page(0), find<TTabSheet>("T1"));
    EXPECT_EQ(pages->Page(1), find<TTabSheet>("T2"));
    auto* loose = find<TTabSheet>("T3");
    // Outside a page control, a tab sheet is still built but belongs to no page control and is
    // parented to the group box.
    EXPECT_EQ(loose->PageControl(), nullptr);
    EXPECT_EQ(loose->Parent(), find<TGroupBox>("G"));
    const Lines lines = takeLog();
    // Index 2 because the form and the page control log only their creation before it; the page
    // control's Name comes after its children.
    EXPECT_EQ(lines[2], "lime|Vytvoren prvek :Form.PageControl.TabSheet");
}

// Item elements match in any ASCII letter case. "&amp;" is decoded in the caption and written back
// as "&#38;" in the logged element.
TEST_F(BuilderTest, ComboBoxItemsAreEntriesWithTheirElements) {
    build(R"(<ComboBox Name="C"><ITEM caption="Ne" value="0"/><item caption="Ano" value="1"/>)"
          R"(<Item caption="Mo&amp;re"/><ıtem caption="Dotless" value="2"/></ComboBox>)");
    EXPECT_EQ(takeLog(), (Lines{
                             "lime|Vytvoren prvek :ComboBox",
                             "cream|        Nactena hodnota vyberu: 'Ne' - '<ITEM caption=\"Ne\" "
                             "value=\"0\"></ITEM>",
                             "cream|        Nactena hodnota vyberu: 'Ano' - '<item caption=\"Ano\" "
                             "value=\"1\"></item>",
                             "cream|        Nactena hodnota vyberu: 'Mo&re' - '<Item "
                             "caption=\"Mo&#38;re\"></Item>",
                             // Letter case folds in ASCII only: no entry, no widget class.
                             "red|?tem",
                             "info|    atribut nastaven: Name=C",
                         }));
    auto* combo = find<TComboBox>("C");
    // Three entries: the fourth element failed, and its character outside ASCII shows as "?" in
    // the log.
    ASSERT_EQ(combo->ItemCount(), 3);
    EXPECT_EQ(combo->ItemText(1), "Ano");
    auto* item = qobject_cast<TComboBoxObject*>(combo->ItemObject(1));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Owner(), combo);
    EXPECT_EQ(item->GetValue(), "1");
    // The third item has no value attribute, so asking for it throws.
    EXPECT_THROW(qobject_cast<TComboBoxObject*>(combo->ItemObject(2))->GetValue(), Error);
}

// The second ITEM has no caption. The combo box logs red, its later items and its own attributes
// are skipped, and the sibling Edit still builds.
TEST_F(BuilderTest, AnItemWithoutCaptionStopsItsComboBoxOnly) {
    build(R"(<Form Name="F"><ComboBox Name="C" Left="40"><ITEM caption="A" value="a"/>)"
          R"(<ITEM value="b"/><ITEM caption="C" value="c"/></ComboBox><Edit Name="E"/></Form>)");
    EXPECT_EQ(takeLog(), (Lines{
                             "lime|Vytvoren prvek :Form",
                             "lime|Vytvoren prvek :Form.ComboBox",
                             "cream|        Nactena hodnota vyberu: 'A' - '<ITEM caption=\"A\" "
                             "value=\"a\"></ITEM>",
                             "red|ComboBox",
                             "lime|Vytvoren prvek :Form.Edit",
                             "info|    atribut nastaven: Name=E",
                             "info|    atribut nastaven: Name=F",
                         }));
    // The combo box stays registered, owned and placed, without its attributes.
    const std::vector<TSheetComponent> entries = registry.Entries();
    // Form, combo box and edit. The combo box is taken by position because its Name was never set.
    ASSERT_EQ(entries.size(), 3u);
    auto* combo = qobject_cast<TComboBox*>(entries[1].Component);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->ItemCount(), 1);
    EXPECT_TRUE(combo->Name().isEmpty());
    // Left keeps its default because the combo box's attributes were skipped.
    EXPECT_NE(combo->Left(), 40);
    EXPECT_EQ(combo->Owner(), find<TForm>("F"));
}

// After the OnClick attribute node is changed in the document, the next click runs the new text.
// The event reads the node at each firing, not a copy made when built.
TEST_F(BuilderTest, EventsRunTheAttributeTextAsItStandsAtEachFiring) {
    build(R"(<Form Name="F"><Button Name="B" OnClick="F.Caption:=one;"/></Form>)");
    auto* form = find<TForm>("F");
    auto* button = find<TButton>("B");
    form->Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form->Widget()));
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(form->Caption(), "one");

    const IXMLNode element = registry.FindSheetComponent("B").Node;
    element.attributeNodes().find(QStringLiteral("OnClick")).setNodeValue("F.Caption:=two;");
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    EXPECT_EQ(form->Caption(), "two");
}

// Deeper documents are refused as they load; this one the builder stops.
TEST_F(BuilderTest, ElementsNestedBeyondTheLimitFailWithoutExhaustingTheStack) {
    // MaxDepth + 20 nested group boxes. Levels 0 to MaxDepth build, giving MaxDepth + 1 creation
    // lines; the next level logs red and its descendants are never reached.
    const int depth = SheetGrammar::MaxDepth + 20;
    QByteArray body;
    for (int i = 0; i < depth; ++i)
        body += "<GroupBox>";
    for (int i = 0; i < depth; ++i)
        body += "</GroupBox>";
    ASSERT_NE(build(body), nullptr);
    const Lines lines = takeLog();
    // MaxDepth + 1 creation lines plus one red line; the group boxes have no attributes to log.
    ASSERT_EQ(lines.size(), size_t(SheetGrammar::MaxDepth + 2));
    EXPECT_EQ(lines.back(), "red|GroupBox");
    EXPECT_EQ(registry.Count(), SheetGrammar::MaxDepth + 1);
}

TEST_F(BuilderTest, FullNamesFollowTheElementsAsWritten) {
    build("<Form><pagecontrol><TABSHEET><Edit/></TABSHEET></pagecontrol></Form>");
    EXPECT_EQ(takeLog()[3], "lime|Vytvoren prvek :Form.pagecontrol.TABSHEET.Edit");
}

// Setting Text fires OnChange, whose Release frees the edit mid-build. MaxLength is never logged,
// the edit logs red, and build returns null with nothing left registered.
TEST_F(BuilderTest, AWidgetFreedByAScriptWhileBeingBuiltEndsItsConstruction) {
    EXPECT_EQ(build(R"(<Form Name="F"><Edit Name="E" OnChange="Release;" Text="x")"
                    R"( MaxLength="3"/></Form>)"),
              nullptr);
    const Lines lines = takeLog();
    EXPECT_EQ(Lines(lines.end() - 2, lines.end()),
              (Lines{"info|    atribut nastaven: Text=x", "red|Edit"}));
    EXPECT_EQ(registry.Count(), 0);
    // The release is deferred, so deletions run here before the fixture is torn down.
    flushDeletions();
}

// The form counts toward MaxWidgets, so MaxWidgets − 1 labels build and count + 1 − MaxWidgets
// fail. Each built label logs two lines and the unnamed form one, so the log holds 1 +
// 2·(MaxWidgets − 1) + failed = 2·MaxWidgets − 1 + failed lines.
TEST_F(BuilderTest, ElementsBeyondTheWidgetLimitFailWithoutHanging) {
    const int count = 100000;
    QByteArray body = "<Form>";
    body.reserve(count * 22);
    for (int i = 0; i < count; ++i)
        body += "<Label Caption=\"x\"/>";
    body += "</Form>";
    ASSERT_NE(build(body), nullptr);
    const Lines lines = takeLog();
    EXPECT_EQ(registry.Count(), SheetGrammar::MaxWidgets);
    const auto failed = std::count(lines.begin(), lines.end(), "red|Label");
    EXPECT_EQ(failed, count + 1 - SheetGrammar::MaxWidgets);
    EXPECT_EQ(lines.size(), size_t(SheetGrammar::MaxWidgets * 2 - 1 + failed));
}

// One form, one page control, 4 tab sheets, 4·61·2 = 488 labels and edits, and 6 buttons: 500
// widgets.
TEST_F(BuilderTest, AFiveHundredWidgetSheetBuilds) {
    QByteArray body = "<Form><PageControl>";
    for (int page = 0; page < 4; ++page) {
        body += "<TabSheet>";
        for (int row = 0; row < 61; ++row)
            body += "<Label Caption=\"Popis\"/><Edit Text=\"hodnota\"/>";
        body += "</TabSheet>";
    }
    body += "</PageControl>";
    for (int button = 0; button < 6; ++button)
        body += "<Button Caption=\"OK\"/>";
    body += "</Form>";
    ASSERT_NE(build(body), nullptr);
    EXPECT_EQ(registry.Count(), 500);
    for (const std::string& line : takeLog())
        EXPECT_FALSE(line.starts_with("red|") || line.starts_with("error|")) << line;
}
