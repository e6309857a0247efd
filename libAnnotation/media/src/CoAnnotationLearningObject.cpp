/*
 * Shows a packaged file on the page as a framed box with a picture and a caption, and loads, saves
 * and hit-tests that box. The content is held in one of two ways: with a file manager as the token
 * m_strLearningObjectTarget, without one as a private copy in m_InternalFile. Loading reads title
 * and position first and then hands the link to TakeLearningObjectReference, which fills whichever
 * of the two applies. Saving follows the same split, writing a "learningobjects/" link in the
 * first case and embedded Base64 data in the second.
 */
#include "CoAnnotationLearningObject.h"

#include "CFileManipulator.h"
#include "CMatrixRestore.h"
#include "CRect.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "CXMLElementReader.h"
#include "GXFont.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXLinearGradientBrush.h"
#include "GXPen.h"
#include "GXSolidBrush.h"
#include "GXStringFormat.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PageFileReference.h"
#include "PathNameFunctions.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

const char kLearningObjectXLinkNamespace[] = "http://www.w3.org/1999/xlink";

} // namespace

CoAnnotationLearningObject::CoAnnotationLearningObject(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
}

CoAnnotationLearningObject::~CoAnnotationLearningObject() = default;

CComPtr<IAnnotation4Base> CoAnnotationLearningObject::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> made;
    // Attach takes the pointer over without calling AddRef, unlike an assignment, so the count the
    // new object starts with is the one the caller releases.
    made.Attach(static_cast<IAnnotation4Base*>(new CoAnnotationLearningObject(workingSet)));
    return made;
}

HRESULT CoAnnotationLearningObject::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (int(property->m_ID)) {
    // Refused here, so the base class is not asked and cannot answer for them.
    case 1:
    case 2:
    case 4:
        return E_NOTIMPL;
    case 37: {
        // The id alone does not prove the type: a property numbered 37 that is not a CStringProp
        // is refused instead of being written through a wrong cast.
        auto* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        if (m_strLearningObjectTarget.IsEmpty())
            return E_NOTIMPL;
        value->m_Value = m_strLearningObjectTarget;
        return S_OK;
    }
    case 38: {
        auto* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        // Resolving needs both the token and the manager. An object with just a private copy
        // answers E_NOTIMPL here; GetPathToTempFile gives that path.
        if (m_strLearningObjectTarget.IsEmpty() || !m_pTempFileManager)
            return E_NOTIMPL;
        value->m_Value
            = m_pTempFileManager->GetPathNameForToken(m_strLearningObjectTarget).GetFilePathString();
        return S_OK;
    }
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

HRESULT CoAnnotationLearningObject::HandleFileInternallySinceNoTempFileManager(const COrvanFilePath& file)
{
    if (file.IsEmptyPath() || !file.FileExists())
        return E_INVALIDARG;
    if (file.IsDirectory())
        return E_INVALIDARG;
    // The copy gets a new name but keeps the extension. It must not depend on the source, because
    // TakeLearningObjectReference deletes a decoded file right after this call.
    m_InternalFile = COrvanFilePath::CreateTempFileName(file.GetFileExtension(), CAtlString(L"SVKFileTemp"));
    if (m_InternalFile.IsEmptyPath())
        return E_FAIL;
    return CFileManipulator::CopyFile(file, m_InternalFile, false) ? S_OK : E_FAIL;
}

COrvanFilePath CoAnnotationLearningObject::GetPathToTempFile(bool)
{
    if (m_pTempFileManager)
        return m_pTempFileManager->GetPathNameForToken(m_strLearningObjectTarget);
    return m_InternalFile;
}

HRESULT CoAnnotationLearningObject::TakeLearningObjectReference(const CAtlStringA& reference)
{
    // The order of the tests matters: embedded data first, then the token form, and only what is
    // left is taken as a file path.
    if (HasBase64Prefix(reference.GetString())) {
        COrvanFilePath decoded;
        const HRESULT hr = CreateTempFileFromBase64Bytes(
            reference.GetString(), long(reference.GetLength()), &decoded, CAtlString());
        if (FAILED(hr)) {
            // A failed decoding may still have created the file, so it is removed before the error
            // is returned.
            if (!decoded.IsEmptyPath() && decoded.FileExists())
                CFileManipulator::DeleteFile(decoded);
            return hr;
        }
        // The decoded file is deleted just below, so either branch has to have its own copy by
        // then.
        if (m_pTempFileManager)
            m_pTempFileManager->CopyFileToWorkingSet(decoded, m_Title, m_strLearningObjectTarget);
        else
            HandleFileInternallySinceNoTempFileManager(decoded);
        CFileManipulator::DeleteFile(decoded);
        return S_OK;
    }
    const CAtlString text = MakeWideStringFromUTF8String(reference);
    // 15 is the length of "learningobjects", compared without regard to case.
    // "learningobjects/quiz.zip", the form SaveLearningObjectToXML writes with a manager, is kept
    // whole as the token, and no file is looked up here.
    if (reference.GetLength() >= 15 && strncasecmp(reference.GetString(), "learningobjects", 15) == 0) {
        m_strLearningObjectTarget = text;
        return S_OK;
    }
    // Any other file named by a page is taken only from the program's
    // private temporary folder; elsewhere it is neither read nor copied.
    const COrvanFilePath file(text);
    // A refused path still returns S_OK: the object loads with its title and box but takes no
    // content from that path.
    if (!IsPageFileReferenceAllowed(file))
        return S_OK;
    if (m_pTempFileManager)
        m_pTempFileManager->CopyFileToWorkingSet(file, m_Title, m_strLearningObjectTarget);
    else
        HandleFileInternallySinceNoTempFileManager(file);
    return S_OK;
}

HRESULT CoAnnotationLearningObject::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlStringA title;
    // The title has to be set before the link is handled, because it is passed along when a file
    // is copied to the working set.
    if (CXMLElementReader::GetTextAttributeFromNode(element, "title", title, CAtlString()) == S_OK)
        m_Title = MakeWideStringFromUTF8String(title);
    else
        m_Title = L"Unknown";
    CAnnotationBase::LoadFromXML(element);

    float values[4] = {};
    const HRESULT hr = CXMLAnnotationHelper::GetPositionFromNode(element, values);
    if (hr != S_OK)
        return hr;
    // A negative size is no box, as for an address object.
    if (values[2] < 0 || values[3] < 0)
        return E_FAIL;
    // The page gives a corner and a size, while placing takes edges: 10, 20, 100, 50 becomes left
    // 10, top 20, right 110, bottom 70.
    put_RawPosition(values[0], values[1], values[0] + values[2], values[1] + values[3], true);

    CAtlStringA reference;
    // An object without a link is valid and loads as a titled box.
    if (CXMLElementReader::GetTextAttributeFromNode(element, "xlink:href", reference, CAtlString()) != S_OK)
        return S_OK;
    return TakeLearningObjectReference(reference);
}

