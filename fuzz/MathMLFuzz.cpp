// Equation text from outside asked whether it holds content. Text that is
// not XML answers whether it is empty; text that parses answers what its
// root element answers; the answer comes in one walk however the elements
// nest.

#include "CAnnotationManipulator.h"
#include "CTiXmlParseGuard.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"

#include <cstring>
#include <tinyxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const CAtlStringA utf8(reinterpret_cast<const char*>(data), int(size));
    const CAtlString text = MakeWideStringFromUTF8String(utf8);
    const bool answer = CAnnotationManipulator::HasMSBInMathMLPString(text);
    if (text.IsEmpty())
        FUZZ_CHECK(!answer);

    // The same text as the reader parses it.
    const CAtlStringA again = MakeUTF8StringFromUnicodeString(text);
    TiXmlDocument document;
    bool parsed = false;
    {
        CTiXmlParseGuard guard(false);
        // Text reaches the parser as a C string: up to its first NUL.
        parsed = guard.Parse(document, again.GetString(), std::strlen(again.GetString()));
    }
    if (!parsed)
        FUZZ_CHECK(answer == !text.IsEmpty());
    else
        FUZZ_CHECK(answer == CAnnotationManipulator::HasMSBInMathMLPStringNode(document.RootElement()));
    return 0;
}
