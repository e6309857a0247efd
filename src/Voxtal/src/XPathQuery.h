#pragma once

// The compiled form of the XPath subset XPathExpression understands, and its
// evaluation over the Xerces DOM. Names and variables are bound when the
// query is compiled; a variable's value is only ever compared, never parsed.

#include <memory>
#include <string>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XPathVariables;

class XPathQuery {
public:
    // What compiling refuses: a message that names the offset into the text.
    struct Error {
        std::u16string message;
    };

    // Throws Error. context serves the prefixes the table does not bind.
    XPathQuery(std::u16string_view text, const XPathVariables& variables, const XPathVariables& namespaces,
        xercesc::DOMNode* context);
    ~XPathQuery();

    // context must belong to a document tree.
    std::vector<xercesc::DOMNode*> Select(xercesc::DOMNode* context) const;

    struct Path;

private:
    std::unique_ptr<Path> m_path;
};

} // namespace Voxtal
