/*
 * Compares two XML configurations attribute by attribute and names each difference by a path of
 * element steps joined by "/" and ended by ".attribute", such as COM1/MAP[2].reg. ElementSteps
 * makes those steps, a stack-driven walk pairs the elements of both documents by step, and
 * SplitSettingName with FindSettingElement turns such a name back into an element. PendingChanges
 * orders the differences by the order in which registered widgets bind them. The state functions
 * report bound settings as "Set" would write them and the rest as the comparison finds them, and
 * copies of the device document with bound values written in are saved or sent.
 */
#include "sheets/SettingChanges.h"

#include "platform/xml/ConfigurationIdentity.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/files/BoundedFile.h"
#include "platform/xml/IXMLNode.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/ApplySettings.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetGrammar.h"
#include "sheets/SheetRegistry.h"
#include "sheets/XMLPath.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Named things in document order, found by name in constant time: a configuration
// may hold a hundred thousand elements under one parent.
template <typename Value> class Named {
public:
    // The index holds a position rather than a pointer, because items_ may reallocate as it grows;
    // a name added twice keeps both items, but find reaches only the later one.
    void add(const QString& name, Value value) {
        index_.insert(name, static_cast<qsizetype>(items_.size()));
        items_.emplace_back(name, std::move(value));
    }
    const Value* find(const QString& name) const {
        const auto found = index_.constFind(name);
        // The pointer stays valid only until the next add.
        return found == index_.cend() ? nullptr : &items_[static_cast<std::size_t>(*found)].second;
    }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::pair<QString, Value>> items_;
    QHash<QString, qsizetype> index_;
};

Named<IXMLNode> namedChildren(const IXMLNode& parent) {
    Named<IXMLNode> children;
    for (auto& [step, child] : ElementSteps(parent))
        children.add(step, std::move(child));
    return children;
}

// A null element yields no attributes, so every attribute of the other side counts as added or
// removed.
Named<QString> attributesOf(const IXMLNode& element) {
    Named<QString> attributes;
    if (element.isNull())
        return attributes;
    const IXMLNodeList list = element.attributeNodes();
    for (int i = 0; i < list.count(); ++i)
        attributes.add(list.item(i).nodeName(), list.item(i).nodeValue());
    return attributes;
}

// Walks both documents together without recursion: a configuration may nest deeper
// than the stack goes. Each pair of elements is kept with its parent and its step,
// and a setting's path is put together only for a setting that differs.
class SettingComparison {
public:
    // Only elements below the two roots are paired; the roots' own attributes are never compared.
    // Each SettingComparison is used once, since run moves its changes out.
    std::vector<SettingChange> run(const IXMLNode& beforeRoot, const IXMLNode& afterRoot) {
        pushChildren(beforeRoot, afterRoot, NoParent);
        while (!todo_.empty()) {
            const std::size_t index = todo_.back();
            todo_.pop_back();
            // Copied rather than referenced: pushChildren below grows pairs_ and may move its
            // storage.
            const Pair pair = pairs_[index];
            compareAttributes(pair.before, pair.after, index);
            pushChildren(pair.before, pair.after, index);
        }
        return std::move(changes_);
    }

private:
    static constexpr std::size_t NoParent = std::size_t(-1);
    // Where an element exists on one side only, the other node is null. parent is an index into
    // pairs_, or NoParent for a child of the roots.
    struct Pair {
        IXMLNode before;
        IXMLNode after;
        std::size_t parent;
        QString step;
    };

    // In document order: those of `before`, then those only `after` holds. Pushed in
    // reverse, so that they come off the stack in that order.
    void pushChildren(const IXMLNode& before, const IXMLNode& after, std::size_t parent) {
        // Children are matched by step rather than by name, so the second MAP of one side meets
        // the second MAP of the other.
        const auto beforeChildren = namedChildren(before);
        const auto afterChildren = namedChildren(after);
        const std::size_t first = pairs_.size();
        for (const auto& [step, child] : beforeChildren) {
            const IXMLNode* other = afterChildren.find(step);
            pairs_.push_back({child, other ? *other : IXMLNode(), parent, step});
        }
        for (const auto& [step, child] : afterChildren) {
            if (!beforeChildren.find(step))
                pairs_.push_back({IXMLNode(), child, parent, step});
        }
        // Example: children A and B land at first and first+1; first+1 is pushed before first, so
        // A is popped and walked, with all its descendants, before B.
        for (std::size_t i = pairs_.size(); i > first; --i)
            todo_.push_back(i - 1);
    }

    // A removed attribute gives a change with no after value, an added one a change with no before
    // value, and an equal value gives none.
    void compareAttributes(const IXMLNode& before, const IXMLNode& after, std::size_t index) {
        const auto beforeAttributes = attributesOf(before);
        const auto afterAttributes = attributesOf(after);
        for (const auto& [name, value] : beforeAttributes) {
            const QString* other = afterAttributes.find(name);
            if (!other || *other != value)
                changes_.push_back({pathOf(index) + u'.' + name, value,
                                    other ? std::optional(*other) : std::nullopt});
        }
        for (const auto& [name, value] : afterAttributes) {
            if (!beforeAttributes.find(name))
                changes_.push_back({pathOf(index) + u'.' + name, std::nullopt, value});
        }
    }

