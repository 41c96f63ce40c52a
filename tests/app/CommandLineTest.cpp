#include "app/CommandLine.h"

#include "app/PasswordSource.h"
#include "platform/Error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

StartOptions parse(QStringList parameters) {
    parameters.prepend(QStringLiteral("konfidor"));
    return CommandLine::parse(parameters);
}

// A file named `name` in `directory` that holds `content`; its path.
QString fileWith(const QTemporaryDir& directory, const QString& name, const QByteArray& content) {
    const QString path = directory.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
    return path;
}

// The message a command line is refused with.
QString refusal(const QStringList& parameters) {
    try {
        parse(parameters);
    } catch (const Error& e) {
        return e.message();
    }
    return QStringLiteral("(accepted)");
}

} // namespace

TEST(CommandLine, DebugSwitchNeedsTwoCharactersBeforeTheWord) {
    for (const char* matching : {"//debug", "-/debug", "//DEBUG", "-/Debug", "//dEbUg"})
        EXPECT_TRUE(CommandLine::isDebugSwitch(QString::fromLatin1(matching))) << matching;
    for (const char* other : {"/debug", "-debug", "debug", "--debug", "///debug", "//debugx",
                              "/-debug", "-", "", "//debu", "\\/debug"})
        EXPECT_FALSE(CommandLine::isDebugSwitch(QString::fromLatin1(other))) << other;
}

TEST(CommandLine, SwitchFormsAreFoundAnywhereAndKeptFromTheParser) {
    // "-/debug" would be an unknown option to the parser; it must not reach it.
    const StartOptions options = parse({"--address", "10.0.0.1", "-/DEBUG"});
    EXPECT_TRUE(options.debugSwitch);
    EXPECT_TRUE(options.ignoredOptions.isEmpty());
    EXPECT_EQ(options.address, "10.0.0.1");
    EXPECT_TRUE(parse({"//debug"}).debugSwitch);
    EXPECT_TRUE(parse({"--debug"}).debugSwitch);
}

