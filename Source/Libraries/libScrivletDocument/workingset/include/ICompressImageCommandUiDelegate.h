#pragma once

// The host's picture-resolution questions.

#include "LessonDeclarations.h"

namespace OrvanCompressImage {

class ICompressImageCommandUiDelegate {
public:
    virtual ~ICompressImageCommandUiDelegate() = default;
    // Both arrays arrive by non-const reference, so an implementation can change the caller's
    // lists. The answer travels through the pointer, apart from the returned bool.
    virtual bool ConfirmEditImageCompression(
        bool* answer, CAtlArray<COrvanFilePath>& files, CAtlArray<CComPtr<IAnnotation4Base>>& objects)
        = 0;
    virtual bool ConfirmInsertImageCompression(bool* answer) = 0;
};

} // namespace OrvanCompressImage
