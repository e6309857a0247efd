#pragma once

// Inside the library only: the DOM parsers of XmlSchema's parses, made
// ready once and lent to one parse at a time. Making and setting up a
// Xerces parser cost more than parsing a short document with it, and a
// server parses one or two for every request.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMImplementation;
class DOMLSParser;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlParserPool {
public:
    static constexpr int MaxIdle = 8;

    // A parser with the library's settings (namespaces, the DTD scanner, no
    // external DTD or entity, bounded entity expansion), lent to the caller
    // until Give; null when none could be made. It owns the documents it
    // builds.
    static xercesc::DOMLSParser* Take(xercesc::DOMImplementation* impl);
    // A parser whose documents are done with: they are freed, and a parser
    // lent by Take waits for the next parse (up to MaxIdle of them). Any
    // other parser is released.
    static void Give(xercesc::DOMLSParser* parser);
    // A parser whose parse failed: released, never lent again.
    static void Discard(xercesc::DOMLSParser* parser);
    // Releases the idle parsers and forgets those lent, which are released
    // when they come back: called before Xerces-C is shut down.
    static void Drain();
};

} // namespace Voxtal
