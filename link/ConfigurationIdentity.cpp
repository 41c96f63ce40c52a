/*
 * Reads the type, version and serial attributes of the root's DEVICE child into an identity, each
 * empty when the root, that child or the attribute is missing.
 */
#include "link/ConfigurationIdentity.h"

#include "platform/Variant.h"

ConfigurationIdentity IdentityOf(const IXMLNode& root) {
    const IXMLNode device = root.isNull() ? IXMLNode() : root.childNodes().find(QStringLiteral("DEVICE"));
    const auto text = [&device](const char* name) {
        const Variant value = device.isNull() ? Variant() : device.attribute(QLatin1String(name));
        return value.isNull() || value.isEmpty() ? QString() : value.toWideText();
    };
    return {text("type"), text("version"), text("serial")};
}
