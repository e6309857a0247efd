// The UTF-8, UTF-16 and UTF-32 converters on outside bytes, each direction
// with a target just large enough, and the lossless file-name codec. Text
// that converts without error must come back unchanged. Every form of the
// UTF-8 decoder the processor has must match the reference exactly, with
// the target cut short too.

#include "FuzzSupport.h"
#include "UnicodeConversion.h"
#include "UnicodeKernels.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

template <typename From, typename To, typename Convert>
int convert(const std::vector<From>& in, std::vector<To>& out, Convert function)
{
    const From* source = in.data();
    To* target = out.data();
    const int result = function(&source, in.data() + in.size(), &target, out.data() + out.size());
    FUZZ_CHECK(source >= in.data() && source <= in.data() + in.size());
    FUZZ_CHECK(target >= out.data() && target <= out.data() + out.size());
    out.resize(static_cast<size_t>(target - out.data()));
    return result;
}

using Utf8Decoder = int (*)(const UTF8**, const UTF8*, UTF32**, UTF32*);

struct Decoded {
    int result;
    size_t consumed;
    std::vector<UTF32> target;
    size_t written;
};

// Decodes into a target of targetSize filled with a marker, so a form that
// writes past what it reports shows.
Decoded decodeWith(Utf8Decoder decode, const std::vector<UTF8>& in, size_t targetSize)
{
    Decoded out { 0, 0, std::vector<UTF32>(targetSize, 0xDEADBEEFu), 0 };
    const UTF8* source = in.data();
    UTF32* target = out.target.data();
    out.result = decode(&source, in.data() + in.size(), &target, out.target.data() + targetSize);
    out.consumed = static_cast<size_t>(source - in.data());
    out.written = static_cast<size_t>(target - out.target.data());
    return out;
}

