/*
 * Collects feed links as ORVANSax::ReadXml drives the two callbacks. The depth counter and the
 * in-flags accept a link or title only directly inside a channel's item, so the channel's own
 * title is ignored.
 */
#include "OnlineResourcesXmlHelper.h"

#include "ORVANSax.h"

#include <cwchar>

namespace {

// The ttl's minutes, read like _wtoi, limited to one minute .. one day.
int64_t timeToLiveSeconds(const ORVANSaxString& text)
{
    const CAtlString value = text.value();
    const long long minutes = std::wcstoll(value.GetString(), nullptr, 10);
    if (minutes < 1)
        return 60;
    // Limited before multiplying, so a huge number cannot overflow; 90 passes both limits and
    // gives 5400.
    if (minutes > 1440)
        return 1440 * 60;
    return minutes * 60;
}

} // namespace

int32_t _GetOnlineResourcesXmlHelper::startElement(const ORVANSaxString&, const ORVANSaxString& localName,
    const ORVANSaxString&, const ORVANSaxAttributes& attributes, const ORVANSaxString& text, unsigned long,
    unsigned long)
{
    // Raised before the tests here and lowered after those in endElement, so both see the same
    // depth for one element: 3 for an item.
    ++depth;
    if (depth == 1 && localName == "rss") {
        if (attributes.GetValue("version") != "2.0")
            return E_INVALIDARG;
        inRss = true;
    } else if (depth == 2 && inRss && localName == "channel") {
        inChannel = true;
    } else if (depth == 3 && inChannel && localName == "item") {
        inItem = true;
    } else if (depth == 4 && inItem && localName == "link") {
        currentLink = text.text();
        linkSeen = true;
    } else if (depth == 4 && inItem && localName == "title") {
        currentTitle = text.text();
        titleSeen = true;
    } else if (inChannel && localName == "ttl") {
        // No depth test: a ttl nested anywhere in the channel counts, and the last one wins.
        timeToLive = timeToLiveSeconds(text);
    }
    return 0;
}

int32_t _GetOnlineResourcesXmlHelper::endElement(const ORVANSaxString&, const ORVANSaxString& localName,
    const ORVANSaxString&, unsigned long, unsigned long)
{
    if (depth == 3 && inItem && localName == "item") {
        // The flags decide, not the texts, so an empty title still counts.
        if (linkSeen && titleSeen)
            links.Add(Link(currentLink, currentTitle));
        inItem = linkSeen = titleSeen = false;
        currentLink.Empty();
        currentTitle.Empty();
    } else if (depth == 2 && inChannel && localName == "channel") {
        inChannel = false;
    } else if (depth == 1 && inRss && localName == "rss") {
        inRss = false;
    }
    --depth;
    return 0;
}

HRESULT _GetOnlineResourcesXmlHelper::Read(const char* data, unsigned long length)
{
    // A failed read can leave these set. Links and timeToLive are kept, so a second read appends.
    depth = 0;
    inRss = inChannel = inItem = linkSeen = titleSeen = false;
    return ORVANSax::ReadXml(data, length, this);
}
