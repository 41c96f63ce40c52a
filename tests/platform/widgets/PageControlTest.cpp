/*
 * Checks TPageControl and TTabSheet against the QTabWidget behind them. Sheets become tabs in page
 * order, and setting the page in code stays silent, while the operator's changes by mouse or
 * keyboard fire the change events. The tab appearance follows the properties. Pages builds a
 * control with two sheets and gives access to the tab widget and the centres of its tabs.
 */
#include "platform/widgets/PageControl.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/SpinEdit.h"

#include "ShownForm.h"

#include <QTabBar>
#include <QTabWidget>

namespace {

// Members are initialised in declaration order, so pages exists before sheet is called for first
// and second. Reordering the fields would hand an unset pointer to TTabSheet.
struct Pages : ShownForm {
    TPageControl* pages = add<TPageControl>(0, 0, 300, 200);
    TTabSheet* first = sheet("Síť");
    TTabSheet* second = sheet("Sériová linka");

    TTabSheet* sheet(const char* caption) {
        // Each sheet is owned by the page control and added as its next page, so first is page 0
        // and second is page 1.
        auto* s = new TTabSheet(pages);
        SetPropValue(s, "Caption", Variant::fromWideText(QString::fromUtf8(caption)));
        s->SetPageControl(pages);
        return s;
    }
    QTabWidget* tabs() const { return static_cast<QTabWidget*>(pages->Widget()); }
    QPoint tabCentre(int index) const {
        // Maps the tab's centre from tab-bar coordinates into the form's, which are the window
        // coordinates that clicks are sent in.
        return tabs()->tabBar()->mapTo(form.Widget(), tabs()->tabBar()->tabRect(index).center());
    }
};

TEST(PageControl, TabSheetsBecomePagesAndTabIndexSelectsQuietly) {
    Pages p;
    ASSERT_EQ(p.tabs()->count(), 2);
    EXPECT_EQ(p.tabs()->tabText(1), QString::fromUtf8("Sériová linka"));
    EXPECT_EQ(p.second->PageIndex(), 1);
    EXPECT_FALSE(IsPublishedProp(p.first, "Anchors"));
    EXPECT_TRUE(IsPublishedProp(p.first, "Enabled"));
    EventProbe changes, changing;
    bind(p.pages, "OnChange", changes);
    bind(p.pages, "OnChanging", changing);
    SetPropValue(p.pages, "TabIndex", Variant::fromWideText("1"));
    EXPECT_EQ(p.tabs()->currentWidget(), p.second->Widget());
    EXPECT_EQ(p.pages->ActivePage(), p.second);
    // Setting TabIndex, here given as text, switches the page without firing OnChange or
    // OnChanging.
    EXPECT_EQ(changes.calls + changing.calls, 0);

    SetPropValue(p.second, "PageIndex", Variant::fromInt(0));
    EXPECT_EQ(p.tabs()->widget(0), p.second->Widget());
    SetPropValue(p.first, "TabVisible", Variant::fromBool(false));
    // After the move, first sits at index 1, so hiding it hides tab 1.
    EXPECT_FALSE(p.tabs()->isTabVisible(1));
    EXPECT_EQ(changes.calls + changing.calls, 0);
}

TEST(PageControl, TheOperatorsPageChangeFiresChangingThenChange) {
    Pages p;
    EventProbe changes, changing, shown;
    bind(p.pages, "OnChange", changes);
    bind(p.pages, "OnChanging", changing);
    bind(p.second, "OnShow", shown);
    p.show();
    QTest::mouseClick(p.window(), Qt::LeftButton, {}, p.tabCentre(1));
    EXPECT_EQ(p.pages->TabIndex(), 1);
    EXPECT_EQ(changing.calls, 1);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(shown.calls, 1);
    QTest::mouseClick(p.window(), Qt::LeftButton, {}, p.tabCentre(1)); // the same page again
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(changing.calls, 1);

    // By keyboard on the focused tabs.
    p.tabs()->tabBar()->setFocus();
    // Left on the focused tab bar moves from page 1 to page 0, and it counts as an operator
    // change.
    p.key(Qt::Key_Left);
    EXPECT_EQ(p.pages->TabIndex(), 0);
    EXPECT_EQ(changing.calls, 2);
    EXPECT_EQ(changes.calls, 2);
}

TEST(PageControl, TabLooksFollowTheProperties) {
    Pages p;
    SetPropValue(p.pages, "TabPosition", Variant::fromText("tpBottom"));
    EXPECT_EQ(p.tabs()->tabPosition(), QTabWidget::South);
    SetPropValue(p.pages, "MultiLine", Variant::fromBool(true));
    EXPECT_FALSE(p.tabs()->usesScrollButtons());
    SetPropValue(p.pages, "TabHeight", Variant::fromInt(30));
    p.show();
    // The height is checked after show, once the tab bar has been laid out.
    EXPECT_EQ(p.tabs()->tabBar()->tabRect(0).height(), 30);
    // A TabWidth of 40000 is rejected with Error instead of being applied.
    EXPECT_THROW(SetPropValue(p.pages, "TabWidth", Variant::fromInt(40000)), Error);
}

} // namespace