HRESULT CoAnnotationLearningObject::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    if (!writer)
        return E_INVALIDARG;
    // The older formats and the web export know no learning objects.
    if (int(flavour) == 1 || int(flavour) == 2 || int(flavour) == 4)
        return S_OK;
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    // The result is held back until the link is closed, so a failure cannot leave that element
    // open.
    const HRESULT result = SaveLearningObjectToXML(flavour, writer);
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return result;
}

HRESULT CoAnnotationLearningObject::SaveLearningObjectToXML(XSAVE flavour, IORVANXMLWriter* writer)
{
    if (!writer)
        return E_INVALIDARG;
    writer->startElement("learningobject");
    writer->WriteTextAttribute("xmlns:xlink", kLearningObjectXLinkNamespace);
    AddAttributes(flavour, writer);
    writer->WriteTextAttributeW("title", m_Title.GetString());
    writer->WriteFloatAttribute("x", m_rcBounds.X);
    writer->WriteFloatAttribute("y", m_rcBounds.Y);
    writer->WriteFloatAttribute("width", m_rcBounds.Width);
    writer->WriteFloatAttribute("height", m_rcBounds.Height);
    if (m_pTempFileManager) {
        // Only the file name of the resolved path is used. The fixed folder before it is what lets
        // TakeLearningObjectReference recognise the value as a token on load.
        const COrvanFilePath path = m_pTempFileManager->GetPathNameForToken(m_strLearningObjectTarget);
        writer->WriteTextAttributeW(
            "xlink:href", (CAtlString(L"learningobjects/") + path.GetFileName()).GetString());
    } else if (!m_InternalFile.IsEmptyPath()) {
        // Without a file there is no reference: an empty data value would
        // come back as an empty package.
        AddBase64hrefToElement(m_InternalFile.GetFilePathString(), "xlink:href", writer);
    }
    writer->endElement("learningobject");
    return S_OK;
}

