/*
 * Runs LoadSheet on the project's sample sheet with the sample device configuration. It checks
 * that each widget element is built, that each XMLpath binding loads the device's value, and that
 * labels give captions for the settings. Because the last script shows the form modally, a timer
 * polls until the form is modal, checks the loaded values while it is open and closes it so the
 * load can return. countSheet walks the loaded sheet document to give the counts the log must
 * match.
 */
#include "SheetTestRig.h"
#include "platform/Win1250.h"
#include "platform/widgets/ComboBox.h"
#include "platform/widgets/Edit.h"
#include "platform/widgets/Form.h"
#include "platform/widgets/SpinEdit.h"
#include "sheets/LoadSheet.h"
#include "sheets/SettingCaptions.h"
#include "sheets/SheetDirectories.h"

#include <QFile>
#include <QTimer>

// The project's sample sheet with the sample device configuration, built the
// way a connection builds it: its last script shows the form modally.
class SampleSheetTest : public SheetTest {
protected:
    SampleSheetTest() {
        // The device document is loaded and the sample sheet copied into the fixture's folder,
        // where load() looks for candidates.
        device.loadFromFile(QStringLiteral(KONFIDOR_EXAMPLES_DIR "/demo-485-device.xm"));
        QFile::copy(QStringLiteral(KONFIDOR_EXAMPLES_DIR "/demo-485.xml"),
                    directory.filePath("demo-485.xml"));
    }

    // Elements that name widgets, and XMLpath attributes, in the loaded sheet.
    void countSheet(int& widgets, int& bindings) {
        // Depth 0 is the root, not a widget. Non-element nodes, SCRIPT and ITEM are skipped, with
        // names compared in upper case so any letter case counts the same.
        widgets = bindings = 0;
        walkXMLTree(sheet.documentElement(), [&](const IXMLNode& node, int depth) {
            const QString name = node.nodeName().toUpper();
            if (depth == 0 || node.nodeType() != XMLNodeType::Element || name == "SCRIPT" ||
                name == "ITEM")
                return;
            ++widgets;
            if (!node.attribute("XMLpath").isNull())
                ++bindings;
        });
    }
};

TEST_F(SampleSheetTest, BuildsEveryWidgetAndLoadsEveryBinding) {
    bool shownModally = false;
    QTimer closer;
    // The 10 ms timer keeps firing inside the modal form's own event loop; ticks before the form
    // exists or is modal return without checking.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* form = find<TForm>("fDemo");
        if (!form || !form->IsModal())
            return;
        shownModally = true;
        EXPECT_EQ(find<TComboBox>("cBaud1")->ItemIndex(), 4);
        EXPECT_EQ(find<TComboBox>("cParity1")->ItemIndex(), 1);
        EXPECT_EQ(find<TComboBox>("cBaud2")->ItemIndex(), 3);
        EXPECT_EQ(find<TComboBox>("cFlow2")->ItemIndex(), 1);
        EXPECT_EQ(find<TComboBox>("cDHCP")->ItemIndex(), 0);
        EXPECT_EQ(find<TSpinEdit>("sePort")->Value(), 9999);
        EXPECT_EQ(find<TSpinEdit>("seTimeout2")->Value(), 100);
        // The edit's text is converted with Win1250::toWide before it is compared with the Czech
        // text.
        EXPECT_EQ(Win1250::toWide(find<TEdit>("eLocation")->Text()),
                  QStringLiteral("Strojovna, rozvaděč R3"));
        EXPECT_TRUE(find<TEdit>("eIP")->Enabled());
        form->Close();
    });
    closer.start(10);

    ConfigurationIdentity identity;
    LoadSheet(context, identity);
    EXPECT_TRUE(shownModally);
    // The sheet's scripts reach the host exactly once, with Disconnect.
    EXPECT_EQ(host.calls, QStringList{"Disconnect"});

    int widgets = 0;
    int bindings = 0;
    countSheet(widgets, bindings);
    int created = 0;
    int loaded = 0;
    // No log line may be red or error. Each built widget leaves one "Vytvoren prvek" line and each
    // loaded binding one "nactena hodnota" line, so the counts must equal those from the sheet
    // document, and the registry must hold exactly the built widgets.
    for (const std::string& line : takeLog()) {
        EXPECT_NE(line.substr(0, 4), "red|") << line;
        EXPECT_NE(line.substr(0, 6), "error|") << line;
        created += line.starts_with("lime|Vytvoren prvek :");
        loaded += line.starts_with("yellow|    nactena hodnota: XMLpath=");
    }
    EXPECT_EQ(created, widgets);
    EXPECT_EQ(registry.Count(), widgets);
    EXPECT_EQ(loaded, bindings);
    // The sample sheet binds 21 settings, matching the 21 captions checked below.
    EXPECT_EQ(bindings, 21);
}

// The settings editor names each setting as the sample sheet's labels do: every bound
// widget has its label, to its left in a row. A device of another version borrows from
// the nearest older sheet of its type, else from the nearest newer one.
TEST_F(SampleSheetTest, LabelsNameTheSettingsTheirWidgetsBind) {
    QFile sample(directory.filePath("demo-485.xml"));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    // Copies for versions 0.9, 1.10 and 3.0 differ from the sample only in version and in the IP
    // label text, so each caption shows which sheet it was borrowed from.
    for (const char* version : {"0.9", "1.10", "3.0"})
        writeSheet(QStringLiteral("demo-%1.xml").arg(QLatin1String(version)),
                   QByteArray(text)
                       .replace("type=\"DEMO-485\" version=\"1.0\"",
                                "type=\"DEMO-485\" version=\"" + QByteArray(version) + "\"")
                       .replace("Adresa IP:", "IP " + QByteArray(version)));
    const QFileInfoList files = SheetDirectories::candidates(directory.path());
    const auto borrowed = [&](const char* device) {
        const auto captions =
            CaptionsForDevice(files, QStringLiteral("DEMO-485"), QLatin1String(device));
        return captions ? captions->version + u' ' + captions->captions.value("NET.ip") : QString();
    };
    EXPECT_EQ(borrowed("1.0"), QStringLiteral("1.0 Adresa IP"));
    // Versions compare part by part as numbers, not as text. For 2.5 the nearest older sheet is
    // 1.10; for 1.9 it is 1.0, since 1.10 counts as newer than 1.9; 0.1 has no older sheet and
    // takes the nearest newer one, 0.9.
    EXPECT_EQ(borrowed("2.5"), QStringLiteral("1.10 IP 1.10"));
    EXPECT_EQ(borrowed("1.9"), QStringLiteral("1.0 Adresa IP"));
    EXPECT_EQ(borrowed("0.1"), QStringLiteral("0.9 IP 0.9"));
    // No sheet of type OTHER exists, so no captions are returned.
    EXPECT_EQ(CaptionsForDevice(files, QStringLiteral("OTHER"), QStringLiteral("1.0")),
              std::nullopt);

    // The lambda loads the sample into the fixture's sheet document before SettingCaptions reads
    // its root.
    const QHash<QString, QString> captions = SettingCaptions([&] {
        sheet.loadFromFile(directory.filePath("demo-485.xml"));
        return sheet.documentElement();
    }());
    EXPECT_EQ(captions.size(), 21);
    EXPECT_EQ(captions.value("NET.dhcp"), QStringLiteral("Adresa z DHCP"));
    EXPECT_EQ(captions.value("COM2.timeout"), QStringLiteral("Prodleva [ms]"));
}
