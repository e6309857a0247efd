/*
 * Checks where the current mode comes from and when the shared decision table follows it. A mode
 * is read from the user or system preference, or set by SetMode, and the table is rebuilt from it
 * on a reload; between the two, the mode and the table may differ, which several tests rely on.
 * The limits and lookups then read that table, or a temporary one when a mode is passed in.
 * Preferences and the table outlast a single test, so the fixture clears both, and tests about
 * first use run in a fresh process.
 */
#include "Voxtal/SuiteFeatures.h"

#include "CAtlString.h"
#include "FreshProcess.h"
#include "OtherUser.h"
#include "Preferences.h"
#include "TestEnvironment.h"
#include "Voxtal/Preferences.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using Voxtal::SuiteFeatures;

const CAtlString kModeKey(L"Software\\Orvan Technologies\\Response\\Install Information");
const CAtlString kModeName(L"Suite Features");
const CAtlString kLanguageKey(L"Software\\Orvan Technologies\\Language Setup\\Scrivlet");

// Asks QSettings for the path instead of building it, so the permission test changes the very file
// that a store with this scope and name uses.
QString storeFile(QSettings::Scope scope)
{
    return QSettings(QSettings::NativeFormat, scope, QStringLiteral("Orvan Technologies"),
        QCoreApplication::applicationName())
        .fileName();
}

class SuiteFeaturesTest : public ::testing::Test {
protected:
    // Cleared before the test as well, so values left behind by an interrupted run cannot decide
    // the result.
    void SetUp() override { clearStores(); }
    void TearDown() override
    {
        // The stores must be emptied before the reload, or the rebuilt table would still carry the
        // mode of this test.
        clearStores();
        // Later tests start from a table that follows the (empty) store.
        SuiteFeatures::ForceReadFromRegistry();
        // Called for its reload, not its answer: a mask of 0 is true for any table.
        SuiteFeatures::Supports(0, true, false);
    }

    static void clearStores()
    {
        // Scope 1 is the user's store and scope 0 the system's. Both are emptied, because a system
        // value shows through as soon as the user's is gone.
        DeletePreference(1, kModeKey, kModeName, CAtlString(L"Response"));
        DeletePreference(0, kModeKey, kModeName, CAtlString(L"Response"));
        DeletePreference(1, kLanguageKey, CAtlString(L"LanguageId"), CAtlString());
    }
    static void writeMode(int scope, int mode)
    {
        // A failed ASSERT leaves only this helper; the calling test goes on and reports its own
        // failures too.
        ASSERT_EQ(WritePreferenceInt(scope, kModeKey, kModeName, mode, CAtlString(L"Response")), 0);
    }
    // Passing false asks the table as it stands, without a reload. The helpers below do the same,
    // so a test can look at a table that lags its preference.
    static bool has(SuiteFeatures::DECISIONID id) { return bool(SuiteFeatures::SupportsFeature(id, false)); }
    static int number(const SuiteFeatures::Decision& decision)
    {
        const auto* value = dynamic_cast<const SuiteFeatures::CSuiteIntDecision*>(decision.get());
        // A missing decision, or one of another type, gives -1, which keeps it apart from a real
        // limit of 0.
        return value ? value->Value : -1;
    }
    static int number(SuiteFeatures::DECISIONID id)
    {
        return number(SuiteFeatures::SupportsFeature(id, false));
    }
    static QString text(SuiteFeatures::DECISIONID id)
    {
        // The local copy keeps the decision alive until its text has been copied into the QString.
        const auto decision = SuiteFeatures::SupportsFeature(id, false);
        const auto* value = dynamic_cast<const SuiteFeatures::CSuiteStringBufferDecision*>(decision.get());
        // A marker instead of an empty string, since an empty text is a legal value of a decision.
        return value ? QString::fromUtf16(static_cast<const char16_t*>(value->Value))
                     : QStringLiteral("<none>");
    }
};

