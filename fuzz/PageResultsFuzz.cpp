// A result panel's results text, merged twice into a results table (with
// and without a student filter): every student made has both answer arrays
// of the table's size, ids are never empty, a filtered table holds at most
// the students of the unfiltered one. The table's answers then go through
// the answer histogram of the question metadata block (every answer is
// counted once, at most ten lines), and the input itself is read as a
// histogram text.

#include "CQuestionAttributes.h"
#include "CScrivPageModel.h"
#include "CVoxtalUtils.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "tagSTUDENT.h"

#include <boost/make_shared.hpp>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const CAtlString text = MakeWideStringFromUTF8String(CAtlStringA(parts[0].data(), int(parts[0].size())));
    const CAtlString filter
        = MakeWideStringFromUTF8String(CAtlStringA(parts[1].data(), int(parts[1].size())));

    CAtlArray<boost::shared_ptr<tagSTUDENT>> all;
    AddQuestion(CAtlString(), all, text, 0, 2);
    AddQuestion(CAtlString(), all, text, 1, 2);
    for (size_t i = 0; i < all.GetCount(); ++i) {
        FUZZ_CHECK(all[i] && !all[i]->csStudentID.IsEmpty());
        FUZZ_CHECK(all[i]->aAnswers.GetCount() == 2 && all[i]->aRawAnswers.GetCount() == 2);
    }
    CAtlArray<boost::shared_ptr<tagSTUDENT>> filtered;
    AddQuestion(filter, filtered, text, 1, 2);
    if (!filter.IsEmpty()) {
        for (size_t i = 0; i < filtered.GetCount(); ++i)
            FUZZ_CHECK(filtered[i]->csStudentID.CompareNoCase(filter) == 0);
    }
    // An index past the table's size answers nothing and breaks nothing.
    AddQuestion(CAtlString(), filtered, text, 5, 2);

    // The histogram of each question, as the metadata block makes it.
    static CScrivPageModel page(nullptr, PAGE_ID(L"page1.svg"), CAtlString(L"Fuzz"));
    for (const char* format : { "short-answer", "numeric", "choice" }) {
        CAtlArray<boost::shared_ptr<CQuestionAttributes>> questions;
        for (int i = 0; i < 2; ++i) {
            questions.Add(boost::make_shared<CQuestionAttributes>());
            questions[size_t(i)]->m_strFormat = format;
            questions[size_t(i)]->m_strCorrect = filter;
        }
        for (int index = 0; index < 2; ++index) {
            CAtlArray<RESPONSE> responses;
            size_t answered = 0;
            for (size_t i = 0; i < all.GetCount(); ++i) {
                RESPONSE response;
                response.id = all[i]->csStudentID;
                response.question = L"page1.svg";
                response.value = all[i]->aRawAnswers[size_t(index)];
                answered += response.value.IsEmpty() ? 0 : 1;
                responses.Add(response);
            }
            if (CAtlStringA(format) == "short-answer") {
                CAtlArray<CScrivPageModel::ResponseStats> bars;
                CScrivPageModel::ReadHistogramBars(
                    CVoxtalUtils::MakeResponseHistogram(PAGE_ID(L"page1.svg"), 0, *questions[0], responses),
                    bars);
                size_t counted = 0;
                for (size_t i = 0; i < bars.GetCount(); ++i)
                    counted += bars[i].nCount;
                FUZZ_CHECK(counted == answered);
            }
            CAtlArray<CAtlString> answerLines;
            CAtlArray<CAtlString> responseLines;
            CAtlString explanation;
            FUZZ_CHECK(page.MakeQuestionMetadataLines(
                all, questions, index, true, answerLines, responseLines, explanation));
            FUZZ_CHECK(responseLines.GetCount() <= 10);
            for (size_t i = 0; i < responseLines.GetCount(); ++i)
                FUZZ_CHECK(responseLines[i].Find(L'\n') == responseLines[i].GetLength() - 1);
        }
    }

    // The input as a histogram text.
    CAtlArray<CScrivPageModel::ResponseStats> bars;
    CScrivPageModel::ReadHistogramBars(text, bars);
    for (size_t i = 0; i < bars.GetCount(); ++i)
        FUZZ_CHECK(bars[i].csLabel.Find(L'\n') < 0);
    return 0;
}
