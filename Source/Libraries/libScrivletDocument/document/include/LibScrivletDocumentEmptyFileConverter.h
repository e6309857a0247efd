#pragma once

// The converter used where a lesson operation needs one and the host gave
// none: it converts nothing.

#include "IFileConverter.h"

class LibScrivletDocumentEmptyFileConverter : public IFileConverter {
public:
    bool ConvertFile(const COrvanFilePath& source, const COrvanFilePath& target) override;
    void ShowUnsupportedConversionDialog() override;
    void ShowUnableToDownloadDialog() override;
    bool ConvertFileWithProgress(const COrvanFilePath& source, const COrvanFilePath& target,
        const CAtlString& text, ILoadSaveProgressNotify* progress) override;
};
