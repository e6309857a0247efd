#pragma once

// A handwriting recogniser for tests: records every call in order and each
// stroke it is given, answers the candidates the test sets and fails (with
// E_FAIL, or the code set) at the named call. Header only: include it from
// programs that link the ink library, which declares the interface.

#include "IORVANInkRecognizer.h"
#include "WinTypes.h"

#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingInkRecognizer : public IORVANInkRecognizer {
public:
    int OpenSession(bool, bool) override { return Record("OpenSession"); }
    int AddStroke(const CAtlArray<PointF>& points) override
    {
        std::vector<PointF> stroke;
        for (size_t i = 0; i < points.GetCount(); ++i)
            stroke.push_back(points[i]);
        m_strokes.push_back(stroke);
        return Record("AddStroke");
    }
    int GetAnswers(CAtlArray<CAtlString>& answers) override
    {
        const int result = Record("GetAnswers");
        if (SUCCEEDED(result)) {
            for (const CAtlString& text : m_candidates)
                answers.Add(text);
        }
        return result;
    }
    int CloseSession() override { return Record("CloseSession"); }
    bool IsInkRecognitionEnabled() override { return true; }
    bool IsInkRecognitionSupported() override { return true; }

    // Answered by GetAnswers; none until set.
    void SetCandidates(const std::vector<CAtlString>& candidates) { m_candidates = candidates; }
    // The named call answers result from then on; an empty name fails none.
    void FailAt(const std::string& operation, int result = E_FAIL)
    {
        m_failing = operation;
        m_failure = result;
    }
    // What the named call answers when it does not fail (0 until set).
    void SetSuccess(const std::string& operation, int result)
    {
        m_successes.push_back({ operation, result });
    }

    const std::vector<std::string>& Calls() const { return m_calls; }
    const std::vector<std::vector<PointF>>& Strokes() const { return m_strokes; }

private:
    int Record(const char* operation)
    {
        m_calls.push_back(operation);
        if (!m_failing.empty() && m_failing == operation)
            return m_failure;
        int result = 0;
        for (const auto& s : m_successes) {
            if (s.first == operation)
                result = s.second;
        }
        return result;
    }

    std::vector<CAtlString> m_candidates;
    std::vector<std::string> m_calls;
    std::vector<std::vector<PointF>> m_strokes;
    std::string m_failing;
    int m_failure = 0;
    std::vector<std::pair<std::string, int>> m_successes;
};

} // namespace mosaiq::test
