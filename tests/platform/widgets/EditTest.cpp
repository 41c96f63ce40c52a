/*
 * Drives TEdit through a shown form with real key and mouse input. It checks OnChange, the length
 * and character limits, CharCase, the password, border and read-only settings, per-interaction
 * events and AutoSelect. Results are read both from the TEdit and from the QLineEdit that lineEdit
 * returns.
 */
#include "platform/widgets/Edit.h"

#include "ShownForm.h"

#include <QLineEdit>

namespace {

// Relies on the edit's widget being a QLineEdit, because the static_cast does no check.
QLineEdit* lineEdit(const TEdit* edit) {
    return static_cast<QLineEdit*>(edit->Widget());
}

TEST(Edit, OnChangeFiresForEveryChangeTypedOrAssigned) {
    ShownForm f;
    auto* edit = f.add<TEdit>(10, 10, 120, 21);
    EventProbe changes;
    bind(edit, "OnChange", changes);
    SetPropValue(edit, "Text", Variant::fromWideText(QString::fromUtf8("192.168.1.254")));
    EXPECT_EQ(lineEdit(edit)->text(), "192.168.1.254");
    EXPECT_EQ(changes.calls, 1);
    // Assigning the same text in a different variant kind counts as no change.
    SetPropValue(edit, "Text", Variant::fromText("192.168.1.254")); // no change, no event
    EXPECT_EQ(changes.calls, 1);
    f.show();
    f.focus(edit);
    lineEdit(edit)->selectAll();
    f.type("ab");
    EXPECT_EQ(edit->Text(), "ab");
    // The first typed character replaces the selection and the second one appends, so each fires
    // one change and the total reaches three.
    EXPECT_EQ(changes.calls, 3);
}

TEST(Edit, MaxLengthAndTheCodePageLimitTypingButNeverCutAssignedText) {
    ShownForm f;
    auto* edit = f.add<TEdit>(10, 10, 120, 21);
    SetPropValue(edit, "MaxLength", Variant::fromInt(4));
    // With MaxLength at 4, the six-character assignment stays whole, because the limit applies
    // only to editing.
    SetPropValue(edit, "Text", Variant::fromText("123456"));
    EXPECT_EQ(edit->Text(), "123456");
    f.show();
    f.focus(edit);
    lineEdit(edit)->end(false);
    f.type("7");
    EXPECT_EQ(edit->Text(), "123456");
    f.key(Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), "12345"); // shortening a long text still works
    lineEdit(edit)->clear();
    f.type("abcdef");
    // After clearing, typing six characters stops after the fourth.
    EXPECT_EQ(edit->Text(), "abcd");
    SetPropValue(edit, "MaxLength", Variant::fromInt(0));
    f.type("ef");
    EXPECT_EQ(edit->Text(), "abcdef"); // 0 is no limit
    // Only what the code page holds: anything else would become "?" unseen. A paste
    // holding such a character is refused whole.
    lineEdit(edit)->insert(QString::fromUtf8("žЖ"));
    lineEdit(edit)->insert(QString::fromUtf8("😀"));
    EXPECT_EQ(lineEdit(edit)->text(), "abcdef");
    // Inserted alone, the character that came first in the refused pair is accepted, which shows
    // the pair was refused for its second character.
    lineEdit(edit)->insert(QString::fromUtf8("ž"));
    EXPECT_EQ(lineEdit(edit)->text(), QString::fromUtf8("abcdefž"));
}

TEST(Edit, CharCaseAppliesToTypedAndAssignedText) {
    ShownForm f;
    auto* edit = f.add<TEdit>(10, 10, 120, 21);
    edit->SetText("Heslo");
    SetPropValue(edit, "CharCase", Variant::fromText("ecUpperCase"));
    // Setting CharCase converts the text already present, not only text that comes later.
    EXPECT_EQ(edit->Text(), "HESLO");
    SetPropValue(edit, "Text", Variant::fromWideText(QString::fromUtf8("příliš")));
    // Upper-casing covers non-ASCII letters as well.
    EXPECT_EQ(lineEdit(edit)->text(), QString::fromUtf8("PŘÍLIŠ"));
    f.show();
    f.focus(edit);
    lineEdit(edit)->clear();
    f.type("ab");
    EXPECT_EQ(edit->Text(), "AB");
}

