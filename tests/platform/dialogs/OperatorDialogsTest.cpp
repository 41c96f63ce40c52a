/*
 * Checks the text rules and recording behind the operator dialogs. errorBoxText decides whether an
 * error gets a closing full stop. ApplicationTitle derives the window caption from the program
 * path. The fixture installs a RecordingDialogs as the current OperatorDialogs and restores the
 * previous one afterwards, so the calls are recorded instead of shown. EntryGuard routes a thrown
 * Error to that same error box through errorBoxReporter.
 */
#include "platform/dialogs/OperatorDialogs.h"

#include "platform/dialogs/ApplicationTitle.h"
#include "platform/dialogs/RecordingDialogs.h"

#include <gtest/gtest.h>

// A stop is added only when the last character's code is above '.' (0x2E). '-' (0x2D) and '!'
// (0x21) get none; '/' (0x2F), '?' (0x3F), a digit or a letter get one. A trailing newline or an
// empty text is left as it is.
TEST(ErrorBoxText, FullStopOnlyAfterCharactersThatSortAfterTheStop) {
    const struct {
        const char* message;
        const char* shown;
    } cases[] = {
        {"Chyba komunikace - Spojení bylo aktivně odmítnuto.",
         "Chyba komunikace - Spojení bylo aktivně odmítnuto."},
        {"Chyba komunikace - Chybový kod Windows socket API:10065",
         "Chyba komunikace - Chybový kod Windows socket API:10065."},
        {"Chybné heslo!", "Chybné heslo!"}, // '!' sorts before '.'
        {"Opravdu?", "Opravdu?."},          // '?' sorts after '.'
        {"a-", "a-"},
        {"a/", "a/."},
        {"Nelze najít soubor", "Nelze najít soubor."},
        {"Konec řádku\n", "Konec řádku\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown));
    }
}

// Only the last path part counts, so the dot in "tool.d" is ignored. A name that starts with a dot
// gives an empty title, and case changes work beyond ASCII, as with "Š".
TEST(ApplicationTitle, FileNameUpToItsFirstDotCapitalisedWithTheRestOfTheLettersLowered) {
    const struct {
        const char* path;
        const char* title;
    } cases[] = {
        {"/usr/bin/konfidor", "Konfidor"},
        {"C:\\Program Files\\Konfidor\\KONFIDOR.EXE", "Konfidor"},
        {"/opt/tool.d/KonFidor.tar.gz", "Konfidor"},
        {"ŠKODA.exe", "Škoda"},
        {"/home/a/.hidden", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ApplicationTitle::fromProgramPath(QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.title));
    }
}

// SetUp makes the recorder the current dialogs; TearDown puts back whatever was installed before,
// so other tests see their own dialogs again.
class RecordingDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = OperatorDialogs::install(&recorder_); }
    void TearDown() override { OperatorDialogs::install(previous_); }

    RecordingDialogs recorder_;
    OperatorDialogs* previous_ = nullptr;
};

TEST_F(RecordingDialogsTest, RecordsEveryKindWithItsCaptionAndShownText) {
    const QString title = ApplicationTitle::current();
    ASSERT_FALSE(title.isEmpty());

    OperatorDialogs::current().showError(QStringLiteral("Chyba"));
    OperatorDialogs::current().showNotice(QStringLiteral("Chybné heslo"));
    const bool yes = OperatorDialogs::current().askYesNo(QStringLiteral("Znovu přihlásit"),
                                                         QStringLiteral("Přejete si?"));

    // With nothing queued and no default set, a question is answered No.
    EXPECT_FALSE(yes); // the default answer
    const auto& records = recorder_.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].kind, DialogKind::Error);
    EXPECT_EQ(records[0].caption, title);
    EXPECT_EQ(records[0].text, QStringLiteral("Chyba."));
    EXPECT_EQ(records[1].kind, DialogKind::Notice);
    EXPECT_EQ(records[1].caption, title);
    // Only error texts get the closing stop; notices are recorded as given.
    EXPECT_EQ(records[1].text, QStringLiteral("Chybné heslo")); // notices keep their text
    EXPECT_EQ(records[2].kind, DialogKind::Question);
    EXPECT_EQ(records[2].caption, QStringLiteral("Znovu přihlásit"));
    EXPECT_EQ(records[2].answer, DialogAnswer::No);
}

// Queued answers are used first in, first out, and only by questions; once the queue is empty, the
// default answers.
TEST_F(RecordingDialogsTest, QuestionsTakeQueuedAnswersInOrderThenTheDefault) {
    recorder_.queueAnswer(DialogAnswer::Yes);
    recorder_.queueAnswer(DialogAnswer::No);
    recorder_.setDefaultAnswer(DialogAnswer::Yes);
    std::vector<DialogAnswer> observed;
    recorder_.setObserver([&](const RecordingDialogs::Record& r) { observed.push_back(r.answer); });

    OperatorDialogs& dialogs = OperatorDialogs::current();
    EXPECT_TRUE(dialogs.askYesNo({}, QStringLiteral("1")));
    dialogs.showNotice(QStringLiteral("a notice does not use up an answer"));
    EXPECT_FALSE(dialogs.askYesNo({}, QStringLiteral("2")));
    EXPECT_TRUE(dialogs.askYesNo({}, QStringLiteral("3")));
    // The notice is recorded with Ok, and the observer sees every record in order, questions and
    // notices alike.
    EXPECT_EQ(observed, (std::vector{DialogAnswer::Yes, DialogAnswer::Ok, DialogAnswer::No,
                                     DialogAnswer::Yes}));
}

TEST_F(RecordingDialogsTest, EntryGuardErrorsReachTheErrorBox) {
    // The reporter is swapped just for this call and put back afterwards, so later tests keep
    // their own reporter.
    const EntryGuard::Reporter previous = EntryGuard::setReporter(errorBoxReporter());
    EntryGuard::guardEntry([] { throw Error(QStringLiteral("Class TFoo not found")); });
    EntryGuard::setReporter(previous);

    ASSERT_EQ(recorder_.records().size(), 1u);
    EXPECT_EQ(recorder_.records()[0].kind, DialogKind::Error);
    // The error box's stop rule applies here too, because the guard's reporter goes through it.
    EXPECT_EQ(recorder_.records()[0].text, QStringLiteral("Class TFoo not found."));
}
