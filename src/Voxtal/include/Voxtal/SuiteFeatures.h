#pragma once

// The capability table of the response system: for an edition mode (a bit
// mask of editions) the decisions on which questions can be asked, their
// limits, the characters typed answers may hold and how question objects
// behave. Everything works on one process-wide table, made on first use,
// whose mode comes from the preference "Suite Features" (user scope, then
// system scope, default 1) until a caller sets one. The table takes no lock:
// one thread at a time. Text arguments are UTF-16; null is the empty text.

#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>
#include <map>

namespace Voxtal {

class SuiteFeatures {
public:
    // One bit per edition; a mode may carry several.
    enum Enumeration : int {
        Response = 1, // base clicker hardware
        ResponseKQ1 = 2,
        ResponseKQ2 = 4,
        ResponseKQ3 = 8,
        ResponseKQ4 = 16,
        ResponseKQ5 = 32,
        ResponseMixed = 64,
        ResponseMixedKQ5 = 128,
    };

    // Decisions nobody reads keep a numbered name, so they can still be asked.
    enum DECISIONID : int {
        ConfigurationName = 1,
        SupportDefaultConfiguration = 2,
        SupportKQ2Configuration = 3,
        SupportTrueFalseQuestion = 4,
        SupportYesNoQuestion = 5,
        SupportChoiceQuestion = 6,
        SupportSelectionQuestion = 7,
        SupportFractionQuestion = 8,
        SupportDecimalQuestion = 9,
        SupportShortAnswerQuestion = 10,
        MaxQuestionChoices = 11,
        MinQuestionChoices = 12,
        MaxQuestionSelections = 13,
        NumericQuestionLength = 14,
        TextQuestionLength = 15,
        Decision16 = 16,
        MaxQuestionsPerQuiz = 17,
        Decision18 = 18,
        PassiveShortAnswerBox = 19,
        Decision20 = 20,
        Decision21 = 21,
        Decision22 = 22,
        Decision23 = 23,
        Decision24 = 24,
        Decision25 = 25,
        Decision26 = 26,
        TextingCharacters = 27,
        DrawQuestionDecorations = 28,
        Decision29 = 29,
        SupportMathQuestion = 30,
        Decision31 = 31,
        Decision32 = 32,
        Decision33 = 33,
        Decision34 = 34,
        Decision35 = 35,
        Decision36 = 36,
        Decision37 = 37,
        Decision38 = 38,
        Decision39 = 39,
        Decision40 = 40,
        Decision41 = 41,
        EditionCode = 42,
        Decision43 = 43,
        Decision44 = 44,
        CommaDecimalSeparator = 45,
    };

    class CSuiteFeatureDecisions {
    public:
        explicit CSuiteFeatureDecisions(DECISIONID id)
            : ID(id)
        {
        }
        virtual ~CSuiteFeatureDecisions();
        const DECISIONID ID;
    };
    class CSuiteBoolDecision : public CSuiteFeatureDecisions {
    public:
        CSuiteBoolDecision(DECISIONID id, bool value)
            : CSuiteFeatureDecisions(id)
            , Value(value)
        {
        }
        const bool Value;
    };
    class CSuiteIntDecision : public CSuiteFeatureDecisions {
    public:
        CSuiteIntDecision(DECISIONID id, int value)
            : CSuiteFeatureDecisions(id)
            , Value(value)
        {
        }
        const int Value;
    };
    class CSuiteStringBufferDecision : public CSuiteFeatureDecisions {
    public:
        CSuiteStringBufferDecision(DECISIONID id, const char16_t* value)
            : CSuiteFeatureDecisions(id)
            , Value(value)
        {
        }
        ~CSuiteStringBufferDecision() override;
        const StringBuffer Value;
    };
    using Decision = boost::shared_ptr<CSuiteFeatureDecisions>;

    SuiteFeatures(const SuiteFeatures&) = delete;
    SuiteFeatures& operator=(const SuiteFeatures&) = delete;
    ~SuiteFeatures();

    // The one table; null until the first GetInstance, never released.
    static SuiteFeatures* Instance;
    static SuiteFeatures* GetInstance();

