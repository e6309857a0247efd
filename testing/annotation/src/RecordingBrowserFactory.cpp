/*
 * Counts each request for a browser delegate and, unless set to answer empty, keeps and returns a
 * new one.
 */
#include "RecordingBrowserFactory.h"

#include "RecordingBrowserDelegate.h"

namespace mosaiq::test {

boost::shared_ptr<IAnnotationBrowserDelegate> RecordingBrowserFactory::CreateWebView()
{
    ++m_calls;
    if (m_answerEmpty)
        return {};
    m_made.emplace_back(new RecordingBrowserDelegate);
    return m_made.back();
}

} // namespace mosaiq::test
