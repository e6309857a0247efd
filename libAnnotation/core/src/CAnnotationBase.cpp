/*
 * Implements what page objects have in common: reference count, position, rotation and mirroring,
 * redraw bounds, links, sounds, animation, custom properties and the numbered property interface.
 * Geometry starts from the unrotated rectangle m_rcBounds; rotation and mirroring are applied when
 * points or boxes are asked for. PutProperty and GetProperty choose by the record's code, check
 * the record's class and reach the fields directly or through setters that keep their rules.
 * Custom properties live in a map that is written to a side file named after the object's id,
 * which needs a working set.
 */
#include "CAnnotationBase.h"

#include "AnnotationRuntime.h"
#include "CAnnProp.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CCustomPropertyFilesScope.h"
#include "CCustomPropertyProp.h"
#include "CFileManipulator.h"
#include "CLongProp.h"
#include "COrvanFilePath.h"
#include "CRect.h"
#include "CStringProp.h"
#include "GXMatrix.h"
#include "GenUUID.h"
#include "IDisguise.h"
#include "IORVANXMLWriter.h"
#include "ITempFileManager.h"
#include "PathNameFunctions.h"
#include "TiXmlHelper.h"
#include "TruncateSaturated.h"
#include <tinyxml.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The property interface's form of an unset animation-origin coordinate.
constexpr int64_t kUnsetPropertyCoordinate = -2147483648LL;
// Callers pass this angle when they give none.
constexpr float kNoAngle = 100000000.0f;
// Smaller angles count as no rotation.
constexpr float kAngleEpsilon = 0.0001f;

// An exact comparison is right here: the marker is assigned as it stands and is not the result of
// arithmetic.
bool IsSet(float coordinate)
{
    return coordinate != CAnnotationBase::UnsetCoordinate;
}

// The record of the expected class for a code, or null when the caller
// passed another class: a wrong class is refused rather than misread.
template <class T> const T* As(const CAnnProp& property)
{
    return dynamic_cast<const T*>(&property);
}
template <class T> T* As(CAnnProp* property)
{
    return dynamic_cast<T*>(property);
}

bool IsNone(const CAtlString& type)
{
    return type.IsEmpty() || type.CompareNoCase(L"none") == 0;
}

bool IsFlyOut(const CAtlString& type)
{
    return type.CompareNoCase(L"Fly Out") == 0;
}

// Truncates toward zero, keeping values a page cannot hold (and NaN, from a
// zero scale) inside the integer range instead of overflowing.
LONG Truncate(float value)
{
    return TruncateSaturated<LONG>(value);
}

int64_t Truncate64(float value)
{
    return TruncateSaturated<int64_t>(value);
}

// The width or height of an integer rectangle, taken in 64 bits.
float Extent(LONG from, LONG to)
{
    // From -2000000000 to 2000000000 the extent is 4000000000, more than a LONG can hold.
    return float(int64_t(to) - int64_t(from));
}

} // namespace

CAnnotationBase::CAnnotationBase(ITempFileManager* workingSet)
    : m_fAnimationOriginX(UnsetCoordinate)
    , m_fAnimationOriginY(UnsetCoordinate)
    , m_pTempFileManager(workingSet)
    , m_strId(GenUUID::NewId(L"annotation."))
    , m_pWorkMatrix(new GXMatrix)
{
    // The rotation point starts at the centre of the rectangle; put_RawPosition does not move it
    // later, while OffsetBoundingRect does.
    PutAngle(0);
    m_ptRotation = GetCenter();
}

CAnnotationBase::~CAnnotationBase()
{
    // The disguise goes first, then the decorators one by one, while the map that holds them is
    // still whole.
    m_pDisguise.reset();
    for (auto& entry : m_Decorators)
        entry.second.reset();
    m_Decorators.clear();
}

HRESULT CAnnotationBase::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
        // The caller receives a reference of its own and has to release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CAnnotationBase::AddRef()
{
    return ULONG(++m_nRefCount);
}

ULONG CAnnotationBase::Release()
{
    // The count is copied first, because the member no longer exists after the delete.
    const LONG count = --m_nRefCount;
    if (count == 0)
        delete this;
    return ULONG(count);
}

// Rectangle and position

PointF CAnnotationBase::GetCenter() const
{
    return PointF(m_rcBounds.X + m_rcBounds.Width / 2, m_rcBounds.Y + m_rcBounds.Height / 2);
}

HRESULT CAnnotationBase::get_RawPosition(RectF* rect)
{
    if (!rect)
        return E_POINTER;
    *rect = m_rcBounds;
    return S_OK;
}

HRESULT CAnnotationBase::get_RawPosition(float* left, float* top, float* right, float* bottom)
{
    // The four pointers are checked together, so a failed call has written nothing.
    if (!left || !top || !right || !bottom)
        return E_POINTER;
    *left = m_rcBounds.X;
    *top = m_rcBounds.Y;
    *right = m_rcBounds.X + m_rcBounds.Width;
    *bottom = m_rcBounds.Y + m_rcBounds.Height;
    return S_OK;
}

