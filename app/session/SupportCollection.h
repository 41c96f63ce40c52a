#pragma once

#include "app/support/SupportFile.h"

class DeviceSession;
class DiagnosticLog;

// What the session and the log hold now, for the support file; the version is the
// program's.
SupportContents CollectSupportContents(DeviceSession& session, const DiagnosticLog& log);
