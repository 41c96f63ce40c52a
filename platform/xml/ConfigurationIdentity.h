#pragma once

#include "platform/xml/IXMLNode.h"

#include <QString>

// The element of a device configuration that says what the device is.
inline constexpr char DeviceElement[] = "DEVICE";

// Who a device configuration says the device is: its DEVICE element's type, version
// and serial number, and the name its INFO element gives it; empty for what it does
// not say. The one type for a device's identity: LoadSheet keeps the device it matched
// sheets for in one too (its DeviceType and DeviceVersion as type and version).
struct ConfigurationIdentity {
    QString type;
    QString version;
    QString serial;
    QString name;
};

// `root`: the configuration's XML element; no node gives an empty identity. Reading it
// changes nothing (LoadSheet's own lookup creates a missing DEVICE element; this one
// does not).
ConfigurationIdentity IdentityOf(const IXMLNode& root);