TEST_F(SuiteFeaturesTest, NoValueAnywhereGivesTheBaseHardwareMode)
{
    // Instance is null only until something first asks for the table, and other tests in this
    // process may have done so already.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(SuiteFeatures::Instance, nullptr);
        EXPECT_EQ(SuiteFeatures::Get(false), 1);
        ASSERT_NE(SuiteFeatures::Instance, nullptr);
        EXPECT_EQ(SuiteFeatures::GetInstance(), SuiteFeatures::Instance);
        EXPECT_TRUE(SuiteFeatures::Supports(1, false, false));
        EXPECT_FALSE(SuiteFeatures::Supports(2, false, false));
        EXPECT_EQ(text(SuiteFeatures::ConfigurationName), QStringLiteral("Response"));
        EXPECT_EQ(number(SuiteFeatures::MaxQuestionsPerQuiz), 40);
    });
}

TEST_F(SuiteFeaturesTest, TheUserValueWinsOverTheSystemOne)
{
    writeMode(0, 16);
    // ReadRegistry looks at the stores on each call, so it follows the writes and the deletion
    // below without any reload.
    EXPECT_EQ(SuiteFeatures::ReadRegistry(), 16);
    writeMode(1, 8);
    EXPECT_EQ(SuiteFeatures::ReadRegistry(), 8);
    // A new process shows that the first table and the first answer of Get are built from the
    // user's value as well.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        EXPECT_EQ(SuiteFeatures::Get(false), 8);
        EXPECT_EQ(text(SuiteFeatures::ConfigurationName), QStringLiteral("ResponseKQ3"));
    });
    // Without the user's value the system's 16 counts again; it was hidden, not overwritten.
    DeletePreference(1, kModeKey, kModeName, CAtlString(L"Response"));
    EXPECT_EQ(SuiteFeatures::ReadRegistry(), 16);
}

TEST_F(SuiteFeaturesTest, TheAdministratorsValueIsReadByAUserWhoCannotWriteIt)
{
    writeMode(0, 32);
    const QByteArray file = QFile::encodeName(storeFile(QSettings::SystemScope));
    const QByteArray folder = QFile::encodeName(QFileInfo(storeFile(QSettings::SystemScope)).path());
    // With the file at 0444 and its folder at 0555, an ordinary user can neither write the file
    // nor put a new one in its place.
    ASSERT_EQ(::chmod(file.constData(), 0444), 0);
    ASSERT_EQ(::chmod(folder.constData(), 0555), 0);
    // Reports by number because it may run as another user: 1 means that the wrong mode was read,
    // 2 that the table did not follow it. The first lookup reloads the table, so it has to stay
    // ahead of the two that do not.
    const auto readsTheSystemValue = [] {
        if (SuiteFeatures::ReadRegistry() != 32)
            return 1;
        // A fresh table of this process follows it too.
        return SuiteFeatures::SupportsFeature(SuiteFeatures::MaxQuestionsPerQuiz, true)
                && number(SuiteFeatures::MaxQuestionsPerQuiz) == 120
                && SuiteFeatures::Supports(32, false, false)
            ? 0
            : 2;
    };
    // Permission bits do not stop root, so running the check directly would prove nothing in that
    // case.
    if (othertest::isRoot()) {
        // Root may write any file; the child reads as an ordinary user.
        othertest::ReachableByOthers reachable;
        // EXPECT rather than ASSERT, so that a failure still reaches the lines that restore the
        // permissions; the cleanup after the test has to write this store.
        EXPECT_EQ(othertest::runAs(othertest::kUser, othertest::kUserGroup, {}, readsTheSystemValue), 0);
    } else {
        EXPECT_EQ(readsTheSystemValue(), 0);
    }
    ::chmod(folder.constData(), 0755);
    ::chmod(file.constData(), 0644);
}

