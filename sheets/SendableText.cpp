/*
 * Refuses to send a document or value that holds a character the code page has no byte for. It
 * raises an Error that names the place and the character, with secret settings marked.
 * RequireSendableValue checks one setting's value. RequireSendableDocument runs DocumentCheck over
 * a whole tree. DocumentCheck keeps an explicit stack of Entry records; each record stores its
 * parent index and step, so paths and the matching element of the device's received tree are
 * worked out only when needed. An attribute value, or an element's joined text, passes only when
 * the device sent the same text in the same place. Names, CDATA sections, comments and processing
 * instructions that hold such a character always raise.
 */
#include "sheets/SendableText.h"

#include "platform/CodePageText.h"
#include "platform/Error.h"
#include "platform/QuotedText.h"
#include "platform/xml/IXMLNode.h"
#include "platform/xml/SecretSettings.h"
#include "sheets/SettingChanges.h"

#include <QHash>
#include <QStringList>
#include <utility>
#include <vector>

namespace {

// Starts with a space because it is appended directly after the refusal text.
const QString NothingSent = QStringLiteral(" Nic nebylo odesláno.");

Error unsendable(const QString& place, char32_t character, bool secret) {
    return Error(CodePageText::refusal(place, character, secret) + NothingSent);
}

void requireName(const QString& place, const QString& name) {
    // firstWithoutByte is empty when every character has a byte; otherwise it gives the first
    // character without one.
    if (const auto character = CodePageText::firstWithoutByte(name))
        throw unsendable(place + u' ' + QuotedText::shown(name), *character, false);
}

// The text of an element's own text children, joined: what an element's text is,
// however the parser happened to split it.
QString ownText(const IXMLNode& element) {
    QString text;
    // A null element gives empty text, so an element the device lacks compares as "".
    if (element.isNull())
        return text;
    for (IXMLNode child = element.childNodes().first(); !child.isNull();
         child = child.nextSibling())
        if (child.nodeType() == XMLNodeType::Text)
            text += child.nodeValue();
    return text;
}

// Walks the document without recursion (a configuration may nest deeper than the stack
// goes). The element of the device's configuration in the same place is looked up only
// for a text that needs it: most documents have none.
class DocumentCheck {
public:
    DocumentCheck(const IXMLNode& receivedRoot, const SecretSettings& secrets)
        : receivedRoot_(receivedRoot), secrets_(secrets) {}

    void run(const IXMLNode& root) {
        // The root's received node is filled from the start, so every receivedOf chain stops at
        // the root at the latest.
        entries_.push_back({root, NoParent, root.nodeName(), receivedRoot_, {}});
        std::vector<std::size_t> todo{0};
        while (!todo.empty()) {
            const std::size_t index = todo.back();
            todo.pop_back();
            checkElement(index);
            // Entries are kept by index, because push_back may reallocate entries_ and invalidate
            // references.
            const std::size_t first = entries_.size();
            for (auto& [step, child] : ElementSteps(entries_[index].element))
                entries_.push_back({std::move(child), index, std::move(step), {}, {}});
            // Children are pushed in reverse, so the first child is checked first.
            for (std::size_t i = entries_.size(); i > first; --i)
                todo.push_back(i - 1);
        }
    }

private:
    // Marks the root, the only entry without a parent.
    static constexpr std::size_t NoParent = std::size_t(-1);
    struct Entry {
        IXMLNode element;
        std::size_t parent;
        QString step;
        std::optional<IXMLNode> received;
        // Both stay empty until a check needs them, so documents that need no comparison never
        // touch the received tree.
        std::optional<QHash<QString, IXMLNode>> receivedChildren;
    };

    // As settings name the element: the path of steps below the root; the root by its name.
    QString pathOf(std::size_t index) const {
        // Example: under root CONFIG, a child with step NET holding a child with step IP gives
        // "NET/IP"; the root alone gives "CONFIG".
        if (entries_[index].parent == NoParent)
            return entries_[index].step;
        QStringList steps;
        for (; entries_[index].parent != NoParent; index = entries_[index].parent)
            steps.prepend(entries_[index].step);
        return steps.join(u'/');
    }

