#pragma once

// The declaration the client puts in front of every configuration it keeps (45
// characters): the device's bytes are Windows-1250 and do not say so themselves.
inline constexpr char Win1250Declaration[] = "<?xml version=\"1.0\" encoding=\"windows-1250\"?>";
