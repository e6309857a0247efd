#include "GroupHelper.h"

int CGroupHelper::GetPageDisplayIndex(IScrivletDocument* document, tagGROUPID group, PAGE_ID page)
{
    // not built yet
    return -1;
}

int CGroupHelper::GetNumberOfPages(IScrivletDocument* document, tagGROUPID group)
{
    // not built yet
    return 0;
}

PAGE_ID CGroupHelper::GetIDFromIndex(IScrivletDocument* document, tagGROUPID group, unsigned index)
{
    // not built yet
    return {};
}

void CGroupHelper::GetPageIDs(IScrivletDocument* document, tagGROUPID group, CAtlArray<PAGE_ID>& pages)
{
    // not built yet
}

PAGE_ID CGroupHelper::GetMaxDisplayIndexPageID(IScrivletDocument* document, const CAtlArray<PAGE_ID>& pages)
{
    // not built yet
    return {};
}
