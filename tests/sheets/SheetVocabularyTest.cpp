// The vocabulary that the sheet author's guide lists is what the sheet classes
// really publish: the guide's list is written out here from the classes
// themselves and must match it word for word.
#include "platform/components/ClassRegistry.h"
#include "platform/components/Component.h"
#include "platform/components/Reflection.h"
#include "sheets/SheetClasses.h"
#include "support/GuideBlocks.h"

#include <QMetaProperty>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

// The classes RegisterSheetClasses registers for sheets, in the guide's order.
const char* const SheetElements[] = {"Form",     "Button",   "Label",       "Bevel",
                                     "Edit",     "SpinEdit", "ComboBox",    "GroupBox",
                                     "PageControl", "TabSheet", "MenuItem"};

// Backquotes mark the name as code in the guide's Markdown.
QString quoted(const char* name) {
    return QStringLiteral("`%1`").arg(QString::fromLatin1(name));
}

// Integer limits narrower than 32 bits, as the guide shows them.
QString limitsOf(const QMetaProperty& property) {
    // A class info named "Range:" plus the property's name overrides the type's limits. For
    // example, "Range:Tag" with value "1..99" gives " (1..99)".
    const QMetaObject* meta = property.enclosingMetaObject();
    const int info = meta->indexOfClassInfo(QByteArray("Range:").append(property.name()));
    if (info >= 0)
        return QStringLiteral(" (%1)").arg(QString::fromLatin1(meta->classInfo(info).value()));
    // Without such class info, only 16- and 8-bit types get limits; any other type, full-width int
    // among them, gets none.
    switch (property.metaType().id()) {
    case QMetaType::Short:
        return QStringLiteral(" (-32768..32767)");
    case QMetaType::UShort:
        return QStringLiteral(" (0..65535)");
    case QMetaType::UChar:
        return QStringLiteral(" (0..255)");
    default:
        return {};
    }
}

struct ClassVocabulary {
    // Kind heading -> the properties of that kind, in publishing order.
    std::map<int, QStringList> byKind;
    QStringList events;
};

// The enum's order sets the order of a paragraph's lines and indexes KindHeadings, so the two must
// stay in step.
enum KindGroup { Text, Integer, Truth, Enumeration, Set, Character, Fixed };

const char* const KindHeadings[] = {"text",          "integer",        "True/False",
                                    "enumeration",   "set",            "character code",
                                    "not settable"};

// The enumeration and set types met on the way, with their elements in order.
using TypeList = std::map<QString, QString>;

// Keys in declaration order: an enum with keys A and B gives "`A`, `B`".
QString elementsOf(const QMetaEnum& enumeration) {
    QStringList elements;
    for (int i = 0; i < enumeration.keyCount(); ++i)
        elements.append(quoted(enumeration.key(i)));
    return elements.join(QStringLiteral(", "));
}

// Sorts one property by the kind PropType reports for this instance and adds it to the matching
// list. Enumeration and set types are also recorded in types.
void describe(const TComponent& instance, const QMetaProperty& property, ClassVocabulary& into,
              TypeList& types) {
    const QByteArray name = property.name();
    QString entry = quoted(name.constData());
    switch (PropType(&instance, name)) {
    case TypeKind::Method:
        into.events.append(entry);
        return;
    case TypeKind::LString:
    case TypeKind::String:
    case TypeKind::WString:
        into.byKind[Text].append(entry);
        return;
    case TypeKind::Integer:
        into.byKind[Integer].append(entry + limitsOf(property));
        return;
    case TypeKind::Char:
    case TypeKind::WChar:
        into.byKind[Character].append(entry + limitsOf(property));
        return;
    case TypeKind::Enumeration: {
        // A Qt bool is reported by PropType as an enumeration; its meta type sends it to
        // True/False instead of the type table.
        if (property.metaType().id() == QMetaType::Bool) {
            into.byKind[Truth].append(entry);
            return;
        }
        const QMetaEnum type = property.enumerator();
        const QString typeName = QString::fromLatin1(type.enumName());
        // The same enum met in several classes rewrites the same text. The map keeps one row per
        // type, sorted by name.
        types[typeName] = elementsOf(type);
        into.byKind[Enumeration].append(entry + QStringLiteral(" (%1)").arg(typeName));
        return;
    }
    case TypeKind::Set: {
        const QMetaEnum type = property.enumerator();
        const QString typeName = QString::fromLatin1(type.enumName());
        types[typeName] = elementsOf(type);
        into.byKind[Set].append(entry + QStringLiteral(" (of %1)").arg(typeName));
        return;
    }
    // Every other kind is listed under "not settable".
    default:
        into.byKind[Fixed].append(entry);
        return;
    }
}

// Walks up from the direct superclass and stops before QObject. A class C derived from B, derived
// from A, derived from QObject gives "B, A".
QString ancestryOf(const QMetaObject& meta) {
    QStringList names;
    for (const QMetaObject* ancestor = meta.superClass();
         ancestor && ancestor != &QObject::staticMetaObject; ancestor = ancestor->superClass())
        names.append(QString::fromLatin1(ancestor->className()));
    return names.join(QStringLiteral(", "));
}

// The guide's vocabulary part: one paragraph per sheet element, then the types.
QString writtenVocabulary() {
    // Registration must come first, or FindClass has nothing to find.
    RegisterSheetClasses();
    QString text;
    TypeList types;
    for (const char* element : SheetElements) {
        const ComponentClass& meta = FindClass(QByteArray("T").append(element));
        // An instance is needed because PropType looks at an object; it has no parent, and the
        // unique_ptr frees it after the paragraph.
        std::unique_ptr<TComponent> instance(CreateComponent(meta, nullptr));
        ClassVocabulary vocabulary;
        // Starts after QObject's own properties, so everything from the component classes on is
        // listed, inherited properties included.
        for (int i = QObject::staticMetaObject.propertyCount(); i < meta.propertyCount(); ++i)
            describe(*instance, meta.property(i), vocabulary, types);

        text += QStringLiteral("**%1** (%2; from %3)\n\n")
                    .arg(quoted(element), QString::fromLatin1(meta.className()), ancestryOf(meta));
        for (const auto& [kind, names] : vocabulary.byKind)
            text += QStringLiteral("- %1: %2\n")
                        .arg(QString::fromLatin1(KindHeadings[kind]), names.join(QStringLiteral(", ")));
        // A class with no event properties still gets an events line, reading "none".
        text += QStringLiteral("- events: %1\n\n")
                    .arg(vocabulary.events.isEmpty() ? QStringLiteral("none")
                                                     : vocabulary.events.join(QStringLiteral(", ")));
    }
    // The type table comes once, after all elements, with rows in the map's name order.
    text += QStringLiteral("| Type | Elements, in order |\n|---|---|\n");
    for (const auto& [name, elements] : types)
        text += QStringLiteral("| `%1` | %2 |\n").arg(name, elements);
    return text;
}

} // namespace

TEST(SheetVocabulary, GuideListsWhatEverySheetClassPublishes) {
    // The guide must hold exactly one vocabulary part; with none or several, the comparison would
    // be meaningless.
    const QStringList parts = GuideBlocks::named(GuideBlocks::guide(), QStringLiteral("vocabulary"));
    ASSERT_EQ(parts.size(), 1) << "the guide has no vocabulary part";
    const QString written = writtenVocabulary();
    // On a mismatch, the generated text is printed in full so the guide's part can be compared
    // with it or replaced by it.
    EXPECT_EQ(parts.first(), written) << "the classes publish:\n" << written.toStdString();
}
