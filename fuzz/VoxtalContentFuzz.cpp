// A received payload with the Content-Type and Content-Disposition a peer
// sent: sealed as the stack seals it, its type split, and the file name it
// would be stored under, which must lie directly in the download folder.
// The document view, parsed at its first look, is what parsing the bytes at
// once gives.

#include "FuzzSupport.h"
#include "Voxtal/Content.h"
#include "Voxtal/MediaType.h"
#include "Voxtal/XmlSchema.h"

#include <string>

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1 << 20))
        return 0;
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 3);
    const StringBuffer type = UTF8to16(parts[0].data(), 0, static_cast<int>(parts[0].size()));
    const StringBuffer disposition = UTF8to16(parts[1].data(), 0, static_cast<int>(parts[1].size()));

    Content content(
        reinterpret_cast<const unsigned char*>(parts[2].data()), static_cast<int>(parts[2].size()));
    content.Sealed(type);
    FUZZ_CHECK(content.Length == static_cast<int>(parts[2].size()));
    if (content.Document || content.Text.startsWith(StringBuffer(u"<?xml"))) {
        const XmlSchema::Doc direct = XmlSchema::NewDoc(content.Bytes);
        FUZZ_CHECK(static_cast<bool>(direct) == static_cast<bool>(content.Document));
        if (direct) {
            const ByteBuffer a = XmlSchema::PrintDocUTF8(direct, true);
            const ByteBuffer b = XmlSchema::PrintDocUTF8(content.Document, true);
            FUZZ_CHECK(std::string(static_cast<const char*>(a), static_cast<size_t>(*a.Length))
                == std::string(static_cast<const char*>(b), static_cast<size_t>(*b.Length)));
        }
    }
    const char16_t* guess = content.GuessType();
    FUZZ_CHECK(guess == static_cast<const char16_t*>(Content::Types::TextXml)
        || guess == static_cast<const char16_t*>(Content::Types::TextPlain)
        || guess == static_cast<const char16_t*>(Content::Types::ApplicationOctetStream));

    const MediaType media(type);
    FUZZ_CHECK(media.Value == type);
    FUZZ_CHECK(media.Essence.length() <= type.length());
    for (int i = 0; i < *media.Parameters.Count; ++i)
        FUZZ_CHECK(!IsEmptyString(media.Parameters[i]));

    static const std::string folder = mosaiq::fuzz::FreshDir("downloads");
    const StringBuffer directory(folder.c_str());
    const StringBuffer path = MediaType::SuggestFileName(disposition, type, directory);
    FUZZ_CHECK(path.startsWith(directory + StringBuffer(u"/")));
    const StringBuffer name(path.tempSubString(directory.length() + 1));
    FUZZ_CHECK(!name.isEmpty() && name != u"." && name != u"..");
    FUZZ_CHECK(name.indexOf(u'/') < 0);
    FUZZ_CHECK(UTF16to8(name) && *UTF16to8(name).Length <= 255);
    return 0;
}