TEST(Edit, PasswordReadOnlyAndBorderReachTheLineEdit) {
    ShownForm f;
    auto* edit = f.add<TEdit>(10, 10, 120, 21);
    // A nonzero PasswordChar, here given as text, switches to password echo, and 0 switches back.
    SetPropValue(edit, "PasswordChar", Variant::fromWideText("42"));
    EXPECT_EQ(lineEdit(edit)->echoMode(), QLineEdit::Password);
    SetPropValue(edit, "PasswordChar", Variant::fromInt(0));
    EXPECT_EQ(lineEdit(edit)->echoMode(), QLineEdit::Normal);
    SetPropValue(edit, "BorderStyle", Variant::fromText("bsNone"));
    EXPECT_FALSE(lineEdit(edit)->hasFrame());
    SetPropValue(edit, "ReadOnly", Variant::fromBool(true));
    f.show();
    f.focus(edit);
    f.type("x");
    EXPECT_EQ(edit->Text(), "");
    EXPECT_EQ(edit->Height(), 21); // the auto size of the application font
}

TEST(Edit, KeyAndMouseEventsFireOncePerInteraction) {
    ShownForm f;
    auto* edit = f.add<TEdit>(10, 10, 120, 21);
    EventProbe down, up, press, click, dbl, mouseDown, mouseUp, move;
    bind(edit, "OnKeyDown", down);
    bind(edit, "OnKeyUp", up);
    bind(edit, "OnKeyPress", press);
    bind(edit, "OnClick", click);
    bind(edit, "OnDblClick", dbl);
    bind(edit, "OnMouseDown", mouseDown);
    bind(edit, "OnMouseUp", mouseUp);
    bind(edit, "OnMouseMove", move);
    f.show();
    f.click(edit);
    EXPECT_EQ(click.calls, 1);
    EXPECT_EQ(mouseDown.calls, 1);
    EXPECT_EQ(mouseUp.calls, 1);
    QTest::mouseDClick(f.window(), Qt::LeftButton, {}, f.centreOf(edit));
    EXPECT_EQ(dbl.calls, 1);
    QTest::mouseMove(f.window(), f.at(edit, QPoint(30, 5)));
    EXPECT_GE(move.calls, 1);
    f.focus(edit);
    f.key(Qt::Key_K);
    f.key(Qt::Key_Left);
    // K and Left each give one key down and one key up, but only K yields a character, so
    // OnKeyPress fires once.
    EXPECT_EQ(down.calls, 2);
    EXPECT_EQ(up.calls, 2);
    EXPECT_EQ(press.calls, 1); // only a typed character is a key press
    EXPECT_EQ(down.lastSender, edit);
}

TEST(Edit, AutoSelectDecidesWhetherTabbingInSelectsTheText) {
    ShownForm f;
    auto* before = f.add<TEdit>(10, 10, 120, 21);
    auto* edit = f.add<TEdit>(10, 40, 120, 21);
    edit->SetText("1500");
    f.show();
    f.focus(before);
    f.key(Qt::Key_Tab);
    // The selection is polled for because it need not be in place when the Tab key click returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return lineEdit(edit)->selectedText() == "1500"; }));
    // With AutoSelect off, the same entry by Tab must leave nothing selected.
    SetPropValue(edit, "AutoSelect", Variant::fromBool(false));
    f.focus(before);
    f.key(Qt::Key_Tab);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !lineEdit(edit)->hasSelectedText(); }));
}

} // namespace