HRESULT CAnnotationBase::put_RawPosition(float left, float top, float right, float bottom, bool moveOrigin)
{
    m_rcBounds = RectF(left, top, right - left, bottom - top);
    m_fAspectRatio = m_rcBounds.Width / m_rcBounds.Height;
    // With moveOrigin false the object moves but the stored animation start stays, so
    // PutAnimationType can still put it back there. An unset coordinate stays unset in both cases.
    if (moveOrigin) {
        if (IsSet(m_fAnimationOriginX))
            m_fAnimationOriginX = left;
        if (IsSet(m_fAnimationOriginY))
            m_fAnimationOriginY = top;
    }
    return S_OK;
}

HRESULT CAnnotationBase::put_RawPosition(RectF rect)
{
    return put_RawPosition(rect.X, rect.Y, rect.X + rect.Width, rect.Y + rect.Height, true);
}

HRESULT CAnnotationBase::OffsetBoundingRect(float dx, float dy)
{
    m_rcBounds.X += dx;
    m_rcBounds.Y += dy;
    m_ptRotation.X += dx;
    m_ptRotation.Y += dy;
    // The origin takes the new corner and is not shifted by dx: with the origin at 100, the
    // rectangle at 150 and dx 10 it becomes 160, not 110.
    if (IsSet(m_fAnimationOriginX))
        m_fAnimationOriginX = m_rcBounds.X;
    if (IsSet(m_fAnimationOriginY))
        m_fAnimationOriginY = m_rcBounds.Y;
    return S_OK;
}

// Rotation and mirroring

HRESULT CAnnotationBase::put_Rotation(float angle, PointF* point)
{
    // The marker for "no angle" leaves the present rotation alone, and the call still succeeds.
    if (angle != kNoAngle)
        PutAngle(angle);
    return S_OK;
}

// Turns the point in place by the object's rotation. The work matrix is shared with
// UntransformAroundPoint and both expect it to be the identity on entry, hence the Reset at the
// end; without it the next call would add its turn to this one. For the same reason two threads
// must not use one object at a time.
void CAnnotationBase::TransformAroundPoint(PointF& p, PointF centre)
{
    if (std::fabs(m_fRotation) < kAngleEpsilon)
        return;
    m_pWorkMatrix->RotateAt(m_fRotation, centre);
    m_pWorkMatrix->TransformPoints(&p, 1);
    m_pWorkMatrix->Reset();
}

// Undoes TransformAroundPoint, provided that the centre and the rotation are the same as they were
// there. It serves to bring a page point into the object's unrotated coordinates.
void CAnnotationBase::UntransformAroundPoint(PointF& p, PointF centre)
{
    if (std::fabs(m_fRotation) < kAngleEpsilon)
        return;
    m_pWorkMatrix->RotateAt(-m_fRotation, centre);
    m_pWorkMatrix->TransformPoints(&p, 1);
    m_pWorkMatrix->Reset();
}

// Gives the corners in the order top left, top right, bottom left, bottom right, which is not the
// way round the outline. The turn is about the object's centre and not that of r, so a widened
// rectangle or a part of the object turns together with the whole.
void CAnnotationBase::Transform2dRectangle(const RectF& r, PointF (&corners)[4])
{
    corners[0] = PointF(r.X, r.Y);
    corners[1] = PointF(r.X + r.Width, r.Y);
    corners[2] = PointF(r.X, r.Y + r.Height);
    corners[3] = PointF(r.X + r.Width, r.Y + r.Height);
    const PointF centre = GetCenterPoint();
    for (PointF& corner : corners)
        TransformAroundPoint(corner, centre);
}

namespace {

// The box around four points, each edge truncated toward zero.
tagRECT IntegerBounds(const PointF (&corners)[4])
{
    float minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const PointF& p : corners) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    tagRECT rect;
    // Truncation moves positive edges down and negative ones up: 12.9 becomes 12 and -3.7 becomes
    // -3.
    rect.left = Truncate(minX);
    rect.top = Truncate(minY);
    rect.right = Truncate(maxX);
    rect.bottom = Truncate(maxY);
    return rect;
}

} // namespace

// Replaces the rectangle by the upright box around its turned corners, so the result can be
// larger: a 100 by 100 square turned by 45 degrees about its centre needs about 141 by 141.
// Calling it again on the result would turn and enlarge it once more.
void CAnnotationBase::Transform2dRectangle(CRect* rect)
{
    if (!rect)
        return;
    PointF corners[4];
    Transform2dRectangle(RectF(float(rect->left), float(rect->top), Extent(rect->left, rect->right),
                             Extent(rect->top, rect->bottom)),
        corners);
    *static_cast<tagRECT*>(rect) = IntegerBounds(corners);
}

