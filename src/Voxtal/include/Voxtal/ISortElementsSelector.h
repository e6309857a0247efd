#pragma once

// Gives the element sort the key text of one element.

#include "Voxtal/StringBuffer.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class ISortElementsSelector {
public:
    virtual StringBuffer Select(xercesc::DOMElement* element) const = 0;
    virtual ~ISortElementsSelector() = default;
};

} // namespace Voxtal
