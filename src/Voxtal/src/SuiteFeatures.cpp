/*
 * Keeps one process-wide table of decisions, keyed by id and built from a bit-mask mode that comes
 * from the preferences or from a caller. A build empties the table and then applies a catalogue
 * block for each bit the mode holds. Lookups go through GetInstance, which creates the table on
 * first use, and can ask for a rebuild first. A question about some other mode is answered from a
 * temporary table, so the shared one stays as it was. The numeric helpers at the end turn
 * decisions into plain limits and supply a fallback where none exists.
 */
#include "Voxtal/SuiteFeatures.h"

#include "CAtlString.h"
#include "Preferences.h"
#include "SuiteFeatureCatalogue.h"
#include "Voxtal/Preferences.h"

#include <boost/make_shared.hpp>
#include <memory>

namespace Voxtal {

namespace {

constexpr int kLanguageWithCommaDecimals = 1036; // French
constexpr int kDefaultMaxQuestionsPerQuiz = 10000;
// Bits in the order their blocks are applied: later ones win.
constexpr int kBlockOrder[] = { 4, 2, 1, 8, 16, 32, 64, 128 };

CAtlString atl(const char16_t* text)
{
    return StringBuffer(text).CreateCAtlString();
}

CAtlString modeKey()
{
    return (StringBuffer(Preferences::Path) + StringBuffer(u"\\") + StringBuffer(Preferences::Install::Key))
        .CreateCAtlString();
}

int readLanguageId()
{
    const StringBuffer key
        = StringBuffer(Preferences::Languages::LanguageSetup) + StringBuffer(u"\\Scrivlet");
    return GetPreferenceInt(1, key.CreateCAtlString(), CAtlString(L"LanguageId"), 0, nullptr,
        CAtlString(Preferences::ScrivletInstall::File));
}

bool isSingleMode(int mode)
{
    // Subtracting one and masking clears the lowest set bit, so zero is left only for a single
    // bit: 8 & 7 is 0, but 12 & 11 is 8. Zero itself is accepted and stands for a table without
    // blocks.
    return mode == 0 || (mode > 0 && mode <= 128 && (mode & (mode - 1)) == 0);
}

int intDecision(const SuiteFeatures::Decision& decision, int absent)
{
    // The cast gives null both for an empty decision and for one of another kind, so either case
    // yields the fallback.
    const auto* number = dynamic_cast<const SuiteFeatures::CSuiteIntDecision*>(decision.get());
    return number ? number->Value : absent;
}

SuiteFeatures::Decision decisionFor(SuiteFeatures::DECISIONID id, bool reload, int mode)
{
    // A mode of -1 means the shared table. For a given mode the reload flag has no effect, since
    // that table is built afresh anyway.
    if (mode == -1)
        return SuiteFeatures::SupportsFeature(id, reload);
    return SuiteFeatures::SupportsFeatureInMode(id, static_cast<SuiteFeatures::Enumeration>(mode));
}

} // namespace

SuiteFeatures* SuiteFeatures::Instance = nullptr;

SuiteFeatures::CSuiteFeatureDecisions::~CSuiteFeatureDecisions() = default;
SuiteFeatures::CSuiteStringBufferDecision::~CSuiteStringBufferDecision() = default;

SuiteFeatures::SuiteFeatures(int mode, bool readFromPreferences)
    : m_mode(mode)
    , m_readFromPreferences(readFromPreferences)
{
}

SuiteFeatures::~SuiteFeatures() = default;

SuiteFeatures* SuiteFeatures::GetInstance()
{
    if (!Instance) {
        auto* table = new SuiteFeatures(ReadRegistry(), true);
        // Published before it is built, as the rules it is built from may
        // ask for the instance.
        Instance = table;
        InitializeFeatures(table);
    }
    return Instance;
}

int SuiteFeatures::ReadRegistry()
{
    const CAtlString key = modeKey();
    const CAtlString name(L"Suite Features");
    const CAtlString domain = atl(Preferences::File);
    // Starts as absent, so the second read is skipped only when the first one reports a stored
    // value.
    DWORD status = PREFERENCE_ABSENT;
    const int user = GetPreferenceInt(1, key, name, 1, &status, domain);
    if (status == PREFERENCE_PRESENT)
        return user;
    return GetPreferenceInt(0, key, name, 1, nullptr, domain);
}

int SuiteFeatures::GetCurrentMode()
{
    // Reads the preferences anew, so the result can differ from the mode the table was last built
    // with until someone reloads.
    SuiteFeatures* table = GetInstance();
    return table->m_readFromPreferences ? ReadRegistry() : table->m_mode;
}

int SuiteFeatures::Get(bool force)
{
    // Zero marks a value not yet read. Once set, it is returned as it stands, even after SetMode,
    // unless the caller forces a new read.
    static int features = 0;
    if (features != 0 && !force)
        return features;
    SuiteFeatures* table = GetInstance();
    features = table->m_readFromPreferences ? ReadRegistry() : table->m_mode;
    if (features == 0)
        features = ResponseKQ1;
    return features;
}

void SuiteFeatures::rebuild(int mode)
{
    // The mode must be stored first, because InitializeFeatures picks its blocks by testing this
    // member.
    m_mode = mode;
    InitializeFeatures(this);
}

bool SuiteFeatures::SetMode(int mode)
{
    if (!isSingleMode(mode))
        return false;
    SuiteFeatures* table = GetInstance();
    // From here on a reload rebuilds from the stored mode and no longer looks at the preferences.
    table->m_readFromPreferences = false;
    table->rebuild(mode);
    return true;
}

void SuiteFeatures::ForceReadFromRegistry()
{
    SuiteFeatures* table = GetInstance();
    table->m_readFromPreferences = true;
    // The table is built for ResponseKQ3 at this point; the mode in the preferences comes in with
    // the next reload.
    table->rebuild(ResponseKQ3);
}

void SuiteFeatures::UpdateKQ3Language(int languageId)
{
    // Changes the one entry in place, whatever the mode. A later rebuild clears it and decides
    // again from the stored language.
    SuiteFeatures* table = GetInstance();
    if (languageId == kLanguageWithCommaDecimals)
        table->m_decisions[CommaDecimalSeparator]
            = boost::make_shared<CSuiteBoolDecision>(CommaDecimalSeparator, true);
    else
        table->m_decisions.erase(CommaDecimalSeparator);
}

bool SuiteFeatures::Supports(int mask, bool reload, bool useGivenMode)
{
    SuiteFeatures* table = GetInstance();
    if (!table)
        return false;
    // With useGivenMode the mask itself becomes the mode of the shared table, which later callers
    // then see as well.
    if (reload)
        table->rebuild(useGivenMode ? mask : GetCurrentMode());
    // Every bit of the mask must be present: mode 6 supports 2 and 6, but not 12.
    return (table->m_mode & mask) == mask;
}

bool SuiteFeatures::Supports(int mask, SuiteFeatures* table)
{
    if (!table)
        return Supports(mask, false, false);
    // Tests the table passed in, which lets a temporary table be built by its own mode instead of
    // the shared one.
    return (table->m_mode & mask) == mask;
}

SuiteFeatures::Decision SuiteFeatures::SupportsFeature(DECISIONID id, bool reload)
{
    SuiteFeatures* table = GetInstance();
    if (!table)
        return Decision();
    if (reload)
        table->rebuild(GetCurrentMode());
    const auto found = table->m_decisions.find(id);
    return found == table->m_decisions.end() ? Decision() : found->second;
}

SuiteFeatures::Decision SuiteFeatures::SupportsFeatureInMode(DECISIONID id, Enumeration mode)
{
    SuiteFeatures table(mode, false);
    InitializeFeatures(&table);
    const auto found = table.m_decisions.find(id);
    // The returned decision shares ownership of its object, so it outlives the local table.
    return found == table.m_decisions.end() ? Decision() : found->second;
}

void SuiteFeatures::InitializeFeatures(SuiteFeatures* table)
{
    if (!table)
        return;
    table->m_decisions.clear();
    for (const int bit : kBlockOrder) {
        if (!Supports(bit, table))
            continue;
        SuiteFeatureCatalogue::InsertBlock(bit, table->m_decisions);
        if (bit == ResponseKQ3 && readLanguageId() == kLanguageWithCommaDecimals)
            table->m_decisions[CommaDecimalSeparator]
                = boost::make_shared<CSuiteBoolDecision>(CommaDecimalSeparator, true);
    }
}

int SuiteFeatures::SupportNumericQuestionLength(bool reload)
{
    return intDecision(SupportsFeature(NumericQuestionLength, reload), 0);
}

int SuiteFeatures::SupportTextQuestionLength(bool reload, int mode)
{
    return intDecision(decisionFor(TextQuestionLength, reload, mode), 0);
}

int SuiteFeatures::SupportMaxQuestionsPerQuiz(bool reload)
{
    return intDecision(SupportsFeature(MaxQuestionsPerQuiz, reload), kDefaultMaxQuestionsPerQuiz);
}

void SuiteFeatures::SupportQuestionChoiceNumbers(int& maximum, int& minimum, bool reload, int mode)
{
    const Decision most = decisionFor(MaxQuestionChoices, reload, mode);
    // The minimum is read from the table the maximum came from.
    const Decision least = decisionFor(MinQuestionChoices, false, mode);
    maximum = intDecision(most, -1);
    minimum = intDecision(least, -1);
    // If either limit is missing, both become 0, so a lone maximum of 10 is not reported.
    if (maximum < 0 || minimum < 0)
        maximum = minimum = 0;
}

void SuiteFeatures::SupportSelectionNumbers(int& maximum, bool reload, int mode)
{
    maximum = intDecision(decisionFor(MaxQuestionSelections, reload, mode), 0);
}

bool SuiteFeatures::SupportsQuestionChoiceAnswerCount(int count, int mode)
{
    int maximum = 0;
    int minimum = 0;
    SupportQuestionChoiceNumbers(maximum, minimum, false, mode);
    // Both ends are included. Without decisions the range is 0 to 0, and only a count of 0 passes.
    return count >= 0 && minimum <= count && count <= maximum;
}

bool SuiteFeatures::SupportsQuestionSelectionAnswerCount(int count, int mode)
{
    int maximum = 0;
    SupportSelectionNumbers(maximum, false, mode);
    return count >= 0 && count <= maximum;
}

} // namespace Voxtal