// Reflects about the centre of the unrotated rectangle: with the centre at 50, x = 30 becomes 70.
// Doing it twice gives the point back.
void CAnnotationBase::MirrorPointIfNeeded(PointF& p)
{
    const PointF centre = GetCenter();
    if (m_bFlippedHorizontally)
        p.X = 2 * centre.X - p.X;
    if (m_bFlippedVertically)
        p.Y = 2 * centre.Y - p.Y;
}

void CAnnotationBase::MirrorRectangleIfNeeded(CRect& rect)
{
    const PointF centre = GetCenter();
    // In 64 bits: rectangles near the ends of the range must not overflow.
    if (m_bFlippedHorizontally) {
        const int64_t width = int64_t(rect.right) - rect.left;
        // The old right edge becomes the new left one and the width is kept: with the centre at
        // 50, 10 to 30 becomes 70 to 90. A centre of 50.5 counts as 50.
        const int64_t left = int64_t(Truncate(centre.X)) * 2 - rect.right;
        rect.left = LONG(left);
        rect.right = LONG(left + width);
    }
    if (m_bFlippedVertically) {
        const int64_t height = int64_t(rect.bottom) - rect.top;
        const int64_t top = int64_t(Truncate(centre.Y)) * 2 - rect.bottom;
        rect.top = LONG(top);
        rect.bottom = LONG(top + height);
    }
}

// Finds where a part r of the object must lie so that turning it about its own centre looks the
// same as turning it with the whole object. The part is mirrored first; then the corner is turned
// about both centres, and the difference is the way the part's centre travels. With the object's
// centre at (0, 0), no mirroring and a turn of 180 degrees, the rectangle at (10, 0) of size 4 by
// 4 moves to (-14, -4), so its centre goes from (12, 2) to (-12, -2).
RectF CAnnotationBase::SyncRectTransformWithBoundingRec(RectF r)
{
    PointF c(r.X + r.Width / 2, r.Y + r.Height / 2);
    MirrorPointIfNeeded(c);
    const PointF t(c.X - r.Width / 2, c.Y - r.Height / 2);
    PointF a = t;
    TransformAroundPoint(a, GetCenterPoint());
    PointF b = t;
    TransformAroundPoint(b, c);
    return RectF(t.X + a.X - b.X, t.Y + a.Y - b.Y, r.Width, r.Height);
}

// Bounding and redraw rectangles

RectF CAnnotationBase::get_RedrawRectF(bool extendAbove)
{
    // The plain box around the turned rectangle, kept in floats and without the margins that
    // get_RedrawRect adds for selection marks.
    PointF corners[4];
    Transform2dRectangle(m_rcBounds, corners);
    float minX = corners[0].X, maxX = corners[0].X, minY = corners[0].Y, maxY = corners[0].Y;
    for (const PointF& p : corners) {
        minX = std::min(minX, p.X);
        maxX = std::max(maxX, p.X);
        minY = std::min(minY, p.Y);
        maxY = std::max(maxY, p.Y);
    }
    return RectF(minX, minY, maxX - minX, maxY - minY);
}

// Encloses the selection rectangle with its margin and the connection rectangle, and turns the
// joined box last, so that the margins turn with the object. At scale 1, without rotation and with
// both adjustments changing nothing, a 100 by 50 object at (100, 100) gives left 88, top 71, right
// 211 and bottom 161 when extendAbove is set.
tagRECT CAnnotationBase::get_RedrawRect(bool extendAbove, float scale)
{
    RectF s = m_rcBounds;
    AdjustBoundingRectToSelectionRect(s, scale);
    // The connection rectangle is derived from the selection rectangle before the margin is added;
    // taken later, it would include the margin too.
    RectF c = s;
    AdjustResizeRectToConnectionRect(c, scale);

    // Dividing by the scale keeps the margin's size on screen about the same: it is 11.5 page
    // units at scale 1 and 6.25 at scale 2.
    const float margin = 10.5f / scale + 1;
    s = RectF(s.X - margin, s.Y - margin, s.Width + 2 * margin, s.Height + 2 * margin);
    if (extendAbove) {
        // Moving the top up and adding the same amount to the height leaves the bottom edge where
        // it was.
        const float above = 17.0f / scale;
        s.Y -= above;
        s.Height += above;
    }

    const float left = std::min(s.X, c.X);
    const float top = std::min(s.Y, c.Y);
    const float right = std::max(s.X + s.Width, c.X + c.Width);
    const float bottom = std::max(s.Y + s.Height, c.Y + c.Height);
    PointF corners[4];
    Transform2dRectangle(RectF(left, top, right - left, bottom - top), corners);
    return IntegerBounds(corners);
}

// Widens the rectangle where needed to hold a square of 12 screen units around the rotation point;
// apart from the truncation it does not shrink it. The rotation point is a page position, so the
// rectangle must already be the turned one.
void CAnnotationBase::AdjustRedrawRectToIncludeRotationPoint(tagRECT& rect, float scale)
{
    const float half = 6.0f / scale;
    const PointF r = m_ptRotation;
    rect.left = Truncate(std::min(float(rect.left), r.X - half));
    rect.right = Truncate(std::max(float(rect.right), r.X + half));
    rect.top = Truncate(std::min(float(rect.top), r.Y - half));
    rect.bottom = Truncate(std::max(float(rect.bottom), r.Y + half));
}

