/*
 * Checks how a question, given by its format, configuration, counts and answer text, is judged
 * against an edition's decisions. Some calls map texts to a decision id or to a mask of edition
 * bits and need no current mode; others read the current table, so the tests call SetMode before
 * them. Short answers pass through a line-length limit and a character class, both taken from the
 * table. The fixture drops the mode that a test has set, because the table is shared by the whole
 * process.
 */
#include "Voxtal/StringBuffer.h"
#include "Voxtal/SuiteFeatures.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using Voxtal::SuiteFeatures;

// The backslash and the n are two characters of text that act as an escape for a line feed inside
// the class, which is why an answer of several lines passes.
constexpr const char16_t* kKQ3Class = u"A-Za-z0-9 \\n";
// Raw literals keep each escape as written, so the class receives a backslash, a u and four
// digits, not the character itself. The adjacent pieces join into one string, so a range must not
// be broken up with other text between them.
constexpr const char16_t* kKQ4Class
    = uR"(\u0020-\u007E\u00A1\u00A3\u00AB\u00B0\u00B1\u00BB\u00BF-\u00CF\u00D1-\u00DC\u00DF-\u00EF)"
      uR"(\u00F1-\u00FC\u00FF\u0152\u0153\u0178\u03A6\u03A9\u03B1-\u03B4\u03B8\u03BB\u03BC\u03C0\u03C1)"
      uR"(\u03C3\u03C4\u03C6\u201A\u201E\u2026\u2039\u203A\u20AC\u2192\u21C6\u2205\u2206\u2208\u2209)"
      uR"(\u221E\u2220\u2225\u2245\u2248\u2260\u2264\u2265\u27C2\u000a)";

class SuiteFeatureQuestionsTest : public ::testing::Test {
protected:
    // Makes the current mode follow the preference again. The table itself is not reloaded from it
    // here, so a test that reads the current table has to set its mode first.
    void TearDown() override { SuiteFeatures::ForceReadFromRegistry(); }
};

TEST_F(SuiteFeatureQuestionsTest, FormatsAndConfigurationsMapExactly)
{
    struct Case {
        const char16_t* format;
        int decision;
        int modes;
    };
    // The match is exact: a capital letter or a trailing space gives decision 0 and an empty mask,
    // the same as null. The masks are not a plain readout of the tables, since mode 32 holds
    // decisions 8, 9 and 10 but its bit is absent from those three rows.
    const Case formats[] = {
        { u"true-false", 4, 255 },
        { u"yes-no", 5, 255 },
        { u"choice", 6, 255 },
        { u"selection", 7, 1 | 2 | 8 | 16 | 32 | 64 | 128 },
        { u"fraction", 8, 1 | 2 | 8 | 16 | 64 },
        { u"decimal", 9, 1 | 2 | 8 | 16 | 64 },
        { u"short-answer", 10, 2 | 8 | 16 },
        { u"math", 30, 16 },
        { u"Choice", 0, 0 },
        { u"choice ", 0, 0 },
        { u"", 0, 0 },
        { nullptr, 0, 0 },
    };
    for (const Case& c : formats) {
        SCOPED_TRACE(testing::Message() << "format " << c.decision << ", " << c.modes);
        EXPECT_EQ(SuiteFeatures::MapQuestionFormatToDecisionID(c.format), c.decision);
        EXPECT_EQ(SuiteFeatures::MapQuestionFormatToSupportingFeatures(c.format), c.modes);
    }
    // The format field carries a configuration name here. Null and empty both mean the default
    // configuration, decision 2, whose mask 59 is 1 + 2 + 8 + 16 + 32; bits 64 and 128 are not
    // part of it.
    const Case configurations[] = {
        { nullptr, 2, 59 },
        { u"", 2, 59 },
        { u"ResponseKQ2", 3, 4 },
        { u"responsekq2", 0, 0 },
        { u"ResponseKQ3", 0, 0 },
    };
    for (const Case& c : configurations) {
        EXPECT_EQ(SuiteFeatures::MapQuestionConfigurationToDecisionID(c.format), c.decision);
        EXPECT_EQ(SuiteFeatures::MapQuestionConfigurationToSupportingFeatures(c.format), c.modes);
    }
}

