/*
 * Saves a Flash or video annotation to page XML and loads it again. Depending on the flavour,
 * saving writes either a picture of the current view or a "flash" or "video" element holding the
 * bounds, the file token and, where present, state, resources, help and about. Loading reads and
 * checks the position first, then the persistence data, and last the token, from which the file
 * manager gives the file whose size is measured. Both directions meet in m_strFileToken,
 * m_strSavedState and m_resources, so a change to what is written needs the matching change in
 * what is read.
 */
#include "CoAnnotationFlash.h"

#include "CFileManipulator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "FlashHeader.h"
#include "GXBitmap.h"
#include "IFlashInterface.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <tinyxml.h>

#include <cmath>

const CAtlString CoAnnotationFlash::XMLDescriptionX(
    L"Flash annotation's x parameter, gives the x coordinate of top left bounding rect.");
const CAtlString CoAnnotationFlash::XMLDescriptionY(
    L"Flash annotation's y parameter, gives the y coordinate of top left bounding rect.");
const CAtlString CoAnnotationFlash::XMLDescriptionWidth(
    L"Flash annotation's width parameter, gives the width of bounding rect.");
const CAtlString CoAnnotationFlash::XMLDescriptionHeight(
    L"Flash annotation's height parameter, gives the height of bounding rect.");
const CAtlString CoAnnotationFlash::XMLDescriptionHREFdata(
    L"Flash annotation's xlink:href parameter, provides the path of .swf data file.");
const CAtlString CoAnnotationFlash::XMLDescriptionHelpLoc(
    L"Flash annotation's xlink:href parameter, provides the "
    L"path for help which is used to set the properties of "
    L"flash annotation.");
const CAtlString CoAnnotationFlash::XMLDescriptionAboutLoc(
    L"Flash annotation's xlink:href parameter, provides the "
    L"path for about which is used to set the properties of "
    L"flash annotation.");

namespace {

// The "resource", "Help" and "About" elements use the xlink prefix without declaring it; they rely
// on the declaration written on the enclosing element.
const char kFlashXLinkNamespace[] = "http://www.w3.org/1999/xlink";

// The movie's side: a header that gives no size keeps the start size, so
// nothing later divides by zero.
CSize CoAnnotationFlashUsableSize(const CSize& size, const CSize& current)
{
    // Both sides have to be positive: 320 x 0 is dropped as a whole and the current size stays, so
    // width and height are not mixed from two sources.
    return size.cx > 0 && size.cy > 0 ? size : current;
}

} // namespace

HRESULT CoAnnotationFlash::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // Both refusals come before the first write, so they leave nothing half written behind.
    if (!writer)
        return E_INVALIDARG;
    // The picture form needs a snapshot from the player and no token, so the token test below
    // leaves it out. A video is let through without a token too.
    const bool asPicture = flavour == XSAVE_LEGACY2 || flavour == XSAVE_WEBEXPORT;
    // A movie element naming no movie is refused by every read.
    if (!asPicture && m_type != ANNOTATION_VIDEO && m_strFileToken.IsEmpty())
        return CXMLAnnotationHelper::IncompleteObject;
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    if (asPicture) {
        const HRESULT hr = SaveToXMLAsStaticImage(flavour, writer);
        // The link is closed before hr is returned, so a picture that fails does not leave the
        // link element open.
        WriteEndLinkTagIfNeeded(flavour, writer, index);
        return hr;
    }
    // The content sends its latest state first.
    if (m_pFlashInterface)
        m_pFlashInterface->OnWriteState();

    const char* name = m_type == ANNOTATION_VIDEO ? "video" : "flash";
    writer->startElement(name);
    writer->WriteTextAttribute("xmlns:xlink", kFlashXLinkNamespace);
    AddAttributes(flavour, writer);
    // The movie is found again through xlink:href, not through this id, which is just the base
    // name of the current movie path.
    writer->WriteTextAttributeW("id", m_moviePath.GetBaseFileName().GetString());
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    // The link is an attribute, so it has to be written while the start tag is still open, before
    // WriteORVANFlashStuff adds child elements.
    HRESULT hr
        = m_type == ANNOTATION_VIDEO ? SaveToXMLVideo(flavour, writer) : SaveToXMLFlash(flavour, writer);
    if (FAILED(hr))
        return hr;
    hr = WriteORVANFlashStuff(writer);
    if (FAILED(hr))
        return hr;
    writer->endElement(name);
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    // Cleared once the whole element is written. The picture form returned earlier and leaves the
    // flag as it was, since a picture keeps neither the token nor the state.
    m_bDirty = false;
    return S_OK;
}

