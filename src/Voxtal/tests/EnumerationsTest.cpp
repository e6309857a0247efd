/*
 * Checks the enumeration helpers against fixed expectations: the text for each value, reason
 * phrases and success flags for status codes, default ports and schemes, and the node kind given
 * to Xerces DOM nodes. The tests are mostly tables of input and expected result, run in one loop
 * that tags failures with the row. Numbers with no enumerator are cast to the enumeration type, so
 * the fallback results are fixed as firmly as the named ones. Only the node test needs set-up: it
 * parses a small document to obtain real nodes.
 */
#include "Voxtal/Enumerations.h"

#include "Voxtal/Globals.h"

#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

using namespace Voxtal;

namespace {

// Copies the characters up to the first null, so that EXPECT_EQ compares contents rather than
// pointers. The conversion has to give a terminated, non-null pointer even for empty text, which
// the scheme rows for 2 and -1 rely on.
std::u16string Text(const StringBuffer& text)
{
    return std::u16string(static_cast<const char16_t*>(text));
}

} // namespace

TEST(EnumerationsTest, ToStringOfEveryValue)
{
    // The std::function lets helpers of different enumeration types share one table. Keeping the
    // value as a plain int leaves room for rows such as 5 or -1 that no enumerator names; each
    // lambda casts it back just before the call.
    struct Case {
        std::function<StringBuffer(int)> toString;
        int value;
        std::u16string expected;
    };
    const auto methods = [](int v) { return Methods::ToString(static_cast<Methods::Enumeration>(v)); };
    const auto ready = [](int v) { return ReadyStates::ToString(static_cast<ReadyStates::Enumeration>(v)); };
    const auto client
        = [](int v) { return ClientStates::ToString(static_cast<ClientStates::Enumeration>(v)); };
    const auto server
        = [](int v) { return ServerStates::ToString(static_cast<ServerStates::Enumeration>(v)); };
    const auto socket
        = [](int v) { return SocketExceptions::ToString(static_cast<SocketExceptions::Enumeration>(v)); };
    const auto node = [](int v) { return XmlNodeType::ToString(static_cast<XmlNodeType::Enumeration>(v)); };
    const auto scheme = [](int v) { return Schemes::SchemeName(static_cast<Schemes::Enumeration>(v)); };
    // The fallback differs by enumeration: most give "##invalid value##", socket exceptions give
    // "##unknown exception##", and schemes give empty text. For sockets the named Default has that
    // same text, so 7 and Default cannot be told apart by their string.
    const Case cases[] = {
        { methods, Methods::GET, u"GET" },
        { methods, Methods::POST, u"POST" },
        { methods, Methods::PUT, u"PUT" },
        { methods, Methods::DELETE, u"DELETE" },
        { methods, Methods::OPTIONS, u"OPTIONS" },
        { methods, 5, u"##invalid value##" },
        { methods, -1, u"##invalid value##" },
        { ready, ReadyStates::Uninitialized, u"Uninitialized" },
        { ready, ReadyStates::Open, u"Open" },
        { ready, ReadyStates::Sent, u"Sent" },
        { ready, ReadyStates::Receiving, u"Receiving" },
        { ready, ReadyStates::Loaded, u"Loaded" },
        { ready, -1, u"##invalid value##" },
        { ready, 5, u"##invalid value##" },
        { client, ClientStates::Disconnected, u"Disconnected" },
        { client, ClientStates::Connecting, u"Connecting" },
        { client, ClientStates::Connected, u"Connected" },
        { client, ClientStates::Disconnecting, u"Disconnecting" },
        { client, 4, u"##invalid value##" },
        { server, ServerStates::Stopped, u"Stopped" },
        { server, ServerStates::Starting, u"Starting" },
        { server, ServerStates::Started, u"Started" },
        { server, ServerStates::Stopping, u"Stopping" },
        { server, -2, u"##invalid value##" },
        { socket, SocketExceptions::None, u"None" },
        { socket, SocketExceptions::NoMoreData, u"No more data" },
        { socket, SocketExceptions::HostNotFound, u"Host not found" },
        { socket, SocketExceptions::PortOccupied, u"Port occupied" },
        { socket, SocketExceptions::ConnectionRefused, u"Connection refused" },
        { socket, SocketExceptions::DataRefused, u"Data refused" },
        { socket, SocketExceptions::ProtocolViolation, u"HTTP Protocol violation" },
        { socket, SocketExceptions::Default, u"##unknown exception##" },
        { socket, 7, u"##unknown exception##" },
        { node, XmlNodeType::None, u"None" },
        { node, XmlNodeType::Element, u"Element" },
        { node, XmlNodeType::Text, u"Text" },
        { node, XmlNodeType::Attribute, u"Attribute" },
        { node, XmlNodeType::Document, u"Document" },
        { node, 5, u"##invalid value##" },
        { scheme, Schemes::http, u"http://" },
        { scheme, Schemes::https, u"https://" },
        { scheme, 2, u"" },
        { scheme, -1, u"" },
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to char loses nothing because the expected texts are all ASCII.
        // The number is appended since rows share a text: the two invalid methods trace as
        // "##invalid value## 5" and "##invalid value## -1".
        SCOPED_TRACE(std::string(c.expected.begin(), c.expected.end()) + " " + std::to_string(c.value));
        EXPECT_EQ(Text(c.toString(c.value)), c.expected);
    }
}