TEST_F(SuiteFeatureQuestionsTest, KQ2AsksOnlyItsOwnConfigurationAndConvertsWithinItsChoiceLimits)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(4));
    // Both the format and the configuration must be in the table. Mode 4 holds decision 6 for
    // choice and 3 for its own configuration, but neither 2 for the default one nor 7 for
    // selection, so the next calls fail.
    EXPECT_TRUE(SuiteFeatures::SupportsQuestion(u"choice", u"ResponseKQ2", 0, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"choice", u"", 0, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"choice", nullptr, 0, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"selection", u"ResponseKQ2", 1, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"choice", u"Other", 0, nullptr));

    // The fourth argument is the number of choices. Mode 4 allows 2 to 5 with both ends included,
    // so 4 and 2 convert while 6 does not.
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"", 0, 4, nullptr));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionConversion(u"choice", nullptr, 0, 2, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"", 0, 6, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"", 0, -4, nullptr));
    // Already in the edition's configuration: nothing to convert.
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"ResponseKQ2", 0, 4, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"decimal", u"", 0, 4, nullptr));

    // The other editions convert to the empty configuration.
    ASSERT_TRUE(SuiteFeatures::SetMode(8));
    // Now the direction is reversed: a KQ2 question can move to the default configuration if its
    // choices fit 0 to 10. Null already is that configuration, so the last call has nothing to
    // convert.
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"ResponseKQ2", 0, 4, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"choice", u"ResponseKQ2", 0, 11, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestionConversion(u"choice", nullptr, 0, 4, nullptr));
}

TEST_F(SuiteFeatureQuestionsTest, ShortAnswersAreCheckedLineByLine)
{
    struct Case {
        const char16_t* answer;
        int mode;
        bool supported;
    };
    // The limit of 20 counts each line by itself, and an empty line between two others is fine.
    // Null is treated as an empty answer, but an empty answer still fails where the table has an
    // empty class or none at all.
    const Case cases[] = {
        { u"Hello World 42", 8, true },
        { u"caf\u00e9", 8, false },
        { u"abcdefghijklmnopqrstu", 8, false }, // 21 characters
        { u"abcdefghijklmnopqrst", 8, true },
        { u"short line\nand another", 8, true },
        { u"short line\n\nthird", 8, true },
        { u"ok\nnot-ok", 8, false },
        { u"", 8, true },
        { nullptr, 8, true },
        // KQ1 takes any character, still 20 to a line.
        { u"\u0436\u20ac\u2264 !?\t\r", 2, true },
        { u"abcdefghijklmnopqrst\nabcdefghijklmnopqrst", 2, true },
        { u"abcdefghijklmnopqrst\nabcdefghijklmnopqrstu", 2, false },
        // The base hardware allows no character at all.
        { u"", 1, false },
        { nullptr, 1, false },
        { u"a", 1, false },
        { u"a", 64, false },
        // No table at all.
        { u"", 0, false },
        // KQ4: its escapes name the characters.
        { u"x \u2264 10 \u20ac", 16, true },
        { u"\u00e9t\u00e9\n\u03c0r\u00b2", 16, false }, // U+00B2 is not in the class
        { u"\u0436", 16, false },
    };
    for (const Case& c : cases) {
        // Null is shown as -1 to tell it from an empty answer, whose length is 0.
        SCOPED_TRACE(testing::Message()
            << "mode " << c.mode << " answer " << (c.answer ? Voxtal::StringBuffer(c.answer).length() : -1));
        // The given mode decides here, whatever the current table is; the overload without a mode,
        // used below, reads the current table.
        EXPECT_EQ(SuiteFeatures::SupportsQuestionShortAnswer(c.answer, c.mode), c.supported);
    }
    // Through the instance's table and the format.
    ASSERT_TRUE(SuiteFeatures::SetMode(8));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestion(u"short-answer", nullptr, 0, u"ab\ncd"));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"short-answer", nullptr, 0, u"caf\u00e9"));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestionShortAnswer(u"ab"));
    ASSERT_TRUE(SuiteFeatures::SetMode(1));
    // Even a plain answer fails: mode 1 has no short-answer decision, and its character class is
    // empty.
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"short-answer", nullptr, 0, u"ab"));
}

