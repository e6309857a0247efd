/*
 * Links two annotations so that mathematical data can pass between them, and draws the link as two
 * wedges meeting at a disconnect button. Connect stores the ends and hands them this connector;
 * each box reported later goes through UpdatePosition, which picks the closest pair of side
 * middles and rebuilds the bounds. While a new link is dragged, the pointer's small box stands in
 * for the sink. GetData and SetData only route a call to the opposite end. Connector and ends
 * refer to each other, so Disconnect has to break the circle. When saving, ids read from a page
 * serve for an end that is not connected.
 */
#include "CoAnnotationConnection.h"

#include "CAnnotationArray.h"
#include "CAnnotationConnectionEndPoint.h"
#include "CMatrixRestore.h"
#include "CStringProp.h"
#include "CXMLElementReader.h"
#include "GXGraphicsContext.h"
#include "GXPen.h"
#include "GXRoundRect.h"
#include "GXSolidBrush.h"
#include "IAnnotationConnectionEndPoint.h"
#include "IAnnotationResource.h"
#include "IORVANXMLWriter.h"
#include "TruncateSaturated.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tinyxml.h>

namespace {

// 36: the margin of the rectangle around the line.
constexpr float kBoundingMargin = 2 * CoAnnotationConnection::CONNECTION_HANDLE_LINE_WIDTH
    + CoAnnotationConnection::CONNECTION_HANDLE_WIDTH;
constexpr float kHalfHandle = CoAnnotationConnection::CONNECTION_HANDLE_WIDTH / 2;
constexpr float kHalfTick = CoAnnotationConnection::CONNECTION_LINE_WIDTH / 2;
constexpr float kButtonSize = 24;
// The starting value of the search for the closest sides. Boxes whose side middles are all at
// least this far apart find no pair and get no line.
constexpr float kNoDistance = 999999;

// Property 71 holds the id under which an end is saved. A null object or a failed read gives an
// empty string.
CAtlString ConnectedObjectGuid(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    if (object && SUCCEEDED(object->GetProperty(&id)))
        return id.m_Value;
    return CAtlString();
}

PointF Middle(PointF a, PointF b)
{
    return PointF((a.X + b.X) / 2, (a.Y + b.Y) / 2);
}

// The sides top, right, bottom and left, each from its first to its second
// corner; corners are top-left, top-right, bottom-left, bottom-right.
void SidesOf(const CFloatBox& box, PointF (&from)[4], PointF (&to)[4])
{
    const PointF* c = box.m_corner;
    from[0] = c[0];
    to[0] = c[1];
    from[1] = c[1];
    to[1] = c[3];
    from[2] = c[3];
    to[2] = c[2];
    from[3] = c[2];
    to[3] = c[0];
}

// The short segment across a side's middle, along the side.
void TickOn(PointF from, PointF to, PointF (&tick)[2])
{
    // A vertical side divides by zero: an infinite quotient, a right angle.
    const float angle = std::atan((to.Y - from.Y) / (to.X - from.X));
    const PointF middle = Middle(from, to);
    const float dx = kHalfTick * std::cos(angle);
    const float dy = kHalfTick * std::sin(angle);
    tick[0] = PointF(middle.X + dx, middle.Y + dy);
    tick[1] = PointF(middle.X - dx, middle.Y - dy);
}

// Toward zero, kept within the integer range; NaN gives 0.
LONG TruncatedCoordinate(float value)
{
    return TruncateSaturated<LONG>(value);
}

// Grows into to the smallest rectangle that covers both. Right and bottom are worked out before
// into is overwritten, because its old corner is needed for them.
void Unite(RectF& into, const RectF& r)
{
    const float left = std::min(into.X, r.X);
    const float top = std::min(into.Y, r.Y);
    const float right = std::max(into.X + into.Width, r.X + r.Width);
    const float bottom = std::max(into.Y + into.Height, r.Y + r.Height);
    into = RectF(left, top, right - left, bottom - top);
}

// The pointer square as the redraw takes it in.
RectF PointerSquare(PointF p)
{
    const float half = CoAnnotationConnection::CONNECTION_LINE_WIDTH;
    return RectF(p.X - half, p.Y - half, kBoundingMargin, kBoundingMargin);
}

} // namespace

CoAnnotationConnection::CoAnnotationConnection(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
    // Nothing to cover until an end reports its box.
    m_rcBounds = RectF(0, 0, 0, 0);
    m_ptRotation = GetCenter();
}

