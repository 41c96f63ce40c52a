#include "app/CommandLine.h"

#include "app/BatchMode.h"
#include "app/CheckMode.h"
#include "app/LintMode.h"
#include "app/PasswordSource.h"
#include "app/PreviewMode.h"
#include "app/ScanMode.h"
#include "link/AddressRange.h"
#include "link/DeviceScan.h"
#include "platform/CodePageText.h"
#include "platform/Error.h"
#include "platform/QuotedText.h"
#include "platform/files/BoundedFile.h"
#include "platform/files/NamedFile.h"
#include "sheets/SetSetting.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace CommandLine {

namespace {

using Mode = StartOptions::Mode;

// What the program does with a command line: the mode decides which options it can
// use. Every option says which modes take it, as a set of bits; an option set outside
// them is refused, so that nobody takes an option that did nothing for one that worked.
constexpr unsigned bitOf(Mode mode) {
    return 1u << unsigned(mode);
}
constexpr unsigned Window = bitOf(Mode::Windowed);
constexpr unsigned Check = bitOf(Mode::Check);
constexpr unsigned Lint = bitOf(Mode::Lint);
constexpr unsigned Preview = bitOf(Mode::Preview);
constexpr unsigned Scan = bitOf(Mode::Scan);
constexpr unsigned Connecting = Window | Check;
// --check --targets: what the batch hands to each converter's run, and its own options.
constexpr unsigned Batch = bitOf(Mode::Batch);

// The windowed program's status for a command line it cannot use, or a start that failed.
constexpr int WindowedUsage = 1;

// An option that selects a mode of its own: the mode, and the status of a run of it
// that did nothing (a command line it cannot use, a failure before it started).
struct Selects {
    Mode mode;
    int usageStatus;
};

// An option's value: the name the help gives it, and whether it names a file or a
// folder, which NamedFile's rule then judges before the run starts.
struct OptionValue {
    constexpr OptionValue(const char* name) : name(name) {}
    constexpr OptionValue(const char* name, NamedFile::Kind path, const char* word = nullptr)
        : name(name), path(path), word(word) {}
    const char* name; // none: a switch
    std::optional<NamedFile::Kind> path;
    const char* word = nullptr; // a value that names no path, as "off"
};
constexpr OptionValue FileValue{"file", NamedFile::Kind::File};
constexpr OptionValue SheetFileValue{"sheet", NamedFile::Kind::File};
constexpr OptionValue FolderValue{"dir", NamedFile::Kind::Folder};
constexpr OptionValue FolderOrOffValue{"dir|off", NamedFile::Kind::Folder, "off"};

struct KnownOption {
    const char* name;
    OptionValue value;
    const char* help;
    unsigned modes;
    std::optional<Selects> selects = std::nullopt;
};

// An option's help with the defaults and limits filled in from where they are defined.
QString helpOf(const KnownOption& known) {
    return QString::fromUtf8(known.help)
        .replace(QLatin1String("{port}"), QString::number(DeviceProtocol::DefaultPort))
        .replace(QLatin1String("{maxAddresses}"), QString::number(AddressRange::MaxAddresses))
        .replace(QLatin1String("{parallel}"), QString::number(DeviceScan::MaxParallel))
        .replace(QLatin1String("{batch}"), QString::number(StartOptions::DefaultBatchParallel))
        .replace(QLatin1String("{maxBatch}"), QString::number(StartOptions::MaxBatchParallel))
        .replace(QLatin1String("{scanTimeout}"),
                 QString::number(StartOptions::DefaultScanTimeoutMs / 1000.0));
}

// Every option of the program, its value, its help text (and so the manual page) and
// the modes it belongs to; the option that selects a mode is that mode's row. The one
// list: parsing, --help, the refusals and their exit statuses come from it.
constexpr KnownOption Options[] = {
    {"debug", nullptr, "Show the diagnostics window whenever the main window is shown.",
     Window | Check},
    {"address", "host", "Pre-fill the device address.", Connecting},
    {"password", "text",
     "Pre-fill the device password (every local user can read it in the process list: prefer "
     "--password-file or KONFIDOR_PASSWORD).",
     Connecting | Batch},
    {"password-file", FileValue,
     "The device password: the first line of this file, which only its owner may read. The "
     "environment variable KONFIDOR_PASSWORD gives it too.",
     Connecting | Scan | Batch},
    {"port", "port", "TCP port of the device (default {port}).", Connecting | Scan | Batch},
    {"sheets", FolderValue, "Look for sheet files in this directory only.", Connecting | Batch},
    {"offline", FileValue, "Load this stored device configuration and build its sheet.", Connecting},
    {"check", nullptr, "Headless: build, print the records, answer every dialog and exit.", Check | Batch,
     Selects{Mode::Check, CheckMode::NoConfiguration}},
    {"run", "text", "With --check: run this script text (repeatable).", Check},
    {"fire", "name.event", "With --check: fire the event of a sheet widget (repeatable).", Check},
    {"answer", "yes|no", "With --check: the answer to every question, yes or no (default no).",
     Check | Batch},
    {"stay", "seconds", "With --check: keep a live connection open this long after the steps.",
     Check},
    {"log-file", FileValue, "Append every log entry and communication line to this file.", Connecting},
    {"save", FileValue, "Where \"Set\" without a connection saves the configuration.", Connecting},
    {"history", FolderOrOffValue,
     "Keep the configurations received and sent in this directory; off: keep none.",
     Connecting | Batch},
    {"compare", FileValue,
     "With --check: print how the device's configuration differs from this stored one, and exit.",
     Check},
    {"diff", nullptr, "With --check: every \"Set\" prints its changes and neither sends nor saves.",
     Check | Batch},
    {"restore", FileValue, "With --check and a device: send this stored configuration back to it.",
     Check},
    {"record", FileValue,
     "Record every byte of the device connections in this file (JSON lines), the password masked.",
     Connecting},
    {"set", "NODE.attribute=VALUE",
     "With --check: give a device setting this value once the sheet is built, or straight in "
     "the configuration when no sheet matches (repeatable); \"Set\" runs when any setting "
     "differs from the device's.",
     Check | Batch},
    {"settings", FileValue,
     "With --check: the settings of a file of NODE.attribute=VALUE lines (UTF-8, # comments), as "
     "many --set before those given.",
     Check | Batch},
    {"json", nullptr,
     "With --check: print one JSON report at the end instead of the records. With --scan: "
     "one JSON object a line.",
     Check | Scan | Batch},
    {"info", nullptr,
     "With --check: the device's identity and every setting of its configuration "
     "(NODE.attribute), without building a sheet and without changing anything.",
     Check},
    {"scan", "range",
     "Find the converters on these IPv4 addresses (10.0.0.0/24, 10.0.0.10-10.0.0.60, or a "
     "list; at most {maxAddresses}), {parallel} at a time; with a password read each one's identity. Sends "
     "nothing without a password and never changes anything.",
     Scan, Selects{Mode::Scan, ScanMode::Usage}},
    {"timeout", "seconds",
     "With --scan: how long each address has to connect, and then to give each answer, "
     "counted from the question (0.1 to 60, default {scanTimeout}). With --check: how long the device has "
     "to connect, and then to send its configuration (default: 30 to connect, and the device "
     "falls silent after 10).",
     Scan | Check | Batch},
    {"expect-type", "type",
     "With --check: the device type the device must report (DEVICE type); another device is "
     "sent nothing and the run fails (status 2).",
     Check | Batch},
    {"expect-serial", "serial",
     "With --check: the serial number the device must report (DEVICE serial); another device "
     "is sent nothing and the run fails (status 2).",
     Check},
    {"backup", FileValue,
     "With --check and a device: write the configuration the device sent first to this file "
     "(private) before anything is sent; a run that cannot write it sends nothing (status 2). "
     "An existing file is never replaced: one that holds another configuration is such a "
     "failure.",
     Check},
    {"backup-when", "always|change",
     "With --backup: always (default), or only when the run is about to send something.",
     Check | Batch},
    {"require-sheet", nullptr,
     "With --check: a device no sheet matches fails the run (status 1), also when settings "
     "are given.",
     Check | Batch},
    {"targets", FileValue,
     "With --check: apply the settings to every converter of this file, one a line "
     "(ADDRESS[:PORT] [serial=S] [type=T] [settings=FILE] [backup=FILE], or a JSON object), "
     "each as a run of its own; one line a converter as it finishes, then a summary.",
     Batch},
    {"batch-worker", nullptr,
     "With --check: run the check modes that standard input names, one JSON array of "
     "arguments a line, each report a line (the worker of --targets).",
     Check},
    {"parallel", "number",
     "With --targets: how many converters at a time (1 to {maxBatch}, default {batch}).", Batch},
    {"support-file", FileValue,
     "With --check: at the end write one file for support (version, platform, both logs, the "
     "configuration received, the documents sent, the sheet, the changes; no password).",
     Check},
    {"forget-devices", nullptr,
     "Empty the list of recent devices that the address field offers, and exit.", Window},
    {"lint", nullptr,
     "Check the sheet files given as arguments, print each finding as FILE:LINE:COLUMN: "
     "error|warning|note: TEXT and exit (0 none or notes only, 1 warnings, 2 errors, 3 a command "
     "line it cannot use).",
     Lint, Selects{Mode::Lint, LintMode::Usage}},
    {"device", FileValue,
     "With --lint: check the bindings against this device configuration (repeatable). With "
     "--preview: build the sheet against it.",
     Lint | Preview},
    {"preview", SheetFileValue,
     "Build this sheet file as the offline mode does and again on every save of it or of "
     "--device, with the linter's findings beside it; \"Set\" shows what it would send and "
     "sends nothing. Never connects to a device.",
     Preview, Selects{Mode::Preview, PreviewMode::Usage}},
    {"lint-format", "format", "With --lint: text (default) or json.", Lint},
    {"lint-notes", "yes|no",
     "With --lint: yes (default) or no, whether to report notes: designer properties without "
     "effect that the builder passes over.",
     Lint},
};

// A value that names a file or a folder says so (FileValue, FolderValue), so that
// NamedFile's rule judges it before the run and the tests that walk these options
// find it.
constexpr bool everyPathIsMarked() {
    for (const KnownOption& known : Options) {
        if (!known.value.name || known.value.path)
            continue;
        const std::string_view name = known.value.name;
        if (name.find("file") != name.npos || name.find("dir") != name.npos || name == "sheet")
            return false;
    }
    return true;
}
static_assert(everyPathIsMarked(), "an option that names a file or folder needs FileValue or FolderValue");

// The options that select a mode of their own, in the order of the modes.
std::vector<const KnownOption*> modeOptions() {
    std::vector<const KnownOption*> rows;
    for (const KnownOption& known : Options) {
        if (known.selects)
            rows.push_back(&known);
    }
    std::sort(rows.begin(), rows.end(), [](const KnownOption* a, const KnownOption* b) {
        return a->selects->mode < b->selects->mode;
    });
    return rows;
}

QString dashed(const KnownOption& known) {
    return QStringLiteral("--") + QLatin1String(known.name);
}

// Where an option works, for the refusal's text.
QString modesText(unsigned modes) {
    QStringList where;
    if (modes & Window)
        where << QStringLiteral("in the windowed program");
    if ((modes & Batch) && !(modes & Check))
        where << QStringLiteral("with --check --targets");
    for (const KnownOption* row : modeOptions()) {
        if (modes & bitOf(row->selects->mode))
            where << QStringLiteral("with ") + dashed(*row);
    }
    return where.join(QStringLiteral(" or "));
}

// The mode a command line asks for, read from the arguments as they were given: the
// parser may have refused them. A switch counts as written, an option with a value
// also as --NAME=VALUE.
std::optional<Selects> askedMode(const QStringList& arguments) {
    for (const KnownOption* row : modeOptions()) {
        const QString option = dashed(*row);
        for (const QString& argument : arguments) {
            if (argument == option ||
                (row->value.name && argument.startsWith(option + u'=')))
                return row->selects;
        }
    }
    return std::nullopt;
}

// Script text is code-page text: a character the code page lacks would run, and reach
// the device, as "?".
StartOptions::Step sendableStep(const QString& option, StartOptions::Step::Kind kind,
                                const QString& text) {
    if (const auto character = CodePageText::firstWithoutByte(text))
        throw Error(CodePageText::refusal(
            QStringLiteral("Text %1 %2").arg(option, QuotedText::quoted(text)), *character,
            false) + QStringLiteral(" Nic nebylo odesláno."));
    return {kind, text};
}

// The --run and --fire values in the order they were given, which the parser does
// not keep across two options.
QList<StartOptions::Step> stepsOf(const QStringList& arguments) {
    QList<StartOptions::Step> steps;
    const std::pair<QString, StartOptions::Step::Kind> kinds[] = {
        {QStringLiteral("--run"), StartOptions::Step::Kind::Run},
        {QStringLiteral("--fire"), StartOptions::Step::Kind::Fire}};
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--"))
            break;
        for (const auto& [option, kind] : kinds) {
            if (arguments[i] == option && i + 1 < arguments.size()) {
                steps.append(sendableStep(option, kind, arguments[++i]));
                break;
            }
            if (arguments[i].startsWith(option + u'=')) {
                steps.append(sendableStep(option, kind, arguments[i].mid(option.size() + 1)));
                break;
            }
        }
    }
    return steps;
}

