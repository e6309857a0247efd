// "metadata.xml" of packages and lessons: an IEEE LOM record, and the
// minimum versions a lesson's record names.

#include "CGalleryItemFileHelper.h"
#include "CGalleryItemSources.h"
#include "CGalleryXmlNamespaces.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"

#include <cstdarg>
#include <cstdio>
#include <tinyxml.h>

namespace {

// Together with its type, this name identifies the requirement that UpdateMetadataRequirements
// adds and removes.
const char kMetadataResponseCore[] = "http://orvan.example/scrivlet/core";

// An empty value is written as U+FEFF so that no element is empty.
CAtlStringA FormatUnicodeStrMetadataXml(const CAtlString& value)
{
    // One character, three bytes in UTF-8. Code that reads the record back gets this mark, not an
    // empty string, for a value that was not given.
    if (value.IsEmpty())
        return MakeUTF8StringFromUnicodeString(CAtlString(L"\xFEFF"));
    return MakeUTF8StringFromUnicodeString(value);
}

CAtlStringA MetadataCreationTime()
{
    const std::tm now = CGalleryItemSources::LocalTime();
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 109 and 0 are written as "2009-01". The time
    // is local and carries no zone offset.
    std::snprintf(text, sizeof text, "%d-%02d-%02dT%02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
        now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return CAtlStringA(text);
}

// Writes elements and stops at the first failed start or end.
class MetadataElements {
public:
    // Keeps a plain pointer without owning it, so the writer must outlive this object.
    explicit MetadataElements(IORVANXMLWriter* writer)
        : m_writer(writer)
    {
    }
    bool Start(const char* name)
    {
        // After one failure Start and End do nothing more and return false. This lets the callers
        // join steps with && and ignore the outcome of a chain: the next chain stops at its first
        // step, and Result still gives the first error.
        if (FAILED(m_result))
            return false;
        const HRESULT result = m_writer->startElement(name);
        if (FAILED(result))
            m_result = result;
        return SUCCEEDED(result);
    }
    bool End(const char* name)
    {
        if (FAILED(m_result))
            return false;
        const HRESULT result = m_writer->endElement(name);
        if (FAILED(result))
            m_result = result;
        return SUCCEEDED(result);
    }
    bool Failed() const { return FAILED(m_result); }
    HRESULT Result() const { return m_result; }
    // Gives direct access for the header and attributes. Results of calls made this way are not
    // recorded and don't stop later elements.
    IORVANXMLWriter* operator->() const { return m_writer; }

    // <name>text</name>, the text escaped.
    bool Simple(const char* name, const char* text)
    {
        // When the start fails no text is written, as it would otherwise land in the enclosing
        // element.
        if (!Start(name))
            return false;
        m_writer->WriteEscapedElementContents(text);
        return End(name);
    }
    // <outer><lom:source>LOMv1.0</lom:source><lom:value>value</lom:value></outer>
    bool Vocabulary(const char* outer, const char* value)
    {
        return Start(outer) && Simple("lom:source", "LOMv1.0") && Simple("lom:value", value) && End(outer);
    }
    // <outer><lom:string language="en">text</lom:string></outer>
    bool LangString(const char* outer, const CAtlStringA& text, bool escape = true)
    {
        if (!Start(outer) || !Start("lom:string"))
            return false;
        // The attribute has to come right after the start of lom:string, before its text. With
        // escape false the text goes out verbatim, so it must already be valid XML content.
        m_writer->WriteTextAttribute("language", "en");
        if (escape)
            m_writer->WriteEscapedElementContents(text.GetString());
        else
            m_writer->WriteElementContents(text.GetString());
        return End("lom:string") && End(outer);
    }

private:
    IORVANXMLWriter* m_writer;
    HRESULT m_result = S_OK;
};

// Passes a null element through as null, so steps can be chained without a check after each.
TiXmlElement* MetadataChild(TiXmlElement* element, const char* name, bool create)
{
    if (!element)
        return nullptr;
    TiXmlElement* child = element->FirstChildElement(name);
    // InsertEndChild stores a copy of the temporary and returns the copy, which the tree owns.
    if (!child && create)
        child = element->InsertEndChild(TiXmlElement(name))->ToElement();
    return child;
}

TiXmlElement* MetadataWalk(TiXmlElement* element, bool create, va_list names)
{
    // The null at the end of the names stops the loop; without it va_arg would read past the
    // arguments. A step that gives null ends the walk early. Starting and ending the list is left
    // to the two wrappers.
    for (const char* name = va_arg(names, const char*); name && element; name = va_arg(names, const char*))
        element = MetadataChild(element, name, create);
    return element;
}

// From the element through the first child of each name in turn (the list
// ends with a null pointer); null when a step is missing.
TiXmlElement* GetTiXmlChildElement(TiXmlElement* element, ...)
{
    va_list names;
    va_start(names, element);
    TiXmlElement* found = MetadataWalk(element, false, names);
    va_end(names);
    return found;
}

// The same, appending a missing step.
TiXmlElement* GetTiXmlChildElementCreate(TiXmlElement* element, ...)
{
    va_list names;
    va_start(names, element);
    TiXmlElement* found = MetadataWalk(element, true, names);
    va_end(names);
    return found;
}

// Replaces the first text child in place and leaves its siblings alone. An element without text
// first loses all its children, then gets the new text; its attributes stay. A null element is
// ignored, so the result of a lookup can be passed in directly.
void SetTiXmlElementText(TiXmlElement* element, const CAtlStringA& text)
{
    if (!element)
        return;
    for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
        if (TiXmlText* node = child->ToText()) {
            node->SetValue(text.GetString());
            return;
        }
    }
    element->Clear();
    element->InsertEndChild(TiXmlText(text.GetString()));
}

bool MetadataTextIs(TiXmlElement* element, const CAtlStringA& text)
{
    // GetText gives null when the element doesn't begin with text, so that is checked before the
    // comparison. The match is exact, including case and spaces.
    return element && element->GetText() && text == element->GetText();
}

// Looks for the alternative with this type and name, in the given requirement and in the
// lom:requirement siblings after it. If there is none and create is set, one is appended to the
// given requirement. It has no lom:minimumVersion yet; the caller adds that.
TiXmlElement* GetOrComposite(
    TiXmlElement* requirement, const CAtlStringA& type, const CAtlStringA& name, bool create)
{
    if (!requirement)
        return nullptr;
    for (TiXmlElement* each = requirement; each; each = each->NextSiblingElement("lom:requirement")) {
        for (TiXmlElement* composite = each->FirstChildElement("lom:orComposite"); composite;
             composite = composite->NextSiblingElement("lom:orComposite")) {
            if (MetadataTextIs(GetTiXmlChildElement(composite, "lom:type", "lom:value", nullptr), type)
                && MetadataTextIs(GetTiXmlChildElement(composite, "lom:name", "lom:value", nullptr), name))
                return composite;
        }
    }
    if (!create)
        return nullptr;
    // Built from the inside out because InsertEndChild copies: a child added to a local element
    // after that element was inserted would not reach the tree. For the same reason the one source
    // element can be used under both type and name.
    TiXmlElement composite("lom:orComposite");
    TiXmlElement typeElement("lom:type");
    TiXmlElement source("lom:source");
    source.InsertEndChild(TiXmlText("LOMv1.0"));
    TiXmlElement value("lom:value");
    value.InsertEndChild(TiXmlText(type.GetString()));
    typeElement.InsertEndChild(source);
    typeElement.InsertEndChild(value);
    composite.InsertEndChild(typeElement);
    TiXmlElement nameElement("lom:name");
    TiXmlElement nameValue("lom:value");
    nameValue.InsertEndChild(TiXmlText(name.GetString()));
    nameElement.InsertEndChild(source);
    nameElement.InsertEndChild(nameValue);
    composite.InsertEndChild(nameElement);
    // Returns the copy inside the tree, not the local element, so the caller can go on editing it.
    return requirement->InsertEndChild(composite)->ToElement();
}

} // namespace