CoAnnotationConnection::~CoAnnotationConnection()
{
    // Calls DropEnds and not Disconnect: Disconnect takes a reference to this object, and letting
    // that go during destruction could start the destruction again.
    DropEnds();
}

HRESULT CoAnnotationConnection::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotationConnection) {
        *object = static_cast<IAnnotationConnection*>(this);
        // The caller gets a counted reference and has to release it, as COM requires. The cast
        // picks the connection face, whose address may differ from that of the object's other
        // bases.
        AddRef();
        return S_OK;
    }
    return CAnnotationBase::QueryInterface(iid, object);
}

// Both the connection face and the annotation base declare reference counting; forwarding to the
// base keeps one count for the whole object.
ULONG CoAnnotationConnection::AddRef()
{
    return CAnnotationBase::AddRef();
}

ULONG CoAnnotationConnection::Release()
{
    return CAnnotationBase::Release();
}

IAnnotationConnection* CoAnnotationConnection::MakeConnection(IAnnotation4Base* object)
{
    void* raw = nullptr;
    if (!object || FAILED(object->QueryInterface(UUID_IAnnotationConnection, &raw)) || !raw)
        return nullptr;
    // Borrowed: the object keeps its face alive.
    IAnnotationConnection* face = static_cast<IAnnotationConnection*>(raw);
    // Gives back the reference QueryInterface added. The returned pointer carries none, so callers
    // must not release it or keep it longer than the object.
    face->Release();
    return face;
}

IAnnotationConnectionEndPoint* CoAnnotationConnection::SourceEnd() const
{
    return CAnnotationConnectionEndPoint::MakeConnectionEndPoint(m_pSource.p);
}

IAnnotationConnectionEndPoint* CoAnnotationConnection::SinkEnd() const
{
    return CAnnotationConnectionEndPoint::MakeConnectionEndPoint(m_pSink.p);
}

// Ends

HRESULT CoAnnotationConnection::Connect(IAnnotation4Base* source, IAnnotation4Base* sink)
{
    return Connect(source, CAtlString(), sink, CAtlString());
}

HRESULT CoAnnotationConnection::Connect(IAnnotation4Base* source, const CAtlString& sourceGuid,
    IAnnotation4Base* sink, const CAtlString& sinkGuid)
{
    // Every step below calls into the ends' faces: refuse what lacks one
    // before anything is stored.
    IAnnotationConnectionEndPoint* sourceEnd = CAnnotationConnectionEndPoint::MakeConnectionEndPoint(source);
    IAnnotationConnectionEndPoint* sinkEnd = CAnnotationConnectionEndPoint::MakeConnectionEndPoint(sink);
    // A source is required, but a sink may be missing, as it is while a link is still being
    // dragged out. A sink that is given must have the end point face.
    if (!sourceEnd || (sink && !sinkEnd))
        return E_INVALIDARG;
    // The ends may hold the only other references to this connector.
    CComPtr<IAnnotationConnection> self(this);

    // Stored before the ends are called, because UpdatePosition below, and an end that calls back,
    // find out which end is which by comparing with these members.
    m_pSource = source;
    m_pSink = sink;
    sourceEnd->Connect(this);
    if (!sourceGuid.IsEmpty() && sink)
        sourceEnd->SetDataGuid(sinkGuid, ConnectedObjectGuid(sink));
    sourceEnd->IsCreating(m_bCreating);
    if (sinkEnd) {
        sinkEnd->Connect(this);
        if (!sinkGuid.IsEmpty())
            sinkEnd->SetDataGuid(sourceGuid, ConnectedObjectGuid(source));
    }
    CFloatBox box;
    // The boxes are asked for one after the other, so the first UpdatePosition still works with
    // the old sink box. The second one settles the line once both are known.
    sourceEnd->GetPosition(box);
    UpdatePosition(sourceEnd, box);
    if (sinkEnd) {
        CFloatBox sinkBox;
        sinkEnd->GetPosition(sinkBox);
        UpdatePosition(sinkEnd, sinkBox);
    }
    return S_OK;
}

void CoAnnotationConnection::Enable()
{
    // Keeps the connector alive while the ends are called, since one of them may let go of its
    // reference. The flag is set after both calls.
    CComPtr<IAnnotationConnection> self(this);
    if (IAnnotationConnectionEndPoint* end = SourceEnd())
        end->Enable(this);
    if (IAnnotationConnectionEndPoint* end = SinkEnd())
        end->Enable(this);
    m_bEnabled = true;
}

