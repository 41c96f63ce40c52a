#pragma once

#include "platform/xml/ConfigurationIdentity.h"

struct SheetContext;

// Finds the sheet file written for the device in XML_Device and builds it:
// empties the registry (freeing nothing), identifies the device into `device` (its
// DeviceType and DeviceVersion, which sheets are matched by, and the rest of what its
// configuration says; kept from the load before when XML_Device is empty), examines the
// "*.xml" entries of the sheet directory in name order (hidden and system
// files and matching directories included) and, at the first one whose root
// carries the same `type` and `version`, runs its SCRIPT children and builds
// its other children in document order. Each child that fails is logged in red
// with its node name. An entry that is no sheet (it cannot be read or parsed, or
// its root lacks `type` or `version`) is passed over with a log line naming it
// and why, and the search goes on.
//
// Raises when the device lacks `type` or `version`.
void LoadSheet(const SheetContext& context, ConfigurationIdentity& device);