// Writes the record to a writer the caller made and neither commits nor discards it; that is left
// to the caller, who can tell from the result whether the record is complete.
HRESULT CGalleryItemFileHelper::WriteMetadataXml(CComPtr<IORVANXMLWriter>& writer, const CAtlString& format,
    const CAtlString& title, const CAtlString& description, const CAtlString& version,
    const CAtlArray<CAtlString>& keywords)
{
    if (!writer)
        return E_POINTER;
    // The identifier is new on each call, so writing the same item twice gives two different
    // records.
    CAtlString identifier(L"http://local.orvan.example/randomid?id=");
    identifier += CGalleryItemSources::NewUuid();
    // Taken once, so the creation time and the version that falls back to it are the same text.
    const CAtlStringA created = MetadataCreationTime();

    MetadataElements out(writer);
    out->OutputXMLHeader();
    if (!out.Start("lom:lom"))
        return out.Result();
    out->WriteTextAttribute("xmlns:lom", CGalleryXmlNamespaces::Lom);
    out->WriteTextAttribute("xmlns:orvangallery", CGalleryXmlNamespaces::Gallery);

    // The value of the chain is dropped on purpose, here and below, since out remembers a failure.
    out.Start("lom:metaMetadata") && out.Start("lom:identifier") && out.Simple("lom:catalog", "URI")
        && out.Simple("lom:entry", "http://www.adlnet.org/metadata/MDO_01") && out.End("lom:identifier")
        && out.Simple("lom:metadataSchema", "LOMv1.0") && out.Simple("lom:metadataSchema", "SCORM_CAM_v1.3")
        && out.End("lom:metaMetadata");

    out.Start("lom:general") && out.Start("lom:identifier") && out.Simple("lom:category", "URI")
        && out.Simple("lom:entry", MakeUTF8StringFromUnicodeString(identifier).GetString())
        && out.End("lom:identifier") && out.LangString("lom:title", FormatUnicodeStrMetadataXml(title))
        && out.LangString("lom:description", FormatUnicodeStrMetadataXml(description));
    // At least one keyword element is written; without keywords it holds only the U+FEFF mark.
    if (keywords.IsEmpty())
        out.LangString("lom:keyword", FormatUnicodeStrMetadataXml(CAtlString()));
    for (size_t i = 0; i < keywords.GetCount(); ++i)
        out.LangString("lom:keyword", FormatUnicodeStrMetadataXml(keywords[i]));
    out.End("lom:general");

    // These two vocabulary values are what UpdateMetadataRequirements searches for. If they
    // changed only here, it would add a second entry instead of updating this one.
    out.Start("lom:technical") && out.Simple("lom:format", FormatUnicodeStrMetadataXml(format).GetString())
        && out.Start("lom:requirement") && out.Start("lom:orComposite")
        && out.Vocabulary("lom:type", "browser") && out.Vocabulary("lom:name", "x-orvanco-scrivlet")
        && out.Simple("lom:minimumVersion", "ms-windows:9.5;macos:9.5;unix:9.5") && out.End("lom:orComposite")
        && out.End("lom:requirement") && out.End("lom:technical");

    out.Start("lom:rights") && out.Vocabulary("lom:cost", "no")
        && out.Vocabulary("lom:copyrightAndOtherRestrictions", "yes")
        && out.LangString("lom:description", FormatUnicodeStrMetadataXml(CAtlString()))
        && out.End("lom:rights");

    // The version goes out as given (not escaped), like the system's own.
    out.Start("lom:lifeCycle") && out.Simple("orvangallery:creationdatetime", created.GetString())
        && out.LangString(
            "lom:version", version.IsEmpty() ? created : MakeUTF8StringFromUnicodeString(version), false)
        && out.Vocabulary("lom:status", "final") && out.End("lom:lifeCycle");
    out.End("lom:lom");
    // S_OK when all elements were started and ended, otherwise the first failure.
    return out.Result();
}

