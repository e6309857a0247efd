#include "Voxtal/Body.h"

#include "Voxtal/Content.h"
#include "Voxtal/TextUtilities.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace Voxtal {

namespace {

// Gives the entity a Content-Type when it has none, seals its content with
// it and reads the type back.
void SealEntity(Part& part)
{
    if (!part.Headers.Contains(Header::ContentType))
        part.Headers[Header::ContentType] = StringBuffer(part.Content->GuessType());
    const StringBuffer type = part.Headers[Header::ContentType];
    part.Content->Sealed(type);
    part.Type.SetTo(type);
}

int ContentLength(const Content& content)
{
    // A payload that was never given bytes keeps -1 after sealing.
    return content.Length < 0 ? 0 : content.Length;
}

} // namespace

Body::Body() = default;
Body::~Body() = default;

bool Body::FormatMultipartMessage()
{
    if (*Parts.Count == 0) {
        if (Content)
            SealEntity(*this);
        return true;
    }

    const StringBuffer boundary = NewId(nullptr);
    Headers[Header::ContentType] = StringBuffer(u"multipart/mixed; boundary=") + boundary;
    const ByteBuffer b = UTF16to8(boundary);
    const int64_t boundaryLength = *b.Length;

    // Summed in 64 bits: parts of 2 GiB together must be refused, not wrap
    // round to a short buffer that is then written past its end.
    std::vector<ByteBuffer> blocks;
    int64_t total = boundaryLength + 8;
    for (int i = 0; i < *Parts.Count; ++i) {
        Part& part = *Parts[i];
        if (!part.Content)
            part.Content.reset(new Voxtal::Content(nullptr, 0));
        SealEntity(part);
        ByteBuffer block;
        // A line break in a name or value would add lines of the peer's
        // choosing: such a part cannot be written.
        if (part.Headers.Write(block, 0, true) == 0) {
            Content.reset();
            return false;
        }
        const Voxtal::Content& content = *part.Content;
        if (content.Length > *content.Bytes.Length) {
            Content.reset();
            return false;
        }
        total += boundaryLength + *block.Length + ContentLength(content) + 6;
        blocks.push_back(block);
    }
    if (total > INT_MAX) {
        Content.reset();
        return false;
    }

    // Written straight into the new content: a copy would double the peak.
    boost::shared_ptr<Voxtal::Content> made(new Voxtal::Content());
    ByteBuffer& whole = made->Bytes;
    whole.Resize(static_cast<int>(total));
    int at = 0;
    const auto put
        = [&](const unsigned char* data, int count) { at += whole.Write(at, data, 0, count, false); };
    const auto putText = [&](const char* text) {
        put(reinterpret_cast<const unsigned char*>(text),
            static_cast<int>(std::char_traits<char>::length(text)));
    };
    for (int i = 0; i < *Parts.Count; ++i) {
        const Voxtal::Content& content = *Parts[i]->Content;
        putText("\r\n--");
        put(b, *b.Length);
        putText("\r\n");
        put(blocks[static_cast<size_t>(i)], *blocks[static_cast<size_t>(i)].Length);
        put(content.Bytes, ContentLength(content));
    }
    putText("\r\n--");
    put(b, *b.Length);
    putText("--\r\n");

    made->Length = at;
    // Never parsed as XML: the parts are.
    made->Sealed(Voxtal::Content::Types::ApplicationOctetStream);
    Content = made;
    Type.SetTo(Headers[Header::ContentType]);
    return true;
}

} // namespace Voxtal
