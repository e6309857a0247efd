// Cookie headers from outside for the response system's HTTP stack. The
// input is up to four header values cut at NUL, read alternately as
// "Set-Cookie" and "Cookie"; what is read is written back and read again.

#include "FuzzSupport.h"
#include "Voxtal/Cookie.h"
#include "Voxtal/StringBuffer.h"

using namespace Voxtal;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 4);
    Header::Collection headers;
    headers.AddAnother(Header(u"Host", u"localhost"));
    for (size_t i = 0; i < parts.size(); ++i) {
        const StringBuffer value = UTF8to16(parts[i].data(), 0, static_cast<int>(parts[i].size()));
        headers.AddAnother(Header(i % 2 ? Header::Cookie : Header::SetCookie, value));
    }
    Cookie::Collection cookies;
    cookies.Read(headers);
    FUZZ_CHECK(*headers.Count == 1);
    int counted = 0;
    while (cookies(counted))
        ++counted;
    FUZZ_CHECK(counted == *cookies.Count);

    // Whatever came in, what goes out is a header block that can be sent and
    // that reads back as no more cookies than were written.
    for (const StringBuffer* name : { &Header::SetCookie, &Header::Cookie }) {
        Header::Collection written;
        cookies.Write(*name, written);
        ByteBuffer block;
        FUZZ_CHECK(*cookies.Count == 0 || written.Write(block, 0, true) > 0);
        Cookie::Collection back;
        back.Read(written);
        FUZZ_CHECK(*back.Count <= *cookies.Count);
        FUZZ_CHECK(*written.Count == 0);
    }
    return 0;
}
