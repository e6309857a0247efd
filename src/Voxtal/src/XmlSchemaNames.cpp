// Creating, finding and testing elements and attributes by qualified name.

#include "Voxtal/Namespaces.h"
#include "Voxtal/QName.h"
#include "Voxtal/StringList.h"
#include "Voxtal/TextUtilities.h"
#include "Voxtal/XPathExpression.h"
#include "Voxtal/XPathVariables.h"
#include "Voxtal/XmlSchema.h"
#include "XmlText.h"

#include <xercesc/dom/DOM.hpp>

using namespace xercesc;

namespace Voxtal {

namespace {

bool IsDocumentNode(DOMNode* node)
{
    return node && node->getNodeType() == DOMNode::DOCUMENT_NODE;
}

// Uses the root when there is one, so elements created through a Doc go under it. In an empty
// document the document node takes its place, and the first element created becomes the root.
DOMNode* StartNode(const XmlSchema::Doc& doc)
{
    if (DOMElement* root = XmlSchema::DocumentElement(doc))
        return root;
    return XmlSchema::DocumentNode(doc);
}

StringBuffer Joined(const char16_t* prefix, const char16_t* local)
{
    StringBuffer name(prefix);
    name.append(u':');
    name.append(StringBuffer(local));
    return name;
}

// Builds the element but does not attach it; the callers decide where it goes. With a URI given,
// the work is to pick a prefix for it. Without one, the URI is worked out from the prefix in the
// name.
DOMElement* NewElement(DOMNode* node, const char16_t* name, const char16_t* namespaceUri)
{
    DOMDocument* document = XmlSchema::OwnerDocument(node);
    if (!node || IsEmptyString(name) || !document)
        return nullptr;
    const QName qname(name, static_cast<const char16_t*>(nullptr));
    if (!IsEmptyString(namespaceUri)) {
        // A prefix given by the caller is kept. A document node has no element above it whose
        // declarations could supply a prefix, so there the name is also used as it stands.
        if (!qname.Prefix.isEmpty() || IsDocumentNode(node))
            return document->createElementNS(namespaceUri, name);
        // Reuses a prefix already in scope: under a node that declares xmlns:a="urn:x", the name
        // "item" with the URI "urn:x" becomes "a:item". If that URI is also the default namespace,
        // the plain name already falls into it and stays unprefixed.
        const XMLCh* prefix = node->lookupPrefix(namespaceUri);
        if (!IsEmptyString(prefix) && !node->isDefaultNamespace(namespaceUri))
            return document->createElementNS(namespaceUri, Joined(prefix, name));
        return document->createElementNS(namespaceUri, name);
    }
    // A plain name without a URI gives an element in no namespace, even below a parent that has a
    // default namespace.
    if (qname.Prefix.isEmpty())
        return document->createElementNS(nullptr, name);
    const char16_t* prefix = qname.Prefix;
    StringBuffer uri;
    // The default table only speaks for a document that has nothing yet.
    if (IsDocumentNode(node) && Namespaces::Defaults.Contains(prefix))
        uri = Namespaces::Defaults[prefix];
    else if (!IsDocumentNode(node) || document->getDocumentElement())
        uri = node->lookupNamespaceURI(prefix); // Xerces crashes on a document without a root
    // Without a URI the DOM raises its namespace error, as it should.
    return document->createElementNS(uri.isEmpty() ? nullptr : static_cast<const char16_t*>(uri), name);
}

} // namespace

DOMElement* XmlSchema::CreateElement(
    DOMNode* node, const char16_t* name, const char16_t* namespaceUri, bool append)
{
    // With append false the element belongs to the document but has no parent yet; the caller has
    // to insert it.
    DOMElement* element = NewElement(node, name, namespaceUri);
    if (element && append)
        node->appendChild(element);
    return element;
}

DOMElement* XmlSchema::CreateElement(
    const Doc& doc, const char16_t* name, const char16_t* namespaceUri, bool append)
{
    return CreateElement(StartNode(doc), name, namespaceUri, append);
}

DOMElement* XmlSchema::CreateElement(
    DOMNode* node, const char16_t* name, const XPathVariables& bindings, bool append)
{
    if (!node || IsEmptyString(name))
        return nullptr;
    // The bindings are asked first for the namespace. If they leave the URI empty, the overload
    // called next still looks up the prefix at the node itself.
    const QName qname(name, bindings);
    return CreateElement(node, qname.QualifiedName, qname.NamespaceUri, append);
}

DOMElement* XmlSchema::CreateElement(
    const Doc& doc, const char16_t* name, const XPathVariables& bindings, bool append)
{
    return CreateElement(StartNode(doc), name, bindings, append);
}

DOMElement* XmlSchema::InsertNewElement(
    DOMNode* node, const char16_t* name, const char16_t* namespaceUri, DOMNode* before)
{
    DOMElement* element = NewElement(node, name, namespaceUri);
    // A null before adds the element as the last child. Any other value must be a child of node,
    // or the DOM throws.
    if (element)
        node->insertBefore(element, before);
    return element;
}

DOMElement* XmlSchema::InsertNewElement(
    DOMNode* node, const char16_t* name, const XPathVariables& bindings, DOMNode* before)
{
    if (!node || IsEmptyString(name))
        return nullptr;
    const QName qname(name, bindings);
    return InsertNewElement(node, qname.QualifiedName, qname.NamespaceUri, before);
}

// A null or empty URI puts the attribute in no namespace; unlike NewElement, nothing is looked up
// for a prefix in the name. With a URI, a plain name may need a prefix, because a default
// namespace declaration does not apply to attributes.
DOMAttr* XmlSchema::SetAttribute(
    DOMElement* element, const char16_t* name, const char16_t* namespaceUri, const char16_t* value)
{
    DOMDocument* document = OwnerDocument(element);
    if (!element || IsEmptyString(name) || !document)
        return nullptr;
    DOMAttr* attribute = nullptr;
    if (IsEmptyString(namespaceUri)) {
        attribute = document->createAttributeNS(nullptr, name);
    } else if (QName(name, static_cast<const char16_t*>(nullptr)).Prefix.length() > 0
        || element->isDefaultNamespace(namespaceUri)) {
        attribute = document->createAttributeNS(namespaceUri, name);
    } else {
        // Prefixes are tried in order: one in scope at the element, one from the default table,
        // one used by the same attribute already present, and last a new one. The third step
        // matters because a made-up prefix is not declared on the element here, so lookupPrefix
        // need not find it on the next call.
        StringBuffer prefix = element->lookupPrefix(namespaceUri);
        if (prefix.isEmpty())
            prefix = Namespaces::Defaults.GetKey(namespaceUri);
        // Setting the same name again must replace, not add a second
        // attribute of the same name under another made-up prefix.
        if (prefix.isEmpty()) {
            if (DOMAttr* existing = element->getAttributeNodeNS(namespaceUri, name))
                prefix = existing->getPrefix();
        }
        // A made-up prefix starts with a letter: NewId may begin with a digit.
        if (prefix.isEmpty())
            prefix = NewId(u"ns");
        attribute = document->createAttributeNS(namespaceUri, Joined(prefix, name));
    }
    // The value becomes a text child of the attribute, and a null value becomes empty text.
    attribute->appendChild(document->createTextNode(XmlCarriable(value)));
    // The DOM replaces by whole qualified name, prefix included. It returns the attribute that was
    // replaced, or null if there was none, so a null result does not mean that setting failed.
    return element->setAttributeNode(attribute);
}

DOMAttr* XmlSchema::SetAttribute(
    DOMElement* element, const char16_t* name, const char16_t* value, const XPathVariables& bindings)
{
    if (!element || IsEmptyString(name))
        return nullptr;
    const QName qname(name, bindings);
    return SetAttribute(element, qname.QualifiedName, qname.NamespaceUri, value);
}

void XmlSchema::SetAttribute(
    const XmlElementList& list, const char16_t* name, const char16_t* namespaceUri, const char16_t* value)
{
    // Null entries in the list are passed over, since the overload for one element returns early
    // on them.
    for (int i = 0; i < *list.Count; ++i)
        SetAttribute(list[i], name, namespaceUri, value);
}

// Looks at direct children only and returns the first match in document order. With a URI, local
// name and namespace decide and prefixes are ignored: "a:item" also finds "b:item" if both are in
// that namespace. Without a URI the full node name must match, prefix included, whatever its
// namespace.
DOMElement* XmlSchema::FindElement(DOMNode* node, const char16_t* name, const char16_t* namespaceUri)
{
    if (!node || IsEmptyString(name))
        return nullptr;
    const QName qname(name, static_cast<const char16_t*>(nullptr));
    const bool byUri = !IsEmptyString(namespaceUri);
    for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling()) {
        if (child->getNodeType() != DOMNode::ELEMENT_NODE)
            continue;
        // The local name is null for elements made by the DOM's createElement without a namespace,
        // so the node name stands in for it.
        const bool match = byUri
            ? CompareStringLiterals(child->getLocalName() ? child->getLocalName() : child->getNodeName(),
                  qname.LocalName, false)
                && CompareStringLiterals(child->getNamespaceURI(), namespaceUri, false)
            : CompareStringLiterals(child->getNodeName(), name, false);
        if (match)
            return static_cast<DOMElement*>(child);
    }
    return nullptr;
}

