// Title order from outside text: where the weight table answers, it gives
// the collator's own answer. One title, the same with one character put in
// place of another, and its start, in one of a few locales with
// contractions, prefix rules and reordered scripts.

#include "FuzzSupport.h"
#include "GalleryTitleCollator.h"
#include "GalleryUtf8.h"

#include <memory>
#include <string>
#include <vector>

namespace {

int galleryTitleOrderSign(int value)
{
    return (value > 0) - (value < 0);
}

void galleryTitleOrderCheck(
    const GalleryTitleCollator& collator, const std::wstring& a, const std::wstring& b)
{
    FUZZ_CHECK(galleryTitleOrderSign(collator.Compare(a.c_str(), b.c_str()))
        == galleryTitleOrderSign(collator.CompareWithCollator(a.c_str(), b.c_str())));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const char* const names[] = { "en_US.UTF-8", "da_DK.UTF-8", "cs_CZ.UTF-8", "ja_JP.UTF-8",
        "ru_RU.UTF-8", "hu_HU.UTF-8", "vi_VN.UTF-8", "sv_SE.UTF-8" };
    constexpr size_t count = sizeof names / sizeof names[0];
    static std::unique_ptr<GalleryTitleCollator> collators[count];
    if (size < 5)
        return 0;
    std::unique_ptr<GalleryTitleCollator>& collator = collators[data[0] % count];
    if (!collator)
        collator.reset(new GalleryTitleCollator(names[data[0] % count]));
    if (!collator->IsOpen())
        return 0;
    const size_t at = data[1];
    // Any 21-bit value: surrogates and values past U+10FFFF as well.
    const wchar_t replacement = static_cast<wchar_t>(data[2] | data[3] << 8 | (data[4] & 0x1F) << 16);
    const std::string text(reinterpret_cast<const char*>(data) + 5, size - 5);
    std::vector<wchar_t> decoded(GalleryUtf8::DecodedCapacity(text.c_str()) + 1);
    decoded.resize(GalleryUtf8::Decode(text.c_str(), decoded.data()));
    std::wstring a;
    for (const wchar_t c : decoded) {
        if (c == 0)
            break;
        a.push_back(c);
    }
    std::wstring b = a;
    if (replacement != 0) {
        if (at < b.size())
            b[at] = replacement;
        else
            b.push_back(replacement);
    }
    galleryTitleOrderCheck(*collator, a, b);
    galleryTitleOrderCheck(*collator, b, a);
    galleryTitleOrderCheck(*collator, a, a.substr(0, at));
    return 0;
}
