#pragma once

#include "CVersionString.h"

class TiXmlElement;

// One update offer of a remote update description.
class ProductElement {
public:
    static const CAtlString PRODUCT;
    // "Product", or "TestProduct" on a test machine; set by every update reader.
    static CAtlString REMOTE_PRODUCT;
    static const CAtlString UPDATE_VERSION;
    static const CAtlString UPDATE_FILE_NAME;
    static const CAtlString UPDATE_URL;
    static const CAtlString UPDATE_FILE_SIZE;
    static const CAtlString UPDATE_WEB_PAGE;
    static const CAtlString UPDATE_ARGUMENTS;

    // Takes all six fields from the element's attributes; false for null.
    bool Read(const TiXmlElement* element);

    CVersionString m_updateVersion;
    CAtlString m_fileName;
    CAtlString m_url;
    CAtlString m_size;
    CAtlString m_webPage;
    CAtlString m_arguments;
};

// An attribute's UTF-8 text, empty when absent.
CAtlString UpdateXmlAttribute(const TiXmlElement* element, const CAtlString& name);