DOMElement* XmlSchema::FindElement(const Doc& doc, const char16_t* name, const char16_t* namespaceUri)
{
    // Starts at the document node, whose only element child is the root, so nothing but the root
    // can match.
    return FindElement(DocumentNode(doc), name, namespaceUri);
}

DOMElement* XmlSchema::GetElement(DOMNode* node, const char16_t* name, const char16_t* namespaceUri)
{
    if (DOMElement* found = FindElement(node, name, namespaceUri))
        return found;
    return CreateElement(node, name, namespaceUri, true);
}

DOMElement* XmlSchema::GetElement(const Doc& doc, const char16_t* name, const char16_t* namespaceUri)
{
    // In an empty document this creates the root. Once there is a root, the search covers the
    // root's children and a missing element is added there, unlike FindElement for a Doc, which
    // tests the root itself.
    return GetElement(StartNode(doc), name, namespaceUri);
}

namespace {

// The node a path starts from, with the steps after a leading "/".
DOMNode* PathStart(DOMNode* node, const char16_t* path, StringList& steps)
{
    if (!node || IsEmptyString(path))
        return nullptr;
    if (path[0] == u'/') {
        ++path;
        // The owner document of a document node is null, so a node that is already the document
        // must be left as it is.
        if (!IsDocumentNode(node))
            node = node->getOwnerDocument();
    }
    if (node)
        Tokenize(path, steps, u"/");
    return node;
}

} // namespace

