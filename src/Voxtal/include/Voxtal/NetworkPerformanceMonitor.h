#pragma once

// The counter set that servers, clients and daemons update. This platform has
// no performance counters, so every operation does nothing.

namespace Voxtal {

class NetworkPerformanceMonitor {
public:
    class Counters {
    public:
        enum Enumeration : int {
            BytesReceived = 4,
            BytesSent = 6,
            SocketEvents = 10,
            AcceptedConnections = 12,
            OpenConnections = 14,
            MessagesDropped = 86,
        };
    };

    explicit NetworkPerformanceMonitor(const char16_t* name);
    virtual ~NetworkPerformanceMonitor();

    void Increment(Counters::Enumeration counter, int amount);
    void Decrement(Counters::Enumeration counter);
    void Reset(Counters::Enumeration counter);
    void Reset();
};

} // namespace Voxtal
