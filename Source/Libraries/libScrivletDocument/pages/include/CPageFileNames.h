#pragma once

// The names a lesson's page files may take. A page's identifier is the name
// of its file at the top of the working folder, beside the files the lesson
// writes itself; a new page takes a name that no page has (listed, or
// deleted and held for undo), no entry of the folder has, and that is none
// of the lesson's own files. Every road that names a new page asks here.

#include "CAtlString.h"
#include "COrvanDirectoryPath.h"

#include <string>
#include <unordered_set>

class CPageFileNames {
public:
    // "imsmanifest.xml", "metadata.rdf", "assessment.xml", "settings.xml",
    // "preview.png", ...: written by the lesson whatever a page says.
    static bool IsLessonOwnFile(const CAtlString& name);
    // A plain name ending in ".svg" that the file system can hold and that
    // is none of the lesson's own files.
    static bool IsPageFileName(const CAtlString& name);

    // Names are compared ignoring case: a lesson unpacked where case is
    // folded would put two such pages into one file.
    void Take(const CAtlString& name);
    // Every entry at the top of the folder, of whatever kind.
    void TakeFolderEntries(const COrvanDirectoryPath& folder);
    bool IsTaken(const CAtlString& name) const;
    bool IsFree(const CAtlString& name) const { return IsPageFileName(name) && !IsTaken(name); }

    // The wanted name when it is free, else the first free "page%i.svg";
    // the name answered is taken from then on.
    CAtlString TakeFree(const CAtlString& wanted);
    CAtlString TakeNext();

private:
    static std::wstring Key(const CAtlString& name);

    std::unordered_set<std::wstring> m_taken;
    // Names are only ever taken: no "page%i.svg" below it is free.
    int m_next = 0;
};
