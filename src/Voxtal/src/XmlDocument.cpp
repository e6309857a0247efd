/*
 * Frees an owned DOM document when its holder is destroyed.
 */
#include "Voxtal/XmlDocument.h"

#include "XmlParserPool.h"

#include <xercesc/dom/DOMDocument.hpp>
#include <xercesc/dom/DOMLSParser.hpp>

namespace Voxtal {

XmlDocument::XmlDocument(xercesc::DOMDocument* document, xercesc::DOMLSParser* parser, bool owns)
    : m_document(document)
    , m_parser(parser)
    , m_owns(owns)
{
}

XmlDocument::~XmlDocument()
{
    if (!m_owns)
        return;
    // The parser owns the document and frees it when given back, so only a document without a
    // parser is released directly.
    if (m_parser)
        XmlParserPool::Give(m_parser);
    else if (m_document)
        m_document->release();
}

} // namespace Voxtal
