/*
 * Answers the two image compression questions from preset values and records each one; with put
 * false it returns false and writes no answer.
 */
#include "RecordingCompressImageUi.h"

namespace mosaiq::test {

bool RecordingCompressImageUi::ConfirmEditImageCompression(
    bool* answer, CAtlArray<COrvanFilePath>&, CAtlArray<CComPtr<IAnnotation4Base>>&)
{
    questions.push_back("edit");
    if (!put)
        return false;
    *answer = yes;
    return true;
}

bool RecordingCompressImageUi::ConfirmInsertImageCompression(bool* answer)
{
    questions.push_back("insert");
    if (!put)
        return false;
    // The caller must pass room for two flags here, not one.
    answer[0] = yes;
    answer[1] = remember;
    return true;
}

} // namespace mosaiq::test
