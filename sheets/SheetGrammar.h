#pragma once

#include "platform/components/ClassRegistry.h"
#include "platform/xml/IXMLNode.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// What the elements and attributes of a sheet are. The builder builds by these
// rules and the linter checks by them, so what the linter says of a sheet is
// what the builder does with it.
//
// The root's children are widget elements and SCRIPT elements. A widget element
// names its class ("Button" is TButton); its attributes are events, properties
// or the binding, and its children are widget elements, except that a combo
// box's ITEM children are its entries.
namespace SheetGrammar {

// Elements nested deeper than this below a top-level element are not built, so
// that no sheet can exhaust the stack in the builder or in the widget tree.
inline constexpr int MaxDepth = 100;
// A sheet builds at most this many widgets: the widget toolkit slows down with
// the square of the number of controls in one window, and a sheet far beyond
// any real device's size would hang the program instead of reporting what it
// could not build.
inline constexpr int MaxWidgets = 5000;

// The attribute that binds a widget property to a device setting.
inline constexpr char BindingAttribute[] = "XMLpath";
// Marks the binding of the same element as one that holds a secret (a password, a
// community, a key): "True" or "False", letter case ignored. Files for other people
// (the support file, recordings, reports) then show the setting masked.
inline constexpr char SecretAttribute[] = "XMLsecret";
// A combo box's entry: its shown text and the value the device stores for it.
inline constexpr char ItemElement[] = "ITEM";
inline constexpr char ItemCaption[] = "caption";
inline constexpr char ItemValue[] = "value";

// A child of the root that holds a script instead of a widget.
bool IsScript(const IXMLNode& rootChild);
// The text a SCRIPT element runs: its single text or CDATA child (none: empty);
// raises "Element does not contain a single text node" for anything else.
QByteArray ScriptText(const IXMLNode& script);

// A child of a widget of `enclosingClass` that is a combo-box entry, not a widget.
bool IsComboItem(const QMetaObject& enclosingClass, const IXMLNode& child);

// The registered class a widget element names; raises "Class %s not found".
const ComponentClass& ClassOf(const IXMLNode& element);
// Whether a widget of `widgetClass` shows inside one of `enclosingClass`;
// otherwise it is made and owned, but never shown.
bool IsShownIn(const QMetaObject& widgetClass, const QMetaObject& enclosingClass);

// What an attribute of a widget element is. A published property wins over the
// binding's name; anything else is passed over without a word.
enum class AttributeRole { Event, Property, Binding, Secret, Ignored };
AttributeRole RoleOf(const QMetaObject& widgetClass, const QByteArray& attributeName);

// What a value of XMLsecret says; nothing for a value that is neither True nor False.
std::optional<bool> SecretMark(const QString& value);
// The settings (node name, attribute name) whose bindings the sheet marks secret.
std::vector<std::pair<QString, QString>> SecretBindings(const IXMLNode& root);

} // namespace SheetGrammar
