/*
 * Holds the descriptive record of a gallery object (identifier, version, titles, keywords, program
 * requirements, languages) and moves it between memory, LOM XML and the binary cache. Load fills
 * the record from an XML element or from a package's metadata entry; Write sends it to an open XML
 * writer, or builds a temporary document and puts that into the package. Serialize and Fixup are a
 * pair: both go through strings and collections in the same order, and the offsets written must
 * match the layout of the class. String fields start at the shared empty string, and a creation
 * time of 0 stands for no date.
 */
#include "CGalleryMetadata.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CGallery.h"
#include "CGalleryItemFileHelper.h"
#include "CGalleryKeyedStringCollection.h"
#include "CGalleryLanguageStringCollection.h"
#include "CGalleryXmlNamespaces.h"
#include "COrvanDirectoryPath.h"
#include "COrvanFilePath.h"
#include "CXMLElementReader.h"
#include "CZipHelper.h"
#include "GalleryCacheFixup.h"
#include "GalleryCacheWrite.h"
#include "GalleryNodeLife.h"
#include "IORVANXMLWriter.h"

#include <boost/make_shared.hpp>
#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <fcntl.h>
#include <string>
#include <tinyxml.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>

// Elements are looked up by their prefixed names, such as "lom:general", not by namespace. A
// document that binds these addresses to other prefixes would therefore not be understood by Load.
const char* const CGalleryXmlNamespaces::Lom = "http://ltsc.ieee.org/xsd/LOM";
const char* const CGalleryXmlNamespaces::Gallery = "http://orvan.example/2006-01/gallery";
// Load and Write both use this entry name, so a package is read back from the place it was written
// to.
const wchar_t* const CGalleryMetadata::PackageEntryName = L"metadata.xml";

namespace {

const char kMetadataObjectUri[] = "http://www.adlnet.org/metadata/MDO_01";
const char kRequirementSource[] = "LOMv1.0";
// Written as the type of every requirement. Load takes this type and the next one, so a
// requirement read with the other type is written back with this one.
const char kRequirementType[] = "browser";
const char kLessonProgramType[] = "x-orvanco-scrivlet";

// Evaluates the call once and leaves the enclosing function on failure; other success codes such
// as S_FALSE carry on. The do/while makes it one statement, so it can stand under an if without
// braces.
#define RETURN_IF_FAILED(call)                                                                               \
    do {                                                                                                     \
        const HRESULT hr_ = (call);                                                                          \
        if (FAILED(hr_))                                                                                     \
            return hr_;                                                                                      \
    } while (0)

// An empty value goes out as the one character U+FEFF, which reads back as
// empty: an element with no text at all would lose its place to some readers.
CAtlStringA xmlText(const wchar_t* value)
{
    return CGallery::ConvertUTF8(CGallery::IsEmptyString(value) ? CGallery::EmptyXmlString : value);
}

// Unlike xmlText, puts nothing in place of an empty value. It suits attributes, and elements that
// are written only when there is a value.
CAtlStringA utf8(const wchar_t* value)
{
    return CGallery::ConvertUTF8(value);
}

// "lom:string" with its language; the attribute is not checked.
HRESULT writeLanguageString(IORVANXMLWriter* writer, const wchar_t* language, const CAtlStringA& text)
{
    RETURN_IF_FAILED(writer->startElement("lom:string"));
    writer->WriteTextAttribute("language", utf8(language));
    RETURN_IF_FAILED(writer->WriteEscapedElementContents(text));
    return writer->endElement("lom:string");
}

// For values without a language: the text sits directly in the element. After a failure the
// element may still be open, so the caller has to give up the whole document.
HRESULT writeTextElement(IORVANXMLWriter* writer, const char* name, const CAtlStringA& text)
{
    RETURN_IF_FAILED(writer->startElement(name));
    RETURN_IF_FAILED(writer->WriteEscapedElementContents(text));
    return writer->endElement(name);
}

// The nested pair LOM uses for vocabulary terms. For "lom:cost" and "no" it writes lom:cost
// holding a lom:source of "LOMv1.0" and a lom:value of "no".
void writeSourceAndValue(IORVANXMLWriter* writer, const char* name, const char* value)
{
    writer->startElement(name);
    writer->WriteEscapedSimpleTextElement("lom:source", kRequirementSource);
    writer->WriteEscapedSimpleTextElement("lom:value", value);
    writer->endElement(name);
}

// The element's text, or empty when it has none.
CAtlString textOf(TiXmlElement* element)
{
    CAtlString value;
    CXMLElementReader::GetElementValueW(element, value);
    return value;
}

// A missing attribute gives an empty language, and the collections drop entries without one.
CAtlString languageOf(TiXmlElement* element)
{
    CAtlString value;
    CXMLElementReader::GetTextAttributeFromNodeW(element, "language", value, CAtlString());
    return value;
}

// Sets the element's first text child (appended when there is none); an
// empty value is stored as U+FEFF.
void SetElementTextValue(TiXmlElement* element, const wchar_t* value)
{
    if (!element)
        return;
    // ToText gives null for any node that is not text, so the loop passes over child elements and
    // stops at the first text node.
    TiXmlText* text = nullptr;
    for (TiXmlNode* child = element->FirstChild(); child && !text; child = child->NextSibling())
        text = child->ToText();
    if (!text) {
        // The element owns the linked node from here on, so it is not deleted in this function.
        TiXmlNode* added = element->LinkEndChild(new TiXmlText(""));
        text = added ? added->ToText() : nullptr;
        if (!text)
            return;
    }
    text->SetValue(xmlText(value).GetString());
}

void removeChildren(TiXmlElement* parent, const char* name)
{
    for (TiXmlElement* child = parent->FirstChildElement(name); child;) {
        // Fetched first: RemoveChild deletes the child, and its sibling link goes with it.
        TiXmlElement* next = child->NextSiblingElement(name);
        parent->RemoveChild(child);
        child = next;
    }
}

// The parent owns the new element; the pointer returned is good only as long as the parent keeps
// it.
TiXmlElement* appendElement(TiXmlElement* parent, const char* name)
{
    TiXmlNode* added = parent->LinkEndChild(new TiXmlElement(name));
    return added ? added->ToElement() : nullptr;
}

// The package's temporary "metadata.xml": created (O_EXCL, 0600) in the
// private temporary folder, so no other process can plant or read it, and
// removed on every way out.
class ReservedTempFile {
public:
    // The path is set only after Reserve has created the file itself, so a failed Reserve deletes
    // nothing that belongs to someone else.
    ~ReservedTempFile()
    {
        if (!m_path.IsEmptyPath())
            CFileManipulator::DeleteFile(m_path);
    }