// Qt's own options belong to the application object: the parser neither reads them
// as bundled letters nor takes their values for its own.
TEST(CommandLine, QtsOwnOptionsAndTheirValuesAreLeftToQt) {
    QTemporaryDir directory;
    const QString look =
        fileWith(directory, QStringLiteral("look.qss"), "QPushButton { color: black; }");
    const StartOptions options =
        parse({"-style", "Windows", "-stylesheet", look, "--address", "10.0.0.2", "-reverse",
               "-platform", "xcb", "-qwindowgeometry", "300x200+0+0", "--style=Fusion"});
    EXPECT_TRUE(options.ignoredOptions.isEmpty()) << options.ignoredOptions.join(u' ').toStdString();
    EXPECT_EQ(options.mode, StartOptions::Mode::Windowed);
    EXPECT_EQ(options.address, "10.0.0.2");
    EXPECT_EQ(options.qtStyle, "Fusion");
    // The check mode refuses unknown options: Qt's are none.
    EXPECT_NO_THROW(parse({"--check", "--offline", "x.xm", "-platform", "offscreen"}));
    // A Qt option name without its value is refused, as the program's own are.
    for (const char* alone : {"-style", "-stylesheet", "--platform"})
        EXPECT_THROW(parse({"--address", "10.0.0.2", alone}), Error) << alone;
    // Qt would read whatever the style sheet's name stands for, whole: only a regular
    // file of a style sheet's size is handed on.
    EXPECT_NO_THROW(parse({"-stylesheet=" + look}));
    QFile huge(directory.filePath(QStringLiteral("huge.qss")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    ASSERT_TRUE(huge.resize(2 * 1024 * 1024));
    huge.close();
    for (const QString& unusable :
         {directory.path(), huge.fileName(), QStringLiteral("/dev/zero"), look + "-missing"})
        EXPECT_THROW(parse({"-stylesheet", unusable}), Error) << unusable.toStdString();
}

TEST(CommandLine, ParametersThatAreNoSwitchLeaveItOff) {
    EXPECT_FALSE(parse({}).debugSwitch);
    EXPECT_FALSE(parse({"/debug"}).debugSwitch);
    const StartOptions dashed = parse({"-debug"});
    EXPECT_FALSE(dashed.debugSwitch);
    // Unknown options are named and the program still runs.
    EXPECT_FALSE(dashed.ignoredOptions.isEmpty());
    EXPECT_EQ(dashed.mode, StartOptions::Mode::Windowed);
}

TEST(CommandLine, TheProgramNameIsNeverTakenForTheSwitch) {
    EXPECT_FALSE(CommandLine::parse({QStringLiteral("//debug")}).debugSwitch);
}

TEST(CommandLine, FieldsAndPortHaveDefaultsAndCanBeGiven) {
    const StartOptions defaults = parse({});
    EXPECT_EQ(defaults.address, StartOptions::DefaultAddress);
    EXPECT_EQ(defaults.password, "ZEFIR");
    EXPECT_EQ(defaults.port, 9999);
    EXPECT_TRUE(defaults.sheetDirectory.isEmpty());

    const StartOptions given = parse({"--address", "127.0.0.1", "--password", "Žluťák", "--port",
                                      "40123", "--sheets", "/tmp/sheets"});
    EXPECT_EQ(given.address, "127.0.0.1");
    EXPECT_EQ(given.password, QStringLiteral("Žluťák"));
    EXPECT_EQ(given.port, 40123);
    EXPECT_EQ(given.sheetDirectory, "/tmp/sheets");
    EXPECT_EQ(parse({"--password="}).password, "");
}

// The password need not stand in the process list: a file only its owner reads, or
// the environment, which the program then clears for anything it starts.
TEST(CommandLine, ThePasswordComesFromAPrivateFileOrTheEnvironment) {
    QTemporaryDir directory;
    const QString file = fileWith(directory, QStringLiteral("heslo"), "Žluťák\r\nsecond line\n");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(parse({"--password-file", file}).password, QStringLiteral("Žluťák"));
    EXPECT_THROW(parse({"--password-file", file, "--password", "x"}), Error);
    EXPECT_THROW(parse({"--password-file", directory.filePath("missing")}), Error);
#ifdef Q_OS_WIN
    // No mode bits there: what others cannot read is what lies in the user's profile.
    const QString open = QDir::current().filePath(QStringLiteral("heslo-mimo-profil"));
    const QString expected = QStringLiteral("is outside the user's profile folder");
    const bool outside = !open.startsWith(QDir::homePath() + u'/', Qt::CaseInsensitive);
    if (outside) {
        QFile copy(open);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write("x\n");
    }
    const auto removeOpen = qScopeGuard([&] { QFile::remove(open); });
#else
    const QString open = file;
    const QString expected = QStringLiteral("can be read by other users");
    const bool outside = true;
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
#endif
    if (outside) {
        try {
            parse({"--password-file", open});
            ADD_FAILURE() << "a password file others can read was taken";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(expected)) << e.message().toStdString();
        }
    }

#ifdef Q_OS_UNIX
    // A FIFO or a device is no password file, whatever its permissions say.
    const QString fifo = directory.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    for (const QString& special : {fifo, QStringLiteral("/dev/zero")}) {
        try {
            PasswordSource::fromFile(special);
            ADD_FAILURE() << "read " << special.toStdString();
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().endsWith(QStringLiteral("není to obyčejný soubor.")))
                << e.message().toStdString();
        }
    }
#endif

    qputenv("KONFIDOR_PASSWORD", "z prostredi");
    EXPECT_EQ(parse({"--check", "--offline", "x.xm"}).password, QStringLiteral("z prostredi"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("KONFIDOR_PASSWORD"));
    qputenv("KONFIDOR_PASSWORD", "z prostredi");
    EXPECT_EQ(parse({"--password", "dany"}).password, QStringLiteral("dany"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("KONFIDOR_PASSWORD"));

    // A character the device's code page lacks would go as "?", and a device whose
    // password holds "?" would let it in: refused from every source, the character
    // unnamed (it is part of the secret).
    const QString refused = QStringLiteral(
        "Heslo obsahuje znak mimo kódování, který zařízení nepřijme (kódování Windows-1250 "
        "jej nemá). Nic nebylo odesláno.");
    qputenv("KONFIDOR_PASSWORD", "a😀b");
    EXPECT_EQ(refusal({"--check", "--offline", "x.xm"}), refused);
    EXPECT_EQ(refusal({"--password", "a\u0416b"}), refused);
    const QString foreign = fileWith(directory, QStringLiteral("ciziheslo"), "a\xef\xbf\xbe" "b\n");
    ASSERT_TRUE(QFile::setPermissions(foreign, QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_EQ(refusal({"--password-file", foreign}), refused);
}

TEST(CommandLine, MissingOrInvalidValuesAreErrors) {
    EXPECT_THROW(parse({"--address"}), Error);
    EXPECT_THROW(parse({"--port", "0"}), Error);
    EXPECT_THROW(parse({"--port", "65536"}), Error);
    EXPECT_THROW(parse({"--port", "x"}), Error);
    EXPECT_THROW(parse({"--answer", "maybe"}), Error);
    EXPECT_THROW(parse({"--check", "--stay", "-1"}), Error);
    // Headless steps in the windowed program would be ignored.
    EXPECT_THROW(parse({"--run", "Set;"}), Error);
    EXPECT_THROW(parse({"--offline", "x.xm", "--fire", "bSave.OnClick"}), Error);
    EXPECT_THROW(parse({"--answer", "yes"}), Error);
    EXPECT_NO_THROW(parse({"--check", "--address", "127.0.0.1", "--run", "Set;", "--answer", "yes"}));
    // Nobody sees the pre-filled address without a screen: a run never connects to it.
    EXPECT_THROW(parse({"--check", "--run", "Set;"}), Error);
    EXPECT_THROW(parse({"--check", "--offline="}), Error);
    EXPECT_THROW(parse({"--check", "--offline", "x.xm", "--expect-serial="}), Error);
    for (const char* timeout : {"nan", "0", "-1", "601", "x"})
        EXPECT_THROW(parse({"--check", "--offline", "x.xm", "--timeout", timeout}), Error) << timeout;
    const StartOptions fleet = parse({"--check", "--address", "10.0.0.5", "--timeout", "2.5",
                                      "--expect-type", "DEMO-485", "--expect-serial", "SC-1"});
    EXPECT_EQ(fleet.checkTimeoutMs, 2500);
    EXPECT_EQ(fleet.expectedSerial, "SC-1");
    for (const char* seconds : {"nan", "inf", "-1", "0", "1e9", "x"})
        EXPECT_THROW(parse({"--scan", "127.0.0.1", "--timeout", seconds}), Error) << seconds;
    EXPECT_EQ(parse({"--scan", "127.0.0.1", "--timeout", "0.5"}).scanTimeoutMs, 500);
    // An empty value (an unset variable) must not make a run of another kind.
    for (const QStringList& empty : {QStringList{"--scan="}, QStringList{"--preview", ""},
                                     QStringList{"--check", "--offline", " "},
                                     QStringList{"--check", "--restore="}})
        EXPECT_THROW(parse(empty), Error) << empty.join(' ').toStdString();
}

// Every option belongs to the modes that use it; anywhere else it is refused, never
// taken for one that did something. The messages speak one language.
TEST(CommandLine, OptionsOutsideTheirModeAreRefused) {
    EXPECT_EQ(refusal({"--lint", "s.xml", "--compare", "x.xm", "--restore", "y.xm", "--diff"}),
              QStringLiteral("--compare works only with --check"));
    EXPECT_EQ(refusal({"--lint", "s.xml", "--address", "127.0.0.1"}),
              QStringLiteral("--address works only in the windowed program or with --check"));
    EXPECT_EQ(refusal({"--check", "--offline", "x.xm", "--lint-notes", "no"}),
              QStringLiteral("--lint-notes works only with --lint"));
    EXPECT_EQ(refusal({"--compare", "x.xm"}), QStringLiteral("--compare works only with --check"));
    EXPECT_EQ(refusal({"--lint", "--check", "s.xml"}),
              QStringLiteral("--check and --lint exclude each other"));
    EXPECT_EQ(refusal({"--lint"}), QStringLiteral("--lint needs at least one sheet file"));
    EXPECT_EQ(refusal({"--lint", "s.xml", "--lint-format", "xml"}),
              QStringLiteral("Invalid value for --lint-format: xml (text or json)"));
    EXPECT_EQ(refusal({"--port", "abc"}), QStringLiteral("Invalid value for --port: abc (1 to 65535)"));
    EXPECT_EQ(refusal({"--check", "--stay", "abc"}),
              QStringLiteral("Invalid value for --stay: abc (0 to 86400)"));
    EXPECT_EQ(refusal({"--lint", "s.xml", "--lint-notes", "no"}), QStringLiteral("(accepted)"));
    EXPECT_FALSE(parse({"--lint", "s.xml", "--lint-notes", "no"}).lintNotes);
    EXPECT_EQ(refusal({"--preview", "s.xml", "--lint"}),
              QStringLiteral("--preview excludes --check and --lint"));
    EXPECT_EQ(refusal({"--scan=10.0.0.1", "--preview", "s.xml"}),
              QStringLiteral("--scan excludes --check, --lint and --preview"));
    // A batch hands each converter's run only what a run of many converters can share.
    EXPECT_EQ(refusal({"--check", "--targets", "t.txt", "--run", "Set;"}),
              QStringLiteral("--run does not work with --targets"));
    EXPECT_EQ(refusal({"--check", "--targets", "t.txt", "--expect-serial", "X"}),
              QStringLiteral("--expect-serial does not work with --targets"));
    EXPECT_EQ(refusal({"--scan=10.0.0.1", "--parallel", "2"}),
              QStringLiteral("--parallel works only with --check --targets"));
    const StartOptions batch = parse({"--check", "--targets", "t.txt", "--parallel", "3", "--set",
                                      "INFO.name=x", "--answer", "yes"});
    EXPECT_EQ(batch.mode, StartOptions::Mode::Batch);
    EXPECT_EQ(batch.batchParallel, 3);
    EXPECT_EQ(batch.settings.size(), 1);
    EXPECT_EQ(CommandLine::usageStatus(StartOptions::Mode::Batch), 3);
}

// A refused command line ends with the status of the mode it asked for, also when the
// parser stopped before it knew the mode; the windowed program's is 1.
TEST(CommandLine, ARefusalCarriesTheStatusOfTheModeAskedFor) {
    const auto status = [](const QStringList& parameters) {
        try {
            parse(parameters);
        } catch (const CommandLine::UsageError& e) {
            return e.status();
        }
        return -1;
    };
    EXPECT_EQ(status({"--port"}), 1);
    EXPECT_EQ(status({"--forget-devices", "--port", "0"}), 1);
    EXPECT_EQ(status({"--lint", "--port"}), 3);
    EXPECT_EQ(status({"--check", "--offline", "x.xm", "--bogus"}), 3);
    EXPECT_EQ(status({"--scan"}), 3);
    EXPECT_EQ(status({"--preview=", "--port", "1"}), 3);
    EXPECT_EQ(CommandLine::usageStatus(StartOptions::Mode::Windowed), 1);
    EXPECT_EQ(CommandLine::usageStatus(StartOptions::Mode::Scan), 3);
}

#ifdef Q_OS_UNIX
// Every option the table marks as naming a file or a folder, walked with what someone
// may leave at that name: a FIFO, a link to another's file, a device and a read-only
// folder. None holds the start, none is written through, each is refused naming the
// option, the name and the reason, with the status of the mode asked for. A folder
// option takes the folder; what it cannot write there costs no start.
TEST(CommandLine, EveryNamedFileRefusesFifosLinksAndDevices) {
    QTemporaryDir directory;
    const QString victim = fileWith(directory, QStringLiteral("someone-elses"), "their own");
    const QString regular = fileWith(directory, QStringLiteral("regular.xml"), "<x/>");
    const QString fifo = directory.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const QString link = directory.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(victim, link));
    const QString readOnly = directory.filePath(QStringLiteral("read-only"));
    ASSERT_TRUE(QDir().mkdir(readOnly));
    ASSERT_TRUE(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));

    const QString notRegular = QStringLiteral("není to obyčejný soubor.");
    const QString notFolder = QStringLiteral("není to složka.");
    struct Plant {
        QString path;
        QString fileRefusal;
        QString folderRefusal; // none: taken
    };
    const Plant plants[] = {{fifo, notRegular, notFolder},
                            {link, QStringLiteral("je to symbolický odkaz."), notFolder},
                            {QStringLiteral("/dev/zero"), notRegular, notFolder},
                            {readOnly, notRegular, QString()}};

    // The parse on a thread of its own, so that a hang fails the test instead of
    // holding it.
    const auto refusal = [](const QStringList& arguments, int& status) {
        std::packaged_task<QString()> task([arguments, &status] {
            try {
                CommandLine::parse(arguments);
            } catch (const CommandLine::UsageError& e) {
                status = e.status();
                return e.message();
            }
            return QString();
        });
        std::future<QString> result = task.get_future();
        std::thread(std::move(task)).detach();
        if (result.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            std::fprintf(stderr, "%s hung\n", qPrintable(arguments.join(u' ')));
            std::_Exit(EXIT_FAILURE);
        }
        return result.get();
    };

    const std::vector<CommandLine::PathOption> options = CommandLine::pathOptions();
    ASSERT_GE(options.size(), 10u) << "the table marks no file options";
    for (const CommandLine::PathOption& option : options) {
        for (const Plant& plant : plants) {
            QStringList arguments{QStringLiteral("konfidor")};
            if (!option.modeOption.isEmpty())
                arguments << (option.modeOptionTakesValue ? option.modeOption + u'=' + regular
                                                          : option.modeOption);
            arguments << QStringLiteral("--") + option.name << plant.path;
            const QString named = QStringLiteral("--%1 %2: ").arg(option.name, plant.path);
            const QString expected = option.kind == NamedFile::Kind::File ? plant.fileRefusal
                                                                          : plant.folderRefusal;
            int status = -1;
            const QString message = refusal(arguments, status);
            SCOPED_TRACE(arguments.join(u' ').toStdString());
            if (expected.isEmpty()) {
                EXPECT_FALSE(message.startsWith(named)) << message.toStdString();
            } else {
                EXPECT_EQ(message, named + expected);
                EXPECT_EQ(status, CommandLine::usageStatus(option.mode));
            }
        }
    }
    EXPECT_EQ(QFileInfo(fifo).isFile(), false);
    EXPECT_TRUE(QFileInfo(link).isSymbolicLink());
    QFile kept(victim);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "their own");
    EXPECT_EQ(QDir(readOnly).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
}
#endif

TEST(CommandLine, HeadlessStepsKeepTheirOrderAcrossRunAndFire) {
    const StartOptions options =
        parse({"--check", "--offline", "x.xm", "--run", "a;", "--fire=b.OnClick", "--answer", "yes",
               "--run=--fire", "--fire", "c.OnChange", "--stay", "5"});
    EXPECT_EQ(options.mode, StartOptions::Mode::Check);
    EXPECT_TRUE(options.answerYes);
    EXPECT_EQ(options.staySeconds, 5);
    using Kind = StartOptions::Step::Kind;
    ASSERT_EQ(options.steps.size(), 4);
    const std::pair<Kind, QString> expected[] = {{Kind::Run, "a;"},
                                                 {Kind::Fire, "b.OnClick"},
                                                 {Kind::Run, "--fire"},
                                                 {Kind::Fire, "c.OnChange"}};
    for (qsizetype i = 0; i < 4; ++i) {
        EXPECT_EQ(options.steps[i].kind, expected[i].first) << i;
        EXPECT_EQ(options.steps[i].text, expected[i].second) << i;
    }
}

TEST(CommandLine, HelpAndVersionAreActionsOfTheirOwn) {
    const StartOptions help = parse({"--help"});
    EXPECT_EQ(help.mode, StartOptions::Mode::Help);
    for (const char* option : {"--address", "--password", "--port", "--debug", "--sheets"})
        EXPECT_TRUE(help.helpText.contains(QLatin1String(option))) << option;
    EXPECT_EQ(parse({"--version"}).mode, StartOptions::Mode::Version);
}
