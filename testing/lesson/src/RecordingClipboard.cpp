/*
 * Plays the clipboard for tests: each clipboard operation first appends its name to calls and then
 * answers from members the test has filled in. For most formats an optional without a value means
 * "not on the clipboard", and the Has methods ask just that. Reading consumes nothing, so the same
 * content can be fetched again and again.
 */
#include "RecordingClipboard.h"

#include "CFileManipulator.h"
#include "COrvanDirectoryPath.h"
#include "IAnnotation4Base.h"

#include <algorithm>

namespace mosaiq::test {

namespace {

// Adds behind whatever the array already holds. No value and an empty list both give false and
// leave the array as it was.
bool RecordingClipboardAppend(const std::optional<RecordingClipboard::Objects>& from, CAnnotationArray& to)
{
    if (!from || from->empty())
        return false;
    for (const CComPtr<IAnnotation4Base>& object : *from)
        to.Add(object);
    return true;
}

} // namespace

bool RecordingClipboard::HasFiles()
{
    calls.push_back("HasFiles");
    return !files.empty();
}

// Each file is copied into the folder under a temporary name that keeps its base name and
// extension, and only copies that succeed are listed. The return value is the preset answer,
// whatever the number of copies.
int RecordingClipboard::GetFiles(const COrvanDirectoryPath& folder, CAtlArray<COrvanFilePath>& list)
{
    calls.push_back("GetFiles");
    for (const COrvanFilePath& file : files) {
        const COrvanFilePath copy
            = folder.CreateTempFileNameInDirectory(file.GetBaseFileName(), file.GetFileExtension());
        if (CFileManipulator::CopyFileTo(file, copy, true))
            list.Add(copy);
    }
    return filesAnswer;
}

bool RecordingClipboard::HasPrivateFormat()
{
    calls.push_back("HasPrivateFormat");
    return privateFormat.has_value();
}

// Text and result are set independently: a test can pair a text with a failure code, or a success
// code with no text, in which case the caller's string stays untouched.
HRESULT RecordingClipboard::GetPrivateFormat(CAtlStringA& text)
{
    calls.push_back("GetPrivateFormat");
    if (privateFormat)
        text = *privateFormat;
    return privateAnswer;
}

bool RecordingClipboard::HasSourceFilePath()
{
    calls.push_back("HasSourceFilePath");
    return sourceFilePath.has_value();
}

// Without a preset path the caller's string is overwritten with an empty one, unlike in
// GetPrivateFormat.
void RecordingClipboard::GetSourceFilePath(CAtlString& path)
{
    calls.push_back("GetSourceFilePath");
    path = sourceFilePath.value_or(CAtlString());
}

bool RecordingClipboard::HasSourcePageID()
{
    calls.push_back("HasSourcePageID");
    return sourcePageID.has_value();
}

void RecordingClipboard::GetSourcePageID(CAtlString& pageID)
{
    calls.push_back("GetSourcePageID");
    pageID = sourcePageID.value_or(CAtlString());
}

bool RecordingClipboard::HasTagIDs()
{
    calls.push_back("HasTagIDs");
    return tags.has_value();
}

void RecordingClipboard::GetTagIDs(std::map<CAtlString, CAtlString>& out)
{
    calls.push_back("GetTagIDs");
    if (tags)
        out = *tags;
}

bool RecordingClipboard::HasPositionedFiles()
{
    calls.push_back("HasPositionedFiles");
    return positionedFiles.has_value();
}

// Reports S_OK even when there is no text, so only HasPositionedFiles tells the two cases apart.
HRESULT RecordingClipboard::GetPositionedFiles(CAtlStringA& text)
{
    calls.push_back("GetPositionedFiles");
    if (positionedFiles)
        text = *positionedFiles;
    return S_OK;
}

bool RecordingClipboard::HasDownloadLink()
{
    calls.push_back("HasDownloadLink");
    return false;
}

CAtlString RecordingClipboard::GetDownloadLink()
{
    calls.push_back("GetDownloadLink");
    return {};
}

void RecordingClipboard::EndRead()
{
    calls.push_back("EndRead");
}

void RecordingClipboard::BeginRead(CExternalDataConverter* converter)
{
    calls.push_back("BeginRead");
}

bool RecordingClipboard::HasHostObjectsC()
{
    calls.push_back("HasHostObjectsC");
    // With hostCFails set the format is announced but cannot be read: this returns true while
    // GetHostObjectsC returns false, even if hostC holds objects.
    return hostC.has_value() || hostCFails;
}

bool RecordingClipboard::GetHostObjectsC(CAnnotationArray& objects)
{
    calls.push_back("GetHostObjectsC");
    return !hostCFails && RecordingClipboardAppend(hostC, objects);
}

bool RecordingClipboard::GetHostObjectsA(CAnnotationArray& objects)
{
    calls.push_back("GetHostObjectsA");
    return RecordingClipboardAppend(hostA, objects);
}

bool RecordingClipboard::GetHostObjectsB(CAnnotationArray& objects)
{
    calls.push_back("GetHostObjectsB");
    return RecordingClipboardAppend(hostB, objects);
}

bool RecordingClipboard::GetHostObjectsD(CAnnotationArray& objects)
{
    calls.push_back("GetHostObjectsD");
    return RecordingClipboardAppend(hostD, objects);
}

bool RecordingClipboard::HasPointerID()
{
    calls.push_back("HasPointerID");
    return pointer.has_value();
}

POINTER_ID RecordingClipboard::GetPointerID()
{
    calls.push_back("GetPointerID");
    return pointer.value_or(POINTER_ID());
}

int RecordingClipboard::Count(const std::string& operation) const
{
    // Compares whole names, so counting "GetFiles" does not include "GetPositionedFiles".
    return int(std::count(calls.begin(), calls.end(), operation));
}

} // namespace mosaiq::test
