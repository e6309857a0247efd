#pragma once

// What ORVANSax tells while reading. Every operation answers 0 to go on;
// any other result ends the reading and becomes its result. The defaults
// do nothing. Names come as written, prefix included; there is no namespace
// processing, so the namespace span is always empty. position is a byte
// offset into the data and length the data's size, for progress.

#include "ORVANSaxAttributes.h"
#include "ORVANSaxString.h"

#include <cstdint>

class ORVANSaxContentHandler {
public:
    virtual ~ORVANSaxContentHandler() = default;

    virtual int32_t startDocument() { return 0; }
    virtual int32_t endDocument() { return 0; }
    // text is what follows the start tag up to the next tag; empty when only
    // whitespace stands there.
    virtual int32_t startElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, const ORVANSaxAttributes& attributes, const ORVANSaxString& text,
        unsigned long position, unsigned long length)
    {
        return 0;
    }
    virtual int32_t endElement(const ORVANSaxString& namespaceUri, const ORVANSaxString& localName,
        const ORVANSaxString& qualifiedName, unsigned long position, unsigned long length)
    {
        return 0;
    }
    // Never called by ORVANSax: processing instructions are passed over.
    virtual int32_t processingInstruction(const ORVANSaxString& target, const ORVANSaxString& data,
        unsigned long position, unsigned long length)
    {
        return 0;
    }
};
