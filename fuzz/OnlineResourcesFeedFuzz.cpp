// The online-resources feed and page template as a server or a feed named by
// an administrator may send them: whatever is read, the page shows only web
// links and feed text never adds markup to it.

#include "FuzzSupport.h"
#include "OnlineResourcesPage.h"
#include "OnlineResourcesXmlHelper.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

const std::string Template = "<h1><!-- INSERT_SUBTITLE_HERE 1 --></h1><!-- MYRESOURCES_START -->"
                             "<p><!-- INSERT_MYRESOURCES_COUNT_HERE --></p><!-- INSERT_MYRESOURCES_HERE -->"
                             "<!-- MYRESOURCES_END -->";

size_t countOf(const std::string& text, char c)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), c));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);

    _GetOnlineResourcesXmlHelper feed;
    feed.Read(bytes, static_cast<unsigned long>(size));
    FUZZ_CHECK(feed.timeToLive == _GetOnlineResourcesXmlHelper::DefaultTimeToLive
        || (feed.timeToLive >= 60 && feed.timeToLive <= 86400));

    const std::vector<OnlineResourcesPage::Entry> links = OnlineResourcesPage::SafeLinks(feed.links);
    FUZZ_CHECK(links.size() <= feed.links.GetCount());
    std::vector<OnlineResourcesPage::Entry> plain;
    for (const OnlineResourcesPage::Entry& link : links) {
        FUZZ_CHECK(strncasecmp(link.href.c_str(), "http://", 7) == 0
            || strncasecmp(link.href.c_str(), "https://", 8) == 0);
        for (const std::string* text : { &link.href, &link.text })
            FUZZ_CHECK(text->find_first_of("<>\"'") == std::string::npos);
        plain.push_back({ "http://x/", "x" });
    }
    // The same markup as a page of harmless links.
    const std::string page = OnlineResourcesPage::Build(Template.data(), Template.size(), links);
    const std::string reference = OnlineResourcesPage::Build(Template.data(), Template.size(), plain);
    FUZZ_CHECK(countOf(page, '<') == countOf(reference, '<'));
    FUZZ_CHECK(countOf(page, '"') == countOf(reference, '"'));

    // The input as a template: markers are all that change.
    const std::string filled = OnlineResourcesPage::Build(bytes, size, plain);
    static const char opening[] = "<!-- ";
    if (std::search(bytes, bytes + size, opening, opening + sizeof opening - 1) == bytes + size)
        FUZZ_CHECK(filled == std::string(bytes, size));
    return 0;
}
