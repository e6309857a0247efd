#pragma once

// A browser factory for tests: hands out recording web views, or none when
// the test says so, and keeps every view it made.

#include "IAnnotationBrowserFactory.h"

#include <vector>

namespace mosaiq::test {

class RecordingBrowserDelegate;

class RecordingBrowserFactory : public IAnnotationBrowserFactory {
public:
    boost::shared_ptr<IAnnotationBrowserDelegate> CreateWebView() override;

    // Later calls answer an empty view.
    void AnswerEmpty(bool empty) { m_answerEmpty = empty; }
    int Calls() const { return m_calls; }
    const std::vector<boost::shared_ptr<RecordingBrowserDelegate>>& Made() const { return m_made; }

private:
    bool m_answerEmpty = false;
    int m_calls = 0;
    std::vector<boost::shared_ptr<RecordingBrowserDelegate>> m_made;
};

} // namespace mosaiq::test