void CoAnnotationConnection::Disable(bool notifyEndPoints)
{
    CComPtr<IAnnotationConnection> self(this);
    // With false only the flag changes and the ends are not told, which suits a caller that deals
    // with them itself.
    if (notifyEndPoints) {
        if (IAnnotationConnectionEndPoint* end = SourceEnd())
            end->Disable(this);
        if (IAnnotationConnectionEndPoint* end = SinkEnd())
            end->Disable(this);
    }
    m_bEnabled = false;
}

void CoAnnotationConnection::Disconnect()
{
    // Each end lets go of one reference; the last may be among them.
    CComPtr<IAnnotationConnection> self(this);
    DropEnds();
}

void CoAnnotationConnection::DropEnds()
{
    // The ends are told first and released afterwards: the faces are borrowed from the objects
    // that m_pSource and m_pSink keep alive. The saved ids go too, so a dropped connector no
    // longer names its former ends.
    if (IAnnotationConnectionEndPoint* end = SourceEnd())
        end->Disconnect(this);
    if (IAnnotationConnectionEndPoint* end = SinkEnd())
        end->Disconnect(this);
    m_pSource.Release();
    m_pSink.Release();
    m_strSourceGuid.Empty();
    m_strSinkGuid.Empty();
}

CComPtr<IAnnotation4Base> CoAnnotationConnection::GetEndPoint(IAnnotation4Base* object)
{
    // Returns the end opposite to the one passed in. Without a sink there is no opposite end, so
    // even the source gets an empty pointer, and so does an object that is neither end.
    if (object && m_pSink && object == m_pSink.p)
        return m_pSource;
    if (object && m_pSink && object == m_pSource.p)
        return m_pSink;
    return CComPtr<IAnnotation4Base>();
}

CComPtr<IAnnotation4Base> CoAnnotationConnection::GetEndPoint(IAnnotationConnectionEndPoint* endPoint)
{
    // The same rule as the overload above, but comparing the end point faces instead of the
    // objects.
    if (!endPoint)
        return CComPtr<IAnnotation4Base>();
    IAnnotationConnectionEndPoint* sinkEnd = SinkEnd();
    if (sinkEnd && endPoint == sinkEnd)
        return m_pSource;
    if (m_pSink && endPoint == SourceEnd())
        return m_pSink;
    return CComPtr<IAnnotation4Base>();
}

void CoAnnotationConnection::GetEndPoints(CAnnotationArray& endPoints, bool includeDisabled)
{
    // A disabled connector adds nothing unless the caller asks for disabled ones. The array is
    // added to, not cleared, so a caller can collect the ends of several connectors.
    if (!m_bEnabled && !includeDisabled)
        return;
    if (m_pSource)
        endPoints.Add(m_pSource);
    if (m_pSink)
        endPoints.Add(m_pSink);
}

void CoAnnotationConnection::GetGuids(CAtlString& sourceGuid, CAtlString& sinkGuid)
{
    // The ids are fetched from the live ends only while one of the two is missing; after that the
    // stored pair is returned. An end that is not there keeps the id read from the page.
    if (m_strSourceGuid.IsEmpty() || m_strSinkGuid.IsEmpty()) {
        if (m_pSource)
            m_strSourceGuid = ConnectedObjectGuid(m_pSource);
        if (m_pSink)
            m_strSinkGuid = ConnectedObjectGuid(m_pSink);
    }
    sourceGuid = m_strSourceGuid;
    sinkGuid = m_strSinkGuid;
}

// Data

boost::shared_ptr<IMathDataSet> CoAnnotationConnection::GetData(IAnnotation4Base* requester, bool flag)
{
    // The requester names itself and gets the data of the other end. A stranger, or a connector
    // without a sink, gets an empty pointer.
    if (requester && m_pSink && requester == m_pSink.p) {
        if (IAnnotationConnectionEndPoint* end = SourceEnd())
            return end->GetData(requester, flag);
    } else if (requester && m_pSink && requester == m_pSource.p) {
        if (IAnnotationConnectionEndPoint* end = SinkEnd())
            return end->GetData(requester, flag);
    }
    return boost::shared_ptr<IMathDataSet>();
}

