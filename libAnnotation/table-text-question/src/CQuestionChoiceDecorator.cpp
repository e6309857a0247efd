/*
 * Wraps one annotation and stands in for it as a choice of a question: loading, saving, erasing,
 * placing and drawing are passed to m_pWrapped, and calls that return an HRESULT mostly answer
 * E_FAIL while nothing is wrapped. On top of that it keeps a record string, a label width, a
 * direction and a feedback group made of a frame, a mark and a text. PutProperty builds that group
 * through CreateFeedbackGroup, after which it is drawn and offset together with the wrapped
 * object. The wrapped object's rectangle is the authority, and FollowWrappedRectangle copies it
 * into m_rcBounds after the calls here that place it.
 */
#include "CQuestionChoiceDecorator.h"

#include "QuestionRecordCheck.h"

#include "AnnotationFactory.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CCorrectnessProp.h"
#include "CLongProp.h"
#include "CQuestionUtilities.h"
#include "CStringAProp.h"
#include "CTextHelper.h"
#include "QuestionFonts.h"
#include "TiXmlHelper.h"
#include "tinyxml.h"

#include <algorithm>
#include <boost/make_shared.hpp>

namespace {

constexpr int kQuestionChoiceDecoratorOpacity = 4;
constexpr int kQuestionChoiceDecoratorId = 71;
// This number and the direction's 122 are declared again in CQuestionUtilities.cpp, which reads
// and writes the same properties, so a change has to be made in both places.
constexpr int kQuestionChoiceDecoratorVote = 76;
constexpr int kQuestionChoiceDecoratorFeedback = 103;
constexpr int kQuestionChoiceDecoratorLabelWidth = 107;
constexpr int kQuestionChoiceDecoratorResponse = 121;
constexpr int kQuestionChoiceDecoratorDirection = 122;

} // namespace

CQuestionChoiceDecorator::CQuestionChoiceDecorator(ITempFileManager* workingSet)
    : CCompoundAnnotation(workingSet)
{
    // A choice belongs to its question: never grouped, framed tight.
    m_bCanGroup = false;
    m_fSelectionMargin = 0;
}

// Starts from the other constructor to get its framing settings, then takes the content. The
// content is given a new GUID, and its rectangle is copied at once so that m_rcBounds is right
// before the first move.
CQuestionChoiceDecorator::CQuestionChoiceDecorator(CComPtr<IAnnotation4Base> content)
    : CQuestionChoiceDecorator(static_cast<ITempFileManager*>(nullptr))
{
    m_pWrapped = content;
    if (m_pWrapped)
        m_pWrapped->GenerateGUID();
    FollowWrappedRectangle();
}

CQuestionChoiceDecorator::~CQuestionChoiceDecorator()
{
    // CComPtr::Release also clears the pointer, so the member destructors that run after this body
    // find nothing left to release.
    m_pFeedbackText.Release();
    m_pFeedbackMark.Release();
    m_pFeedback.Release();
    m_pWrapped.Release();
    CCompoundAnnotation::RemoveAll();
}

// PutProperty calls this before it stores a changed direction, so m_bLanguageDirection still holds
// the old value during the call.
void CQuestionChoiceDecorator::SwitchQuestionChoiceAnnotationSubPos(bool) { }

// Adds nothing here and reports success; CQuestionUtilities calls it as the last step of building
// a choice around an object.
HRESULT CQuestionChoiceDecorator::CreateNewChoice(CComPtr<IAnnotation4Base>)
{
    return S_OK;
}

// When nothing is wrapped, or the wrapped object cannot give its position, m_rcBounds keeps its
// last value.
void CQuestionChoiceDecorator::FollowWrappedRectangle()
{
    RectF r;
    if (m_pWrapped && SUCCEEDED(m_pWrapped->get_RawPosition(&r)))
        m_rcBounds = r;
}