HRESULT CoAnnotationLearningObject::DrawAnnotation(
    const Context& context, RectF update, bool thumbnail, float)
{
    if (!context)
        return E_INVALIDARG;
    // A thumbnail is drawn whatever the update rectangle says.
    if (!thumbnail && IsOutsideRedrawRect(update))
        return S_OK;
    const float w = m_rcBounds.Width;
    const float h = m_rcBounds.Height;
    PointF corners[4];
    Transform2dRectangle(m_rcBounds, corners);
    // Corners 0 and 3 serve as opposite corners, so their midpoint is the centre of the
    // transformed box. The drawing is laid out at the plain w x h around it, with the interior
    // matrix applied to the context.
    const PointF centre((corners[0].X + corners[3].X) / 2, (corners[0].Y + corners[3].Y) / 2);

    HRESULT result = S_OK;
    {
        // The inner scope ends before the mark is drawn, so the selection matrix further down is
        // not added on top of the interior one.
        CMatrixRestore restore(context);
        RectF turned = update;
        ApplyInteriorDrawingMatrix(context, &turned);
        const RectF T(centre.X - w / 2, centre.Y - h / 2, w, h);

        GXLinearGradientBrush gradient(
            T, Color(0x40808080u), Color(0x40C8C8C8u), static_cast<eGXLinearGradientMode>(1));
        context->FillRectangle(&gradient, T);
        GXPen border(Color(0x80000000u), 2, false);
        context->DrawRectangle(&border, T);

        // For a 200 x 100 box the side is min(60, 160) = 60. The square then starts 70 from the
        // left and (100 - 60 - 20) / 2 = 10 from the top, clear of the caption that begins at 80.
        const float side = std::min(0.6f * h, 0.8f * w);
        if (pAnnotationResource_G) {
            const RectF square(T.X + (w - side) / 2, T.Y + (h - side - 0.2f * h) / 2, side, side);
            if (const boost::shared_ptr<GXImage> picture = pAnnotationResource_G->GetLearningObjectImage())
                context->DrawImage(picture, square);
        }

        GXStringFormat format(static_cast<eGXStringFormatFlags>(0));
        format.SetAlignment(GXStringAlignmentNear);
        format.SetTrimming(static_cast<eGXStringTrimming>(3));
        GXFont font(CAtlString(L"Tahoma"), 12, GXFontStyleRegular, GXUnitPixel);
        GXSolidBrush black { Color(0xFF000000u) };
        RectF measured;
        context->MeasureString(m_Title, m_Title.GetLength(), &font, PointF(0, 0), &measured);
        const float tw = measured.Width;
        const float th = measured.Height;

        // The strip is a tenth of the box high unless the text needs more: text 14 high gets 20 in
        // a box of 200, but 16 in a box of 50. There it starts at 40 and reaches 6 below the box.
        const RectF B(T.X + 0.1f * w, T.Y + 0.8f * h, 0.8f * w, th > 0.1f * h ? th + 2 : 0.1f * h);
        GXSolidBrush caption { Color(0x40C4C4C4u) };
        context->FillRectangle(&caption, B);

        float dx = (B.Width - tw) / 2;
        float dy = (B.Height - th) / 2;
        // A title wider than the strip starts 1 in from the left and is cut to the strip: strip
        // 160 and title 300 give dx = -70, set to 1, and a text width of 158.
        if (dx < 0)
            dx = 1;
        if (dy < 0)
            dy = 1;
        const RectF text(B.X + dx, B.Y + dy, std::min(B.Width - 2, tw), std::min(B.Height - 2, th));
        // This is the one drawing call whose result the method returns.
        result = context->DrawString(m_Title, -1, &font, text, &format, &black);
    }
    if (pAnnotationResource_G) {
        CMatrixRestore restore(context);
        ApplySelectionDrawingMatrix(context);
        pAnnotationResource_G->DrawLearningObjectMark(context, GetLinkLocation(1.0f));
    }
    return result;
}

HRESULT CoAnnotationLearningObject::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    // The common placing, with the ratio it had before.
    const float ratio = m_fAspectRatio;
    CAnnotationBase::put_RawPosition(left, top, right, bottom, moveOrigin);
    m_fAspectRatio = ratio;
    return S_OK;
}

HITTEST CoAnnotationLearningObject::HitTestBody(PointF point, float, unsigned long long)
{
    const RectF& r = m_rcBounds;
    // Left and top edges belong to the box, right and bottom do not: with X = 10 and width 100, 10
    // hits and 110 misses. A box of no width or height is not hit.
    if (point.X >= r.X && point.X < r.X + r.Width && point.Y >= r.Y && point.Y < r.Y + r.Height)
        return HITTEST_BODY;
    return HITTEST_NONE;
}

void CoAnnotationLearningObject::AdjustBoundingRectToSelectionRect(RectF& rect, float)
{
    // AdjustSelectionRectToBoundingRect must stay the exact inverse: with a margin of 5, 10, 10,
    // 100, 50 grows to 5, 5, 110, 60 and shrinks back to the same values.
    rect = RectF(rect.X - m_fSelectionMargin, rect.Y - m_fSelectionMargin,
        rect.Width + 2 * m_fSelectionMargin, rect.Height + 2 * m_fSelectionMargin);
}

void CoAnnotationLearningObject::AdjustSelectionRectToBoundingRect(RectF& rect, float)
{
    rect = RectF(rect.X + m_fSelectionMargin, rect.Y + m_fSelectionMargin,
        rect.Width - 2 * m_fSelectionMargin, rect.Height - 2 * m_fSelectionMargin);
}
