// A question description from the response software through question
// building on a fresh page of a new lesson: a refused description leaves
// the page as it was, a taken one stands as one question page with at most
// ten choices and a page GUID of plain characters.

#include "CAnnotationManipulator.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CVoxtalPageAttr.h"
#include "FuzzSupport.h"
#include "MakeTestLesson.h"
#include "RegisterInkAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <boost/make_shared.hpp>
#include <string>

namespace {

bool QuestionDescriptionFuzzPlain(const CAtlString& guid)
{
    for (int i = 0; i < guid.GetLength(); ++i) {
        const wchar_t c = guid[i];
        if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') || c == L'.'
                || c == L'-' || c == L'_'))
            return false;
    }
    return !guid.IsEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // Text objects rewrap in edit controls, which are widgets.
    mosaiq::fuzz::EnsureWidgetApplication();
    static const bool registered = [] {
        RegisterInkAnnotations();
        RegisterTextTableQuestionAnnotations();
        return true;
    }();
    (void)registered;
    static const boost::shared_ptr<CScrivletDocument> lesson = mosaiq::test::MakeNewTestLesson();

    auto model
        = boost::make_shared<CScrivPageModel>(lesson.get(), PAGE_ID(L"page1.svg"), CAtlString(L"Fuzz"));
    auto controller = boost::make_shared<CScrivPageController>(lesson.get(), model);
    controller->ClearDirty();
    const CAtlString guid = model->getPageGuid();
    const bool junior = size > 0 && (data[0] & 1);
    const HRESULT answer = controller->CreateQuestion(
        CAtlStringA(reinterpret_cast<const char*>(data), int(size)), nullptr, junior);

    if (FAILED(answer)) {
        FUZZ_CHECK(model->GetVoxtalPageAttr()->m_kind == 1);
        FUZZ_CHECK(!controller->IsDirty());
        FUZZ_CHECK(model->GetForegroundAnnotationCount() == 0);
        FUZZ_CHECK(model->getPageGuid() == guid);
        return 0;
    }
    FUZZ_CHECK(answer == S_OK);
    FUZZ_CHECK(model->GetVoxtalPageAttr()->m_kind == 2);
    CComPtr<IAnnotation4Base> question;
    CAnnotationArray choices;
    FUZZ_CHECK(model->GetQuestionParts(question, choices) && question);
    FUZZ_CHECK(choices.GetCount() <= 10);
    FUZZ_CHECK(model->getPageGuid() == guid || QuestionDescriptionFuzzPlain(model->getPageGuid()));
    for (size_t i = 0; i < choices.GetCount(); ++i) {
        RectF r;
        choices[i]->get_RawPosition(&r);
        FUZZ_CHECK(r.Width == r.Width && r.Width < 1e7f);
    }
    return 0;
}
