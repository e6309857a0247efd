// The raster image's "image" element: reading the picture reference and
// writing it in every save flavour.

#include "CoAnnotationRasterImage.h"

#include "CFileManipulator.h"
#include "CXMLElementReader.h"
#include "GXImage.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "ImageElementPlacement.h"
#include "OrvanDrawImageHelper.h"
#include "PageFileReference.h"
#include "PathNameFunctions.h"

#include <cstring>

namespace {

const char kRasterImageXLinkNamespace[] = "http://www.w3.org/1999/xlink";

// The match ignores case and looks no further than six characters: "Images/a.png" and "imagesX"
// both pass, while "image", with five, fails on length.
bool RasterImageStartsWithImages(const CAtlStringA& text)
{
    return text.GetLength() >= 6 && strncasecmp(text.GetString(), "images", 6) == 0;
}

} // namespace

// Sorts the reference into three forms, tried in order: base64 data is decoded to a temporary
// file, text starting with "images" is kept as the token, and anything else is taken as a file
// path. The unnamed flag has no effect, so both attributes read by LoadFromXML are handled alike.
HRESULT CoAnnotationRasterImage::TakeReferencedPicture(const CAtlStringA& reference, bool)
{
    RoughlyCheckImageType(COrvanFilePath(MakeWideStringFromUTF8String(reference)));
    if (HasBase64Prefix(reference.GetString())) {
        COrvanFilePath decoded;
        const HRESULT hr = CreateTempFileFromBase64Bytes(
            reference.GetString(), long(reference.GetLength()), &decoded, CAtlString());
        if (FAILED(hr)) {
            // A failed decode can still have created its file, so it is removed here before the
            // error goes back.
            if (!decoded.IsEmptyPath() && decoded.FileExists())
                CFileManipulator::DeleteFile(decoded);
            return hr;
        }
        if (m_pTempFileManager)
            m_pTempFileManager->CopyFileToWorkingSet(decoded, decoded.GetBaseFileName(), m_FileToken);
        else
            HandleImageInternallySinceNoTempFileManager(decoded);
        // The decoded file is only a step on the way and this method owns it, so it goes once the
        // picture has been handed on.
        CFileManipulator::DeleteFile(decoded);
        return S_OK;
    }
    const CAtlString text = MakeWideStringFromUTF8String(reference);
    if (RasterImageStartsWithImages(reference)) {
        // No copy is made, because the text itself serves as the token. SaveImageToXML writes
        // references in this form, "images/" plus a file name.
        m_FileToken = text;
        return S_OK;
    }
    // Any other file named by a page is read only from the program's
    // private temporary folder; elsewhere it counts as missing.
    const COrvanFilePath file(text);
    // A refused path is not reported as an error: m_FileToken stays as it was, and LoadFromXML
    // goes on with whatever image that token gives.
    if (!IsPageFileReferenceAllowed(file))
        return S_OK;
    if (m_pTempFileManager)
        m_pTempFileManager->CopyFileToWorkingSet(file, m_strComment, m_FileToken);
    else
        HandleImageInternallySinceNoTempFileManager(file);
    return S_OK;
}

// Reads the placement first, then the picture, then what depends on the picture. "cachedfile" is
// consulted only when "xlink:href" cannot be read; with neither present, the token already held
// stays in use.
HRESULT CoAnnotationRasterImage::LoadFromXML(TiXmlElement* element)
{
    HRESULT hr = ImageElementPlacement::Read(*this, element, m_bFlag15);
    // Any result but S_OK ends the load, success codes such as S_FALSE included, and reaches the
    // caller unchanged.
    if (hr != S_OK)
        return hr;

    CAtlStringA reference;
    if (CXMLElementReader::GetTextAttributeFromNode(element, "xlink:href", reference, CAtlString()) == S_OK) {
        hr = TakeReferencedPicture(reference, true);
        if (FAILED(hr))
            return hr;
    } else if (CXMLElementReader::GetTextAttributeFromNode(element, "cachedfile", reference, CAtlString())
        == S_OK) {
        hr = TakeReferencedPicture(reference, false);
        if (FAILED(hr))
            return hr;
    }
    // Copies made for an earlier picture must not stand for this one.
    m_ScaledImages.clear();
    m_ScaledRects.clear();
    m_DeviceCopies.clear();

    // Frame data comes from the manager's image, so an object without a manager is finished here.
    if (!m_pTempFileManager)
        return S_OK;
    m_FrameDelays.RemoveAll();
    OrvanDrawImageHelper::GetFrameDelays(m_pTempFileManager->GetImage(m_FileToken), m_FrameDelays);
    // The index may come from a longer animation: frame 7 with 4 delays returns to 0. An empty
    // list also gives 0.
    if (m_CurrentFrame >= m_FrameDelays.GetCount())
        m_CurrentFrame = 0;
    const boost::shared_ptr<GXImage> image = m_pTempFileManager->GetImage(m_FileToken);
    if (!image)
        return E_FAIL;
    // The call also fills m_FrameDimension, which SaveAnimatedFramesToXML needs to select frames.
    // A count of 1 leaves m_ImageType as it was.
    if (OrvanDrawImageHelper::GetNumberOfFrames(image, &m_FrameDimension) > 1)
        m_ImageType = ImageTypeAnimatedGif;
    return S_OK;
}

