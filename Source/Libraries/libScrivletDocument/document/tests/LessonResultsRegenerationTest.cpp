// Results that pages of older lessons carried become gradebook entries
// when such a lesson opens: which pages are visited, in which order, and
// that the scan always ends.

#include "CVoxtalPageAttr.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RecordingProgressSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A new lesson with one group of pages of the given kinds: 't' a quiz title
// page, 'r' a page with earlier results, '.' an ordinary page.
boost::shared_ptr<CScrivletDocument> RegenerationLesson(const std::string& kinds)
{
    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeTestLesson();
    const tagGROUPID group = document->GetGroupListModel()->AddGroup(0xFFFFFFFFu);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const PAGE_ID page = document->GetPageListController()->AddPageWithGroup(group, 0xFFFFFFFFu, false);
        EXPECT_FALSE(page.IsEmpty());
        CVoxtalPageAttr* attributes = document->GetPageListModel()->GetPageModel(page)->GetVoxtalPageAttr();
        if (kinds[i] == 't')
            attributes->SetTitlePage(CAtlString(L"Quiz"), CAtlString(), CAtlString(), CAtlString(), 0);
        attributes->m_results = kinds[i] == 'r';
    }
    return document;
}

} // namespace

TEST(LessonResultsRegenerationTest, PagesAreVisitedAtMostOnceAndTheScanEnds)
{
    const struct {
        const char* kinds;
        HRESULT result;
        std::vector<int> steps; // empty: only "each page at most once, in order" is known
    } cases[] = {
        { "", S_FALSE, {} },
        { "...", S_FALSE, { 1, 2, 3 } },
        { "r..", S_OK, { 1, 2, 3 } },
        { ".r.r", S_OK, { 1, 2, 3, 4 } },
        // The scan goes on after the assessment, never back to a page it
        // has handled: a results page behind its quiz title page.
        { "tr.", S_OK, {} },
        { "trr", S_OK, {} },
        { "tr.tr", S_OK, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kinds);
        const boost::shared_ptr<CScrivletDocument> document = RegenerationLesson(c.kinds);
        mosaiq::test::RecordingProgressSink progress;
        EXPECT_EQ(c.result, document->ReGenAssessmentXml(document->GetWorkingDirectory(), &progress));
        std::vector<int> steps;
        for (const auto& call : progress.Calls())
            steps.push_back(call.step);
        if (!c.steps.empty() || std::string(c.kinds).empty()) {
            EXPECT_EQ(c.steps, steps);
            continue;
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(1, steps.front());
        for (size_t i = 1; i < steps.size(); ++i)
            EXPECT_LT(steps[i - 1], steps[i]);
        EXPECT_LE(steps.back(), int(std::string(c.kinds).size()));
    }
}