TEST_F(SuiteFeatureQuestionsTest, SelectionsAgainstTheCurrentEdition)
{
    ASSERT_TRUE(SuiteFeatures::SetMode(1));
    // Mode 1 allows up to 6 selections, so 6 passes and 7 fails. A negative count is refused too.
    EXPECT_TRUE(SuiteFeatures::SupportsQuestion(u"selection", u"", 6, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"selection", u"", 7, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"selection", u"", -1, nullptr));
    EXPECT_TRUE(SuiteFeatures::SupportsQuestion(u"true-false", u"", 0, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"math", u"", 0, nullptr));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(nullptr, nullptr, 0, nullptr));
    // Mode 0 leaves an empty table, so even a format that all eight editions know is refused.
    ASSERT_TRUE(SuiteFeatures::SetMode(0));
    EXPECT_FALSE(SuiteFeatures::SupportsQuestion(u"true-false", u"", 0, nullptr));
}

TEST_F(SuiteFeatureQuestionsTest, EditionsThatCouldAskAQuestion)
{
    // The expected value is a mask with one bit for each edition that could ask the question,
    // either directly or after a conversion.
    struct Case {
        const char16_t* format;
        const char16_t* configuration;
        int selections;
        int choices;
        const char16_t* answer;
        int modes;
    };
    // The mask starts from the format and loses the bits of editions whose limits the question
    // breaks. For 7 selections, 251 loses 1 and 8 and leaves 242; 11 selections give the same
    // result. A negative count clears everything. An empty configuration does not narrow the mask:
    // choice with 5 choices still gives 255, although the default configuration's own mask is 59.
    const Case cases[] = {
        // 7 selections: the base hardware and KQ3 allow 6.
        { u"selection", u"", 7, 0, nullptr, 2 | 16 | 32 | 64 | 128 },
        { u"selection", nullptr, 6, 0, nullptr, 251 },
        { u"selection", nullptr, 11, 0, nullptr, 2 | 16 | 32 | 64 | 128 },
        { u"selection", nullptr, -1, 0, nullptr, 0 },
        { u"true-false", u"ResponseKQ2", 0, 0, nullptr, 4 },
        { u"true-false", u"Other", 0, 0, nullptr, 0 },
        { u"decimal", u"ResponseKQ2", 0, 0, nullptr, 4 }, // the configuration decides alone
        { u"choice", u"", 0, 6, nullptr, 255 & ~4 },
        { u"choice", u"", 0, 5, nullptr, 255 },
        { u"choice", u"", 0, 1, nullptr, 255 & ~4 },
        { u"choice", u"", 0, -2, nullptr, 0 },
        { u"short-answer", u"", 0, 0, u"abc", 2 | 8 | 16 },
        { u"short-answer", u"", 0, 0, u"caf\u00e9", 2 | 16 },
        { u"short-answer", u"", 0, 0, u"\u0436", 2 },
        { u"short-answer", u"", 0, 0, u"abcdefghijklmnopqrstu", 2 }, // KQ1 keeps its bit
        { u"math", nullptr, 0, 0, nullptr, 16 },
        { u"unknown", nullptr, 0, 0, nullptr, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selections << " selections, " << c.choices << " choices");
        EXPECT_EQ(SuiteFeatures::MapQuestionToSupportingFeatures(
                      c.format, c.configuration, c.selections, c.choices, c.answer),
            c.modes);
    }
}

