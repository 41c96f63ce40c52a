/*
 * Runs the check mode for many converters by starting copies of this program as workers and
 * feeding each of them one converter at a time. BatchMode::run checks the settings, then BatchRun
 * queues target indices. startMore hands each index to an idle worker, or spawns one up to
 * batchParallel. give writes a JSON argument line and arms a deadline. takeOutput or ended turns
 * the worker's reply, or its death, into one report. done schedules the next round through the
 * event loop, and finishIfDone quits that loop once no worker holds a converter and nothing more
 * may start. BatchMode::work is the worker's side: one CheckMode for each line read from standard
 * input.
 */
#include "app/BatchMode.h"

#include "app/CheckMode.h"
#include "app/CommandLine.h"
#include "app/FailureCodes.h"
#include "app/run/BatchTargets.h"
#include "app/run/CheckRecords.h"
#include "app/run/ConverterLock.h"
#include "platform/Error.h"
#include "platform/TerminationRequests.h"
#include "platform/console/Console.h"
#include "platform/files/WholeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>
#include <memory>

namespace {

// A worker's line of arguments for one converter: a few file names and words.
constexpr qint64 MaxArgumentsBytes = 1024 * 1024;

// Each piece is flushed at once, so a report line and the progress line on standard error appear
// in the order they were printed.
void print(std::FILE* stream, const QByteArray& bytes) {
    std::fputs(bytes.constData(), stream);
    std::fflush(stream);
}

// How long one converter's run may take at most: the wait for another run's lock,
// then twice a login (before "Set" and after the reset) and the wait for the answer.
int deadlineMs(const StartOptions& options) {
    // With --timeout of 20 s a login gets 40000 ms, so the deadline is DefaultWaitMs + 80000 +
    // 60000. Without --timeout it is DefaultWaitMs + 140000.
    const int login = options.checkTimeoutMs > 0 ? 2 * options.checkTimeoutMs : 40000;
    return ConverterLock::DefaultWaitMs + 2 * login + 60000;
}

// The settings of every converter's run: those of the command line, then its own,
// which win over one of the same name (a run refuses a setting asked twice). Values go
// through a private file, never a command line.
QByteArray settingsText(const QList<SettingRequest>& common, const QList<SettingRequest>& own) {
    QList<SettingRequest> merged = common;
    for (const SettingRequest& request : own) {
        // A converter's own request replaces any common one of the same name. Common A=1, B=2 with
        // own B=3 gives A=1 then B=3, with B moved to the end.
        merged.removeIf([&](const SettingRequest& given) { return given.setting == request.setting; });
        merged.append(request);
    }
    QByteArray text;
    for (const SettingRequest& request : merged)
        text += (request.setting + u'=' + request.value + u'\n').toUtf8();
    return text;
}

// A settings file trims the space around a value; such a value would not arrive as given.
void requireTrimmedValues(const QList<SettingRequest>& settings, const QString& where) {
    // A value such as " 5" differs from its trimmed form and throws, naming `where`: "--set" or
    // the target's settings file.
    for (const SettingRequest& request : settings)
        if (request.value != request.value.trimmed())
            throw Error(QStringLiteral("%1: the value of %2 begins or ends with a space")
                            .arg(where, request.setting));
}

// The report of a run that left none (killed at its deadline, crashed): the keys of
// every report, what is unknown null.
QJsonObject reportWithout(const BatchTarget& target, const QString& text) {
    // Only the address and port are known without the worker's report, so the identity fields are
    // null.
    const QJsonObject device{{QStringLiteral("address"), target.address},
                             {QStringLiteral("port"), target.port},
                             {QStringLiteral("type"), QJsonValue()},
                             {QStringLiteral("version"), QJsonValue()},
                             {QStringLiteral("serial"), QJsonValue()},
                             {QStringLiteral("name"), QJsonValue()}};
    return QJsonObject{{QStringLiteral("changes"), QJsonArray()},
                       {QStringLiteral("code"), FailureCodeName(FailureCode::Error)},
                       {QStringLiteral("device"), device},
                       {QStringLiteral("exit"), CheckMode::Failed},
                       {QStringLiteral("message"), text},
                       {QStringLiteral("messages"), QJsonArray{text}},
                       {QStringLiteral("result"), QStringLiteral("failed")},
                       {QStringLiteral("sheet"), QJsonValue()}};
}

class BatchRun : public QObject {
public:
    BatchRun(const StartOptions& options, std::vector<BatchTarget> targets)
        : options_(options), targets_(std::move(targets)), progress_(Console::isTerminal(stderr)) {
        if (!folder_.isValid())
            throw Error(QStringLiteral("Nelze vytvořit dočasnou složku: %1").arg(folder_.errorString()));
        environment_ = QProcessEnvironment::systemEnvironment();
        // Every worker inherits the password through its environment, so it never appears in the
        // JSON argument lines.
        environment_.insert(QStringLiteral("KONFIDOR_PASSWORD"), options.password);
        // The queue holds indices into targets_, in the order the targets file gave them.
        for (size_t i = 0; i < targets_.size(); ++i)
            waiting_.push_back(i);
    }

