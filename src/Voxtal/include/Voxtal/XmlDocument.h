#pragma once

// The handle of a Xerces DOM document, always held by boost::shared_ptr: the
// last copy frees the document. Nodes taken from it are valid only while the
// handle lives.

#include <xercesc/util/XercesDefs.hpp>

XERCES_CPP_NAMESPACE_BEGIN
class DOMDocument;
class DOMLSParser;
XERCES_CPP_NAMESPACE_END

namespace Voxtal {

class XmlDocument {
public:
    // parser is the one that built the document, or null for a document made
    // empty. With owns, destruction releases the parser (which frees the
    // documents it built; one the library lent goes back for its next
    // parse) or, without one, the document.
    XmlDocument(xercesc::DOMDocument* document, xercesc::DOMLSParser* parser, bool owns = true);
    ~XmlDocument();

    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    xercesc::DOMDocument* Document() const { return m_document; }
    xercesc::DOMLSParser* Parser() const { return m_parser; }
    bool Owns() const { return m_owns; }

private:
    xercesc::DOMDocument* m_document;
    xercesc::DOMLSParser* m_parser;
    bool m_owns;
};

} // namespace Voxtal