    // Walks the parent chain up from the pair. Example: MAP[2] under COM1 gives "COM1/MAP[2]"; the
    // caller appends ".reg".
    QString pathOf(std::size_t index) const {
        QStringList steps;
        for (; index != NoParent; index = pairs_[index].parent)
            steps.prepend(pairs_[index].step);
        return steps.join(u'/');
    }

    std::vector<Pair> pairs_;
    std::vector<std::size_t> todo_;
    std::vector<SettingChange> changes_;
};

// The setting an entry's binding names, as changes name it; none without a binding.
std::optional<XMLPathParts> boundSetting(const TSheetComponent& entry) {
    const Variant binding = entry.Node.attribute(QLatin1String(SheetGrammar::BindingAttribute));
    if (binding.isNull())
        return std::nullopt;
    return SplitXMLPath(binding.toText());
}

QString settingName(const XMLPathParts& path) {
    return Win1250::toWide(path.NodeName + '.' + path.AttributeName);
}

// The value of a bound setting in a configuration: the attribute of the root's
// first child of that name.
std::optional<QString> settingValue(const IXMLNode& root, const XMLPathParts& path) {
    if (root.isNull())
        return std::nullopt;
    // Takes the first child of that name, as a binding reaches it, not the numbered step a
    // comparison would name.
    const IXMLNode element = root.childNodes().find(Win1250::toWide(path.NodeName));
    if (element.isNull())
        return std::nullopt;
    const IXMLNode attribute = element.attributeNodes().find(Win1250::toWide(path.AttributeName));
    return attribute.isNull() ? std::nullopt : std::optional(attribute.nodeValue());
}

} // namespace

// Example: element children A, B, A, X.Y give the steps "A", "B", "A[2]", "X.Y[1]". A name holding
// "." always gets an index, so its step ends in "]", which SplitSettingName relies on to find the
// attribute's dot.
std::vector<std::pair<QString, IXMLNode>> ElementSteps(const IXMLNode& parent) {
    std::vector<std::pair<QString, IXMLNode>> children;
    if (parent.isNull())
        return children;
    QHash<QString, int> seen;
    for (IXMLNode child = parent.childNodes().first(); !child.isNull();
         child = child.nextSibling()) {
        if (child.nodeType() != XMLNodeType::Element)
            continue;
        // Counts per name, so n is this child's 1-based position among its namesakes.
        const int n = ++seen[child.nodeName()];
        QString step = child.nodeName();
        if (n > 1 || step.contains(u'.'))
            step += QStringLiteral("[%1]").arg(n);
        children.emplace_back(std::move(step), child);
    }
    return children;
}

std::vector<SettingChange> CompareSettings(const IXMLNode& beforeRoot, const IXMLNode& afterRoot) {
    return SettingComparison().run(beforeRoot, afterRoot);
}

std::vector<SettingChange> PendingChanges(const SheetContext& context,
                                          const IXMLNode& receivedRoot) {
    std::vector<SettingChange> changes =
        CompareSettings(receivedRoot, context.XML_Device.documentElement());
    // Each binding's position among the registered entries; settings no widget binds get none.
    QHash<QString, qsizetype> boundOrder;
    for (const TSheetComponent& entry : context.SheetComponents.Entries()) {
        if (const auto path = boundSetting(entry))
            boundOrder.insert(settingName(*path), boundOrder.size());
    }
    const auto rank = [&](const SettingChange& change) {
        // Unbound settings rank after every bound one, and stable_sort keeps the comparison's
        // document order among equal ranks.
        return boundOrder.value(change.setting, boundOrder.size());
    };
    std::stable_sort(
        changes.begin(), changes.end(),
        [&](const SettingChange& a, const SettingChange& b) { return rank(a) < rank(b); });
    return changes;
}

namespace {

IXMLNode deviceRootOf(const SheetContext& context) {
    // With an inactive device document the root is null, so settingValue finds nothing and a
    // comparison sees every setting as absent on that side.
    return context.XML_Device.active() ? context.XML_Device.documentElement() : IXMLNode();
}

} // namespace

std::vector<SettingChange> BoundSettingStates(const SheetContext& context,
                                              const IXMLNode& baselineRoot) {
    const IXMLNode deviceRoot = deviceRootOf(context);
    std::vector<SettingChange> states;
    // One state per entry with a binding: before is the baseline's value, after the device
    // document's value as the widget's write would change it.
    ForEachBoundWrite(
        context, [&](const TSheetComponent& entry, const std::optional<BoundWrite>& write) {
            const auto path = boundSetting(entry);
            if (!path)
                return;
            std::optional<QString> now = settingValue(deviceRoot, *path);
            // "Set" writes only attributes the document already has.
            if (write && now)
                now = WrittenText(*write, *now);
            // The name as the sheet gives it: reading the value may have run a
            // script that freed the widget.
            const Variant name = entry.Node.attribute(QStringLiteral("Name"));
            states.push_back(SettingChange{settingName(*path), settingValue(baselineRoot, *path),
                                           now, name.isNull() ? QString() : name.toWideText()});
        });
    return states;
}