// Parent

void CAnnotationBase::SetAnnotationParent(const CComPtr<IAnnotation4Base>& parent)
{
    m_pParent = parent.p;
}

// Drawing

HRESULT CAnnotationBase::DrawAnnotation(const Context& context, tagRECT* clip, bool flag, float scale)
{
    // Without a clip, the area drawn runs from the origin to 10000 in both directions. The drawing
    // itself is left to the overload that takes a RectF.
    RectF area(0, 0, 10000, 10000);
    if (clip)
        area = RectF(float(clip->left), float(clip->top), Extent(clip->left, clip->right),
            Extent(clip->top, clip->bottom));
    return DrawAnnotation(context, area, flag, scale);
}

// Erasing is for ink; other objects leave the changed rectangle empty.

HRESULT CAnnotationBase::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    if (changed)
        SetRectEmpty(changed);
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::EraseRegion(GXRegion& region, CRect* changed)
{
    if (changed)
        SetRectEmpty(changed);
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::ErasePolygon(const PointF* polygon, CRect* changed)
{
    if (changed)
        SetRectEmpty(changed);
    return E_NOTIMPL;
}

HRESULT CAnnotationBase::RestoreFromErasing(bool* restored, CAnnotationArray& pieces)
{
    if (restored)
        *restored = false;
    return E_NOTIMPL;
}

// Identity

void CAnnotationBase::GenerateGUID()
{
    // The side file is named after the id, so the new id must be in place before the commit. The
    // file of the old id is left on disk.
    m_strId = GenUUID::NewId(L"annotation.");
    CommitCustomProperties();
}

// Links and sounds

void CAnnotationBase::SetShortcutValue(const CAtlString& shortcut)
{
    // The link type is set only when the text is recognised as a link. An empty or unrecognised
    // text clears the shortcut but leaves the former type, so m_LinkType has a meaning only beside
    // a shortcut that is not empty.
    if (shortcut.IsEmpty()) {
        m_strShortcut = shortcut;
        return;
    }
    if (FindSVLinkType(shortcut, m_LinkType) == S_OK)
        m_strShortcut = shortcut;
    else
        m_strShortcut.Empty();
}

void CAnnotationBase::SetLinkLaunchTypeValue(long mode)
{
    // A video plays where it is clicked, so its link keeps the corner icon.
    m_nLinkLaunchMode = (mode == 1 && GetAnnotationType() != ANNOTATION_VIDEO) ? 1 : 0;
}

void CAnnotationBase::SetSoundValue(const CAnnProp& property)
{
    // A record of another class is ignored without a report, which is why PutProperty checks the
    // class before it calls this.
    if (const CStringProp* text = As<CStringProp>(property))
        m_strSoundToken = text->m_Value;
}

void CAnnotationBase::SetSoundLaunchTypeValue(const CAnnProp& property)
{
    const CLongProp* value = As<CLongProp>(property);
    const ANNOTATION_TYPE type = GetAnnotationType();
    // Flash and video objects take clicks themselves: their sound keeps the
    // corner icon.
    m_nSoundLaunchMode
        = (value && value->m_Value == 1 && type != ANNOTATION_FLASH && type != ANNOTATION_VIDEO) ? 1 : 0;
}

COrvanFilePath CAnnotationBase::GetPathToSoundFile()
{
    if (m_pTempFileManager)
        return m_pTempFileManager->GetPathNameForToken(m_strSoundToken);
    // Without a working set there is nothing to look the token up in, so it is itself taken as a
    // path.
    return COrvanFilePath(m_strSoundToken);
}

// Custom properties. Writing and reading their side file belongs to the
// working set; without one they live in memory only.

HRESULT CAnnotationBase::SetCustomProperty(const CAtlString& name, const CAtlString& value)
{
    // A value set under an existing name replaces the former one. The result of the commit is not
    // passed on: the property is in memory even if the file could not be written.
    m_CustomProperties.SetAt(name, value);
    CommitCustomProperties();
    return S_OK;
}

HRESULT CAnnotationBase::GetCustomProperty(const CAtlString& name, CAtlString& value)
{
    return m_CustomProperties.Lookup(name, value) ? S_OK : E_FAIL;
}

COrvanFilePath CAnnotationBase::GetCustomPropertiesFilePath(const CAtlString& name)
{
    if (!m_pTempFileManager)
        return COrvanFilePath();
    // A given name is used as a token as it stands. An empty one stands for the object's own file:
    // the id annotation.5 gives annotationmetadata/annotation.5.xml.
    if (!name.IsEmpty())
        return m_pTempFileManager->CreateAbsoluteFilePathFromToken(name);
    // Ids come from page files: only a plain name may become a file name.
    if (!IsPlainFileName(m_strId))
        return COrvanFilePath();
    CAtlString token(L"annotationmetadata/");
    token += m_strId;
    token += L".xml";
    return m_pTempFileManager->CreateAbsoluteFilePathFromToken(token);
}

// Brings the side file into line with the map. An existing file is rewritten, a missing one is
// made by way of a temporary file, and an empty map makes no new file. It fails without a working
// set or when the id cannot serve as a file name.
HRESULT CAnnotationBase::CommitCustomProperties()
{
    if (!m_pTempFileManager || !IsPlainFileName(m_strId))
        return E_FAIL;
    // No file to write over and none to make.
    if (m_CustomProperties.IsEmpty() && !CCustomPropertyFilesScope::MayExist(m_pTempFileManager, m_strId))
        return S_OK;
    const COrvanFilePath path = GetCustomPropertiesFilePath(CAtlString());
    if (path.GetFilePathString().IsEmpty())
        return E_FAIL;
    // An empty map is written over an existing file too; otherwise the old properties would come
    // back at the next load.
    if (path.FileExists())
        return WriteCustomPropertiesToFile(path);
    if (m_CustomProperties.IsEmpty())
        return S_OK;

    // A new file is finished outside the working folder first, so a failed write brings nothing
    // half done into the working set.
    const COrvanFilePath temporary
        = COrvanFilePath::CreateTempFileName(CAtlString(L".xml"), CAtlString(L"customproperties"));
    if (temporary.GetFilePathString().IsEmpty())
        return E_FAIL;
    const HRESULT written = WriteCustomPropertiesToFile(temporary);
    if (FAILED(written))
        return written;
    CAtlString token;
    // Neither the result nor the token is used here; whether the copy arrived under the expected
    // name is decided by the FileExists test at the end.
    m_pTempFileManager->CopyFileToWorkingSet(temporary, m_strId, token);
    CCustomPropertyFilesScope::Made(m_pTempFileManager, m_strId);
    CFileManipulator::DeleteFile(temporary);
    return path.FileExists() ? S_OK : E_FAIL;
}

// Writes one property element for each entry, with the name as an attribute and the value as its
// text. LoadCustomPropertiesFromFile reads this same shape, so the two must change together.
HRESULT CAnnotationBase::WriteCustomPropertiesToFile(const COrvanFilePath& path)
{
    CComPtr<IORVANXMLWriter> writer;
    if (FAILED(IORVANXMLWriter::CreateORVANXMLWriter(&writer, path)) || !writer)
        return E_FAIL;
    writer->OutputXMLHeader();
    writer->startElement("customProperties");
    // GetNextAssoc moves the position on and leaves it null after the last entry, which ends the
    // loop. The entries come in the map's order, not in the order they were set.
    for (POSITION pos = m_CustomProperties.GetStartPosition(); pos;) {
        CAtlString name, value;
        m_CustomProperties.GetNextAssoc(pos, name, value);
        writer->startElement("property");
        // The attribute belongs to the opening tag, so it has to be written before the contents.
        writer->WriteTextAttribute("name", MakeUTF8StringWithReplacement(name).GetString());
        writer->WriteEscapedElementContents(MakeUTF8StringWithReplacement(value).GetString());
        writer->endElement("property");
    }
    writer->endElement("customProperties");
    // Only a complete file replaces the old one.
    return SUCCEEDED(writer->Commit()) ? S_OK : E_FAIL;
}

// Adds the file's entries to those in memory: equal names are replaced and other entries stay. The
// file is parsed as a whole before the map is touched, so one that cannot be parsed changes
// nothing.
HRESULT CAnnotationBase::LoadCustomPropertiesFromFile(const COrvanFilePath& path)
{
    if (path.GetFilePathString().IsEmpty())
        return E_FAIL;
    boost::shared_ptr<TiXmlDocument> document(new TiXmlDocument);
    if (FAILED(TiXmlHelper::InitializeTiXmlDocumentFromFile(document, path)))
        return E_FAIL;
    TiXmlElement* root = document->RootElement();
    if (!root)
        return E_FAIL;
    for (TiXmlElement* child = root->FirstChildElement("property"); child;
         child = child->NextSiblingElement("property")) {
        const char* name = child->Attribute("name");
        const char* text = child->GetText();
        // TinyXML returns null for a missing attribute or an element without text; both are read
        // as empty strings.
        m_CustomProperties.SetAt(MakeWideStringFromUTF8String(CAtlStringA(name ? name : "")),
            MakeWideStringFromUTF8String(CAtlStringA(text ? text : "")));
    }
    return S_OK;
}

// Animation

bool CAnnotationBase::HasAnimationType() const
{
    // PutAnimationType stores "none" as an empty text, so the test for emptiness is enough.
    return !m_strAnimationType.IsEmpty();
}

// Changes the animation and resets what depends on it. A loader must put the type before speed,
// options, occurrence, repeats and origin (codes 67 to 70, 123 and 124): "none" clears all of
// these, and other types overwrite the origin.
HRESULT CAnnotationBase::PutAnimationType(const CAtlString& type)
{
    // Any animation but Fly Out may have moved the object: put it back where
    // it started before the new type takes over.
    if (!m_strAnimationType.IsEmpty() && !IsFlyOut(m_strAnimationType)) {
        // For instance, an object that started at x = 100 and was moved by its animation to 300
        // returns to 100. The old type is still needed for this test, so it is replaced only
        // afterwards.
        if (IsSet(m_fAnimationOriginX))
            m_rcBounds.X = m_fAnimationOriginX;
        if (IsSet(m_fAnimationOriginY))
            m_rcBounds.Y = m_fAnimationOriginY;
    }
    m_strAnimationType = type;
    if (IsNone(type)) {
        // Whatever the spelling, "none" ends up as an empty string.
        m_strAnimationType.Empty();
        m_bAnimationActive = false;
        m_fAnimationOriginX = UnsetCoordinate;
        m_fAnimationOriginY = UnsetCoordinate;
        m_nAnimationSpeed = -1;
        m_nAnimationOptions = -1;
        m_nAnimationOccurs = -1;
        // Repeats rest at 0, while the other three settings rest at -1; GetProperty reports the
        // same resting values when there is no type.
        m_nAnimationRepeats = 0;
        return S_OK;
    }
    m_bAnimationActive = true;
    if (IsFlyOut(type)) {
        // The origin is taken after the step back above, so it is the object's resting place and
        // not a point on the old animation's way.
        m_fAnimationOriginX = m_rcBounds.X;
        m_fAnimationOriginY = m_rcBounds.Y;
    } else {
        m_fAnimationOriginX = UnsetCoordinate;
        m_fAnimationOriginY = UnsetCoordinate;
    }
    return S_OK;
}

// The property interface

namespace {

// Checks the class before it writes, so a record of the wrong class leaves the field as it was.
template <class Field> HRESULT PutLong(const CAnnProp& property, Field& field)
{
    const CLongProp* value = As<CLongProp>(property);
    if (!value)
        return E_INVALIDARG;
    field = Field(value->m_Value);
    return S_OK;
}

HRESULT PutBool(const CAnnProp& property, bool& field)
{
    const CBoolProp* value = As<CBoolProp>(property);
    if (!value)
        return E_INVALIDARG;
    field = value->m_Value;
    return S_OK;
}

HRESULT PutText(const CAnnProp& property, CAtlString& field)
{
    const CStringProp* value = As<CStringProp>(property);
    if (!value)
        return E_INVALIDARG;
    field = value->m_Value;
    return S_OK;
}

// Fills the record even when the caller passes a failing result, so that a default such as -1 can
// be handed out together with E_NOTIMPL.
HRESULT GetLong(CAnnProp* property, int64_t value, HRESULT result = S_OK)
{
    CLongProp* record = As<CLongProp>(property);
    if (!record)
        return E_INVALIDARG;
    record->m_Value = value;
    return result;
}

HRESULT GetBool(CAnnProp* property, bool value)
{
    CBoolProp* record = As<CBoolProp>(property);
    if (!record)
        return E_INVALIDARG;
    record->m_Value = value;
    return S_OK;
}

HRESULT GetText(CAnnProp* property, const CAtlString& value)
{
    CStringProp* record = As<CStringProp>(property);
    if (!record)
        return E_INVALIDARG;
    record->m_Value = value;
    return S_OK;
}

// Texts that are absent when empty: E_NOTIMPL and the record untouched.
HRESULT GetNonEmptyText(CAnnProp* property, const CAtlString& value)
{
    // The class comes first: a wrong record is E_INVALIDARG even when the text is empty.
    if (!As<CStringProp>(property))
        return E_INVALIDARG;
    if (value.IsEmpty())
        return E_NOTIMPL;
    return GetText(property, value);
}

} // namespace

// Stores one value, chosen by the record's code. A record of the wrong class gives E_INVALIDARG
// and changes nothing, and a code not handled here gives E_NOTIMPL. Codes whose values need
// checking go through a setter instead of straight into the field.
HRESULT CAnnotationBase::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case 1: {
        const CColorProp* value = As<CColorProp>(property);
        if (!value)
            return E_INVALIDARG;
        m_Color = value->m_Value;
        return S_OK;
    }
    case 4: {
        // 128 is stored as it is, while 300 and -1 both become 255.
        const CLongProp* value = As<CLongProp>(property);
        if (!value)
            return E_INVALIDARG;
        // Compared unsigned, so negative values become opaque too.
        m_nOpacity = uint64_t(value->m_Value) > 255 ? 255 : LONG(value->m_Value);
        return S_OK;
    }
    case 5:
        return PutLong(property, m_nLockFlags);
    case 6:
        return PutBool(property, m_bCloner);
    case 7:
        return PutLong(property, m_nPageId);
    case 8:
        return PutText(property, m_strComment);
    case 9: {
        const CStringProp* value = As<CStringProp>(property);
        if (!value)
            return E_INVALIDARG;
        // The put succeeds even when the text is no link; the shortcut is then empty.
        SetShortcutValue(value->m_Value);
        return S_OK;
    }
    case 11: {
        const CLongProp* value = As<CLongProp>(property);
        if (!value)
            return E_INVALIDARG;
        SetLinkLaunchTypeValue(long(value->m_Value));
        return S_OK;
    }
    case 12:
        // The setter reports nothing, so a wrong class has to be caught here.
        if (!As<CStringProp>(property))
            return E_INVALIDARG;
        SetSoundValue(property);
        return S_OK;
    case 13:
        if (!As<CLongProp>(property))
            return E_INVALIDARG;
        SetSoundLaunchTypeValue(property);
        return S_OK;
    case 16:
        return PutBool(property, m_bLinkEverywhere);
    case 23: {
        const CStringProp* value = As<CStringProp>(property);
        if (!value)
            return E_INVALIDARG;
        // The hint is kept in UTF-8 and turned back into wide characters by GetProperty.
        m_strSnapHint = MakeUTF8StringFromUnicodeString(value->m_Value);
        return S_OK;
    }
    case 48:
        return PutText(property, m_strExternalData);
    case 50:
        return PutBool(property, m_bFlippedHorizontally);
    case 51:
        return PutBool(property, m_bFlippedVertically);
    case 65: {
        const CStringProp* value = As<CStringProp>(property);
        if (!value)
            return E_INVALIDARG;
        return PutAnimationType(value->m_Value);
    }
    case 66:
        return PutText(property, m_strAnimationPath);
    case 67:
        return PutLong(property, m_nAnimationSpeed);
    case 68:
        return PutLong(property, m_nAnimationOptions);
    case 69:
        return PutLong(property, m_nAnimationOccurs);
    case 70:
        return PutLong(property, m_nAnimationRepeats);
    case 71:
        // Unlike GenerateGUID this writes no file; the next commit uses the file of the new id.
        return PutText(property, m_strId);
    case 72: {
        const CCustomPropertyProp* value = As<CCustomPropertyProp>(property);
        if (!value)
            return E_INVALIDARG;
        // Each property put this way also commits the whole map to the side file.
        return SetCustomProperty(value->m_Name, value->m_Value);
    }
    case 73: {
        const CStringProp* value = As<CStringProp>(property);
        if (!value)
            return E_INVALIDARG;
        if (!m_pTempFileManager)
            return E_FAIL;
        // A missing or broken file loads nothing; the put still succeeds.
        LoadCustomPropertiesFromFile(GetCustomPropertiesFilePath(value->m_Value));
        return S_OK;
    }
    case 74:
        return PutText(property, m_strMetadataToken);
    case 89:
        return PutLong(property, m_nDownloadTag);
    case 90:
        return PutBool(property, m_bInformation);
    case 123:
    case 124: {
        const CLongProp* value = As<CLongProp>(property);
        if (!value)
            return E_INVALIDARG;
        // Both coordinates follow one rule, so the reference picks the field and the marker is
        // translated once: -2147483648 means unset.
        float& coordinate = property.m_ID == 123 ? m_fAnimationOriginX : m_fAnimationOriginY;
        coordinate = value->m_Value == kUnsetPropertyCoordinate ? UnsetCoordinate : float(value->m_Value);
        return S_OK;
    }
    case 152:
        return PutBool(property, m_bFlag152);
    case 153:
        return PutBool(property, m_bFlag153);
    case 173:
        return PutText(property, m_strText173);
    default:
        // Read-only codes (10, 14, 15, 24, 61-64, 75, 118, 154) and codes
        // the base does not know.
        return E_NOTIMPL;
    }
}

