// A question's record (the XML text a lesson file keeps on the question
// object) through the rebuilding of the question for the installed response
// edition, on a page holding a choice question with three choices. Whatever
// the record says, the page afterwards holds a question: the old one with
// its three choices untouched, or a new one with at most three (none for a
// record that names a typed-answer format).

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

#include <string>

namespace {

const char* const kQuestionRecordQuestion
    = "<question plaintext='Q' format='choice' labelstyle='upper-alpha' correct='1'>"
      "<choice label='1' plaintext='a'/><choice label='2' plaintext='b'/><choice label='3' plaintext='c'/>"
      "</question>";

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

    const boost::shared_ptr<CScrivletDocument> document = mosaiq::test::MakeNewTestLesson();
    CAtlArray<PAGE_ID> pages;
    document->GetPageListModel()->GetPageIDs(pages);
    FUZZ_CHECK(pages.GetCount() == 1);
    const boost::shared_ptr<IScrivPageModel> page = document->GetPageListModel()->GetPageModel(pages[0]);
    FUZZ_CHECK(document->GetPageListController()->GetPageController(pages[0])->CreateQuestion(
                   CAtlStringA(kQuestionRecordQuestion), nullptr, false)
        == S_OK);
    CComPtr<IAnnotation4Base> old;
    CAnnotationArray oldChoices;
    page->GetQuestionParts(old, oldChoices);
    FUZZ_CHECK(old && oldChoices.GetCount() == 3);

    // The question object takes or refuses the record by its own rules.
    const std::string record(reinterpret_cast<const char*>(data), size);
    old->PutProperty(CStringAProp(PROPERTYID(76), CAtlStringA(record.c_str())));
    document->RecreateQuestion(pages[0]);

    CComPtr<IAnnotation4Base> now;
    CAnnotationArray choices;
    page->GetQuestionParts(now, choices);
    FUZZ_CHECK(now);
    FUZZ_CHECK(choices.GetCount() <= 3);
    if (now == old) {
        FUZZ_CHECK(choices.GetCount() == 3);
        for (size_t j = 0; j < choices.GetCount(); ++j)
            FUZZ_CHECK(choices[j] == oldChoices[j]);
    }
    return 0;
}
