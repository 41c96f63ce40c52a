/*
 * Drives the script engine through ComponentObjects against real sheet widgets: a form W, an edit
 * E and a combo box C, each registered with a RecordingHost. ScriptEvent ties a widget event to a
 * script run, so the tests can check what happens when an event's script fails or frees the form
 * it belongs to.
 */
#include "sheets/ComponentObjects.h"

#include "ScriptTestRig.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Button.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"

#include <QTest>

// An event binding that runs a script, as sheets bind widget events.
class ScriptEvent : public QObject {
    Q_OBJECT
public:
    // It keeps a reference to the engine, so it must be freed before the engine is; parenting it
    // to its widget ensures that.
    ScriptEvent(TScript& script, const char* text) : script_(script), text_(text) {}
    // Q_INVOKABLE makes Execute known to the meta-object system, so FindPublishedMethod can look
    // it up by name. The sender argument is ignored.
    Q_INVOKABLE void Execute(QObject*) { script_.Run(text_); }

private:
    TScript& script_;
    QByteArray text_;
};

namespace {

using Names = QStringList;

// The engine over the real sheet widgets: a form W with an edit E and a combo
// box C (entries "zero", "one", "two").
class ComponentScriptTest : public ::testing::Test {
protected:
    ComponentScriptTest() {
        W = add<TForm>("W", nullptr);
        E = add<TEdit>("E", W);
        C = add<TComboBox>("C", W);
        for (const char* entry : {"zero", "one", "two"})
            C->AddItem(entry, nullptr);
    }
    // The destructor body runs before members are destroyed, so the form and the event handlers it
    // owns go while script is still alive.
    ~ComponentScriptTest() override { delete W; }

    template <typename T> T* add(const char* name, TForm* form) {
        T* component = new T(form);
        // A form is top-level; any other component is both owned by the form and shown inside it.
        if constexpr (!std::is_same_v<T, TForm>)
            component->SetParent(form);
        component->SetName(name);
        // The registry holds QPointers, which become null when their widget is freed.
        host.registry.append(component);
        return component;
    }
    void bind(QObject* widget, const char* event, const char* text) {
        auto* handler = new ScriptEvent(script, text);
        handler->setParent(widget);
        BindEvent(widget, event, FindPublishedMethod(handler, "Execute"));
    }
    void run(const char* text) { script.Run(text); }

    RecordingHost host;
    ComponentObjects objects;
    TScript script{host, objects, nullptr};
    QPointer<TForm> W;
    QPointer<TEdit> E;
    QPointer<TComboBox> C;
};

TEST_F(ComponentScriptTest, StatementsOnSheetWidgets) {
    C->SetItemIndex(1);
    // C.Text is "one", and "one"+1+1 appends left to right to give "one11".
    run("E.Text:=C.Text; W.Caption:=E.Text+1+1;");
    EXPECT_EQ(E->Text(), "one");
    EXPECT_EQ(W->Caption(), "one11");
    run("E.Enabled:=C.ItemIndex=2; E.Text:=E.Enabled; C.ItemIndex:=E.Text=False;");
    EXPECT_FALSE(E->Enabled());
    EXPECT_EQ(E->Text(), "False");
    EXPECT_EQ(C->ItemIndex(), -1);
    run("W.Show; E.Show; W.Caption;");
    EXPECT_TRUE(W->Widget()->isVisible());
    run("W.Hide;");
    EXPECT_FALSE(W->Widget()->isVisible());
    // W.Show and W.Hide worked, so the one message comes from the bare "W.Caption;".
    EXPECT_EQ(host.calls, Names{"Message:Object Form don't support this function or property!"});
}

TEST_F(ComponentScriptTest, ErrorOfAChangeEventEndsTheAssigningScript) {
    bind(E, "OnChange", "Nope.Tag:=1;");
    C->SetItemIndex(1);
    EXPECT_EQ(errorOf([&] { run("E.Text:=changed; C.ItemIndex:=2;"); }),
              "Script - No object to assign 'Tag' to");
    // The assignment itself lands before the change event's error, and the error stops the script,
    // so the second statement never changes C.
    EXPECT_EQ(E->Text(), "changed");
    EXPECT_EQ(C->ItemIndex(), 1);
}

// A button's click frees its own form; the next statement no longer finds it.
TEST_F(ComponentScriptTest, ClickThatFreesItsOwnForm) {
    for (const char* text : {"W.Destroy; W.Hide;", "Release; W.Hide;"}) {
        if (!W) {
            W = add<TForm>("W", nullptr);
            // This drops the entries of the form and button that the previous pass freed.
            host.registry.removeAll(nullptr);
        }
        auto* button = add<TButton>("B", W);
        bind(button, "OnClick", text);
        QPointer<TButton> alive(button);
        W->Show();
        button->Click();
        // The form is gone only after queued events run, so the test runs the event loop until
        // both pointers are null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return W.isNull() && alive.isNull(); })) << text;
        // With W gone, "W.Hide" reaches the host's own Hide instead.
        EXPECT_EQ(host.calls.last(), "HideMain") << text;
    }
}

} // namespace

#include "ComponentObjectsTest.moc"
