// A saved web link's stored identifier and address, as anyone who can write
// the preferences may leave them: an accepted identifier is one plain name,
// and a favicon address is always plain http to a site root.

#include "CGalleryWebSite.h"
#include "FuzzSupport.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size));
    // The whole text, NULs included: the check must judge what it is given.
    const CAtlString value(text);
    if (CGalleryWebSite::IsSafeIdentifier(value))
        FUZZ_CHECK(!text.contains('/') && !text.contains('\\') && !text.contains(QChar(0)) && text != "."
            && text != "..");
    const QString favicon = QString::fromWCharArray(CGalleryWebSite::FaviconUrl(value).GetString());
    FUZZ_CHECK(favicon.isEmpty() || (favicon.startsWith("http://") && favicon.endsWith("/favicon.ico")));
    return 0;
}