// Fills the caller's record with the value its code asks for. E_NOTIMPL covers both an unknown
// code and a value the object does not have; in the second case some codes still write a default,
// so the caller must look at the result before using the record.
HRESULT CAnnotationBase::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_INVALIDARG;
    switch (int(property->m_ID)) {
    case 1: {
        CColorProp* record = As<CColorProp>(property);
        if (!record)
            return E_INVALIDARG;
        record->m_Value = m_Color;
        return S_OK;
    }
    case 4:
        return GetLong(property, m_nOpacity);
    case 5:
        return GetLong(property, m_nLockFlags);
    case 6:
        return GetBool(property, m_bCloner);
    case 7:
        return GetLong(property, m_nPageId);
    case 8:
        return GetNonEmptyText(property, m_strComment);
    case 9:
        return GetText(property, m_strShortcut);
    // Code 9 gives the shortcut as stored; this one gives it ready to open, with an attachment
    // turned into the path of its file.
    case 10: {
        if (!As<CStringProp>(property))
            return E_INVALIDARG;
        if (m_strShortcut.IsEmpty())
            return E_NOTIMPL;
        // The prefix has 18 characters and is compared without regard to case. Other links are
        // returned unchanged.
        if (m_strShortcut.Left(18).CompareNoCase(L"file://attachments") == 0) {
            if (!m_pTempFileManager)
                return E_INVALIDARG;
            return GetText(
                property, m_pTempFileManager->GetPathNameForToken(m_strShortcut).GetFilePathString());
        }
        return GetText(property, m_strShortcut);
    }
    case 11:
        return GetLong(property, m_nLinkLaunchMode);
    case 12:
        return GetText(property, m_strSoundToken);
    case 13:
        return GetLong(property, m_nSoundLaunchMode);
    // Code 12 gives the sound's token, this code the path of its file.
    case 14:
        if (!As<CStringProp>(property))
            return E_INVALIDARG;
        if (m_strSoundToken.IsEmpty())
            return E_NOTIMPL;
        return GetText(property, GetPathToSoundFile().GetFilePathString());
    case 15:
        return GetBool(property, m_bFlag15);
    case 16:
        return GetBool(property, m_bLinkEverywhere);
    case 23:
        return GetNonEmptyText(property, MakeWideStringFromUTF8String(m_strSnapHint));
    case 24:
        return GetBool(property, m_bCanGroup);
    case 48:
        return GetText(property, m_strExternalData);
    case 50:
        return GetBool(property, m_bFlippedHorizontally);
    case 51:
        return GetBool(property, m_bFlippedVertically);
    case 61:
        return GetNonEmptyText(property, m_strOnClick);
    case 62:
        return GetNonEmptyText(property, m_strOnMouseDown);
    case 63:
        return GetNonEmptyText(property, m_strOnMouseMove);
    case 64:
        return GetNonEmptyText(property, m_strOnMouseUp);
    case 65: {
        const HRESULT result = GetText(property, m_strAnimationType);
        // Reading the type also brings the active flag up to date, so this get can change the
        // object.
        if (result == S_OK)
            m_bAnimationActive = !IsNone(m_strAnimationType);
        return result;
    }
    case 66:
        return GetText(property, m_strAnimationPath);
    case 67:
    case 68:
    case 69: {
        // Speed, options and occurrence mean nothing without an animation.
        if (!HasAnimationType())
            return GetLong(property, -1, E_NOTIMPL);
        // The three codes share the test above and differ just in the field they read.
        const LONG value = property->m_ID == 67 ? m_nAnimationSpeed
            : property->m_ID == 68              ? m_nAnimationOptions
                                                : m_nAnimationOccurs;
        return GetLong(property, value);
    }
    case 70:
        if (!HasAnimationType())
            return GetLong(property, 0, E_NOTIMPL);
        return GetLong(property, m_nAnimationRepeats);
    case 71:
        return GetText(property, m_strId);
    // The record is both question and answer: the name comes in and the value goes out. An unknown
    // name empties the value, so nothing left from an earlier call remains in it.
    case 72: {
        CCustomPropertyProp* record = As<CCustomPropertyProp>(property);
        if (!record)
            return E_INVALIDARG;
        if (GetCustomProperty(record->m_Name, record->m_Value) != S_OK) {
            record->m_Value.Empty();
            return E_NOTIMPL;
        }
        return S_OK;
    }
    case 73: {
        if (!As<CStringProp>(property))
            return E_INVALIDARG;
        if (!m_pTempFileManager)
            return E_NOTIMPL;
        // Gives the path of the object's own side file if it exists, whereas putting code 73 takes
        // a token and loads from it.
        const COrvanFilePath path = GetCustomPropertiesFilePath(CAtlString());
        if (!path.FileExists())
            return E_NOTIMPL;
        return GetText(property, path.GetFilePathString());
    }
    case 74:
        return GetText(property, m_strMetadataToken);
    // Code 74 gives the metadata token, this code the path it stands for.
    case 75:
        if (!As<CStringProp>(property))
            return E_INVALIDARG;
        if (m_strMetadataToken.IsEmpty() || !m_pTempFileManager)
            return E_NOTIMPL;
        return GetText(
            property, m_pTempFileManager->GetPathNameForToken(m_strMetadataToken).GetFilePathString());
    case 89:
        return GetLong(property, m_nDownloadTag);
    case 90:
        return GetBool(property, m_bInformation);
    case 118:
        return GetText(property, m_strLoadedId);
    case 123:
    case 124: {
        // The fraction is lost on the way out: 12.9 is reported as 12, and putting that back
        // stores 12. An unset coordinate gives the marker -2147483648 with E_NOTIMPL.
        const float coordinate = property->m_ID == 123 ? m_fAnimationOriginX : m_fAnimationOriginY;
        if (!IsSet(coordinate))
            return GetLong(property, kUnsetPropertyCoordinate, E_NOTIMPL);
        return GetLong(property, Truncate64(coordinate));
    }
    case 152:
        return GetBool(property, m_bFlag152);
    case 153:
        return GetBool(property, m_bFlag153);
    case 154:
        return GetBool(property, m_bFlag154);
    case 173:
        return GetText(property, m_strText173);
    default:
        return E_NOTIMPL;
    }
}
