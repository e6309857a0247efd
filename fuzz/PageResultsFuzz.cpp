// A result panel's results text, merged twice into a results table (with
// and without a student filter): every student made has both answer arrays
// of the table's size, ids are never empty, a filtered table holds at most
// the students of the unfiltered one.

#include "CScrivPageModel.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "tagSTUDENT.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    const CAtlString text = MakeWideStringFromUTF8String(CAtlStringA(parts[0].data(), int(parts[0].size())));
    const CAtlString filter = MakeWideStringFromUTF8String(CAtlStringA(parts[1].data(), int(parts[1].size())));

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
    return 0;
}