// A value of a closed list of words: its index in `words`; an empty value is the first.
qsizetype choiceOf(const QString& option, const QString& value, const QStringList& words) {
    if (value.isEmpty())
        return 0;
    const qsizetype index = words.indexOf(value);
    if (index < 0)
        throw Error(QStringLiteral("Invalid value for --%1: %2 (%3)")
                        .arg(option, value, words.join(QStringLiteral(" or "))));
    return index;
}

// Seconds with a fraction, as milliseconds.
int millisecondsOf(const QString& option, const QString& value, double least, double most) {
    bool ok = false;
    const double seconds = value.toDouble(&ok);
    // Written so that "nan" fails too.
    if (!ok || !(seconds >= least && seconds <= most))
        throw Error(QStringLiteral("Invalid value for --%1: %2 (%3 to %4)")
                        .arg(option, value)
                        .arg(least)
                        .arg(most));
    return int(seconds * 1000);
}

int numberOf(const QString& option, const QString& value, int least, int most) {
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < least || number > most)
        throw Error(QStringLiteral("Invalid value for --%1: %2 (%3 to %4)")
                        .arg(option, value)
                        .arg(least)
                        .arg(most));
    return number;
}

// The parser with every option of the table; `helpOption` and `versionOption` are its own.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help = parser.addHelpOption();
    QCommandLineOption version = parser.addVersionOption();

    Parser() {
        parser.setApplicationDescription(
            QStringLiteral("Configuration client for network converters. The switch \"//debug\" "
                           "(or \"-/debug\") works like --debug."));
        for (const KnownOption& known : Options) {
            QCommandLineOption option(QString::fromLatin1(known.name), helpOf(known));
            if (known.value.name)
                option.setValueName(QString::fromLatin1(known.value.name));
            parser.addOption(option);
        }
        parser.addPositionalArgument(QStringLiteral("sheets"),
                                     QStringLiteral("With --lint: the sheet files to check."),
                                     QStringLiteral("[SHEET.xml...]"));
    }
    bool isSet(const char* name) const { return parser.isSet(QString::fromLatin1(name)); }
    QString value(const char* name) const { return parser.value(QString::fromLatin1(name)); }
    QStringList values(const char* name) const { return parser.values(QString::fromLatin1(name)); }
};

