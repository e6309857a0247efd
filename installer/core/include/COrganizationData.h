#pragma once

// The "Organization" element of a gallery-set configuration: the name, the
// logo and the licence text.

#include "CAtlString.h"

#include <boost/shared_ptr.hpp>

class COrvanFilePath;
class FileList;
class TiXmlElement;

class COrganizationData {
public:
    explicit COrganizationData(const boost::shared_ptr<FileList>& files);

    // False for a null element, text that is not UTF-8, a name that is not
    // one folder name, or a file path that leaves the configuration folder.
    bool ReadXmlElement(TiXmlElement* element);
    bool WriteXmlElement(TiXmlElement* element) const;
    const CAtlString& ReadError() const { return m_readError; }

    void SetLogo(const COrvanFilePath& file);
    void SetLicense(const COrvanFilePath& file);

    CAtlString m_name;
    CAtlString m_logo;
    CAtlString m_license;
    boost::shared_ptr<FileList> m_files;

private:
    CAtlString m_readError;
};
