/*
 * Checks a sheet file without building it, reporting at line and column what the builder would
 * fail, refuse or ignore. LintSheet parses the bytes with positions recorded, runs one SheetLinter
 * over the root, and then sorts and deduplicates its findings. The linter first matches the
 * sheet's type and version against the given device documents. It then walks the widget elements
 * with an explicit stack, checking classes, attributes, names, bindings and combo items, and
 * records the widgets each top-level element builds and every event attribute. Only after the walk
 * do the scripts run, in build order, through ScriptLint.
 */
#include "sheets/lint/SheetLint.h"

#include "platform/xml/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/AsciiName.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/Component.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Control.h"
#include "platform/xml/XmlPositions.h"
#include "platform/xml/XmlTreeBuilder.h"
#include "script/TSMethod.h"
#include "sheets/SheetGrammar.h"
#include "sheets/XMLPath.h"
#include "sheets/lint/ScriptLint.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace {

using Severity = LintFinding::Severity;

QByteArray nameOf(const IXMLNode& node) {
    return Win1250::fromWide(node.nodeName());
}

QString quoted(const QString& text) {
    return u'\'' + text + u'\'';
}

QString quoted(const QByteArray& text) {
    return quoted(Win1250::toWide(text));
}

// Used to point at an earlier use of a name. If that place is unknown, the message still reads as
// a sentence.
QString at(const std::optional<XmlPosition>& position) {
    return position ? QStringLiteral("line %1, column %2").arg(position->line).arg(position->column)
                    : QStringLiteral("an earlier place");
}

// A widget element on the walk, with what its children need to know of it.
struct Pending {
    IXMLNode element;
    IXMLNode enclosing; // the enclosing widget's element; none at the top
    const QMetaObject* enclosingClass = nullptr;
    int depth = 0;
};

} // namespace

// Matched with AsciiName::sameName like the other name checks here, so "tabstop" counts the same
// as "TabStop".
bool IsToleratedDesignerProperty(const QByteArray& name) {
    static const char* const tolerated[] = {
        "ParentFont",   "ParentColor",    "ParentShowHint", "ParentCtl3D",    "Ctl3D",
        "BiDiMode",     "ParentBiDiMode", "DragMode",       "DragKind",       "DragCursor",
        "HelpContext",  "HideSelection",  "OEMConvert",     "ImeMode",        "ImeName",
        "HotTrack",     "Scaled",         "PixelsPerInch",  "OldCreateOrder", "BorderWidth",
        "AutoComplete", "ItemHeight",     "TabOrder",       "TabStop",        "TextHeight"};
    return std::any_of(std::begin(tolerated), std::end(tolerated),
                       [&](const char* known) { return AsciiName::sameName(name, known); });
}

QString InvalidValueText(const QMetaObject& widgetClass, const QByteArray& name,
                         const QByteArray& value) {
    const QString property = Win1250::toWide(name);
    // The message depends on the property's type kind. Set and enumeration-like properties list
    // the names they take: an enumeration property given 'abc' gets "expected one of:" followed by
    // its element names.
    switch (ClassPropType(widgetClass, name)) {
    case TypeKind::Class:
        return QStringLiteral("property %1 cannot be set from a sheet").arg(property);
    case TypeKind::Integer:
    case TypeKind::Char:
    case TypeKind::WChar:
        return QStringLiteral("invalid value %1 for integer property %2: expected a decimal "
                              "number within the property's range")
            .arg(quoted(value), property);
    case TypeKind::Float:
        return QStringLiteral("invalid value %1 for number property %2: expected a number")
            .arg(quoted(value), property);
    case TypeKind::Set:
        return QStringLiteral("invalid value %1 for set property %2: expected [] or a list "
                              "of: %3")
            .arg(quoted(value), property,
                 Win1250::toWide(ClassPropElements(widgetClass, name).join(", ")));
    default:
        return QStringLiteral("invalid value %1 for property %2: expected one of: %3")
            .arg(quoted(value), property,
                 Win1250::toWide(ClassPropElements(widgetClass, name).join(", ")));
    }
}

