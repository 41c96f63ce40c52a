#pragma once

#include "platform/xml/ConfigurationIdentity.h"

class SecretSettings;

// Where each part of a device's identity stands in its configuration: the element
// below the root, its attribute, and the part. The one list IdentityOf reads by and
// the reports name and mask the parts by.
struct IdentityPart {
    const char* element;
    const char* attribute;
    QString ConfigurationIdentity::*part;
};
inline constexpr IdentityPart IdentityParts[] = {
    {DeviceElement, "type", &ConfigurationIdentity::type},
    {DeviceElement, "version", &ConfigurationIdentity::version},
    {DeviceElement, "serial", &ConfigurationIdentity::serial},
    {"INFO", "name", &ConfigurationIdentity::name},
};

// The identity as a file or a report for other people shows it: a part whose setting
// holds a secret (KONFIDOR_SECRETS may name INFO.name) is the mask.
ConfigurationIdentity MaskedIdentity(const ConfigurationIdentity& identity,
                                     const SecretSettings& secrets);