// The options set outside the modes they belong to are refused.
void refuseOutOfMode(const Parser& parsed, Mode mode) {
    for (const KnownOption& known : Options) {
        if (!(known.modes & bitOf(mode)) && parsed.isSet(known.name) && mode == Mode::Batch)
            throw Error(QStringLiteral("--%1 does not work with --targets").arg(QLatin1String(known.name)));
        if (!(known.modes & bitOf(mode)) && parsed.isSet(known.name))
            throw Error(QStringLiteral("--%1 works only %2")
                            .arg(QLatin1String(known.name), modesText(known.modes)));
    }
}

// The mode the command line selects; two at once are refused, the later one (in the
// order of the modes) naming those before it.
Mode selectedMode(const Parser& parsed) {
    std::optional<Mode> selected;
    QStringList earlier;
    for (const KnownOption* row : modeOptions()) {
        if (parsed.isSet(row->name)) {
            if (selected && earlier.size() == 1)
                throw Error(QStringLiteral("%1 and %2 exclude each other")
                                .arg(earlier.first(), dashed(*row)));
            if (selected)
                throw Error(QStringLiteral("%1 excludes %2 and %3")
                                .arg(dashed(*row), earlier.mid(0, earlier.size() - 1).join(
                                                       QStringLiteral(", ")),
                                     earlier.last()));
            selected = row->selects->mode;
        }
        earlier << dashed(*row);
    }
    return selected.value_or(Mode::Windowed);
}