    // Looked up from the nearest ancestor that has it, downwards, without recursion.
    IXMLNode receivedOf(std::size_t index) {
        std::vector<std::size_t> chain;
        // Climbs to the nearest entry whose received node is already known, collecting those still
        // unknown.
        for (std::size_t at = index; !entries_[at].received; at = entries_[at].parent)
            chain.push_back(at);
        for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
            // QHash::value yields a null node for a step the device did not send, and that null is
            // cached like any other result.
            const IXMLNode found = receivedChildrenOf(entries_[*at].parent).value(entries_[*at].step);
            entries_[*at].received = found;
        }
        return *entries_[index].received;
    }

    const QHash<QString, IXMLNode>& receivedChildrenOf(std::size_t index) {
        // The child map is built once per entry and then shared by all of its children's lookups.
        if (!entries_[index].receivedChildren) {
            QHash<QString, IXMLNode> children;
            for (auto& [step, child] : ElementSteps(receivedOf(index)))
                children.insert(step, std::move(child));
            entries_[index].receivedChildren = std::move(children);
        }
        return *entries_[index].receivedChildren;
    }

    void checkElement(std::size_t index) {
        const IXMLNode element = entries_[index].element;
        requireName(QStringLiteral("Název prvku"), element.nodeName());
        const IXMLNodeList attributes = element.attributeNodes();
        for (int i = 0; i < attributes.count(); ++i) {
            const IXMLNode attribute = attributes.item(i);
            // Example: attribute "addr" on element NET/IP is named "NET/IP.addr"; on the root
            // CONFIG it is "CONFIG.addr".
            const QString setting = pathOf(index) + u'.' + attribute.nodeName();
            requireName(QStringLiteral("Název atributu"), setting);
            // A value that fits the code page needs no comparison with the device.
            if (!CodePageText::firstWithoutByte(attribute.nodeValue()))
                continue;
            const Variant sent = receivedOf(index).isNull()
                                     ? Variant()
                                     : receivedOf(index).attribute(attribute.nodeName());
            // Any difference from what the device sent goes to RequireSendableValue, which raises
            // because the value holds such a character.
            if (sent.isNull() || sent.toWideText() != attribute.nodeValue())
                RequireSendableValue(setting, attribute.nodeValue(), secrets_);
        }
        // The text children are compared once, as one joined text. The first one holding such a
        // character triggers the comparison, and a match clears the rest.
        bool textChecked = false;
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling()) {
            const auto character = CodePageText::firstWithoutByte(child.nodeValue());
            if (!character)
                continue;
            const QString where = QStringLiteral(" prvku %1").arg(QuotedText::shown(pathOf(index)));
            // Secrecy here depends only on the element's name.
            const bool secret = secrets_.isSecretName(element.nodeName());
            switch (child.nodeType()) {
            case XMLNodeType::Text:
                if (std::exchange(textChecked, true) || ownText(element) == ownText(receivedOf(index)))
                    continue;
                throw unsendable(QStringLiteral("Text") + where, *character, secret);
            case XMLNodeType::CData:
                throw unsendable(QStringLiteral("Sekce CDATA") + where, *character, secret);
            case XMLNodeType::Comment:
                // Comments and instructions are never treated as secret.
                throw unsendable(QStringLiteral("Komentář") + where, *character, false);
            case XMLNodeType::ProcessingInstruction:
                throw unsendable(QStringLiteral("Instrukce") + where, *character, false);
            // Other node kinds are not checked here.
            default:
                continue;
            }
        }
        // Instruction names are checked only after all child values, so a value refusal anywhere
        // in the element comes before a name refusal.
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling())
            if (child.nodeType() == XMLNodeType::ProcessingInstruction)
                requireName(QStringLiteral("Název instrukce"), child.nodeName());
    }

    IXMLNode receivedRoot_;
    const SecretSettings& secrets_;
    std::vector<Entry> entries_;
};

} // namespace

void RequireSendableValue(const QString& setting, const QString& value,
                          const SecretSettings& secrets) {
    const auto character = CodePageText::firstWithoutByte(value);
    if (!character)
        return;
    // Whether the value is secret, and how it is shown, both come from the setting name through
    // secrets.
    const bool secret = secrets.isSecretSetting(setting);
    throw unsendable(QStringLiteral("Nastavení %1: hodnota %2")
                         .arg(QuotedText::shown(setting),
                              QuotedText::quoted(secrets.shown(setting, value))),
                     *character, secret);
}

void RequireSendableDocument(const IXMLNode& root, const IXMLNode& receivedRoot,
                             const SecretSettings& secrets) {
    // A null root checks nothing and raises nothing.
    if (!root.isNull())
        DocumentCheck(receivedRoot, secrets).run(root);
}