TEST_F(SuiteFeaturesTest, AModeOfSeveralBitsMergesTheirBlocks)
{
    // 6 is 4 + 2, the bits of KQ2 and KQ1. A preference may combine bits, while SetMode refuses
    // such a value.
    writeMode(1, 6);
    SuiteFeatures::ForceReadFromRegistry();
    EXPECT_FALSE(SuiteFeatures::Supports(6, false, false)); // still the table for 8
    // The reload rebuilds the table from the preference first and then tests the mask, so the same
    // question now gets the other answer.
    EXPECT_TRUE(SuiteFeatures::Supports(6, true, false));
    // KQ1 comes after KQ2 and wins where both set a decision.
    EXPECT_EQ(number(SuiteFeatures::MaxQuestionChoices), 10);
    EXPECT_EQ(number(SuiteFeatures::MinQuestionChoices), 0);
    EXPECT_EQ(text(SuiteFeatures::ConfigurationName), QStringLiteral("ResponseKQ1"));
    // What only KQ2 sets stays.
    EXPECT_TRUE(has(SuiteFeatures::SupportKQ2Configuration));
    EXPECT_TRUE(has(SuiteFeatures::Decision18));
    EXPECT_TRUE(has(SuiteFeatures::Decision23));
    EXPECT_EQ(text(SuiteFeatures::EditionCode), QStringLiteral("KQ2"));
}

TEST_F(SuiteFeaturesTest, SetModeTakesZeroAndSingleBitsOnly)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(16));
    // 3, 96, 6 and 255 have several bits, and 256 is a single bit above the eight. A refused call
    // must leave both the mode and the table untouched, which the loop checks after each one.
    for (const int refused : { 3, 96, -1, 256, 6, 255 }) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(SuiteFeatures::SetMode(refused));
        EXPECT_EQ(SuiteFeatures::GetCurrentMode(), 16);
        EXPECT_TRUE(has(SuiteFeatures::SupportMathQuestion));
    }
    // The preference no longer counts once a mode is set.
    writeMode(1, 4);
    EXPECT_EQ(SuiteFeatures::GetCurrentMode(), 16);
    // Even a reload rebuilds from the mode that was set. Only ForceReadFromRegistry makes the
    // preference count again.
    EXPECT_TRUE(SuiteFeatures::Supports(16, true, false));

    // Zero is accepted and empties the table, so the calls that follow show what each getter
    // returns when its decision is missing.
    ASSERT_TRUE(SuiteFeatures::SetMode(0));
    EXPECT_FALSE(has(SuiteFeatures::ConfigurationName));
    EXPECT_FALSE(has(SuiteFeatures::SupportTrueFalseQuestion));
    EXPECT_TRUE(SuiteFeatures::Supports(0, false, false));
    // With no decision, this limit falls back to 10000, in effect no limit, while the other
    // getters below fall back to 0.
    EXPECT_EQ(SuiteFeatures::SupportMaxQuestionsPerQuiz(false), 10000);
    // Starting at -1 proves that the getters write their results: an untouched variable would fail
    // the check for 0.
    int maximum = -1;
    int minimum = -1;
    SuiteFeatures::SupportSelectionNumbers(maximum, false);
    EXPECT_EQ(maximum, 0);
    SuiteFeatures::SupportQuestionChoiceNumbers(maximum, minimum, false);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(minimum, 0);
    // Without the length decisions every answer is refused.
    EXPECT_EQ(SuiteFeatures::SupportNumericQuestionLength(false), 0);
    EXPECT_EQ(SuiteFeatures::SupportTextQuestionLength(false), 0);
    EXPECT_EQ(SuiteFeatures::SupportTextQuestionLength(false, 0), 0);
}

