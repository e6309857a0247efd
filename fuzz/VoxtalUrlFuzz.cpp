// Addresses from outside for the response system's HTTP stack: parsed,
// joined with a second address, and their texts percent-encoded and decoded.
// The input is two texts cut at NUL: the base and the relative address.

#include "FuzzSupport.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/Url.h"

using namespace Voxtal;

namespace {

void CheckParsed(const Url& url)
{
    FUZZ_CHECK(*url.Port >= 0 && *url.Port <= 65535);
    FUZZ_CHECK(*url.HasPort || *url.Port == 0 || *url.HasScheme);
    url.GetScheme();
    for (int i = 0; i < *url.Query->Count; ++i)
        (*url.Query)(i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 2);
    // Well-formed UTF-16: ill-formed bytes come in as U+FFFD.
    StringBuffer base = UTF8to16(parts[0].data(), 0, static_cast<int>(parts[0].size()));
    StringBuffer relative = UTF8to16(parts[1].data(), 0, static_cast<int>(parts[1].size()));

    const Url parsed(base.getTerminatedBuffer());
    CheckParsed(parsed);
    const Url copy(parsed);
    FUZZ_CHECK(*copy.Text == *parsed.Text && *copy.Port == *parsed.Port && *copy.Path == *parsed.Path);
    const Url other(relative.getTerminatedBuffer());
    CheckParsed(other);
    CheckParsed(parsed + other);

    // Encoding keeps only unreserved characters and "%XX"; decoding undoes it.
    for (StringBuffer* text : { &base, &relative }) {
        StringBuffer encoded = Url::Encode(text->getTerminatedBuffer());
        for (int32_t i = 0; i < encoded.length(); ++i)
            FUZZ_CHECK(encoded.charAt(i) == u'%' || isunreserved(encoded.charAt(i)));
        FUZZ_CHECK(Url::Decode(encoded.getTerminatedBuffer()) == *text);
        Url::Decode(text->getTerminatedBuffer());
        StringBuffer fileUrl = Url::FileUrlFromPath(text->getTerminatedBuffer());
        Url::PathFromFileUrl(fileUrl.getTerminatedBuffer());
        Url::PathFromFileUrl(text->getTerminatedBuffer());
    }
    return 0;
}
