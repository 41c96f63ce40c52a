/*
 * Builds a sheet element and its subtree into widgets and a matching tree of TScriptNodeObject
 * records. ElementBuilder keeps an explicit stack of frames: Begin creates, registers and places a
 * widget, its children are then built one at a time, and only afterwards are its attributes
 * applied and a tab sheet put into its page control. A failing child is logged and dropped while
 * its siblings go on; a failure of the top element reaches the caller. Create starts at a
 * top-level element, CreateChild below an existing record.
 */
#include "sheets/TScriptNodeObject.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/EventDispatch.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/PageControl.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetGrammar.h"
#include "sheets/SheetLogColours.h"
#include "sheets/SheetRegistry.h"
#include "sheets/TComboBoxObject.h"
#include "sheets/TonEventObject.h"
#include "sheets/XMLPath.h"

#include <QStringBuilder>
#include <exception>

namespace {

QByteArray NodeNameOf(const IXMLNode& node) {
    return Win1250::fromWide(node.nodeName());
}

// Builds one element and its subtree depth first with an explicit stack: each
// element's children are complete, attributes included, before its own
// attributes are applied.
class ElementBuilder {
public:
    explicit ElementBuilder(const SheetContext& context) : context_(context) {}

    std::unique_ptr<TScriptNodeObject> Build(const IXMLNode& element, TComponent* enclosing,
                                             TScriptNodeObject* parent);

private:
    // An element under construction: its builder object and the next child node.
    struct Frame {
        std::unique_ptr<TScriptNodeObject> object;
        TComponent* enclosing;
        IXMLNode nextChild;
    };

    // Steps 1 to 7: the widget exists, is registered, logged and placed.
    Frame Begin(const IXMLNode& element, TComponent* enclosing, TScriptNodeObject* parent);
    // One step of LoadChildren; false when all children are done.
    bool LoadNextChild(std::vector<Frame>& stack);
    void AddComboItem(TComboBox& combo, const IXMLNode& item);
    void ApplyAttributes(const TScriptNodeObject& object);
    void SetAttribute(TComponent* widget, const QByteArray& name, const QByteArray& text);
    void BindEvent(TComponent* widget, const QByteArray& name, const IXMLNode& element);
    static void PlaceTabSheet(const Frame& frame);
    // A script run by an event of the sheet may have freed the widget meanwhile.
    static TComponent& AliveWidget(const TScriptNodeObject& object);
    void LogFailed(const IXMLNode& node);

