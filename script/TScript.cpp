#include "script/TScript.h"

#include "platform/Error.h"
#include "script/Evaluator.h"
#include "script/NestingLimit.h"
#include "script/ScriptHost.h"

#include <QScopeGuard>
#include <mutex>
#include <utility>

namespace {

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// The 1-based position of the "}" that balances the first "{" of rest, with the
// fallbacks of an unbalanced or brace-less definition; 0 for an empty rest.
qsizetype definitionLength(QByteArrayView rest) {
    const qsizetype length = rest.size();
    qsizetype p = rest.indexOf('{') + 1;
    int depth = 1;
    while (depth != 0 && p < length) {
        ++p;
        if (rest[p - 1] == '{')
            ++depth;
        else if (rest[p - 1] == '}')
            --depth;
    }
    return p;
}

} // namespace

TScript::TScript(ScriptHost& host, ScriptObjects& objects, QObject* owner)
    : QObject(owner), host_(host), objects_(objects) {}

TScript::~TScript() = default;

TScript::SharedSteps::SharedSteps(TScript& script, qint64 steps)
    : script_(script), outermost_(!script.shared_) {
    if (outermost_) {
        script_.shared_ = Allowance{steps, MaxTextPerBuild};
        script_.sharedSteps_ = steps;
    }
}

TScript::SharedSteps::~SharedSteps() {
    if (outermost_)
        script_.shared_.reset();
}

void TScript::Run(const QByteArray& text) {
    // The shared allowance is spent: the run that spent it said so.
    if (shared_ && shared_->spent())
        return;
    // A run inside another one's nested message loop counts its own steps and text;
    // the outer one goes on with its counts afterwards.
    const qint64 outerSteps = std::exchange(steps_, 0);
    const qint64 outerText = std::exchange(textMade_, 0);
    const auto restore = qScopeGuard([&] {
        if (!runs_.empty()) {
            steps_ = outerSteps;
            textMade_ = outerText;
        }
    });
    RunText(text, false);
}

void TScript::RunText(const QByteArray& text, bool functionBody) {
    if (!enabled_)
        return;
    // Our own reference keeps the text alive and unchanged while a statement
    // runs a nested message loop in which the caller may drop or change its own.
    const QByteArray script = text;
    const QByteArrayView all(script);
    Evaluator evaluator(*this);
    runs_.push_back({all.data(), nullptr, &evaluator, functionBody});
    qsizetype pos = 0;
    try {
        for (;;) {
            while (pos < all.size() && isBlank(all[pos]))
                ++pos;
            const qsizetype start = pos;
            while (pos < all.size() && !isBlank(all[pos]))
                ++pos;
            if (pos == start)
                break;
            runs_.back().statement = all.data() + start;
            if (++steps_ > stepBudget_)
                LimitReached(QStringLiteral("Script - Too many steps in one run (more than %1)")
                                 .arg(stepBudget_));
            if (shared_ && --shared_->steps < 0)
                LimitReached(
                    QStringLiteral("Script - Too many steps while the sheet is built (more than "
                                   "%1 in all its scripts); its further scripts are skipped")
                        .arg(sharedSteps_));
            const QByteArrayView token = all.sliced(start, pos - start);
            if (token == "function")
                pos += DefineFunction(all.sliced(pos));
            else
                evaluator.RunStatement(token);
        }
    } catch (...) {
        // Noted where it arose, while the runs it passed are still on the list.
        if (!failureNoted_)
            failure_ = Place();
        failureNoted_ = functionBody;
        runs_.pop_back();
        throw;
    }
    runs_.pop_back();
}

void TScript::TextMade(const Variant& value) {
    const qsizetype length = value.kind() == VarKind::String   ? value.textValue().size()
                             : value.kind() == VarKind::OleStr ? value.wideTextValue().size()
                                                               : 0;
    if (length > MaxValueLength)
        LimitReached(QStringLiteral("Script - Text too long (more than %1 characters)")
                         .arg(MaxValueLength));
    if ((textMade_ += length) > MaxTextPerRun)
        LimitReached(
            QStringLiteral("Script - Too much text made in one run (more than %1 characters)")
                .arg(MaxTextPerRun));
    if (shared_ && (shared_->text -= length) < 0)
        LimitReached(QStringLiteral("Script - Too much text made while the sheet is built (more "
                                    "than %1 characters in all its scripts); its further scripts "
                                    "are skipped")
                         .arg(MaxTextPerBuild));
}

void TScript::LimitReached(const QString& text) {
    // In the log too: the sheet loader notes only the element a failure ended.
    constexpr std::uint32_t Red = 0x0000FF;
    host_.LogColor(Red, text.toLatin1());
    throw Error(text);
}

ScriptPlace TScript::Place() const {
    ScriptPlace place;
    auto run = runs_.rbegin();
    for (; run != runs_.rend() && run->functionBody; ++run)
        place.inFunction = true;
    if (run == runs_.rend() || !run->statement)
        return {};
    place.statement = run->statement - run->text;
    const char* word = run->evaluator->ActingWord();
    place.word = word && word >= run->statement ? word - run->text : place.statement;
    return place;
}

qsizetype TScript::DefineFunction(QByteArrayView rest) {
    const qsizetype length = definitionLength(rest);
    if (length == 0)
        return 0;
    const QByteArrayView definition = rest.first(length);
    if (const auto same = definitions_.find(std::string_view(definition.data(), length));
        same != definitions_.end()) {
        same->second->LogHead(host_);
        return length;
    }
    const qint64 kept = functionText_ + length + FunctionEntryCost;
    if (kept > MaxFunctionText)
        LimitReached(QStringLiteral("Script - Too much function text defined (more than %1 "
                                    "characters in all functions)")
                         .arg(MaxFunctionText));
    std::lock_guard lock(FunctionLock);
    functions_.push_back(std::make_unique<TSMethod>(definition.toByteArray(), host_));
    TSMethod* method = functions_.back().get();
    const QByteArray& stored = method->Definition();
    definitions_.emplace(std::string_view(stored.constData(), stored.size()), method);
    functionText_ = kept;
    host_.AddScriptFunction(method->GetName(), method);
    return length;
}

bool TScript::CallFunction(QByteArrayView callWord) {
    // The body runs after the search: it may define functions and so grow the store.
    const TSMethod* found = nullptr;
    for (const auto& function : functions_) {
        if (function->CallWord() == callWord) {
            found = function.get();
            break;
        }
    }
    if (!found)
        return false;
    const NestingLimit nesting(callDepth_, MaxCallDepth,
                               "Script - Too many nested function calls (more than %1)");
    RunText(found->GetBody(), true);
    return true;
}