// Options whose value says what kind of run this is. Empty (a script's unset
// variable), each would quietly make another kind: the windowed program instead of a
// scan or a preview, a connection instead of a stored file, a plain check instead of
// a comparison or a restore.
void refuseEmptyKindOfRun(const Parser& parsed) {
    for (const char* name : {"scan", "preview", "offline", "compare", "restore"}) {
        if (parsed.isSet(name) && parsed.value(name).trimmed().isEmpty())
            throw Error(QStringLiteral("--%1 needs a value").arg(QLatin1String(name)));
    }
}

// What stands at a name an option gives must be what the option needs: a planted
// link, a FIFO or a device is refused before anything is opened, whatever reads or
// writes the file later (and refuses it again).
void refuseUnfitPaths(const Parser& parsed) {
    for (const KnownOption& known : Options) {
        if (!known.value.path)
            continue;
        for (const QString& value : parsed.values(known.name)) {
            if (value.isEmpty() || (known.value.word && value == QLatin1String(known.value.word)))
                continue;
            if (const QString refused = NamedFile::refusal(value, *known.value.path);
                !refused.isEmpty())
                throw Error(QStringLiteral("--%1 %2: %3")
                                .arg(QLatin1String(known.name), value, refused));
        }
    }
}

// Returns whether a password was given (an option or the environment), not pre-filled.
bool readPassword(const Parser& parsed, StartOptions& options) {
    if (parsed.isSet("password") && parsed.isSet("password-file"))
        throw Error(QStringLiteral("--password and --password-file exclude each other"));
    // Taken out of the environment whichever source is used.
    QString environmentPassword;
    const bool fromEnvironment = PasswordSource::takeFromEnvironment(environmentPassword);
    if (parsed.isSet("password-file"))
        options.password = PasswordSource::fromFile(parsed.value("password-file"));
    else if (parsed.isSet("password"))
        options.password = parsed.value("password");
    else if (fromEnvironment)
        options.password = environmentPassword;
    PasswordSource::requireSendable(options.password);
    return parsed.isSet("password-file") || parsed.isSet("password") || fromEnvironment;
}