bool CoAnnotationConnection::GetData(
    IAnnotation4Base* requester, const IMathDataSet::Range& xRange, const IMathDataSet::Range& yRange)
{
    if (requester && m_pSink && requester == m_pSink.p) {
        if (IAnnotationConnectionEndPoint* end = SourceEnd())
            return end->GetData(requester, xRange, yRange);
    } else if (requester && m_pSink && requester == m_pSource.p) {
        if (IAnnotationConnectionEndPoint* end = SinkEnd())
            return end->GetData(requester, xRange, yRange);
    }
    return false;
}

void CoAnnotationConnection::SetData(
    IAnnotationConnectionEndPoint* from, const boost::shared_ptr<IMathDataSet>& data)
{
    // from is the end the data comes from, so it goes to the other one and never back to its
    // sender.
    if (!from)
        return;
    IAnnotationConnectionEndPoint* sourceEnd = SourceEnd();
    IAnnotationConnectionEndPoint* sinkEnd = SinkEnd();
    if (sinkEnd && from == sinkEnd) {
        if (sourceEnd)
            sourceEnd->SetData(data, false);
    } else if (sinkEnd && from == sourceEnd) {
        sinkEnd->SetData(data, false);
    }
}

// Geometry

void CoAnnotationConnection::UpdatePosition(IAnnotationConnectionEndPoint* endPoint, const CFloatBox& box)
{
    // A null end point means the sink side; that is how the pointer's box gets in during creation.
    // A box from an end that is neither source nor sink is not stored, though the line is still
    // worked out again.
    if (endPoint && endPoint == SourceEnd())
        m_SourceBox = box;
    else if (!endPoint || endPoint == SinkEnd())
        m_SinkBox = box;

    CalculateAttachmentPoints();

    // The bounds are the line's rectangle with 36 added on each side. A line from (100, 50) to
    // (300, 50) gives left 64, top 14, width 272 and height 72, so even a level line has an area
    // to redraw.
    const float left = std::min(m_ptLineStart.X, m_ptLineEnd.X) - kBoundingMargin;
    const float top = std::min(m_ptLineStart.Y, m_ptLineEnd.Y) - kBoundingMargin;
    m_rcBounds = RectF(left, top, std::fabs(m_ptLineStart.X - m_ptLineEnd.X) + 2 * kBoundingMargin,
        std::fabs(m_ptLineStart.Y - m_ptLineEnd.Y) + 2 * kBoundingMargin);
    // An animation origin in use follows the new corner; an unset one stays unset.
    if (m_fAnimationOriginX != UnsetCoordinate)
        m_fAnimationOriginX = left;
    if (m_fAnimationOriginY != UnsetCoordinate)
        m_fAnimationOriginY = top;
}

void CoAnnotationConnection::CalculateAttachmentPoints()
{
    // Cleared first, so that finding no pair leaves no line from an earlier position.
    m_SourceTick[0] = m_SourceTick[1] = PointF();
    m_SinkTick[0] = m_SinkTick[1] = PointF();
    m_ptLineMid = m_ptLineStart = m_ptLineEnd = PointF();

    PointF sourceFrom[4], sourceTo[4], sinkFrom[4], sinkTo[4];
    SidesOf(m_SourceBox, sourceFrom, sourceTo);
    SidesOf(m_SinkBox, sinkFrom, sinkTo);
    // Compares the 4 sides of one box with the 4 of the other, 16 pairs in all. With a source from
    // (0, 0) to (100, 100) and a sink from (300, 0) to (400, 100), the source's right middle (100,
    // 50) and the sink's left middle (300, 50) win at distance 200, and the line's middle is (200,
    // 50).
    float best = kNoDistance;
    int bestSink = -1;
    int bestSource = -1;
    for (int k = 0; k < 4; ++k) {
        const PointF sinkMiddle = Middle(sinkFrom[k], sinkTo[k]);
        for (int s = 0; s < 4; ++s) {
            const PointF sourceMiddle = Middle(sourceFrom[s], sourceTo[s]);
            const float dx = sinkMiddle.X - sourceMiddle.X;
            const float dy = sinkMiddle.Y - sourceMiddle.Y;
            const float distance = std::sqrt(dx * dx + dy * dy);
            // Strictly smaller: the first of equal pairs stays; NaN never wins.
            if (distance < best) {
                best = distance;
                bestSink = k;
                bestSource = s;
            }
        }
    }
    if (bestSink < 0)
        return;
    m_ptLineStart = Middle(sourceFrom[bestSource], sourceTo[bestSource]);
    m_ptLineEnd = Middle(sinkFrom[bestSink], sinkTo[bestSink]);
    m_ptLineMid = Middle(m_ptLineStart, m_ptLineEnd);
    TickOn(sourceFrom[bestSource], sourceTo[bestSource], m_SourceTick);
    TickOn(sinkFrom[bestSink], sinkTo[bestSink], m_SinkTick);
}

