/*
 * Runs an XPath expression once, on construction, and keeps the matching nodes or an error text.
 * The constructors go through Initialize, which checks the context node, runs the query and turns
 * its error into code and message. Callers read the outcome through public pointers into the
 * object's own private fields, which is why copying is written by hand.
 */
#include "Voxtal/XPathExpression.h"

#include "Voxtal/Formatting.h"
#include "Voxtal/XmlSchema.h"
#include "XPathQuery.h"

#include <xercesc/dom/DOM.hpp>

using namespace xercesc;

namespace Voxtal {

XPathExpression::XPathExpression(DOMNode* context, const char16_t* expression,
    const XPathVariables& variables, const XPathVariables& namespaces)
    : Succeeded(&m_succeeded)
    , Expression(&m_expression)
    , ErrorCode(&m_errorCode)
    , ErrorMessage(&m_errorMessage)
    , Count(&m_count)
{
    Initialize(context, expression, variables, namespaces);
    // Counted after Initialize, which leaves the list empty on failure, so Count is then 0.
    m_count = static_cast<int>(m_nodes.size());
}

// Relative paths start at the root element, not at the document: "item" looks for its children.
XPathExpression::XPathExpression(const boost::shared_ptr<XmlDocument>& document, const char16_t* expression,
    const XPathVariables& variables, const XPathVariables& namespaces)
    : XPathExpression(XmlSchema::DocumentElement(document), expression, variables, namespaces)
{
}

// A generated copy would take over the public pointers and leave them aimed at the other object's
// fields. The node list is copied, but both objects refer to the same DOM nodes.
XPathExpression::XPathExpression(const XPathExpression& other)
    : m_succeeded(other.m_succeeded)
    , m_count(other.m_count)
    , m_expression(other.m_expression)
    , m_errorCode(other.m_errorCode)
    , m_errorMessage(other.m_errorMessage)
    , m_nodes(other.m_nodes)
    , Succeeded(&m_succeeded)
    , Expression(&m_expression)
    , ErrorCode(&m_errorCode)
    , ErrorMessage(&m_errorMessage)
    , Count(&m_count)
{
}

// The public pointers are not assigned: they already point at this object's fields.
XPathExpression& XPathExpression::operator=(const XPathExpression& other)
{
    m_succeeded = other.m_succeeded;
    m_expression = other.m_expression;
    m_errorCode = other.m_errorCode;
    m_errorMessage = other.m_errorMessage;
    m_nodes = other.m_nodes;
    m_count = static_cast<int>(m_nodes.size());
    return *this;
}

XPathExpression::~XPathExpression() = default;

DOMNode* XPathExpression::operator[](int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    return m_nodes[index];
}

// Gives the first match, or null when there is none.
XPathExpression::operator DOMElement*() const
{
    return m_nodes.empty() ? nullptr : XmlSchema::NodeAsElement(m_nodes.front());
}

void XPathExpression::Initialize(DOMNode* context, const char16_t* expression,
    const XPathVariables& variables, const XPathVariables& namespaces)
{
    m_succeeded = false;
    m_expression = StringBuffer(expression);
    m_errorCode = StringBuffer();
    m_errorMessage = StringBuffer();
    m_nodes.clear();

    // A node that is not (or no longer) in its document's tree has no root
    // for "/" to stand for.
    DOMNode* top = context;
    // For an element taken out of the tree, the climb ends at an element and not at a document. An
    // attribute as context is refused as well, since DOM gives it no parent.
    while (top && top->getParentNode())
        top = top->getParentNode();
    if (!top || top->getNodeType() != DOMNode::DOCUMENT_NODE) {
        m_errorCode = StringBuffer(u"##unknown error##");
        m_errorMessage = StringBuffer(u"Context node provided is null or not owned by a document.");
        return;
    }

    // The view refers to m_expression's buffer, which must stay unchanged while the query is in
    // use.
    const std::u16string_view text(m_expression.getBuffer(), static_cast<size_t>(m_expression.length()));
    try {
        const XPathQuery query(text, variables, namespaces, context);
        m_nodes = query.Select(context);
    } catch (const XPathQuery::Error& error) {
        m_errorCode = FormatInteger(DOMXPathException::INVALID_EXPRESSION_ERR, FormattingStyles::Standard)
            + StringBuffer(u" (DOMXPathException)");
        m_errorMessage = StringBuffer(error.message.c_str(), static_cast<int>(error.message.size()));
        return;
    }
    // Set last, so success means the query ran to its end. An expression that matches nothing
    // succeeds with Count 0.
    m_succeeded = true;
}

} // namespace Voxtal
