/*
 * Tests that the XML loader refuses entity expansion bombs, undefined external entities, over-deep
 * nesting, oversized documents, tags with too many attributes and truncated input, while ordinary
 * entity use and large single values still load. Trees built in code may go deeper than the load
 * limit, and writing, walking and freeing them must still work.
 */
#include "XmlTestSupport.h"
#include "platform/xml/XmlTreeBuilder.h"

#include <gtest/gtest.h>

namespace {

// Each level holds ten references to the one below, so e9 expands to 3 × 10^9 characters: e0 is 3,
// e1 is 30, and so on.
QByteArray entityBomb() {
    QByteArray dtd = "<!DOCTYPE bomb [<!ENTITY e0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        dtd += "<!ENTITY e" + QByteArray::number(level) + " \"";
        for (int i = 0; i < 10; ++i)
            dtd += "&e" + QByteArray::number(level - 1) + ";";
        dtd += "\">";
    }
    return dtd + "]>";
}

// nested(3) gives "<a><a><a>x</a></a></a>": depth elements around one text node.
QByteArray nested(int depth) {
    return QByteArray("<a>").repeated(depth) + "x" + QByteArray("</a>").repeated(depth);
}

} // namespace

TEST(XmlHostileInput, EntityExpansionBombsFail) {
    EXPECT_FALSE(loadError(entityBomb() + "<bomb>&e9;</bomb>").isEmpty());
    EXPECT_FALSE(loadError(entityBomb() + "<bomb a='&e9;'/>").isEmpty());

    // Many references to one mid-sized entity: each alone is harmless.
    const QByteArray wide = "<!DOCTYPE w [<!ENTITY e \"" + QByteArray(3000, 'x') + "\">]>";
    // 20000 references of 3000 characters each come to 60 million characters, in text and in an
    // attribute alike.
    EXPECT_FALSE(loadError(wide + "<w>" + QByteArray("&e;").repeated(20000) + "</w>").isEmpty());
    EXPECT_FALSE(loadError(wide + "<w a='" + QByteArray("&e;").repeated(20000) + "'/>").isEmpty());

    // Default attribute values copied into every element.
    const QByteArray defaults =
        "<!DOCTYPE w [<!ATTLIST i v CDATA \"" + QByteArray(3000, 'x') + "\">]>";
    // Each of 20000 elements gets the 3000-character default, again 60 million characters in all.
    EXPECT_FALSE(
        loadError(defaults + "<w>" + QByteArray("<i/>").repeated(20000) + "</w>").isEmpty());
}

TEST(XmlHostileInput, ExternalEntitiesAreNotRead) {
    EXPECT_TRUE(loadError("<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/hostname'>]><a>1&x;2</a>")
                    .startsWith(QStringLiteral("External entity 'x' cannot be read.")));
    // The external subset is not read, so x stays undefined and the load fails.
    EXPECT_FALSE(loadError("<!DOCTYPE a SYSTEM 'a.dtd'><a>&x;</a>").isEmpty());
}

TEST(XmlHostileInput, ModestEntityUseStillLoads) {
    const IXMLNode root = rootOf("<!DOCTYPE r [<!ENTITY firm \"Konvertory s.r.o.\">]>"
                                 "<r a='&firm;'>&firm; &amp; &firm;</r>");
    // The entity expands inside an attribute value as well as in text, and &amp; becomes a single
    // '&'.
    EXPECT_EQ(root.attribute("a").wideTextValue(), QStringLiteral("Konvertory s.r.o."));
    EXPECT_EQ(root.text(), QStringLiteral("Konvertory s.r.o. & Konvertory s.r.o."));
}

