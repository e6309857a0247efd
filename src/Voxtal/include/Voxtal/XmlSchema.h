#pragma once

// The static DOM operations of the response-system library over Xerces-C:
// parsing, printing, type tests, navigation that skips non-elements, tree
// edits, text and CDATA, attributes by name and namespace URI.
//
// Null arguments are answered with null, false, an empty list or the empty
// text. Making a document never throws: a parse failure of any kind is the
// empty handle. A tree edit that the DOM refuses raises its DOMException to
// the caller. Every text put into a document has the characters XML 1.0
// cannot carry replaced by U+FFFD, so what is built can always be printed
// and read back.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/StringBuffer.h"
#include "Voxtal/XmlAttributeList.h"
#include "Voxtal/XmlDocument.h"
#include "Voxtal/XmlElementList.h"
#include "Voxtal/XmlNodeList.h"

#include <boost/shared_ptr.hpp>
#include <functional>
#include <map>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
class DOMElement;
class DOMDocument;
class DOMAttr;
class DOMCDATASection;
class DOMText;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class ISortElementsSelector;
class Message;
class StringList;
class XPathExpression;
class XPathVariables;

class XmlSchema {
public:
    XmlSchema() = delete;

    using Doc = boost::shared_ptr<XmlDocument>;

    // Documents. An empty buffer or a null text gives a new empty document
    // (no root); anything that does not parse as a whole gives the empty
    // handle. No external DTD or entity is ever loaded, and entity expansion
    // is bounded by count and by size: a document whose entities would grow
    // one entity past 1 MiB or the whole past 64 MiB of text is refused
    // before parsing, with the reason on standard error.
    static Doc NewDoc(const ByteBuffer& bytes);
    static Doc NewDoc(const char16_t* text);
    static Doc DocFromFile(const char16_t* path);
    // Pretty-printed UTF-8 with the declaration (version 1.0, standalone).
    // Empty without a root; bogus (PrintDoc) or empty (PrintDocUTF8) when the
    // serializer fails. The document keeps version 1.0 and standalone.
    static StringBuffer PrintDoc(const Doc& doc, bool declaration);
    static ByteBuffer PrintDocUTF8(const Doc& doc, bool declaration);
    // The rank of an element's attribute in print, lower first; a negative
    // rank puts it after the ranked ones. Xerces keeps attributes sorted by
    // name; printed with a rank they come in the order of a format that
    // gives one. Printing falls back to the sorted order when the printed
    // tags cannot be matched to the elements.
    using AttributeRank = std::function<int(const xercesc::DOMElement*, const xercesc::DOMAttr*)>;
    static ByteBuffer PrintDocUTF8(const Doc& doc, bool declaration, const AttributeRank& rank);
    // asDocument: a declaration and a copy of the element as root; else the
    // element alone. The element's document is not changed.
    static StringBuffer PrintElement(xercesc::DOMElement* element, bool asDocument);
    // Writes a new file beside the target and puts it in place only after a
    // complete write: false, with the old file untouched, when printing or
    // writing fails or there is no root. A path that cannot be opened for
    // writing raises xercesc::IOException.
    static bool DocToFile(const Doc& doc, const char16_t* path);
    static xercesc::DOMDocument* DocumentNode(const Doc& doc);
    static xercesc::DOMElement* DocumentElement(const Doc& doc);
    // Makes the document the content of the message's response (shared, not
    // copied); the Content-Type is left to the writer's guess unless set.
    // Nothing for a null message or document.
    static void RespondWithXml(const boost::shared_ptr<Message>& message, const Doc& doc);

    // Type tests. A document node counts as its root element.
    static xercesc::DOMElement* NodeAsElement(xercesc::DOMNode* node);
    static xercesc::DOMDocument* NodeAsDocument(xercesc::DOMNode* node);
    // Text nodes only; CDATA sections are not text here.
    static xercesc::DOMNode* NodeAsText(xercesc::DOMNode* node);
    static xercesc::DOMNode* NodeAsAttribute(xercesc::DOMNode* node);
    // A document node itself, any other node's owner.
    static xercesc::DOMDocument* OwnerDocument(xercesc::DOMNode* node);