    HRESULT Reserve()
    {
        const COrvanDirectoryPath folder = COrvanDirectoryPath::GetScrivletTempDirectoryPath();
        if (folder.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(folder))
            return E_FAIL;
        // A free name is free only until someone creates it: claim it.
        for (int attempt = 0; attempt < 100; ++attempt) {
            const COrvanFilePath candidate = folder.CreateTempFileNameInDirectory(L"metadata", L".xml");
            if (candidate.IsEmptyPath())
                return E_FAIL;
            // O_EXCL makes the test for a free name and the creation one step: if another process
            // takes the name first, the open fails with EEXIST and the next name is tried. The
            // handle is closed at once because the XML writer works from the path.
            const int fd = ::open(candidate.GetFilePathStringA_UTF8().GetString(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
            if (fd >= 0) {
                ::close(fd);
                m_path = candidate;
                return S_OK;
            }
            // Only a name already taken is worth another attempt; a full disc or a missing right
            // would fail the same way with the next name.
            if (errno != EEXIST)
                return E_FAIL;
        }
        return E_FAIL;
    }

    const COrvanFilePath& Path() const { return m_path; }

private:
    // Empty until a file has been claimed, which is how the destructor knows whether there is
    // something to delete.
    COrvanFilePath m_path;
};

// The first version of each program, for look-ups by name in one pass: a
// package may list thousands of requirements.
using FirstValues = std::unordered_map<std::wstring, const wchar_t*>;

FirstValues firstValues(CGalleryKeyedStringCollection* requirements)
{
    FirstValues values;
    for (CGalleryKeyedStringEnumerator e = requirements->GetEnumerator(); e.MoveNext();)
        values.emplace(e.GetCurrentKey(), e.GetCurrentString());
    return values;
}

// Null when the program is not listed.
const wchar_t* lookUp(const FirstValues& values, const CAtlString& program)
{
    const auto found = values.find(std::wstring(program.GetString()));
    return found == values.end() ? nullptr : found->second;
}

// Every fourth year, but a century only when 400 divides it: 2000 is a leap year, 2100 is not.
bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

HRESULT CGalleryMetadata::CreateInstance(CGalleryMetadata** out)
{
    return GalleryNodeLife::Create(out);
}

void CGalleryMetadata::DeleteInstance(CGalleryMetadata** p)
{
    GalleryNodeLife::Delete(p);
}

namespace {

// The record may lie at a 4-byte offset of a loaded cache, too loose for a
// pointer to its 8-byte fields: they reach the memory functions as copies.
wchar_t* replaced(wchar_t* current, const wchar_t* text, HRESULT& hr)
{
    // AllocateString gets the address of the local parameter, which is properly aligned, and not
    // that of the field. The setters store the result back even when hr reports a failure, so the
    // field follows whatever the call left in the local.
    hr = CGallery::AllocateString(text, &current);
    return current;
}

} // namespace

// Gives each string field the shared empty string and creates the four collections. Much of the
// code here uses the collections without a null test, so a record whose Initialize failed is not
// fit for use.
HRESULT CGalleryMetadata::Initialize()
{
    // The cast only fits the field type: this string is shared by all empty fields and must not be
    // written to.
    wchar_t* empty = const_cast<wchar_t*>(CGallery::EmptyString);
    m_pwszIdentifier = m_pwszVersion = m_pwszSortOverride = m_pwszFormat = empty;
    m_pwszOriginalId = m_pwszShowInLanguages = m_pwszHideInLanguages = empty;
    m_ulCreationDateTime = 0;
    HRESULT hr = S_OK;
    // The pointer goes in by value and the result is stored back, for the same reason of alignment
    // as in replaced.
    m_pMinimumRequirements = GalleryNodeLife::Created(m_pMinimumRequirements, hr);
    RETURN_IF_FAILED(hr);
    m_pMaximumRequirements = GalleryNodeLife::Created(m_pMaximumRequirements, hr);
    RETURN_IF_FAILED(hr);
    m_pTitle = GalleryNodeLife::Created(m_pTitle, hr);
    RETURN_IF_FAILED(hr);
    m_pKeywords = GalleryNodeLife::Created(m_pKeywords, hr);
    return hr;
}

// Gives up the record's own strings and collections without first calling Dispose on the
// collections; Dispose does that and then ends here.
void CGalleryMetadata::Finalize()
{
    m_pwszIdentifier = GalleryNodeLife::Freed(m_pwszIdentifier);
    m_pwszVersion = GalleryNodeLife::Freed(m_pwszVersion);
    m_pwszSortOverride = GalleryNodeLife::Freed(m_pwszSortOverride);
    m_pwszFormat = GalleryNodeLife::Freed(m_pwszFormat);
    m_pwszOriginalId = GalleryNodeLife::Freed(m_pwszOriginalId);
    m_pwszShowInLanguages = GalleryNodeLife::Freed(m_pwszShowInLanguages);
    m_pwszHideInLanguages = GalleryNodeLife::Freed(m_pwszHideInLanguages);
    m_pMinimumRequirements = GalleryNodeLife::Deleted(m_pMinimumRequirements);
    m_pMaximumRequirements = GalleryNodeLife::Deleted(m_pMaximumRequirements);
    m_pTitle = GalleryNodeLife::Deleted(m_pTitle);
    m_pKeywords = GalleryNodeLife::Deleted(m_pKeywords);
}

// The contents of the collections go before the collections themselves. The null tests matter: a
// record whose Fixup failed has no collections, and still has to be disposable.
void CGalleryMetadata::Dispose()
{
    if (m_pTitle)
        m_pTitle->Dispose();
    if (m_pKeywords)
        m_pKeywords->Dispose();
    if (m_pMinimumRequirements)
        m_pMinimumRequirements->Dispose();
    if (m_pMaximumRequirements)
        m_pMaximumRequirements->Dispose();
    Finalize();
}

// All seven string setters take the same path: the field's value goes to replaced, the pointer
// that comes back is stored, and the result of the allocation is returned.
HRESULT CGalleryMetadata::SetIdentifier(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszIdentifier = replaced(m_pwszIdentifier, text, hr);
    return hr;
}

HRESULT CGalleryMetadata::SetVersion(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszVersion = replaced(m_pwszVersion, text, hr);
    return hr;
}

HRESULT CGalleryMetadata::SetFormat(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszFormat = replaced(m_pwszFormat, text, hr);
    return hr;
}

HRESULT CGalleryMetadata::SetSortOverride(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszSortOverride = replaced(m_pwszSortOverride, text, hr);
    return hr;
}

// Names the object a copy descends from; CopyTo fills it in and passes it on from copy to copy.
HRESULT CGalleryMetadata::SetOriginalId(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszOriginalId = replaced(m_pwszOriginalId, text, hr);
    return hr;
}

// A list separated by semicolons, such as "en;de"; IsVisibleInLanguage splits it. An empty list
// sets no limit.
HRESULT CGalleryMetadata::SetShowInLanguages(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszShowInLanguages = replaced(m_pwszShowInLanguages, text, hr);
    return hr;
}

HRESULT CGalleryMetadata::SetHideInLanguages(const wchar_t* text)
{
    HRESULT hr = S_OK;
    m_pwszHideInLanguages = replaced(m_pwszHideInLanguages, text, hr);
    return hr;
}

// ---- dates ----

unsigned long CGalleryMetadata::NowDateTime()
{
    return static_cast<unsigned long>(std::time(nullptr));
}

// Gives local clock time without a zone, so the text means the same moment only to a reader in the
// same zone. withTime adds the part from "T" on; ParseDateTime reads both forms.
CAtlString CGalleryMetadata::FormatDateTime(unsigned long time, bool withTime)
{
    // localtime_r: the shared result of localtime is not ours to use from
    // the gallery's threads.
    const time_t t = static_cast<time_t>(time);
    struct tm local = {};
    // A time the system cannot convert gives an empty text, which ParseDateTime reads as 0.
    if (!localtime_r(&t, &local))
        return CAtlString();
    CAtlString text;
    // tm_year counts from 1900 and tm_mon from 0: the values 124 and 2 are written as 2024-03.
    if (withTime)
        text.Format(L"%d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour, local.tm_min, local.tm_sec);
    else
        text.Format(L"%d-%02d-%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// A version here is the moment it was made, as text: the date alone or, with withTime, the date
// and the time to the second.
CAtlString CGalleryMetadata::NewVersion(bool withTime)
{
    return FormatDateTime(NowDateTime(), withTime);
}

// The counterpart of FormatDateTime. Text that does not pass the checks gives 0, the same value as
// no date, so callers need no separate error path.
unsigned long CGalleryMetadata::ParseDateTime(const wchar_t* text)
{
    if (CGallery::IsEmptyString(text))
        return 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const int fields
        = std::swscanf(text, L"%d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
    // Three fields are a date alone, and the time then stays at midnight; six are a date with its
    // full time. A time cut short, as in "T10:20", gives five and is refused.
    if (fields != 3 && fields != 6)
        return 0;
    // From 1971 to 2037 the result is above 0 in every time zone and fits a signed 32-bit number,
    // so a real date is never mistaken for the 0 of no date. The tests below 0 are needed because
    // %2d also takes a sign: "-1" as the hour reads as minus one.
    if (year < 1971 || year > 2037 || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return 0;
    // February stands at 29 and common years are sorted out by the extra test. The index month - 1
    // relies on the range check above. Without this step mktime would quietly turn 31 April into 1
    // May.
    static const int kDaysInMonth[] = { 31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    if (day > kDaysInMonth[month - 1] || (month == 2 && day == 29 && !isLeapYear(year)))
        return 0;
    struct tm local = {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // The text is the local clock time FormatDateTime wrote, summer time
    // included: let mktime decide whether daylight saving applies.
    local.tm_isdst = -1;
    const time_t result = std::mktime(&local);
    if (result == static_cast<time_t>(-1) || result < 0)
        return 0;
    return static_cast<unsigned long>(result);
}

// ---- copying ----

HRESULT CGalleryMetadata::CopyTo(CGalleryMetadata* target)
{
    // The target must be another record: its titles and keywords are emptied before this record's
    // are read. A failure on the way returns at once and leaves the target partly filled.
    if (!target)
        return E_INVALIDARG;
    target->m_pKeywords->Dispose();
    target->m_pTitle->Dispose();
    HRESULT hr = target->m_pKeywords->AddRange(m_pKeywords);
    if (FAILED(hr))
        return hr;
    hr = target->m_pTitle->AddRange(m_pTitle);
    if (FAILED(hr))
        return hr;
    RETURN_IF_FAILED(target->SetSortOverride(m_pwszSortOverride));
    RETURN_IF_FAILED(target->SetVersion(m_pwszVersion));
    RETURN_IF_FAILED(target->SetFormat(m_pwszFormat));
    RETURN_IF_FAILED(target->SetIdentifier(m_pwszIdentifier));
    target->m_ulCreationDateTime = m_ulCreationDateTime;
    // The first origin is kept through a chain of copies. Record "a" has no origin, so its copy
    // gets "a"; when that copy is renamed "b" and copied again, the new copy still gets "a" and
    // not "b".
    RETURN_IF_FAILED(target->SetOriginalId(
        CGallery::IsEmptyString(m_pwszOriginalId) ? m_pwszIdentifier : m_pwszOriginalId));
    RETURN_IF_FAILED(target->SetShowInLanguages(m_pwszShowInLanguages));
    RETURN_IF_FAILED(target->SetHideInLanguages(m_pwszHideInLanguages));
    hr = target->m_pMinimumRequirements->AddRange(m_pMinimumRequirements);
    if (FAILED(hr))
        return hr;
    hr = target->m_pMaximumRequirements->AddRange(m_pMaximumRequirements);
    // Any success code, S_FALSE included, comes back as plain S_OK.
    return FAILED(hr) ? hr : S_OK;
}

// ---- reading ----

HRESULT CGalleryMetadata::Load(TiXmlElement* lom)
{
    // Only a null element is refused. A part that is absent from the XML leaves its field as it
    // was, so loading into a record already in use updates it and does not reset it.
    if (!lom)
        return E_INVALIDARG;

    // The names form a path, one level for each, and the closing nullptr ends the list; a call
    // without it would read past its arguments.
    if (TiXmlElement* entry
        = CGallery::GetTiXmlChildElement(lom, "lom:general", "lom:identifier", "lom:entry", nullptr))
        SetIdentifier(textOf(entry));

    if (TiXmlElement* title = CGallery::GetTiXmlChildElement(lom, "lom:general", "lom:title", nullptr)) {
        // A title element replaces the titles as a whole: one with no strings inside leaves the
        // record without a title.
        m_pTitle->RemoveAll();
        CAtlArray<TiXmlElement*> strings;
        CXMLElementReader::GetNamedChildNodes(title, strings, "/lom:string");
        // Parallel arrays: the language at index i belongs to the text at index i, so each pass
        // has to add to both.
        CAtlArray<CAtlString> languages, texts;
        for (size_t i = 0; i < strings.GetCount(); ++i) {
            const CAtlString text = textOf(strings[i]);
            languages.Add(languageOf(strings[i]));
            // The U+FEFF that Write puts out for an empty title becomes a truly empty string
            // again.
            texts.Add(CGallery::IsEmptyString(text) ? CAtlString() : text);
        }
        // Entries without a language are dropped by the collection.
        m_pTitle->AddAll(languages, texts);
    }

    TiXmlElement* version
        = CGallery::GetTiXmlChildElement(lom, "lom:lifeCycle", "lom:version", "lom:string", nullptr);
    if (version)
        SetVersion(textOf(version));

    if (TiXmlElement* general = CGallery::GetTiXmlChildElement(lom, "lom:general", nullptr)) {
        m_pKeywords->RemoveAll();
        // Keywords are flattened: one lom:keyword with an English and a German string gives two
        // entries. Write later gives each of them a lom:keyword of its own.
        CAtlArray<CAtlString> languages, texts;
        for (TiXmlElement* keyword = general->FirstChildElement("lom:keyword"); keyword;
             keyword = keyword->NextSiblingElement("lom:keyword")) {
            for (TiXmlElement* string = keyword->FirstChildElement("lom:string"); string;
                 string = string->NextSiblingElement("lom:string")) {
                languages.Add(languageOf(string));
                texts.Add(textOf(string));
            }
        }
        m_pKeywords->AddAll(languages, texts);
    }

    if (TiXmlElement* format = CGallery::GetTiXmlChildElement(lom, "lom:technical", "lom:format", nullptr))
        SetFormat(textOf(format));

    if (TiXmlElement* technical = CGallery::GetTiXmlChildElement(lom, "lom:technical", nullptr)) {
        // Two pairs of parallel arrays, one for lower and one for upper version limits. A
        // composite that has both limits adds its program to both pairs.
        CAtlArray<CAtlString> minimumPrograms, minimumVersions, maximumPrograms, maximumVersions;
        for (TiXmlElement* requirement = technical->FirstChildElement("lom:requirement"); requirement;
             requirement = requirement->NextSiblingElement("lom:requirement")) {
            for (TiXmlElement* composite = requirement->FirstChildElement("lom:orComposite"); composite;
                 composite = composite->NextSiblingElement("lom:orComposite")) {
                TiXmlElement* type
                    = CGallery::GetTiXmlChildElement(composite, "lom:type", "lom:value", nullptr);
                TiXmlElement* name
                    = CGallery::GetTiXmlChildElement(composite, "lom:name", "lom:value", nullptr);
                if (!type || !name)
                    continue;
                // Requirements of other types are passed over, as are those without a type, a name
                // or a program.
                const CAtlStringA typeText = utf8(textOf(type));
                if (typeText != kRequirementType && typeText != kLessonProgramType)
                    continue;
                const CAtlString program = textOf(name);
                if (CGallery::IsEmptyString(program))
                    continue;
                // A composite with neither limit adds nothing, so its program is not remembered
                // and Write will not list it.
                if (TiXmlElement* minimum = composite->FirstChildElement("lom:minimumVersion")) {
                    minimumPrograms.Add(program);
                    minimumVersions.Add(textOf(minimum));
                }
                if (TiXmlElement* maximum = composite->FirstChildElement("lom:maximumVersion")) {
                    maximumPrograms.Add(program);
                    maximumVersions.Add(textOf(maximum));
                }
            }
        }
        m_pMinimumRequirements->AddAll(minimumPrograms, minimumVersions);
        m_pMaximumRequirements->AddAll(maximumPrograms, maximumVersions);
    }

    if (TiXmlElement* sort
        = CGallery::GetTiXmlChildElement(lom, "lom:general", "orvangallery:sortoverride", nullptr)) {
        // Cleared as soon as the element is there, so an empty sort override removes the old
        // value; only when the element is absent does the old one stay.
        SetSortOverride(nullptr);
        if (TiXmlElement* string = sort->FirstChildElement("lom:string")) {
            const CAtlString text = textOf(string);
            if (!CGallery::IsEmptyString(text))
                SetSortOverride(text);
        }
    }

    if (TiXmlElement* created
        = CGallery::GetTiXmlChildElement(lom, "lom:lifeCycle", "orvangallery:creationdatetime", nullptr))
        m_ulCreationDateTime = ParseDateTime(textOf(created));

    if (version)
        SetVersion(textOf(version));

    // Three single-value elements under lom:general that share one rule: a text that is not empty
    // goes to the setter, while an empty element leaves the earlier value in place.
    const struct {
        const char* name;
        HRESULT (CGalleryMetadata::*set)(const wchar_t*);
    } lists[] = {
        { "orvangallery:originalid", &CGalleryMetadata::SetOriginalId },
        { "orvangallery:showinlanguages", &CGalleryMetadata::SetShowInLanguages },
        { "orvangallery:hideinlanguages", &CGalleryMetadata::SetHideInLanguages },
    };
    for (const auto& list : lists) {
        if (TiXmlElement* element = CGallery::GetTiXmlChildElement(lom, "lom:general", list.name, nullptr)) {
            const CAtlString text = textOf(element);
            if (!CGallery::IsEmptyString(text))
                (this->*list.set)(text);
        }
    }
    return S_OK;
}

HRESULT CGalleryMetadata::Load(const COrvanFilePath& package)
{
    // Reads the metadata entry of the package into a document that lives only for this call; the
    // strings are taken over into the record by the other Load.
    const boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
    const HRESULT hr
        = CGalleryItemFileHelper::GetDocumentForInternalXMLFile(package, PackageEntryName, document);
    if (FAILED(hr))
        return hr;
    // A document without a root element gives null here, which the other Load answers with
    // E_INVALIDARG.
    return Load(document->FirstChildElement());
}

// ---- writing ----

HRESULT CGalleryMetadata::Write(IORVANXMLWriter* writer, bool embedded)
{
    // Writes the record as one lom:lom element into a document that is already open. After a
    // failure elements may still be open, so the caller must discard the document and not commit
    // it.
    if (!writer)
        return E_INVALIDARG;
    RETURN_IF_FAILED(writer->startElement("lom:lom"));
    // Embedded in a larger document, the element relies on that document to bind both prefixes; on
    // its own it has to bind them itself.
    if (!embedded) {
        RETURN_IF_FAILED(writer->WriteTextAttribute("xmlns:lom", CGalleryXmlNamespaces::Lom));
        RETURN_IF_FAILED(writer->WriteTextAttribute("xmlns:orvangallery", CGalleryXmlNamespaces::Gallery));
    }

    RETURN_IF_FAILED(writer->startElement("lom:metaMetadata"));
    RETURN_IF_FAILED(writer->startElement("lom:identifier"));
    writer->WriteEscapedSimpleTextElement("lom:catalog", "URI");
    writer->WriteEscapedSimpleTextElement("lom:entry", kMetadataObjectUri);
    RETURN_IF_FAILED(writer->endElement("lom:identifier"));
    writer->WriteEscapedSimpleTextElement("lom:metadataSchema", "LOMv1.0");
    writer->WriteEscapedSimpleTextElement("lom:metadataSchema", "SCORM_CAM_v1.3");
    RETURN_IF_FAILED(writer->endElement("lom:metaMetadata"));

    RETURN_IF_FAILED(writer->startElement("lom:general"));
    RETURN_IF_FAILED(writer->startElement("lom:identifier"));
    writer->WriteEscapedSimpleTextElement("lom:category", "URI");
    writer->WriteEscapedSimpleTextElement("lom:entry", utf8(m_pwszIdentifier));
    RETURN_IF_FAILED(writer->endElement("lom:identifier"));

    // Readers want at least one title, and a description; the description
    // repeats the first title.
    RETURN_IF_FAILED(writer->startElement("lom:title"));
    // These two stand when there are no titles. Otherwise they take the first entry before the
    // loop moves on, since the description further down repeats it.
    const wchar_t* firstLanguage = CGallery::DefaultLanguage;
    const wchar_t* firstTitle = CGallery::EmptyString;
    CGalleryLanguageStringEnumerator titles = m_pTitle->GetEnumerator();
    if (titles.MoveNext()) {
        firstLanguage = titles.GetCurrentLanguage();
        firstTitle = titles.GetCurrentString();
        // MoveNext has already stepped onto the first title, so the body runs before the next
        // step; a plain while loop would skip that title.
        do {
            RETURN_IF_FAILED(
                writeLanguageString(writer, titles.GetCurrentLanguage(), xmlText(titles.GetCurrentString())));
        } while (titles.MoveNext());
    } else {
        RETURN_IF_FAILED(writeLanguageString(writer, CGallery::DefaultLanguage, xmlText(nullptr)));
    }
    RETURN_IF_FAILED(writer->endElement("lom:title"));
    RETURN_IF_FAILED(writer->startElement("lom:description"));
    RETURN_IF_FAILED(writeLanguageString(writer, firstLanguage, xmlText(firstTitle)));
    RETURN_IF_FAILED(writer->endElement("lom:description"));

    CGalleryLanguageStringEnumerator keywords = m_pKeywords->GetEnumerator();
    if (keywords.MoveNext()) {
        do {
            writer->startElement("lom:keyword");
            writeLanguageString(writer, keywords.GetCurrentLanguage(), utf8(keywords.GetCurrentString()));
            writer->endElement("lom:keyword");
        } while (keywords.MoveNext());
    } else {
        // A record without keywords still gets one keyword element, in the default language and
        // holding only U+FEFF.
        writer->startElement("lom:keyword");
        writeLanguageString(writer, CGallery::DefaultLanguage, xmlText(nullptr));
        writer->endElement("lom:keyword");
    }

    // From here to the end of lom:general an empty field gets no element at all, so plain utf8 is
    // enough. updateDocument differs: there an old element may exist and has to be overwritten.
    if (!CGallery::IsEmptyString(m_pwszSortOverride)) {
        RETURN_IF_FAILED(writer->startElement("orvangallery:sortoverride"));
        RETURN_IF_FAILED(writeLanguageString(writer, CGallery::DefaultLanguage, utf8(m_pwszSortOverride)));
        RETURN_IF_FAILED(writer->endElement("orvangallery:sortoverride"));
    }
    if (!CGallery::IsEmptyString(m_pwszOriginalId))
        RETURN_IF_FAILED(writeTextElement(writer, "orvangallery:originalid", utf8(m_pwszOriginalId)));
    if (!CGallery::IsEmptyString(m_pwszShowInLanguages))
        RETURN_IF_FAILED(
            writeTextElement(writer, "orvangallery:showinlanguages", utf8(m_pwszShowInLanguages)));
    if (!CGallery::IsEmptyString(m_pwszHideInLanguages))
        RETURN_IF_FAILED(
            writeTextElement(writer, "orvangallery:hideinlanguages", utf8(m_pwszHideInLanguages)));
    RETURN_IF_FAILED(writer->endElement("lom:general"));

    RETURN_IF_FAILED(writer->startElement("lom:technical"));
    writer->WriteEscapedSimpleTextElement("lom:format", xmlText(m_pwszFormat));
    CAtlArray<CAtlString> programs;
    // One requirement for each program named in either collection. With minimums for "a" and "b"
    // and a maximum for "a", the programs are "a", "b": "a" gets both limits in one composite, "b"
    // only its minimum.
    GetDefinedRequirements(programs);
    const FirstValues minimumOf = firstValues(m_pMinimumRequirements);
    const FirstValues maximumOf = firstValues(m_pMaximumRequirements);
    for (size_t i = 0; i < programs.GetCount(); ++i) {
        RETURN_IF_FAILED(writer->startElement("lom:requirement"));
        RETURN_IF_FAILED(writer->startElement("lom:orComposite"));
        writeSourceAndValue(writer, "lom:type", kRequirementType);
        writeSourceAndValue(writer, "lom:name", utf8(programs[i]));
        // A program need not have both limits, and the one that is missing gets no element. An
        // empty version is left out as well.
        const wchar_t* minimum = lookUp(minimumOf, programs[i]);
        if (!CGallery::IsEmptyString(minimum))
            writer->WriteEscapedSimpleTextElement("lom:minimumVersion", utf8(minimum));
        const wchar_t* maximum = lookUp(maximumOf, programs[i]);
        if (!CGallery::IsEmptyString(maximum))
            writer->WriteEscapedSimpleTextElement("lom:maximumVersion", utf8(maximum));
        RETURN_IF_FAILED(writer->endElement("lom:orComposite"));
        RETURN_IF_FAILED(writer->endElement("lom:requirement"));
    }
    RETURN_IF_FAILED(writer->endElement("lom:technical"));

    RETURN_IF_FAILED(writer->startElement("lom:rights"));
    writeSourceAndValue(writer, "lom:cost", "no");
    writeSourceAndValue(writer, "lom:copyrightAndOtherRestrictions", "yes");
    RETURN_IF_FAILED(writer->startElement("lom:description"));
    RETURN_IF_FAILED(writeLanguageString(writer, CGallery::DefaultLanguage, xmlText(nullptr)));
    RETURN_IF_FAILED(writer->endElement("lom:description"));
    RETURN_IF_FAILED(writer->endElement("lom:rights"));

    RETURN_IF_FAILED(writer->startElement("lom:lifeCycle"));
    // 0 means no date and is left out. The time is written too, so ParseDateTime gets back the
    // second and not just the day.
    if (m_ulCreationDateTime != 0)
        RETURN_IF_FAILED(writeTextElement(
            writer, "orvangallery:creationdatetime", utf8(FormatDateTime(m_ulCreationDateTime, true))));
    RETURN_IF_FAILED(writer->startElement("lom:version"));
    RETURN_IF_FAILED(writeLanguageString(writer, CGallery::DefaultLanguage, xmlText(m_pwszVersion)));
    RETURN_IF_FAILED(writer->endElement("lom:version"));
    writeSourceAndValue(writer, "lom:status", "final");
    RETURN_IF_FAILED(writer->endElement("lom:lifeCycle"));

    RETURN_IF_FAILED(writer->endElement("lom:lom"));
    return S_OK;
}

namespace {

// Brings the package's own LOM document up to the record, keeping every
// element the record does not hold.
void updateDocument(TiXmlElement* root, CGalleryMetadata& record)
{
    // The Create form of the look-up adds what is missing along the path. Should it still give
    // null, SetElementTextValue does nothing and the other fields are updated all the same.
    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:general", "lom:identifier", "lom:entry", nullptr),
        record.GetIdentifier());

    if (TiXmlElement* title
        = CGallery::GetTiXmlChildElementCreate(root, "lom:general", "lom:title", nullptr)) {
        // Takes out everything under the title, so languages that the record no longer has do not
        // survive in the package.
        title->Clear();
        for (CGalleryLanguageStringEnumerator e = record.GetTitle()->GetEnumerator(); e.MoveNext();) {
            if (TiXmlElement* string = appendElement(title, "lom:string")) {
                string->SetAttribute("language", utf8(e.GetCurrentLanguage()).GetString());
                SetElementTextValue(string, e.GetCurrentString());
            }
        }
    }

    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:lifeCycle", "lom:version", "lom:string", nullptr),
        record.GetVersion());

    if (TiXmlElement* general = CGallery::GetTiXmlChildElementCreate(root, "lom:general", nullptr)) {
        // Only the keywords are taken out of lom:general; its other children stay. The new ones
        // are linked at the end, behind those children.
        removeChildren(general, "lom:keyword");
        for (CGalleryLanguageStringEnumerator e = record.GetKeywords()->GetEnumerator(); e.MoveNext();) {
            TiXmlElement* keyword = appendElement(general, "lom:keyword");
            TiXmlElement* string = keyword ? appendElement(keyword, "lom:string") : nullptr;
            if (string) {
                string->SetAttribute("language", utf8(e.GetCurrentLanguage()).GetString());
                SetElementTextValue(string, e.GetCurrentString());
            }
        }
    }

    // Empty values are written here too, as U+FEFF: skipping them would leave the old text in the
    // package. Load takes such a text as empty.
    SetElementTextValue(CGallery::GetTiXmlChildElementCreate(
                            root, "lom:general", "orvangallery:sortoverride", "lom:string", nullptr),
        record.GetSortOverride());
    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:general", "orvangallery:originalid", nullptr),
        record.GetOriginalId());
    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:general", "orvangallery:showinlanguages", nullptr),
        record.GetShowInLanguages());
    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:general", "orvangallery:hideinlanguages", nullptr),
        record.GetHideInLanguages());
    // A date of 0 comes out as a moment in 1969 or 1970, depending on the zone. Both years lie
    // below the first one ParseDateTime accepts, so it is read back as 0.
    SetElementTextValue(
        CGallery::GetTiXmlChildElementCreate(root, "lom:lifeCycle", "orvangallery:creationdatetime", nullptr),
        CGalleryMetadata::FormatDateTime(record.GetCreationDateTime(), true));
    SetElementTextValue(CGallery::GetTiXmlChildElementCreate(root, "lom:technical", "lom:format", nullptr),
        record.GetFormat());

    TiXmlElement* technical = CGallery::GetTiXmlChildElementCreate(root, "lom:technical", nullptr);
    if (!technical)
        return;
    // The old requirements go before the collections are looked at, so a record without any also
    // clears them from the package.
    removeChildren(technical, "lom:requirement");
    CGalleryKeyedStringCollection* minimum = record.GetMinimumRequirements();
    CGalleryKeyedStringCollection* maximum = record.GetMaximumRequirements();
    if (minimum->GetCount() == 0 && maximum->GetCount() == 0)
        return;
    CAtlArray<CAtlString> programs;
    record.GetDefinedRequirements(programs);
    const FirstValues minimumOf = firstValues(minimum);
    const FirstValues maximumOf = firstValues(maximum);
    for (size_t i = 0; i < programs.GetCount(); ++i) {
        // A new element for each program, so that the look-ups below cannot land in the
        // requirement of another program.
        TiXmlElement* requirement = appendElement(technical, "lom:requirement");
        if (!requirement)
            return;
        // Paths within the requirement, with their texts. The first look-up creates
        // lom:orComposite, and the later ones find that same element, so all parts end up in one
        // composite.
        const struct {
            const char* child;
            const char* leaf;
            CAtlString value;
        } parts[] = {
            { "lom:type", "lom:source", CAtlString(kRequirementSource) },
            { "lom:type", "lom:value", CAtlString(kRequirementType) },
            { "lom:name", "lom:source", CAtlString(kRequirementSource) },
            { "lom:name", "lom:value", programs[i] },
        };
        for (const auto& part : parts)
            SetElementTextValue(CGallery::GetTiXmlChildElementCreate(
                                    requirement, "lom:orComposite", part.child, part.leaf, nullptr),
                part.value);
        // Null means that the program has no such limit. An empty version is not null: here it
        // gets an element holding U+FEFF, whereas the other Write leaves it out.
        if (const wchar_t* version = lookUp(minimumOf, programs[i]))
            SetElementTextValue(CGallery::GetTiXmlChildElementCreate(
                                    requirement, "lom:orComposite", "lom:minimumVersion", nullptr),
                version);
        if (const wchar_t* version = lookUp(maximumOf, programs[i]))
            SetElementTextValue(CGallery::GetTiXmlChildElementCreate(
                                    requirement, "lom:orComposite", "lom:maximumVersion", nullptr),
                version);
    }
}

} // namespace

// Puts the record into the package's metadata entry. With rewrite the document is made anew;
// without it the package's own document is updated, so elements unknown to the record survive. The
// work goes into a temporary file, and the package itself is touched only by the last call.
HRESULT CGalleryMetadata::Write(const COrvanFilePath& package, bool rewrite)
{
    // The archive is rewritten beside the package and renamed over it, which
    // a writable folder allows even for a package its owner made read-only.
    if (::faccessat(AT_FDCWD, package.GetFilePathStringA_UTF8().GetString(), W_OK, AT_EACCESS) != 0)
        return E_FAIL;
    // Its destructor deletes the file on every return below, the successful one included, so it
    // has to live until the archive has been updated.
    ReservedTempFile temp;
    RETURN_IF_FAILED(temp.Reserve());

    // Stays null when the document is to be written whole: on request, or because the package has
    // no readable metadata with a root element.
    boost::shared_ptr<TiXmlDocument> document;
    if (!rewrite) {
        document = boost::make_shared<TiXmlDocument>();
        if (FAILED(CGalleryItemFileHelper::GetDocumentForInternalXMLFile(package, PackageEntryName, document))
            || !document->RootElement())
            document.reset(); // nothing to update: written whole
    }
    if (document)
        updateDocument(document->RootElement(), *this);

    IORVANXMLWriter* writer = nullptr;
    HRESULT hr = IORVANXMLWriter::CreateORVANXMLWriter(&writer, temp.Path());
    if (FAILED(hr))
        return hr;
    // The header is written here because both branches below begin with the root element.
    hr = writer->OutputXMLHeader();
    if (SUCCEEDED(hr))
        hr = document ? writer->CopyElementToXMLWriter(document->RootElement()) : Write(writer, false);
    // Only a committed file may go into the package: a short one would
    // replace good metadata with a broken document.
    if (SUCCEEDED(hr))
        hr = writer->Commit();
    else
        writer->Discard();
    // Needed on both ways, after Commit as after Discard, and before the archive step reads the
    // finished file by its path.
    writer->Release();
    if (FAILED(hr))
        return hr;
    return CZipHelper::ReplaceFileInArchive(package, PackageEntryName, temp.Path()) ? S_OK : E_FAIL;
}

// ---- requirements and languages ----

bool CGalleryMetadata::MeetsRequirements()
{
    // True when every listed program is present with a version inside its limits. Both limits are
    // inclusive: a minimum of 6.0 is met by 6.0. Without the table of present versions the answer
    // is false, even for a record that requires nothing.
    CGalleryKeyedStringCollection* versions = CGallery::GetProgramVersions();
    if (!versions)
        return false;
    for (CGalleryKeyedStringEnumerator e = m_pMinimumRequirements->GetEnumerator(); e.MoveNext();) {
        if (!versions->Contains(e.GetCurrentKey())
            || CGallery::CompareProgramVersion(versions->GetString(e.GetCurrentKey()), e.GetCurrentString())
                < 0)
            return false;
    }
    // A program with only an upper limit must still be present; being absent does not count as
    // being old enough.
    for (CGalleryKeyedStringEnumerator e = m_pMaximumRequirements->GetEnumerator(); e.MoveNext();) {
        if (!versions->Contains(e.GetCurrentKey())
            || CGallery::CompareProgramVersion(versions->GetString(e.GetCurrentKey()), e.GetCurrentString())
                > 0)
            return false;
    }
    return true;
}

void CGalleryMetadata::GetDefinedRequirements(CAtlArray<CAtlString>& names)
{
    // A set, not a scan of names per key: a package may list thousands.
    std::unordered_set<std::wstring> known;
    // Names already in the caller's array are kept and count as known, so the call adds to the
    // array and does not repeat them.
    for (size_t i = 0; i < names.GetCount(); ++i)
        known.emplace(names[i].GetString());
    // Minimums come first, then programs that have only a maximum. This order becomes the order of
    // the requirements in the XML.
    for (CGalleryKeyedStringCollection* requirements : { m_pMinimumRequirements, m_pMaximumRequirements }) {
        for (CGalleryKeyedStringEnumerator e = requirements->GetEnumerator(); e.MoveNext();) {
            // second is true only when the key was not in the set yet. Minimums "a", "b" and
            // maximums "b", "c" thus give "a", "b", "c".
            if (known.emplace(e.GetCurrentKey()).second)
                names.Add(CAtlString(e.GetCurrentKey()));
        }
    }
}

bool CGalleryMetadata::IsVisibleInLanguage(const wchar_t* language)
{
    // No language given means the current one.
    const CAtlString wanted(CGallery::IsEmptyString(language) ? CGallery::GetCurrentLanguage() : language);
    const auto listMatches = [&wanted](const wchar_t* list) {
        CAtlArray<CAtlString> pieces;
        CGallery::Split(list, pieces, L";");
        for (size_t i = 0; i < pieces.GetCount(); ++i) {
            // One piece that matches at least at the neutral level is enough for the whole list.
            if (CGallery::MatchLanguages(pieces[i], wanted) >= eGalleryLanguageMatchNeutral)
                return true;
        }
        return false;
    };
    // Hiding is tested first and wins: a language matched by both lists is not shown. With neither
    // list set, the object is visible in every language.
    if (!CGallery::IsEmptyString(m_pwszHideInLanguages) && listMatches(m_pwszHideInLanguages))
        return false;
    return CGallery::IsEmptyString(m_pwszShowInLanguages) || listMatches(m_pwszShowInLanguages);
}

bool CGalleryMetadata::PerformSanityChecks(bool deep)
{
    // ParseDateTime cannot produce this value, since its last year ends below 0x80000000. This is
    // the only test made when deep is false.
    if (m_ulCreationDateTime == 0xFFFFFFFFul)
        return false;
    if (!deep)
        return true;
    for (const wchar_t* field : { m_pwszFormat, m_pwszHideInLanguages, m_pwszIdentifier, m_pwszOriginalId,
             m_pwszShowInLanguages, m_pwszSortOverride, m_pwszVersion }) {
        if (!CGallery::CheckStringSanity(field))
            return false;
    }
    // Each pointer is tested before it is followed. A record whose Fixup failed has null
    // collections and so does not pass the deep check.
    return m_pMinimumRequirements && m_pMinimumRequirements->PerformSanityChecks(true)
        && m_pMaximumRequirements && m_pMaximumRequirements->PerformSanityChecks(true) && m_pKeywords
        && m_pKeywords->PerformSanityChecks(true) && m_pTitle && m_pTitle->PerformSanityChecks(true);
}

// ---- binary cache ----

HRESULT CGalleryMetadata::Serialize(CGallerySerializationStream* stream) const
{
    // Writes a fixed-size image of the record first, then the strings and collections it refers
    // to. Fixup claims them in the same order, so a change to the order here needs the same change
    // there.
    if (!stream)
        return E_INVALIDARG;
    GalleryCacheWrite::Record record(sizeof(CGalleryMetadata));
    // 48 is the byte offset of the creation time in the class; the numbers below are offsets of
    // the same kind. With fields of 8 bytes, the title at 32 and the keywords at 40 fill the gap
    // before it. A member added, removed or moved in the class shifts them.
    record.Put64(48, m_ulCreationDateTime);
    // Filled in by the write of the record: the strings and links below name their field by this
    // position and the offset within the record.
    unsigned long position = 0;
    HRESULT hr = record.Write(stream, &position);
    if (FAILED(hr))
        return hr;
    const struct {
        unsigned long field;
        const wchar_t* text;
    } strings[]
        = { { 0, m_pwszIdentifier }, { 8, m_pwszVersion }, { 16, m_pwszSortOverride }, { 24, m_pwszFormat },
              { 56, m_pwszOriginalId }, { 64, m_pwszShowInLanguages }, { 72, m_pwszHideInLanguages } };
    for (const auto& string : strings) {
        if (FAILED(hr = stream->Serialize(position, string.field, string.text)))
            return hr;
    }
    // The maximums go before the minimums although their field lies behind, at 88 against 80. Each
    // Link has to stand directly before the Serialize of its own collection, so the two calls stay
    // together.
    if (CGalleryKeyedStringCollection* maximum = m_pMaximumRequirements) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 88))
            || FAILED(hr = maximum->Serialize(stream)))
            return hr;
    }
    if (CGalleryKeyedStringCollection* minimum = m_pMinimumRequirements) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 80))
            || FAILED(hr = minimum->Serialize(stream)))
            return hr;
    }
    if (CGalleryLanguageStringCollection* title = m_pTitle) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 32))
            || FAILED(hr = title->Serialize(stream)))
            return hr;
    }
    if (CGalleryLanguageStringCollection* keywords = m_pKeywords) {
        if (FAILED(hr = GalleryCacheWrite::Link(stream, position, 40))
            || FAILED(hr = keywords->Serialize(stream)))
            return hr;
    }
    return S_OK;
}