// Walks from steps[index] on. A loop, not a call per step: a path from
// outside may hold any number of steps.
DOMElement* XmlSchema::GetFindElementCore(
    DOMNode* node, const StringList& steps, int index, const XPathVariables& bindings, bool create)
{
    for (; node && index < *steps.Count; ++index) {
        const char16_t* step = steps[index];
        if (CompareStringLiterals(step, u".", false))
            continue;
        if (CompareStringLiterals(step, u"..", false)) {
            // At the document ".." stays in place. For a detached element the parent is null,
            // which ends the walk without a result.
            if (!IsDocumentNode(node))
                node = node->getParentNode();
            continue;
        }
        // An empty step gives no result, also when creating; elements made for earlier steps
        // remain in the tree.
        if (IsEmptyString(step))
            return nullptr;
        const QName qname(step, bindings);
        // A step without a URI matches only elements in no namespace: "item" passes over a child
        // item in "urn:x". Binding the empty prefix lifts this filter and leaves the decision to
        // the QName comparison.
        const bool anyNamespace = !qname.NamespaceUri.isEmpty() || bindings.Contains(u"");
        DOMNode* next = nullptr;
        for (DOMNode* child = node->getFirstChild(); child && !next; child = child->getNextSibling()) {
            if (child->getNodeType() != DOMNode::ELEMENT_NODE)
                continue;
            if (!anyNamespace && !IsEmptyString(child->getNamespaceURI()))
                continue;
            if (qname == child)
                next = child;
        }
        // Creates the missing step with the same bindings that were used to search for it. For
        // "a/b/c" where only a exists, b is added to a; the new b has no children, so c is then
        // created in it. Without create, the null ends the loop.
        if (!next && create)
            next = CreateElement(node, step, bindings, true);
        node = next;
    }
    if (!node)
        return nullptr;
    // A path may end at the document, as "/a/.." does, and that is not an element, so the result
    // is null.
    return node->getNodeType() == DOMNode::ELEMENT_NODE ? static_cast<DOMElement*>(node) : nullptr;
}