void readLint(const Parser& parsed, StartOptions& options) {
    options.lintFiles = parsed.parser.positionalArguments();
    options.lintDevices = parsed.values("device");
    options.lintJson = choiceOf(QStringLiteral("lint-format"), parsed.value("lint-format"),
                                {QStringLiteral("text"), QStringLiteral("json")}) == 1;
    options.lintNotes = choiceOf(QStringLiteral("lint-notes"), parsed.value("lint-notes"),
                                 {QStringLiteral("yes"), QStringLiteral("no")}) == 0;
    if (options.lintFiles.isEmpty())
        throw Error(QStringLiteral("--lint needs at least one sheet file"));
}

void readCheck(const Parser& parsed, const QStringList& arguments, StartOptions& options) {
    for (const auto& [name, expected] : {std::pair{"expect-type", &options.expectedType},
                                         std::pair{"expect-serial", &options.expectedSerial}}) {
        *expected = parsed.value(name);
        if (parsed.isSet(name) && expected->isEmpty())
            throw Error(QStringLiteral("Invalid value for --%1: empty").arg(QLatin1String(name)));
    }
    if (parsed.isSet("timeout"))
        options.checkTimeoutMs =
            millisecondsOf(QStringLiteral("timeout"), parsed.value("timeout"), 0.1, 600);
    options.compareFile = parsed.value("compare");
    options.diffOnly = parsed.isSet("diff");
    options.restoreFile = parsed.value("restore");
    options.steps = stepsOf(arguments);
    options.answerYes = choiceOf(QStringLiteral("answer"), parsed.value("answer"),
                                 {QStringLiteral("no"), QStringLiteral("yes")}) == 1;
    if (parsed.isSet("stay"))
        options.staySeconds = numberOf(QStringLiteral("stay"), parsed.value("stay"), 0, 24 * 3600);
    if (parsed.isSet("settings"))
        options.settings = ReadSettingsFile(parsed.value("settings"));
    for (const QString& text : parsed.values("set"))
        options.settings.append(ParseSettingRequest(text));
    options.json = parsed.isSet("json");
    options.info = parsed.isSet("info");
    options.supportFile = parsed.value("support-file");
    options.backupFile = parsed.value("backup");
    options.backupAlways = choiceOf(QStringLiteral("backup-when"), parsed.value("backup-when"),
                                    {QStringLiteral("always"), QStringLiteral("change")}) == 0;
    options.requireSheet = parsed.isSet("require-sheet");
    // A mistyped folder would find no sheet, and the settings would go unchecked.
    if (parsed.isSet("sheets") && !QFileInfo(options.sheetDirectory).isDir())
        throw Error(QStringLiteral("--sheets: %1 is no folder").arg(options.sheetDirectory));
    if (parsed.isSet("backup") && (options.backupFile.isEmpty() || !options.offlineFile.isEmpty()))
        throw Error(QStringLiteral("--backup needs a file name and a device (--address)"));
    if (options.json && !options.compareFile.isEmpty())
        throw Error(QStringLiteral("--json does not work with --compare"));
    options.batchWorker = parsed.isSet("batch-worker");
    // Without a screen nobody sees the pre-filled address: a run never connects to it.
    if (!parsed.isSet("address") && parsed.value("offline").isEmpty() && !parsed.isSet("targets") &&
        !options.batchWorker)
        throw Error(QStringLiteral("--check needs --address HOST, or --offline FILE"));
}

