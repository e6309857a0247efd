/*
 * Turns a Redland result set into a vector of rows when they are first needed. length() is the
 * gate: it takes the SPARQL results XML from ResultsXml, parses it with Xerces and appends a
 * Result for each result element. Indexing, Add and RemoveAt call it first so that they work on
 * the loaded rows. The XML is kept because Redland's results run forward only, and Serialize uses
 * the same copy.
 */
#include "Voxtal/RDFResults.h"

#include "RDFNative.h"
#include "Voxtal/ByteBuffer.h"
#include "Voxtal/Globals.h"
#include "Voxtal/Namespaces.h"
#include "Voxtal/XmlSchema.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMElement.hpp>
#include <xercesc/dom/DOMNodeList.hpp>

namespace Voxtal {

namespace {

using xercesc::DOMElement;

// Skips the whitespace text and comments that may stand between elements; a null node has no
// elements.
DOMElement* FirstElement(xercesc::DOMNode* node)
{
    for (xercesc::DOMNode* child = node ? node->getFirstChild() : nullptr; child;
         child = child->getNextSibling())
        if (child->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            return static_cast<DOMElement*>(child);
    return nullptr;
}

DOMElement* NextElement(xercesc::DOMNode* node)
{
    for (xercesc::DOMNode* next = node->getNextSibling(); next; next = next->getNextSibling())
        if (next->getNodeType() == xercesc::DOMNode::ELEMENT_NODE)
            return static_cast<DOMElement*>(next);
    return nullptr;
}

// Matches by namespace and local name, so the prefix used in the document does not matter.
bool Is(const DOMElement* element, const char16_t* localName)
{
    const XMLCh* ns = element->getNamespaceURI();
    const XMLCh* local = element->getLocalName();
    return ns && local && std::u16string_view(ns) == Namespaces::Uri::Sparql
        && std::u16string_view(local) == localName;
}

} // namespace

// One empty row for every out-of-range position.
static RDF::Result bogus;

RDF::Results::Results(librdf_query_results_s* results)
    : m_results(results)
{
}

// The results go before the graph reference, because they may still refer to the graph's model.
RDF::Results::~Results()
{
    clear();
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (m_results)
        librdf_free_query_results(m_results);
    m_results = nullptr;
    m_graph.reset();
}

const std::string* RDF::Results::ResultsXml()
{
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (m_haveXml)
        return &m_xml;
    // Set before the work, so a result that is neither bindings nor boolean, or fails to
    // serialize, is not tried again and leaves the text empty.
    m_haveXml = true;
    if (!m_results || !world
        || !(librdf_query_results_is_bindings(m_results) || librdf_query_results_is_boolean(m_results)))
        return &m_xml;
    const std::string ns = RdfNative::Utf8(Namespaces::Uri::Sparql);
    // Redland selects the output format by URI, and the SPARQL results namespace names its XML
    // form.
    librdf_uri* format = librdf_new_uri(world, reinterpret_cast<const unsigned char*>(ns.c_str()));
    size_t length = 0;
    unsigned char* text = format
        ? librdf_query_results_to_counted_string2(m_results, nullptr, nullptr, format, nullptr, &length)
        : nullptr;
    if (text) {
        m_xml.assign(reinterpret_cast<const char*>(text), length);
        // Redland allocated this text, so Redland's own function must free it.
        librdf_free_memory(text);
    }
    if (format)
        librdf_free_uri(format);
    return &m_xml;
}

int RDF::Results::length()
{
    if (m_read)
        return static_cast<int>(size());
    // Set at the start: after a failure the list stays as it is, and later calls return its size
    // without parsing again.
    m_read = true;
    const Globals globals;
    const std::string* xml = ResultsXml();
    if (xml->empty())
        return static_cast<int>(size());
    const ByteBuffer bytes(
        reinterpret_cast<const unsigned char*>(xml->data()), 0, static_cast<int>(xml->size()));
    const XmlSchema::Doc doc = XmlSchema::NewDoc(bytes);
    xercesc::DOMElement* root = doc ? XmlSchema::DocumentElement(doc) : nullptr;
    if (!root)
        return static_cast<int>(size());
    // A boolean answer has no result elements, so it gives no rows; its XML is still available
    // through Serialize.
    xercesc::DOMNodeList* rows = root->getElementsByTagNameNS(Namespaces::Uri::Sparql, u"result");
    for (XMLSize_t i = 0; rows && i < rows->getLength(); ++i) {
        Result row;
        // A variable without a value has no binding element and is therefore missing from the row,
        // not present with an empty node.
        for (DOMElement* binding = FirstElement(rows->item(i)); binding; binding = NextElement(binding)) {
            if (!Is(binding, u"binding"))
                continue;
            DOMElement* value = FirstElement(binding);
            if (!value)
                continue;
            const std::u16string_view kind = value->getLocalName() ? value->getLocalName() : u"";
            const Node::Types::Enumeration type = kind == u"uri" ? Node::Types::Uri
                : kind == u"bnode"                               ? Node::Types::Blank
                                                                 : Node::Types::Literal;
            const XMLCh* content = value->getTextContent();
            row[binding->getAttribute(u"name")].reset(new Node(content ? content : u"", type));
        }
        push_back(row);
    }
    return static_cast<int>(size());
}

// Out-of-range positions share one row, cleared on each such access, so anything written to it is
// lost at the next one.
RDF::Result& RDF::Results::operator[](int index)
{
    if (index < 0 || index >= length()) {
        bogus.Clear();
        return bogus;
    }
    return at(static_cast<size_t>(index));
}

// Loading first puts the query's own rows ahead of the new one: with three rows read, the new row
// gets position 3.
int RDF::Results::Add(Result& row)
{
    const int position = length();
    push_back(row);
    return position;
}

void RDF::Results::RemoveAt(int index)
{
    if (index >= 0 && index < length())
        erase(begin() + index);
}

// Marking the rows as read keeps a later length() from bringing the query's rows back.
void RDF::Results::Clear()
{
    m_read = true;
    clear();
}

// Works from the Redland results, not from the vector, so rows added or removed here do not show
// in the output.
StringBuffer RDF::Results::Serialize(Graph::SerializationFormats::Enumeration format)
{
    if (format != Graph::SerializationFormats::RdfXml)
        return StringBuffer(u"");
    const Globals globals;
    boost::recursive_mutex::scoped_lock lock(worldMutex);
    if (!m_results)
        return StringBuffer(u"");
    // CONSTRUCT and DESCRIBE give statements instead of rows; they are gathered in a temporary
    // graph, which writes the RDF/XML.
    if (librdf_query_results_is_graph(m_results)) {
        Graph copy;
        if (librdf_stream* stream = librdf_query_results_as_stream(m_results)) {
            librdf_model_add_statements(copy, stream);
            librdf_free_stream(stream);
        }
        return copy.Serialize(Graph::SerializationFormats::RdfXml, Namespaces::Defaults);
    }
    // This takes worldMutex a second time on the same thread, which works because the mutex is
    // recursive.
    const std::string* xml = ResultsXml();
    return UTF8to16(xml->data(), 0, static_cast<int>(xml->size()));
}

} // namespace Voxtal
