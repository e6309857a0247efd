#pragma once

// One bin of a response histogram while it is built: how many responses fall
// into it and their indices in the response list, in the order taken in.

#include "CAtlArray.h"

struct tagRESPONSECOUNT {
    int count = 0;
    CAtlArray<int> responses;
};
