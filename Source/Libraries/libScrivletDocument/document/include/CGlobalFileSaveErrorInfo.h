#pragma once

// The save errors of the running save, collected instead of thrown: a save
// goes on past a file it could not write, and a host that wants to show
// what went wrong brackets its save with beginFileSave and endFileSave.

#include "LessonDeclarations.h"

#include <list>
#include <utility>

class CGlobalFileSaveErrorInfo {
public:
    // Result code, text, source file (a static string, not copied), line.
    using Entry = std::pair<int, std::pair<CAtlString, std::pair<const char*, int>>>;

    CGlobalFileSaveErrorInfo() = delete;

    // Drops every entry noted so far.
    static void beginFileSave();
    // Appends one entry; never fails the caller.
    static void noteErrorOccurred(const char* sourceFile, int line, int result, CAtlString text);
    // Moves every entry, in the order noted, into out (emptied first); false
    // when there was none.
    static bool endFileSave(std::list<Entry>& out);
};
