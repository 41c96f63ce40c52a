#pragma once

#include <QString>

class IXMLNode;

// The node as IXMLNode::xml() writes it, with each character of an attribute value or
// of text that the device's code page lacks as a numeric character reference
// ("&#x1F600;"), as a device sends such characters. Names, CDATA sections, comments
// and instructions cannot carry one and keep their characters.
QString DeviceXml(const IXMLNode& node);