TEST_F(SuiteFeaturesTest, ForceReadFromRegistryLagsThePreferenceUntilAReload)
{
    writeMode(1, 16);
    ASSERT_TRUE(SuiteFeatures::SetMode(2));
    SuiteFeatures::ForceReadFromRegistry();
    // The current mode is already the preference's 16, but the table is the one for 8 and stays so
    // until a call asks for a reload.
    EXPECT_EQ(SuiteFeatures::GetCurrentMode(), 16);
    EXPECT_TRUE(SuiteFeatures::Supports(8, false, false));
    EXPECT_EQ(text(SuiteFeatures::ConfigurationName), QStringLiteral("ResponseKQ3"));
    // The same getter shows both states: 40 comes from the table for 8, and 120 from the table for
    // 16 once true asks for the reload.
    EXPECT_EQ(SuiteFeatures::SupportMaxQuestionsPerQuiz(false), 40);
    EXPECT_EQ(SuiteFeatures::SupportMaxQuestionsPerQuiz(true), 120);
    EXPECT_EQ(text(SuiteFeatures::ConfigurationName), QStringLiteral("ResponseKQ4"));
}

TEST_F(SuiteFeaturesTest, CommaDecimalsFollowTheLanguage)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(8));
    EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator));
    // Changes the current table in place, without a rebuild: 1036 puts the decision in and 1033
    // takes it out.
    SuiteFeatures::UpdateKQ3Language(1036);
    EXPECT_TRUE(has(SuiteFeatures::CommaDecimalSeparator));
    SuiteFeatures::UpdateKQ3Language(1033);
    EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator));

    // Put in by hand, it is gone with the next rebuild of another mode.
    SuiteFeatures::UpdateKQ3Language(1036);
    ASSERT_TRUE(SuiteFeatures::SetMode(4));
    EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator));

    // The lesson product's language puts it into every table with KQ3.
    ASSERT_EQ(WritePreferenceInt(1, kLanguageKey, CAtlString(L"LanguageId"), 1036,
                  CAtlString(Voxtal::Preferences::ScrivletInstall::File)),
        0);
    // Writing the preference does not touch a table that is already built; the language is read
    // when the next one is.
    EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator));
    ASSERT_TRUE(SuiteFeatures::SetMode(8));
    EXPECT_TRUE(has(SuiteFeatures::CommaDecimalSeparator));
    // 12 is 8 + 4. Bit 8 is enough to bring in the language step, also for a table built just for
    // this query.
    EXPECT_TRUE(SuiteFeatures::SupportsFeatureInMode(
        SuiteFeatures::CommaDecimalSeparator, SuiteFeatures::Enumeration(12)));
    EXPECT_FALSE(SuiteFeatures::SupportsFeatureInMode(
        SuiteFeatures::CommaDecimalSeparator, SuiteFeatures::ResponseKQ4));
    ASSERT_TRUE(SuiteFeatures::SetMode(16));
    EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator));
}

TEST_F(SuiteFeaturesTest, GetCachesItsFirstAnswerAndReadsZeroAsKQ1)
{
    // Get keeps its first answer for the life of the process, so an earlier test could have filled
    // it. Passing true refreshes it: 16 stays after SetMode(4) until then. A mode of 0 is reported
    // as 2, but only by Get.
    MOSAIQ_EXPECT_IN_FRESH_PROCESS({
        ASSERT_TRUE(SuiteFeatures::SetMode(16));
        EXPECT_EQ(SuiteFeatures::Get(false), 16);
        ASSERT_TRUE(SuiteFeatures::SetMode(4));
        EXPECT_EQ(SuiteFeatures::Get(false), 16);
        EXPECT_EQ(SuiteFeatures::Get(true), 4);
        ASSERT_TRUE(SuiteFeatures::SetMode(0));
        EXPECT_EQ(SuiteFeatures::Get(true), 2);
        // The table itself stays empty.
        EXPECT_FALSE(SuiteFeatures::Supports(2, false, false));
    });
}

