#pragma once

#include <QByteArray>

// A device configuration made up from a sheet's own bindings, for looking at a sheet
// without a device: the DEVICE element with the sheet's type and version, then every
// element and attribute a binding names, in the order the sheet first names them,
// each value empty. Windows-1250 with the client's declaration, as a device's
// configuration is stored. Raises Error when the sheet does not load.
QByteArray MadeUpConfiguration(const QByteArray& sheet);