void CoAnnotationConnection::GetSourceTick(PointF& first, PointF& second) const
{
    first = m_SourceTick[0];
    second = m_SourceTick[1];
}

void CoAnnotationConnection::GetSinkTick(PointF& first, PointF& second) const
{
    first = m_SinkTick[0];
    second = m_SinkTick[1];
}

RectF CoAnnotationConnection::GetDisconnectRect() const
{
    // The button is centred on the line's middle: for a middle of (200, 50) it runs from 188 to
    // 212 across and from 38 to 62 down. Drawing and hit testing both use this rectangle, so they
    // cannot drift apart.
    return RectF(m_ptLineMid.X - kButtonSize / 2, m_ptLineMid.Y - kButtonSize / 2, kButtonSize, kButtonSize);
}

void CoAnnotationConnection::AdjustResizeRectToConnectionRect(RectF& rect, float)
{
    // Grows the rectangle by half a line width on each of its four sides; the full width is added
    // to the size because the corner moved back by half.
    rect.X -= kHalfTick;
    rect.Y -= kHalfTick;
    rect.Width += CONNECTION_LINE_WIDTH;
    rect.Height += CONNECTION_LINE_WIDTH;
}

// Creating with the pointer

CFloatBox CoAnnotationConnection::PointerBox(float x, float y)
{
    // Gives the pointer the shape of an end, so that the search for the closest sides works the
    // same with or without a real sink.
    const float size = CONNECTION_HANDLE_WIDTH + CONNECTION_HANDLE_LINE_WIDTH;
    CFloatBox box;
    Transform2dRectangle(RectF(x - kHalfHandle, y - kHalfHandle, size, size), box.m_corner);
    return box;
}

HRESULT CoAnnotationConnection::OnCreateButtonDown(const Context&, float x, float y, unsigned int, float)
{
    // Set before the source is told, and the pointer's box is stored as the sink's before the
    // first drawing, so the line starts at the pointer.
    m_bCreating = true;
    m_ptLastPointer = PointF(x, y);
    UpdatePosition(nullptr, PointerBox(x, y));
    if (IAnnotationConnectionEndPoint* end = SourceEnd())
        end->IsCreating(true);
    return S_OK;
}

HRESULT CoAnnotationConnection::OnCreateMouseMove(
    const Context&, float x, float y, unsigned int, float, tagRECT* redraw)
{
    // The area collects the old pointer square and the old bounds before both are overwritten,
    // then the new ones. Leaving out the old part would let traces of the previous line stay on
    // screen.
    RectF area = PointerSquare(m_ptLastPointer);
    Unite(area, m_rcBounds);
    m_ptLastPointer = PointF(x, y);
    UpdatePosition(nullptr, PointerBox(x, y));
    Unite(area, PointerSquare(m_ptLastPointer));
    Unite(area, m_rcBounds);
    if (redraw) {
        redraw->left = TruncatedCoordinate(area.X);
        redraw->top = TruncatedCoordinate(area.Y);
        redraw->right = TruncatedCoordinate(area.X + area.Width);
        redraw->bottom = TruncatedCoordinate(area.Y + area.Height);
    }
    return S_OK;
}

HRESULT CoAnnotationConnection::OnCreateButtonUp(const Context&, float x, float y, float)
{
    // Creation ends before the last position is taken, so DrawAnnotation no longer draws the
    // pointer square. The sink box stays where the pointer was released until an end reports its
    // own.
    m_bCreating = false;
    if (IAnnotationConnectionEndPoint* end = SourceEnd())
        end->IsCreating(false);
    UpdatePosition(nullptr, PointerBox(x, y));
    return S_OK;
}

// Drawing and hit testing

