#include "ScriptTestRig.h"
#include "platform/Error.h"

namespace {

using Names = QStringList;

Names functionNames(const RecordingHost& host) {
    Names names;
    for (const auto& entry : host.functions)
        names << entry.first;
    return names;
}

TEST_F(ScriptTest, WorkedExampleDefinesLogsAndCalls) {
    auto* advanced = add<TestForm>("Advanced", nullptr);
    C->setCurrentIndex(1);
    E->setEnabled(false);
    run("function showAdvanced() { Advanced.Show; }\nE.Enabled:=C.ItemIndex=1; showAdvanced();");

    ASSERT_EQ(script.FunctionCount(), 1);
    const TSMethod& method = script.Function(0);
    EXPECT_EQ(method.Definition(), " showAdvanced() { Advanced.Show; }");
    EXPECT_EQ(method.GetName(), "showAdvanced");
    EXPECT_EQ(method.GetBody(), "{ Advanced.Show; ");
    EXPECT_EQ(host.log, Names{"FF0000: showAdvanced() {"});
    EXPECT_EQ(functionNames(host), Names{"showAdvanced"});
    EXPECT_EQ(host.functions[0].second, &method);
    EXPECT_TRUE(E->isEnabled());
    EXPECT_EQ(host.calls, Names{"Show:Advanced"});
    delete advanced;
}

// Name and body follow the definition's text rules, odd results included.
TEST_F(ScriptTest, NameAndBodyOfUnusualDefinitions) {
    struct Case {
        const char* script;
        const char* name;
        const char* body;
    } cases[] = {
        {"function  twoBlanks() { Hide; }", " twoBlanks", "{ Hide; "},
        {"function\nlineBreak() { Hide; }", "{ Hide; }", "{ Hide; "},
        {"function inner() { Show; { Hide; } Show; }", "inner", "{ Show; { Hide; "},
        {"function noBrace() Hide; }", "noBrace", " noBrace() Hide; }"},
        {"function closeFirst() } {", "closeFirst", ""},
        {"function noParen {x}", "noParen {x}", "{x"},
    };
    for (const Case& c : cases) {
        run(c.script);
        const TSMethod& method = script.Function(script.FunctionCount() - 1);
        EXPECT_EQ(method.GetName(), c.name) << c.script;
        EXPECT_EQ(method.GetBody(), c.body) << c.script;
    }
    EXPECT_EQ(host.log[4], "FF0000: closeFirst() } {");
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ScriptTest, DefinitionConsumesTextThroughItsBalancingBrace) {
    run("function a() { { Hide; } } Show; function b() x; } Show;");
    EXPECT_EQ(host.calls, (Names{"ShowMain", "ShowMain"}));

    host.calls.clear();
    run("function open() { Show; Hide;");
    EXPECT_EQ(script.Function(script.FunctionCount() - 1).Definition(), " open() { Show; Hide;");
    EXPECT_TRUE(host.calls.isEmpty());

    const qsizetype count = script.FunctionCount();
    run("function");
    run(" \t\r\n ");
    EXPECT_EQ(script.FunctionCount(), count);
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ScriptTest, DisabledEngineDoesNothing) {
    script.setProperty("Enabled", false);
    run("function f() { Hide; } Show;");
    EXPECT_EQ(script.FunctionCount(), 0);
    EXPECT_TRUE(host.calls.isEmpty());
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(ScriptTest, KeywordIsCaseSensitiveWholeToken) {
    run("Function f() {Show;}");
    EXPECT_EQ(script.FunctionCount(), 0);
    EXPECT_EQ(host.calls, Names{"Message:Script - Unknown command: '{Show'"});
}

TEST_F(ScriptTest, CallsRunTheEarliestDefinitionAndNeedBrackets) {
    run("function Show() { Hide; } function Show() { Set; } Show(); Show;");
    EXPECT_EQ(host.calls, (Names{"HideMain", "ShowMain"}));
    EXPECT_EQ(functionNames(host), (Names{"Show", "Show"}));

    host.calls.clear();
    run("Set; Set(); missing(); show; function glued() {Hide; } glued();");
    EXPECT_EQ(host.calls, (Names{"Apply", "Message:Script - Unknown command: 'Set()'",
                                 "Message:Script - Unknown command: 'missing()'",
                                 "Message:Script - Unknown command: 'show'",
                                 "Message:Script - Unknown command: '{Hide'"}));
}

// Each call defines it again (the head is logged each time); the store keeps the same
// text once.
TEST_F(ScriptTest, DefinitionInBodyDefinesAgainOnEveryCall) {
    run("function outer() { function inner() } outer(); outer(); inner();");
    EXPECT_EQ(functionNames(host), (Names{"outer", "inner"}));
    EXPECT_EQ(host.log, (QStringList{"FF0000: outer() {", "FF0000:", "FF0000:"}));
    EXPECT_TRUE(host.calls.isEmpty());
}

TEST_F(ScriptTest, MutualRecursionEndsWithAnError) {
    EXPECT_EQ(errorOf([&] { run("function a() { b(); } function b() { a(); } a(); Show;"); }),
              "Script - Too many nested function calls (more than 200)");
    EXPECT_TRUE(host.calls.isEmpty());
    // The depth is back to zero: a fresh chain of calls runs.
    run("function c() { Show; } c();");
    EXPECT_EQ(host.calls, Names{"ShowMain"});
}

// Forty functions that each call the next twice stay far below the nesting limit and
// would run 2^40 calls: the run's step budget ends them, and the log names the limit.
TEST_F(ScriptTest, ACallTreeEndsAtTheStepBudget) {
    QByteArray tree;
    for (int level = 1; level < 40; ++level)
        tree += QStringLiteral("function f%1() { f%2(); f%2(); }\n")
                    .arg(level)
                    .arg(level + 1)
                    .toLatin1();
    tree += "function f40() { }\nf1(); Show;";
    const QString limit = QStringLiteral("Script - Too many steps in one run (more than %1)")
                              .arg(TScript::MaxStepsPerRun);
    EXPECT_EQ(errorOf([&] { script.Run(tree); }), limit);
    EXPECT_EQ(script.StepsTaken(), TScript::MaxStepsPerRun + 1);
    EXPECT_TRUE(host.log.contains(QStringLiteral("FF:") + limit))
        << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(host.calls.isEmpty());
    // The next run has a budget of its own.
    run("f39(); Show;");
    EXPECT_EQ(host.calls, Names{"ShowMain"});

    // During a sheet's build all runs share one allowance: once spent, the rest are
    // skipped with one entry that names the limit.
    host.log.clear();
    host.calls.clear();
    {
        const TScript::SharedSteps build(script, TScript::MaxStepsPerBuild);
        for (int run = 0; run < 300; ++run) {
            try {
                script.Run("f1();");
            } catch (const Error&) {
            }
        }
        script.Run("Show;");
    }
    // Two runs ran out of their own budgets, the third of the build's.
    EXPECT_EQ(host.log.size(), 3) << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(host.log.last().contains(
        QStringLiteral("while the sheet is built (more than %1").arg(TScript::MaxStepsPerBuild)));
    EXPECT_TRUE(host.calls.isEmpty());
    // After the build, each run has its own budget again.
    run("f39(); Show;");
    EXPECT_EQ(host.calls, Names{"ShowMain"});
}

// A caption that doubles itself in a call tree takes few steps and would take all memory:
// the length of one text ends it, and so does the text a run, or a whole build, makes.
TEST_F(ScriptTest, TextThatGrowsEndsAtTheTextLimits) {
    TestForm* window = W;
    const QByteArray tree = "function g0() { W.Caption:=W.Caption+W.Caption; }\n"
                            "function g1() { g0(); g0(); } function g2() { g1(); g1(); }\n"
                            "function g3() { g2(); g2(); } function g4() { g3(); g3(); }\n";
    window->setWindowTitle(QStringLiteral("ab"));
    const QString tooLong = QStringLiteral("Script - Text too long (more than %1 characters)")
                                .arg(TScript::MaxValueLength);
    EXPECT_EQ(errorOf([&] { script.Run(tree + "g4(); g4(); Show;"); }), tooLong);
    // The longest text the limit lets through was written; the next one never was.
    EXPECT_EQ(window->windowTitle().size(), TScript::MaxValueLength);
    EXPECT_TRUE(host.log.contains(QStringLiteral("FF:") + tooLong))
        << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(host.calls.isEmpty()) << host.calls.join(u'\n').toStdString();

    // Texts each within the limit, made over and over: k4() makes sixteen of them.
    auto* source = add<TestForm>("V", nullptr);
    source->setWindowTitle(QString(TScript::MaxValueLength / 4, u'x'));
    const QByteArray each = "function k0() { W.Caption:=V.Caption+V.Caption; }\n"
                            "function k1() { k0(); k0(); } function k2() { k1(); k1(); }\n"
                            "function k3() { k2(); k2(); } function k4() { k3(); k3(); }\n";
    const qint64 calls = TScript::MaxTextPerRun / (TScript::MaxValueLength / 2) + 1;
    QByteArray many = each;
    for (qint64 i = 0; i < calls / 16 + 1; ++i)
        many += "k4(); ";
    EXPECT_EQ(errorOf([&] { script.Run(many + "Show;"); }),
              QStringLiteral("Script - Too much text made in one run (more than %1 characters)")
                  .arg(TScript::MaxTextPerRun));
    EXPECT_TRUE(host.calls.isEmpty());

    // A build's runs share one allowance of text; once spent, its further scripts are
    // skipped, and after the build each run has its own again.
    host.log.clear();
    QByteArray half;
    for (qint64 i = 0; i < calls / 32 + 1; ++i)
        half += "k4(); ";
    {
        const TScript::SharedSteps build(script, TScript::MaxStepsPerBuild);
        for (int run = 0; run < 4; ++run) {
            try {
                script.Run(half);
            } catch (const Error&) {
            }
        }
        script.Run("Show;");
    }
    EXPECT_EQ(host.log.size(), 1) << host.log.join(u'\n').toStdString();
    EXPECT_TRUE(host.log.last().contains(
        QStringLiteral("while the sheet is built (more than %1").arg(TScript::MaxTextPerBuild)));
    EXPECT_TRUE(host.calls.isEmpty());
    run("k4(); Show;");
    EXPECT_EQ(host.calls, Names{"ShowMain"});
}

// Definitions live as long as the program: one its own events define again and
// again is kept once, and new ones stop at the store's limit.
TEST_F(ScriptTest, FunctionDefinitionsEndAtTheStoreLimit) {
    const QByteArray body(60000, ' ');
    const QByteArray same = "function z() { Show; " + body + " }";
    for (int run = 0; run < 300; ++run)
        script.Run(same);
    EXPECT_EQ(script.FunctionCount(), 1);
    EXPECT_EQ(host.functions.size(), 1);
    EXPECT_EQ(host.log.count(QStringLiteral("FF0000: z() {")), 300);
    host.log.clear();

    const QString tooMuch = QStringLiteral("Script - Too much function text defined (more than %1 "
                                           "characters in all functions)")
                                .arg(TScript::MaxFunctionText);
    QString error;
    int defined = 0;
    while (error.isEmpty() && defined < 1000) {
        error = errorOf([&] {
            script.Run("function f" + QByteArray::number(defined) + "() { " + body + " } Show;");
        });
        ++defined;
    }
    EXPECT_EQ(error, tooMuch);
    EXPECT_TRUE(host.log.contains(QStringLiteral("FF:") + tooMuch));
    // Every definition but the refused one is kept, and the limit leaves them room.
    EXPECT_EQ(script.FunctionCount(), defined);
    EXPECT_GT(defined, TScript::MaxFunctionText / (body.size() + 1000));
    EXPECT_EQ(host.calls.size(), defined - 1);
    run("z();");
    EXPECT_EQ(host.calls.last(), QStringLiteral("ShowMain"));
}

} // namespace