// Qt reads the style sheet a user names whole, whatever it is: a FIFO or a device
// would block the start or never end. Qt is handed only a regular file of a style
// sheet's size.
void checkStyleSheet(const QString& fileName) {
    constexpr qint64 MaxStyleSheetBytes = 1024 * 1024;
    try {
        readBoundedRegularFile(fileName, MaxStyleSheetBytes);
    } catch (const Error& e) {
        throw Error(QStringLiteral("-stylesheet: %1").arg(e.message()));
    }
}

} // namespace

bool isDebugSwitch(const QString& parameter) {
    if (parameter.size() < 2 || (parameter[0] != u'/' && parameter[0] != u'-'))
        return false;
    return QStringView(parameter).mid(1).compare(u"/debug", Qt::CaseInsensitive) == 0;
}

int qtOptionLength(const QStringList& arguments, qsizetype index) {
    // Those that take a value, then those that stand alone.
    static const QStringList withValue{
        QStringLiteral("style"),         QStringLiteral("stylesheet"),
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowtitle"),
        QStringLiteral("qwindowicon"),   QStringLiteral("session"),
        QStringLiteral("display"),       QStringLiteral("geometry"),
        QStringLiteral("title"),         QStringLiteral("name"),
        QStringLiteral("visual"),        QStringLiteral("ncols"),
        QStringLiteral("cmap"),          QStringLiteral("dialogs")};
    static const QStringList alone{QStringLiteral("reverse"),  QStringLiteral("widgetcount"),
                                   QStringLiteral("testability"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"),   QStringLiteral("sync")};
    const QString& argument = arguments[index];
    if (!argument.startsWith(u'-'))
        return 0;
    const QString name = argument.mid(argument.startsWith(QStringLiteral("--")) ? 2 : 1);
    if (alone.contains(name))
        return 1;
    if (withValue.contains(name)) {
        if (index + 1 < arguments.size())
            return 2;
        // Qt would read the name as bundled one-letter options (-stylesheet as -s -t
        // ... -h, the help).
        throw Error(QStringLiteral("Missing value after '%1'.").arg(argument));
    }
    const qsizetype equals = name.indexOf(u'=');
    if (equals > 0 && (withValue.contains(name.left(equals)) ||
                       name.left(equals) == QStringLiteral("qmljsdebugger")))
        return 1;
    return 0;
}

namespace {

StartOptions parseArguments(const QStringList& arguments) {
    StartOptions options;
    QStringList forParser;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0 && isDebugSwitch(arguments[i])) {
            options.debugSwitch = true;
            continue;
        }
        const int qtOption = i > 0 ? qtOptionLength(arguments, i) : 0;
        if (qtOption == 0) {
            forParser.append(arguments[i]);
            continue;
        }
        const QString& option = arguments[i];
        const QString bare = option.mid(option.startsWith(QStringLiteral("--")) ? 2 : 1);
        if (bare == QStringLiteral("style"))
            options.qtStyle = arguments[i + 1];
        else if (bare.startsWith(QStringLiteral("style=")))
            options.qtStyle = bare.mid(6);
        else if (bare == QStringLiteral("stylesheet"))
            checkStyleSheet(arguments[i + 1]);
        else if (bare.startsWith(QStringLiteral("stylesheet=")))
            checkStyleSheet(bare.mid(11));
        i += qtOption - 1;
    }

    Parser parsed;
    if (!parsed.parser.parse(forParser)) {
        // Unknown options are named and ignored, as the program always ignored
        // parameters it does not know; a known option without its value is an error.
        options.ignoredOptions = parsed.parser.unknownOptionNames();
        if (options.ignoredOptions.isEmpty())
            throw Error(parsed.parser.errorText());
    }
    if (parsed.parser.isSet(parsed.help)) {
        options.mode = Mode::Help;
        // The parser runs before the application object exists, so it names the
        // program itself.
        options.helpText = parsed.parser.helpText().replace(
            QStringLiteral("<executable_name>"), arguments.isEmpty()
                                                     ? QStringLiteral("konfidor")
                                                     : QFileInfo(arguments.first()).fileName());
        return options;
    }
    if (parsed.parser.isSet(parsed.version)) {
        options.mode = Mode::Version;
        return options;
    }

    Mode mode = selectedMode(parsed);
    if (mode == Mode::Check && parsed.isSet("targets"))
        mode = Mode::Batch;
    // Automation must not take a mistyped option for one that did nothing.
    if (mode != Mode::Windowed && !options.ignoredOptions.isEmpty())
        throw Error(QStringLiteral("unknown options: %1")
                        .arg(options.ignoredOptions.join(QStringLiteral(", "))));
    refuseOutOfMode(parsed, mode);
    refuseEmptyKindOfRun(parsed);
    refuseUnfitPaths(parsed);

    options.debugSwitch = options.debugSwitch || parsed.isSet("debug");
    if (parsed.isSet("address")) {
        options.address = parsed.value("address");
        if (options.address.trimmed().isEmpty())
            throw Error(QStringLiteral("Invalid value for --address: empty"));
    }
    const bool passwordGiven = readPassword(parsed, options);
    if (parsed.isSet("port"))
        options.port =
            static_cast<quint16>(numberOf(QStringLiteral("port"), parsed.value("port"), 1, 65535));
    options.sheetDirectory = parsed.value("sheets");
    options.offlineFile = parsed.value("offline");
    options.logFile = parsed.value("log-file");
    options.recordFile = parsed.value("record");
    options.saveFile = parsed.value("save");
    options.historyDirectory = parsed.value("history");
    if (options.historyDirectory == QLatin1String("off")) {
        options.keepHistory = false;
        options.historyDirectory.clear();
    }
    options.mode = mode;
    if (parsed.isSet("forget-devices"))
        options.mode = Mode::ForgetDevices;
    if (mode == Mode::Lint)
        readLint(parsed, options);
    if (mode == Mode::Scan) {
        options.scanRange = parsed.value("scan");
        options.json = parsed.isSet("json");
        if (parsed.isSet("timeout"))
            options.scanTimeoutMs =
                millisecondsOf(QStringLiteral("timeout"), parsed.value("timeout"), 0.1, 60);
        // Only a password given on purpose logs in: the pre-filled one never does.
        if (passwordGiven)
            options.scanPassword = options.password;
    }
    if (mode == Mode::Preview) {
        options.previewFile = parsed.value("preview");
        const QStringList devices = parsed.values("device");
        if (devices.size() > 1)
            throw Error(QStringLiteral("--preview takes one --device"));
        options.previewDevice = devices.value(0);
    }
    if (mode == Mode::Check || mode == Mode::Batch)
        readCheck(parsed, forParser, options);
    if (mode == Mode::Batch) {
        options.targetsFile = parsed.value("targets");
        if (parsed.isSet("parallel"))
            options.batchParallel = numberOf(QStringLiteral("parallel"), parsed.value("parallel"), 1,
                                             StartOptions::MaxBatchParallel);
    }
    return options;
}

} // namespace

