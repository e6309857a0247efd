#pragma once

// The "metadata.xml" of a gallery set: its identifier and its titles by
// language, in IEEE LOM.

#include "CAtlString.h"

#include <map>

class COrvanFilePath;

class MetaDataXml {
public:
    MetaDataXml() = default;
    virtual ~MetaDataXml() = default;

    // Needs "lom:general" with "lom:identifier/lom:entry" (taken whole, with
    // its "http://") and "lom:title"; titles already held are kept unless
    // the file names their language again.
    bool Read(const COrvanFilePath& file);
    // The whole file or nothing: the old file stays when writing fails.
    bool Write(const COrvanFilePath& file) const;
    // The title of the language, else the English one, else empty.
    CAtlString GetTitle(const CAtlString& language) const;
    const CAtlString& ReadError() const { return m_readError; }

    CAtlString m_identifier;
    std::map<CAtlString, CAtlString> m_titles;

private:
    CAtlString m_readError;
};