HRESULT CoAnnotationConnection::DrawAnnotation(const Context& context, RectF, bool, float scale)
{
    // Draws only while the link is being dragged out. A finished connector is drawn through
    // DrawAnnotationConnectionStuff instead.
    if (!m_bCreating || !context)
        return S_OK;
    DrawAnnotationConnectionStuff(context, scale, 0, true, false, false);
    const float size = CONNECTION_HANDLE_LINE_WIDTH + CONNECTION_HANDLE_WIDTH + CONNECTION_BOX_FUDGE;
    GXRoundRect square(
        RectF(m_ptLastPointer.X - kHalfHandle, m_ptLastPointer.Y - kHalfHandle, size, size), 4, true);
    GXPen pen(Color(ConnectionColour), CONNECTION_HANDLE_LINE_WIDTH, false);
    context->DrawPath(&pen, &square);
    return S_OK;
}

HRESULT CoAnnotationConnection::DrawAnnotationConnectionStuff(
    const Context& context, float, unsigned long long, bool, bool, bool)
{
    if (!m_pSource || !context)
        return S_OK;
    // Puts the context's matrix back when the method is left, so the selection matrix applied next
    // does not affect later drawing.
    CMatrixRestore restore(context);
    ApplySelectionDrawingMatrix(context);
    if (m_bCreating || m_bEnabled) {
        GXSolidBrush fill { Color(ConnectionColour) };
        // Each triangle has the tick across one end's side as its base and the line's middle as
        // its tip, so the link narrows towards the button.
        const PointF source[3] = { m_SourceTick[0], m_SourceTick[1], m_ptLineMid };
        const PointF sink[3] = { m_SinkTick[0], m_SinkTick[1], m_ptLineMid };
        context->FillPolygon(&fill, source, 3, GXFillModeAlternate);
        context->FillPolygon(&fill, sink, 3, GXFillModeAlternate);
    }
    const boost::shared_ptr<IAnnotationResource> provider = pAnnotationResource_G;
    if (provider && m_bEnabled)
        provider->DrawDisconnectButton(context, GetDisconnectRect());
    return S_OK;
}

HITTEST CoAnnotationConnection::HitTestAnnotationAgainstPoint(
    PointF point, float, unsigned long long mask, CAtlString&)
{
    // The button is tested only when the caller's mask asks for it. The comparisons are strict, so
    // a point exactly on the edge misses.
    if (!(mask & HITTEST_DISCONNECT))
        return HITTEST_NONE;
    const RectF button = GetDisconnectRect();
    if (point.X > button.X && point.X < button.X + button.Width && point.Y > button.Y
        && point.Y < button.Y + button.Height)
        return HITTEST_DISCONNECT;
    return HITTEST_NONE;
}

// Saved form

HRESULT CoAnnotationConnection::LoadFromXML(TiXmlElement* element)
{
    if (!element)
        return E_INVALIDARG;
    CAtlString source, sink;
    // A failed read is turned into an empty id, so the element still loads. Only ids are stored
    // here; the ends themselves come with a later Connect.
    if (FAILED(
            CXMLElementReader::GetTextAttributeFromNodeW(element, "source", source, CAtlString(L"source"))))
        source.Empty();
    if (FAILED(CXMLElementReader::GetTextAttributeFromNodeW(element, "sink", sink, CAtlString(L"sink"))))
        sink.Empty();
    m_strSourceGuid = source;
    m_strSinkGuid = sink;
    CAnnotationBase::LoadFromXML(element);
    return S_OK;
}

HRESULT CoAnnotationConnection::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    // These flavours leave connectors out entirely and report S_OK, so the rest of the page is
    // still saved.
    if (flavour == XSAVE_LEGACY1 || flavour == XSAVE_LEGACY2 || flavour == XSAVE_WEBEXPORT)
        return S_OK;
    if (!writer)
        return E_INVALIDARG;
    WriteStartLinkTagIfNeeded(flavour, writer, index);
    writer->startElement("connection");
    AddAttributes(flavour, writer);
    // A live end gives its present id. For an end not connected, the id read from the page is
    // written back, so saving before the ends are joined does not lose the link.
    const CAtlString source = m_pSource ? ConnectedObjectGuid(m_pSource) : m_strSourceGuid;
    const CAtlString sink = m_pSink ? ConnectedObjectGuid(m_pSink) : m_strSinkGuid;
    writer->WriteTextAttributeW("source", source.GetString());
    writer->WriteTextAttributeW("sink", sink.GetString());
    writer->endElement("connection");
    WriteEndLinkTagIfNeeded(flavour, writer, index);
    return S_OK;
}
