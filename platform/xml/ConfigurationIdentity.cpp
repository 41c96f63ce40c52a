#include "platform/xml/ConfigurationIdentity.h"

#include "platform/Variant.h"

ConfigurationIdentity IdentityOf(const IXMLNode& root) {
    const auto text = [&root](const char* element, const char* name) {
        const IXMLNode node =
            root.isNull() ? IXMLNode() : root.childNodes().find(QLatin1String(element));
        const Variant value = node.isNull() ? Variant() : node.attribute(QLatin1String(name));
        return value.isNull() || value.isEmpty() ? QString() : value.toWideText();
    };
    return {text(DeviceElement, "type"), text(DeviceElement, "version"),
            text(DeviceElement, "serial"),
            text("INFO", "name")};
}