// Gives the smallest rectangle around the mark and the text, without the frame. A mark from x 10
// to 30 and a text from 35 to 75 give x 10 and width 65. With feedback but neither part it gives
// the whole group's rectangle, and without feedback a default one.
RectF CQuestionChoiceDecorator::FeedbackSignRectangle()
{
    RectF sign;
    if (!m_pFeedback)
        return sign;
    bool found = false;
    for (IAnnotation4Base* part : { m_pFeedbackMark.p, m_pFeedbackText.p }) {
        if (!part)
            continue;
        RectF r;
        part->get_RawPosition(&r);
        // The first part is copied as it stands; a union with the default rectangle could stretch
        // the result to the origin.
        if (!found) {
            sign = r;
            found = true;
            continue;
        }
        // Right and bottom are worked out first, because they need the old X and Y that the next
        // lines replace.
        const float right = std::max(sign.X + sign.Width, r.X + r.Width);
        const float bottom = std::max(sign.Y + sign.Height, r.Y + r.Height);
        sign.X = std::min(sign.X, r.X);
        sign.Y = std::min(sign.Y, r.Y);
        sign.Width = right - sign.X;
        sign.Height = bottom - sign.Y;
    }
    if (!found)
        m_pFeedback->get_RawPosition(&sign);
    return sign;
}

// Properties

HRESULT CQuestionChoiceDecorator::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    // The id picks the case and the dynamic_cast then checks that the caller's record has the
    // matching type; a known id with the wrong type of record gives E_INVALIDARG.
    switch (int(property->m_ID)) {
    case kQuestionChoiceDecoratorId:
        return CAnnotationBase::GetProperty(property);
    case kQuestionChoiceDecoratorVote:
        if (CStringAProp* record = dynamic_cast<CStringAProp*>(property)) {
            // Having no record is reported as E_NOTIMPL and not as an empty string.
            // QuestionUtilitiesReadRecord relies on this, since it goes on only after S_OK.
            if (m_strVoteMetadata.IsEmpty())
                return E_NOTIMPL;
            record->m_Value = m_strVoteMetadata;
            return S_OK;
        }
        return E_INVALIDARG;
    // Reading tells whether there is feedback, through a CBoolProp, while writing the same id
    // takes a CCorrectnessProp that describes the feedback to build.
    case kQuestionChoiceDecoratorFeedback:
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = m_pFeedback.p != nullptr;
            return S_OK;
        }
        return E_INVALIDARG;
    case kQuestionChoiceDecoratorLabelWidth:
        if (CLongProp* record = dynamic_cast<CLongProp*>(property)) {
            record->m_Value = m_nLabelWidth;
            return S_OK;
        }
        return E_INVALIDARG;
    case kQuestionChoiceDecoratorDirection:
        if (CBoolProp* record = dynamic_cast<CBoolProp*>(property)) {
            record->m_Value = m_bLanguageDirection;
            return S_OK;
        }
        return E_INVALIDARG;
    // Other ids are read through the compound base, whereas PutProperty hands the ids it does not
    // know to CAnnotationBase.
    default:
        return CCompoundAnnotation::GetProperty(property);
    }
}

