#include "sheets/LoadSheet.h"

#include "diagnostics/log/DiagnosticLog.h"
#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/xml/ConfigurationIdentity.h"
#include "platform/xml/TXMLDocument.h"
#include "script/TScript.h"
#include "sheets/SheetContext.h"
#include "sheets/SheetDirectories.h"
#include "sheets/SheetGrammar.h"
#include "sheets/SheetLogColours.h"
#include "sheets/SheetRegistry.h"
#include "sheets/TScriptNodeObject.h"

#include <QFileInfo>
#include <exception>
#include <optional>

namespace {

QByteArray AttributeText(const IXMLNode& element, const char* name) {
    return element.attribute(QString::fromLatin1(name)).toText();
}

// Runs the SCRIPT children and builds the other children of the sheet's root,
// in document order. The root is held here, so the walk is not disturbed when
// a script loads another sheet meanwhile.
void BuildSheet(const SheetContext& context, const IXMLNode& root) {
    // A sheet nobody checked may run the longest script hundreds of times; its build
    // ends within a fraction of a second all the same.
    const TScript::SharedSteps allowance(context.MainScript, TScript::MaxStepsPerBuild);
    for (IXMLNode child = root.childNodes().first(); !child.isNull(); child = child.nextSibling()) {
        try {
            if (SheetGrammar::IsScript(child))
                context.MainScript.Run(SheetGrammar::ScriptText(child));
            else
                TScriptNodeObject::Create(context, child, nullptr);
        } catch (const std::exception&) {
            context.Log.LogColor(SheetLogColours::Red, Win1250::fromWide(child.nodeName()));
        }
    }
}

// The type and version a sheet file's root declares, as 8-bit text compared byte for
// byte with the device's. Loads the file into `sheet`; raises, saying why, when the
// entry cannot be read or parsed or its root lacks either.
struct SheetIdentity {
    QByteArray type;
    QByteArray version;
};
SheetIdentity ReadSheetIdentity(TXMLDocument& sheet, const QFileInfo& file) {
    sheet.loadFromFile(file.filePath());
    if (sheet.isEmpty())
        throw Error(QStringLiteral("dokument je prázdný"));
    const IXMLNode root = sheet.documentElement();
    const auto declared = [&root](const char* name) {
        const Variant value = root.attribute(QString::fromLatin1(name));
        if (value.isNull())
            throw Error(
                QStringLiteral("kořenový prvek nemá atribut „%1“").arg(QLatin1String(name)));
        return value.toText();
    };
    SheetIdentity identity;
    identity.type = declared("type");
    identity.version = declared("version");
    return identity;
}

} // namespace

void LoadSheet(const SheetContext& context, ConfigurationIdentity& device) {
    context.SheetComponents.Clear();
    if (context.XML_Device.isEmpty()) {
        context.Log.LogInfo("Nepodarilo se nacist a rozparsovat soubor 'x.xm'");
        return;
    }
    if (context.ShowDeviceXML)
        context.ShowDeviceXML(context.XML_Device);
    context.Log.LogInfo("Soubor 'x.xm' byl uspesne nacten a rozparsovan.");

    const IXMLNode root = context.XML_Device.documentElement();
    const IXMLNode deviceElement = root.childNodes().findOrCreate(QLatin1String(DeviceElement));
    // 8-bit text, compared byte for byte with each sheet's. A missing one raises; the
    // version is read first and stays read.
    const QByteArray DeviceVersion = AttributeText(deviceElement, "version");
    device.version = Win1250::toWide(DeviceVersion);
    const QByteArray DeviceType = AttributeText(deviceElement, "type");
    device.type = Win1250::toWide(DeviceType);
    const ConfigurationIdentity said = IdentityOf(root);
    device.serial = said.serial;
    device.name = said.name;

    const QFileInfoList files = context.SheetFile.isEmpty()
                                    ? SheetDirectories::firstCandidates(context.SheetDirectories)
                                    : QFileInfoList{QFileInfo(context.SheetFile)};
    for (const QFileInfo& file : files) {
        const QByteArray fileName = Win1250::fromWide(file.fileName());
        std::optional<SheetIdentity> sheetIdentity;
        try {
            sheetIdentity = ReadSheetIdentity(context.XML_Sheet, file);
        } catch (const Error& e) {
            // One entry that is no sheet (a saved configuration, a folder, a broken
            // link) must not keep every device from the sheets after it.
            context.Log.LogInfo(QStringLiteral("Soubor '%1' není list, přeskočen: %2")
                                    .arg(file.fileName(), e.message()));
            continue;
        }
        if (sheetIdentity->type == DeviceType && sheetIdentity->version == DeviceVersion) {
            context.Log.LogInfo("Nalezen soubor '" + fileName + "' pro konfiguraci zarizeni");
            if (context.ShowSheetXML)
                context.ShowSheetXML(context.XML_Sheet);
            BuildSheet(context, context.XML_Sheet.documentElement());
            return;
        }
        context.Log.LogInfo("Soubor '" + fileName + "' neodpovida typu nebo verzi zarizeni.");
    }
}