    // "Suite Features": the user's value, else the system-wide one, else 1.
    static int ReadRegistry();
    // The preference while the table follows it, else the mode set.
    static int GetCurrentMode();
    // The mode, cached from the first call on unless force; 0 reads as 2.
    static int Get(bool force);
    // Only 0 and the eight single bits; the table then stops following the
    // preference. False, and nothing changed, for any other value.
    static bool SetMode(int mode);
    // Follows the preference again; the table is built for mode 8 until
    // the next reload.
    static void ForceReadFromRegistry();
    // 1036 puts decision 45 into the table, anything else takes it out.
    static void UpdateKQ3Language(int languageId);

    // Every bit of mask in the mode. reload first sets the mode (to mask
    // itself with useGivenMode, else to GetCurrentMode()) and rebuilds.
    static bool Supports(int mask, bool reload, bool useGivenMode);
    // Every bit of mask in table's mode; null is the process-wide table.
    static bool Supports(int mask, SuiteFeatures* table);
    // The decision, or empty; reload as above.
    static Decision SupportsFeature(DECISIONID id, bool reload);
    // The decision of a table built for mode alone; the process-wide one is
    // not touched. Bits outside the eight add nothing.
    static Decision SupportsFeatureInMode(DECISIONID id, Enumeration mode);
    static void InitializeFeatures(SuiteFeatures* table);

    // Answer limits. mode -1 is the process-wide table, any other a table
    // built for that mode. Without the decision (a mode without any of the
    // eight bits) the lengths are 0, so every answer is refused.
    static int SupportNumericQuestionLength(bool reload);
    static int SupportTextQuestionLength(bool reload, int mode = -1);
    // 10000 without the decision.
    static int SupportMaxQuestionsPerQuiz(bool reload);
    // Both 0 when either decision is missing.
    static void SupportQuestionChoiceNumbers(int& maximum, int& minimum, bool reload, int mode = -1);
    static void SupportSelectionNumbers(int& maximum, bool reload, int mode = -1);
    // Without reload; a negative count is never supported.
    static bool SupportsQuestionChoiceAnswerCount(int count, int mode = -1);
    static bool SupportsQuestionSelectionAnswerCount(int count, int mode = -1);

    // Question rules. Formats and configurations compare exactly; a format
    // or configuration outside the known ones maps to 0.
    static int MapQuestionFormatToDecisionID(const char16_t* format);
    static int MapQuestionConfigurationToDecisionID(const char16_t* configuration);
    // The mode bits whose editions can ask the format.
    static int MapQuestionFormatToSupportingFeatures(const char16_t* format);
    // 59 for the empty configuration, 4 for "ResponseKQ2", else 0.
    static int MapQuestionConfigurationToSupportingFeatures(const char16_t* configuration);
    // The mode bits of the editions that could ask the whole question. A
    // negative count that the format uses gives 0.
    static int MapQuestionToSupportingFeatures(const char16_t* format, const char16_t* configuration,
        int selectionCount, int choiceCount, const char16_t* answer);
    // Whether the current edition can ask the question.
    static bool SupportsQuestion(
        const char16_t* format, const char16_t* configuration, int selectionCount, const char16_t* answer);
    // Each line (split at line feeds) only holds allowed characters and is
    // no longer than the line limit.
    static bool SupportsQuestionShortAnswer(const char16_t* answer, int mode = -1);
    // Whether the question can move to the current edition's configuration.
    static bool SupportsQuestionConversion(const char16_t* format, const char16_t* configuration,
        int selectionCount, int choiceCount, const char16_t* answer);
    // Every character of the answer lies in the class (the body of a regular
    // expression character class; the current table's when null). The empty
    // class allows nothing, ".*" everything, and a class that does not
    // compile refuses.
    static bool AnswerSupportsTexting(const char16_t* answer, const char16_t* characters = nullptr);

private:
    explicit SuiteFeatures(int mode, bool readFromPreferences);
    void rebuild(int mode);

    int m_mode;
    std::map<DECISIONID, Decision> m_decisions;
    bool m_readFromPreferences;
};

namespace Helpers {
// Code-unit equality of two answers; null equals the empty text.
bool IsEqualAnswer(const char16_t* a, const char16_t* b);
} // namespace Helpers

} // namespace Voxtal