StartOptions parse(const QStringList& arguments) {
    try {
        return parseArguments(arguments);
    } catch (const Error& e) {
        const std::optional<Selects> asked = askedMode(arguments);
        throw UsageError(e.message(), asked ? asked->usageStatus : WindowedUsage);
    }
}

std::vector<PathOption> pathOptions() {
    std::vector<PathOption> paths;
    for (const KnownOption& known : Options) {
        if (!known.value.path)
            continue;
        PathOption path{QLatin1String(known.name), *known.value.path, Mode::Windowed, {}, false};
        if (!(known.modes & Window)) {
            for (const KnownOption* row : modeOptions()) {
                // The batch is reached through the check mode's option: --check --targets.
                const unsigned reached =
                    bitOf(row->selects->mode) | (row->selects->mode == Mode::Check ? Batch : 0u);
                if (known.modes & reached) {
                    path.mode = (known.modes & bitOf(row->selects->mode)) ? row->selects->mode
                                                                          : Mode::Batch;
                    path.modeOption = dashed(*row);
                    path.modeOptionTakesValue = row->value.name != nullptr;
                    break;
                }
            }
        }
        paths.push_back(path);
    }
    return paths;
}

int usageStatus(StartOptions::Mode mode) {
    if (mode == Mode::Batch)
        return BatchMode::Usage;
    for (const KnownOption* row : modeOptions()) {
        if (row->selects->mode == mode)
            return row->selects->usageStatus;
    }
    return WindowedUsage;
}

} // namespace CommandLine
