#pragma once

// Parsing TinyXML documents, and attribute access with defaults: attributes
// are written only when they differ from their defaults. Parses hold the
// process-wide parse lock (CTiXmlParseGuard) with white-space condensing off.
// Numbers are written and read in the C locale.

#include "CAtlString.h"
#include "COrvanFilePath.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>

class TiXmlDocument;
class TiXmlElement;

class TiXmlHelper {
public:
    static const CAtlStringA TRUE_STRING; // "true"
    static const CAtlStringA FALSE_STRING; // "false"

    // E_INVALIDARG when the text does not parse.
    static HRESULT InitializeTiXmlDocumentFromText(
        const boost::shared_ptr<TiXmlDocument>& document, const char* text);
    // E_INVALIDARG when the file cannot be read or does not parse.
    static HRESULT InitializeTiXmlDocumentFromFile(
        const boost::shared_ptr<TiXmlDocument>& document, const COrvanFilePath& path);

    // Texts that differ only in case count as equal.
    static void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
        const CAtlStringA& name, const CAtlString& value, const CAtlString& defaultValue);
    static void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
        const CAtlStringA& name, bool value, bool defaultValue);
    // Written as the signed 32-bit decimal of the value's bits.
    static void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
        const CAtlStringA& name, unsigned int value, unsigned int defaultValue);
    // Written with six significant digits ("%g").
    static void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
        const CAtlStringA& name, double value, double defaultValue);

    static CAtlString LoadStringAttributeFromXmlElementWithDefault(
        const TiXmlElement* element, const CAtlStringA& name, const CAtlString& defaultValue);
    // "true" or "false" in any case; anything else gives the default.
    static bool LoadBoolAttributeFromXmlElementWithDefault(
        const TiXmlElement* element, const CAtlStringA& name, bool defaultValue);
    // A present attribute that is not a number reads as -1, not the default.
    static int LoadIntAttributeFromXmlElementWithDefault(
        const TiXmlElement* element, const CAtlStringA& name, int defaultValue);
    static float LoadFloatAttributeFromXmlElementWithDefault(
        const TiXmlElement* element, const CAtlStringA& name, float defaultValue);
    // Sets found to false when absent; never sets it to true.
    static CAtlString LoadStringAttributeFromXmlElement(
        const TiXmlElement* element, const CAtlStringA& name, bool& found);
};

void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, const CAtlString& value, const CAtlString& defaultValue);
void SaveAttributeToXmlElementIfNotDefault(
    const boost::shared_ptr<TiXmlElement>& element, const CAtlStringA& name, bool value, bool defaultValue);
void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, unsigned int value, unsigned int defaultValue);
void SaveAttributeToXmlElementIfNotDefault(const boost::shared_ptr<TiXmlElement>& element,
    const CAtlStringA& name, double value, double defaultValue);
