/*
 * Records each progress report with its step and returns S_OK unless the test planned another
 * answer for that call.
 */
#include "RecordingProgressSink.h"

namespace mosaiq::test {

HRESULT RecordingProgressSink::Record(const char* operation, int step)
{
    m_calls.push_back({ operation, step });
    // The key is the call's position counted from 1 across all four operations: an answer stored
    // under 3 goes to the third report of whatever kind.
    auto answer = m_answers.find(m_calls.size());
    return answer == m_answers.end() ? S_OK : answer->second;
}

HRESULT RecordingProgressSink::OnPageProgress(int step)
{
    return Record("OnPageProgress", step);
}

HRESULT RecordingProgressSink::OnPagePostProgress(int step)
{
    return Record("OnPagePostProgress", step);
}

HRESULT RecordingProgressSink::OnStepProgress(int step)
{
    return Record("OnStepProgress", step);
}

HRESULT RecordingProgressSink::OnItemProgress(int step)
{
    return Record("OnItemProgress", step);
}

} // namespace mosaiq::test
