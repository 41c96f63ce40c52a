/*
 * Gathers the session's state and the log into a SupportContents for the support file; where the
 * configuration came from decides the source text and the port.
 */
#include "app/session/SupportCollection.h"

#include "app/session/DeviceSession.h"
#include "link/DeviceLink.h"
#include "platform/Win1250.h"

SupportContents CollectSupportContents(DeviceSession& session, const DiagnosticLog& log) {
    // A configuration from a device came through the link; one from a file names it.
    const bool fromDevice =
        session.xmlDevice().fileName() == QLatin1String(DeviceLink::StoredConfigurationFile);
    SupportContents contents{
        .version = QStringLiteral(KONFIDOR_VERSION),
        .device = fromDevice || session.receivedBytes().isEmpty() ? session.addressText()
                                                                  : session.xmlDevice().fileName(),
        .port =
            fromDevice || session.receivedBytes().isEmpty() ? session.link().port() : quint16(0),
        .log = log,
        .received = session.receivedBytes(),
        .sent = session.sentDocuments(),
        .sheetFile = session.matchedSheetFile(),
        .changes = {},
        .password = Win1250::fromWide(session.passwordText()),
        .secrets = session.secrets(),
    };
    const IXMLNode received = session.receivedConfiguration();
    // The changes need both a parsed received root and an active device document; otherwise the
    // list stays empty.
    if (!received.isNull() && session.xmlDevice().active())
        contents.changes = session.sheets().settingStates(received);
    return contents;
}