    // Navigation.
    static xercesc::DOMNode* Parent(xercesc::DOMNode* node);
    static xercesc::DOMNode* FirstChild(xercesc::DOMNode* node);
    static xercesc::DOMNode* LastChild(xercesc::DOMNode* node);
    static xercesc::DOMNode* NextSibling(xercesc::DOMNode* node);
    static xercesc::DOMNode* PreviousSibling(xercesc::DOMNode* node);
    static bool HasChildren(xercesc::DOMNode* node);
    static xercesc::DOMElement* FirstChildElement(xercesc::DOMNode* node);
    static xercesc::DOMElement* LastChildElement(xercesc::DOMNode* node);
    static xercesc::DOMElement* NextElement(xercesc::DOMElement* element);
    static xercesc::DOMElement* PreviousElement(xercesc::DOMElement* element);
    static XmlNodeList GetAllChildNodes(xercesc::DOMNode* node);
    static XmlElementList GetAllChildElements(xercesc::DOMElement* element);

    // Tree edits. A removed node stays owned by its document.
    static void RemoveChild(xercesc::DOMNode* node);
    // Returns oldNode; a null newNode removes it.
    static xercesc::DOMNode* ReplaceChild(xercesc::DOMNode* newNode, xercesc::DOMNode* oldNode);
    // After `after` (parent defaulting to its parent); appended to parent
    // without `after`. Null when no parent can be found.
    static xercesc::DOMNode* AppendChild(
        xercesc::DOMNode* node, xercesc::DOMNode* parent, xercesc::DOMNode* after);
    // Before `before`; the first child of parent without `before`.
    static xercesc::DOMNode* InsertChild(
        xercesc::DOMNode* node, xercesc::DOMNode* parent, xercesc::DOMNode* before);
    // A deep copy appended to the root, or made the root of a document
    // without one.
    static xercesc::DOMElement* Import(const Doc& doc, xercesc::DOMElement* element);
    static xercesc::DOMElement* Import(xercesc::DOMElement* target, xercesc::DOMElement* element);
    // Each item is replaced by its copy; items that cannot be copied go.
    static void Import(xercesc::DOMElement* target, XmlElementList& list);
    static xercesc::DOMText* CreateText(xercesc::DOMElement* element, const char16_t* text);
    static void RemoveAllChildrenAndAttributes(xercesc::DOMElement* element);
    static void RenameNode(
        xercesc::DOMNode* node, const char16_t* qualifiedName, const char16_t* namespaceUri);

    // Text and CDATA. GetTextContent gives the full text content only when
    // the node has a direct text child (attributes and text nodes always
    // do); otherwise the default. Never null.
    static const char16_t* GetTextContent(xercesc::DOMNode* node, const char16_t* defaultText);
    static void SetTextContent(xercesc::DOMNode* node, const char16_t* text);
    // Each byte becomes the character of the same value; a zero byte ends the
    // data. "]]>" is kept by splitting it over two sections.
    static xercesc::DOMCDATASection* SetCDATA(
        xercesc::DOMElement* element, const unsigned char* bytes, int length);
    static xercesc::DOMCDATASection* SetCDATA(xercesc::DOMElement* element, StringBuffer text);
    // The joined CDATA children: as bytes when no character exceeds U+00FF,
    // else as UTF-8.
    static ByteBuffer GetCDATA(xercesc::DOMElement* element);

    // Attributes: with a non-empty URI by the local part of the name in that
    // namespace, else by the name as written.
    static bool HasAttribute(
        xercesc::DOMElement* element, const char16_t* name, const char16_t* namespaceUri);
    static xercesc::DOMAttr* GetAttributeNode(
        xercesc::DOMElement* element, const char16_t* name, const char16_t* namespaceUri);
    static const char16_t* GetAttribute(xercesc::DOMElement* element, const char16_t* name,
        const char16_t* namespaceUri, const char16_t* defaultText);
    static XmlAttributeList GetAttributes(xercesc::DOMNode* node);
    // Descendants in document order, the element itself excluded; "*" matches
    // every element.
    static XmlElementList GetElementsByTagName(
        xercesc::DOMElement* element, const char16_t* name, const char16_t* namespaceUri);

