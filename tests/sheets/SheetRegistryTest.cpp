/*
 * Tests the sheet registry, the list of widgets built from a sheet, each stored with the sheet
 * element it came from. add() creates, names and registers a widget with a one-element document,
 * and registered() reads the entries back in order. The tests cover removal, lookup by current
 * name, freeing children before parents, entries leaving when widgets are freed elsewhere, calls
 * made while a widget is being freed, the thread check of SheetLock, and Clear.
 */
#include "SheetTestRig.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/PageControl.h"

#include <mutex>
#include <thread>

class RegistryTest : public SheetTest {
protected:
    // A widget registered under `name` with an element of the same name.
    template <typename T> T* add(const QByteArray& name, TComponent* owner = nullptr) {
        auto* widget = new T(owner);
        widget->SetName(name);
        // The element takes the widget's name so a found entry's Node can be compared; an empty
        // name gets element X, since an element needs a name.
        elements_.loadFromBytes("<" + (name.isEmpty() ? QByteArray("X") : name) + "/>");
        registry.RegisterSheetComponent(widget, elements_.documentElement());
        // Owned widgets go with their owner; only top-level ones are passed to keep().
        if (!owner)
            keep(widget);
        return widget;
    }

    QList<TComponent*> registered() {
        QList<TComponent*> widgets;
        for (const TSheetComponent& entry : registry.Entries())
            widgets << entry.Component;
        return widgets;
    }

private:
    TXMLDocument elements_;
};

// Unregistering returns false for a widget not listed; removing the last entry or a middle one
// leaves the rest in registration order.
TEST_F(RegistryTest, UnregisterRemovesOneEntryAndKeepsTheOrder) {
    auto* only = add<TForm>("A");
    EXPECT_TRUE(registry.UnregisterSheetComponent(only));
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_FALSE(registry.UnregisterSheetComponent(only));

    auto* a = add<TForm>("A");
    auto* b = add<TButton>("B", a);
    auto* c = add<TButton>("C", a);
    auto* d = add<TButton>("D", a);
    EXPECT_TRUE(registry.UnregisterSheetComponent(d));
    EXPECT_EQ(registered(), (QList<TComponent*>{a, b, c}));
    EXPECT_TRUE(registry.UnregisterSheetComponent(b));
    EXPECT_EQ(registered(), (QList<TComponent*>{a, c}));
    EXPECT_FALSE(registry.UnregisterSheetComponent(b));
}

// Lookup uses the name a widget has now, with case: okno misses Okno. An empty name finds the
// first unnamed widget, and a renamed widget is found only under its new name.
TEST_F(RegistryTest, FindComparesTheCurrentNameExactly) {
    auto* form = add<TForm>("Okno");
    auto* first = add<TButton>("", form);
    add<TButton>("", form);
    auto* edit = add<TEdit>("Pole", form);

    EXPECT_EQ(registry.FindSheetComponent("Okno").Component, form);
    EXPECT_EQ(registry.FindSheetComponent("okno").Component, nullptr);
    EXPECT_EQ(registry.FindSheetComponent("").Component, first);
    const TSheetComponent found = registry.FindSheetComponent("Pole");
    EXPECT_EQ(found.Component, edit);
    EXPECT_EQ(found.Node.nodeName(), QStringLiteral("Pole"));

    edit->SetName("Jine");
    EXPECT_EQ(registry.FindSheetComponent("Pole").Component, nullptr);
    EXPECT_EQ(registry.FindSheetComponent("Jine").Component, edit);

    // Two widgets of the same name (different owners): the first registered wins.
    auto* other = add<TForm>("Druhe");
    add<TEdit>("Jine", other);
    EXPECT_EQ(registry.FindSheetComponent("Jine").Component, edit);
}

TEST_F(RegistryTest, DestroyFreesChildrenBeforeParentsAndEmptiesTheRegistry) {
    // Destroying an empty registry is allowed and leaves it empty.
    registry.DestroySheetComponents();
    EXPECT_EQ(registry.Count(), 0);

    auto* form = add<TForm>("F");
    auto* pages = add<TPageControl>("P", form);
    auto* tab = add<TTabSheet>("T", pages);
    auto* edit = add<TEdit>("E", tab);
    QList<TComponent*> freedOrder;
    for (TComponent* widget : QList<TComponent*>{form, pages, tab, edit})
        QObject::connect(widget, &TComponent::freed, widget,
                         [&](TComponent* c) { freedOrder << c; });
    registry.DestroySheetComponents();
    // For the chain form, pages, tab, edit, the freed signals arrive deepest first. Afterwards no
    // name, not even the empty one, finds anything.
    EXPECT_EQ(freedOrder, (QList<TComponent*>{edit, tab, pages, form}));
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_EQ(registry.FindSheetComponent("F").Component, nullptr);
    EXPECT_EQ(registry.FindSheetComponent("").Component, nullptr);
}

TEST_F(RegistryTest, WidgetsFreedElsewhereLeaveTheRegistryAtOnce) {
    auto* form = add<TForm>("F");
    auto* pages = add<TPageControl>("P", form);
    add<TEdit>("E", pages);
    auto* other = add<TForm>("G");
    auto* button = add<TButton>("B", other);

    // "Destroy" of a form: its own entry is removed, the form is freed with
    // everything it owns.
    ASSERT_TRUE(registry.UnregisterSheetComponent(form));
    // Freeing the form elsewhere removes the entries of everything it owns right away, so E is no
    // longer found.
    form->Free();
    EXPECT_EQ(registered(), (QList<TComponent*>{other, button}));
    EXPECT_EQ(registry.FindSheetComponent("E").Component, nullptr);

    // Deleting a widget directly also removes its entry at once.
    delete button;
    EXPECT_EQ(registered(), (QList<TComponent*>{other}));
    flushDeletions();
    registry.DestroySheetComponents();
}

TEST_F(RegistryTest, OperationsMayReenterFromEventsOfFreedWidgets) {
    auto* form = add<TForm>("F");
    add<TButton>("B", form);
    QObject* foundDuringFree = form;
    // While the registry frees the form, this handler looks F up and unregisters the form again:
    // lookup already gives nullptr, and the count still ends at 0.
    QObject::connect(form, &TComponent::freed, form, [&] {
        foundDuringFree = registry.FindSheetComponent("F").Component;
        registry.UnregisterSheetComponent(form);
    });
    registry.DestroySheetComponents();
    EXPECT_EQ(foundDuringFree, nullptr);
    EXPECT_EQ(registry.Count(), 0);
}

// Only the GUI thread touches the registry, so SheetLock excludes nobody; a hold
// taken on another thread would race, and ends the program instead.
TEST_F(RegistryTest, SheetLockTakenOnAnotherThreadEndsTheProgram) {
    // With the threadsafe style the child process re-runs this test from its start instead of
    // forking the current state, which gtest uses when threads are involved.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(std::thread([this] { std::lock_guard hold(registry.SheetLock()); }).join(),
                 "taken on another thread");
}

TEST_F(RegistryTest, ClearForgetsEntriesWithoutFreeing) {
    auto* form = add<TForm>("F");
    // Clear drops the entries but leaves the form alive and unfreed, so a later unregister of it
    // returns false.
    registry.Clear();
    EXPECT_EQ(registry.Count(), 0);
    EXPECT_FALSE(form->IsFreed());
    EXPECT_FALSE(registry.UnregisterSheetComponent(form));
}
