// The question rules of the capability table.

#include "Voxtal/StringList.h"
#include "Voxtal/SuiteFeatures.h"
#include "Voxtal/TextUtilities.h"

#include <memory>
#include <set>
#include <unicode/regex.h>

namespace Voxtal {

namespace {

constexpr const char16_t* kSelection = u"selection";
constexpr const char16_t* kShortAnswer = u"short-answer";
constexpr const char16_t* kChoice = u"choice";
constexpr const char16_t* kKQ2Configuration = u"ResponseKQ2";
constexpr const char16_t* kAnyCharacter = u".*";
constexpr int kDefaultConfigurationModes = 59; // bits 1, 2, 8, 16 and 32

struct FormatEntry {
    const char16_t* format;
    int decision;
};
const FormatEntry kFormats[] = {
    { u"true-false", SuiteFeatures::SupportTrueFalseQuestion },
    { u"yes-no", SuiteFeatures::SupportYesNoQuestion },
    { kChoice, SuiteFeatures::SupportChoiceQuestion },
    { kSelection, SuiteFeatures::SupportSelectionQuestion },
    { u"fraction", SuiteFeatures::SupportFractionQuestion },
    { u"decimal", SuiteFeatures::SupportDecimalQuestion },
    { kShortAnswer, SuiteFeatures::SupportShortAnswerQuestion },
    { u"math", SuiteFeatures::SupportMathQuestion },
};

// The formats each edition can ask, by mode bit; fixed, apart from the table.
const std::set<int> _clickerHardwareQuestionSet { 4, 5, 6, 7, 8, 9 };
// The numbers are decision ids, looked up with the result of MapQuestionFormatToDecisionID. Its 0
// for an unknown format is in none of the sets.
const std::set<int> _OrvanResponseKQ1QuestionSet { 4, 5, 6, 7, 8, 9, 10 };
const std::set<int> _OrvanResponseKQ2QuestionSet { 4, 5, 6 };
const std::set<int> _OrvanResponseKQ3QuestionSet { 4, 5, 6, 7, 8, 9, 10 };
const std::set<int> _OrvanResponseKQ4QuestionSet { 4, 5, 6, 7, 8, 9, 10, 30 };
const std::set<int> _OrvanResponseKQ5QuestionSet { 4, 5, 6, 7 };
const std::set<int> _OrvanResponseMixedQuestionSet { 4, 5, 6, 7, 8, 9 };
const std::set<int> _OrvanResponseMixedKQ5QuestionSet { 4, 5, 6, 7 };

struct QuestionSet {
    int bit;
    const std::set<int>* formats;
};
const QuestionSet kQuestionSets[] = {
    { SuiteFeatures::Response, &_clickerHardwareQuestionSet },
    { SuiteFeatures::ResponseKQ1, &_OrvanResponseKQ1QuestionSet },
    { SuiteFeatures::ResponseKQ2, &_OrvanResponseKQ2QuestionSet },
    { SuiteFeatures::ResponseKQ3, &_OrvanResponseKQ3QuestionSet },
    { SuiteFeatures::ResponseKQ4, &_OrvanResponseKQ4QuestionSet },
    { SuiteFeatures::ResponseKQ5, &_OrvanResponseKQ5QuestionSet },
    { SuiteFeatures::ResponseMixed, &_OrvanResponseMixedQuestionSet },
    { SuiteFeatures::ResponseMixedKQ5, &_OrvanResponseMixedKQ5QuestionSet },
};

bool same(const char16_t* a, const char16_t* b)
{
    return CompareStringLiterals(a, b, false);
}

// A missing decision, or one of another type, counts as false, so a table without the entry does
// not support the feature.
bool isTrue(const SuiteFeatures::Decision& decision)
{
    const auto* flag = dynamic_cast<const SuiteFeatures::CSuiteBoolDecision*>(decision.get());
    return flag && flag->Value;
}

// The characters decision of the current table or of a table for mode;
// false when the table has none.
bool textingCharacters(int mode, StringBuffer& characters)
{
    // A mode of -1 stands for the current table; other values name the edition whose table is
    // asked.
    const SuiteFeatures::Decision decision = mode == -1
        ? SuiteFeatures::SupportsFeature(SuiteFeatures::TextingCharacters, false)
        : SuiteFeatures::SupportsFeatureInMode(
            SuiteFeatures::TextingCharacters, static_cast<SuiteFeatures::Enumeration>(mode));
    const auto* text = dynamic_cast<const SuiteFeatures::CSuiteStringBufferDecision*>(decision.get());
    if (!text)
        return false;
    characters = text->Value;
    return true;
}

// Checks answers against one character class, compiled once. The class is
// negated and searched for, so a character outside it is found wherever it
// stands, line terminators included; a class that does not compile, or the
// empty one, allows nothing.
// ICU match steps (roughly milliseconds); a real class needs a tiny fraction.
constexpr int32_t kMatchStepLimit = 200;

class CharacterCheck {
public:
    explicit CharacterCheck(const char16_t* characters)
    {
        // Leaves both members unset, which is the state that allows nothing.
        if (IsEmptyString(characters))
            return;
        // Inside a class, ".*" would mean just a full stop and an asterisk, so it is caught here
        // before brackets are put round it.
        if (same(characters, kAnyCharacter)) {
            m_anything = true;
            return;
        }
        // The class "A-Z" becomes "[^A-Z]", which matches the first character that is not allowed.
        const icu::UnicodeString pattern
            = icu::UnicodeString(u"[^") + icu::UnicodeString(characters) + icu::UnicodeString(u"]");
        UParseError where {};
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexPattern> compiled(icu::RegexPattern::compile(pattern, 0, where, status));
        if (U_SUCCESS(status))
            m_outside = std::move(compiled);
    }

