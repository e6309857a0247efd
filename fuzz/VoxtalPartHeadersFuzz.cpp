// Header lines of one part of a multipart body, as a peer sends them. The
// first two bytes choose where reading starts and ends; what is read is
// written back as a multipart body and must read back the same.

#include "FuzzSupport.h"
#include "Voxtal/Body.h"
#include "Voxtal/Content.h"

#include <cstring>

using namespace Voxtal;

namespace {

// Where the header block of the first part of a written body begins.
int FirstBlock(const ByteBuffer& bytes)
{
    const char* data = bytes;
    const void* line = std::memchr(data + 2, '\n', static_cast<size_t>(*bytes.Length - 2));
    return line ? static_cast<int>(static_cast<const char*>(line) - data) + 1 : -1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > (1 << 20))
        return 0;
    const ByteBuffer buffer(data, 2, static_cast<int>(size) - 2);
    const int length = *buffer.Length;
    int position = length ? data[0] % (length + 1) : 0;
    const int start = position;
    const int end = data[1] == 0xff ? length + 100 : (length ? data[1] % (length + 1) : 0);

    boost::shared_ptr<Part> part(new Part(buffer, position, end));
    FUZZ_CHECK(position >= start);
    FUZZ_CHECK(position <= length);
    FUZZ_CHECK(position <= std::max(start, end));
    for (int i = 0; i < *part->Headers.Count; ++i)
        for (int j = i + 1; j < *part->Headers.Count; ++j)
            FUZZ_CHECK(part->Headers(i) != part->Headers(j));

    // Whatever was read goes out as a part and comes back as the same headers.
    part->Content.reset(new Content(static_cast<const unsigned char*>(buffer) + position, length - position));
    Body body;
    body.Parts.Add(part);
    if (!body.FormatMultipartMessage()) {
        FUZZ_CHECK(!body.Content);
        return 0;
    }
    FUZZ_CHECK(body.Content && body.Content->Length == *body.Content->Bytes.Length);
    int again = FirstBlock(body.Content->Bytes);
    FUZZ_CHECK(again > 0);
    const Part back(body.Content->Bytes, again, body.Content->Length);
    FUZZ_CHECK(*back.Headers.Count == *part->Headers.Count);
    for (int i = 0; i < *back.Headers.Count; ++i)
        FUZZ_CHECK(back.Headers(i) == part->Headers(i));
    return 0;
}