// Ctrl+PageDown and Ctrl+PageUp turn the pages wherever the focus is, also in a combo
// box or a spin edit, which must not take them for a new value; and a wheel over a
// combo box or a spin edit without the focus changes nothing.
TEST(PageControl, CtrlPageKeysTurnPagesAndAWheelChangesOnlyWhatHasTheFocus) {
    Pages p;
    auto* combo = new TComboBox(&p.form);
    combo->SetParent(p.first);
    combo->SetBounds(10, 10, 120, 21);
    // A drop-down list with three items and the middle one selected, so a wheel step down shows up
    // as a move from index 1 to 2.
    combo->SetStyle(Vcl::TComboBoxStyle::csDropDownList);
    combo->AddItem("1200", nullptr);
    combo->AddItem("9600", nullptr);
    combo->AddItem("19200", nullptr);
    combo->SetItemIndex(1);
    auto* spin = new TSpinEdit(&p.form);
    spin->SetParent(p.first);
    spin->SetBounds(10, 40, 80, 21);
    spin->SetMaxValue(100);
    spin->SetValue(50);
    EventProbe changes;
    bind(p.pages, "OnChange", changes);
    p.show();

    combo->Widget()->setFocus();
    p.key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(p.pages->TabIndex(), 1);
    EXPECT_EQ(changes.calls, 1);
    EXPECT_EQ(combo->ItemIndex(), 1);
    p.key(Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(p.pages->TabIndex(), 0);
    // With two pages, going back from the first wraps to the last, and going forward from the last
    // wraps to the first.
    p.key(Qt::Key_PageUp, Qt::ControlModifier); // the first page leads to the last
    EXPECT_EQ(p.pages->TabIndex(), 1);
    p.key(Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(p.pages->TabIndex(), 0);
    EXPECT_EQ(combo->ItemIndex(), 1);

    // Sends one downward wheel step to the child widget at the control's centre, such as an inner
    // editor, or to the control's own widget if there is none, so the event reaches the widget
    // under that point.
    const auto wheel = [&](const TControl* control) {
        const QPoint at = p.centreOf(control);
        QWheelEvent event(at, p.form.Widget()->mapToGlobal(at), {}, {0, -120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(control->Widget()->childAt(control->Widget()->rect().center())
                                    ? control->Widget()->childAt(control->Widget()->rect().center())
                                    : control->Widget(),
                                &event);
    };
    spin->Widget()->setFocus();
    wheel(combo);
    EXPECT_EQ(combo->ItemIndex(), 1);
    combo->Widget()->setFocus();
    wheel(spin);
    // The unfocused spin edit keeps its value, and only the focused combo then moves.
    EXPECT_EQ(spin->Value(), 50);
    wheel(combo);
    EXPECT_EQ(combo->ItemIndex(), 2);
}
