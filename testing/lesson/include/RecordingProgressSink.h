#pragma once

// A progress sink for tests: records every call in order with its step and
// answers, per call number (1 for the first call of any operation), what the
// test sets; S_OK until set.

#include "ILoadSaveProgressNotify.h"

#include <map>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingProgressSink : public ILoadSaveProgressNotify {
public:
    struct Call {
        std::string operation;
        int step = 0;
    };

    HRESULT OnPageProgress(int step) override;
    HRESULT OnPagePostProgress(int step) override;
    HRESULT OnStepProgress(int step) override;
    HRESULT OnItemProgress(int step) override;

    void SetAnswer(size_t callNumber, HRESULT answer) { m_answers[callNumber] = answer; }
    const std::vector<Call>& Calls() const { return m_calls; }

private:
    HRESULT Record(const char* operation, int step);

    std::map<size_t, HRESULT> m_answers;
    std::vector<Call> m_calls;
};

} // namespace mosaiq::test