std::vector<SettingChange> UnboundSettingStates(const SheetContext& context,
                                                const IXMLNode& baselineRoot,
                                                const std::vector<SettingChange>& bound) {
    QSet<QString> boundSettings;
    for (const SettingChange& state : bound)
        boundSettings.insert(state.setting);
    std::vector<SettingChange> states;
    // Leaves out every setting that a bound state names, so no setting is reported twice; the
    // fourth field stays empty.
    for (SettingChange& change : CompareSettings(baselineRoot, deviceRootOf(context))) {
        if (!boundSettings.contains(change.setting))
            states.push_back(SettingChange{
                std::move(change.setting), std::move(change.before), std::move(change.after), {}});
    }
    return states;
}

void LoadStoredConfiguration(TXMLDocument& document, const QString& file) {
    // The size bound is checked before any parsing.
    const QByteArray bytes = readBoundedRegularFile(file, MaxStoredConfigurationBytes);
    try {
        document.loadFromBytes(bytes);
        document.setFileName(file);
    } catch (const Error& e) {
        throw Error(QStringLiteral("Soubor %1 nelze použít: %2").arg(file, e.message()));
    }
    // The root must hold a DEVICE child, or the file is refused with the file named in the
    // message.
    if (document.documentElement().childNodes().find(QLatin1String(DeviceElement)).isNull())
        throw Error(QStringLiteral("Soubor %1 nelze použít: chybí v něm prvek DEVICE.").arg(file));
}

namespace {

// A copy of the device document with the bound values written into it. The copy
// starts without the original declaration: its text is Unicode here, whatever
// encoding the device declared.
void CopyAsSetWouldWrite(const SheetContext& context, TXMLDocument& copy) {
    // Serializing the root element drops the declaration, and the text is parsed again from UTF-8.
    copy.loadFromBytes(context.XML_Device.documentElement().xml().toUtf8());
    WriteBoundValues(context, copy);
}

} // namespace

void SaveAsSetWouldWrite(const SheetContext& context, const QString& file) {
    TXMLDocument copy;
    CopyAsSetWouldWrite(context, copy);
    // Declares UTF-8, matching the Unicode text the copy holds.
    copy.setEncoding(QStringLiteral("UTF-8"));
    copy.saveToFile(file);
}

QByteArray DocumentAsSetWouldSend(const SheetContext& context) {
    TXMLDocument copy;
    CopyAsSetWouldWrite(context, copy);
    return UncheckedDocumentText(copy);
}

// Example: "COM1/MAP[2].reg": the last "/" is at 4 and the last "]" at 10, so the dot is searched
// from 11 and found there, giving "COM1/MAP[2]" and "reg". For "X.Y[1].a" the search starts after
// "]" and skips the dot inside the element name.
SettingPath SplitSettingName(const QString& setting) {
    // An element name that holds a "." ends in "]"; no attribute name holds "/" or "]".
    const qsizetype dot = setting.indexOf(
        u'.', std::max(setting.lastIndexOf(u'/'), setting.lastIndexOf(u']')) + 1);
    const QString element = setting.left(dot);
    // Refused: no dot or an empty element name (dot <= 0), an empty attribute name (dot last), and
    // an empty step such as "a//b.c".
    if (dot <= 0 || dot == setting.size() - 1 || element.split(u'/').contains(QString()))
        throw Error(QStringLiteral("Invalid setting %1 (NODE.attribute=VALUE)").arg(setting));
    return {element, setting.mid(dot + 1)};
}

// A plain step takes the first child of that name; "NAME[n]" takes the n-th element child of that
// name, counted from 1. A null root, a missing step or a malformed index yields a null node.
IXMLNode FindSettingElement(const IXMLNode& root, const QString& elementPath) {
    IXMLNode element = root;
    for (const QString& step : elementPath.split(u'/')) {
        if (element.isNull())
            break;
        const qsizetype bracket = step.indexOf(u'[');
        if (bracket < 0) {
            // The first of the name, as a binding finds it.
            element = element.childNodes().find(step);
            continue;
        }
        bool ok = false;
        // Example: "MAP[2]" has the bracket at 3 and size 6, so mid(4, 1) reads "2".
        const int wanted = step.mid(bracket + 1, step.size() - bracket - 2).toInt(&ok);
        // Rejects "[2]" (no name), "MAP[2" (no closing bracket), a non-number and any index below
        // 1.
        if (bracket == 0 || !step.endsWith(u']') || !ok || wanted < 1)
            return IXMLNode();
        const QString name = step.left(bracket);
        IXMLNode found;
        int seen = 0;
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling()) {
            if (child.nodeType() == XMLNodeType::Element && child.nodeName() == name &&
                ++seen == wanted) {
                found = child;
                break;
            }
        }
        element = found;
    }
    return element;
}
