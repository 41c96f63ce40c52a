#pragma once

#include "platform/OneThreadLock.h"
#include "platform/Variant.h"
#include "script/TSMethod.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class Evaluator;
class ScriptHost;
class ScriptObjects;

// Where a run stands, for tools that point at what the engine complains about.
// Offsets count bytes of the text given to Run: for a complaint from inside a
// function the statement called, of the statement's own text.
struct ScriptPlace {
    qsizetype statement = -1; // the statement's first byte; -1: no run
    qsizetype word = -1;      // the word the engine acts on, else the statement's start
    bool inFunction = false;  // it comes from a function the statement called
};

// The script engine. Run cuts a script text into tokens at white space; the
// keyword "function" stores a function, every other token is a statement for
// the evaluator. The function store only grows: a function defined twice is
// stored twice and a call runs the earliest definition. A definition whose text the
// store holds already is logged and kept once: no call could reach a second copy.
//
// Run catches nothing: an error raised by a statement, a property access or a
// value operation ends the whole Run and reaches its caller.
class TScript : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)

    // What a SharedSteps allowance has left of each (below 0: spent).
    struct Allowance {
        qint64 steps;
        qint64 text;
        bool spent() const { return steps < 0 || text < 0; }
    };

public:
    // Nested function calls deeper than this end the run with an error, so
    // that functions calling each other cannot exhaust the stack.
    static constexpr int MaxCallDepth = 200;
    // One Run takes at most this many steps (statements and definitions, those of
    // the functions it calls included), so that functions that each call the next
    // twice end within a fraction of a second instead of running for years. A
    // script the program runs meanwhile (an event inside a modal window) has its
    // own count.
    static constexpr qint64 MaxStepsPerRun = 200000;
    // All the runs of a sheet's build together (its SCRIPT elements and the events
    // they and the loading of values fire) take at most this many steps: a sheet that
    // runs the longest script hundreds of times still builds within a second.
    static constexpr qint64 MaxStepsPerBuild = 2 * MaxStepsPerRun;
    // A text a script makes holds at most this many characters, and one Run makes at
    // most MaxTextPerRun characters of text in all (every concatenation counts its whole
    // result), a build MaxTextPerBuild: steps bound how often a value grows, these how
    // large it gets, so that a text that doubles itself in a call tree ends at a few
    // megabytes instead of taking all memory. Real sheets make captions of a few words.
    static constexpr qsizetype MaxValueLength = qsizetype(1) << 16;
    static constexpr qint64 MaxTextPerRun = qint64(8) << 20;
    static constexpr qint64 MaxTextPerBuild = 2 * MaxTextPerRun;
    // The function store lives as long as the program: the text of the definitions it
    // keeps, each counted with FunctionEntryCost for its entry, stays within
    // MaxFunctionText. A sheet that defines a function in an event its own calls fire
    // would otherwise keep a copy per call; real sheets keep a few kilobytes.
    static constexpr qint64 MaxFunctionText = MaxTextPerBuild;
    static constexpr qint64 FunctionEntryCost = 256;

    // While one lives, every run draws on one allowance of steps and one of text
    // (MaxTextPerBuild) besides its own budget, those inside another's nested message
    // loop included. The run that spends either ends with an error that names the
    // limit; every later run is skipped until the allowance ends. Allowances do not nest: an inner one is the outer one.
    // A form shown modally pauses it (SharedStepsPaused).
    class SharedSteps {
    public:
        SharedSteps(TScript& script, qint64 steps);
        ~SharedSteps();
        SharedSteps(const SharedSteps&) = delete;
        SharedSteps& operator=(const SharedSteps&) = delete;

    private:
        TScript& script_;
        bool outermost_;
    };
    // While one lives, runs draw on no shared allowance: a form shown modally during
    // the build is the operator's, whose every event has its own budget.
    class SharedStepsPaused {
    public:
        explicit SharedStepsPaused(TScript& script)
            : script_(script), left_(std::exchange(script.shared_, std::nullopt)) {}
        ~SharedStepsPaused() { script_.shared_ = left_; }
        SharedStepsPaused(const SharedStepsPaused&) = delete;
        SharedStepsPaused& operator=(const SharedStepsPaused&) = delete;

    private:
        TScript& script_;
        std::optional<Allowance> left_;
    };

    TScript(ScriptHost& host, ScriptObjects& objects, QObject* owner);
    ~TScript() override;

    void Run(const QByteArray& text);

    // Where the innermost run stands now: for a host or objects call.
    ScriptPlace Place() const;
    // Where the last run that raised stood when it raised.
    const ScriptPlace& FailurePlace() const { return failure_; }

    // Fewer steps for every Run from now on (a tool that runs scripts nobody
    // trusts shares out its own allowance); MaxStepsPerRun at most.
    void SetStepBudget(qint64 steps) { stepBudget_ = std::min(steps, MaxStepsPerRun); }
    // The steps the last Run (or the one still running) has taken.
    qint64 StepsTaken() const { return steps_; }

    // Counts the text an operation of the run made (`value`, its result): ends the run
    // with an error that names the limit when the value is too long or the run's or
    // the build's text is spent.
    void TextMade(const Variant& value);

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    qsizetype FunctionCount() const { return static_cast<qsizetype>(functions_.size()); }
    const TSMethod& Function(qsizetype index) const { return *functions_[index]; }

    // Runs the earliest function called by `callWord` (its name and "()");
    // false when there is none.
    bool CallFunction(QByteArrayView callWord);

    ScriptHost& Host() const { return host_; }
    ScriptObjects& Objects() const { return objects_; }

private:
    // One Run on the way: its text, the statement it is at and its evaluator.
    struct RunFrame {
        const char* text;
        const char* statement;
        const Evaluator* evaluator;
        bool functionBody;
    };
    void RunText(const QByteArray& text, bool functionBody);
    // Logs and raises the error that ends a run over one of its limits.
    [[noreturn]] void LimitReached(const QString& text);

    // Stores the definition that starts `rest` (the text right after the
    // keyword) and returns how many characters it took.
    qsizetype DefineFunction(QByteArrayView rest);

    ScriptHost& host_;
    ScriptObjects& objects_;
    std::vector<std::unique_ptr<TSMethod>> functions_;
    // Each stored definition by its text (a view of the function's own Definition).
    std::unordered_map<std::string_view, const TSMethod*> definitions_;
    // What the store keeps, counted against MaxFunctionText.
    qint64 functionText_ = 0;
    // Held while a definition is appended to the store and to the diagnostics list.
    // Nothing else takes it, and nothing an append calls runs a script, so it is
    // never taken twice; no other thread ever runs scripts (see OneThreadLock).
    OneThreadLock FunctionLock;
    bool enabled_ = true;
    int callDepth_ = 0;
    qint64 stepBudget_ = MaxStepsPerRun;
    qint64 steps_ = 0;
    qint64 textMade_ = 0;
    // What a SharedSteps allowance has left; none without one.
    std::optional<Allowance> shared_;
    qint64 sharedSteps_ = 0;
    std::vector<RunFrame> runs_;
    ScriptPlace failure_;
    // An error is on its way out through the runs; the innermost one noted it.
    bool failureNoted_ = false;
};
