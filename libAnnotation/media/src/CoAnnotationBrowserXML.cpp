// The browser object's part of the URL and widget elements: the rectangle,
// and the "image" child with the last picture of the page.

#include "CoAnnotationBrowser.h"

#include "BrowserColors.h"
#include "BrowserWidgetPreview.h"
#include "CFileManipulator.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXBackingStore.h"
#include "GXBitmap.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"
#include "PageFileReference.h"
#include "PathNameFunctions.h"

#include <QFile>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tinyxml.h>

namespace {

const char kBrowserXLinkNamespace[] = "http://www.w3.org/1999/xlink";

// A placeholder side from the object's extent: truncated, at least 1 and at
// most the largest picture the library reads back.
int BrowserXmlPictureSide(float extent)
{
    if (!(extent >= 1))
        return 1;
    return int(std::min(std::trunc(extent), float(BrowserWidgetPreview::MaxSide)));
}

// A picture file of the working set, read only when its declared size is
// one the library accepts.
boost::shared_ptr<GXBitmap> BrowserXmlReadPicture(const COrvanFilePath& path)
{
    if (path.IsEmptyPath())
        return {};
    // Only a regular file: a pipe or device named by a lesson must not block.
    const std::unique_ptr<QFile> file = CFileManipulator::OpenRegularFile(path);
    if (!file)
        return {};
    QImageReader reader(file.get());
    const QSize size = reader.size();
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0
        || size.width() > BrowserWidgetPreview::MaxSide || size.height() > BrowserWidgetPreview::MaxSide)
        return {};
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return {};
    return GXBitmap::FromPixmap(QPixmap::fromImage(picture));
}

} // namespace

HRESULT CoAnnotationBrowser::SaveBrowserToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    return 0;
}

COrvanFilePath CoAnnotationBrowser::WriteBackwardsCompatiblePicture()
{
    const COrvanFilePath file = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString());
    if (file.IsEmptyPath())
        return file;
    HRESULT hr = E_FAIL;
    if (previewImage) {
        hr = OrvanDrawImageHelper::OrvanDrawImageSave(previewImage, file.GetFilePathString());
    } else {
        const int width = BrowserXmlPictureSide(m_rcBounds.Width);
        const int height = BrowserXmlPictureSide(m_rcBounds.Height);
        GXBackingStore store(width, height, true);
        if (const boost::shared_ptr<GXGraphicsContext> gc = store.GetGraphics()) {
            gc->SetSmoothingMode(static_cast<eGXSmoothingMode>(2));
            GXRoundRect frame(RectF(1, 1, float(width - 2), float(height - 2)), 6, true);
            GXSolidBrush fill { Color(BrowserColors::ChromeFill) };
            gc->FillPath(&fill, &frame);
            GXPen pen(Color(BrowserColors::ChromeStroke), 1.0f, false);
            gc->DrawPath(&pen, &frame);
        }
        hr = OrvanDrawImageHelper::OrvanDrawImageSave(
            store.GetOneTimeReadOnlyBitmap(), file.GetFilePathString());
    }
    if (FAILED(hr)) {
        if (file.FileExists())
            CFileManipulator::DeleteFile(file);
        return COrvanFilePath();
    }
    return file;
}

HRESULT CoAnnotationBrowser::SaveBackwardsCompatibleXML(IORVANXMLWriter* writer, bool withShortcut)
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", kBrowserXLinkNamespace);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);

    const COrvanFilePath file = WriteBackwardsCompatiblePicture();
    if (m_pTempFileManager) {
        // Every save stores the picture again; the new token replaces the old.
        if (!file.IsEmptyPath())
            m_pTempFileManager->MoveStagingAreaFileToWorkingSet(
                file, CAtlString(L"internetBrowser"), previewToken);
        const COrvanFilePath stored = m_pTempFileManager->GetPathNameForToken(previewToken);
        writer->WriteTextAttributeW(
            "xlink:href", (CAtlString(L"images/") + stored.GetFileName()).GetString());
    } else if (!file.IsEmptyPath()) {
        // Without a working set the picture travels inside the page.
        AddBase64hrefToElement(file.GetFilePathString(), "xlink:href", writer);
    }
    if (!file.IsEmptyPath() && file.FileExists())
        CFileManipulator::DeleteFile(file);

    if (withShortcut) {
        // The address as UTF-8, as in "homeurl": narrowed bytes are no text.
        writer->WriteTextAttributeW("shortcut", homeUrl.GetString());
        writer->WriteTextAttribute("shortcutArea", "0");
    }
    writer->endElement("image");
    return 0;
}

void CoAnnotationBrowser::TakeBackwardsCompatiblePicture(TiXmlElement* image)
{
    CAtlStringA reference;
    if (CXMLElementReader::GetTextAttributeFromNode(image, "xlink:href", reference, CAtlString()) != S_OK)
        return;
    CAtlString token;
    if (reference.GetLength() >= 6 && strncasecmp(reference.GetString(), "images", 6) == 0) {
        token = MakeWideStringFromUTF8String(reference);
    } else if (HasBase64Prefix(reference.GetString())) {
        // A picture carried in the page (saved without a working set) is
        // read as it is; nothing that does not read is kept.
        COrvanFilePath decoded;
        if (SUCCEEDED(CreateTempFileFromBase64Bytes(
                reference.GetString(), long(reference.GetLength()), &decoded, CAtlString(L".png")))) {
            if (const boost::shared_ptr<GXBitmap> picture = BrowserXmlReadPicture(decoded))
                previewImage = picture;
        }
        if (!decoded.IsEmptyPath() && decoded.FileExists())
            CFileManipulator::DeleteFile(decoded);
        return;
    } else {
        // Another file is taken only from the program's private temporary
        // folder: a page must not pull in the user's files.
        const COrvanFilePath file(MakeWideStringFromUTF8String(reference));
        if (m_pTempFileManager && IsPageFileReferenceAllowed(file))
            m_pTempFileManager->CopyFileToWorkingSet(file, m_strComment, token);
    }
    if (!m_pTempFileManager || token.IsEmpty())
        return;
    if (const boost::shared_ptr<GXBitmap> picture
        = BrowserXmlReadPicture(m_pTempFileManager->GetPathNameForToken(token)))
        previewImage = picture;
}

HRESULT CoAnnotationBrowser::LoadBrowserFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAnnotationBase::LoadFromXML(element);
    float values[4] = {};
    const HRESULT hr = CXMLAnnotationHelper::GetPositionFromNode(element, values);
    if (hr != S_OK)
        return hr;
    // A negative size is no box, as for a graph.
    if (values[2] < 0 || values[3] < 0)
        return E_FAIL;
    put_RawPosition(values[0], values[1], values[0] + values[2], values[1] + values[3], true);
    if (TiXmlElement* image = element->FirstChildElement("image"))
        TakeBackwardsCompatiblePicture(image);
    return 0;
}