HRESULT CoAnnotationRasterImage::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // Without a picture the element would name none, and no read takes it
    // (a web page is not read back).
    if (flavour != XSAVE_WEBEXPORT
        && (m_pTempFileManager ? m_FileToken.IsEmpty() : m_InternalFile.IsEmptyPath()))
        return CXMLAnnotationHelper::IncompleteObject;
    // This comes before the link tag is opened, so the early return leaves no element unclosed.
    if (NeedsLegacySave(flavour))
        return SaveLegacyAnnotation(writer);
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // The result is held until the end tag is written, which keeps the link balanced when the
    // image fails.
    const HRESULT hr = SaveImageToXML(flavour, writer, -1);
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return hr;
}

// Writes one "image" element in one of three ways: animated frames, embedded base64 data, or a
// reference into "images/". All attributes must precede the child elements that the animated case
// adds.
HRESULT CoAnnotationRasterImage::SaveImageToXML(XSAVE flavour, IORVANXMLWriter* writer, int)
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("image");
    writer->WriteTextAttribute("xmlns:xlink", kRasterImageXLinkNamespace);
    AddAttributes(flavour, writer);
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);

    HRESULT hr = S_OK;
    if (flavour == XSAVE_WEBEXPORT && m_ImageType == ImageTypeAnimatedGif) {
        hr = SaveAnimatedFramesToXML(writer);
    } else if (flavour == XSAVE_WEBEXPORT || !m_pTempFileManager || flavour == XSAVE_LEGACY1) {
        // The picture travels inside the document here, so the output does not rely on a working
        // set.
        AddBase64hrefToElement(GetPathToTempFile(false).GetFilePathString(), "xlink:href", writer);
    } else {
        const COrvanFilePath path = m_pTempFileManager->GetPathNameForToken(m_FileToken);
        CAtlString reference(L"images/");
        // With a base name of "photo", a compressible picture is written as "images/photo.jpg" in
        // a recovery save; other cases keep the file's own name.
        if (flavour == XSAVE_RECOVERY && m_pTempFileManager->isImageCompressible(path))
            reference += path.GetBaseFileName() + L".jpg";
        else
            reference += path.GetFileName();
        writer->WriteTextAttributeW("xlink:href", reference.GetString());
    }
    // A failed export still closes the element it began.
    writer->endElement("image");
    return hr;
}

// Turns the animation into a chain of "set" elements, each replacing the image's xlink:href for
// the length of its frame. LoadFromXML must have filled m_FrameDelays and m_FrameDimension
// beforehand.
HRESULT CoAnnotationRasterImage::SaveAnimatedFramesToXML(IORVANXMLWriter* writer)
{
    if (!m_pTempFileManager)
        return E_UNEXPECTED;
    const boost::shared_ptr<GXImage> image = m_pTempFileManager->GetImage(m_FileToken);
    if (!image)
        return E_UNEXPECTED;
    writer->WriteTextAttribute("xlink:href", "");
    const size_t count = m_FrameDelays.GetCount();
    for (size_t i = 0; i < count; ++i) {
        writer->startElement("set");
        writer->WriteTextAttribute("attributeName", "xlink:href");
        CAtlStringA text;
        text.Format("set%i", int(i));
        writer->WriteTextAttribute("id", text.GetString());
        // Each frame starts when the one before ends, and the first also restarts after the last.
        // Three frames give "0;set2.end", "set0.end" and "set1.end", an endless loop.
        if (i == 0)
            text.Format("0;set%i.end", int(count - 1));
        else
            text.Format("set%i.end", int(i - 1));
        writer->WriteTextAttribute("begin", text.GetString());
        text.Format("%ims", int(m_FrameDelays[i]));
        writer->WriteTextAttribute("dur", text.GetString());
        // Each frame goes out as a PNG: the drawing library writes no GIF.
        image->SelectActiveFrame(&m_FrameDimension, unsigned(i));
        // The save below relies on the frame just selected. That selection is made on the shared
        // image and remains after the loop.
        const COrvanFilePath frame = COrvanFilePath::CreateTempFileName(CAtlString(L".png"), CAtlString());
        if (!frame.IsEmptyPath())
            OrvanDrawImageHelper::OrvanDrawImageSave(image, frame.GetFilePathString());
        AddBase64hrefToElement(frame.GetFilePathString(), "to", writer);
        // Deletion has to wait until the file has been passed on for embedding above.
        if (!frame.IsEmptyPath() && frame.FileExists())
            CFileManipulator::DeleteFile(frame);
        writer->endElement("set");
    }
    return S_OK;
}