    const SheetContext& context_;
};

std::unique_ptr<TScriptNodeObject>
ElementBuilder::Build(const IXMLNode& element, TComponent* enclosing, TScriptNodeObject* parent) {
    // Widgets that a script frees while they are being built stay in memory
    // until the build is over.
    EventDispatch::InUse inUse;
    std::vector<Frame> stack;
    stack.push_back(Begin(element, enclosing, parent));
    for (;;) {
        try {
            if (LoadNextChild(stack))
                continue;
            const Frame& frame = stack.back();
            ApplyAttributes(*frame.object);
            PlaceTabSheet(frame);
        } catch (const std::exception&) {
            // A failure in the top element's own frame goes to the caller; below it, only the
            // failing element's record is dropped and its parent continues with its next child.
            if (stack.size() == 1)
                throw;
            LogFailed(stack.back().object->Node);
            stack.pop_back();
            continue;
        }
        if (stack.size() == 1)
            return std::move(stack.back().object);
        // A child joins its parent's Children only once its own attributes are applied, so
        // Children holds the elements that finished, in document order.
        std::unique_ptr<TScriptNodeObject> done = std::move(stack.back().object);
        stack.pop_back();
        stack.back().object->Children.push_back(std::move(done));
    }
}

ElementBuilder::Frame ElementBuilder::Begin(const IXMLNode& element, TComponent* enclosing,
                                            TScriptNodeObject* parent) {
    auto object = std::make_unique<TScriptNodeObject>();
    object->Node = element;
    object->Parent = parent;
    // The top element has depth 0, so MaxDepth 100 allows 101 levels; both limits are checked
    // before any widget is made.
    object->Depth = parent ? parent->Depth + 1 : 0;
    if (object->Depth > SheetGrammar::MaxDepth)
        throw Error(QStringLiteral("Sheet elements nested too deep"));
    // Counts every registered widget, including those of earlier top-level elements.
    if (context_.SheetComponents.Count() >= SheetGrammar::MaxWidgets)
        throw Error(QStringLiteral("Too many widgets in one sheet"));

    TComponent* widget = CreateComponent(SheetGrammar::ClassOf(element), enclosing);
    object->Component = widget;
    // Registration happens before the children are built, which gives the registry its
    // parents-before-descendants order.
    context_.SheetComponents.RegisterSheetComponent(widget, element);
    if (auto* form = qobject_cast<TCustomForm*>(widget))
        form->setFocusFirstOnShow(true);
    context_.Log.LogColor(SheetLogColours::Lime,
                          QByteArray("Vytvoren prvek :" % object->GetFullName()));

    if (enclosing && SheetGrammar::IsShownIn(*widget->metaObject(), *enclosing->metaObject()))
        static_cast<TControl*>(widget)->SetParent(static_cast<TWinControl*>(enclosing));

    const IXMLNodeList children = element.childNodes();
    return Frame{std::move(object), enclosing, children.first()};
}

bool ElementBuilder::LoadNextChild(std::vector<Frame>& stack) {
    Frame& frame = stack.back();
    if (frame.nextChild.isNull())
        return false;
    const IXMLNode child = frame.nextChild;
    // Advanced before the child is handled, so a child that fails is never retried.
    frame.nextChild = child.nextSibling();
    // Checked for each child: if this widget was freed while a sibling was built, the throw
    // reaches Build's catch and this whole frame is dropped.
    TComponent& widget = AliveWidget(*frame.object);

    if (SheetGrammar::IsComboItem(*widget.metaObject(), child)) {
        AddComboItem(static_cast<TComboBox&>(widget), child);
        return true;
    }
    // Begin failing for a child (unknown class, too deep, too many widgets) loses only that
    // child's subtree.
    try {
        Frame childFrame = Begin(child, &widget, frame.object.get());
        stack.push_back(std::move(childFrame));
    } catch (const std::exception&) {
        LogFailed(child);
    }
    return true;
}

void ElementBuilder::AddComboItem(TComboBox& combo, const IXMLNode& item) {
    const QByteArray caption = item.attribute(QLatin1String(SheetGrammar::ItemCaption)).toText();
    // The entry object is created with the combo as owner and keeps the ITEM node, from which
    // GetValue reads the value later.
    combo.AddItem(caption, new TComboBoxObject(&combo, item));
    context_.Log.LogColor(SheetLogColours::Cream, "        Nactena hodnota vyberu: '" + caption +
                                                      "' - '" + Win1250::fromWide(item.xml()));
}

void ElementBuilder::ApplyAttributes(const TScriptNodeObject& object) {
    const IXMLNodeList attributes = object.Node.attributeNodes();
    for (int index = 0; index < attributes.count(); ++index) {
        const IXMLNode attribute = attributes.item(index);
        const QByteArray name = NodeNameOf(attribute);
        const QByteArray value = Win1250::fromWide(attribute.nodeValue());
        // Looked up for each attribute: applying one can run a script that frees the widget, and
        // then the remaining attributes are not applied.
        TComponent& widget = AliveWidget(object);
        switch (SheetGrammar::RoleOf(*widget.metaObject(), name)) {
        case SheetGrammar::AttributeRole::Event:
            BindEvent(&widget, name, object.Node);
            break;
        case SheetGrammar::AttributeRole::Property:
            SetAttribute(&widget, name, value);
            break;
        case SheetGrammar::AttributeRole::Binding:
            LoadXMLPathValue(context_, object, value);
            break;
        // The secret mark changes nothing in the widget; SecretBindings reads it from the sheet
        // separately.
        case SheetGrammar::AttributeRole::Secret:
        case SheetGrammar::AttributeRole::Ignored:
            break;
        }
    }
}

void ElementBuilder::SetAttribute(TComponent* widget, const QByteArray& name,
                                  const QByteArray& text) {
    // Only Error is caught here; any other exception reaches Build and drops the whole element.
    try {
        SetPropValue(widget, name, Variant::fromText(text));
    } catch (const Error&) {
        context_.Log.LogError("    spatna hodnota atributu: " + name + "=" + text);
        return;
    }
    // One allocation for the message: this entry is written for every attribute.
    context_.Log.LogInfo(QByteArray("    atribut nastaven: " % name % '=' % text));
}

void ElementBuilder::BindEvent(TComponent* widget, const QByteArray& name,
                               const IXMLNode& element) {
    try {
        // The handler is created with the widget as owner, holding the element and the main
        // script, and its Execute method becomes the event's handler.
        auto* handler = new TonEventObject(widget, name, element, &context_.MainScript);
        ::BindEvent(widget, name, FindPublishedMethod(handler, "Execute"));
    } catch (const Error&) {
        context_.Log.LogError("    chyba pri nastavovani atributu udalosti: " + name);
        return;
    }
    context_.Log.LogInfo("    atribut udalosti nastaven: " + name);
}

void ElementBuilder::PlaceTabSheet(const Frame& frame) {
    // Runs after the tab sheet's children and attributes, and only when the enclosing widget is a
    // page control.
    auto* sheet = qobject_cast<TTabSheet*>(&AliveWidget(*frame.object));
    auto* pages = qobject_cast<TPageControl*>(frame.enclosing);
    if (sheet && pages)
        sheet->SetPageControl(pages);
}

TComponent& ElementBuilder::AliveWidget(const TScriptNodeObject& object) {
    // The InUse guard in Build keeps freed objects in memory, so IsFreed can still be asked of a
    // freed widget.
    if (!object.Component || object.Component->IsFreed())
        throw Error(QStringLiteral("The widget was freed while it was being built"));
    return *object.Component;
}

void ElementBuilder::LogFailed(const IXMLNode& node) {
    context_.Log.LogColor(SheetLogColours::Red, NodeNameOf(node));
}

} // namespace

std::unique_ptr<TScriptNodeObject> TScriptNodeObject::Create(const SheetContext& context,
                                                             const IXMLNode& element,
                                                             TComponent* enclosing) {
    return ElementBuilder(context).Build(element, enclosing, nullptr);
}

std::unique_ptr<TScriptNodeObject> TScriptNodeObject::CreateChild(const SheetContext& context,
                                                                  const IXMLNode& element,
                                                                  TScriptNodeObject* parent) {
    // The parent's widget encloses the child, and the depth continues from the parent's, so
    // MaxDepth counts from the top-level element.
    return ElementBuilder(context).Build(element, parent->Component, parent);
}

QByteArray TScriptNodeObject::GetNodeName() const {
    return NodeNameOf(Node);
}

QByteArray TScriptNodeObject::GetFullName() const {
    // Every element's full name is logged: each one keeps its own for its children.
    if (fullName_.isEmpty())
        fullName_ = Parent ? Parent->GetFullName() % '.' % GetNodeName() : GetNodeName();
    return fullName_;
}
