#include "sheets/ApplySettings.h"

#include "SheetTestRig.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/Reflection.h"
#include "platform/xml/SecretSettings.h"
#include "platform/xml/TXMLDocument.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/SpinEdit.h"
#include "sheets/SetSetting.h"
#include "sheets/SheetClasses.h"

#include <functional>
#include <map>

namespace {

const QByteArray Device = "<XML><DEVICE type=\"D\" version=\"1\"/><!-- nastaveni -->"
                          "<NET ip=\"10.0.0.1\" port=\"80\" dhcp=\"0\" x=\"ř\"/>"
                          "<COM baud=\"9600\" parity=\"N\"/></XML>";

const QByteArray Form =
    R"(<Form Name="F">)"
    R"(<Edit Name="eIP" XMLpath="Text:NET.ip"/>)"
    R"(<SpinEdit Name="sePort" MaxValue="65535" MinValue="1" XMLpath="Value:NET.port"/>)"
    R"(<ComboBox Name="cBaud" XMLpath="ItemIndex:COM.baud">)"
    R"(<ITEM caption="9600 Bd" value="9600"/><ITEM caption="19200 Bd" value="19200"/>)"
    R"(</ComboBox>)"
    R"(<ComboBox Name="cParity" XMLpath="ItemIndex:COM.parity">)"
    R"(<ITEM caption="Suda" value="E"/></ComboBox>)"
    R"(<Edit Name="eMissing" XMLpath="Text:NET.gateway"/>)"
    R"(<Edit Name="eNew" XMLpath="Text:SNMP.community"/>)"
    R"(<Edit Name="eBroken" XMLpath="Te.xt:NET.ip"/>)"
    R"(</Form>)";

} // namespace

// The write side of "Set"; sending the document and the device's answer are the
// session's (tests/app/SetRoadTest.cpp).
class ApplyTest : public SheetTest {
protected:
    ApplyTest() {
        loadDevice(Device);
        build(Form);
    }

    void change() {
        find<TEdit>("eIP")->SetText("10.0.0.2");
        find<TSpinEdit>("sePort")->SetValue(8080);
        find<TComboBox>("cBaud")->SetItemIndex(1);
        find<TEdit>("eMissing")->SetText("10.0.0.254");
        find<TEdit>("eNew")->SetText("public");
    }
    QString deviceText() const { return device.documentElement().xml(); }
    // The configuration as the device sent it.
    IXMLNode received() {
        receivedDocument_.loadFromBytes(Device);
        return receivedDocument_.documentElement();
    }

private:
    TXMLDocument receivedDocument_;
};

TEST_F(ApplyTest, BoundEnabledValuesAreWrittenAndTheRestIsSkipped) {
    // The binding to a missing node added an empty element while building.
    const QString built = deviceText();
    EXPECT_TRUE(built.endsWith("<SNMP></SNMP></XML>"));
    change();
    WriteBoundValues(context);
    // What goes on the wire: the document in the code page.
    const QByteArray sent = DocumentText(device, received(), SecretSettings::listed());
    EXPECT_EQ(sent, Win1250::fromWide(deviceText()));
    EXPECT_TRUE(sent.contains("x=\"\xF8\""));
    // The unselected parity combo box, the missing attribute, the new element
    // and the broken binding are left as they were.
    EXPECT_EQ(deviceText(), QStringLiteral("<XML><DEVICE type=\"D\" version=\"1\"></DEVICE><!-- "
                                           "nastaveni --><NET ip=\"10.0.0.2\" port=\"8080\" "
                                           "dhcp=\"0\" x=\"ř\"></NET><COM baud=\"19200\" "
                                           "parity=\"N\"></COM><SNMP></SNMP></XML>"));
}

