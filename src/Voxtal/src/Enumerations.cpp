/*
 * Turns enumeration values and status codes into text, and picks defaults for schemes, ports and
 * exceptions. Most names come from small tables that nameAt indexes with the enumeration value, so
 * the order of a table has to follow the values of its enumeration. Status codes go through a
 * switch instead. Values outside a table or switch get a fallback text and raise no error.
 */
#include "Voxtal/Enumerations.h"

#include <xercesc/dom/DOMNode.hpp>

namespace Voxtal {

namespace {

// Returned by the ToString functions here except the one for socket exceptions, which has its own
// text.
const char16_t kInvalidValue[] = u"##invalid value##";

// The name at the value's place in the table, or the fallback.
template <size_t N>
StringBuffer nameAt(const char16_t* const (&names)[N], int value, const char16_t* fallback)
{
    // N is deduced from the array, so a longer table widens the range by itself. With the two
    // scheme names, 0 and 1 are looked up, while -1 and 2 give the fallback.
    if (value < 0 || static_cast<size_t>(value) >= N)
        return StringBuffer(fallback);
    return StringBuffer(names[value]);
}

} // namespace

namespace Schemes {

int DefaultPort(Enumeration scheme)
{
    switch (scheme) {
    case http:
        return 80;
    case https:
        return 443;
    }
    // 0 stands for a scheme with no default port here.
    return 0;
}

// Not a full inverse of DefaultPort: every port other than 443, such as 8080 or 0, gives http.
Enumeration DefaultScheme(int port)
{
    return port == 443 ? https : http;
}

StringBuffer SchemeName(Enumeration scheme)
{
    // The names include "://", so a host can follow directly. An unknown scheme gives an empty
    // string.
    static const char16_t* const names[] = { u"http://", u"https://" };
    return nameAt(names, scheme, u"");
}

} // namespace Schemes

StringBuffer StatusCodes::DefaultReasonPhrase(int code)
{
    // Stays in place for a code without a case below, whatever class the code belongs to, so
    // callers get a phrase in every case.
    const char16_t* phrase = u"Unspecified Server Error";
    switch (code) {
    case SwitchingProtocols:
        phrase = u"Switching Protocols";
        break;
    case OK:
        phrase = u"OK";
        break;
    case Created:
        phrase = u"Created";
        break;
    case Accepted:
        phrase = u"Accepted";
        break;
    case NonAuthoritativeInformation:
        phrase = u"Non-Authoritative Information";
        break;
    case NoContent:
        phrase = u"No Content";
        break;
    case ResetContent:
        phrase = u"Reset Content";
        break;
    case PartialContent:
        phrase = u"Partial Content";
        break;
    case MultipleChoices:
        phrase = u"Multiple Choices";
        break;
    case MovedPermanently:
        phrase = u"Moved Permanently";
        break;
    case MovedTemporarily:
        phrase = u"Moved Temporarily";
        break;
    case SeeOther:
        phrase = u"See Other";
        break;
    case NotModified:
        phrase = u"Not Modified";
        break;
    case UseProxy:
        phrase = u"Use Proxy";
        break;
    case BadRequest:
        phrase = u"Bad Request";
        break;
    case Unauthorized:
        phrase = u"Unauthorized";
        break;
    case PaymentRequired:
        phrase = u"Payment Required";
        break;
    case Forbidden:
        phrase = u"Forbidden";
        break;
    case NotFound:
        phrase = u"Not Found";
        break;
    case MethodNotAllowed:
        phrase = u"Method Not Allowed";
        break;
    case NotAcceptable:
        phrase = u"Not Acceptable";
        break;
    case ProxyAuthenticationRequired:
        phrase = u"Proxy Authentication Required";
        break;
    case RequestTimeOut:
        phrase = u"Request Time-out";
        break;
    case Conflict:
        phrase = u"Conflict";
        break;
    case Gone:
        phrase = u"Gone";
        break;
    case LengthRequired:
        phrase = u"Length Required";
        break;
    case PreconditionFailed:
        phrase = u"Precondition Failed";
        break;
    case RequestEntityTooLarge:
        phrase = u"Request Entity Too Large";
        break;
    case RequestURITooLarge:
        phrase = u"Request-URI Too Large";
        break;
    case UnsupportedMediaType:
        phrase = u"Unsupported Media Type";
        break;
    case MisdirectedRequest:
        phrase = u"Misdirected Request";
        break;
    case InternalServerError:
        phrase = u"Internal Server Error";
        break;
    case NotImplemented:
        phrase = u"Not Implemented";
        break;
    case BadGateway:
        phrase = u"Bad Gateway";
        break;
    case ServiceUnavailable:
        phrase = u"Service Unavailable";
        break;
    case GatewayTimeOut:
        phrase = u"Gateway Time-out";
        break;
    case HTTPVersionNotSupported:
        phrase = u"HTTP Version not supported";
        break;
    default:
        break;
    }
    return StringBuffer(phrase);
}

// Goes by the range alone, so a 2xx code without a phrase above succeeds too, while 199, 300 and
// 304 do not.
bool StatusCodes::Success(int code)
{
    return code >= 200 && code <= 299;
}

namespace Methods {

StringBuffer ToString(Enumeration method)
{
    // The position is the value: a new method needs its name at the index equal to its enumerator,
    // or the names after it shift.
    static const char16_t* const names[] = { u"GET", u"POST", u"PUT", u"DELETE", u"OPTIONS" };
    return nameAt(names, method, kInvalidValue);
}

} // namespace Methods

namespace ReadyStates {

StringBuffer ToString(Enumeration state)
{
    // Index 0 is "Uninitialized" and index 4 "Loaded"; a 5 gives the invalid marker.
    static const char16_t* const names[] = { u"Uninitialized", u"Open", u"Sent", u"Receiving", u"Loaded" };
    return nameAt(names, state, kInvalidValue);
}

} // namespace ReadyStates

namespace ClientStates {

StringBuffer ToString(Enumeration state)
{
    static const char16_t* const names[] = { u"Disconnected", u"Connecting", u"Connected", u"Disconnecting" };
    return nameAt(names, state, kInvalidValue);
}

} // namespace ClientStates

namespace ServerStates {

StringBuffer ToString(Enumeration state)
{
    static const char16_t* const names[] = { u"Stopped", u"Starting", u"Started", u"Stopping" };
    return nameAt(names, state, kInvalidValue);
}

} // namespace ServerStates

namespace SocketExceptions {

StringBuffer ToString(Enumeration exception)
{
    // Index 0 means no exception, so the error texts begin at 1.
    static const char16_t* const names[] = { u"None", u"No more data", u"Host not found", u"Port occupied",
        u"Connection refused", u"Data refused", u"HTTP Protocol violation" };
    return nameAt(names, exception, u"##unknown exception##");
}

// The argument is ignored: every code gives the same Default value.
Enumeration DefaultException(int)
{
    return Default;
}

} // namespace SocketExceptions

namespace XmlNodeType {

StringBuffer ToString(Enumeration type)
{
    // "Attribute" has its place in the table although Of does not return that type.
    static const char16_t* const names[] = { u"None", u"Element", u"Text", u"Attribute", u"Document" };
    return nameAt(names, type, kInvalidValue);
}

// Translates a Xerces node type to this enumeration. A plain cast would not do, because the DOM
// numbers text 3 and a document 9, while the table above has them at 2 and 4.
Enumeration Of(const xercesc::DOMNode* node)
{
    // Tested first because the node is dereferenced below; a null node counts as None.
    if (!node)
        return None;
    switch (node->getNodeType()) {
    case xercesc::DOMNode::ELEMENT_NODE:
        return Element;
    case xercesc::DOMNode::TEXT_NODE:
        return Text;
    case xercesc::DOMNode::DOCUMENT_NODE:
        return Document;
    // Comments, CDATA sections, attributes and other kinds of node end up as None.
    default:
        return None;
    }
}

} // namespace XmlNodeType

} // namespace Voxtal