HRESULT CGalleryItemFileHelper::WriteMetadataXml(const COrvanFilePath& file, const CAtlString& format,
    const CAtlString& title, const CAtlString& description, const CAtlString& version,
    const CAtlArray<CAtlString>& keywords)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, file)) || !writer)
        return S_OK;
    const HRESULT result = WriteMetadataXml(writer, format, title, description, version, keywords);
    // A document left incomplete never replaces the file.
    if (SUCCEEDED(result))
        writer->Commit();
    else
        writer->Discard();
    return result;
}

HRESULT CGalleryItemFileHelper::WriteMetadataXml(
    const COrvanFilePath& file, const CAtlString& format, const CAtlString& title)
{
    // No keywords and no description, so both are written as the U+FEFF mark; the version is fixed
    // at "1.0".
    return WriteMetadataXml(file, format, title, CAtlString(), CAtlString(L"1.0"), CAtlArray<CAtlString>());
}

// Writes the record to a string and parses that, so a new document has the same structure as one
// written to a file. The pointer returned is not null, but the document has no root element when
// no writer could be made; UpdateMetadataRequirements leaves such a document alone.
boost::shared_ptr<TiXmlDocument> CGalleryItemFileHelper::NewScrivletMetadataXml()
{
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument());
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriterOnString(&writer)) || !writer)
        return document;
    WriteMetadataXml(writer, CAtlString(L"application/x-orvanco-scrivlet"), CAtlString(), CAtlString(),
        CAtlString(L"1.0"), CAtlArray<CAtlString>());
    const CAtlStringA text = writer->get_output();
    TiXmlHelper::InitializeTiXmlDocumentFromText(document, text.GetString());
    return document;
}