namespace {

class SheetLinter {
public:
    SheetLinter(const QString& file, const XmlPositions& positions,
                const std::vector<LintDevice>& devices)
        : file_(file), positions_(positions), devices_(devices) {}

    void lintRoot(const IXMLNode& root);
    std::vector<LintFinding> takeFindings() { return std::move(findings_); }

private:
    // A script text of the sheet and where its characters stand.
    struct ScriptSource {
        IXMLNode node;      // the text node, or the event attribute
        qsizetype base = 0; // the text's first character, counted from the node's position
        QByteArray text;
    };
    struct Located {
        LintFinding finding;
        bool inFunction = false;
    };
    void lintScripts(const IXMLNode& root);
    std::optional<ScriptSource> scriptOf(const IXMLNode& element);
    void lintBalance(const ScriptSource& source);
    // The problems of a run of the source's text from byte `start` on.
    std::vector<Located> locate(const ScriptSource& source, qsizetype start,
                                const std::vector<ScriptLint::Problem>& problems);

    void report(const IXMLNode& node, Severity severity, const QString& text,
                qsizetype offset = 0) {
        const std::optional<XmlPosition> position = positions_.of(node, offset);
        findings_.push_back({file_, position ? position->line : 0, position ? position->column : 0,
                             severity, text});
    }

    void lintDevices(const IXMLNode& root);
    void lintWidget(const Pending& pending, std::vector<Pending>& stack);
    bool lintNonElement(const IXMLNode& node, const QString& where);
    const QMetaObject* widgetClass(const Pending& pending);
    void lintAttributes(const IXMLNode& element, const QMetaObject& widgetClass,
                        const IXMLNode& enclosing);
    void lintValue(const IXMLNode& attribute, const QMetaObject& widgetClass);
    void lintUnpublished(const IXMLNode& attribute, const QMetaObject& widgetClass);
    void lintName(const IXMLNode& attribute, const IXMLNode& enclosing);
    void lintBinding(const IXMLNode& attribute, const QMetaObject& widgetClass);
    void lintSecret(const IXMLNode& attribute, const IXMLNode& element);
    void lintItem(const IXMLNode& item, bool comboBound);

