#pragma once

#include "sheets/SetSetting.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <vector>

// One converter of a batch (--targets FILE): where it is, who it must be, and the
// settings of its own, read when the file is read.
struct BatchTarget {
    // The line of the targets file, for the report.
    int line = 0;
    QString address;
    quint16 port = 0;
    // Empty: any.
    QString expectedSerial;
    QString expectedType;
    // Its own settings file (read already into `settings`), and where its backup goes.
    QString settingsFile;
    QList<SettingRequest> settings;
    QString backupFile;
};

// The targets file: one converter a line, either
//   ADDRESS[:PORT] [serial=SERIAL] [type=TYPE] [settings=FILE] [backup=FILE]
// or a JSON object {"address", "port", "serial", "type", "settings", "backup"};
// blank lines and lines starting with "#" left out. Files are named relative to the
// targets file's folder. Raises Error naming the file and line for anything it cannot
// use (a bad address or port, an unknown key, a converter named twice, a settings file
// that cannot be read), so that a batch starts only when every line is right.
namespace BatchTargets {

constexpr int MaxTargets = 65536;

std::vector<BatchTarget> read(const QString& file, quint16 defaultPort);

} // namespace BatchTargets
