#pragma once

// Page positions within a group, or within the whole lesson for the empty
// group identifier.

#include "LessonDeclarations.h"

class CGroupHelper {
public:
    CGroupHelper() = delete;

    static int GetPageDisplayIndex(IScrivletDocument* document, tagGROUPID group, PAGE_ID page);
    static int GetNumberOfPages(IScrivletDocument* document, tagGROUPID group);
    static PAGE_ID GetIDFromIndex(IScrivletDocument* document, tagGROUPID group, unsigned index);
    static void GetPageIDs(IScrivletDocument* document, tagGROUPID group, CAtlArray<PAGE_ID>& pages);
    static PAGE_ID GetMaxDisplayIndexPageID(IScrivletDocument* document, const CAtlArray<PAGE_ID>& pages);
};