DOMElement* XmlSchema::FindElement(DOMNode* node, const char16_t* path, const XPathVariables& bindings)
{
    StringList steps;
    DOMNode* start = PathStart(node, path, steps);
    return GetFindElementCore(start, steps, 0, bindings, false);
}

DOMElement* XmlSchema::FindElement(const Doc& doc, const char16_t* path, const XPathVariables& bindings)
{
    return FindElement(StartNode(doc), path, bindings);
}

DOMElement* XmlSchema::GetElement(DOMNode* node, const char16_t* path, const XPathVariables& bindings)
{
    StringList steps;
    DOMNode* start = PathStart(node, path, steps);
    return GetFindElementCore(start, steps, 0, bindings, true);
}

DOMElement* XmlSchema::GetElement(const Doc& doc, const char16_t* path, const XPathVariables& bindings)
{
    return GetElement(StartNode(doc), path, bindings);
}

bool XmlSchema::HasAttribute(DOMElement* element, const char16_t* name, const XPathVariables& bindings)
{
    if (!element || IsEmptyString(name))
        return false;
    const QName qname(name, bindings);
    return HasAttribute(element, qname.QualifiedName, qname.NamespaceUri);
}

DOMAttr* XmlSchema::GetAttributeNode(
    DOMElement* element, const char16_t* name, const XPathVariables& bindings)
{
    if (!element || IsEmptyString(name))
        return nullptr;
    const QName qname(name, bindings);
    return GetAttributeNode(element, qname.QualifiedName, qname.NamespaceUri);
}

const char16_t* XmlSchema::GetAttribute(
    DOMElement* element, const char16_t* name, const XPathVariables& bindings, const char16_t* defaultText)
{
    return GetTextContent(GetAttributeNode(element, name, bindings), defaultText);
}

XmlElementList XmlSchema::GetElementsByTagName(
    DOMElement* element, const char16_t* name, const XPathVariables& bindings)
{
    if (!element || IsEmptyString(name))
        return XmlElementList();
    const QName qname(name, bindings);
    return GetElementsByTagName(element, qname.QualifiedName, qname.NamespaceUri);
}

DOMElement* XmlSchema::GetElementById(DOMNode* node, const char16_t* id)
{
    DOMDocument* document = OwnerDocument(node);
    if (!document || IsEmptyString(id))
        return nullptr;
    // The DOM finds only attributes known to be of type ID, for instance through a DTD. The query
    // below catches an xml:id that was never declared as one.
    if (DOMElement* found = document->getElementById(id))
        return found;
    // The id is a variable, never part of the query text.
    const XPathExpression query(node, u"//*[@xml:id = $id]", XPathVariables(u"id", id), Namespaces::Defaults);
    return query;
}

DOMElement* XmlSchema::GetElementById(const Doc& doc, const char16_t* id)
{
    return GetElementById(DocumentNode(doc), id);
}

} // namespace Voxtal