    // Qualified names. A bare name with a URI takes the prefix bound to it in
    // scope; a prefixed name without URI takes its URI from the default
    // table on the document node, from the declarations in scope anywhere
    // else. An unresolvable prefix raises the DOM's namespace error.
    static xercesc::DOMElement* CreateElement(
        xercesc::DOMNode* node, const char16_t* name, const char16_t* namespaceUri, bool append);
    // On a document without root an appended element becomes the root.
    static xercesc::DOMElement* CreateElement(
        const Doc& doc, const char16_t* name, const char16_t* namespaceUri, bool append);
    static xercesc::DOMElement* CreateElement(
        xercesc::DOMNode* node, const char16_t* name, const XPathVariables& bindings, bool append);
    static xercesc::DOMElement* CreateElement(
        const Doc& doc, const char16_t* name, const XPathVariables& bindings, bool append);
    // Before `before`; appended without it.
    static xercesc::DOMElement* InsertNewElement(
        xercesc::DOMNode* node, const char16_t* name, const char16_t* namespaceUri, xercesc::DOMNode* before);
    static xercesc::DOMElement* InsertNewElement(xercesc::DOMNode* node, const char16_t* name,
        const XPathVariables& bindings, xercesc::DOMNode* before);
    // Replaces an attribute of the same name and returns the old one. A bare
    // name in a URI takes the prefix in scope, else the default table's, else
    // the one an attribute of that name and URI already has, else a new one.
    static xercesc::DOMAttr* SetAttribute(xercesc::DOMElement* element, const char16_t* name,
        const char16_t* namespaceUri, const char16_t* value);
    static xercesc::DOMAttr* SetAttribute(xercesc::DOMElement* element, const char16_t* name,
        const char16_t* value, const XPathVariables& bindings);
    static void SetAttribute(const XmlElementList& list, const char16_t* name, const char16_t* namespaceUri,
        const char16_t* value);
    // The first child element: with a URI by local name and URI, else by the
    // name as written.
    static xercesc::DOMElement* FindElement(
        xercesc::DOMNode* node, const char16_t* name, const char16_t* namespaceUri);
    static xercesc::DOMElement* FindElement(
        const Doc& doc, const char16_t* name, const char16_t* namespaceUri);
    static xercesc::DOMElement* GetElement(
        xercesc::DOMNode* node, const char16_t* name, const char16_t* namespaceUri);
    static xercesc::DOMElement* GetElement(
        const Doc& doc, const char16_t* name, const char16_t* namespaceUri);
    // Slash-separated paths of qualified names, "." and "..": each step takes
    // the first matching child and never tries a later one. A leading "/"
    // starts at the document. GetElement creates the missing steps.
    static xercesc::DOMElement* FindElement(
        xercesc::DOMNode* node, const char16_t* path, const XPathVariables& bindings);
    static xercesc::DOMElement* FindElement(
        const Doc& doc, const char16_t* path, const XPathVariables& bindings);
    static xercesc::DOMElement* GetElement(
        xercesc::DOMNode* node, const char16_t* path, const XPathVariables& bindings);
    static xercesc::DOMElement* GetElement(
        const Doc& doc, const char16_t* path, const XPathVariables& bindings);
    static bool HasAttribute(
        xercesc::DOMElement* element, const char16_t* name, const XPathVariables& bindings);
    static xercesc::DOMAttr* GetAttributeNode(
        xercesc::DOMElement* element, const char16_t* name, const XPathVariables& bindings);
    static const char16_t* GetAttribute(xercesc::DOMElement* element, const char16_t* name,
        const XPathVariables& bindings, const char16_t* defaultText);
    static XmlElementList GetElementsByTagName(
        xercesc::DOMElement* element, const char16_t* name, const XPathVariables& bindings);
    // The DOM's own identifiers first, then "xml:id".
    static xercesc::DOMElement* GetElementById(xercesc::DOMNode* node, const char16_t* id);
    static xercesc::DOMElement* GetElementById(const Doc& doc, const char16_t* id);

    // Sorting and grouping. Flags as StringList::Sort's; every order but
    // descending ignoring case breaks ties by input position, and numeric
    // order puts empty keys and non-numbers after all numbers.
    static void SortElementsByTextContent(XmlElementList& list, int flags);
    static void SortElementsByAttributeValue(
        XmlElementList& list, const char16_t* name, const char16_t* namespaceUri, int flags);
    // The first descendant of that tag name whose attribute equals value
    // exactly; a missing attribute counts as the empty text.
    static xercesc::DOMElement* FindElementWithAttributeValue(xercesc::DOMElement* element,
        const char16_t* tagName, const char16_t* attributeName, const char16_t* value,
        const XPathVariables& bindings);
    using ElementMap = std::map<StringBuffer, boost::shared_ptr<XmlElementList>>;
    // Appends each element to the list of its attribute value (empty when
    // missing); the map is not cleared first.
    static void MapElementsByAttributeValue(const XPathExpression& expression, const char16_t* attributeName,
        ElementMap& map, const XPathVariables& bindings);
    static void MapElementsByAttributeValue(const XmlElementList& list, const char16_t* attributeName,
        ElementMap& map, const XPathVariables& bindings);

private:
    friend class XmlSchemaSortTest;

    static xercesc::DOMElement* GetFindElementCore(xercesc::DOMNode* node, const StringList& steps, int index,
        const XPathVariables& bindings, bool create);
    static void SortElementsCore(XmlElementList& list, const ISortElementsSelector& selector, int flags);
};

} // namespace Voxtal
