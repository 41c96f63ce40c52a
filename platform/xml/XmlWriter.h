#pragma once

#include <QString>

struct XmlNodeData;

// What the writer does with a character of an attribute value or of text that the
// device's code page (Windows-1250) lacks: leaves it as it is, or writes it as a
// numeric character reference ("&#x1F600;"), the form a device sends it in.
enum class XmlCharacters { AsTheyAre, CodePageReferences };

// Appends a node's XML text, the way it goes to the device and into saved
// files: start and end tags always (never the short empty-element form),
// attributes with double quotes, the five markup characters as character
// references, and nothing added between nodes. Works without recursion.
void appendXml(QString& out, const XmlNodeData* node,
               XmlCharacters characters = XmlCharacters::AsTheyAre);
