#pragma once

// A response session manager for tests: records every call in order and
// answers what the test sets for each operation (0, false or empty until
// set).

#include "IVoxtalSVManager.h"

#include <map>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingSVManager : public IVoxtalSVManager {
public:
    struct Call {
        std::string operation;
        std::vector<CAtlString> arguments;
    };

    int StartVoting(const char16_t* first, const char16_t* second, int mode) override;
    void StopVoting(int mode, bool flag) override;
    long InvokeClearResultsDialog(bool flag, bool second) override;
    long ClearResults(const CAtlString& key, bool flag) override;
    long ClearPageResults(const PAGE_ID& page) override;
    void RdfChanged() override;
    bool IsResponseInstalled() override;
    boost::shared_ptr<IScrivletDocument> GetDocument() override;
    void SetCurrentVote(const CAtlStringA* vote) override;
    int GetVotingState(int code) override;
    bool IsVotingOnPage(const PAGE_ID& page, const CAtlStringA& vote) override;

    // The answer of an operation returning a number or bool, by its name.
    void SetAnswer(const std::string& operation, long answer) { m_answers[operation] = answer; }
    void SetDocument(const boost::shared_ptr<IScrivletDocument>& document) { m_document = document; }

    const std::vector<Call>& Calls() const { return m_calls; }

private:
    long Record(const char* operation, std::vector<CAtlString> arguments = {});

    std::map<std::string, long> m_answers;
    boost::shared_ptr<IScrivletDocument> m_document;
    std::vector<Call> m_calls;
};

} // namespace mosaiq::test
