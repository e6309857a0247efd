#pragma once

// One web-socket event of a connection, as the server's WebSocketMessage
// signal hands it on. Shared through boost::shared_ptr.

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class WSData {
public:
    enum Events : int { Opened = 5, Closed = 6, TextReceived = 7 };

    // The channel's number within its connection, from 1.
    int Channel = 0;
    // Opened, Closed or TextReceived.
    int Event = 0;
    // The request target the channel was opened with (path and query).
    StringBuffer Path;
    // The received text; TextReceived only.
    StringBuffer Text;
    // The Origin field of the opening handshake, empty when it had none (a
    // program, not a browser page); Opened only.
    StringBuffer Origin;
};

} // namespace Voxtal