// Makes the requirements match the content, in memory only; saving is up to the caller. Running it
// again with the same flag changes nothing more, as existing entries are found and reused.
void CGalleryItemFileHelper::UpdateMetadataRequirements(
    boost::shared_ptr<TiXmlDocument>& document, bool hasResponseContent)
{
    TiXmlElement* root = document ? document->RootElement() : nullptr;
    if (!root)
        return;
    TiXmlElement* requirement = GetTiXmlChildElementCreate(root, "lom:technical", "lom:requirement", nullptr);
    TiXmlElement* browser
        = GetOrComposite(requirement, CAtlStringA("browser"), CAtlStringA("x-orvanco-scrivlet"), true);
    TiXmlElement* minimum = GetTiXmlChildElementCreate(browser, "lom:minimumVersion", nullptr);
    if (hasResponseContent) {
        // Overwrites whatever version was there. With response content the browser entry says
        // 10.0, and a second entry names the response core with 2.1.
        SetTiXmlElementText(minimum, CAtlStringA("ms-windows:10.0;macos:10.0;unix:10.0"));
        TiXmlElement* response = GetOrComposite(
            requirement, CAtlStringA("x-orvanco-scrivlet"), CAtlStringA(kMetadataResponseCore), true);
        SetTiXmlElementText(GetTiXmlChildElementCreate(response, "lom:minimumVersion", nullptr),
            CAtlStringA("ms-windows:2.1;macos:2.1;unix:2.1"));
        return;
    }
    // Back to the values WriteMetadataXml gives a new record, so taking the response content out
    // undoes the raised version too.
    SetTiXmlElementText(minimum, CAtlStringA("ms-windows:9.5;macos:9.5;unix:9.5"));
    // Searched with create off, so nothing is added just to be removed. The entry may sit in a
    // later lom:requirement, so it is removed through its own parent; RemoveChild also deletes it,
    // and the pointer must not be used afterwards.
    if (TiXmlElement* response = GetOrComposite(
            requirement, CAtlStringA("x-orvanco-scrivlet"), CAtlStringA(kMetadataResponseCore), false))
        response->Parent()->RemoveChild(response);
}
