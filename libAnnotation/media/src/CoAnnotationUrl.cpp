/*
 * Implements a browser object that carries a home address, exposed as property 157 and stored in
 * XML as "homeurl". Other properties, and the browser's own XML, are left to CoAnnotationBrowser.
 * Loading keeps the address in homeUrl, from which GetProperty and SaveToXML take it. An empty
 * address is refused when set, loaded or saved.
 */
#include "CoAnnotationUrl.h"

#include "BrowserAddress.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "PathNameFunctions.h"

CoAnnotationUrl::CoAnnotationUrl(ITempFileManager* workingSet)
    : CoAnnotationBrowser(workingSet)
{
}

CoAnnotationUrl::~CoAnnotationUrl() = default;

CComPtr<IAnnotation4Base> CoAnnotationUrl::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes the pointer over without adding a reference, as plain assignment would.
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationUrl(workingSet)));
    return made;
}

HRESULT CoAnnotationUrl::PutProperty(const CAnnProp& property)
{
    if (int(property.m_ID) != 157)
        return CoAnnotationBrowser::PutProperty(property);
    // The number alone does not prove the type, so a property 157 that holds no string is rejected
    // before its value is touched.
    const auto* text = dynamic_cast<const CStringProp*>(&property);
    if (!text)
        return E_INVALIDARG;
    if (text->m_Value.IsEmpty())
        return E_FAIL;
    SetHomeUrl(text->m_Value);
    return S_OK;
}

HRESULT CoAnnotationUrl::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    if (int(property->m_ID) != 157)
        return CoAnnotationBrowser::GetProperty(property);
    auto* value = dynamic_cast<CStringProp*>(property);
    if (!value)
        return E_INVALIDARG;
    value->m_Value = homeUrl;
    return S_OK;
}

HRESULT CoAnnotationUrl::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // A box the reader refuses refuses the object; a missing one leaves it
    // where it was made.
    if (LoadBrowserFromXML(element) == E_FAIL)
        return E_FAIL;
    CAtlStringA home;
    // Failing here leaves homeUrl unchanged, although the browser part has already been read.
    if (CXMLElementReader::GetTextAttributeFromNode(element, "homeurl", home, CAtlString()) != S_OK
        || home.IsEmpty())
        return E_FAIL;
    homeUrl = MakeWideStringFromUTF8String(home);
    // A lesson may name any address: only those the home button would open
    // are opened; the others stay stored as they were.
    std::string loadable;
    if (MakeLoadableBrowserAddress(std::string(home.GetString(), size_t(home.GetLength())), loadable))
        NavigateTo(loadable);
    UpdateSetHomeButton();
    return S_OK;
}

HRESULT CoAnnotationUrl::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // An address object without its address is refused by every read.
    if (homeUrl.IsEmpty())
        return CXMLAnnotationHelper::IncompleteObject;
    // The legacy form is chosen before any tag is opened, so this return leaves nothing to close.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "url");
    writer->WriteTextAttributeW("homeurl", homeUrl.GetString());
    // The result waits until both the group and the link are closed, so a failed browser save
    // still leaves balanced elements.
    const HRESULT result = SaveBrowserToXML(flavour, writer);
    SaveBackwardsCompatibleXML(writer, true);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return result;
}
