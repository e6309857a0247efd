#pragma once

// Reading the master language file, shared by the language tools and the
// locale module so both see it the same way.

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "CTiXmlParseGuard.h"
#include "Language.h"
#include "PathNameFunctions.h"

#include <QString>
#include <tinyxml.h>

namespace LanguagesFile {

inline bool load(TiXmlDocument& document, const CAtlString& path)
{
    if (path.IsEmpty())
        return false;
    CTiXmlParseGuard guard(true);
    // In the encoding the file declares: a Latin-1 file reads whole.
    return guard.LoadFile(document, COrvanFilePath(path), CTiXmlParseGuard::Encoding::FromDeclaration);
}

inline CAtlString utf8Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = name ? element->Attribute(name) : nullptr;
    return value ? MakeWideStringFromUTF8String(CAtlStringA(value)) : CAtlString();
}

// A language whose code could not serve as a folder name is not used at all.
inline bool hasUnsafeCode(const TiXmlElement* element)
{
    const char* code = element->Attribute("Code");
    return code && *code && !LanguageXml::Language::IsSafeCode(QString::fromUtf8(code));
}

} // namespace LanguagesFile
