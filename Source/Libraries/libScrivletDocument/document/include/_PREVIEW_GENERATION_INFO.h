#pragma once

// What the host knows of a lesson it wants previews of, read by the preview
// document's record-driven build. Page names are relative to the unpacked
// folder.

#include "CAtlArray.h"
#include "CAtlMap.h"
#include "CAtlString.h"

#include <boost/shared_ptr.hpp>

struct _PREVIEW_GENERATION_INFO {
    // In page order; filled from the folder's "page*.svg" when empty.
    CAtlArray<CAtlString> pageFiles;
    CAtlArray<CAtlString> groupTitles;
    // For each group, its page files in order.
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>> groupPages;
    // Entry i is group i's theme (empty for none); the entry after the last
    // group is the theme of all groups.
    CAtlArray<CAtlString> themeIds;
    // Page file to theme.
    CAtlMap<CAtlString, CAtlString> pageThemes;
};
