/*
 * Reads integers through strtol and narrows them by unsigned casts, so large values wrap.
 */
#include "ContentNumber.h"

#include <cstdint>
#include <cstdlib>
#include <tinyxml.h>

namespace ContentNumber {

int parse(const char* text)
{
    if (!text)
        return 0;
    const long value = std::strtol(text, nullptr, 10);
    // With a 64-bit long, 4294967297 gives 1 and saturation at the upper limit gives -1.
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int read(const TiXmlElement* element)
{
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    const TiXmlText* text = first ? first->ToText() : nullptr;
    return text ? parse(text->Value()) : 0;
}

} // namespace ContentNumber
