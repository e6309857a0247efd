/*
 * Keeps a web widget as a token for its folder in the temp file manager and shows its page through
 * the browser base class. Loading reads the token from the link attribute and passes only when the
 * host's redirect handler accepts the folder; saving writes the token back in a group of class
 * "html". The page address is asked for on the first draw, not at load time, because the handler
 * turns the folder's path into an address for this object.
 */
#include "CoAnnotationWidget.h"

#include "CAnnotationManipulator.h"
#include "COrvanDirectoryPath.h"
#include "CStringProp.h"
#include "CWidgetRedirectHandler.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"

namespace {

// Written on the saved group itself, so that the xlink prefix of the reference beside it resolves
// there.
const char kWidgetXLinkNamespace[] = "http://www.w3.org/1999/xlink";

} // namespace

CoAnnotationWidget::CoAnnotationWidget(ITempFileManager* workingSet)
    : CoAnnotationBrowser(workingSet)
{
    chrome = false;
}

CoAnnotationWidget::~CoAnnotationWidget() = default;

CComPtr<IAnnotation4Base> CoAnnotationWidget::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes over the reference the new object starts with; a plain assignment would add a
    // second one that nobody gives back.
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationWidget(workingSet)));
    return made;
}

HRESULT CoAnnotationWidget::PutProperty(const CAnnProp& property)
{
    return CoAnnotationBrowser::PutProperty(property);
}

HRESULT CoAnnotationWidget::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    const int id = int(property->m_ID);
    // 169 answers the folder's token and 170 its path; all other ids belong to the base. Both need
    // a CStringProp, and a property of another type is refused with nothing written.
    if (id != 169 && id != 170)
        return CoAnnotationBrowser::GetProperty(property);
    auto* value = dynamic_cast<CStringProp*>(property);
    if (!value)
        return E_INVALIDARG;
    if (id == 169)
        value->m_Value = m_WidgetToken;
    else
        value->m_Value = m_pTempFileManager
            ? m_pTempFileManager->GetPathNameForToken(m_WidgetToken).GetFilePathString()
            : CAtlString();
    return S_OK;
}

HRESULT CoAnnotationWidget::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    if (LoadBrowserFromXML(element) == E_FAIL)
        return E_FAIL;
    CAtlStringA reference;
    if (CXMLElementReader::GetTextAttributeFromNode(element, "xlink:href", reference, CAtlString()) != S_OK)
        return E_FAIL;
    // Stored before the remaining checks, so the token stays set even when the load then fails.
    m_WidgetToken = MakeWideStringFromUTF8String(reference);
    if (!m_pTempFileManager)
        return E_FAIL;
    CWidgetRedirectHandler* handler = CAnnotationManipulator::GetWidgetRedirectHandler();
    if (!handler)
        return E_FAIL;
    const COrvanDirectoryPath folder(
        m_pTempFileManager->GetPathNameForToken(m_WidgetToken).GetFilePathString());
    // The handler judges the folder, not the token, so a working set is needed to turn one into
    // the other.
    return handler->verifyWidget(folder) ? S_OK : E_FAIL;
}

HRESULT CoAnnotationWidget::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Without its folder a widget is nothing a read would take back.
    if (m_WidgetToken.IsEmpty())
        return CXMLAnnotationHelper::IncompleteObject;
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("g");
    writer->WriteTextAttribute("class", "html");
    writer->WriteTextAttribute("xmlns:xlink", kWidgetXLinkNamespace);
    writer->WriteTextAttributeW("xlink:href", m_WidgetToken.GetString());
    writer->WriteTextAttributeW("IndexFileName", m_IndexFileName.GetString());
    // The result is held back until the group and the link tag are closed, so the XML stays well
    // formed even when the browser part fails.
    const HRESULT result = SaveBrowserToXML(flavour, writer);
    SaveBackwardsCompatibleXML(writer, false);
    writer->endElement("g");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return result;
}

HRESULT CoAnnotationWidget::DrawAnnotation(const Context& ctx, RectF rect, bool flag, float scale)
{
    // The flag is set before the lookup, so a failed lookup fails this one draw and is not
    // repeated; later draws go straight to the base.
    if (!m_bNavigated) {
        m_bNavigated = true;
        // The folder's address comes from the host's hook, once.
        CWidgetRedirectHandler* handler = CAnnotationManipulator::GetWidgetRedirectHandler();
        if (!m_pTempFileManager || !handler)
            return E_FAIL;
        const COrvanFilePath path = m_pTempFileManager->GetPathNameForToken(m_WidgetToken);
        const CAtlString address = handler->GetRedirectUrl(this, path);
        if (address.IsEmpty())
            return E_FAIL;
        const CAtlStringA utf8 = MakeUTF8StringFromUnicodeString(address);
        NavigateTo(std::string(utf8.GetString(), size_t(utf8.GetLength())));
    }
    return CoAnnotationBrowser::DrawAnnotation(ctx, rect, flag, scale);
}
