/*
 * Serialises an XmlNodeData tree back to XML text. appendXml walks the tree with an explicit stack
 * instead of recursion: it writes an element's start tag when the element is entered, writes
 * leaves directly, and writes the end tag once all children are done. The document node adds only
 * its children. Text and attribute values go through appendEscaped; names, CDATA, comments and
 * instruction data are copied as they are. DeviceXml is the entry point that writes with code-page
 * references.
 */
#include "platform/xml/XmlWriter.h"

#include "platform/Win1250.h"
#include "platform/xml/DeviceXml.h"
#include "platform/xml/IXMLNode.h"
#include "platform/xml/XmlNodeData.h"

#include <utility>
#include <vector>

namespace {

// "&#x0416;", "&#x1F600;": as a device writes a character its code page lacks.
void appendCharacterReference(QString& out, char32_t character) {
    out.append(u"&#x");
    // Upper-case hex padded to at least four digits: U+0416 gives "&#x0416;", while U+1F600 keeps
    // its five digits, "&#x1F600;".
    out.append(QString::number(character, 16).toUpper().rightJustified(4, u'0'));
    out.append(u';');
}

// Whether the character at `i` has no byte in the code page; `length` is set to the
// number of code units it takes.
bool withoutByte(const QString& text, qsizetype i, char32_t& character, qsizetype& length) {
    const QChar ch = text[i];
    length = 1;
    character = ch.unicode();
    unsigned char byte = 0;
    // A valid surrogate pair stands for a character above U+FFFF, which a single-byte code page
    // cannot hold, so it always takes a reference and both code units are consumed.
    if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        character = QChar::surrogateToUcs4(ch, text[i + 1]);
        length = 2;
        return true;
    }
    // Any other code unit is looked up on its own in the Windows-1250 table; the byte found is not
    // used, only whether one exists.
    return !Win1250::fromUnicode(ch.unicode(), byte);
}

void appendEscaped(QString& out, const QString& text, XmlCharacters characters) {
    // Unchanged characters are not appended one by one: plainFrom marks where the current
    // unchanged run began, and that run is copied in one slice before each reference and once at
    // the end.
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i].unicode();
        // Only characters from U+0080 up are looked up in the code page; ASCII goes straight to
        // the markup check below.
        if (characters == XmlCharacters::CodePageReferences && ch >= 0x80) {
            char32_t character = 0;
            qsizetype length = 1;
            if (withoutByte(text, i, character, length)) {
                out.append(QStringView(text).sliced(plainFrom, i - plainFrom));
                appendCharacterReference(out, character);
                // Skips the low surrogate of a pair so the loop does not examine it again.
                i += length - 1;
                plainFrom = i + 1;
                continue;
            }
        }
        const char* reference = nullptr;
        switch (ch) {
        case u'<':
            reference = "&#60;";
            break;
        case u'>':
            reference = "&#62;";
            break;
        case u'&':
            reference = "&#38;";
            break;
        case u'\'':
            reference = "&#39;";
            break;
        case u'"':
            reference = "&#34;";
            break;
        case u'\r':
            // Read back, a bare one would become a line feed; on the wire it
            // would end the message to the device.
            reference = "&#13;";
            break;
        // Any other character stays in the plain run and is copied later with it.
        default:
            continue;
        }
        out.append(QStringView(text).sliced(plainFrom, i - plainFrom));
        out.append(QLatin1StringView(reference));
        plainFrom = i + 1;
    }
    out.append(QStringView(text).sliced(plainFrom));
}

void appendAttribute(QString& out, const XmlNodeData* attribute, XmlCharacters characters) {
    out.append(QStringView(attribute->name));
    out.append(u"=\"");
    appendEscaped(out, attribute->value, characters);
    out.append(u'"');
}

void appendStartTag(QString& out, const XmlNodeData* element, XmlCharacters characters) {
    out.append(u'<');
    out.append(QStringView(element->name));
    for (const XmlNodeData* attribute : element->attributes()) {
        out.append(u' ');
        appendAttribute(out, attribute, characters);
    }
    out.append(u'>');
}

void appendEndTag(QString& out, const XmlNodeData* element) {
    out.append(u"</");
    out.append(QStringView(element->name));
    out.append(u'>');
}

// Everything except elements and the document node, which have children.
void appendLeaf(QString& out, const XmlNodeData* node, XmlCharacters characters) {
    // Names, CDATA, comment and instruction text are written without escaping; only attribute
    // values and text pass through appendEscaped.
    switch (node->type) {
    case XMLNodeType::Attribute:
        appendAttribute(out, node, characters);
        break;
    case XMLNodeType::Text:
        appendEscaped(out, node->value, characters);
        break;
    case XMLNodeType::CData:
        out.append(u"<![CDATA[");
        out.append(QStringView(node->value));
        out.append(u"]]>");
        break;
    case XMLNodeType::Comment:
        out.append(u"<!--");
        out.append(QStringView(node->value));
        out.append(u"-->");
        break;
    case XMLNodeType::ProcessingInstruction:
        out.append(u"<?");
        out.append(QStringView(node->name));
        // Without data no blank: the parser takes "<?a$b?>" as one target but
        // refuses "<?a$b ?>".
        if (!node->value.isEmpty()) {
            out.append(u' ');
            out.append(QStringView(node->value));
        }
        out.append(u"?>");
        break;
    case XMLNodeType::Element:
    case XMLNodeType::Document:
        break;
    }
}

bool hasChildren(const XmlNodeData* node) {
    return node->type == XMLNodeType::Element || node->type == XMLNodeType::Document;
}

void openTag(QString& out, const XmlNodeData* node, XmlCharacters characters) {
    if (node->type == XMLNodeType::Element)
        appendStartTag(out, node, characters);
}

void closeTag(QString& out, const XmlNodeData* node) {
    if (node->type == XMLNodeType::Element)
        appendEndTag(out, node);
}

} // namespace

// A leaf is written whole. Otherwise each loop turn writes one child, or closes the deepest open
// node once its children run out.
void appendXml(QString& out, const XmlNodeData* node, XmlCharacters characters) {
    if (!hasChildren(node)) {
        appendLeaf(out, node, characters);
        return;
    }
    // Each entry is an open element or document node and its next child to write.
    std::vector<std::pair<const XmlNodeData*, std::size_t>> openNodes{{node, 0}};
    openTag(out, node, characters);
    while (!openNodes.empty()) {
        // parent and next refer into the vector's last entry; next is advanced before any push,
        // because emplace_back may reallocate and leave both references dangling.
        auto& [parent, next] = openNodes.back();
        if (next == parent->children().size()) {
            closeTag(out, parent);
            openNodes.pop_back();
            continue;
        }
        const XmlNodeData* child = parent->children()[next++];
        if (hasChildren(child)) {
            openTag(out, child, characters);
            openNodes.emplace_back(child, 0);
        } else {
            appendLeaf(out, child, characters);
        }
    }
}

QString DeviceXml(const IXMLNode& node) {
    QString out;
    // A null node gives an empty string. Device text replaces each character missing from
    // Windows-1250 with a character reference.
    if (!node.isNull())
        appendXml(out, XmlNodeAccess::data(node), XmlCharacters::CodePageReferences);
    return out;
}
