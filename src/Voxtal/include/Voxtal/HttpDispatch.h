#pragma once
// What happens to a message the reader has read whole: the key a request is
// routed by, and the response made ready to be written.
#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class Message;

class HttpDispatch {
public:
    // base: the decoded path the server listens under ("/" for all). A path
    // that is base or lies below it, segment by segment, is routed by base;
    // any other by itself.
    static StringBuffer RoutingKey(const StringBuffer& base, const StringBuffer& path);
    // Seals the content, fixes a status outside 100..999 to 404 and sets
    // Content-Length, Cache-Control (unless given), the reason phrase and the
    // cookies, then marks the message Loaded.
    static void FinishResponse(Message& message);
};

} // namespace Voxtal