HRESULT CoAnnotationFlash::SaveToXMLFlash(XSAVE, IORVANXMLWriter* writer)
{
    // Writes the token and not a path: LoadFileDataXML hands it to the file manager to get the
    // movie's path.
    writer->WriteTextAttributeW("xlink:href", m_strFileToken.GetString());
    return S_OK;
}

HRESULT CoAnnotationFlash::SaveToXMLVideo(XSAVE, IORVANXMLWriter* writer)
{
    // The link names the FLV file, which LoadFileDataXML measures and has wrapped in a movie
    // again.
    writer->WriteTextAttributeW("xlink:href", m_strFileToken.GetString());
    writer->WriteTextAttribute("type", "video/x-flv");
    return S_OK;
}

HRESULT CoAnnotationFlash::WriteORVANFlashStuff(IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // With neither state nor resources no element is written; LoadPersistenceValue accepts its
    // absence.
    if (!m_strSavedState.IsEmpty() || m_resources.GetCount() > 0) {
        writer->startElement("persistence");
        // A "]]>" in the state is split across two sections by the writer.
        if (!m_strSavedState.IsEmpty())
            writer->WriteCDATAElement(MakeUTF8StringFromUnicodeString(m_strSavedState).GetString());
        // The three lists are read with one index, so entry i of each must belong to the same
        // resource.
        for (int i = 0; i < m_resources.GetCount(); ++i) {
            writer->startElement("resource");
            writer->WriteTextAttributeW("id", m_resources.m_ids[i].GetString());
            writer->WriteTextAttributeW("type", m_resources.m_types[i].GetString());
            // The folder the resource lies in now is dropped: with the folder name "res", a file
            // /tmp/a/pic.png is written as "res/pic.png".
            const CAtlString href = m_strResourceFolderName + L"/" + m_resources.m_paths[i].GetFileName();
            writer->WriteTextAttributeW("xlink:href", href.GetString());
            writer->endElement("resource");
        }
        writer->endElement("persistence");
    }
    // Capitalised, as existing lessons hold them; the reader takes both.
    if (!m_strHelpLocation.IsEmpty()) {
        writer->startElement("Help");
        writer->WriteTextAttribute("xlink:href", m_strHelpLocation.GetString());
        writer->endElement("Help");
    }
    if (!m_strAboutLocation.IsEmpty()) {
        writer->startElement("About");
        writer->WriteTextAttribute("xlink:href", m_strAboutLocation.GetString());
        writer->endElement("About");
    }
    return S_OK;
}

HRESULT CoAnnotationFlash::SaveToXMLAsStaticImage(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // No player or no snapshot is not an error: S_OK is returned and no "image" element is
    // written.
    const boost::shared_ptr<GXBitmap> picture = m_pFlashInterface
        ? m_pFlashInterface->GetFlashSnapshotAsGXBitmapPtr(false)
        : boost::shared_ptr<GXBitmap>();
    if (!picture)
        return S_OK;
    const COrvanFilePath png = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString());
    if (png.IsEmptyPath()
        || FAILED(OrvanDrawImageHelper::OrvanDrawImageSave(picture, png.GetFilePathString(), nullptr))) {
        CFileManipulator::DeleteFile(png);
        return S_OK;
    }
    // Read before "image" is opened: a picture that cannot be read back
    // leaves no empty element behind.
    unsigned char* bytes = nullptr;
    // The buffer belongs to this method from here on, so each later way out has to delete[] it,
    // and only after WriteBase64Attribute has used it.
    const uint32_t size = CFileManipulator::ReadFileIntoBuffer(png, &bytes);
    // Deleted before the size is tested, so the temporary file goes whether or not the read
    // succeeded.
    CFileManipulator::DeleteFile(png);
    if (size == 0) {
        delete[] bytes;
        return E_FAIL;
    }
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", kFlashXLinkNamespace);
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    writer->WriteBase64Attribute("xlink:href", bytes, long(size));
    writer->endElement("image");
    delete[] bytes;
    return S_OK;
}

HRESULT CoAnnotationFlash::SaveToZWKFormat(IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    // Writes a lone attribute, so the caller must have an element open. The value is the separate
    // legacy link, not m_strFileToken.
    return writer->WriteTextAttribute(
        "xlink:href", MakeUTF8StringFromUnicodeString(m_strLegacyLink).GetString());
}

