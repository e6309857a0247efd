// A question's record (the XML text a lesson file keeps on the question
// object) through the rebuilding of the question for the installed response
// edition, on a page holding a choice question with three choices. Whatever
// the record says, the page afterwards holds a question: the old one with
// its three choices untouched, or a new one with at most three (none for a
// record that names a typed-answer format).
//
// The lesson and its question are made once and kept while inputs leave
// them as they were (a refused record changes nothing): each input starts
// from the question's own record, so it runs as on a new lesson. A lesson
// whose question was rebuilt is replaced before the next input.

#include "CAnnotationArray.h"
#include "CScrivletDocument.h"
#include "CStringAProp.h"
#include "FuzzSupport.h"
#include "IAnnotation4Base.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <memory>
#include <string>

namespace {

const char* const kQuestionRecordQuestion
    = "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>"
      "<choice label='1' plaintext='a'/><choice label='2' plaintext='b'/><choice label='3' plaintext='c'/>"
      "</question>";

// The lesson inputs share: one page with the choice question.
struct QuestionRecordLesson {
    boost::shared_ptr<CScrivletDocument> document;
    PAGE_ID page;
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    CAtlStringA record; // the question's own
};

std::unique_ptr<QuestionRecordLesson> QuestionRecordMake()
{
    auto made = std::make_unique<QuestionRecordLesson>();
    made->document = mosaiq::test::MakeNewTestLesson();
    CAtlArray<PAGE_ID> pages;
    made->document->GetPageListModel()->GetPageIDs(pages);
    FUZZ_CHECK(pages.GetCount() == 1);
    made->page = pages[0];
    FUZZ_CHECK(made->document->GetPageListController()
                   ->GetPageController(made->page)
                   ->CreateQuestion(CAtlStringA(kQuestionRecordQuestion), nullptr, false)
        == S_OK);
    made->document->GetPageListModel()
        ->GetPageModel(made->page)
        ->GetQuestionParts(made->question, made->choices);
    FUZZ_CHECK(made->question && made->choices.GetCount() == 3);
    CStringAProp record(PROPERTYID(76));
    FUZZ_CHECK(made->question->GetProperty(&record) == S_OK);
    made->record = record.m_Value;
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    mosaiq::fuzz::EnsureWidgetApplication();
    static const bool registered = [] {
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    static std::unique_ptr<QuestionRecordLesson> lesson;
    if (!lesson)
        lesson = QuestionRecordMake();

    const boost::shared_ptr<IScrivPageModel> page
        = lesson->document->GetPageListModel()->GetPageModel(lesson->page);
    const CComPtr<IAnnotation4Base> old = lesson->question;
    FUZZ_CHECK(old->PutProperty(CStringAProp(PROPERTYID(76), lesson->record)) == S_OK);
    // The question object takes or refuses the record by its own rules.
    const std::string record(reinterpret_cast<const char*>(data), size);
    old->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
    lesson->document->RecreateQuestion(lesson->page);

    CComPtr<IAnnotation4Base> now;
    CAnnotationArray choices;
    page->GetQuestionParts(now, choices);
    FUZZ_CHECK(now);
    FUZZ_CHECK(choices.GetCount() <= 3);
    if (now == old) {
        FUZZ_CHECK(choices.GetCount() == 3);
        for (size_t j = 0; j < choices.GetCount(); ++j)
            FUZZ_CHECK(choices[j] == lesson->choices[j]);
    } else {
        lesson.reset();
    }
    return 0;
}
