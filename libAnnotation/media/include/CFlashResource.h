#pragma once

// The resource files Flash content says it still uses: identifiers, the
// files' paths and their types, in three parallel lists.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"

class TiXmlElement;

class CFlashResource {
public:
    CFlashResource() = default;
    virtual ~CFlashResource() = default;

    // Replaces the list with the "resource" elements (any case) among first
    // and its following siblings; the href is joined to folder. A repeated
    // id replaces the type and path of its first entry.
    void FromXML(TiXmlElement* first, COrvanDirectoryPath folder);

    int GetCount() const { return int(m_ids.GetCount()); }

    CAtlArray<CAtlString> m_ids;
    CAtlArray<COrvanFilePath> m_paths;
    CAtlArray<CAtlString> m_types;
};
