#pragma once

// A stream that collects what is written to it in memory and hands the
// bytes over at the end.

#include "CAtlStringA.h"
#include "IStream.h"

#include <boost/shared_ptr.hpp>

class IStreamOnBuffer : public IStream {
public:
    virtual unsigned int GetSize() = 0;
    // The buffer, freed by its last owner; the stream then
    // holds none.
    virtual boost::shared_ptr<unsigned char> DetachBufferPointer() = 0;
    // Everything written, up to the first NUL byte; detaches the buffer.
    virtual CAtlStringA DetachBufferAsString() = 0;
};
