#pragma once

// The "Gallery" element of a gallery-set configuration: the set's GUID, the
// server that offers its content, its name and its categories by short
// identifier.

#include "CAtlString.h"
#include "CCategory.h"

#include <boost/shared_ptr.hpp>
#include <map>

class FileList;
class TiXmlElement;

class CGalleryData {
public:
    typedef std::map<CAtlString, CCategory> CategoryMap;

    explicit CGalleryData(const boost::shared_ptr<FileList>& files);

    // Categories without both attributes are dropped, a later one with the
    // same short identifier replaces an earlier one. False for a null
    // element, text that is not UTF-8, or a GUID or name that is not one
    // folder name (both become folder names and preference keys).
    bool ReadXmlElement(TiXmlElement* element);
    // The categories in ascending order of their short identifier.
    bool WriteXmlElement(TiXmlElement* element) const;
    const CAtlString& ReadError() const { return m_readError; }

    CategoryMap m_categories;
    CAtlString m_guid;
    CAtlString m_defaultSource;
    CAtlString m_name;
    boost::shared_ptr<FileList> m_files;

private:
    CAtlString m_readError;
};