TEST_F(ApplyTest, ADisabledWidgetIsNotWrittenUntilItIsEnabled) {
    auto* edit = find<TEdit>("eIP");
    edit->SetText("10.9.9.9");
    edit->SetEnabled(false);
    WriteBoundValues(context);
    EXPECT_TRUE(deviceText().contains("ip=\"10.0.0.1\""));
    edit->SetEnabled(true);
    WriteBoundValues(context);
    EXPECT_TRUE(deviceText().contains("ip=\"10.9.9.9\""));
}

// What the operator could not type into a widget, a setting given from outside (--set,
// the settings editor) does not give it either. Walks every sheet class: one that
// publishes MaxLength or ReadOnly needs a row below, so a class that gains either is
// tested as soon as it has it.
TEST_F(SheetTest, ASettingGivenFromOutsideKeepsTheTypingRules) {
    RegisterSheetClasses();
    // The classes RegisterSheetClasses registers (SheetVocabularyTest holds the list
    // to the guide's), and for those with a typing rule, the property a binding gives.
    const char* const sheetClasses[] = {"Form",     "Button",   "Label",       "Bevel",
                                        "Edit",     "SpinEdit", "ComboBox",    "GroupBox",
                                        "PageControl", "TabSheet", "MenuItem"};
    const std::map<QByteArray, QByteArray> boundProperty{
        {"Edit", "Text"}, {"SpinEdit", "Value"}, {"ComboBox", "Text"}};
    QByteArray attributes;
    for (int i = 0; i < 40; ++i)
        attributes += " a" + QByteArray::number(i) + "=\"123\"";
    loadDevice("<XML><DEVICE type=\"D\" version=\"1\"/><N" + attributes + "/></XML>");
    int attribute = 0;
    int checked = 0;
    for (const char* name : sheetClasses) {
        const ComponentClass& widgetClass = FindClass(QByteArray("T").append(name));
        for (const auto& [rule, refusal] :
             {std::pair{QByteArray("MaxLength=\"2\""), QStringLiteral("přijme nejvýš 2 znaků")},
              std::pair{QByteArray("ReadOnly=\"True\""), QStringLiteral("je jen pro čtení")}}) {
            if (!IsPublishedClassProp(widgetClass, rule.left(rule.indexOf('='))))
                continue;
            ASSERT_TRUE(boundProperty.count(name)) << name << " has " << rule.constData();
            const QByteArray setting = "N.a" + QByteArray::number(attribute++);
            keep(build("<Form Name=\"F" + setting.mid(3) + "\"><" + name + " Name=\"w" +
                       setting.mid(3) + "\" " + rule + " XMLpath=\"" + boundProperty.at(name) +
                       ":" + setting + "\"/></Form>"));
            try {
                SetDeviceSetting(context, device.documentElement(),
                                 {QString::fromLatin1(setting), QStringLiteral("1234")});
                ADD_FAILURE() << name << " " << rule.constData() << " took 1234";
            } catch (const Error& e) {
                EXPECT_TRUE(e.message().contains(refusal)) << e.message().toStdString();
            }
            // What the device holds already (longer than the field takes) is no request
            // to refuse.
            EXPECT_NO_THROW(SetDeviceSetting(context, device.documentElement(),
                                             {QString::fromLatin1(setting), QStringLiteral("123")}))
                << name << " " << rule.constData();
            ++checked;
        }
    }
    EXPECT_EQ(checked, 5); // Edit and SpinEdit both rules, ComboBox MaxLength
}

namespace {

// What the device sent: characters its code page lacks arrive as references, in an
// attribute and in an element's text.
const QByteArray Foreign = "<XML><DEVICE type=\"D\" version=\"1\"/>"
                           "<INFO name=\"Kotelna\" note=\"&#x0416;\" wpaKey=\"k\">"
                           "<TXT>a&#x1F600;b&#x0416;c</TXT><![CDATA[x]]></INFO></XML>";

// The message DocumentText refuses the device document with; empty when it goes.
QString refusal(const TXMLDocument& device, const TXMLDocument& received) {
    try {
        DocumentText(device, received.documentElement(), SecretSettings::listed());
    } catch (const Error& e) {
        return e.message();
    }
    return QString();
}

} // namespace