HRESULT CQuestionChoiceDecorator::PutProperty(const CAnnProp& property)
{
    switch (int(property.m_ID)) {
    case kQuestionChoiceDecoratorOpacity:
        // The first part keeps its own opacity.
        for (size_t i = 1; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i])
                m_Annotations[i]->PutProperty(property);
        return CAnnotationBase::PutProperty(property);
    case kQuestionChoiceDecoratorId:
        return CAnnotationBase::PutProperty(property);
    case kQuestionChoiceDecoratorVote:
        if (const CStringAProp* record = dynamic_cast<const CStringAProp*>(&property)) {
            // An empty value passes and clears the record. A value that fails the check is refused
            // before the assignment, so the old record stays.
            if (!record->m_Value.IsEmpty() && !QuestionRecordIsOneElement(record->m_Value))
                return E_INVALIDARG;
            m_strVoteMetadata = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case kQuestionChoiceDecoratorFeedback: {
        const CCorrectnessProp* record = dynamic_cast<const CCorrectnessProp*>(&property);
        if (!record)
            return E_INVALIDARG;
        // Null for a mark value that has no picture; CreateFeedbackGroup accepts a missing mark
        // and a missing text.
        CComPtr<IAnnotation4Base> mark
            = CQuestionUtilities::CreateCorrectnessAnnotation(record->m_Correctness);
        CComPtr<IAnnotation4Base> text;
        if (!record->m_Text.IsEmpty()) {
            CAtlString words = record->m_Text;
            CFontInfo font = fiText;
            text = CTextHelper::CreateTextAnnotation(words, &font, nullptr, 800, 400, true);
        }
        CComPtr<IAnnotation4Base> group = CreateFeedbackGroup(mark, text);
        // The members are set only once a group exists, so earlier feedback remains when none
        // could be made.
        if (!group)
            return S_OK;
        // Both rectangles are read before anything is moved. The choice's own one is that of the
        // wrapped object, so it does not include feedback.
        RectF own, added;
        get_RawPosition(&own);
        group->get_RawPosition(&added);
        m_pFeedback = group;
        m_pFeedbackMark = mark;
        m_pFeedbackText = text;
        // Placement 1 stretches the wrapped object to the left by the group's width plus 5 and
        // keeps its right edge; placement 2 stretches it to the right and keeps its left edge.
        // Other placements leave its size alone.
        if (m_nFeedbackPlacement == 1)
            put_RawPosition(own.X - added.Width - 5, own.Y, own.X + own.Width, own.Y + own.Height, true);
        else if (m_nFeedbackPlacement == 2)
            put_RawPosition(own.X, own.Y, own.X + own.Width + added.Width + 5, own.Y + own.Height, true);
        return S_OK;
    }
    case kQuestionChoiceDecoratorLabelWidth:
        if (const CLongProp* record = dynamic_cast<const CLongProp*>(&property)) {
            m_nLabelWidth = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    case kQuestionChoiceDecoratorResponse:
        if (m_pWrapped)
            m_pWrapped->PutProperty(property);
        return S_OK;
    case kQuestionChoiceDecoratorDirection:
        if (const CBoolProp* record = dynamic_cast<const CBoolProp*>(&property)) {
            // The switch runs on a real change only, so setting the same direction twice does not
            // swap the parts again.
            if (record->m_Value != m_bLanguageDirection)
                SwitchQuestionChoiceAnnotationSubPos(record->m_Value);
            m_bLanguageDirection = record->m_Value;
            return S_OK;
        }
        return E_INVALIDARG;
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

// The feedback group

CComPtr<IAnnotation4Base> CQuestionChoiceDecorator::CreateFeedbackGroup(
    CComPtr<IAnnotation4Base> mark, CComPtr<IAnnotation4Base> text)
{
    // Placement 1 puts the mark to the left of the choice, 2 to the right and 3 below it. For
    // other values the mark and the text stay where they were created, and only the frame follows
    // the choice.
    const int placement = m_nFeedbackPlacement;
    // These start as the choice's rectangle and are then changed step by step into the area the
    // frame has to cover. With nothing wrapped they stay 0.
    float l = 0, t = 0, r = 0, b = 0;
    get_RawPosition(&l, &t, &r, &b);
    float nextX = r + 5;
    if (placement == 1)
        l -= 5;
    float right = r;
    if (mark) {
        RectF m;
        mark->get_RawPosition(&m);
        const float mw = m.Width;
        // Below the choice, in a strip 20 high. With the choice's left at 100, its bottom at 200
        // and a mark 20 wide, the mark covers x 80 to 100 and y 205.5 to 225.5, and the text
        // starts at 80 + 20 + 10 = 110.
        if (placement == 3) {
            mark->put_RawPosition(l - 20, b + 5.5f, l - 20 + mw, b + 25.5f, true);
            t = b + 5.5f;
            b = b + 25.5f;
            l = l - 20;
            nextX = right = l + mw + 10;
        } else {
            // Beside the choice the strip is also 20 high and begins 5.5 under the choice's top. b
            // is derived from the new t, so the order of these two lines matters.
            t += 5.5f;
            b = t + 20;
            if (placement == 1) {
                // The 5 taken off l earlier is added back, so the mark ends at the choice's left
                // edge: a left of 100 became 95, and a mark 20 wide covers 80 to 100.
                mark->put_RawPosition(l - mw + 5, t, l + 5, b, true);
            } else if (placement == 2) {
                // A choice ending at 300 gives nextX 305, so a mark 20 wide covers 305 to 325 and
                // the text follows directly at 325.
                mark->put_RawPosition(nextX, t, nextX + mw, b, true);
                nextX = right = nextX + mw;
            } else {
                right = nextX;
            }
        }
    }
    if (text) {
        RectF w;
        text->get_RawPosition(&w);
        const float tw = w.Width;
        // Uses the t and b set for the mark, so that both share one strip. Without a mark they are
        // still the choice's own top and bottom, and the text gets that height.
        if (placement == 3 || placement == 2) {
            text->put_RawPosition(nextX, t, nextX + tw, b, true);
            nextX = right = nextX + tw;
        } else if (placement == 1) {
            text->put_RawPosition(l - tw - 5, t, l - 5, b, true);
        } else {
            right = nextX;
        }
    }

    // The frame reaches 2 beyond the area on the left, at the top and at the bottom, and ends
    // exactly at right.
    const CAtlStringA xml = FeedbackFrameXml(l - 2, t - 2, right, b + 2);
    CComPtr<IAnnotation4Base> frame = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    // The frame is optional: if it cannot be created, the group is still built from the other
    // parts.
    if (frame) {
        boost::shared_ptr<TiXmlDocument> document = boost::make_shared<TiXmlDocument>();
        if (SUCCEEDED(TiXmlHelper::InitializeTiXmlDocumentFromText(document, xml.GetString())))
            frame->LoadFromXML(document->FirstChildElement());
        // Set after the XML has been loaded, so that loading cannot replace these two values.
        frame->PutProperty(CColorProp(PROPERTYID(2), 0xFFFFFFFFu));
        frame->PutProperty(CLongProp(PROPERTYID(4), 63));
    }

    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    if (!group)
        return CComPtr<IAnnotation4Base>();
    CComPtr<IAnnotation4List> list;
    // Writing through list.p bypasses CComPtr's own bookkeeping, which is correct only because
    // list is still empty; list then releases the reference it was given.
    if (FAILED(group->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p))) || !list)
        return CComPtr<IAnnotation4Base>();
    // Inserted in the order frame, mark, text, with null parts skipped. The group may therefore
    // hold the frame alone, and FeedbackSignRectangle has a fallback for that case.
    for (IAnnotation4Base* part : { frame.p, mark.p, text.p })
        if (part)
            list->InsertAnnotation(part, -1);
    return group;
}

CAtlStringA CQuestionChoiceDecorator::FeedbackFrameXml(float left, float top, float right, float bottom)
{
    // Format writes numbers in the C locale whatever the process locale.
    CAtlStringA points;
    points.Format("%.2f,%.2f", double(left), double(bottom));
    points.AppendFormat(" %.2f,%.2f", double(right), double(bottom));
    points.AppendFormat(" %.2f,%.2f", double(right), double(top));
    points.AppendFormat(" %.2f,%.2f", double(left), double(top));
    points.AppendFormat(" %.2f,%.2f", double(left), double(bottom));
    CAtlStringA xml("<polygon fill=\"none\" points=\"");
    xml += points;
    xml += "\" stroke=\"#FFFFFF\" stroke-width=\"0\"/>";
    return xml;
}

// Passed on to the wrapped object

HRESULT CQuestionChoiceDecorator::LoadFromXML(TiXmlElement* element)
{
    return m_pWrapped ? m_pWrapped->LoadFromXML(element) : E_FAIL;
}

// What is written is the wrapped object's XML; the feedback group, the record and the label width
// held by this object are not added here.
HRESULT CQuestionChoiceDecorator::SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index)
{
    return m_pWrapped ? m_pWrapped->SaveToXML(flavour, writer, index) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::LoadFromISF(long* data, int count, long flags, float scale, long reserved)
{
    return m_pWrapped ? m_pWrapped->LoadFromISF(data, count, flags, scale, reserved) : E_FAIL;
}

tagRECT CQuestionChoiceDecorator::get_RedrawRect(bool extendAbove, float scale)
{
    return m_pWrapped ? m_pWrapped->get_RedrawRect(extendAbove, scale) : tagRECT { 0, 0, 0, 0 };
}

RectF CQuestionChoiceDecorator::get_RedrawRectF()
{
    return m_pWrapped ? m_pWrapped->get_RedrawRectF(true) : RectF();
}

HRESULT CQuestionChoiceDecorator::EraseCircle(tagPOINT centre, int radius, CRect* changed)
{
    return m_pWrapped ? m_pWrapped->EraseCircle(centre, radius, changed) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::EraseRegion(GXRegion& region, CRect* changed)
{
    return m_pWrapped ? m_pWrapped->EraseRegion(region, changed) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::ErasePolygon(const PointF* polygon, CRect* changed)
{
    return m_pWrapped ? m_pWrapped->ErasePolygon(polygon, changed) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawAnnotation(const Context& context, RectF clip, bool flag, float scale)
{
    // Feedback is drawn first, so the wrapped object is painted over it where they overlap. If the
    // feedback fails to draw, the wrapped object is not drawn and the failure is returned.
    if (m_pFeedback) {
        const HRESULT drawn = m_pFeedback->DrawAnnotation(context, clip, flag, scale);
        if (FAILED(drawn))
            return drawn;
    }
    return m_pWrapped ? m_pWrapped->DrawAnnotation(context, clip, flag, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawAnnotation(
    const Context& context, tagRECT* clip, bool flag, float scale)
{
    // RectF takes a position and a size, so the edges are turned into differences: left 10 and
    // right 110 give a width of 100. A null clip becomes an area of 10000 by 10000 from the
    // origin.
    const RectF area = clip ? RectF(float(clip->left), float(clip->top), float(clip->right - clip->left),
                           float(clip->bottom - clip->top))
                            : RectF(0, 0, 10000, 10000);
    return DrawAnnotation(context, area, flag, scale);
}

HRESULT CQuestionChoiceDecorator::GetAnnotationAsVectorList(
    bool flag, CAtlArray<tagPenPointF>& points, bool flag2)
{
    return m_pWrapped ? m_pWrapped->GetAnnotationAsVectorList(flag, points, flag2) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::InitializeAnnotationFromVectorList(CAtlArray<PointF>& points)
{
    return m_pWrapped ? m_pWrapped->InitializeAnnotationFromVectorList(points) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::OnCreateButtonDown(
    const Context& context, float x, float y, unsigned int flags, float scale)
{
    return m_pWrapped ? m_pWrapped->OnCreateButtonDown(context, x, y, flags, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::OnCreateMouseMove(
    const Context& context, float x, float y, unsigned int flags, float scale, tagRECT* redraw)
{
    return m_pWrapped ? m_pWrapped->OnCreateMouseMove(context, x, y, flags, scale, redraw) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::OnCreateButtonUp(const Context& context, float x, float y, float scale)
{
    return m_pWrapped ? m_pWrapped->OnCreateButtonUp(context, x, y, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::RestoreFromErasing(bool* restored, CAnnotationArray& pieces)
{
    return m_pWrapped ? m_pWrapped->RestoreFromErasing(restored, pieces) : E_FAIL;
}

// The colour has no counterpart in the call to the wrapped object and is dropped.
HRESULT CQuestionChoiceDecorator::DrawAnnotationSelectionStuff(
    const Context& context, float scale, unsigned long long mask, bool active, Color)
{
    return m_pWrapped ? m_pWrapped->DrawAnnotationSelectionStuff(context, scale, mask, active) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawAnnotationLinkAnimation(
    const Context& context, float scale, unsigned int start)
{
    return m_pWrapped ? m_pWrapped->DrawAnnotationLinkAnimation(context, scale, start) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawAnnotationQuestionChoiceSelectedAnimation(
    const Context& context, float scale, unsigned int start)
{
    return m_pWrapped ? m_pWrapped->DrawAnnotationQuestionChoiceSelectedAnimation(context, scale, start)
                      : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawAnnotationHighlight(const Context& context, float scale)
{
    return m_pWrapped ? m_pWrapped->DrawAnnotationHighlight(context, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::PositionHandle(
    HITTEST handle, float scale, int x, int y, bool proportional, float* distance)
{
    return m_pWrapped ? m_pWrapped->PositionHandle(handle, scale, x, y, proportional, distance, nullptr)
                      : E_FAIL;
}

void CQuestionChoiceDecorator::moveResizeHandleByDistance(PointF& out, PointF delta, float scale)
{
    if (m_pWrapped)
        m_pWrapped->moveResizeHandleByDistance(out, delta, scale);
}

HRESULT CQuestionChoiceDecorator::ResizeAnnotationAsPartOfGroup(float oldLeft, float oldTop, float oldRight,
    float oldBottom, float newLeft, float newTop, float newRight, float newBottom, float groupAngle)
{
    if (!m_pWrapped)
        return E_FAIL;
    // The result is kept while m_rcBounds is refreshed, so the caller gets the resize's own
    // answer, and the bounds are read again even after a failure.
    const HRESULT resized = m_pWrapped->ResizeAnnotationAsPartOfGroup(
        oldLeft, oldTop, oldRight, oldBottom, newLeft, newTop, newRight, newBottom, groupAngle);
    FollowWrappedRectangle();
    return resized;
}

// Asks the wrapped object each time and does not answer from m_rcBounds, which is just a copy and
// could be behind.
HRESULT CQuestionChoiceDecorator::get_RawPosition(float* left, float* top, float* right, float* bottom)
{
    return m_pWrapped ? m_pWrapped->get_RawPosition(left, top, right, bottom) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::get_RawPosition(RectF* rect)
{
    return m_pWrapped ? m_pWrapped->get_RawPosition(rect) : E_FAIL;
}

// The last argument is ignored, as the wrapped object is given true whatever the caller passed.
// Feedback is not moved along; OffsetBoundingRect does that.
HRESULT CQuestionChoiceDecorator::put_RawPosition(float left, float top, float right, float bottom, bool)
{
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT placed = m_pWrapped->put_RawPosition(left, top, right, bottom, true);
    FollowWrappedRectangle();
    return placed;
}

HRESULT CQuestionChoiceDecorator::put_RawPosition(RectF rect)
{
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT placed = m_pWrapped->put_RawPosition(rect);
    FollowWrappedRectangle();
    return placed;
}

// Moves the feedback by the same distance first, so that it keeps its place beside the choice. If
// that fails, the wrapped object has not been moved.
HRESULT CQuestionChoiceDecorator::OffsetBoundingRect(float dx, float dy)
{
    if (m_pFeedback) {
        const HRESULT moved = m_pFeedback->OffsetBoundingRect(dx, dy);
        if (FAILED(moved))
            return moved;
    }
    if (!m_pWrapped)
        return E_FAIL;
    const HRESULT moved = m_pWrapped->OffsetBoundingRect(dx, dy);
    FollowWrappedRectangle();
    return moved;
}

float CQuestionChoiceDecorator::get_Rotation()
{
    return m_pWrapped ? m_pWrapped->get_Rotation() : 0.0f;
}

HRESULT CQuestionChoiceDecorator::put_Rotation(float angle, PointF* point)
{
    return m_pWrapped ? m_pWrapped->put_Rotation(angle, point) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawLink(const Context& context, float scale)
{
    return m_pWrapped ? m_pWrapped->DrawLink(context, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawSound(const Context& context, float scale)
{
    return m_pWrapped ? m_pWrapped->DrawSound(context, scale) : E_FAIL;
}

// The wrapped object's type hides this object's own m_nType, which shows only while nothing is
// wrapped.
ANNOTATION_TYPE CQuestionChoiceDecorator::GetAnnotationType()
{
    return m_pWrapped ? m_pWrapped->GetAnnotationType() : m_nType;
}

int CQuestionChoiceDecorator::ATSelectAnnotationIfHit(PointF point)
{
    return m_pWrapped ? m_pWrapped->ATSelectAnnotationIfHit(point) : 0;
}

void CQuestionChoiceDecorator::GoingOutOfScope()
{
    if (m_pWrapped)
        m_pWrapped->GoingOutOfScope();
}

// The new GUID goes to the wrapped object, as in the constructor that takes content.
void CQuestionChoiceDecorator::GenerateGUID()
{
    if (m_pWrapped)
        m_pWrapped->GenerateGUID();
}

HRESULT CQuestionChoiceDecorator::DrawInformation(const Context& context, float scale)
{
    return m_pWrapped ? m_pWrapped->DrawInformation(context, scale) : E_FAIL;
}

HRESULT CQuestionChoiceDecorator::DrawObjectTag(const Context& context, float scale)
{
    return m_pWrapped ? m_pWrapped->DrawObjectTag(context, scale) : E_FAIL;
}
