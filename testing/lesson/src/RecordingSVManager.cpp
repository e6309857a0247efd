/*
 * Plays the voting manager for tests: the methods turn their arguments into text, and Record
 * stores them under the method's name and returns the preset answer for that name. GetDocument is
 * the exception, as it hands out m_document and ignores any preset answer.
 */
#include "RecordingSVManager.h"

#include "IScrivletDocument.h"

namespace mosaiq::test {

namespace {

// Copies one UTF-16 unit at a time, so a surrogate pair stays two characters even where wchar_t is
// wider. A null pointer gives an empty string.
CAtlString TextOf(const char16_t* text)
{
    CAtlString result;
    for (; text && *text; ++text)
        result += wchar_t(*text);
    return result;
}

// Also takes the bool flags, which become "0" or "1".
CAtlString NumberOf(long value)
{
    CAtlString result;
    result.Format(L"%ld", value);
    return result;
}

} // namespace

// Without a preset answer the result is 0, so the methods returning bool say false by default.
long RecordingSVManager::Record(const char* operation, std::vector<CAtlString> arguments)
{
    m_calls.push_back({ operation, std::move(arguments) });
    auto answer = m_answers.find(operation);
    return answer == m_answers.end() ? 0 : answer->second;
}

int RecordingSVManager::StartVoting(const char16_t* first, const char16_t* second, int mode)
{
    return int(Record("StartVoting", { TextOf(first), TextOf(second), NumberOf(mode) }));
}

void RecordingSVManager::StopVoting(int mode, bool flag)
{
    Record("StopVoting", { NumberOf(mode), NumberOf(flag) });
}

long RecordingSVManager::InvokeClearResultsDialog(bool flag, bool second)
{
    return Record("InvokeClearResultsDialog", { NumberOf(flag), NumberOf(second) });
}

long RecordingSVManager::ClearResults(const CAtlString& key, bool flag)
{
    return Record("ClearResults", { key, NumberOf(flag) });
}

long RecordingSVManager::ClearPageResults(const PAGE_ID& page)
{
    return Record("ClearPageResults", { page.GetText() });
}

void RecordingSVManager::RdfChanged()
{
    Record("RdfChanged");
}

bool RecordingSVManager::IsResponseInstalled()
{
    return Record("IsResponseInstalled") != 0;
}

boost::shared_ptr<IScrivletDocument> RecordingSVManager::GetDocument()
{
    Record("GetDocument");
    return m_document;
}

void RecordingSVManager::SetCurrentVote(const CAtlStringA* vote)
{
    // A null vote is recorded as empty text and cannot be told from an empty vote in the list.
    Record("SetCurrentVote", { vote ? CAtlString(vote->GetString()) : CAtlString() });
}

int RecordingSVManager::GetVotingState(int code)
{
    return int(Record("GetVotingState", { NumberOf(code) }));
}

bool RecordingSVManager::IsVotingOnPage(const PAGE_ID& page, const CAtlStringA& vote)
{
    return Record("IsVotingOnPage", { page.GetText(), CAtlString(vote.GetString()) }) != 0;
}

} // namespace mosaiq::test
