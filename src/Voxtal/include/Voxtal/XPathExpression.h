#pragma once

// One XPath query, run once at construction against a node or a document,
// keeping the nodes it selected (in document order, no duplicates) or the
// error it met. The nodes belong to their document: an expression must not
// outlive it.
//
// Only the paths the response system writes are understood: absolute and
// relative location paths, "//", ".", "..", element names with or without a
// prefix, "*", and predicates holding `@name = $var`, `@name = 'literal'`
// (either order) or a relative path that must select something. Anything
// else is an error, never a guess.
//
// Variables are read as values, never pasted into the text, so no value can
// change what the query asks.

#include "Voxtal/StringBuffer.h"
#include "Voxtal/XPathVariables.h"

#include <boost/shared_ptr.hpp>
#include <vector>
#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlDocument;

class XPathExpression {
public:
    // Prefixes resolve through namespaces first, then the context node's
    // in-scope declarations.
    XPathExpression(xercesc::DOMNode* context, const char16_t* expression, const XPathVariables& variables,
        const XPathVariables& namespaces);
    // The document element is the context.
    XPathExpression(const boost::shared_ptr<XmlDocument>& document, const char16_t* expression,
        const XPathVariables& variables, const XPathVariables& namespaces);
    XPathExpression(const XPathExpression& other);
    XPathExpression& operator=(const XPathExpression& other);
    ~XPathExpression();

    // Null outside 0..count-1.
    xercesc::DOMNode* operator[](int index) const;
    // The first node as an element (a document gives its root), or null.
    operator xercesc::DOMElement*() const;

private:
    void Initialize(xercesc::DOMNode* context, const char16_t* expression, const XPathVariables& variables,
        const XPathVariables& namespaces);

    bool m_succeeded = false;
    int m_count = 0;
    StringBuffer m_expression;
    StringBuffer m_errorCode;
    StringBuffer m_errorMessage;
    std::vector<xercesc::DOMNode*> m_nodes;

public:
    const bool* const Succeeded;
    // The text as given, variables unreplaced.
    const StringBuffer* const Expression;
    const StringBuffer* const ErrorCode;
    const StringBuffer* const ErrorMessage;
    const int* const Count;
};

} // namespace Voxtal
