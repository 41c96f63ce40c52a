#include "app/BatchMode.h"

#include "app/CheckMode.h"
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

void print(std::FILE* stream, const QByteArray& bytes) {
    std::fputs(bytes.constData(), stream);
    std::fflush(stream);
}

// How long one converter's run may take at most: the wait for another run's lock,
// then twice a login (before "Set" and after the reset) and the wait for the answer.
int deadlineMs(const StartOptions& options) {
    const int login = options.checkTimeoutMs > 0 ? 2 * options.checkTimeoutMs : 40000;
    return ConverterLock::DefaultWaitMs + 2 * login + 60000;
}

// The settings of every converter's run: those of the command line, then its own,
// which win over one of the same name (a run refuses a setting asked twice). Values go
// through a private file, never a command line.
QByteArray settingsText(const QList<SettingRequest>& common, const QList<SettingRequest>& own) {
    QList<SettingRequest> merged = common;
    for (const SettingRequest& request : own) {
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
    for (const SettingRequest& request : settings)
        if (request.value != request.value.trimmed())
            throw Error(QStringLiteral("%1: the value of %2 begins or ends with a space")
                            .arg(where, request.setting));
}

// The report of a run that left none (killed at its deadline, crashed): the keys of
// every report, what is unknown null.
QJsonObject reportWithout(const BatchTarget& target, const QString& text) {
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
        environment_.insert(QStringLiteral("KONFIDOR_PASSWORD"), options.password);
        for (size_t i = 0; i < targets_.size(); ++i)
            waiting_.push_back(i);
    }

    int run() {
        // A request to end starts no further converter; those running finish.
        const TerminationRequests termination([this] {
            stopping_ = true;
            finishIfDone();
        });
        startMore();
        if (!finishIfDone())
            QCoreApplication::exec();
        if (progress_)
            print(stderr, "\n");
        printSummary();
        return failed_ == 0 && notRun() == 0 ? CheckMode::Passed : BatchMode::SomeFailed;
    }

private:
    struct Running {
        const BatchTarget* target;
        std::unique_ptr<QProcess> process;
        std::unique_ptr<QTimer> deadline;
        bool killed = false;
    };

    size_t notRun() const { return waiting_.size(); }

    void startMore() {
        while (!stopping_ && running_.size() < size_t(options_.batchParallel) && !waiting_.empty()) {
            const size_t index = waiting_.front();
            waiting_.pop_front();
            start(targets_[index]);
        }
    }

    QStringList argumentsFor(const BatchTarget& target, const QString& workFolder) const {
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
        add("--history=", options_.keepHistory ? options_.historyDirectory : QStringLiteral("off"));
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
        if (!settings.isEmpty()) {
            const QString file = workFolder + QStringLiteral("/settings.txt");
            WholeFile::write(file, settings);
            arguments << QStringLiteral("--settings=") + file;
        }
        return arguments;
    }

    void start(const BatchTarget& target) {
        auto running = std::make_unique<Running>();
        running->target = &target;
        // Each run works in a folder of its own, which goes with it.
        const QString workFolder = folder_.filePath(QString::number(target.line));
        auto process = std::make_unique<QProcess>();
        QProcess* child = process.get();
        try {
            QDir().mkdir(workFolder);
            process->setArguments(argumentsFor(target, workFolder));
        } catch (const Error& e) {
            report(target, reportWithout(target, e.message()));
            return;
        }
        process->setProgram(QCoreApplication::applicationFilePath());
        process->setProcessEnvironment(environment_);
        process->setWorkingDirectory(workFolder);
        process->setStandardInputFile(QProcess::nullDevice());
        running->deadline = std::make_unique<QTimer>();
        running->deadline->setSingleShot(true);
        Running* entry = running.get();
        QObject::connect(running->deadline.get(), &QTimer::timeout, this, [entry] {
            entry->killed = true;
            entry->process->kill();
        });
        QObject::connect(child, &QProcess::finished, this,
                         [this, entry, workFolder] { finished(entry, workFolder); });
        QObject::connect(child, &QProcess::errorOccurred, this, [this, entry, workFolder](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finished(entry, workFolder);
        });
        running->process = std::move(process);
        running_.push_back(std::move(running));
        child->start();
        entry->deadline->start(deadlineMs(options_));
    }

    void finished(Running* entry, const QString& workFolder) {
        const BatchTarget& target = *entry->target;
        QProcess& process = *entry->process;
        const QByteArray output = process.readAllStandardOutput();
        const QJsonDocument document = QJsonDocument::fromJson(output.trimmed());
        QJsonObject result;
        if (entry->killed)
            result = reportWithout(target, QStringLiteral("Běh pro zařízení %1:%2 nedoběhl do %3 s a byl "
                                                          "ukončen.")
                                               .arg(target.address)
                                               .arg(target.port)
                                               .arg(deadlineMs(options_) / 1000));
        else if (document.isObject())
            result = document.object();
        else
            result = reportWithout(
                target, QStringLiteral("Běh pro zařízení %1:%2 skončil bez zprávy (stav %3): %4")
                            .arg(target.address)
                            .arg(target.port)
                            .arg(process.exitCode())
                            .arg(QString::fromUtf8(process.readAllStandardError()).trimmed()));
        report(target, result);
        QDir(workFolder).removeRecursively();
        // Freed later: the process is still in its own signal.
        for (auto it = running_.begin(); it != running_.end(); ++it) {
            if (it->get() == entry) {
                it->get()->deadline->stop();
                it->get()->process->disconnect(this);
                it->get()->process.release()->deleteLater();
                running_.erase(it);
                break;
            }
        }
        startMore();
        finishIfDone();
    }

    bool finishIfDone() {
        if (!running_.empty() || (!stopping_ && !waiting_.empty()))
            return false;
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        return true;
    }

    void report(const BatchTarget& target, QJsonObject result) {
        ++done_;
        const QString outcome = result.value(QStringLiteral("result")).toString();
        ++results_[outcome];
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
        print(stdout, QStringLiteral("%1 converters: %2.\n")
                          .arg(targets_.size())
                          .arg(parts.join(QStringLiteral(", ")))
                          .toUtf8());
    }

    const StartOptions& options_;
    const std::vector<BatchTarget> targets_;
    const bool progress_;
    QTemporaryDir folder_;
    QProcessEnvironment environment_;
    std::deque<size_t> waiting_;
    std::vector<std::unique_ptr<Running>> running_;
    bool stopping_ = false;
    int done_ = 0;
    int failed_ = 0;
    QMap<QString, int> results_;
    QMap<QString, int> codes_;
};

} // namespace

int BatchMode::run(const StartOptions& options) {
    std::vector<BatchTarget> targets = BatchTargets::read(options.targetsFile, options.port);
    requireTrimmedValues(options.settings, QStringLiteral("--set"));
    for (const BatchTarget& target : targets)
        requireTrimmedValues(target.settings, target.settingsFile);
    return BatchRun(options, std::move(targets)).run();
}