TEST(EnumerationsTest, ReasonPhrasesAndSuccess)
{
    // Phrase and success are separate columns because neither follows from the other: 299 has no
    // phrase of its own yet counts as success, while Not Modified has one and does not.
    struct Case {
        int code;
        std::u16string phrase;
        bool success;
    };
    // Shared by the codes without their own phrase. Continue is among them although it is a named
    // value, so a name alone does not promise a specific phrase.
    const std::u16string unspecified = u"Unspecified Server Error";
    const Case cases[] = {
        { StatusCodes::Continue, unspecified, false },
        { StatusCodes::SwitchingProtocols, u"Switching Protocols", false },
        { StatusCodes::OK, u"OK", true },
        { StatusCodes::Created, u"Created", true },
        { StatusCodes::Accepted, u"Accepted", true },
        { StatusCodes::NonAuthoritativeInformation, u"Non-Authoritative Information", true },
        { StatusCodes::NoContent, u"No Content", true },
        { StatusCodes::ResetContent, u"Reset Content", true },
        { StatusCodes::PartialContent, u"Partial Content", true },
        { StatusCodes::MultipleChoices, u"Multiple Choices", false },
        { StatusCodes::MovedPermanently, u"Moved Permanently", false },
        { StatusCodes::MovedTemporarily, u"Moved Temporarily", false },
        { StatusCodes::SeeOther, u"See Other", false },
        { StatusCodes::NotModified, u"Not Modified", false },
        { StatusCodes::UseProxy, u"Use Proxy", false },
        { StatusCodes::BadRequest, u"Bad Request", false },
        { StatusCodes::Unauthorized, u"Unauthorized", false },
        { StatusCodes::PaymentRequired, u"Payment Required", false },
        { StatusCodes::Forbidden, u"Forbidden", false },
        { StatusCodes::NotFound, u"Not Found", false },
        { StatusCodes::MethodNotAllowed, u"Method Not Allowed", false },
        { StatusCodes::NotAcceptable, u"Not Acceptable", false },
        { StatusCodes::ProxyAuthenticationRequired, u"Proxy Authentication Required", false },
        { StatusCodes::RequestTimeOut, u"Request Time-out", false },
        { StatusCodes::Conflict, u"Conflict", false },
        { StatusCodes::Gone, u"Gone", false },
        { StatusCodes::LengthRequired, u"Length Required", false },
        { StatusCodes::PreconditionFailed, u"Precondition Failed", false },
        { StatusCodes::RequestEntityTooLarge, u"Request Entity Too Large", false },
        { StatusCodes::RequestURITooLarge, u"Request-URI Too Large", false },
        { StatusCodes::UnsupportedMediaType, u"Unsupported Media Type", false },
        { StatusCodes::MisdirectedRequest, u"Misdirected Request", false },
        { StatusCodes::InternalServerError, u"Internal Server Error", false },
        { StatusCodes::NotImplemented, u"Not Implemented", false },
        { StatusCodes::BadGateway, u"Bad Gateway", false },
        { StatusCodes::ServiceUnavailable, u"Service Unavailable", false },
        { StatusCodes::GatewayTimeOut, u"Gateway Time-out", false },
        { StatusCodes::HTTPVersionNotSupported, u"HTTP Version not supported", false },
        { 199, unspecified, false },
        { 299, unspecified, true },
        { 418, unspecified, false },
        { 0, unspecified, false },
        { -200, unspecified, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Text(StatusCodes::DefaultReasonPhrase(c.code)), c.phrase);
        EXPECT_EQ(StatusCodes::Success(c.code), c.success);
    }
}

TEST(EnumerationsTest, PortsAndSchemes)
{
    EXPECT_EQ(Schemes::DefaultPort(Schemes::http), 80);
    EXPECT_EQ(Schemes::DefaultPort(Schemes::https), 443);
    // An unknown scheme gives port 0 rather than borrowing the port of http.
    EXPECT_EQ(Schemes::DefaultPort(static_cast<Schemes::Enumeration>(2)), 0);
    EXPECT_EQ(Schemes::DefaultPort(static_cast<Schemes::Enumeration>(-1)), 0);
    // Only 443 selects https. Its neighbours 442 and 444, the similar 8443 and the negated -443
    // all fall back to http, as does 0, so going from an unknown scheme to its port and back ends
    // at http.
    for (int port : { 0, 80, 442, 444, 8443, -443 })
        EXPECT_EQ(Schemes::DefaultScheme(port), Schemes::http) << port;
    EXPECT_EQ(Schemes::DefaultScheme(443), Schemes::https);
    // Code 0 also gives Default, not None, so the result cannot be used to tell that no error
    // occurred.
    for (int code : { 0, 10, 111, -1 })
        EXPECT_EQ(SocketExceptions::DefaultException(code), SocketExceptions::Default) << code;
}