HRESULT CoAnnotationFlash::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    // Without a player the object still loads and shows its placeholder.
    CreateFlashPlugin();
    CAnnotationBase::LoadFromXML(element);

    float x = 0, y = 0, width = 0, height = 0;
    const struct {
        const char* name;
        float* value;
        const CAtlString& description;
    } fields[] = {
        { "x", &x, XMLDescriptionX },
        { "y", &y, XMLDescriptionY },
        { "width", &width, XMLDescriptionWidth },
        { "height", &height, XMLDescriptionHeight },
    };
    // Stops at the first value that cannot be read or is not finite, so put_RawPosition is not
    // called with a half-read rectangle.
    for (const auto& field : fields) {
        const HRESULT hr = CXMLElementReader::GetFloatAttributeFromNode(
            element, field.name, field.value, field.description);
        if (FAILED(hr))
            return hr;
        // "nan" or "inf" would make a rectangle nothing can draw or hit.
        if (!std::isfinite(*field.value))
            return E_FAIL;
    }

    // Has to run before LoadFileDataXML, which passes m_strSavedState on when it has a video
    // wrapped.
    LoadPersistenceValue(element->FirstChildElement("persistence"));
    // Written as "Help" and "About"; older readers looked for lower case.
    for (const char* name : { "Help", "help" }) {
        if (TiXmlElement* help = element->FirstChildElement(name)) {
            CXMLElementReader::GetTextAttributeFromNode(
                help, "xlink:href", m_strHelpLocation, XMLDescriptionHelpLoc);
            break;
        }
    }
    for (const char* name : { "About", "about" }) {
        if (TiXmlElement* about = element->FirstChildElement(name)) {
            CXMLElementReader::GetTextAttributeFromNode(
                about, "xlink:href", m_strAboutLocation, XMLDescriptionAboutLoc);
            break;
        }
    }

    // A side below 1, negative ones included, becomes 64: x = 10 with width 0.5 gives right = 74,
    // while width 100 gives 110.
    const float right = width < 1.0f ? x + 64.0f : x + width;
    const float bottom = height < 1.0f ? y + 64.0f : y + height;
    put_RawPosition(x, y, right, bottom, true);

    const HRESULT hr = LoadFileDataXML(element);
    // Failure codes are negative and pass through; a positive success code such as S_FALSE becomes
    // S_OK.
    return hr > 0 ? S_OK : hr;
}

HRESULT CoAnnotationFlash::LoadFileDataXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA href;
    // The token is replaced only on exactly S_OK; otherwise the one held before stays in use.
    if (CXMLElementReader::GetTextAttributeFromNode(element, "xlink:href", href, XMLDescriptionHREFdata)
        == S_OK)
        m_strFileToken = MakeWideStringFromUTF8String(href);

    if (m_type == ANNOTATION_VIDEO) {
        CAtlString state;
        CAtlString resources;
        GetRestoreData(state, resources);
        if (m_pTempFileManager) {
            m_pTempFileManager->CreateSWFToWrapFLVVideo(m_strFileToken, m_moviePath, m_strSavedState, state);
            // Measured on the FLV file itself, not on the movie that wraps it.
            m_movieSize = CoAnnotationFlashUsableSize(
                CalculateSizeOfFLV(m_pTempFileManager->GetPathNameForToken(m_strFileToken)), m_movieSize);
        }
        return S_OK;
    }

    m_moviePath
        = m_pTempFileManager ? m_pTempFileManager->GetPathNameForToken(m_strFileToken) : COrvanFilePath();
    m_movieSize = CoAnnotationFlashUsableSize(CalculateSizeOfFlashMovie(m_moviePath), m_movieSize);
    // A movie without a path fails the load, whereas the video branch above returns S_OK even
    // without a file manager.
    return m_moviePath.GetFilePathString().IsEmpty() ? E_FAIL : S_OK;
}

void CoAnnotationFlash::LoadPersistenceValue(TiXmlElement* persistence)
{
    // Normal for an object saved without state or resources; the values held so far stay.
    if (!persistence)
        return;
    // The state is the element's text as the page parse left it (split CDATA
    // sections joined); rebuilding and parsing it again would let a state
    // holding "]]>" make elements of the page, and would switch TinyXML's
    // process-wide white-space condensing.
    CXMLElementReader::GetElementValueW(persistence, m_strSavedState);
    // FirstChildElement passes over the state text and gives the first element child, or null when
    // just a state was saved.
    m_resources.FromXML(persistence->FirstChildElement(), m_moviePath.GetDirectoryPath());
}