    const QString& file_;
    const XmlPositions& positions_;
    const std::vector<LintDevice>& devices_;
    // Those the sheet is for: the bindings are checked against them alone.
    std::vector<LintDevice> matching_;
    std::vector<LintFinding> findings_;
    int widgets_ = 0;
    // Every element of each name (ASCII case ignored), with its enclosing widget.
    struct Named {
        IXMLNode attribute;
        IXMLNode enclosing;
    };
    QHash<QByteArray, std::vector<Named>> names_;
    // What the scripts meet: the widgets each top-level element builds, and the
    // event attributes, in document order.
    struct BuiltWidget {
        QByteArray name;
        const QMetaObject* widgetClass;
    };
    // One list per top-level widget element of the root, in document order.
    std::vector<std::vector<BuiltWidget>> builtByTop_;
    std::vector<IXMLNode> events_;
};

void SheetLinter::lintRoot(const IXMLNode& root) {
    // Each missing attribute gets its own warning.
    for (const char* attribute : {"type", "version"}) {
        if (root.attribute(QLatin1String(attribute)).isNull())
            report(root, Severity::Warning,
                   QStringLiteral("the root element has no '%1' attribute: no device matches "
                                  "the sheet")
                       .arg(QLatin1String(attribute)));
    }
    lintDevices(root);
    std::vector<Pending> stack;
    for (IXMLNode child = root.childNodes().first(); !child.isNull(); child = child.nextSibling()) {
        if (lintNonElement(child, QStringLiteral("the root element")))
            continue;
        if (SheetGrammar::IsScript(child))
            continue;
        // Each top-level element starts a new list in builtByTop_. lintWidget appends to the last
        // list, and the stack is drained before the next sibling, so that list holds exactly this
        // element's subtree.
        stack.push_back({child, IXMLNode(), nullptr, 0});
        builtByTop_.emplace_back();
        while (!stack.empty()) {
            // The entry is moved out and popped before lintWidget runs, because lintWidget pushes
            // the element's children onto the same stack.
            const Pending pending = std::move(stack.back());
            stack.pop_back();
            lintWidget(pending, stack);
        }
    }
    lintScripts(root);
}

// The program builds a sheet only for a device of its type and version: checked
// against another device, every binding would be checked for nothing.
void SheetLinter::lintDevices(const IXMLNode& root) {
    // A missing attribute matches nothing: the program fails to read it.
    const auto text = [](const IXMLNode& element, const char* name) -> std::optional<QByteArray> {
        // A null element, such as a device document without its device element, gives nullopt just
        // like a missing attribute.
        const Variant value = element.isNull() ? Variant() : element.attribute(QLatin1String(name));
        return value.isNull() ? std::nullopt : std::optional(value.toText());
    };
    const std::optional<QByteArray> type = text(root, "type");
    const std::optional<QByteArray> version = text(root, "version");
    // A sheet without them has its warning already.
    if (!type || !version) {
        // Every device then counts as matching, so the bindings are still checked against all of
        // them.
        matching_ = devices_;
        return;
    }
    for (const LintDevice& lintDevice : devices_) {
        // A LintDevice unpacks into the document's file name and its root element, which is null
        // when the document has no root.
        const auto& [deviceFile, deviceRoot] = lintDevice;
        const IXMLNode device = deviceRoot.isNull()
                                    ? IXMLNode()
                                    : deviceRoot.childNodes().find(QLatin1String(DeviceElement));
        const std::optional<QByteArray> deviceType = text(device, "type");
        const std::optional<QByteArray> deviceVersion = text(device, "version");
        // If a device lacks either attribute, its nullopt never equals the sheet's present value.
        // Such a device is reported, with "(none)" in place of the missing text.
        if (deviceType == type && deviceVersion == version) {
            matching_.push_back(lintDevice);
            continue;
        }
        report(root, Severity::Error,
               QStringLiteral("%1 is a device %2 version %3, and the sheet is for %4 version "
                              "%5: the program builds no sheet for that device")
                   .arg(deviceFile, quoted(deviceType.value_or("(none)")),
                        quoted(deviceVersion.value_or("(none)")), quoted(*type), quoted(*version)));
    }
}

// Text and comments where the builder expects a widget element: it tries to build
// them as one and fails.
bool SheetLinter::lintNonElement(const IXMLNode& node, const QString& where) {
    // Returns true, after reporting, for every node that is not an element, so callers skip it.
    switch (node.nodeType()) {
    case XMLNodeType::Element:
        return false;
    case XMLNodeType::Comment:
    case XMLNodeType::ProcessingInstruction:
        report(node, Severity::Warning,
               QStringLiteral("a %1 in %2 is built as a widget element and fails (a red log line)")
                   .arg(node.nodeType() == XMLNodeType::Comment
                            ? QStringLiteral("comment")
                            : QStringLiteral("processing instruction"),
                        where));
        return true;
    default: {
        // At the text itself, not at the line end in front of it.
        const QString value = node.nodeValue();
        qsizetype blank = 0;
        // Only characters up to 0x20 count as blank. Example: for the value "\n  abc", blank is 3,
        // so the finding points at 'a'.
        while (blank < value.size() && value[blank].unicode() <= 0x20)
            ++blank;
        // The offset applies only to plain text nodes. For other kinds, such as CDATA, the finding
        // points at the node itself.
        report(node, Severity::Error,
               QStringLiteral("text in %1 is no widget element: the builder fails it").arg(where),
               node.nodeType() == XMLNodeType::Text ? blank : 0);
        return true;
    }
    }
}

void SheetLinter::lintWidget(const Pending& pending, std::vector<Pending>& stack) {
    const IXMLNode& element = pending.element;
    // Too deep an element is reported and its children are never pushed, so nothing below it is
    // checked.
    if (pending.depth > SheetGrammar::MaxDepth) {
        report(element, Severity::Error,
               QStringLiteral("elements nested deeper than %1 levels below a top-level widget "
                              "are not built")
                   .arg(SheetGrammar::MaxDepth));
        return;
    }
    // The count is incremented before the comparison, so only the first widget past the limit gets
    // the error. Later widgets are counted but not reported again, and elements with unknown
    // classes count too.
    if (++widgets_ == SheetGrammar::MaxWidgets + 1)
        report(element, Severity::Error,
               QStringLiteral("a sheet builds at most %1 widgets: this one and all after it fail")
                   .arg(SheetGrammar::MaxWidgets));
    const QMetaObject* componentClass = widgetClass(pending);
    // Without a class the builder fails the whole element, so neither its attributes nor its
    // children are checked.
    if (!componentClass)
        return;
    lintAttributes(element, *componentClass, pending.enclosing);
    // The name as the widget takes it: the attribute "Name" in any letter case.
    const IXMLNodeList attributes = element.attributeNodes();
    for (int index = 0; index < attributes.count(); ++index) {
        const IXMLNode attribute = attributes.item(index);
        // The name is recorded whether or not it passes lintName, and every attribute matching
        // "Name" in any case is recorded.
        if (AsciiName::sameName(attribute.nodeName(), "Name") && !builtByTop_.empty())
            builtByTop_.back().push_back(
                {Win1250::fromWide(attribute.nodeValue()), componentClass});
    }

    // Whether the element has a binding decides if its combo items need a 'value' attribute.
    const bool bound = !element.attribute(QLatin1String(SheetGrammar::BindingAttribute)).isNull();
    const QString where = QStringLiteral("<%1>").arg(element.nodeName());
    // Pushed in reverse, so that the children come off the stack in document order.
    std::vector<Pending> children;
    for (IXMLNode child = element.childNodes().first(); !child.isNull();
         child = child.nextSibling()) {
        if (lintNonElement(child, where))
            continue;
        // Combo-box entries are checked as items and are never walked as widgets.
        if (SheetGrammar::IsComboItem(*componentClass, child))
            lintItem(child, bound);
        else
            children.push_back({child, element, componentClass, pending.depth + 1});
    }
    // Example: children A, B and C are appended as C, B, A, so A is popped first, and builtByTop_
    // gets the widgets in build order.
    stack.insert(stack.end(), children.rbegin(), children.rend());
}

// The element's class as the builder finds it, or none (reported) when the builder
// would fail the element and everything in it.
const QMetaObject* SheetLinter::widgetClass(const Pending& pending) {
    const IXMLNode& element = pending.element;
    const QByteArray name = nameOf(element);
    const QMetaObject* componentClass = nullptr;
    try {
        // ClassOf raises for a name with no registered class.
        componentClass = &SheetGrammar::ClassOf(element);
    } catch (const Error&) {
        QString text = QStringLiteral("unknown widget class %1: no class T%2 is registered")
                           .arg(quoted(name), Win1250::toWide(name));
        // An ITEM element outside a combo box reaches this point, so the message says where ITEM
        // belongs.
        if (AsciiName::sameName(element.nodeName(), SheetGrammar::ItemElement))
            text += QStringLiteral(" (ITEM entries belong in a ComboBox)");
        report(element, Severity::Error, text);
        return nullptr;
    }
    if (!componentClass->inherits(&TComponent::staticMetaObject)) {
        report(element, Severity::Error,
               QStringLiteral("%1 is no widget class: T%2 makes no component")
                   .arg(quoted(name), Win1250::toWide(name)));
        return nullptr;
    }
    // Only controls are checked against their enclosing class. The class is still returned after
    // this error, so the element's attributes and children are checked too.
    if (pending.enclosingClass && componentClass->inherits(&TControl::staticMetaObject) &&
        !SheetGrammar::IsShownIn(*componentClass, *pending.enclosingClass))
        report(element, Severity::Error,
               QStringLiteral("%1 holds no widgets: this %2 is made but never shown")
                   .arg(QString::fromLatin1(pending.enclosingClass->className()),
                        QString::fromLatin1(componentClass->className())));
    return componentClass;
}

void SheetLinter::lintAttributes(const IXMLNode& element, const QMetaObject& widgetClass,
                                 const IXMLNode& enclosing) {
    const IXMLNodeList attributes = element.attributeNodes();
    for (int index = 0; index < attributes.count(); ++index) {
        const IXMLNode attribute = attributes.item(index);
        const QByteArray name = nameOf(attribute);
        // The role alone decides which check runs, and an event attribute is only kept for the
        // script runs.
        switch (SheetGrammar::RoleOf(widgetClass, name)) {
        case SheetGrammar::AttributeRole::Event:
            events_.push_back(attribute);
            break;
        case SheetGrammar::AttributeRole::Property:
            // Name goes to the name rules instead of the plain value check.
            if (AsciiName::sameName(name, "Name"))
                lintName(attribute, enclosing);
            else
                lintValue(attribute, widgetClass);
            break;
        case SheetGrammar::AttributeRole::Binding:
            lintBinding(attribute, widgetClass);
            break;
        case SheetGrammar::AttributeRole::Secret:
            lintSecret(attribute, element);
            break;
        case SheetGrammar::AttributeRole::Ignored:
            lintUnpublished(attribute, widgetClass);
            break;
        }
    }
}

// The builder passes over an attribute its class does not publish without a word: a
// misspelt name is worth a warning, a property the old designer stored out of habit
// only a note.
void SheetLinter::lintUnpublished(const IXMLNode& attribute, const QMetaObject& widgetClass) {
    const QByteArray name = nameOf(attribute);
    if (IsToleratedDesignerProperty(name)) {
        report(attribute, Severity::Note,
               QStringLiteral("%1 is a designer property without effect here: the attribute is "
                              "ignored")
                   .arg(quoted(name)));
        return;
    }
    // A name longer than two characters that starts with "On" in any case is called an event in
    // the message.
    const bool event = name.size() > 2 && AsciiName::sameName(name.first(2), "On");
    QString text =
        QStringLiteral("%1 has no %2 %3: the attribute is ignored")
            .arg(QString::fromLatin1(widgetClass.className()),
                 event ? QStringLiteral("event") : QStringLiteral("property"), quoted(name));
    if (AsciiName::sameName(name, SheetGrammar::BindingAttribute))
        text += QStringLiteral(" (a binding is written XMLpath)");
    report(attribute, Severity::Warning, text);
}

void SheetLinter::lintValue(const IXMLNode& attribute, const QMetaObject& widgetClass) {
    const QByteArray name = nameOf(attribute);
    const QByteArray value = Win1250::fromWide(attribute.nodeValue());
    try {
        // The attribute's text goes through the same reflection check that the engine's property
        // writes use.
        CheckPropValue(widgetClass, name, Variant::fromText(value));
    } catch (const Error&) {
        report(attribute, Severity::Error, InvalidValueText(widgetClass, name, value));
    }
}

// The name rules of the widgets themselves: an identifier, unique among the
// widgets one widget encloses. Elsewhere in the sheet a second one is allowed, but
// scripts and bindings only ever find the first.
void SheetLinter::lintName(const IXMLNode& attribute, const IXMLNode& enclosing) {
    const QByteArray name = Win1250::fromWide(attribute.nodeValue());
    // An empty name has nothing to check and is not recorded.
    if (name.isEmpty())
        return;
    if (!AsciiName::isIdentifier(name)) {
        report(attribute, Severity::Error,
               QStringLiteral("%1 is not a valid name (a letter or '_', then letters, digits "
                              "and '_'): the builder refuses it")
                   .arg(quoted(name)));
        return;
    }
    // The key is lowered, so names that differ only in ASCII letter case share one list.
    std::vector<Named>& earlier = names_[AsciiName::lowered(name)];
    earlier.push_back({attribute, enclosing});
    if (earlier.size() == 1)
        return;
    // Every earlier use counts, not only the first: the builder refuses a name its
    // enclosing widget holds already, wherever else the name stands too.
    const auto sibling = std::find_if(earlier.begin(), earlier.end() - 1, [&](const Named& named) {
        // A null enclosing never matches, so duplicates at the top level never count as siblings.
        return !enclosing.isNull() && named.enclosing == enclosing;
    });
    if (sibling != earlier.end() - 1)
        report(attribute, Severity::Error,
               QStringLiteral("the enclosing widget already holds a widget named %1 (%2): the "
                              "builder refuses the name")
                   .arg(quoted(name), at(positions_.of(sibling->attribute))));
    else
        report(attribute, Severity::Warning,
               QStringLiteral("the name %1 is already used (%2): scripts and bindings find "
                              "only the first")
                   .arg(quoted(name), at(positions_.of(earlier.front().attribute))));
}

void SheetLinter::lintBinding(const IXMLNode& attribute, const QMetaObject& widgetClass) {
    const QByteArray text = Win1250::fromWide(attribute.nodeValue());
    const XMLPathParts path = SplitXMLPath(text);
    const QString expected = QStringLiteral(" (expected Property:NODE.attribute)");
    // An empty property means the text has no ':' or starts with one.
    if (path.PropertyName.isEmpty()) {
        report(attribute, Severity::Error,
               QStringLiteral("XMLpath %1 names no property").arg(quoted(text)) + expected);
        return;
    }
    // There is no return here: the node and attribute parts are still checked.
    if (!IsPublishedClassProp(widgetClass, path.PropertyName))
        report(attribute, Severity::Error,
               QStringLiteral("XMLpath %1 binds property %2, which %3 does not publish")
                   .arg(quoted(text), Win1250::toWide(path.PropertyName),
                        QString::fromLatin1(widgetClass.className())));
    const QString node = Win1250::toWide(path.NodeName);
    const QString attributeName = Win1250::toWide(path.AttributeName);
    // This applies the same element-name rule that DeviceSetting raises on when the program loads
    // the binding.
    if (!IsElementName(node) || attributeName.isEmpty()) {
        report(attribute, Severity::Error,
               QStringLiteral("XMLpath %1 names no device setting").arg(quoted(text)) + expected);
        return;
    }
    for (const auto& [deviceFile, root] : matching_) {
        // As in DeviceSetting, only the device root's direct children are searched, and the first
        // one with that name is used.
        const IXMLNode element = root.isNull() ? IXMLNode() : root.childNodes().find(node);
        if (element.isNull())
            report(attribute, Severity::Warning,
                   QStringLiteral("%1 has no element %2: the program adds it empty, and the "
                                  "widget gets no value")
                       .arg(deviceFile, node));
        else if (element.attributeNodes().find(attributeName).isNull())
            report(attribute, Severity::Warning,
                   QStringLiteral("%1 has no attribute %2.%3: the widget gets no value, and "
                                  "\"Set\" cannot write it")
                       .arg(deviceFile, node, attributeName));
    }
}

void SheetLinter::lintSecret(const IXMLNode& attribute, const IXMLNode& element) {
    const QString value = attribute.nodeValue();
    // Only a value that SecretMark accepts avoids the error, and only then is the missing binding
    // checked.
    if (!SheetGrammar::SecretMark(value))
        report(attribute, Severity::Error,
               QStringLiteral("XMLsecret takes True or False, not %1: the setting is not masked")
                   .arg(quoted(value)));
    else if (element.attribute(QLatin1String(SheetGrammar::BindingAttribute)).isNull())
        report(attribute, Severity::Warning,
               QStringLiteral("XMLsecret marks the element's binding, and this element has no "
                              "XMLpath: nothing is masked"));
}

void SheetLinter::lintItem(const IXMLNode& item, bool comboBound) {
    // A caption is always required; a value is required only when the combo box is bound.
    if (item.attribute(QLatin1String(SheetGrammar::ItemCaption)).isNull())
        report(item, Severity::Error,
               QStringLiteral("ITEM has no 'caption': the builder fails the whole combo box"));
    if (comboBound && item.attribute(QLatin1String(SheetGrammar::ItemValue)).isNull())
        report(item, Severity::Error,
               QStringLiteral("ITEM of a bound combo box has no 'value': loading the device "
                              "value fails the combo box"));
}

// The scripts run as the program runs them: each SCRIPT element when the build
// reaches it, with the widgets built before it; the events later, with all of
// them; then every function body once, so that functions nothing calls are
// checked too.
void SheetLinter::lintScripts(const IXMLNode& root) {
    ScriptLint scripts;
    std::vector<ScriptSource> sources;
    std::vector<std::size_t> sourceOfFunction;
    std::vector<Located> statements;
    // Each run first gets its bracket check. Its source is then kept, so function bodies can be
    // located later, and every function defined during the run is tied to this source by index.
    const auto runSource = [&](const ScriptSource& source) {
        lintBalance(source);
        sources.push_back(source);
        const std::vector<ScriptLint::Problem> problems = scripts.run(source.text);
        // Example: if functions() grows from 2 to 4 during this run, entries 2 and 3 point at this
        // source.
        for (std::size_t i = sourceOfFunction.size(); i < scripts.functions().size(); ++i)
            sourceOfFunction.push_back(sources.size() - 1);
        const std::vector<Located> located = locate(sources.back(), 0, problems);
        statements.insert(statements.end(), located.begin(), located.end());
    };
    std::size_t top = 0;
    for (IXMLNode child = root.childNodes().first(); !child.isNull(); child = child.nextSibling()) {
        if (child.nodeType() != XMLNodeType::Element)
            continue;
        if (!SheetGrammar::IsScript(child)) {
            // A top-level element's widgets are added only when the loop passes it, so each SCRIPT
            // sees only the widgets built before it. Both loops skip non-elements and scripts in
            // the same way, so top stays in step with builtByTop_.
            if (top < builtByTop_.size()) {
                for (const BuiltWidget& widget : builtByTop_[top])
                    scripts.addWidget(widget.name, *widget.widgetClass);
            }
            ++top;
        } else if (std::optional<ScriptSource> source = scriptOf(child)) {
            runSource(*source);
        }
    }
    for (const IXMLNode& event : events_)
        runSource({event, event.nodeName().size() + 2, Win1250::fromWide(event.nodeValue())});

    std::vector<Located> bodies;
    for (std::size_t i = 0; i < sourceOfFunction.size(); ++i) {
        const ScriptLint::Function function = scripts.functions()[i];
        const ScriptSource& source = sources[sourceOfFunction[i]];
        const QByteArray body = function.method->GetBody();
        // The definition follows its keyword; a function defined in another's body
        // is found by its text.
        const qsizetype start =
            function.at >= 0
                ? function.at + qsizetype(sizeof "function" - 1) +
                      std::max<qsizetype>(0, function.method->Definition().indexOf(body))
                : std::max<qsizetype>(0, source.text.indexOf(body));
        // Body runs share the sheet's step allowance with the statement runs, and once it is spent
        // they return nothing.
        const std::vector<Located> located = locate(source, start, scripts.run(body));
        bodies.insert(bodies.end(), located.begin(), located.end());
    }
    // A problem that arose in a function a statement called is reported by the
    // body's own run, where it is.
    for (const Located& statement : statements) {
        // A statement's problem that arose inside a called function is dropped when a body run
        // reported the same text, because the body run gives the right place.
        const bool fromBody = statement.inFunction &&
                              std::any_of(bodies.begin(), bodies.end(), [&](const Located& body) {
                                  return body.finding.text == statement.finding.text;
                              });
        if (!fromBody)
            findings_.push_back(statement.finding);
    }
    for (const Located& body : bodies)
        findings_.push_back(body.finding);
}

// The text the builder runs for a SCRIPT element; it fails one that holds more.
std::optional<SheetLinter::ScriptSource> SheetLinter::scriptOf(const IXMLNode& element) {
    // An empty SCRIPT element gives nothing to run and no finding.
    if (element.childNodes().count() == 0)
        return std::nullopt;
    try {
        // Positions count from the first child, the text node that holds the script.
        return ScriptSource{element.childNodes().first(), 0, SheetGrammar::ScriptText(element)};
    } catch (const Error&) {
        report(element, Severity::Error,
               QStringLiteral("a SCRIPT element holds its script text only: the builder fails "
                              "this one"));
        return std::nullopt;
    }
}

void SheetLinter::lintBalance(const ScriptSource& source) {
    const struct {
        char open;
        char close;
    } pairs[] = {{'(', ')'}, {'{', '}'}};
    // Each pair is counted on its own over the raw text, with no regard for quotes. Example: in
    // "f(a))" the ')' at index 4 closes nothing, and in "(a" the '(' at 0 is never closed.
    for (const auto& [open, close] : pairs) {
        std::vector<qsizetype> opened;
        for (qsizetype i = 0; i < source.text.size(); ++i) {
            if (source.text[i] == open) {
                opened.push_back(i);
            } else if (source.text[i] == close) {
                if (opened.empty())
                    report(source.node, Severity::Error,
                           QStringLiteral("'%1' closes nothing").arg(QLatin1Char(close)),
                           source.base + i);
                else
                    opened.pop_back();
            }
        }
        for (const qsizetype at : opened)
            report(source.node, Severity::Error,
                   QStringLiteral("'%1' is never closed").arg(QLatin1Char(open)), source.base + at);
    }
}

// Each problem where the engine says it is; one without a place at the start.
std::vector<SheetLinter::Located>
SheetLinter::locate(const ScriptSource& source, qsizetype start,
                    const std::vector<ScriptLint::Problem>& problems) {
    std::vector<Located> located;
    for (const ScriptLint::Problem& problem : problems) {
        // A problem without a place (at -1) lands at the start of the run's text, which for a body
        // run is the body's start.
        const std::optional<XmlPosition> position =
            positions_.of(source.node, source.base + start + std::max<qsizetype>(problem.at, 0));
        located.push_back({{file_, position ? position->line : 0, position ? position->column : 0,
                            problem.severity, problem.text},
                           problem.inFunction});
    }
    return located;
}

// A document that does not load: its parse error, at the fault.
LintFinding parseFailure(const QString& file, const XmlPositions& positions, const Error& error) {
    // The position filled in while the document was loaded is read here. Without one, the finding
    // has line and column 0.
    const std::optional<XmlPosition>& position = positions.error();
    return {file, position ? position->line : 0, position ? position->column : 0, Severity::Error,
            QStringLiteral("not well-formed: ") + error.message().section(u'\r', 0, 0)};
}

} // namespace