// Collects one real node for each of the twelve DOM node types, keyed by type, then checks the
// kind reported for each. Most come from the parsed document; the fragment has to be created.
TEST(EnumerationsTest, NodeKindOfEveryXercesNodeType)
{
    // Xerces must be initialised before a parser is constructed, and nothing else in this test
    // does that. Being declared first, this object is also destroyed after the parser.
    Globals globals;
    // The root holds exactly one child of each kind wanted: text, CDATA section, entity reference,
    // processing instruction and comment. The internal subset supplies the entity and the
    // notation.
    const char xml[] = "<?xml version=\"1.0\"?>"
                       "<!DOCTYPE r [<!ENTITY e \"x\"><!NOTATION n SYSTEM \"n\">]>"
                       "<r a=\"1\">text<![CDATA[c]]>&e;<?pi data?><!--note--></r>";
    xercesc::XercesDOMParser parser;
    // Has to be set before parsing. With it off, &e; would leave only its text "x" in the tree,
    // and the entity reference row would find no node.
    parser.setCreateEntityReferenceNodes(true);
    // The size leaves out the terminating null, which would otherwise be an illegal character
    // after the root element.
    xercesc::MemBufInputSource source(reinterpret_cast<const XMLByte*>(xml), sizeof xml - 1, "test");
    parser.parse(source);
    ASSERT_EQ(parser.getErrorCount(), 0u);
    // The parser keeps ownership of the document, so the node pointers gathered below stay valid
    // only while the parser lives.
    xercesc::DOMDocument* document = parser.getDocument();
    ASSERT_NE(document, nullptr);
    xercesc::DOMElement* root = document->getDocumentElement();
    xercesc::DOMDocumentType* doctype = document->getDoctype();
    ASSERT_NE(doctype, nullptr);

    std::map<int, xercesc::DOMNode*> nodes;
    nodes[xercesc::DOMNode::DOCUMENT_NODE] = document;
    nodes[xercesc::DOMNode::DOCUMENT_TYPE_NODE] = doctype;
    nodes[xercesc::DOMNode::ELEMENT_NODE] = root;
    nodes[xercesc::DOMNode::ATTRIBUTE_NODE] = root->getAttributeNode(u"a");
    // Each child files itself under its own type, so their order does not matter, but a second
    // child of the same type would replace the first.
    for (xercesc::DOMNode* child = root->getFirstChild(); child; child = child->getNextSibling())
        nodes[child->getNodeType()] = child;
    // Entities and notations are not children of the root; they are reached by name through the
    // document type. A missing name gives null, which the loop below reports.
    nodes[xercesc::DOMNode::ENTITY_NODE] = doctype->getEntities()->getNamedItem(u"e");
    nodes[xercesc::DOMNode::NOTATION_NODE] = doctype->getNotations()->getNamedItem(u"n");
    // Parsing never leaves a fragment in the tree, so an empty one is made; it belongs to the
    // document.
    nodes[xercesc::DOMNode::DOCUMENT_FRAGMENT_NODE] = document->createDocumentFragment();

    struct Case {
        int type;
        XmlNodeType::Enumeration expected;
    };
    // Only element, text and document nodes have a kind of their own here. A CDATA section is not
    // counted as Text, and an attribute node gives None even though XmlNodeType has an Attribute
    // value.
    const Case cases[] = {
        { xercesc::DOMNode::ELEMENT_NODE, XmlNodeType::Element },
        { xercesc::DOMNode::ATTRIBUTE_NODE, XmlNodeType::None },
        { xercesc::DOMNode::TEXT_NODE, XmlNodeType::Text },
        { xercesc::DOMNode::CDATA_SECTION_NODE, XmlNodeType::None },
        { xercesc::DOMNode::ENTITY_REFERENCE_NODE, XmlNodeType::None },
        { xercesc::DOMNode::ENTITY_NODE, XmlNodeType::None },
        { xercesc::DOMNode::PROCESSING_INSTRUCTION_NODE, XmlNodeType::None },
        { xercesc::DOMNode::COMMENT_NODE, XmlNodeType::None },
        { xercesc::DOMNode::DOCUMENT_NODE, XmlNodeType::Document },
        { xercesc::DOMNode::DOCUMENT_TYPE_NODE, XmlNodeType::None },
        { xercesc::DOMNode::DOCUMENT_FRAGMENT_NODE, XmlNodeType::None },
        { xercesc::DOMNode::NOTATION_NODE, XmlNodeType::None },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Indexing the map inserts null for a type that was never collected, so the next assertion
        // stops the test there.
        xercesc::DOMNode* node = nodes[c.type];
        ASSERT_NE(node, nullptr);
        // Guards the entries keyed by hand above: a node filed under the wrong type would make the
        // expectation meaningless.
        ASSERT_EQ(node->getNodeType(), c.type);
        EXPECT_EQ(XmlNodeType::Of(node), c.expected);
    }
    // A null node is accepted and gives None.
    EXPECT_EQ(XmlNodeType::Of(nullptr), XmlNodeType::None);
}
