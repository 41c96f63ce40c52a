/*
 * Reads who a device is from its configuration XML and masks the secret parts. Both functions walk
 * IdentityParts, so each part is read by, and named for masking by, the same element and
 * attribute.
 */
#include "platform/xml/ConfigurationIdentity.h"

#include "platform/xml/IdentityParts.h"

#include "platform/Variant.h"
#include "platform/xml/SecretSettings.h"

ConfigurationIdentity IdentityOf(const IXMLNode& root) {
    ConfigurationIdentity identity;
    for (const IdentityPart& part : IdentityParts) {
        const IXMLNode node =
            root.isNull() ? IXMLNode() : root.childNodes().find(QLatin1String(part.element));
        const Variant value =
            node.isNull() ? Variant() : node.attribute(QLatin1String(part.attribute));
        // A missing or empty attribute leaves the part empty.
        if (!value.isNull() && !value.isEmpty())
            identity.*part.part = value.toWideText();
    }
    return identity;
}

ConfigurationIdentity MaskedIdentity(const ConfigurationIdentity& identity,
                                     const SecretSettings& secrets) {
    ConfigurationIdentity shown = identity;
    for (const IdentityPart& part : IdentityParts) {
        QString& text = shown.*part.part;
        // Empty parts stay empty rather than becoming the mask; others are looked up by names such
        // as "INFO.name".
        if (!text.isEmpty())
            text = secrets.shown(QLatin1String(part.element) + u'.' + QLatin1String(part.attribute),
                                 text);
    }
    return shown;
}
