#pragma once

#include "HttpRequestRecord.h"

#include <QByteArray>

namespace mosaiq::test {

// Reads one HTTP/1.x request from the front of a connection's buffer.
// Request bodies must come with Content-Length; chunked ones are refused.
class HttpRequestParser {
public:
    enum class State { Incomplete, Complete, Invalid };

    struct Result {
        State state = State::Incomplete;
        int errorStatus = 0; // with Invalid: the status to answer
        qint64 consumed = 0; // with Complete: bytes of the buffer the request used
        HttpRequestRecord request; // with Invalid: the request line as far as it arrived
    };

    static constexpr int kMaxHeaderBytes = 64 * 1024;
    static constexpr qint64 kMaxBodyBytes = 64 * 1024 * 1024;

    static Result parse(const QByteArray& buffer);
};

} // namespace mosaiq::test
