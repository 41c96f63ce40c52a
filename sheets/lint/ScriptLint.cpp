/*
 * Checks sheet scripts by running them in the real engine against a host and object layer that
 * record problems instead of acting. Stand plays both roles: each widget added before a run
 * becomes an empty QObject, looked up by name and mapped to its class. Property reads and writes
 * are therefore checked against reflection without any real widget. ScriptLint owns the Stand and
 * the TScript, points the Stand back at the script so it can ask for places, and spreads one step
 * allowance over all runs of a sheet.
 */
#include "sheets/lint/ScriptLint.h"

#include "platform/Error.h"
#include "platform/Win1250.h"
#include "platform/components/AsciiName.h"
#include "platform/components/Reflection.h"
#include "platform/widgets/Form.h"
#include "script/QuietScriptHost.h"
#include "script/ScriptObjects.h"
#include "script/TSMethod.h"
#include "script/TScript.h"

#include <QHash>
#include <algorithm>

namespace {

using Severity = LintFinding::Severity;

// The place's word becomes the problem's byte offset, and its function flag becomes the problem's
// inFunction.
ScriptLint::Problem problemAt(const ScriptPlace& place, Severity severity, const QString& text) {
    return {place.word, place.inFunction, severity, text};
}

} // namespace

// The host and the objects the engine works with: stand-in objects, one per
// widget name, that carry only the widget's class.
class ScriptLint::Stand : public QuietScriptHost, public QuietScriptObjects {
public:
    std::vector<Problem> problems;
    std::vector<Function> functions;
    const TScript* script = nullptr;

    void addWidget(const QByteArray& name, const QMetaObject& widgetClass) {
        // A second widget with the same name is dropped, so the name keeps the first widget's
        // class.
        if (widgets_.contains(name))
            return;
        auto stand = std::make_unique<QObject>();
        classes_.insert(stand.get(), &widgetClass);
        widgets_.insert(name, stand.get());
        stands_.push_back(std::move(stand));
    }

    // ScriptHost
    QObject* FindSheetComponent(const QByteArray& name) override {
        QObject* found = widgets_.value(name);
        // Only a name that could be an identifier is reported. Any other name just gives null
        // here, with no problem recorded.
        if (!found && AsciiName::isIdentifier(name))
            report(Severity::Error, QStringLiteral("no widget of the sheet is named '%1' (names "
                                                   "match with their letter case)")
                                        .arg(Win1250::toWide(name)));
        return found;
    }
    void AddScriptFunction(const QByteArray& name, TSMethod* method) override {
        // Definitions are compared by exact name against every function recorded so far, including
        // those from earlier runs.
        const bool again = std::any_of(functions.begin(), functions.end(), [&](const Function& f) {
            return f.method->GetName() == name;
        });
        if (again)
            report(Severity::Warning, QStringLiteral("function '%1' is defined again: calls run "
                                                     "the first definition")
                                          .arg(Win1250::toWide(name)));
        const ScriptPlace place = script->Place();
        // A definition met inside a function body gets -1. Any other keeps its statement place as
        // the spot where its keyword stands.
        functions.push_back({method, place.inFunction ? -1 : place.statement});
    }
    void ShowMessage(const QString& text) override { report(Severity::Error, text); }

    // ScriptObjects
    Variant readProperty(const QObject* object, const QByteArray& name) override {
        // After the check the read always gives an empty Variant, so a script never sees a widget
        // value.
        requirePublished(object, name);
        return Variant();
    }
    void writeProperty(QObject* object, const QByteArray& name, const Variant& value) override {
        if (!requirePublished(object, name))
            return;
        try {
            // The class comes from classes_. Every object handed out by FindSheetComponent was
            // registered there by addWidget.
            CheckPropValue(*classes_.value(object), name, value);
        } catch (const Error&) {
            // A null value is named "Null" in the message, since it has no text of its own.
            const QByteArray text = value.isNull() ? QByteArray("Null") : value.toText();
            report(Severity::Error, InvalidValueText(*classes_.value(object), name, text));
        }
    }
    bool isWindow(const QObject* object) override {
        return classes_.value(object)->inherits(&TCustomForm::staticMetaObject);
    }

private:
    void report(Severity severity, const QString& text) {
        problems.push_back(problemAt(script->Place(), severity, text));
    }
    bool requirePublished(const QObject* object, const QByteArray& name) {
        const QMetaObject* widgetClass = classes_.value(object);
        if (IsPublishedClassProp(*widgetClass, name))
            return true;
        report(Severity::Error,
               QStringLiteral("%1 has no property '%2'")
                   .arg(QString::fromLatin1(widgetClass->className()), Win1250::toWide(name)));
        return false;
    }

    std::vector<std::unique_ptr<QObject>> stands_;
    QHash<QByteArray, QObject*> widgets_;
    QHash<const QObject*, const QMetaObject*> classes_;
};

// The script is built on the Stand as both host and object layer. Its back pointer is set only
// afterwards, because the Stand has to exist first.
ScriptLint::ScriptLint()
    : stand_(std::make_unique<Stand>()),
      script_(std::make_unique<TScript>(*stand_, *stand_, nullptr)) {
    stand_->script = script_.get();
}

ScriptLint::~ScriptLint() = default;

void ScriptLint::addWidget(const QByteArray& name, const QMetaObject& widgetClass) {
    stand_->addWidget(name, widgetClass);
}

std::vector<ScriptLint::Problem> ScriptLint::run(const QByteArray& text) {
    // Cleared first, so a run that returns early gives an empty list and leftovers from the
    // previous run never leak in.
    stand_->problems.clear();
    // The finding of the run that spent the sheet's steps said so.
    if (stepsLeft_ <= 0)
        return {};
    // Each run gets the smaller of what the sheet has left and the engine's per-run cap. A text
    // therefore never gets more than the cap, even early on.
    const qint64 budget = std::min(stepsLeft_, TScript::MaxStepsPerRun);
    script_->SetStepBudget(budget);
    try {
        script_->Run(text);
    } catch (const Error& e) {
        // Taking more steps than the budget means the engine stopped for steps, not because of the
        // script's own error. A budget equal to the cap means this one run was too long; a smaller
        // budget means the sheet's total ran out.
        const bool spent = script_->StepsTaken() > budget;
        const QString message =
            !spent ? e.message() + QStringLiteral(" (the script ends here)")
            : budget == TScript::MaxStepsPerRun
                ? e.message() +
                      QStringLiteral(" (the script ends here, and the linter checks no further)")
                : QStringLiteral("The sheet's scripts take more than %1 steps together (the "
                                 "linter checks no further)")
                      .arg(StepsPerSheet);
        stand_->problems.push_back(problemAt(script_->FailurePlace(), Severity::Error, message));
    }
    // At most what is left is subtracted, so stepsLeft_ never goes below zero. An overrun sets it
    // to zero, so every later run returns no problems.
    stepsLeft_ -= std::min(stepsLeft_, script_->StepsTaken());
    if (script_->StepsTaken() > budget)
        stepsLeft_ = 0;
    // Moving the list out leaves it empty, and the next run clears it again anyway.
    return std::move(stand_->problems);
}

const std::vector<ScriptLint::Function>& ScriptLint::functions() const {
    return stand_->functions;
}
