// ".strings" resource files (UTF-16 "key" = "text" pairs, either byte
// order) as the resource manager loads them, then look-ups both ways and the
// line reader of the string resources over the same text.

#include "CResourceManagerLinux.h"
#include "FuzzSupport.h"
#include "StringResources.h"

#include <vector>

namespace {

class FuzzResourceManager : public CResourceManagerLinux {
public:
    using CResourceManagerLinux::_LoadResources;

    // A surrogate pair is stored as the one character it encodes: no high
    // surrogate is ever followed by a low one.
    bool pairsJoined() const
    {
        POSITION pos = m_translations.GetStartPosition();
        while (pos) {
            const CAtlMap<CAtlString, CAtlString>::CPair* pair = m_translations.GetNext(pos);
            if (!joined(pair->m_key) || !joined(pair->m_value))
                return false;
        }
        return true;
    }

private:
    static bool joined(const CAtlString& text)
    {
        for (int i = 0; i + 1 < text.GetLength(); ++i) {
            const unsigned int unit = static_cast<unsigned int>(text[i]);
            const unsigned int next = static_cast<unsigned int>(text[i + 1]);
            if (unit >= 0xD800 && unit <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF)
                return false;
        }
        return true;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string folder = mosaiq::fuzz::FreshDir("strings");
    mosaiq::fuzz::WriteFile("strings/Fuzz.strings", data, size);

    FuzzResourceManager manager;
    manager._LoadResources(COrvanDirectoryPath(CAtlString(folder.c_str())), CAtlString(L"Fuzz"), false);
    FUZZ_CHECK(manager.pairsJoined());
    const CAtlString translated = manager.GetTranslatedString("key", nullptr);
    manager.GetUnTranslatedString(translated);
    manager.isCommentValid(translated);
    CAtlString standard(translated);
    manager.StandardString(standard);

    // The same bytes as wide text, one line at a time.
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, 0);
    for (size_t i = 0; i + 1 < text.size(); ++i)
        text[i] = static_cast<wchar_t>(data[4 * i] | data[4 * i + 1] << 8 | (data[4 * i + 2] & 0x0F) << 16);
    const unsigned int length = static_cast<unsigned int>(text.size() - 1);
    wchar_t line[64];
    unsigned int position = 0;
    for (int lines = 0; position < length && lines < 1000; ++lines) {
        const unsigned int next = GetString(text.data(), position, length, line, 64);
        if (next == 0xFFFFFFFF)
            break;
        FUZZ_CHECK(next > position && next <= length);
        position = next;
    }
    manager.StandardString(text.data());
    return 0;
}
