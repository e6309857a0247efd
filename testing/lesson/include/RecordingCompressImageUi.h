#pragma once

// The host's picture-resolution questions for tests: records each question
// and answers as the test sets (put or cancelled, yes or no, remember).

#include "ICommandUiDelegate.h"
#include "ICompressImageCommandUiDelegate.h"

#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingCompressImageUi : public ICommandUiDelegate,
                                 public OrvanCompressImage::ICompressImageCommandUiDelegate {
public:
    // "insert" or "edit", in the order asked.
    std::vector<std::string> questions;
    // False: the question is cancelled (not put).
    bool put = true;
    bool yes = true;
    bool remember = false;

    bool ConfirmEditImageCompression(bool* answer, CAtlArray<COrvanFilePath>& files,
        CAtlArray<CComPtr<IAnnotation4Base>>& objects) override;
    bool ConfirmInsertImageCompression(bool* answer) override;
};

} // namespace mosaiq::test
