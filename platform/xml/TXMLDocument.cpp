/*
 * Holds one parsed XML tree and its declaration. The document is active exactly while
 * documentNode_ is non-null, so resetting it in close is what deactivates. A file load runs
 * loadFromFile, setActive, readFile, then load. loadedFromFile_ records that source, so
 * setFileName closes only documents read from a file. Each accessor of the tree calls
 * requireActive first. saveToFile builds the declaration again and writes the top-level nodes in
 * order.
 */
#include "platform/xml/TXMLDocument.h"

#include "platform/Error.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/WholeFile.h"
#include "platform/xml/XmlNodeData.h"
#include "platform/xml/XmlTreeBuilder.h"
#include "platform/xml/XmlWriter.h"

namespace {

// Sheets the program finds in its folders, which packages may install as links: a
// FIFO or a device among them must not hold the program, nor a file without end.
QByteArray readFile(const QString& fileName) {
    // 64 MiB, that is 67,108,864 bytes, at most.
    constexpr qint64 MaxDocumentBytes = 64 * 1024 * 1024;
    return readBoundedRegularFile(fileName, MaxDocumentBytes, Links::Follow);
}

QString quoted(const QString& value) {
    return u'"' + value + u'"';
}

// A byte-order mark FF FE, then each UTF-16 code unit low byte first: "Č" (U+010C) becomes 0C 01.
// A surrogate pair goes out as its two units.
QByteArray utf16LittleEndianWithMark(const QString& text) {
    QByteArray bytes;
    bytes.reserve(2 + 2 * text.size());
    bytes.append("\xFF\xFE", 2);
    for (QChar ch : text) {
        bytes.append(char(ch.unicode() & 0xFF));
        bytes.append(char(ch.unicode() >> 8));
    }
    return bytes;
}

} // namespace

void TXMLDocument::loadFromFile(const QString& fileName) {
    // Closing first makes setActive see an inactive document, so it loads again instead of
    // returning early. If the load throws, the document stays closed.
    close();
    fileName_ = fileName;
    setActive(true);
}

void TXMLDocument::loadFromBytes(const QByteArray& bytes) {
    close();
    load(bytes);
    // Cleared after the load, so a later setFileName keeps this document open.
    loadedFromFile_ = false;
}

void TXMLDocument::setActive(bool active) {
    // setActive(true) on an active document does not read the file again.
    if (active == this->active())
        return;
    if (!active) {
        close();
        return;
    }
    // A name of blanks only counts as blank.
    if (fileName_.trimmed().isEmpty())
        throw Error(QStringLiteral("FileName cannot be blank"));
    load(readFile(fileName_));
    // Set only once load has returned, so a throwing read or parse leaves it false.
    loadedFromFile_ = true;
}

void TXMLDocument::setFileName(const QString& fileName) {
    if (active() && loadedFromFile_)
        close();
    fileName_ = fileName;
}

void TXMLDocument::close() {
    documentNode_ = IXMLNode();
    declaration_ = XmlDeclaration();
    loadedFromFile_ = false;
}

void TXMLDocument::load(const QByteArray& bytes) {
    // The members are assigned only after loadXmlTree returns, so a parse error changes nothing.
    XmlTree tree = loadXmlTree(bytes);
    documentNode_ = std::move(tree.documentNode);
    declaration_ = std::move(tree.declaration);
}

void TXMLDocument::requireActive() const {
    if (!active())
        throw Error(QStringLiteral("No active document"));
}

bool TXMLDocument::isEmpty() const {
    // The active check comes first, so children() is never reached through a null node.
    return !active() || XmlNodeAccess::data(documentNode_)->children().empty();
}

IXMLNode TXMLDocument::documentNode() const {
    requireActive();
    return documentNode_;
}

IXMLNode TXMLDocument::documentElement() const {
    requireActive();
    const auto& topLevel = XmlNodeAccess::data(documentNode_)->children();
    // Scanning from the back makes the last top-level element win; comments or instructions after
    // it are skipped.
    for (auto node = topLevel.rbegin(); node != topLevel.rend(); ++node) {
        if ((*node)->type == XMLNodeType::Element)
            return XmlNodeAccess::wrap(*node);
    }
    return IXMLNode();
}

QString TXMLDocument::version() const {
    return declaration_.version;
}

QString TXMLDocument::encoding() const {
    return declaration_.encoding;
}

QString TXMLDocument::standalone() const {
    return declaration_.standalone;
}

void TXMLDocument::setEncoding(const QString& encoding) {
    requireActive();
    declaration_.encoding = encoding;
}

void TXMLDocument::saveToFile(const QString& fileName) const {
    requireActive();
    // The comparison is exact: "utf-8" or "windows-1250" take the UTF-16 branch and are declared
    // "UTF-16".
    const bool utf8 = declaration_.encoding.isEmpty() || declaration_.encoding == u"UTF-8";
    // An empty encoding stays empty, so the declaration then carries no encoding attribute.
    const QString encoding = utf8 ? declaration_.encoding : QStringLiteral("UTF-16");

    QString text =
        QStringLiteral("<?xml version=") +
        quoted(declaration_.version.isEmpty() ? QStringLiteral("1.0") : declaration_.version);
    if (!encoding.isEmpty())
        text += QStringLiteral(" encoding=") + quoted(encoding);
    if (!declaration_.standalone.isEmpty())
        text += QStringLiteral(" standalone=") + quoted(declaration_.standalone);
    text += QStringLiteral("?>\n");
    for (const XmlNodeData* node : XmlNodeAccess::data(documentNode_)->children()) {
        appendXml(text, node);
        text += u'\n';
    }

    // Only the UTF-8 branch turns LF into CR LF, including line ends inside node text; UTF-16
    // output keeps LF.
    const QByteArray bytes = utf8 ? text.replace(u'\n', QStringLiteral("\r\n")).toUtf8()
                                  : utf16LittleEndianWithMark(text);
    WholeFile::write(fileName, bytes);
}
