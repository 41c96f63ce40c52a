#include "sheets/SettingCaptions.h"

#include "platform/Variant.h"
#include "platform/Win1250.h"
#include "platform/widgets/GroupBox.h"
#include "platform/widgets/Label.h"
#include "platform/widgets/LabelPlacement.h"
#include "platform/xml/IXMLNode.h"
#include "platform/xml/TXMLDocument.h"
#include "sheets/SheetGrammar.h"
#include "sheets/XMLPath.h"

#include <QVersionNumber>
#include <exception>
#include <vector>

namespace {

QString text(const IXMLNode& element, const char* name) {
    const Variant value = element.attribute(QLatin1String(name));
    return value.isNull() ? QString() : value.toWideText();
}

// An attribute as a whole number; `otherwise` when it is missing or no number.
int number(const IXMLNode& element, const char* name, int otherwise) {
    bool ok = false;
    const int value = text(element, name).toInt(&ok);
    return ok ? value : otherwise;
}

bool isClass(const IXMLNode& element, const QMetaObject& wanted) {
    try {
        return SheetGrammar::ClassOf(element).inherits(&wanted);
    } catch (const std::exception&) {
        return false;
    }
}

// Where an element stands in its parent, as the builder places it. Sizes the sheet
// leaves out are the widgets' own: a label is as wide as its text, which only its
// font tells, so it counts from its left edge.
QRect placeOf(const IXMLNode& element, bool label) {
    return QRect(number(element, "Left", 0), number(element, "Top", 0),
                 number(element, "Width", label ? 1 : 121),
                 number(element, "Height", label ? 13 : 21));
}

// The setting a widget element binds, as --info names it; empty without a binding.
QString boundSetting(const IXMLNode& element) {
    const Variant binding = element.attribute(QLatin1String(SheetGrammar::BindingAttribute));
    if (binding.isNull())
        return QString();
    const XMLPathParts path = SplitXMLPath(binding.toText());
    if (path.NodeName.isEmpty() || path.AttributeName.isEmpty())
        return QString();
    return Win1250::toWide(path.NodeName + '.' + path.AttributeName);
}

// The captions the labels among `parent`'s children give its bound children.
void captionChildren(const IXMLNode& parent, QHash<QString, QString>& captions) {
    QList<QRect> labelPlaces;
    QStringList labelCaptions;
    std::vector<std::pair<QString, QRect>> bound;
    for (IXMLNode child = parent.childNodes().first(); !child.isNull();
         child = child.nextSibling()) {
        if (child.nodeType() != XMLNodeType::Element)
            continue;
        if (const QString setting = boundSetting(child); !setting.isEmpty()) {
            bound.emplace_back(setting, placeOf(child, false));
        } else if (isClass(child, TCustomLabel::staticMetaObject)) {
            const QString caption = LabelPlacement::captionAsName(text(child, "Caption"));
            if (!caption.isEmpty()) {
                labelPlaces.append(placeOf(child, true));
                labelCaptions.append(caption);
            }
        }
    }
    const bool onlyInBox = bound.size() == 1 && isClass(parent, TCustomGroupBox::staticMetaObject);
    for (const auto& [setting, place] : bound) {
        if (captions.contains(setting))
            continue;
        const int label = LabelPlacement::labelFor(place, labelPlaces);
        QString caption = label >= 0 ? labelCaptions[label] : QString();
        if (caption.isEmpty() && onlyInBox)
            caption = LabelPlacement::captionAsName(text(parent, "Caption"));
        if (!caption.isEmpty())
            captions.insert(setting, caption);
    }
}

// -1, 0 or 1 as version `a` comes before, with or after `b`.
int compareVersions(const QString& a, const QString& b) {
    const int byNumbers =
        QVersionNumber::compare(QVersionNumber::fromString(a), QVersionNumber::fromString(b));
    if (byNumbers != 0)
        return byNumbers < 0 ? -1 : 1;
    const int byText = a.compare(b);
    return byText < 0 ? -1 : byText > 0 ? 1 : 0;
}

} // namespace

QHash<QString, QString> SettingCaptions(const IXMLNode& sheetRoot) {
    QHash<QString, QString> captions;
    // In the sheet's order, without recursion: a sheet may nest deeper than the stack.
    std::vector<IXMLNode> todo{sheetRoot};
    while (!todo.empty()) {
        const IXMLNode element = todo.back();
        todo.pop_back();
        captionChildren(element, captions);
        std::vector<IXMLNode> children;
        for (IXMLNode child = element.childNodes().first(); !child.isNull();
             child = child.nextSibling())
            if (child.nodeType() == XMLNodeType::Element)
                children.push_back(child);
        todo.insert(todo.end(), children.rbegin(), children.rend());
    }
    return captions;
}

std::optional<SheetCaptions> CaptionsForDevice(const QFileInfoList& sheetFiles, const QString& type,
                                               const QString& version) {
    std::optional<SheetCaptions> best;
    for (const QFileInfo& file : sheetFiles) {
        TXMLDocument sheet;
        QString sheetVersion;
        try {
            sheet.loadFromFile(file.filePath());
            if (text(sheet.documentElement(), "type") != type)
                continue;
            sheetVersion = text(sheet.documentElement(), "version");
        } catch (const std::exception&) {
            // Not a sheet, or not one that loads: LoadSheet passes it over too.
            continue;
        }
        const int toDevice = compareVersions(sheetVersion, version);
        bool better = !best;
        if (best) {
            const int bestToDevice = compareVersions(best->version, version);
            const int toBest = compareVersions(sheetVersion, best->version);
            // The device's own, then older ones nearest first, then newer ones nearest first.
            const auto rank = [](int side) {
                return side == 0 ? 0 : side < 0 ? 1 : 2;
            };
            if (rank(toDevice) != rank(bestToDevice))
                better = rank(toDevice) < rank(bestToDevice);
            else
                better = toDevice < 0 ? toBest > 0 : toDevice > 0 && toBest < 0;
        }
        if (better)
            best = SheetCaptions{sheetVersion, file.filePath(),
                                 SettingCaptions(sheet.documentElement())};
    }
    return best;
}