// Turns the offsets of a loaded record back into pointers. The fields are passed by value and the
// results go to locals, so no address of a possibly misaligned field is handed out.
HRESULT CGalleryMetadata::Fixup(GalleryCacheFixup& fixup)
{
    // Claimed in the order written; every field is resolved before it is
    // stored, so a failure leaves no offset posing as a pointer.
    wchar_t* identifier = nullptr;
    wchar_t* version = nullptr;
    wchar_t* sortOverride = nullptr;
    wchar_t* format = nullptr;
    wchar_t* originalId = nullptr;
    wchar_t* showIn = nullptr;
    wchar_t* hideIn = nullptr;
    CGalleryKeyedStringCollection* maximum = nullptr;
    CGalleryKeyedStringCollection* minimum = nullptr;
    CGalleryLanguageStringCollection* title = nullptr;
    CGalleryLanguageStringCollection* keywords = nullptr;
    // The chain stops at the first failure. Each collection is fixed up only after Forward has
    // succeeded for it, and before the next one is claimed, which mirrors the order of writing.
    const bool good = fixup.String(m_pwszIdentifier, &identifier) && fixup.String(m_pwszVersion, &version)
        && fixup.String(m_pwszSortOverride, &sortOverride) && fixup.String(m_pwszFormat, &format)
        && fixup.String(m_pwszOriginalId, &originalId) && fixup.String(m_pwszShowInLanguages, &showIn)
        && fixup.String(m_pwszHideInLanguages, &hideIn)
        && fixup.Forward(m_pMaximumRequirements, &maximum, false) && SUCCEEDED(maximum->Fixup(fixup))
        && fixup.Forward(m_pMinimumRequirements, &minimum, false) && SUCCEEDED(minimum->Fixup(fixup))
        && fixup.Forward(m_pTitle, &title, false) && SUCCEEDED(title->Fixup(fixup))
        && fixup.Forward(m_pKeywords, &keywords, false) && SUCCEEDED(keywords->Fixup(fixup));
    // After a failure the string fields get the shared empty string and the collections null, even
    // those already resolved. Dispose and PerformSanityChecks test for these nulls, so a failed
    // record can still be handed to both.
    wchar_t* empty = const_cast<wchar_t*>(CGallery::EmptyString);
    m_pwszIdentifier = good ? identifier : empty;
    m_pwszVersion = good ? version : empty;
    m_pwszSortOverride = good ? sortOverride : empty;
    m_pwszFormat = good ? format : empty;
    m_pwszOriginalId = good ? originalId : empty;
    m_pwszShowInLanguages = good ? showIn : empty;
    m_pwszHideInLanguages = good ? hideIn : empty;
    m_pMaximumRequirements = good ? maximum : nullptr;
    m_pMinimumRequirements = good ? minimum : nullptr;
    m_pTitle = good ? title : nullptr;
    m_pKeywords = good ? keywords : nullptr;
    return good ? S_OK : E_POINTER;
}