    int run() {
        // A request to end starts no further converter; those running finish.
        const TerminationRequests termination([this] {
            // A stop starts nothing new. finishIfDone quits the loop at once if no worker holds a
            // converter.
            stopping_ = true;
            finishIfDone();
        });
        startMore();
        // With no targets, or with every target already reported, the loop is never entered.
        if (!finishIfDone())
            QCoreApplication::exec();
        // Each worker ends when its input does.
        for (const auto& worker : workers_) {
            // Disconnecting first keeps a finished signal, emitted during the waits below, from
            // reaching ended(), which would erase from workers_ while this loop walks it.
            worker->process->disconnect(this);
            // Closing its input makes the worker's readLine return empty, and its loop returns 0.
            worker->process->closeWriteChannel();
        }
        for (const auto& worker : workers_)
            if (!worker->process->waitForFinished(10000))
                worker->process->kill();
        if (progress_)
            print(stderr, "\n");
        printSummary();
        // Targets still queued after a stop count against passing, just as failures do.
        return failed_ == 0 && notRun() == 0 ? CheckMode::Passed : BatchMode::SomeFailed;
    }

private:
    // A process of the program that runs one converter after another (--batch-worker),
    // so that the program's start is paid once per worker, not per converter; each run
    // is a check mode of its own, as a single run's.
    struct Worker {
        // Held by unique_ptr so that ended() can release the process to deleteLater while one of
        // its own signals is running.
        std::unique_ptr<QProcess> process;
        QTimer deadline;
        // The converter in hand; none: idle.
        const BatchTarget* target = nullptr;
        QString targetFolder;
        // Set by the deadline, so that ended() can tell a timeout from an exit with no report.
        bool killed = false;
        // The end of what it said on standard error, for a worker that ends unasked;
        // each failed run says why there too.
        QByteArray errors;
    };

    size_t notRun() const { return waiting_.size(); }

    void startMore() {
        while (!stopping_ && !waiting_.empty()) {
            Worker* idle = nullptr;
            // Picks the last idle worker found. A worker with a target is busy.
            for (const auto& worker : workers_)
                if (!worker->target)
                    idle = worker.get();
            // batchParallel caps how many worker processes exist. spawn() appends the new worker
            // with no target, ready to be given one.
            if (!idle && workers_.size() < size_t(options_.batchParallel))
                idle = spawn();
            if (!idle)
                return;
            const size_t index = waiting_.front();
            waiting_.pop_front();
            give(*idle, targets_[index]);
        }
    }

