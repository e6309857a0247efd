// The HTTP test server's request reader on whatever a client sends: a
// complete request uses part of the buffer and keeps its body whole, an
// invalid one names a 4xx or 5xx status, and more bytes never turn a
// complete request into another one.

#include "FuzzSupport.h"
#include "HttpRequestParser.h"

using mosaiq::test::HttpRequestParser;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray buffer(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const HttpRequestParser::Result result = HttpRequestParser::parse(buffer);
    switch (result.state) {
    case HttpRequestParser::State::Complete: {
        FUZZ_CHECK(result.consumed > 0 && result.consumed <= buffer.size());
        FUZZ_CHECK(result.request.body.size() <= result.consumed);
        FUZZ_CHECK(buffer.mid(0, static_cast<int>(result.consumed)).endsWith(result.request.body));
        // The same request followed by more bytes reads the same.
        const HttpRequestParser::Result longer
            = HttpRequestParser::parse(buffer + QByteArray("GET / HTTP/1.1\r\n"));
        FUZZ_CHECK(longer.state == HttpRequestParser::State::Complete);
        FUZZ_CHECK(longer.consumed == result.consumed);
        FUZZ_CHECK(longer.request.target == result.request.target);
        // Consumed bytes alone are the whole request.
        const HttpRequestParser::Result alone
            = HttpRequestParser::parse(buffer.left(static_cast<int>(result.consumed)));
        FUZZ_CHECK(alone.state == HttpRequestParser::State::Complete && alone.consumed == result.consumed);
        break;
    }
    case HttpRequestParser::State::Invalid:
        FUZZ_CHECK(result.errorStatus >= 400 && result.errorStatus < 600);
        break;
    case HttpRequestParser::State::Incomplete:
        FUZZ_CHECK(buffer.size() <= HttpRequestParser::kMaxHeaderBytes + HttpRequestParser::kMaxBodyBytes);
        break;
    }
    return 0;
}
