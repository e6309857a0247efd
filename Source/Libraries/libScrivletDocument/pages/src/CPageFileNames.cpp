#include "CPageFileNames.h"

#include "PathNameFunctions.h"

#include <dirent.h>

#include <memory>

namespace {
// The file system's limit on one name, in bytes.
constexpr int kPageFileNamesMaxBytes = 255;
} // namespace

bool CPageFileNames::IsLessonOwnFile(const CAtlString& name)
{
    static const wchar_t* const own[] = { L"imsmanifest.xml", L"metadata.xml", L"metadata.rdf",
        L"assessment.xml", L"submission.xml", L"settings.xml", L"preview.png" };
    for (const wchar_t* file : own) {
        if (name.CompareNoCase(file) == 0)
            return true;
    }
    return false;
}

bool CPageFileNames::IsPageFileName(const CAtlString& name)
{
    return IsPlainFileName(name) && name.GetLength() > 4 && name.Right(4).CompareNoCase(L".svg") == 0
        && !IsLessonOwnFile(name)
        && MakeUTF8StringFromUnicodeString(name).GetLength() <= kPageFileNamesMaxBytes;
}

std::wstring CPageFileNames::Key(const CAtlString& name)
{
    CAtlString folded = name;
    folded.MakeLower();
    return std::wstring(folded.GetString(), size_t(folded.GetLength()));
}

void CPageFileNames::Take(const CAtlString& name)
{
    if (!name.IsEmpty())
        m_taken.insert(Key(name));
}

void CPageFileNames::TakeFolderEntries(const COrvanDirectoryPath& folder)
{
    if (folder.IsEmptyPath())
        return;
    // Links, dangling ones too, and folders count: a page written there
    // would follow or fail.
    const std::unique_ptr<DIR, int (*)(DIR*)> entries(
        ::opendir(folder.GetDirectoryPathStringA_UTF8().GetString()), &::closedir);
    if (!entries)
        return;
    while (const dirent* entry = ::readdir(entries.get())) {
        const std::string name(entry->d_name);
        if (name != "." && name != "..")
            Take(MakePathFromFileSystemString(name.c_str()));
    }
}

bool CPageFileNames::IsTaken(const CAtlString& name) const
{
    return m_taken.count(Key(name)) != 0;
}

CAtlString CPageFileNames::TakeFree(const CAtlString& wanted)
{
    if (!IsFree(wanted))
        return TakeNext();
    Take(wanted);
    return wanted;
}

CAtlString CPageFileNames::TakeNext()
{
    // Of the first size + 1 numbers one is free, so this ends.
    CAtlString candidate;
    for (;; ++m_next) {
        candidate.Format(L"page%i.svg", m_next);
        if (!IsTaken(candidate))
            break;
    }
    ++m_next;
    Take(candidate);
    return candidate;
}
