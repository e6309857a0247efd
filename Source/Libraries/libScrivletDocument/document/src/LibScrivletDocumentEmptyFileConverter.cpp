/*
 * Serves callers that need a converter object but no conversion: both conversion calls return
 * false at once and both dialog calls do nothing.
 */
#include "LibScrivletDocumentEmptyFileConverter.h"

bool LibScrivletDocumentEmptyFileConverter::ConvertFile(const COrvanFilePath&, const COrvanFilePath&)
{
    return false;
}

void LibScrivletDocumentEmptyFileConverter::ShowUnsupportedConversionDialog() { }

void LibScrivletDocumentEmptyFileConverter::ShowUnableToDownloadDialog() { }

bool LibScrivletDocumentEmptyFileConverter::ConvertFileWithProgress(
    const COrvanFilePath&, const COrvanFilePath&, const CAtlString&, ILoadSaveProgressNotify*)
{
    return false;
}