    Worker* spawn() {
        auto worker = std::make_unique<Worker>();
        Worker* entry = worker.get();
        // Each worker runs in its own folder (worker-1, worker-2, …) inside the temporary folder.
        // spawned_ only grows, so a replacement worker never reuses a name.
        const QString workFolder = folder_.filePath(QStringLiteral("worker-%1").arg(++spawned_));
        QDir().mkdir(workFolder);
        worker->process = std::make_unique<QProcess>();
        QProcess& process = *worker->process;
        process.setProgram(QCoreApplication::applicationFilePath());
        process.setArguments({QStringLiteral("--check"), QStringLiteral("--batch-worker")});
        process.setProcessEnvironment(environment_);
        process.setWorkingDirectory(workFolder);
        worker->deadline.setSingleShot(true);
        // The Worker outlives these connections: ended() stops the timer and disconnects the
        // process before erasing the Worker.
        QObject::connect(&worker->deadline, &QTimer::timeout, this, [entry] {
            entry->killed = true;
            entry->process->kill();
        });
        QObject::connect(&process, &QProcess::readyReadStandardOutput, this,
                         [this, entry] { takeOutput(*entry); });
        QObject::connect(&process, &QProcess::readyReadStandardError, this, [entry] {
            // Keeps only the last 4096 bytes of standard error, enough for the final line that
            // ended() quotes.
            entry->errors = (entry->errors + entry->process->readAllStandardError()).right(4096);
        });
        QObject::connect(&process, &QProcess::finished, this, [this, entry] { ended(entry); });
        // Queued: a start that fails reports within start(), before the worker has a target.
        QObject::connect(
            &process, &QProcess::errorOccurred, this,
            [this, entry](QProcess::ProcessError error) {
                // Only a failure to start is handled here.
                if (error == QProcess::FailedToStart)
                    ended(entry);
            },
            Qt::QueuedConnection);
        workers_.push_back(std::move(worker));
        process.start();
        return entry;
    }

    void give(Worker& worker, const BatchTarget& target) {
        worker.target = &target;
        // The target's folder is named by its line in the targets file and holds its settings
        // file. done() removes it.
        worker.targetFolder = folder_.filePath(QString::number(target.line));
        QJsonArray arguments;
        try {
            QDir().mkdir(worker.targetFolder);
            for (const QString& argument : argumentsFor(target, worker.targetFolder))
                arguments.append(argument);
        } catch (const Error& e) {
            // If the folder or settings file cannot be made, the target is reported failed without
            // the worker ever seeing it. done() frees the worker for the next one.
            done(worker, reportWithout(target, e.message()));
            return;
        }
        // One compact JSON array per line. JSON escapes a newline inside a string, so an argument
        // cannot split the line.
        worker.process->write(QJsonDocument(arguments).toJson(QJsonDocument::Compact) + '\n');
        // The deadline covers only this converter, starting once its line is written.
        worker.deadline.start(deadlineMs(options_));
    }

    // A worker prints one line a converter: its report.
    void takeOutput(Worker& worker) {
        while (worker.process->canReadLine()) {
            const QByteArray line = worker.process->readLine();
            // Lines that arrive while the worker holds no converter are dropped.
            if (!worker.target)
                continue;
            // A line that does not parse, or that holds only the "error" written by work(),
            // becomes a failed report. A line that does not parse gives an empty message.
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            done(worker, object.contains(QStringLiteral("result"))
                             ? object
                             : reportWithout(*worker.target,
                                             object.value(QStringLiteral("error")).toString()));
        }
    }

    void done(Worker& worker, const QJsonObject& result) {
        worker.deadline.stop();
        report(*worker.target, result);
        // A null target marks the worker idle again.
        worker.target = nullptr;
        QDir(worker.targetFolder).removeRecursively();
        // Queued: a worker's output may still be in its signal.
        QTimer::singleShot(0, this, [this] {
            startMore();
            finishIfDone();
        });
    }

    void ended(Worker* entry) {
        // A worker that ends while holding a converter reports that converter failed. An idle
        // worker ends silently.
        if (entry->target) {
            const BatchTarget& target = *entry->target;
            const QString text =
                entry->killed
                    ? QStringLiteral("Běh pro zařízení %1:%2 nedoběhl do %3 s a byl ukončen.")
                          .arg(target.address)
                          .arg(target.port)
                          .arg(deadlineMs(options_) / 1000)
                    : QStringLiteral("Běh pro zařízení %1:%2 skončil bez zprávy (stav %3): %4")
                          .arg(target.address)
                          .arg(target.port)
                          .arg(entry->process->exitCode())
                          .arg(QString::fromUtf8(entry->errors + entry->process->readAllStandardError())
                                   .trimmed()
                                   .section(u'\n', -1));
            // done() queues startMore, which runs after this worker is erased below, so a
            // replacement can be spawned in its place.
            done(*entry, reportWithout(target, text));
        }
        for (auto it = workers_.begin(); it != workers_.end(); ++it) {
            if (it->get() == entry) {
                entry->deadline.stop();
                entry->process->disconnect(this);
                // deleteLater, because this runs inside a slot called by one of this process's
                // signals.
                entry->process.release()->deleteLater();
                workers_.erase(it);
                break;
            }
        }
    }

