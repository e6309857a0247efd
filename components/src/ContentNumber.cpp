#include "ContentNumber.h"

#include <cstdint>
#include <cstdlib>
#include <tinyxml.h>

namespace ContentNumber {

int read(const TiXmlElement* element)
{
    const TiXmlNode* first = element ? element->FirstChild() : nullptr;
    const TiXmlText* text = first ? first->ToText() : nullptr;
    if (!text)
        return 0;
    const long value = std::strtol(text->Value(), nullptr, 10);
    return static_cast<int>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

} // namespace ContentNumber
