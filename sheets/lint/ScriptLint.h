#pragma once

#include "script/TScript.h"
#include "sheets/lint/SheetLint.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class TSMethod;

// Runs a sheet's scripts through the program's own script engine, against
// stand-ins for the sheet's widgets: nothing is shown, sent or changed, and a
// property read gives an empty value. What the engine or the reflection rules
// refuse on the way (an unknown command, widget or property, a value a property
// does not take, an error that ends the script) is a problem, at the place the
// engine reports for it. The language has no branches, so one run meets every
// statement up to the first error.
//
// A sheet nobody trusts is safe to check: all its runs together take at most
// StepsPerSheet steps of the engine, after which the linter checks no further.
class ScriptLint {
public:
    static constexpr qint64 StepsPerSheet = TScript::MaxStepsPerBuild;

    struct Problem {
        qsizetype at = -1;       // the byte of the run's text it is about; -1: unknown
        bool inFunction = false; // it arose in a function the text called
        LintFinding::Severity severity;
        QString text;
    };
    // A function the scripts defined, and where its keyword stands in the text
    // that defined it (-1: in a function's body).
    struct Function {
        const TSMethod* method;
        qsizetype at;
    };

    ScriptLint();
    ~ScriptLint();

    // A widget the sheet builds; scripts find it by its name from then on.
    void addWidget(const QByteArray& name, const QMetaObject& widgetClass);
    // Runs a script text; the functions it defines stay defined.
    std::vector<Problem> run(const QByteArray& text);
    // The functions defined so far, in definition order.
    const std::vector<Function>& functions() const;

private:
    class Stand;
    std::unique_ptr<Stand> stand_;
    std::unique_ptr<TScript> script_;
    qint64 stepsLeft_ = StepsPerSheet;
};