    QStringList argumentsFor(const BatchTarget& target, const QString& workFolder) const {
        // --json makes each run print its report as the one line takeOutput reads.
        QStringList arguments{QStringLiteral("--check"), QStringLiteral("--json"),
                              QStringLiteral("--address=") + target.address,
                              QStringLiteral("--port=%1").arg(target.port),
                              QStringLiteral("--answer=") +
                                  QLatin1String(options_.answerYes ? "yes" : "no")};
        const auto add = [&](const char* option, const QString& value) {
            if (!value.isEmpty())
                arguments << QLatin1String(option) + value;
        };
        add("--sheets=", options_.sheetDirectory);
        // The history is turned "off" when it is not kept.
        add("--history=", options_.keepHistory ? options_.historyDirectory : QStringLiteral("off"));
        // A target's expected type wins over the one given on the command line.
        add("--expect-type=", target.expectedType.isEmpty() ? options_.expectedType : target.expectedType);
        add("--expect-serial=", target.expectedSerial);
        if (options_.checkTimeoutMs > 0)
            arguments << QStringLiteral("--timeout=%1").arg(options_.checkTimeoutMs / 1000.0);
        if (options_.diffOnly)
            arguments << QStringLiteral("--diff");
        if (options_.requireSheet)
            arguments << QStringLiteral("--require-sheet");
        if (!target.backupFile.isEmpty())
            arguments << QStringLiteral("--backup=") + target.backupFile
                      << QStringLiteral("--backup-when=") +
                             QLatin1String(options_.backupAlways ? "always" : "change");
        const QByteArray settings = settingsText(options_.settings, target.settings);
        // With no settings at all, no file is written and no --settings is passed.
        if (!settings.isEmpty()) {
            const QString file = workFolder + QStringLiteral("/settings.txt");
            // A write that fails throws Error, which give() catches and reports for this target.
            WholeFile::write(file, settings);
            arguments << QStringLiteral("--settings=") + file;
        }
        return arguments;
    }

