// Gallery-item links from dragged or pasted web content: any text parses,
// every address left is an https address with a host, and decoded values
// hold printable characters only.

#include "CGalleryDownload.h"
#include "FuzzSupport.h"

#include <QString>
#include <QUrl>

namespace {

bool GalleryLinkFuzzSafe(const CAtlString& address)
{
    if (address.IsEmpty())
        return true;
    const QUrl url(QString(address), QUrl::TolerantMode);
    return QString(address).startsWith(QLatin1String("https://")) && url.isValid() && !url.host().isEmpty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const CAtlString link(QString::fromUtf8(reinterpret_cast<const char*>(data), int(size)));
    const MarketplaceDownloadSpecifier spec = CGalleryDownload::ParseMarketplaceUrl(link);
    FUZZ_CHECK(GalleryLinkFuzzSafe(spec.previewUrl));
    FUZZ_CHECK(GalleryLinkFuzzSafe(spec.metadataUrl));
    FUZZ_CHECK(GalleryLinkFuzzSafe(spec.contentUrl));
    FUZZ_CHECK(GalleryLinkFuzzSafe(spec.reportUrl));
    FUZZ_CHECK(spec.size >= 0);
    const CAtlString decoded = CGalleryDownload::Decode(link);
    for (int i = 0; i < decoded.GetLength(); ++i)
        FUZZ_CHECK(decoded[i] >= 0x20 && decoded[i] <= 0x7E);
    const CAtlString name = CGalleryDownload::MakeDownloadFileName(spec.title, link.Right(8));
    FUZZ_CHECK(!name.IsEmpty() && name != L"." && name != L".." && name.Find(L'/') < 0);
    FUZZ_CHECK(QString(name).toUtf8().size() <= 200);
    return 0;
}