    bool allows(const char16_t* answer) const
    {
        if (m_anything)
            return true;
        if (!m_outside)
            return false;
        // The matcher refers to subject without copying it, so subject is declared first and
        // destroyed last.
        const icu::UnicodeString subject(SafeStringLiteral(answer));
        UErrorCode status = U_ZERO_ERROR;
        const std::unique_ptr<icu::RegexMatcher> matcher(m_outside->matcher(subject, status));
        if (U_FAILURE(status) || !matcher)
            return false;
        // A class text can close the class and add a pattern that backtracks
        // without end; a check that does not finish in time refuses.
        matcher->setTimeLimit(kMatchStepLimit, status);
        // A hit is a character outside the class. When the time limit stops the search, status
        // holds a failure and found means nothing, so both are tested.
        const bool found = matcher->find(0, status);
        return U_SUCCESS(status) && !found;
    }

    bool allowsNothing() const { return !m_anything && !m_outside; }

private:
    bool m_anything = false;
    std::unique_ptr<icu::RegexPattern> m_outside;
};

} // namespace

int SuiteFeatures::MapQuestionFormatToDecisionID(const char16_t* format)
{
    for (const FormatEntry& entry : kFormats) {
        if (same(format, entry.format))
            return entry.decision;
    }
    return 0;
}

// Empty text is the default configuration; 0 stands for an unknown one, which the callers here
// turn into no support.
int SuiteFeatures::MapQuestionConfigurationToDecisionID(const char16_t* configuration)
{
    if (IsEmptyString(configuration))
        return SupportDefaultConfiguration;
    if (same(configuration, kKQ2Configuration))
        return SupportKQ2Configuration;
    return 0;
}

// Collects the bits of the editions whose set holds the format's decision. Decision 10, for
// instance, is in the KQ1, KQ3 and KQ4 sets and gives 2 + 8 + 16 = 26.
int SuiteFeatures::MapQuestionFormatToSupportingFeatures(const char16_t* format)
{
    const int decision = MapQuestionFormatToDecisionID(format);
    int modes = 0;
    for (const QuestionSet& set : kQuestionSets) {
        if (set.formats->count(decision))
            modes |= set.bit;
    }
    return modes;
}

int SuiteFeatures::MapQuestionConfigurationToSupportingFeatures(const char16_t* configuration)
{
    switch (MapQuestionConfigurationToDecisionID(configuration)) {
    case SupportDefaultConfiguration:
        return kDefaultConfigurationModes;
    case SupportKQ2Configuration:
        return ResponseKQ2;
    default:
        return 0;
    }
}

// Starts from the fixed sets and takes bits away where an edition's own limits do not fit the
// question. Short answers are checked against KQ3 and KQ4, selections against Response and KQ3,
// choices against KQ2; the other bits pass unchecked. A negative count for a selection or choice
// question gives 0 at once, whatever the configuration.
int SuiteFeatures::MapQuestionToSupportingFeatures(const char16_t* format, const char16_t* configuration,
    int selectionCount, int choiceCount, const char16_t* answer)
{
    int modes = MapQuestionFormatToSupportingFeatures(format);
    if (same(format, kShortAnswer)) {
        if (!SupportsQuestionShortAnswer(answer, ResponseKQ3))
            modes &= ~ResponseKQ3;
        if (!SupportsQuestionShortAnswer(answer, ResponseKQ4))
            modes &= ~ResponseKQ4;
    } else if (same(format, kSelection)) {
        if (selectionCount < 0)
            return 0;
        int most = 0;
        SupportSelectionNumbers(most, false, Response);
        if (selectionCount > most)
            modes &= ~Response;
        SupportSelectionNumbers(most, false, ResponseKQ3);
        if (selectionCount > most)
            modes &= ~ResponseKQ3;
    } else if (same(format, kChoice)) {
        if (choiceCount < 0)
            return 0;
        if (!SupportsQuestionChoiceAnswerCount(choiceCount, ResponseKQ2))
            modes &= ~ResponseKQ2;
    }
    // The default configuration leaves the format's editions; the KQ2 one
    // (or an unknown one) decides alone.
    const int configurationModes = MapQuestionConfigurationToSupportingFeatures(configuration);
    // For the default configuration 59 & ~4 is not 0, so the editions left above are returned. The
    // KQ2 one gives 4 & ~4 = 0 and returns 4, and an unknown one returns 0, whatever the format
    // allowed.
    if (configurationModes & ~ResponseKQ2)
        return modes;
    return configurationModes;
}

// Answers for the current table: format and configuration must both map to a decision that is true
// there. Selections and short answers then face limits of their own, while the other formats
// ignore selectionCount and answer.
bool SuiteFeatures::SupportsQuestion(
    const char16_t* format, const char16_t* configuration, int selectionCount, const char16_t* answer)
{
    const int formatDecision = MapQuestionFormatToDecisionID(format);
    const int configurationDecision = MapQuestionConfigurationToDecisionID(configuration);
    // 0 is no decision id, so it must not reach the casts below.
    if (formatDecision == 0 || configurationDecision == 0)
        return false;
    if (!isTrue(SupportsFeature(static_cast<DECISIONID>(formatDecision), false))
        || !isTrue(SupportsFeature(static_cast<DECISIONID>(configurationDecision), false)))
        return false;
    if (same(format, kSelection)) {
        int most = 0;
        SupportSelectionNumbers(most, false);
        return selectionCount >= 0 && selectionCount <= most;
    }
    if (same(format, kShortAnswer))
        return SupportsQuestionShortAnswer(answer, -1);
    return true;
}

// Splits the answer at line feeds and checks each line on its own against the class and the length
// limit. With a limit of 20, two lines of 15 characters pass, although the answer has 31 in all.
bool SuiteFeatures::SupportsQuestionShortAnswer(const char16_t* answer, int mode)
{
    StringBuffer characters;
    if (!textingCharacters(mode, characters))
        return false;
    const CharacterCheck check(characters);
    // Even the empty answer needs a class that allows something.
    if (check.allowsNothing())
        return false;
    StringList lines;
    const int count = Tokenize(SafeStringLiteral(answer), lines, u"\n");
    const int longest = SupportTextQuestionLength(false, mode);
    for (int i = 0; i < count; ++i) {
        const StringBuffer& line = lines[i];
        if (line.length() > longest || !check.allows(line))
            return false;
    }
    return true;
}

// True when the question is not yet in the target configuration but could be asked there. The
// target is the KQ2 configuration or the default one, written as empty text; a question already in
// it has nothing to convert and gives false.
bool SuiteFeatures::SupportsQuestionConversion(const char16_t* format, const char16_t* configuration,
    int selectionCount, int choiceCount, const char16_t* answer)
{
    const char16_t* target = Supports(ResponseKQ2, false, false) ? kKQ2Configuration : u"";
    if (same(configuration, target))
        return false;
    if (!SupportsQuestion(format, target, selectionCount, answer))
        return false;
    // The choice count is checked whatever the format, so callers must pass a fitting number for
    // other questions too.
    return SupportsQuestionChoiceAnswerCount(choiceCount);
}

// Checks the whole answer at once: a line feed is a character like the others here and must be in
// the class, and no length limit applies.
bool SuiteFeatures::AnswerSupportsTexting(const char16_t* answer, const char16_t* characters)
{
    StringBuffer current;
    // Null stands for the class of the current table. If that table has none, current stays empty
    // and the answer is refused. The pointer then leads into current, which is why current is
    // declared outside this block.
    if (!characters) {
        textingCharacters(-1, current);
        characters = current;
    }
    return CharacterCheck(characters).allows(answer);
}

namespace Helpers {

bool IsEqualAnswer(const char16_t* a, const char16_t* b)
{
    return CompareStringLiterals(a, b, false);
}

} // namespace Helpers

} // namespace Voxtal