    bool finishIfDone() {
        for (const auto& worker : workers_)
            if (worker->target)
                return false;
        // After a stop, targets still queued do not keep the loop running.
        if (!stopping_ && !waiting_.empty())
            return false;
        // quit is posted rather than called, so it takes effect from the event loop after the
        // current handler returns.
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

    void report(const BatchTarget& target, QJsonObject result) {
        ++done_;
        const QString outcome = result.value(QStringLiteral("result")).toString();
        // Counts reports by their result string. reportWithout always gives "failed".
        ++results_[outcome];
        // A report with a nonzero exit counts as failed and is tallied by its code.
        if (result.value(QStringLiteral("exit")).toInt() != 0) {
            ++failed_;
            ++codes_[result.value(QStringLiteral("code")).toString()];
        }
        if (options_.json) {
            result.insert(QStringLiteral("target"),
                          QJsonObject{{QStringLiteral("line"), target.line},
                                      {QStringLiteral("address"), target.address},
                                      {QStringLiteral("port"), target.port}});
            print(stdout, QJsonDocument(result).toJson(QJsonDocument::Compact) + '\n');
        } else {
            // Text line "ADDRESS:PORT RESULT", followed by " CODE: message" when the report names
            // a code.
            QString line = QStringLiteral("%1:%2 %3").arg(target.address).arg(target.port).arg(outcome);
            if (const QString code = result.value(QStringLiteral("code")).toString(); !code.isEmpty())
                line += QStringLiteral(" %1: %2").arg(
                    code, CheckRecords::escaped(result.value(QStringLiteral("message")).toString()));
            print(stdout, (line + u'\n').toUtf8());
        }
        if (progress_)
            print(stderr, QStringLiteral("\rbatch: %1/%2, %3 failed")
                              .arg(done_)
                              .arg(targets_.size())
                              .arg(failed_)
                              .toUtf8());
    }

    void printSummary() {
        if (options_.json) {
            QJsonObject results;
            for (auto it = results_.begin(); it != results_.end(); ++it)
                results.insert(it.key(), it.value());
            QJsonObject codes;
            for (auto it = codes_.begin(); it != codes_.end(); ++it)
                codes.insert(it.key(), it.value());
            const QJsonObject summary{{QStringLiteral("targets"), int(targets_.size())},
                                      {QStringLiteral("results"), results},
                                      {QStringLiteral("codes"), codes},
                                      {QStringLiteral("failed"), failed_},
                                      {QStringLiteral("not-run"), int(notRun())}};
            print(stdout, QJsonDocument(QJsonObject{{QStringLiteral("summary"), summary}})
                                  .toJson(QJsonDocument::Compact) +
                              '\n');
            return;
        }
        QStringList parts;
        for (auto it = results_.begin(); it != results_.end(); ++it)
            parts << QStringLiteral("%1 %2").arg(it.value()).arg(it.key());
        if (notRun() > 0)
            parts << QStringLiteral("%1 not run").arg(notRun());
        // Two "failed" results and one target left after a stop print "3 converters: 2 failed, 1
        // not run."
        print(stdout, QStringLiteral("%1 converters: %2.\n")
                          .arg(targets_.size())
                          .arg(parts.join(QStringLiteral(", ")))
                          .toUtf8());
    }

    // Held by reference: the caller's options must outlive the run.
    const StartOptions& options_;
    const std::vector<BatchTarget> targets_;
    const bool progress_;
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    std::deque<size_t> waiting_;
    std::vector<std::unique_ptr<Worker>> workers_;
    int spawned_ = 0;
    bool stopping_ = false;
    int done_ = 0;
    int failed_ = 0;
    QMap<QString, int> results_;
    QMap<QString, int> codes_;
};

} // namespace

int BatchMode::run(const StartOptions& options) {
    // The targets file is read before anything starts. A file that cannot be used throws with no
    // worker started.
    std::vector<BatchTarget> targets = BatchTargets::read(options.targetsFile, options.port);
    // Every value, from the command line and from each target's file, is checked before any run.
    requireTrimmedValues(options.settings, QStringLiteral("--set"));
    for (const BatchTarget& target : targets)
        requireTrimmedValues(target.settings, target.settingsFile);
    // The constructor throws if the temporary folder cannot be made.
    return BatchRun(options, std::move(targets)).run();
}

int BatchMode::work(const StartOptions& worker) {
    // Taken out of the environment by the first reading of the command line.
    const QString password = worker.password;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return Usage;
    for (;;) {
        // Reads at most MaxArgumentsBytes. An empty result means the parent closed the input, and
        // the worker ends with 0.
        const QByteArray line = input.readLine(MaxArgumentsBytes);
        if (line.isEmpty())
            return 0;
        // The program path comes first, as the command-line parser expects an argument list with
        // the program name.
        QStringList arguments{QCoreApplication::applicationFilePath()};
        for (const QJsonValue& argument : QJsonDocument::fromJson(line).array())
            arguments << argument.toString();
        try {
            StartOptions options = CommandLine::parse(arguments);
            // The password is set after parsing, from the value the worker's own start took out of
            // the environment.
            options.password = password;
            // The run's --json report goes to standard output. The return value is not needed
            // here, since the report carries the exit.
            CheckMode(options).run();
        } catch (const Error& e) {
            // A bad argument line, or an Error from the run, gives {"error": …}, which takeOutput
            // turns into a failed report.
            print(stdout, QJsonDocument(QJsonObject{{QStringLiteral("error"), e.message()}})
                                  .toJson(QJsonDocument::Compact) +
                              '\n');
        }
        // Flushed after each converter, so the parent reads the line now even though standard
        // output is a pipe.
        std::fflush(stdout);
    }
}
