#pragma once

// The identifiers every pen and pen-tray message starts with. id is the
// host's event code (1 pen down, 2 pen move, 3 pen up, 4 pen select, 5 no
// tool, 6 eraser); pid, bid and tid are identifiers of the host that the
// families pass through unchanged and write in full 64-bit decimal.

#include <cstdint>

class CBoardIDData {
public:
    CBoardIDData() = default;
    CBoardIDData(int64_t eventCode, int64_t pidValue, int64_t bidValue, int64_t tidValue)
        : id(eventCode)
        , pid(pidValue)
        , bid(bidValue)
        , tid(tidValue)
    {
    }

    bool operator==(const CBoardIDData& other) const
    {
        return id == other.id && pid == other.pid && bid == other.bid && tid == other.tid;
    }
    bool operator!=(const CBoardIDData& other) const { return !(*this == other); }

    int64_t id = 0;
    int64_t pid = 0;
    int64_t bid = 0;
    int64_t tid = 0;
};
