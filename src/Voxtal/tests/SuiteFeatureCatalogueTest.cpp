/*
 * Pins the decision table that SupportsFeatureInMode builds for a mode, where each of eight mode
 * bits adds a block of decisions. A helper asks for ids 1 to 50 in turn and flattens the answers
 * into one line of text, so that a whole column is compared with a single string. The tests take
 * the eight bits alone, then check which editions hold selected decisions, and last combine bits
 * to show which block wins when two set the same id. No mode is set here: every query names its
 * own.
 */
#include "Voxtal/SuiteFeatures.h"

#include <QString>
#include <gtest/gtest.h>
#include <string>

namespace {

using Voxtal::SuiteFeatures;

// The whole table of a mode: "id" for a boolean, "id=n" for a number and
// "id='text'" for a text, ascending.
std::string listing(int mode)
{
    std::string out;
    for (int id = 1; id <= 50; ++id) {
        // The casts let any integer through, so ids without a decision and modes of several bits
        // can be asked for too.
        const SuiteFeatures::Decision decision = SuiteFeatures::SupportsFeatureInMode(
            SuiteFeatures::DECISIONID(id), SuiteFeatures::Enumeration(mode));
        // A null decision means that the mode lacks the feature, and the id is left out: mode 1
        // goes from 9 straight to 11=10.
        if (!decision)
            continue;
        EXPECT_EQ(decision->ID, id);
        if (!out.empty())
            out += ' ';
        out += std::to_string(id);
        if (const auto* flag = dynamic_cast<const SuiteFeatures::CSuiteBoolDecision*>(decision.get())) {
            // A boolean is printed as a bare id, so a stored false would look the same as true.
            // This check keeps a bare id meaning yes.
            EXPECT_TRUE(flag->Value) << id;
        } else if (const auto* number
            = dynamic_cast<const SuiteFeatures::CSuiteIntDecision*>(decision.get())) {
            out += '=' + std::to_string(number->Value);
        } else if (const auto* text
            = dynamic_cast<const SuiteFeatures::CSuiteStringBufferDecision*>(decision.get())) {
            // The quotes keep an empty text visible: mode 1 prints 27='' where a missing decision
            // would print nothing.
            out += "='" + QString::fromUtf16(static_cast<const char16_t*>(text->Value)).toStdString() + "'";
        }
    }
    return out;
}

// Typed from the decision table, column by column.
const char kKQ4Class[] = "\\u0020-\\u007E\\u00A1\\u00A3\\u00AB\\u00B0\\u00B1\\u00BB\\u00BF-\\u00CF"
                         "\\u00D1-\\u00DC\\u00DF-\\u00EF\\u00F1-\\u00FC\\u00FF\\u0152\\u0153\\u0178"
                         "\\u03A6\\u03A9\\u03B1-\\u03B4\\u03B8\\u03BB\\u03BC\\u03C0\\u03C1\\u03C3"
                         "\\u03C4\\u03C6\\u201A\\u201E\\u2026\\u2039\\u203A\\u20AC\\u2192\\u21C6"
                         "\\u2205\\u2206\\u2208\\u2209\\u221E\\u2220\\u2225\\u2245\\u2248\\u2260"
                         "\\u2264\\u2265\\u27C2\\u000a";

TEST(SuiteFeatureCatalogue, EverySingleModeHoldsItsColumn)
{
    struct Case {
        int mode;
        std::string expected;
    };
    const Case cases[] = {
        { 1,
            "1='Response' 2 4 5 6 7 8 9 11=10 12=0 13=6 14=10 15=0 16=0 17=40 19 20 21 22 24 27='' 29 33 34 "
            "35 36 37 38 39 40" },
        { 2,
            "1='ResponseKQ1' 2 4 5 6 7 8 9 10 11=10 12=0 13=10 14=10 15=20 16=20 17=50 25 26 27='.*' 28 34 "
            "35 36 37 38 39 40 41 43 44" },
        { 4,
            "1='ResponseKQ2' 3 4 5 6 11=5 12=2 13=0 14=0 15=0 16=0 17=40 18 19 21 22 23 27='' 29 33 34 35 36 "
            "37 38 39 40 42='KQ2'" },
        { 8,
            "1='ResponseKQ3' 2 4 5 6 7 8 9 10 11=10 12=0 13=6 14=10 15=20 16=20 17=40 19 20 21 22 "
            "27='A-Za-z0-9 \\n' 29 33 34 35 36 37 38 39 40 42='KQ3'" },
        { 16,
            "1='ResponseKQ4' 2 4 5 6 7 8 9 10 11=10 12=0 13=10 14=10 15=20 16=140 17=120 19 20 21 22 27='"
                + std::string(kKQ4Class) + "' 29 30 31 33 34 35 36 37 40 42='KQ4'" },
        { 32,
            "1='ResponseKQ5' 2 4 5 6 7 8 9 10 11=10 12=0 13=10 14=10 15=20 16=140 17=120 27='.*' 29 32 34 "
            "37 38 39 40" },
        { 64,
            "1='ResponseMixed' 2 4 5 6 7 8 9 11=10 12=0 13=6 14=10 15=0 16=0 17=40 19 20 21 22 23 24 27='' "
            "29 31 33 34 35 36 37 40" },
        { 128,
            "1='ResponseMixedKQ5' 2 4 5 6 7 8 9 11=10 12=0 13=6 14=10 15=0 16=0 17=40 19 20 21 22 23 24 "
            "27='' 29 31 32 34 37 40" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(listing(c.mode), c.expected);
    }
}

TEST(SuiteFeatureCatalogue, EditionsDifferWhereTheTableSays)
{
    const auto has = [](SuiteFeatures::DECISIONID id, int mode) {
        return bool(SuiteFeatures::SupportsFeatureInMode(id, SuiteFeatures::Enumeration(mode)));
    };
    const int singles[] = { 1, 2, 4, 8, 16, 32, 64, 128 };
    // A table with bit 8 also reads the stored lesson language, so the comma check at the end of
    // this loop holds only while no comma language is stored.
    for (const int mode : singles) {
        SCOPED_TRACE(mode);
        // Only KQ2 asks questions of its own configuration and not the default one.
        EXPECT_EQ(has(SuiteFeatures::SupportDefaultConfiguration, mode), mode != 4);
        EXPECT_EQ(has(SuiteFeatures::SupportKQ2Configuration, mode), mode == 4);
        EXPECT_EQ(has(SuiteFeatures::SupportMathQuestion, mode), mode == 16);
        // Leaves modes 2, 8, 16 and 32, the same four columns that list id 10 above.
        EXPECT_EQ(has(SuiteFeatures::SupportShortAnswerQuestion, mode), mode != 1 && mode != 4 && mode < 64);
        EXPECT_EQ(has(SuiteFeatures::DrawQuestionDecorations, mode), mode == 2);
        EXPECT_EQ(has(SuiteFeatures::PassiveShortAnswerBox, mode), mode != 2 && mode != 32);
        EXPECT_EQ(has(SuiteFeatures::EditionCode, mode), mode == 4 || mode == 8 || mode == 16);
        // The language step is the only way in.
        EXPECT_FALSE(has(SuiteFeatures::CommaDecimalSeparator, mode));
    }
}

// A later block replaces an id that an earlier one set and leaves the rest alone. In mode 3, block
// 2 puts in 13=10 and 17=50, then block 1 writes 13=6 and 17=40, while 10, 25 and 43 survive
// because block 1 does not set them.
TEST(SuiteFeatureCatalogue, BlocksApplyInTheirFixedOrder)
{
    // KQ1 before the base hardware: its name and selections give way, its
    // short answers and own decisions stay.
    EXPECT_EQ(listing(3),
        "1='Response' 2 4 5 6 7 8 9 10 11=10 12=0 13=6 14=10 15=0 16=0 17=40 19 20 21 22 24 25 26 27='' 28 "
        "29 33 34 35 36 37 38 39 40 41 43 44");
    // KQ2 first of all: the hardware block overrides its choice limits.
    EXPECT_EQ(listing(5),
        "1='Response' 2 3 4 5 6 7 8 9 11=10 12=0 13=6 14=10 15=0 16=0 17=40 18 19 20 21 22 23 24 27='' 29 33 "
        "34 35 36 37 38 39 40 42='KQ2'");
    // The mixed KQ5 block comes last of all.
    const auto all = SuiteFeatures::SupportsFeatureInMode(
        SuiteFeatures::ConfigurationName, SuiteFeatures::Enumeration(255));
    ASSERT_TRUE(all);
    // This cast is unchecked, unlike the dynamic_cast in the helper, and relies on the name being
    // stored as a text decision.
    EXPECT_EQ(QString::fromUtf16(static_cast<const char16_t*>(
                  static_cast<const SuiteFeatures::CSuiteStringBufferDecision&>(*all).Value)),
        QStringLiteral("ResponseMixedKQ5"));
    const std::string everything = listing(255);
    // Blocks 16 and 32 set 15=20 16=140 17=120, so these values stand only if a later block wrote
    // over them. The spaces at both ends make the pattern match whole entries.
    EXPECT_NE(everything.find(" 15=0 16=0 17=40 "), std::string::npos) << everything;
    EXPECT_NE(everything.find(" 27='' "), std::string::npos) << everything;
    // Bits above the eight add nothing.
    EXPECT_EQ(listing(2 | 256), listing(2));
}

} // namespace
