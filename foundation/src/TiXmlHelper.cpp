/*
 * Parses XML text or files into TinyXML documents and moves typed attributes in and out of
 * elements. The savers leave out a value equal to its default and the loaders return their default
 * for a missing attribute, so both sides must pass the same default or an omitted value changes on
 * its way back. Strings are wide in memory and UTF-8 in the document. The free functions at the
 * end only forward to the static members.
 */
#include "TiXmlHelper.h"

#include "CCLocaleScope.h"
#include "CFileManipulator.h"
#include "CTiXmlParseGuard.h"
#include "PathNameFunctions.h"

#include <cmath>
#include <cstring>
#include <strings.h>
#include <tinyxml.h>

// The bool saver writes these words and the bool loader matches them, so changing one makes
// existing documents load as the default.
const CAtlStringA TiXmlHelper::TRUE_STRING("true");
const CAtlStringA TiXmlHelper::FALSE_STRING("false");

HRESULT TiXmlHelper::InitializeTiXmlDocumentFromText(
    const boost::shared_ptr<TiXmlDocument>& document, const char* text)
{
    if (!document)
        return E_INVALIDARG;
    CTiXmlParseGuard guard(false);
    return guard.Parse(*document, text, text ? std::strlen(text) : 0) ? S_OK : E_INVALIDARG;
}

HRESULT TiXmlHelper::InitializeTiXmlDocumentFromFile(
    const boost::shared_ptr<TiXmlDocument>& document, const COrvanFilePath& path)
{
    CAtlStringA text;
    // A read failure and a parse failure both come back as E_INVALIDARG, so callers cannot tell
    // them apart.
    if (FAILED(CFileManipulator::ReadAsciiFileIntoAsciiString(path, text, nullptr)))
        return E_INVALIDARG;
    if (!document)
        return E_INVALIDARG;
    CTiXmlParseGuard guard(false);
    return guard.Parse(*document, text) ? S_OK : E_INVALIDARG;
}

void TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, const CAtlString& value, const CAtlString& defaultValue)
{
    // Case is ignored: "Arial" with the default "arial" is not written and loads back as "arial".
    if (element && value.CompareNoCase(defaultValue) != 0)
        element->SetAttribute(name.GetString(), MakeUTF8StringWithReplacement(value).GetString());
}

void TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(
    const boost::shared_ptr<TiXmlElement>& element, const CAtlStringA& name, bool value, bool defaultValue)
{
    if (element && value != defaultValue)
        element->SetAttribute(name.GetString(), (value ? TRUE_STRING : FALSE_STRING).GetString());
}

void TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, unsigned int value, unsigned int defaultValue)
{
    // Values above 2147483647 are stored as negative numbers: 4294967295 is written as -1.
    if (element && value != defaultValue)
        element->SetAttribute(name.GetString(), static_cast<int>(value));
}

void TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, double value, double defaultValue)
{
    if (!element)
        return;
    // NaN is written even when the default is NaN too.
    if (value != defaultValue || std::isnan(value) || std::isnan(defaultValue)) {
        CCLocaleScope cLocale; // TinyXML formats with printf
        // Under a decimal-comma locale, 1.5 would be written as "1,5", so the scope must still be
        // alive here.
        element->SetDoubleAttribute(name.GetString(), value);
    }
}

CAtlString TiXmlHelper::LoadStringAttributeFromXmlElementWithDefault(
    const TiXmlElement* element, const CAtlStringA& name, const CAtlString& defaultValue)
{
    const char* raw = element ? element->Attribute(name.GetString()) : nullptr;
    // An attribute that is present but empty gives an empty string, not the default.
    return raw ? MakeWideStringFromUTF8String(CAtlStringA(raw)) : defaultValue;
}

bool TiXmlHelper::LoadBoolAttributeFromXmlElementWithDefault(
    const TiXmlElement* element, const CAtlStringA& name, bool defaultValue)
{
    const char* raw = element ? element->Attribute(name.GetString()) : nullptr;
    if (!raw)
        return defaultValue;
    if (strcasecmp(raw, TRUE_STRING.GetString()) == 0)
        return true;
    if (strcasecmp(raw, FALSE_STRING.GetString()) == 0)
        return false;
    // Any other text, such as "1" or "yes", counts as missing.
    return defaultValue;
}

int TiXmlHelper::LoadIntAttributeFromXmlElementWithDefault(
    const TiXmlElement* element, const CAtlStringA& name, int defaultValue)
{
    if (!element || !element->Attribute(name.GetString()))
        return defaultValue;
    // Stays -1 when the attribute is present but holds no number; the default is only for a
    // missing one.
    int value = -1;
    CCLocaleScope cLocale;
    element->QueryIntAttribute(name.GetString(), &value);
    return value;
}

float TiXmlHelper::LoadFloatAttributeFromXmlElementWithDefault(
    const TiXmlElement* element, const CAtlStringA& name, float defaultValue)
{
    if (!element || !element->Attribute(name.GetString()))
        return defaultValue;
    double value = -1.0;
    CCLocaleScope cLocale; // TinyXML reads with scanf
    element->QueryDoubleAttribute(name.GetString(), &value);
    // Narrowed from double, so a saved double may lose digits here.
    return static_cast<float>(value);
}

CAtlString TiXmlHelper::LoadStringAttributeFromXmlElement(
    const TiXmlElement* element, const CAtlStringA& name, bool& found)
{
    const char* raw = element ? element->Attribute(name.GetString()) : nullptr;
    if (!raw) {
        // Written only when the attribute is missing; otherwise found keeps the value the caller
        // gave it.
        found = false;
        return CAtlString();
    }
    return MakeWideStringFromUTF8String(CAtlStringA(raw));
}

void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, const CAtlString& value, const CAtlString& defaultValue)
{
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, name, value, defaultValue);
}

// Two wide string literals would pick this overload, since pointer to bool beats a conversion to
// CAtlString; pass CAtlString objects for text.
void SaveAttributeToXmlElementIfNotDefault(
    const boost::shared_ptr<TiXmlElement>& element, const CAtlStringA& name, bool value, bool defaultValue)
{
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, name, value, defaultValue);
}

void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, unsigned int value, unsigned int defaultValue)
{
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, name, value, defaultValue);
}

void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, double value, double defaultValue)
{
    TiXmlHelper::SaveAttributeToXmlElementIfNotDefault(element, name, value, defaultValue);
}
