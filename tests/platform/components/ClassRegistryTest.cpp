/*
 * Checks the class registry, which finds component classes by name and builds instances of them.
 * FindClass looks up registered names regardless of ASCII case and throws an Error for unknown
 * ones. RegisterClasses also registers each class's ancestors. CreateComponent builds through the
 * class's own constructor and attaches the owner it is given.
 */
#include "platform/components/ClassRegistry.h"

#include "platform/Error.h"
#include "platform/components/Component.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/Edit.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Returns the message FindClass throws, or an empty string when the name is found.
QString failureOf(const QByteArray& name) {
    try {
        FindClass(name);
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

TEST(ClassRegistry, ComponentAndPersistentAreThereFromTheStart) {
    EXPECT_EQ(&FindClass("TComponent"), &TComponent::staticMetaObject);
    EXPECT_EQ(&FindClass("TPersistent"), &TPersistent::staticMetaObject);
}

TEST(ClassRegistry, FindsByNameIgnoringAsciiCaseAndRegistersAncestors) {
    // Only the two leaf classes are passed in; the ancestor lookups below succeed only because
    // registration walks up each class's ancestors.
    RegisterClasses({&TButton::staticMetaObject, &TEdit::staticMetaObject});
    EXPECT_EQ(&FindClass("TBUTTON"), &TButton::staticMetaObject);
    EXPECT_EQ(&FindClass("tcustomedit"), &TCustomEdit::staticMetaObject);
    EXPECT_EQ(&FindClass("TButtonControl"), &TButtonControl::staticMetaObject);
    EXPECT_EQ(&FindClass("TWinControl"), &TWinControl::staticMetaObject);
    EXPECT_EQ(failureOf("TListBox"), "Class TListBox not found");
    // The name is not trimmed, so the trailing space stays in the message and gives two spaces.
    EXPECT_EQ(failureOf("TButton "), "Class TButton  not found");
    // Registration stops short of QObject, so it cannot be found by name.
    EXPECT_EQ(failureOf("QObject"), "Class QObject not found");
}

TEST(ClassRegistry, CreatesThroughTheClassOwnConstructorWithAnOwner) {
    RegisterClasses({&TButton::staticMetaObject});
    auto owner = std::make_unique<TComponent>();
    TComponent* made = CreateComponent(FindClass("tbutton"), owner.get());
    auto* button = qobject_cast<TButton*>(made);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Owner(), owner.get());
    EXPECT_EQ(owner->Components(), QList<TComponent*>{button});
    // Width 75 shows the most derived constructor ran, not one of its ancestors'.
    EXPECT_EQ(button->Width(), 75); // the button's own default, not its ancestor's

    // A null owner is accepted; the caller then owns the result, which is why it goes into a
    // unique_ptr.
    std::unique_ptr<TComponent> unowned(CreateComponent(FindClass("TWinControl"), nullptr));
    EXPECT_EQ(unowned->metaObject(), &TWinControl::staticMetaObject);
    EXPECT_EQ(unowned->Owner(), nullptr);
}

TEST(ClassRegistry, PersistentIsRegisteredButBuildsNothing) {
    try {
        // FindClass succeeds for TPersistent, but CreateComponent refuses it with the same
        // not-found message.
        CreateComponent(FindClass("TPersistent"), nullptr);
        FAIL() << "TPersistent built an instance";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Class TPersistent not found");
    }
}

} // namespace
