#pragma once

#include "link/AutoResetSignal.h"

// The signals that carry facts from the link's event handlers to the connect wait.
// What the device says is the conversation's (DeviceConversation).
struct LinkSignals {
    // Set by ClientSocketConnect; ends the connect wait with success.
    AutoResetSignal hConnected;
    // The attempt failed and the operator has been told, or the operator cancelled it.
    AutoResetSignal hAborted;
};
