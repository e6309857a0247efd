#pragma once

// The "Application" element of a gallery-set configuration: the title, the
// splash-screen text and its place, the About text, the style sheet and the
// path override of the destination. Every file it names goes into the
// configuration's shared file list.

#include "CAtlString.h"

#include <boost/shared_ptr.hpp>

class COrvanFilePath;
class FileList;
class TiXmlElement;

class CApplicationData {
public:
    explicit CApplicationData(const boost::shared_ptr<FileList>& files);

    // False for a null element, text that is not UTF-8, or a path that is
    // absolute or has a ".." component; ReadError() then says which.
    bool ReadXmlElement(TiXmlElement* element);
    bool WriteXmlElement(TiXmlElement* element) const;
    const CAtlString& ReadError() const { return m_readError; }

    // Each keeps the path and lists the file at the top of the list's folder.
    void SetAboutFile(const COrvanFilePath& file);
    void SetDescriptionFile(const COrvanFilePath& file);
    void SetStyleSheet(const COrvanFilePath& file);

    CAtlString m_title;
    boost::shared_ptr<FileList> m_files;
    int m_textOffsetX = 0;
    int m_textOffsetY = 0;
    CAtlString m_aboutFile;
    CAtlString m_descriptionFile; // the splash-screen text
    bool m_showText = false;
    CAtlString m_pathOverride;
    CAtlString m_styleSheet;

private:
    bool Fail(const CAtlString& why);

    CAtlString m_readError;
};
