#pragma once

// The small closed vocabularies of the response-system library, each in a
// namespace of its own with the functions that go with it. ToString texts
// are for logs; reason phrases go on the wire in HTTP status lines.

#include "Voxtal/StringBuffer.h"

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMNode;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

namespace Schemes {
enum Enumeration : int { http = 0, https = 1 };
// 80 and 443; 0 for any other value.
int DefaultPort(Enumeration scheme);
// https for 443, http for every other port.
Enumeration DefaultScheme(int port);
// "http://" or "https://"; the empty text for any other value.
StringBuffer SchemeName(Enumeration scheme);
} // namespace Schemes

// HTTP status codes are plain ints; these name the ones the library knows.
class StatusCodes {
public:
    static constexpr int Continue = 100;
    static constexpr int SwitchingProtocols = 101;
    static constexpr int OK = 200;
    static constexpr int Created = 201;
    static constexpr int Accepted = 202;
    static constexpr int NonAuthoritativeInformation = 203;
    static constexpr int NoContent = 204;
    static constexpr int ResetContent = 205;
    static constexpr int PartialContent = 206;
    static constexpr int MultipleChoices = 300;
    static constexpr int MovedPermanently = 301;
    static constexpr int MovedTemporarily = 302;
    static constexpr int SeeOther = 303;
    static constexpr int NotModified = 304;
    static constexpr int UseProxy = 305;
    static constexpr int BadRequest = 400;
    static constexpr int Unauthorized = 401;
    static constexpr int PaymentRequired = 402;
    static constexpr int Forbidden = 403;
    static constexpr int NotFound = 404;
    static constexpr int MethodNotAllowed = 405;
    static constexpr int NotAcceptable = 406;
    static constexpr int ProxyAuthenticationRequired = 407;
    static constexpr int RequestTimeOut = 408;
    static constexpr int Conflict = 409;
    static constexpr int Gone = 410;
    static constexpr int LengthRequired = 411;
    static constexpr int PreconditionFailed = 412;
    static constexpr int RequestEntityTooLarge = 413;
    static constexpr int RequestURITooLarge = 414;
    static constexpr int UnsupportedMediaType = 415;
    static constexpr int MisdirectedRequest = 421;
    static constexpr int InternalServerError = 500;
    static constexpr int NotImplemented = 501;
    static constexpr int BadGateway = 502;
    static constexpr int ServiceUnavailable = 503;
    static constexpr int GatewayTimeOut = 504;
    static constexpr int HTTPVersionNotSupported = 505;

    // "Unspecified Server Error" for a code without a phrase, 100 included.
    static StringBuffer DefaultReasonPhrase(int code);
    // 200 to 299.
    static bool Success(int code);
};

namespace Methods {
enum Enumeration : int { GET = 0, POST = 1, PUT = 2, DELETE = 3, OPTIONS = 4 };
StringBuffer ToString(Enumeration method);
} // namespace Methods

namespace ReadyStates {
enum Enumeration : int { Uninitialized = 0, Open = 1, Sent = 2, Receiving = 3, Loaded = 4 };
StringBuffer ToString(Enumeration state);
} // namespace ReadyStates

namespace ClientStates {
enum Enumeration : int { Disconnected = 0, Connecting = 1, Connected = 2, Disconnecting = 3 };
StringBuffer ToString(Enumeration state);
} // namespace ClientStates

namespace ServerStates {
enum Enumeration : int { Stopped = 0, Starting = 1, Started = 2, Stopping = 3 };
StringBuffer ToString(Enumeration state);
} // namespace ServerStates

namespace SocketExceptions {
enum Enumeration : int {
    Default = -1,
    None = 0,
    NoMoreData = 1,
    HostNotFound = 2,
    PortOccupied = 3,
    ConnectionRefused = 4,
    DataRefused = 5,
    ProtocolViolation = 6
};
StringBuffer ToString(Enumeration exception);
// No system error code maps to a kind here: always Default.
Enumeration DefaultException(int code);
} // namespace SocketExceptions

namespace XmlNodeType {
enum Enumeration : int { None = 0, Element = 1, Text = 2, Attribute = 3, Document = 4 };
StringBuffer ToString(Enumeration type);
// Element, Text or Document; None for null and every other node, attribute
// nodes included, so no node is ever of kind Attribute.
Enumeration Of(const xercesc::DOMNode* node);
} // namespace XmlNodeType

} // namespace Voxtal
