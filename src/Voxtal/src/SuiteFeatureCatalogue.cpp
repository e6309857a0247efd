#include "SuiteFeatureCatalogue.h"

#include <boost/make_shared.hpp>

namespace Voxtal::SuiteFeatureCatalogue {

namespace {

using Id = SuiteFeatures::DECISIONID;

// Columns in bit order: 1, 2 (KQ1), 4 (KQ2), 8 (KQ3), 16 (KQ4), 32 (KQ5),
// 64 (mixed), 128 (mixed KQ5).
constexpr int kColumns = 8;

// 'x': the block inserts the decision (always true); '-': it leaves it.
struct BoolRow {
    Id id;
    const char* columns;
};
const BoolRow kBoolRows[] = {
    { SuiteFeatures::SupportDefaultConfiguration, "xx-xxxxx" },
    { SuiteFeatures::SupportKQ2Configuration, "--x-----" },
    { SuiteFeatures::SupportTrueFalseQuestion, "xxxxxxxx" },
    { SuiteFeatures::SupportYesNoQuestion, "xxxxxxxx" },
    { SuiteFeatures::SupportChoiceQuestion, "xxxxxxxx" },
    { SuiteFeatures::SupportSelectionQuestion, "xx-xxxxx" },
    { SuiteFeatures::SupportFractionQuestion, "xx-xxxxx" },
    { SuiteFeatures::SupportDecimalQuestion, "xx-xxxxx" },
    { SuiteFeatures::SupportShortAnswerQuestion, "-x-xxx--" },
    { SuiteFeatures::Decision18, "--x-----" },
    { SuiteFeatures::PassiveShortAnswerBox, "x-xxx-xx" },
    { SuiteFeatures::Decision20, "x--xx-xx" },
    { SuiteFeatures::Decision21, "x-xxx-xx" },
    { SuiteFeatures::Decision22, "x-xxx-xx" },
    { SuiteFeatures::Decision23, "--x---xx" },
    { SuiteFeatures::Decision24, "x-----xx" },
    { SuiteFeatures::Decision25, "-x------" },
    { SuiteFeatures::Decision26, "-x------" },
    { SuiteFeatures::DrawQuestionDecorations, "-x------" },
    { SuiteFeatures::Decision29, "x-xxxxxx" },
    { SuiteFeatures::SupportMathQuestion, "----x---" },
    { SuiteFeatures::Decision31, "----x-xx" },
    { SuiteFeatures::Decision32, "-----x-x" },
    { SuiteFeatures::Decision33, "x-xxx-x-" },
    { SuiteFeatures::Decision34, "xxxxxxxx" },
    { SuiteFeatures::Decision35, "xxxxx-x-" },
    { SuiteFeatures::Decision36, "xxxxx-x-" },
    { SuiteFeatures::Decision37, "xxxxxxxx" },
    { SuiteFeatures::Decision38, "xxxx-x--" },
    { SuiteFeatures::Decision39, "xxxx-x--" },
    { SuiteFeatures::Decision40, "xxxxxxxx" },
    { SuiteFeatures::Decision41, "-x------" },
    { SuiteFeatures::Decision43, "-x------" },
    { SuiteFeatures::Decision44, "-x------" },
};

// Every block sets every integer decision.
struct IntRow {
    Id id;
    int columns[kColumns];
};
const IntRow kIntRows[] = {
    { SuiteFeatures::MaxQuestionChoices, { 10, 10, 5, 10, 10, 10, 10, 10 } },
    { SuiteFeatures::MinQuestionChoices, { 0, 0, 2, 0, 0, 0, 0, 0 } },
    { SuiteFeatures::MaxQuestionSelections, { 6, 10, 0, 6, 10, 10, 6, 6 } },
    { SuiteFeatures::NumericQuestionLength, { 10, 10, 0, 10, 10, 10, 10, 10 } },
    { SuiteFeatures::TextQuestionLength, { 0, 20, 0, 20, 20, 20, 0, 0 } },
    { SuiteFeatures::Decision16, { 0, 20, 0, 20, 140, 140, 0, 0 } },
    { SuiteFeatures::MaxQuestionsPerQuiz, { 40, 50, 40, 40, 120, 120, 40, 40 } },
};

// The KQ3 class: "\n" is the regular expression's line feed.
constexpr const char16_t* kKQ3Characters = u"A-Za-z0-9 \\n";
// Printable ASCII, Latin-1 letters and signs, the ligatures, Greek letters
// of mathematics, quotes, the euro sign, arrows, mathematical signs and the
// line feed, as escapes the regular expression reads.
constexpr const char16_t* kKQ4Characters
    = uR"(\u0020-\u007E\u00A1\u00A3\u00AB\u00B0\u00B1\u00BB\u00BF-\u00CF\u00D1-\u00DC\u00DF-\u00EF)"
      uR"(\u00F1-\u00FC\u00FF\u0152\u0153\u0178\u03A6\u03A9\u03B1-\u03B4\u03B8\u03BB\u03BC\u03C0\u03C1)"
      uR"(\u03C3\u03C4\u03C6\u201A\u201E\u2026\u2039\u203A\u20AC\u2192\u21C6\u2205\u2206\u2208\u2209)"
      uR"(\u221E\u2220\u2225\u2245\u2248\u2260\u2264\u2265\u27C2\u000a)";

// null: the block leaves the decision; "" is an empty text it sets.
struct TextRow {
    Id id;
    const char16_t* columns[kColumns];
};
const TextRow kTextRows[] = {
    { SuiteFeatures::ConfigurationName,
        { u"Response", u"ResponseKQ1", u"ResponseKQ2", u"ResponseKQ3", u"ResponseKQ4", u"ResponseKQ5",
            u"ResponseMixed", u"ResponseMixedKQ5" } },
    { SuiteFeatures::TextingCharacters,
        { u"", u".*", u"", kKQ3Characters, kKQ4Characters, u".*", u"", u"" } },
    { SuiteFeatures::EditionCode, { nullptr, nullptr, u"KQ2", u"KQ3", u"KQ4", nullptr, nullptr, nullptr } },
};

int columnOf(int bit)
{
    for (int column = 0; column < kColumns; ++column) {
        if (bit == (1 << column))
            return column;
    }
    return -1;
}

} // namespace

void InsertBlock(int bit, std::map<SuiteFeatures::DECISIONID, SuiteFeatures::Decision>& decisions)
{
    const int column = columnOf(bit);
    if (column < 0)
        return;
    // Each table gets objects of its own: decisions handed out stay as
    // they were when a table is rebuilt.
    for (const TextRow& row : kTextRows) {
        if (row.columns[column])
            decisions[row.id]
                = boost::make_shared<SuiteFeatures::CSuiteStringBufferDecision>(row.id, row.columns[column]);
    }
    for (const BoolRow& row : kBoolRows) {
        if (row.columns[column] == 'x')
            decisions[row.id] = boost::make_shared<SuiteFeatures::CSuiteBoolDecision>(row.id, true);
    }
    for (const IntRow& row : kIntRows)
        decisions[row.id] = boost::make_shared<SuiteFeatures::CSuiteIntDecision>(row.id, row.columns[column]);
}

} // namespace Voxtal::SuiteFeatureCatalogue
