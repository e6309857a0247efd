#include "Voxtal/Content.h"

#include "Voxtal/XmlSchema.h"

#include <cstring>
#include <string>

// Built before the constructors of other translation units may read them.
#define VOXTAL_EARLY __attribute__((init_priority(1000)))

namespace Voxtal {

const StringBuffer Content::Types::ApplicationOctetStream VOXTAL_EARLY
    = StringBuffer(u"application/octet-stream");
const StringBuffer Content::Types::TextXml VOXTAL_EARLY = StringBuffer(u"text/xml");
const StringBuffer Content::Types::TextPlain VOXTAL_EARLY = StringBuffer(u"text/plain");
const StringBuffer Content::Types::ApplicationRdfXml VOXTAL_EARLY = StringBuffer(u"application/rdf+xml");

namespace {

const char16_t XmlDeclarationStart[] = u"<?xml";

constexpr int DeferredParseBytes = 64 * 1024;

// Compared in place: every answer a server seals passes here.
bool LooksLikeXml(const StringBuffer& text, const char16_t* type)
{
    constexpr int start = static_cast<int>(sizeof XmlDeclarationStart / sizeof XmlDeclarationStart[0] - 1);
    if (text.length() >= start
        && std::char_traits<char16_t>::compare(text.getBuffer(), XmlDeclarationStart, start) == 0)
        return true;
    // The whole type, parameters included: "text/xml; charset=utf-8" is not
    // taken for XML.
    const size_t length = type ? std::char_traits<char16_t>::length(type) : 0;
    if (length < 4)
        return false;
    const char16_t* end = type + length - 4;
    return std::char_traits<char16_t>::compare(end, u"/xml", 4) == 0
        || std::char_traits<char16_t>::compare(end, u"+xml", 4) == 0;
}

} // namespace

Content::Content() = default;

Content::Content(const unsigned char* data, int length)
    : Bytes(data, 0, length)
    , Length(data || length < 0 ? length : 0)
{
}

Content::Content(const char16_t* text)
    : Length(-1)
    , Text(text)
{
}

Content::Content(const boost::shared_ptr<XmlDocument>& document)
    : Length(-1)
    , Document(document)
{
}

Content::Content(const Content& other) = default;
Content& Content::operator=(const Content& other) = default;
Content::~Content() = default;

const char16_t* Content::GuessType() const
{
    if (Document)
        return Types::TextXml;
    if (Text.startsWith(icu::UnicodeString(XmlDeclarationStart)))
        return Types::TextXml;
    // More than the five bytes: "<?xml" alone is no document.
    if (*Bytes.Length > 5 && std::memcmp(static_cast<const char*>(Bytes), "<?xml", 5) == 0)
        return Types::TextXml;
    return Text.isEmpty() ? Types::ApplicationOctetStream : Types::TextPlain;
}

void Content::Sealed(const char16_t* type)
{
    if (m_sealed)
        return;
    m_sealed = true;

    if (Document) {
        Bytes = XmlSchema::PrintDocUTF8(Document, true);
        Length = *Bytes.Length;
        Text = UTF8to16(Bytes);
        return;
    }
    if (Text.isEmpty()) {
        if (!Bytes)
            return;
        // A length that claims more than there is would read past the bytes.
        if (Length < 1 || Length > *Bytes.Length)
            Length = *Bytes.Length;
        Text = UTF8to16(static_cast<const char*>(Bytes), 0, Length);
    } else {
        Bytes = UTF16to8(Text);
        Length = *Bytes.Length;
    }
    // Peer bytes are parsed only by NewDoc, which loads no DTD or external
    // entity and bounds expansion.
    if (!LooksLikeXml(Text, type))
        return;
    // A small payload waits for its first look; a large one is parsed now
    // rather than copied.
    if (Length <= DeferredParseBytes)
        Document.ParseAtFirstLook(static_cast<const unsigned char*>(Bytes), Length);
    else
        Document = XmlSchema::NewDoc(Length == *Bytes.Length
                ? Bytes
                : ByteBuffer(static_cast<const unsigned char*>(Bytes), 0, Length));
}

} // namespace Voxtal
