#pragma once

// The LOM record of every gallery node: identifier, version, format, titles
// and keywords per language, sort override, creation time, the identifier it
// was copied from, the languages it is shown or hidden in, and the lowest
// and highest program versions it needs. Read from and written as the
// "lom:lom" element of a manifest, and as the stand-alone "metadata.xml" of
// a gallery item package.
//
// A plain record, allocated zero-filled by CreateInstance. String fields are
// gallery strings (EmptyString when unset). No lock of its own: read and
// change it under the gallery lock.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "WinTypes.h"

class CGalleryKeyedStringCollection;
class CGalleryLanguageStringCollection;
class COrvanFilePath;
class IORVANXMLWriter;
class TiXmlElement;

// Record of the binary cache, 96 bytes, fields in declaration order, 8 bytes
// each; packed to 4 bytes so that a record at a 4-byte cache offset is
// usable in place.
class CGallerySerializationStream;
class GalleryCacheFixup;

#pragma pack(push, 4)
class CGalleryMetadata {
public:
    // The package entry that holds the stand-alone record.
    static const wchar_t* const PackageEntryName; // "metadata.xml"

    static HRESULT CreateInstance(CGalleryMetadata** out);
    static void DeleteInstance(CGalleryMetadata** p);

    HRESULT Initialize();
    void Finalize();
    void Dispose();

    wchar_t* GetIdentifier() const { return m_pwszIdentifier; }
    wchar_t* GetVersion() const { return m_pwszVersion; }
    wchar_t* GetFormat() const { return m_pwszFormat; }
    wchar_t* GetSortOverride() const { return m_pwszSortOverride; }
    wchar_t* GetOriginalId() const { return m_pwszOriginalId; }
    wchar_t* GetShowInLanguages() const { return m_pwszShowInLanguages; }
    wchar_t* GetHideInLanguages() const { return m_pwszHideInLanguages; }
    CGalleryLanguageStringCollection* GetTitle() const { return m_pTitle; }
    CGalleryLanguageStringCollection* GetKeywords() const { return m_pKeywords; }
    CGalleryKeyedStringCollection* GetMinimumRequirements() const { return m_pMinimumRequirements; }
    CGalleryKeyedStringCollection* GetMaximumRequirements() const { return m_pMaximumRequirements; }
    // Seconds since 1970-01-01 UTC; 0 when unknown.
    unsigned long GetCreationDateTime() const { return m_ulCreationDateTime; }
    void SetCreationDateTime(unsigned long time) { m_ulCreationDateTime = time; }

    // A null text stores EmptyString.
    HRESULT SetIdentifier(const wchar_t* text);
    HRESULT SetVersion(const wchar_t* text);
    HRESULT SetFormat(const wchar_t* text);
    HRESULT SetSortOverride(const wchar_t* text);
    HRESULT SetOriginalId(const wchar_t* text);
    // ";"-separated language codes; an empty show-in list shows everywhere.
    HRESULT SetShowInLanguages(const wchar_t* text);
    HRESULT SetHideInLanguages(const wchar_t* text);

    static unsigned long NowDateTime();
    // Local time, "2012-05-06T10:00:00" or "2012-05-06".
    static CAtlString FormatDateTime(unsigned long time, bool withTime);
    static CAtlString NewVersion(bool withTime);
    // The inverse of FormatDateTime, daylight saving included; 0 for an
    // empty text, a date that does not exist, or a year outside 1971-2037.
    static unsigned long ParseDateTime(const wchar_t* text);

    // Copies the record over target's; requirements are appended. The
    // target's original id becomes this identifier when this has none.
    HRESULT CopyTo(CGalleryMetadata* target);
    // Reads a "lom:lom" element; what is missing or unreadable is skipped.
    // E_INVALIDARG for null, else S_OK.
    HRESULT Load(TiXmlElement* lom);
    // Reads the package's "metadata.xml" (read only up to a cap). E_FAIL
    // when the entry is missing, too large or the package unreadable.
    HRESULT Load(const COrvanFilePath& package);
    // The "lom:lom" element; with embedded false, with its namespaces.
    HRESULT Write(IORVANXMLWriter* writer, bool embedded);
    // Stores the record as the package's "metadata.xml". With rewrite false
    // the package's own document is updated, keeping what the record does
    // not hold; a package without a readable one is written whole. All or
    // nothing: E_FAIL, with the package unchanged, when it cannot be
    // replaced.
    HRESULT Write(const COrvanFilePath& package, bool rewrite);

    // Whether the running program's versions (CGallery::GetProgramVersions)
    // meet every minimum and maximum requirement.
    bool MeetsRequirements();
    // The program names of both requirement lists, each once, appended
    // unless names already holds them.
    void GetDefinedRequirements(CAtlArray<CAtlString>& names);
    // Hidden when the hide-in list matches the language (region-neutrally
    // or exactly); otherwise shown when the show-in list is empty or
    // matches. An empty language is the current gallery language.
    bool IsVisibleInLanguage(const wchar_t* language);
    bool PerformSanityChecks(bool deep);

    // Binary cache. Fixup runs on a record claimed in a loaded cache block:
    // it turns the record's offsets into pointers, claiming and fixing up
    // what they refer to; any bad reference gives E_POINTER (the block is
    // then dropped whole).
    // The record, its strings, then the requirement, title and keyword
    // lists. E_INVALIDARG for a null stream.
    HRESULT Serialize(CGallerySerializationStream* stream) const;
    HRESULT Fixup(GalleryCacheFixup& fixup);

private:
    friend struct GalleryRecordLayout;
    CGalleryMetadata() = default;

    wchar_t* m_pwszIdentifier;
    wchar_t* m_pwszVersion;
    wchar_t* m_pwszSortOverride;
    wchar_t* m_pwszFormat;
    CGalleryLanguageStringCollection* m_pTitle;
    CGalleryLanguageStringCollection* m_pKeywords;
    unsigned long m_ulCreationDateTime;
    wchar_t* m_pwszOriginalId;
    wchar_t* m_pwszShowInLanguages;
    wchar_t* m_pwszHideInLanguages;
    CGalleryKeyedStringCollection* m_pMinimumRequirements;
    CGalleryKeyedStringCollection* m_pMaximumRequirements;
};
#pragma pack(pop)
