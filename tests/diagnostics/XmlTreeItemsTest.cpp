/*
 * Checks how XML nodes become QTreeWidgetItem trees, both through XmlTreeItems directly and
 * through the TfDebug window. A small Doc model supplies each node's row (name, value) and its
 * child list through callbacks, so tree shape and order can be checked without parsing. Other
 * tests load real bytes through TXMLDocument and read the items off the window's device tree after
 * it is shown. They cover document order and nesting at the deepest depth a load accepts, and
 * teardown that uses no stack per level.
 */
#include "diagnostics/XmlTreeItems.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "diagnostics/TfDebug.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/xml/XmlTreeBuilder.h"

#include <QThread>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// A stand-in document: node n has the children listed for it.
struct Doc {
    // Indexed by node number; each entry lists that node's children in order, and node 0 is the
    // root that items() starts from.
    std::vector<std::vector<int>> children;
    std::vector<XmlTreeItems::Row> rows;

    // Both lambdas index the vectors by whatever node number build passes, so every child number
    // listed must have a row and a child list.
    std::unique_ptr<QTreeWidgetItem> items() const {
        return XmlTreeItems::build(
            0, [this](int n) { return rows[static_cast<std::size_t>(n)]; },
            [this](int n) { return children[static_cast<std::size_t>(n)]; });
    }
};

// A chain of nested elements, each the only child of the one before.
Doc chain(int depth) {
    Doc doc;
    for (int i = 0; i < depth; ++i) {
        // Every node but the last lists the next one as its only child; depth 3 gives children
        // {{1},{2},{}}.
        doc.children.push_back(i + 1 < depth ? std::vector<int>{i + 1} : std::vector<int>{});
        // The value column holds the node's own index, so each level can be told apart.
        doc.rows.push_back({QStringLiteral("E"), QString::number(i)});
    }
    return doc;
}

} // namespace

TEST(XmlTreeItems, NamesValuesAndDocumentOrder) {
    Doc doc;
    // Root 0 has children 1, 2 and 3, and node 1 has child 4; the expectations below check that
    // this order survives into the items.
    doc.children = {{1, 2, 3}, {4}, {}, {}, {}};
    doc.rows = {
        {"DEVICE", ""}, {"NET", ""}, {"type", "KF-100"}, {"#text", "abc"}, {"IP", "10.0.0.1"}};
    const std::unique_ptr<QTreeWidgetItem> top = doc.items();

    EXPECT_EQ(top->text(0), QStringLiteral("DEVICE"));
    ASSERT_EQ(top->childCount(), 3);
    EXPECT_EQ(top->child(0)->text(0), QStringLiteral("NET"));
    EXPECT_EQ(top->child(1)->text(1), QStringLiteral("KF-100"));
    EXPECT_EQ(top->child(2)->text(1), QStringLiteral("abc"));
    ASSERT_EQ(top->child(0)->childCount(), 1);
    EXPECT_EQ(top->child(0)->child(0)->text(1), QStringLiteral("10.0.0.1"));
}

// The deepest document a load admits; deeper chains are BuildingAndFreeingNeedNoStackPerLevel's.
TEST(XmlTreeItems, DeeplyNestedDocumentsFillReplaceAndFreeWithoutRecursion) {
    // Exactly the load limit, so the document is accepted and the tree reaches its full depth.
    constexpr int kDepth = MaxXmlDepth;
    TXMLDocument deep;
    deep.loadFromBytes(QByteArray("<a x=\"0\">").repeated(kDepth) +
                       QByteArray("</a>").repeated(kDepth));
    DiagnosticLog log;
    {
        TfDebug window(log);
        window.ShowDeviceXML(deep);
        window.ShowSheetXML(deep);
        window.catchUp();
        window.show();
        QTreeWidgetItem* item = window.VSTDeviceXML()->topLevelItem(0);
        ASSERT_NE(item, nullptr);
        int depth = 1;
        // The top element counts as depth 1 and each descent adds one; the innermost element has
        // only its attribute, so the loop stops there.
        while (item->childCount() == 2) { // the attribute, then the nested element
            EXPECT_EQ(item->child(0)->text(0), QStringLiteral("x"));
            item = item->child(1);
            ++depth;
        }
        EXPECT_EQ(depth, kDepth);

        window.ShowDeviceXML(deep); // replaces the deep tree
        window.catchUp();
        EXPECT_EQ(window.VSTDeviceXML()->topLevelItemCount(), 1);
        // A null document clears the tree at once, with no catchUp needed.
        window.ShowDeviceXML(nullptr);
        EXPECT_EQ(window.VSTDeviceXML()->topLevelItemCount(), 0);
    } // the window goes with a deep sheet tree still in it
}

TEST(XmlTreeItems, BuildingAndFreeingNeedNoStackPerLevel) {
    // On a small stack a recursion over a hundred thousand levels cannot succeed.
    bool done = false;
    std::unique_ptr<QThread> thread(QThread::create([&done] {
        XmlTreeItems::release(chain(100000).items());
        done = true;
    }));
    // At 256 KiB of stack and 100000 levels, even a few bytes per level would overflow.
    thread->setStackSize(256 * 1024);
    thread->start();
    // The two-minute deadline bounds a hang, and done is read only after the thread has finished.
    ASSERT_TRUE(thread->wait(QDeadlineTimer(120000)));
    EXPECT_TRUE(done);
}

TEST(XmlDocumentTree, ElementsWithTheirAttributesThenTheirContent) {
    TXMLDocument document;
    // The declared windows-1250 encoding decides how byte \xC8 is read, and the NAME text is
    // expected to come out as Čerpadlo.
    document.loadFromBytes(QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\r\n"
                                      "<DEVICE type=\"KF-100\" version=\"1.2\">\r\n"
                                      "  <NET IP=\"10.0.0.1\"/>\r\n"
                                      "  <NAME>\xC8"
                                      "erpadlo</NAME>\r\n"
                                      "</DEVICE>\r\n"));
    DiagnosticLog log;
    TfDebug window(log);
    window.ShowDeviceXML(document);
    // The items are made once the tree is shown.
    EXPECT_EQ(window.VSTDeviceXML()->topLevelItemCount(), 0);
    window.showAndRaise();
    // Making the page holding the tree current is what triggers filling it.
    window.PageControl1()->setCurrentWidget(window.VSTDeviceXML()->parentWidget());

    ASSERT_EQ(window.VSTDeviceXML()->topLevelItemCount(), 1);
    const QTreeWidgetItem* device = window.VSTDeviceXML()->topLevelItem(0);
    EXPECT_EQ(device->text(0), QStringLiteral("DEVICE"));
    QStringList rows;
    for (int i = 0; i < device->childCount(); ++i)
        rows << device->child(i)->text(0) + u'=' + device->child(i)->text(1);
    // Each element's attributes come first in source order, then its child elements.
    EXPECT_EQ(rows, (QStringList{"type=KF-100", "version=1.2", "NET=", "NAME="}));
    EXPECT_EQ(device->child(2)->child(0)->text(1), QStringLiteral("10.0.0.1"));
    EXPECT_EQ(device->child(3)->child(0)->text(0), QStringLiteral("#text"));
    EXPECT_EQ(device->child(3)->child(0)->text(1), QString::fromUtf8("Čerpadlo"));

    window.ShowDeviceXML(TXMLDocument()); // an inactive document empties the tree
    EXPECT_EQ(window.VSTDeviceXML()->topLevelItemCount(), 0);
}
