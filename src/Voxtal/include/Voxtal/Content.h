#pragma once

// The payload of a message body or of one part of a multipart body, held
// through boost::shared_ptr. It is made from bytes, from text or from an XML
// document; Sealed makes the four views (bytes, length, text, document) agree
// before the payload is written or after it has been read.

#include "Voxtal/ByteBuffer.h"
#include "Voxtal/ContentDocument.h"
#include "Voxtal/StringBuffer.h"

#include <boost/shared_ptr.hpp>

namespace Voxtal {

class Content {
public:
    // The default media types of the stack. GuessType hands out the text of
    // these very objects, and Message::Success tells TextXml by its pointer,
    // so they are single objects whose text never moves.
    class Types {
    public:
        static const StringBuffer ApplicationOctetStream;
        static const StringBuffer TextXml;
        static const StringBuffer TextPlain;
        static const StringBuffer ApplicationRdfXml;
    };

    // No bytes, length 0, no text, no document.
    Content();
    // A copy of length bytes; a negative length (or null data) copies none.
    // Length keeps a negative length; null data gives 0.
    Content(const unsigned char* data, int length);
    // Length -1 until sealed. Null is the empty text.
    explicit Content(const char16_t* text);
    // Shares the document; length -1 until sealed.
    explicit Content(const boost::shared_ptr<XmlDocument>& document);
    // Copies bytes (a mapped buffer maps the same file again), length, text
    // and the sealed flag; shares the document.
    Content(const Content& other);
    Content& operator=(const Content& other);
    ~Content();

    // The text of one of the Types constants.
    const char16_t* GuessType() const;
    // Fills the views from the one that was given; only the first call does
    // anything. Bytes are parsed as XML when the text starts with "<?xml" or
    // type (taken whole, parameters included) ends with "/xml" or "+xml",
    // and only through XmlSchema::NewDoc, which loads nothing external; up
    // to 64 KiB they are parsed when Document is first looked at.
    void Sealed(const char16_t* type);
    bool IsSealed() const { return m_sealed; }

    ByteBuffer Bytes;
    // -1 for a payload made from text or a document and not yet sealed, and
    // for a received body that ends with its connection.
    int Length = 0;
    StringBuffer Text;
    // Parsed at the first look when sealing found XML (see ContentDocument).
    ContentDocument Document;

private:
    friend class HttpReader;

    bool m_sealed = false;
    // What must live as long as these bytes: the lease a received body holds
    // on its server's body budget. Copies share it.
    boost::shared_ptr<void> m_keep;
};

} // namespace Voxtal