TEST_F(SuiteFeaturesTest, SupportsTestsEveryBitOfTheMask)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(2));
    EXPECT_TRUE(SuiteFeatures::Supports(0, false, false));
    EXPECT_TRUE(SuiteFeatures::Supports(2, false, false));
    // The table has bit 2 but not bit 4. All bits of the mask must be there, so one out of two is
    // not enough.
    EXPECT_FALSE(SuiteFeatures::Supports(6, false, false));
    EXPECT_TRUE(SuiteFeatures::Supports(2, nullptr));
    EXPECT_FALSE(SuiteFeatures::Supports(6, nullptr));
    // Reload with the given mode switches the table to it.
    EXPECT_TRUE(SuiteFeatures::Supports(6, true, true));
    EXPECT_TRUE(SuiteFeatures::Supports(4, false, false));
    EXPECT_EQ(number(SuiteFeatures::MaxQuestionChoices), 10);
}

TEST_F(SuiteFeaturesTest, AThrowAwayTableLeavesTheInstanceAlone)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(2));
    // Held on purpose across the rebuild at the end of the test.
    const SuiteFeatures::Decision kept
        = SuiteFeatures::SupportsFeature(SuiteFeatures::TextQuestionLength, false);
    for (int i = 0; i < 3; ++i) {
        const auto length = SuiteFeatures::SupportsFeatureInMode(
            SuiteFeatures::TextQuestionLength, SuiteFeatures::ResponseKQ2);
        ASSERT_TRUE(length);
        EXPECT_EQ(number(length), 0);
        // A count of 1 means that the temporary table has let go of its decision and the caller is
        // the sole owner. Repeating the query shows that nothing piles up between calls.
        EXPECT_EQ(length.use_count(), 1); // nothing else holds on to its table
    }
    EXPECT_TRUE(SuiteFeatures::Supports(2, false, false));
    EXPECT_EQ(number(SuiteFeatures::TextQuestionLength), 20);

    // Modes without any of the eight bits build an empty table.
    for (const int mode : { 0, 256, 512, 1 << 30 }) {
        SCOPED_TRACE(mode);
        EXPECT_FALSE(SuiteFeatures::SupportsFeatureInMode(
            SuiteFeatures::ConfigurationName, SuiteFeatures::Enumeration(mode)));
    }
    // A decision handed out outlives the rebuild of its table.
    ASSERT_TRUE(SuiteFeatures::SetMode(4));
    // KQ2 sets this length to 0, so 20 shows that the old decision was neither freed nor
    // overwritten when its table was replaced.
    EXPECT_EQ(number(kept), 20);
}

TEST_F(SuiteFeaturesTest, AnswerCountsAgainstTheLimits)
{
    struct Case {
        int count;
        bool choices;
        bool selections;
    };
    // Mode 4: 2 to 5 choices, no selections.
    const Case kq2[] = { { -1, false, false }, { 0, false, true }, { 1, false, false }, { 2, true, false },
        { 5, true, false }, { 6, false, false } };
    for (const Case& c : kq2) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(SuiteFeatures::SupportsQuestionChoiceAnswerCount(c.count, 4), c.choices);
        EXPECT_EQ(SuiteFeatures::SupportsQuestionSelectionAnswerCount(c.count, 4), c.selections);
    }
    // The instance's table, mode 1: 0 to 10 choices, up to 6 selections.
    ASSERT_TRUE(SuiteFeatures::SetMode(1));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionChoiceAnswerCount(0));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionChoiceAnswerCount(10));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionChoiceAnswerCount(11));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionChoiceAnswerCount(-3));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionSelectionAnswerCount(6));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionSelectionAnswerCount(7));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionSelectionAnswerCount(-1));
    int maximum = 0;
    int minimum = 0;
    // The 4 at the end picks the table for this one call, so the limits are 5 and 2 although the
    // current mode 1 has 10 and 0.
    SuiteFeatures::SupportQuestionChoiceNumbers(maximum, minimum, false, 4);
    EXPECT_EQ(maximum, 5);
    EXPECT_EQ(minimum, 2);
    // 10 is the current table's own value, which also shows that the query for mode 4 did not
    // replace it.
    EXPECT_EQ(SuiteFeatures::SupportNumericQuestionLength(false), 10);
    EXPECT_EQ(SuiteFeatures::SupportTextQuestionLength(false, 16), 20);
}

} // namespace