TEST_F(SuiteFeatureQuestionsTest, AnswersAgainstACharacterClass)
{
    struct Case {
        const char16_t* answer;
        const char16_t* characters;
        bool allowed;
    };
    // The table below keeps only a pointer into this string, so it must stay alive and unchanged
    // until the loop is done.
    const std::u16string longAnswer(100000, u'q');
    // An empty class refuses even an empty answer, while any other class that compiles accepts an
    // empty or null one. The rows with a stray character on a later line guard against a check
    // that stops at the first line break.
    const Case cases[] = {
        { u"", u"", false },
        { u"a", u"", false },
        { u"\u0436\n", u".*", true },
        { u"", u"a-z", true },
        { nullptr, u"a-z", true },
        { u"abc", u"a-z", true },
        { u"abC", u"a-z", false },
        { u"ab\ncd", kKQ3Class, true },
        // A character outside the class counts wherever it stands, line
        // terminators and several lines included.
        { u"ab\r\rcd", kKQ3Class, false },
        { u"ab\n\u00e9\ncd", kKQ3Class, false },
        { u"\u0436\n\u0436", kKQ4Class, false },
        { u"\u2264", kKQ4Class, true },
        { u"\u20ac", kKQ4Class, true },
        { u"\u0436", kKQ4Class, false },
        // A class that does not compile refuses everything.
        { u"abc", u"a-z[", false },
        { u"", u"a-z[", false },
        { u"abc", u"\\", false },
        { u"abc", u"\\p{", false },
        // A class text that closes the class and backtracks without end
        // refuses instead of hanging.
        { u"axxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", u"a](x+)+y|[b", false },
        // A long answer within a plain class is still checked in full.
        { longAnswer.c_str(), u"a-z", true },
    };
    for (const Case& c : cases) {
        // Only lengths are traced, which keeps the message short for the answer of 100000
        // characters.
        SCOPED_TRACE(testing::Message()
            << "class " << Voxtal::StringBuffer(c.characters).length() << " long, answer "
            << (c.answer ? Voxtal::StringBuffer(c.answer).length() : -1) << " long");
        EXPECT_EQ(SuiteFeatures::AnswerSupportsTexting(c.answer, c.characters), c.allowed);
    }
    // Without a class, the current table's.
    ASSERT_TRUE(SuiteFeatures::SetMode(8));
    EXPECT_TRUE(SuiteFeatures::AnswerSupportsTexting(u"abc"));
    EXPECT_FALSE(SuiteFeatures::AnswerSupportsTexting(u"caf\u00e9"));
    ASSERT_TRUE(SuiteFeatures::SetMode(0));
    // Mode 0 has no class to fall back on, and that counts as an empty class: even an empty answer
    // is refused.
    EXPECT_FALSE(SuiteFeatures::AnswerSupportsTexting(u""));
}

TEST_F(SuiteFeatureQuestionsTest, AnswersAreEqualByTheirText)
{
    const Voxtal::StringBuffer first(u"Paris");
    const Voxtal::StringBuffer second(u"Paris");
    // Two buffers with separate storage are needed here, or the next check could pass by comparing
    // pointers alone.
    ASSERT_NE(static_cast<const char16_t*>(first), static_cast<const char16_t*>(second));
    EXPECT_TRUE(Voxtal::Helpers::IsEqualAnswer(first, second));
    EXPECT_TRUE(Voxtal::Helpers::IsEqualAnswer(first, first));
    // Null and empty count as the same answer, in contrast to the comparison of case and trailing
    // spaces below, which is strict.
    EXPECT_TRUE(Voxtal::Helpers::IsEqualAnswer(nullptr, u""));
    EXPECT_TRUE(Voxtal::Helpers::IsEqualAnswer(nullptr, nullptr));
    EXPECT_FALSE(Voxtal::Helpers::IsEqualAnswer(first, u"paris"));
    EXPECT_FALSE(Voxtal::Helpers::IsEqualAnswer(first, u"Paris "));
    EXPECT_FALSE(Voxtal::Helpers::IsEqualAnswer(nullptr, u"Paris"));
}

} // namespace
