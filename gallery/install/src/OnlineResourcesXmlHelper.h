#pragma once

// The RSS 2.0 feed of the online-resources page: the (link, title) pairs of
// the channel's items, in feed order, and the channel's time to live. Texts
// are kept as the raw bytes of the feed; they are decoded and checked only
// when the page is built.

#include "CAtlArray.h"
#include "CAtlStringA.h"
#include "ORVANSaxContentHandler.h"
#include "WinTypes.h"

#include <cstdint>
#include <utility>

class _GetOnlineResourcesXmlHelper : public ORVANSaxContentHandler {
public:
    typedef std::pair<CAtlStringA, CAtlStringA> Link; // link, title

    // Without a ttl the feed is read again after this many seconds.
    static constexpr int64_t DefaultTimeToLive = 1440;

    int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length) override;
    int32_t endElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, unsigned long position, unsigned long length) override;

    // Reads a whole document into this helper. E_INVALIDARG for an "rss"
    // root of another version than "2.0"; links read before a failure stay.
    HRESULT Read(const char* data, unsigned long length);

    int64_t depth = 0;
    int64_t timeToLive = DefaultTimeToLive; // seconds
    bool inRss = false;
    bool inChannel = false;
    bool inItem = false;
    bool linkSeen = false;
    bool titleSeen = false;
    CAtlStringA currentLink;
    CAtlStringA currentTitle;
    CAtlArray<Link> links;
};