QString SeverityName(LintFinding::Severity severity) {
    // Note breaks out of the switch, so the return after it is the Note case.
    switch (severity) {
    case Severity::Error:
        return QStringLiteral("error");
    case Severity::Warning:
        return QStringLiteral("warning");
    case Severity::Note:
        break;
    }
    return QStringLiteral("note");
}

QString FindingText(const LintFinding& finding) {
    // The file name is left out; only line, column, severity and text are joined.
    return QStringLiteral("%1:%2: %3: %4")
        .arg(finding.line)
        .arg(finding.column)
        .arg(SeverityName(finding.severity), finding.text);
}

std::optional<LintDevice> LintDeviceConfiguration(const QString& file, const QByteArray& bytes,
                                                  std::vector<LintFinding>& findings) {
    XmlPositions positions;
    try {
        // A document without a root element still gives a device with a null root. lintDevices and
        // lintBinding treat it as having no settings.
        return LintDevice{file, rootElement(loadXmlTree(bytes, &positions))};
    } catch (const Error& e) {
        findings.push_back(parseFailure(file, positions, e));
        return std::nullopt;
    }
}

std::vector<LintFinding> LintSheet(const QString& file, const QByteArray& bytes,
                                   const std::vector<LintDevice>& devices) {
    std::vector<LintFinding> findings;
    XmlPositions positions;
    XmlTree tree;
    try {
        // The positions object is passed along so that, when parsing fails, it holds the place of
        // the fault for parseFailure.
        tree = loadXmlTree(bytes, &positions);
    } catch (const Error& e) {
        findings.push_back(parseFailure(file, positions, e));
        return findings;
    }
    const IXMLNode root = rootElement(tree);
    if (root.isNull()) {
        findings.push_back(
            {file, 1, 1, Severity::Error, QStringLiteral("the sheet has no root element")});
        return findings;
    }
    SheetLinter linter(file, positions, devices);
    linter.lintRoot(root);
    std::vector<LintFinding> own = linter.takeFindings();
    // The walk meets a widget's text and comments before its child widgets.
    std::stable_sort(own.begin(), own.end(), [](const LintFinding& a, const LintFinding& b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    // A function's body runs once per call and once on its own.
    own.erase(std::unique(own.begin(), own.end(),
                          [](const LintFinding& a, const LintFinding& b) {
                              return a.line == b.line && a.column == b.column && a.text == b.text;
                          }),
              own.end());
    findings.insert(findings.end(), own.begin(), own.end());
    return findings;
}