// Documents nest as deep as the limit and no deeper; a refusal names the limit and
// the line, however deep the document goes.
TEST(XmlHostileInput, NestingBeyondTheLimitIsRefusedAtLoad) {
    const QByteArray deepest = nested(MaxXmlDepth);
    // At exactly the limit, the document loads and writes back byte for byte.
    EXPECT_EQ(rootOf(deepest).xml().toUtf8(), deepest);
    const QString refusal =
        QStringLiteral("Prvky dokumentu jsou vnořeny příliš hluboko (více než %1 úrovní).\r\nLine: 2")
            .arg(MaxXmlDepth);
    // Both one past the limit and far past it give the same message, naming the same line.
    for (const int depth : {MaxXmlDepth + 1, 100000}) {
        const QString message = loadError("<?xml version='1.0'?>\n" + nested(depth));
        EXPECT_TRUE(message.startsWith(refusal)) << depth << message.toStdString();
    }
    // A run of unclosed tags with no end must still come back as an error.
    EXPECT_FALSE(loadError(QByteArray("<a>").repeated(100000)).isEmpty());
}

// A tree the program builds itself may go deeper than any it loads: writing,
// walking and freeing it never recurse.
TEST(XmlHostileInput, DeepTreeWritesWalksAndFrees) {
    constexpr int depth = 100000;
    TXMLDocument document;
    document.loadFromBytes("<a>x</a>");
    IXMLNode root = document.documentElement();
    IXMLNode node = root;
    for (int level = 1; level < depth; ++level)
        node = node.childNodes().findOrCreate(QStringLiteral("a"));
    // The loop added depth - 1 children under the root, so depth elements are written.
    EXPECT_EQ(root.xml().count(QStringLiteral("<a")), depth);

    int deepest = 0;
    int visited = 0;
    walkXMLTree(root, [&](const IXMLNode&, int level) {
        deepest = std::max(deepest, level);
        ++visited;
    });
    // The root is level 0, so the deepest of depth elements is at depth - 1.
    EXPECT_EQ(deepest, depth - 1);
    // The visits are the depth elements plus the root's text node "x".
    EXPECT_EQ(visited, depth + 1);

    // Freeing the tree must not recurse either: first the document, then the last holders.
    document.setActive(false);
    node = IXMLNode();
    root = IXMLNode();
}

TEST(XmlHostileInput, DocumentBeyondTheSizeLimitIsRefused) {
    // The markup around the value adds 9 bytes, so the document is 9 bytes over MaxXmlBytes.
    const QByteArray large = "<a v='" + QByteArray(MaxXmlBytes, 'v') + "'/>";
    EXPECT_EQ(loadError(large),
              QStringLiteral("Dokument je příliš velký (více než %1 bajtů).").arg(MaxXmlBytes));
}

TEST(XmlHostileInput, HugeAttributeValueLoads) {
    // 8 << 20 is 8,388,608 bytes; for this test and the one above to pass, MaxXmlBytes must exceed
    // that plus the markup.
    const QByteArray value(8 << 20, 'v');
    EXPECT_EQ(rootOf("<a v='" + value + "'/>").attribute("v").wideTextValue().size(), value.size());
}

TEST(XmlHostileInput, TagWithThousandsOfAttributesFails) {
    QByteArray tag = "<a";
    for (int i = 0; i < 5000; ++i)
        tag += " a" + QByteArray::number(i) + "='1'";
    const QString message = loadError(tag + "/>");
    EXPECT_TRUE(message.startsWith(QStringLiteral("Too many attributes"))) << message.toStdString();
}

TEST(XmlHostileInput, EveryTruncationFailsCleanly) {
    const QByteArray source = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                              "<!DOCTYPE r [<!ENTITY e \"x\">]>\r\n"
                              "<r a='1&amp;&e;'><!--c--><![CDATA[d]]><?p q?>\xE8&#38;</r>\r\n";
    // complete points just past "</r>", so the trailing "\r\n" is not needed for a load to
    // succeed.
    const qsizetype complete = source.indexOf("</r>") + 4;
    // Every shorter prefix must fail, from the empty input up to one byte short of "</r>".
    for (qsizetype length = 0; length < complete; ++length)
        EXPECT_FALSE(loadError(source.first(length)).isEmpty()) << length;
    EXPECT_TRUE(loadError(source).isEmpty());
}
