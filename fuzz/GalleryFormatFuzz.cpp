// Format texts and argument templates from outside: the classifier only
// ever gives known values, and splitting stays within the text.

#include "FuzzSupport.h"

#include "CAtlArray.h"
#include "CAtlString.h"
#include "CGalleryExtensionInfo.h"
#include "CGalleryFormatInfo.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::wstring text;
    // Each byte becomes one character from 1 to 255. A NUL turns into a blank because both calls
    // below take c_str() and would stop at it.
    for (size_t i = 0; i < size; ++i)
        text.push_back(data[i] ? static_cast<wchar_t>(data[i]) : L' ');

    const CGalleryFormatInfo info(text.c_str());
    FUZZ_CHECK(info.m_usage >= 0 && info.m_usage <= 4);
    FUZZ_CHECK(info.m_contentKind >= 0 && info.m_contentKind <= 4);
    FUZZ_CHECK(info.m_linkKind >= 0 && info.m_linkKind <= 3);
    const int category = info.m_category;
    FUZZ_CHECK(category >= 0 && category <= 9 && category != 1 && category != 7);
    // Usage and category are either both 0 or both set.
    FUZZ_CHECK((info.m_usage == 0) == (category == 0));

    CAtlArray<CAtlString> arguments;
    CGalleryExtensionInfo::SplitArguments(text.c_str(), arguments);
    size_t total = 0;
    for (size_t i = 0; i < arguments.GetCount(); ++i)
        total += static_cast<size_t>(arguments[i].GetLength());
    // Splitting may drop characters but not add or repeat any: "ab cd" can give at most five in
    // total.
    FUZZ_CHECK(total <= text.size());
    return 0;
}
