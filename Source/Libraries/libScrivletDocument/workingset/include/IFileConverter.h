/*
 * Import code hands the host a source and a target path and gets a bool back, with or without a
 * progress sink, and can have the host show one of two failure dialogs.
 */
#pragma once

// Converts outside formats for imports; the host implements it.

#include "LessonDeclarations.h"

class IFileConverter {
public:
    virtual ~IFileConverter() = default;
    virtual bool ConvertFile(const COrvanFilePath& source, const COrvanFilePath& target) = 0;
    virtual void ShowUnsupportedConversionDialog() = 0;
    virtual void ShowUnableToDownloadDialog() = 0;
    virtual bool ConvertFileWithProgress(const COrvanFilePath& source, const COrvanFilePath& target,
        const CAtlString& text, ILoadSaveProgressNotify* progress)
        = 0;
};