void checkDecoderForms(const std::vector<UTF8>& in, size_t targetSize)
{
    const Decoded reference = decodeWith(unicodekernels::convertUtf8ToUtf32Scalar, in, targetSize);
    std::vector<Utf8Decoder> forms = { ConvertUTF8toUTF32, unicodekernels::convertUtf8ToUtf32Fast,
        unicodekernels::convertUtf8ToUtf32Sse2 };
    if (unicodekernels::avx2FormAvailable())
        forms.push_back(unicodekernels::convertUtf8ToUtf32Avx2);
    if (unicodekernels::avx512FormAvailable())
        forms.push_back(unicodekernels::convertUtf8ToUtf32Avx512);
    for (Utf8Decoder decode : forms) {
        const Decoded fast = decodeWith(decode, in, targetSize);
        FUZZ_CHECK(fast.result == reference.result);
        FUZZ_CHECK(fast.consumed == reference.consumed);
        FUZZ_CHECK(fast.written == reference.written);
        FUZZ_CHECK(fast.target == reference.target);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int flags = data[0] & 1 ? lenientConversion : strictConversion;
    const unsigned cut = data[0] >> 1;
    ++data;
    --size;

    // UTF-8 in: one unit per byte at most.
    const std::vector<UTF8> utf8(data, data + size);
    checkDecoderForms(utf8, size);
    // A target cut short, at a length the input's first byte picks.
    checkDecoderForms(utf8, size * cut / 128);
    std::vector<UTF32> utf32(size);
    const int r32 = convert(utf8, utf32, [](const UTF8** s, const UTF8* se, UTF32** t, UTF32* te) {
        return ConvertUTF8toUTF32(s, se, t, te);
    });
    if (r32 == conversionOK) {
        // The decoder takes surrogates in their three-byte form; the lenient
        // encoder writes them back in it.
        std::vector<UTF8> back(4 * utf32.size());
        FUZZ_CHECK(convert(utf32, back, [](const UTF32** s, const UTF32* se, UTF8** t, UTF8* te) {
            return ConvertUTF32toUTF8(s, se, t, te, lenientConversion);
        }) == conversionOK);
        FUZZ_CHECK(back == utf8);
    }
    std::vector<UTF16> utf16(size);
    const int r16 = convert(utf8, utf16, [flags](const UTF8** s, const UTF8* se, UTF16** t, UTF16* te) {
        return ConvertUTF8toUTF16(s, se, t, te, flags);
    });
    if (r16 == conversionOK && flags == strictConversion) {
        std::vector<UTF8> back(3 * utf16.size());
        FUZZ_CHECK(convert(utf16, back, [](const UTF16** s, const UTF16* se, UTF8** t, UTF8* te) {
            return ConvertUTF16toUTF8(s, se, t, te, strictConversion);
        }) == conversionOK);
        FUZZ_CHECK(back == utf8);
    }
    if (size > 0)
        isLegalUTF8Sequence(data, data + size);

    // The bytes as UTF-16 and as UTF-32 units.
    std::vector<UTF16> units16(size / 2);
    if (!units16.empty())
        std::memcpy(units16.data(), data, units16.size() * 2);
    std::vector<UTF8> out8(3 * units16.size());
    convert(units16, out8, [flags](const UTF16** s, const UTF16* se, UTF8** t, UTF8* te) {
        return ConvertUTF16toUTF8(s, se, t, te, flags);
    });
    std::vector<UTF32> out32(units16.size());
    const int r1632
        = convert(units16, out32, [flags](const UTF16** s, const UTF16* se, UTF32** t, UTF32* te) {
              return ConvertUTF16toUTF32(s, se, t, te, flags);
          });
    if (r1632 == conversionOK && flags == strictConversion) {
        // A high surrogate ending the source passes as a value, so the way
        // back must let it through.
        std::vector<UTF16> back(2 * out32.size());
        FUZZ_CHECK(convert(out32, back, [](const UTF32** s, const UTF32* se, UTF16** t, UTF16* te) {
            return ConvertUTF32toUTF16(s, se, t, te, lenientConversion);
        }) == conversionOK);
        FUZZ_CHECK(back == units16);
    }
    std::vector<UTF32> units32(size / 4);
    if (!units32.empty())
        std::memcpy(units32.data(), data, units32.size() * 4);
    std::vector<UTF8> wide8(4 * units32.size());
    convert(units32, wide8, [flags](const UTF32** s, const UTF32* se, UTF8** t, UTF8* te) {
        return ConvertUTF32toUTF8(s, se, t, te, flags);
    });
    std::vector<UTF16> wide16(2 * units32.size());
    convert(units32, wide16, [flags](const UTF32** s, const UTF32* se, UTF16** t, UTF16* te) {
        return ConvertUTF32toUTF16(s, se, t, te, flags);
    });

    // File-system names: any bytes decode and encode back to themselves.
    std::vector<wchar_t> name(size + 1, 0);
    const int decoded = DecodeFileSystemName(reinterpret_cast<const char*>(data), size, name.data());
    FUZZ_CHECK(decoded >= 0 && static_cast<size_t>(decoded) <= size);
    name[decoded] = 0;
    if (std::memchr(data, 0, size) == nullptr) {
        const int needed = FileSystemNameLength(name.data());
        FUZZ_CHECK(needed == static_cast<int>(size));
        std::vector<char> encoded(size + 1);
        FUZZ_CHECK(EncodeFileSystemName(name.data(), encoded.data()) == needed);
        FUZZ_CHECK(std::memcmp(encoded.data(), data, size) == 0);
    }

    // The NUL-terminated helpers.
    const std::string terminated(reinterpret_cast<const char*>(data), size);
    wchar_t* wide = makeWCA32fromCA(terminated.c_str());
    if (wide) {
        MultiByteLength(wide, flags);
        char* narrow = makeCAfromWCA32(wide);
        unsigned short* utf16copy = makeUTF16fromUTF32(wide);
        if (utf16copy) {
            wchar_t* again = makeWCA32fromUTF16(utf16copy);
            std::free(again);
        }
        std::free(utf16copy);
        std::free(narrow);
        std::free(wide);
    }
    std::vector<wchar_t> chars(size + 1, 0);
    FUZZ_CHECK(CAtoWCA32(terminated.c_str(), chars.data(), static_cast<int>(size)) <= static_cast<int>(size));
    return 0;
}