// Every text that goes to the device passes one check: what the device sent comes back
// as it wrote it, and a changed text, name or section the code page cannot hold sends
// nothing, named; never a "?".
TEST(DocumentText, DeviceTextGoesBackAsSentAndNothingElseTheCodePageLacks) {
    TXMLDocument received;
    received.loadFromBytes(Foreign);
    TXMLDocument device;
    device.loadFromBytes(Foreign);
    IXMLNode info = device.documentElement().childNodes().find(QStringLiteral("INFO"));
    info.attributeNodes().find(QStringLiteral("name")).setNodeValue(QStringLiteral("x"));
    const QByteArray sent =
        DocumentText(device, received.documentElement(), SecretSettings::listed());
    EXPECT_TRUE(sent.contains("<TXT>a&#x1F600;b&#x0416;c</TXT>")) << sent.constData();
    EXPECT_TRUE(sent.contains("note=\"&#x0416;\"")) << sent.constData();
    EXPECT_FALSE(sent.contains('?'));

    const auto changed = [&](const std::function<void(const IXMLNode& info)>& change) {
        TXMLDocument edited;
        edited.loadFromBytes(Foreign);
        change(edited.documentElement().childNodes().find(QStringLiteral("INFO")));
        return refusal(edited, received);
    };
    const auto attribute = [](const IXMLNode& element, const char* name, const QString& value) {
        element.attributeNodes().findOrCreate(QLatin1String(name)).setNodeValue(value);
    };
    const QString refused = QStringLiteral(
        ", který zařízení nepřijme (kódování Windows-1250 jej nemá). Nic nebylo odesláno.");
    EXPECT_EQ(changed([&](const IXMLNode& e) { attribute(e, "name", QStringLiteral("aЖ")); }),
              QStringLiteral("Nastavení INFO.name: hodnota \"aЖ\" obsahuje znak Ж (U+0416)") +
                  refused);
    // A device's character in another place is a new value.
    EXPECT_EQ(changed([&](const IXMLNode& e) { attribute(e, "location", QStringLiteral("Ж")); }),
              QStringLiteral("Nastavení INFO.location: hodnota \"Ж\" obsahuje znak Ж (U+0416)") +
                  refused);
    EXPECT_EQ(changed([](const IXMLNode& e) {
                  e.childNodes().find(QStringLiteral("TXT")).childNodes().first().setNodeValue(
                      QStringLiteral("a😀"));
              }),
              QStringLiteral("Text prvku INFO/TXT obsahuje znak 😀 (U+1F600)") + refused);
    EXPECT_EQ(changed([](const IXMLNode& e) {
                  e.childNodes().item(1).setNodeValue(QStringLiteral("中"));
              }),
              QStringLiteral("Sekce CDATA prvku INFO obsahuje znak 中 (U+4E2D)") + refused);
    EXPECT_EQ(changed([](const IXMLNode& e) {
                  e.childNodes().findOrCreate(QStringLiteral("Ж"));
              }),
              QStringLiteral("Název prvku Ж obsahuje znak Ж (U+0416)") + refused);
    // A secret's message names neither its value nor its character; a bidi control in a
    // value is named, so that it cannot turn the message around.
    EXPECT_EQ(changed([&](const IXMLNode& e) { attribute(e, "wpaKey", QStringLiteral("Ж1")); }),
              QStringLiteral("Nastavení INFO.wpaKey: hodnota \"(skryto)\" obsahuje znak mimo "
                             "kódování") +
                  refused);
    EXPECT_EQ(changed([&](const IXMLNode& e) {
                  attribute(e, "name", QStringLiteral("ab\u202Ecd"));
              }),
              QStringLiteral("Nastavení INFO.name: hodnota \"ab<U+202E>cd\" obsahuje znak U+202E") +
                  refused);
}
