#pragma once

// The online-resources page: a downloaded HTML template with marker
// comments ("<!-- NAME ... -->") filled with the feed's links. Works on the
// template's bytes; the feed's texts are decoded and HTML-escaped here, and
// only http and https links reach the page, since the gallery opens it as a
// local file.

#include "CAtlArray.h"
#include "OnlineResourcesXmlHelper.h"

#include <string>
#include <vector>

class OnlineResourcesPage {
public:
    // One link as the page shows it: UTF-8 with & < > " ' as entities.
    struct Entry {
        std::string href;
        std::string text;
    };

    // The links the page may show, in feed order: link and title decoded and
    // trimmed, links other than http and https dropped, a title that decodes
    // to nothing shown as its address.
    static std::vector<Entry> SafeLinks(const CAtlArray<_GetOnlineResourcesXmlHelper::Link>& links);

    // The page: the template with its markers filled from the links.
    static std::string Build(const char* data, size_t length, const std::vector<Entry>& links);

    // The first "<!-- name" with two bytes or more after it, replaced up to
    // the first " -->" after the name, the closing included. False, with the
    // page unchanged, when either is missing.
    static bool ReplaceMarker(std::string& page, const char* name, const std::string& replacement);
    // The decimal number right after the first "<!-- name" (white space
    // first, then an optional sign). False when that opening is missing or
    // no number follows it.
    static bool ReadMarkerNumber(const std::string& page, const char* name, long long& number);
};
