/*
 * Keeps a 2-D graph object on a page: its bounds, its three text labels and the text, shape and
 * line children drawn over the plot. Plotting and coordinate conversion belong to an IGraphEngine
 * held by m_private, which may be absent, so code that needs it tests the pointer first. SetLabel
 * puts a label both in a slot of its own and in m_Annotations, while other children sit in the
 * list alone. A resize or zoom runs in a fixed order: save the children in graph coordinates,
 * change the engine, then put them back at the new pixels.
 */
#include "CoAnnotation2DGraph.h"

#include "CAnnotationManipulator.h"
#include "CBoolProp.h"
#include "CColorProp.h"
#include "CFloatBox.h"
#include "CFontInfoProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "CTextHelper.h"
#include "CoAnnotation2DGraphPrivate.h"
#include "GXMatrix.h"
#include "GraphPropertyKeys.h"
#include "IAnnotationGraphFactory.h"
#include "IAnnotationResource.h"
#include "IGraphRenderer.h"
#include "IRebuildAdvise.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Without a factory the result is an empty pointer, and the graph then lives on without an engine.
boost::shared_ptr<IGraphEngine> CoAnnotation2DGraphMakeEngine()
{
    const boost::shared_ptr<IAnnotationGraphFactory>& factory = CAnnotationManipulator::GetGraphFactory();
    return factory ? factory->CreateGraphEngine() : boost::shared_ptr<IGraphEngine>();
}

// A null object and a failed read both come back as an empty string, so callers cannot tell them
// from a property that is really empty.
CAtlString CoAnnotation2DGraphStringProperty(IAnnotation4Base* object, PROPERTYID id)
{
    CStringProp prop(id);
    if (object && SUCCEEDED(object->GetProperty(&prop)))
        return prop.m_Value;
    return CAtlString();
}

// The object must not be null, and the result of the call is not checked.
RectF CoAnnotation2DGraphRawRect(IAnnotation4Base* object)
{
    RectF r;
    object->get_RawPosition(&r);
    return r;
}

IGraphEngine::Point CoAnnotation2DGraphPoint(float x, float y)
{
    return { double(x), double(y), 1.0 };
}

// Tells the host that the view changed, when it gave a resource provider.
void CoAnnotation2DGraphViewChanged()
{
    if (pAnnotationResource_G)
        pAnnotationResource_G->OnGraphViewChanged();
}

} // namespace

// Shared defaults handed out by reference. SetTextField copies the one it needs before passing a
// pointer on, so these stay unchanged.
const CFontInfo fiTitle(CAtlString(L"Arial"), 1, 16, true, false, false, 0);
const CFontInfo fiLabels(CAtlString(L"Arial"), 1, 12, true, false, false, 0);

const CFontInfo& CoAnnotation2DGraph::TitleFont()
{
    return fiTitle;
}

const CFontInfo& CoAnnotation2DGraph::LabelFont()
{
    return fiLabels;
}

CoAnnotation2DGraph::CoAnnotation2DGraph(ITempFileManager* workingSet)
    : CCompoundAnnotation(workingSet)
    , m_private(new CoAnnotation2DGraphPrivate(CoAnnotation2DGraphMakeEngine()))
{
    // The private part gets its way back to the graph before put_RawPosition below, which already
    // works through m_private.
    m_private->SetGraph(this);
    // The id is read anew on each call instead of being stored, so a later change of property 7 is
    // seen. The lambda holds a bare this and must not outlive the graph.
    m_private->SetIdSource([this] {
        CLongProp id(PROPERTYID(7), -1);
        GetProperty(&id);
        return ANNOTATION_ID(id.m_Value);
    });
    // Starts as a 300 by 300 square at the origin. This also gives the engine its first bounds, so
    // m_private must exist by now.
    put_RawPosition(0, 0, 300, 300, true);
    m_bFlag153 = false;
    m_bFlag154 = false;
}

// The children lose their parent pointer while the list still holds them, and the private part
// loses its pointer to the graph before the members are let go.
CoAnnotation2DGraph::~CoAnnotation2DGraph()
{
    ReleaseChildren();
    m_private->SetGraph(nullptr);
    m_title.Release();
    m_xLabel.Release();
    m_yLabel.Release();
    m_renderer.reset();
    m_private.reset();
}

// Answers for the graph's own interfaces first and leaves the rest to CCompoundAnnotation. Each
// cast has to name its interface, because with several bases the addresses differ. The output is
// null on every failure.
HRESULT CoAnnotation2DGraph::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (iid == UUID_IAnnotation4Graph2D)
        *object = static_cast<IAnnotation4Graph2D*>(this);
    else if (iid == UUID_IAnnotationConnectionEndPoint)
        *object = static_cast<IAnnotationConnectionEndPoint*>(this);
    else if (iid == UUID_IAnnotation4Parent)
        *object = static_cast<IAnnotation4Parent*>(this);
    else if (iid == UUID_IAnnotation4Rebuildable)
        *object = static_cast<IAnnotation4Rebuildable*>(this);
    else if (iid == UUID_IAnnotation4ActiveContent)
        *object = static_cast<IAnnotation4ActiveContent*>(this);
    if (*object) {
        // The caller owns one reference to what it gets. Only the interfaces matched above are
        // counted here; the base class call below handles its own.
        AddRef();
        return S_OK;
    }
    // Whatever error the base class reports, the caller sees E_NOINTERFACE.
    if (FAILED(CCompoundAnnotation::QueryInterface(iid, object))) {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

CComPtr<IAnnotation4Base> CoAnnotation2DGraph::SelfBase()
{
    // The cast names the CCompoundAnnotation branch, so the same IAnnotation4Base address is
    // handed out each time. Parents and labels are compared by address, which relies on this.
    return CComPtr<IAnnotation4Base>(static_cast<IAnnotation4Base*>(static_cast<CCompoundAnnotation*>(this)));
}

IGraphEngine::Rect CoAnnotation2DGraph::PixelBounds() const
{
    // Width and height may be negative, so the corners are sorted. With X = 100 and Width = -40
    // the result runs from 60 to 100.
    const RectF& r = m_rcBounds;
    return IGraphEngine::Rect::FromCorners(std::min(r.X, r.X + r.Width), std::min(r.Y, r.Y + r.Height),
        std::max(r.X, r.X + r.Width), std::max(r.Y, r.Y + r.Height));
}

void CoAnnotation2DGraph::GoingOutOfScope()
{
    CCompoundAnnotation::GoingOutOfScope();
    // The sink came in through RegisterAppRequest as a plain pointer, so it is dropped here and
    // not kept beyond the graph's time on the page.
    m_private->SetRedrawSink(nullptr);
}

void CoAnnotation2DGraph::RegisterAppRequest(IRedrawAdvise* sink)
{
    m_private->SetRedrawSink(sink);
}

void CoAnnotation2DGraph::RequestRedraw()
{
    m_private->RequestRedraw();
}

boost::shared_ptr<IGraphEngine> CoAnnotation2DGraph::GetGraphObject() const
{
    return m_private->Engine();
}

// True only when the engine holds GRAPH_EXPAND as a bool that is set. In that state the axis
// labels are hidden.
bool CoAnnotation2DGraph::ExpandOn()
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return false;
    const boost::any value = engine->GetProperty(GRAPH_EXPAND);
    // The pointer form of any_cast gives null for an empty value or another type, where the
    // reference form would throw.
    const bool* on = boost::any_cast<bool>(&value);
    return on && *on;
}

// ---- labels ----

CComPtr<IAnnotation4Base>* CoAnnotation2DGraph::LabelSlot(int kind)
{
    // Maps 0, 1 and 2 to the title, x and y slots and any other kind to null, which callers must
    // test.
    switch (kind) {
    case 0:
        // std::addressof is needed because CComPtr overloads the & operator to give the address of
        // the raw pointer inside.
        return std::addressof(m_title);
    case 1:
        return std::addressof(m_xLabel);
    case 2:
        return std::addressof(m_yLabel);
    }
    return nullptr;
}

bool CoAnnotation2DGraph::IsLabel(IAnnotation4Base* object) const
{
    // Compares addresses, so a text child that merely looks like a label does not count. The null
    // test matters because empty slots hold null too.
    return object && (object == m_title.p || object == m_xLabel.p || object == m_yLabel.p);
}

// Swaps the label in one slot and returns the one that was there. A null newLabel just empties the
// slot. The slot is filled first, then the old label and any copies leave the list, and last the
// new label is styled, placed and inserted.
CComPtr<IAnnotation4Base> CoAnnotation2DGraph::SetLabel(
    CComPtr<IAnnotation4Base> newLabel, const LabelType_t& kind)
{
    // Labels are text objects. A page may name anything as a label, the
    // graph itself among them, which would then be placed inside itself.
    if (newLabel && newLabel->GetAnnotationType() != ANNOTATION_TEXT)
        return CComPtr<IAnnotation4Base>();
    // Read before the slot changes, so that the new label gets the visibility that fits the
    // current mode.
    const bool expand = ExpandOn();
    CComPtr<IAnnotation4Base> old;
    CComPtr<IAnnotation4Base>* slot = LabelSlot(kind.value);
    if (slot) {
        old = *slot;
        *slot = newLabel.p;
    }
    // Runs after the slot is filled, so a new axis label is shown or hidden together with the
    // other one.
    ShowLabels(!expand);
    CAtlString oldText;
    if (old)
        oldText = old->getPlainText();
    // A missing label, an empty text and a single space all count as blank. Only then does the new
    // label take the default font below; replacing a label with real text keeps the font the new
    // one brought.
    const bool oldBlank = !old || oldText.IsEmpty() || oldText == CAtlString(L" ");
    // Old labels and stale copies leave the list directly: going through
    // RemoveAnnotation would clear the slot just filled when the old label
    // or a copy is the new label itself.
    if (old)
        DetachChild(old);
    if (newLabel && slot) {
        // A copy is a text child with the same property 118 and the same top left corner. The new
        // label itself matches too if it is already a child, so it is taken out here and not
        // listed twice after the insert.
        const CAtlString loadedId = CoAnnotation2DGraphStringProperty(newLabel, PROPERTYID(118));
        const RectF rect = CoAnnotation2DGraphRawRect(newLabel);
        for (size_t i = 0; i < m_Annotations.GetCount();) {
            IAnnotation4Base* child = m_Annotations[i];
            if (child && child->GetAnnotationType() == ANNOTATION_TEXT) {
                const RectF childRect = CoAnnotation2DGraphRawRect(child);
                // Exact float comparison is meant for copies that carry the same stored position;
                // a child that was moved even slightly stays.
                if (childRect.X == rect.X && childRect.Y == rect.Y
                    && CoAnnotation2DGraphStringProperty(child, PROPERTYID(118)) == loadedId) {
                    DetachChild(child);
                    // Detaching shifts the next child into position i, so the index must not
                    // advance here.
                    continue;
                }
            }
            ++i;
        }
        if (oldBlank)
            SetTextAnnotationFont(old, newLabel, CAtlString(L"Arial"), 12);
        // Placed before the insert, using the rectangle reserved for this kind of label.
        InitializeLocation(newLabel, kind);
        InsertAnnotation(newLabel, -1);
    }
    return old;
}

CComPtr<IAnnotation4Base> CoAnnotation2DGraph::GetLabel(const LabelType_t& kind)
{
    CComPtr<IAnnotation4Base>* slot = LabelSlot(kind.value);
    return slot ? *slot : CComPtr<IAnnotation4Base>();
}

CAtlString CoAnnotation2DGraph::GetLabelGuid(const LabelType_t& kind)
{
    switch (kind.value) {
    case 0:
        return m_titleGuid;
    case 1:
        return m_xLabelGuid;
    case 2:
        return m_yLabelGuid;
    }
    return CAtlString();
}

// The reverse of LabelSlot: gives 0, 1 or 2 for an object held in a slot and -1 for null or any
// other object.
int CoAnnotation2DGraph::GetLabelType(CComPtr<IAnnotation4Base> object)
{
    if (!object)
        return -1;
    if (object.p == m_title.p)
        return 0;
    if (object.p == m_xLabel.p)
        return 1;
    if (object.p == m_yLabel.p)
        return 2;
    return -1;
}

// Affects the two axis labels only; the title keeps its visibility. Layout is marked stale only if
// there was an axis label to change.
void CoAnnotation2DGraph::ShowLabels(bool show)
{
    if (m_xLabel)
        m_xLabel->SetVisibility(show);
    if (m_yLabel)
        m_yLabel->SetVisibility(show);
    if (m_xLabel || m_yLabel)
        m_private->SetNeedsRelayout(true);
}

RectF CoAnnotation2DGraph::GetRegionRect(HITTEST region)
{
    // Proportions of the body alone, so that asking changes nothing: the
    // title centred at the top over 22 % of the width, the x label centred
    // at the bottom over 18 %, the y label turned along the left edge, as
    // long as the x label is wide.
    const float x = m_rcBounds.X;
    const float y = m_rcBounds.Y;
    const float w = m_rcBounds.Width;
    const float h = m_rcBounds.Height;
    switch (region) {
    case REGION_TITLE:
        // For a 300 by 300 body at the origin the title area is 66 wide, starts at x = 117 and y =
        // 5, and is 25 high.
        return RectF(x + (w - 0.22f * w) / 2, y + h / 60, 0.22f * w, 25);
    case REGION_XLABEL:
        // With the same body the area is 54 wide and starts at x = 123 and y = 270, so it ends 5
        // above the bottom edge.
        return RectF(x + (w - 0.18f * w) / 2, y + h - h / 60 - 25, 0.18f * w, 25);
    case REGION_YLABEL:
        // Here the 54 is the height: the area starts at x = 12.5 and y = 123 and is 25 wide,
        // matching a label turned by 90 degrees.
        return RectF(x + 12.5f, y + (h - 0.18f * w) / 2, 25, 0.18f * w);
    }
    return RectF(0, 0, 0, 0);
}

// Centres a label in the area for its kind, then sets its turn and colour. Called both when a
// label is new and after each resize, so a label dragged elsewhere returns to its area on the next
// resize.
void CoAnnotation2DGraph::InitializeLocation(const CComPtr<IAnnotation4Base>& object, const LabelType_t& kind)
{
    if (!object)
        return;
    HITTEST region;
    float turn = 0;
    uint32_t colour = 0xFF949494;
    switch (kind.value) {
    case 0:
        region = REGION_TITLE;
        colour = 0xFF8A8A8A;
        break;
    case 1:
        region = REGION_XLABEL;
        break;
    case 2:
        region = REGION_YLABEL;
        turn = -90;
        break;
    default:
        return;
    }
    const RectF area = GetRegionRect(region);
    const RectF rect = CoAnnotation2DGraphRawRect(object);
    // Moves centre onto centre without changing the size. A title of 100 by 20 at the origin, in
    // an area of 66 by 25 at (117, 5), moves by 100 and 7.5, so it spans 100 to 200 around the
    // middle at 150.
    object->OffsetBoundingRect((area.Width - rect.Width) * 0.5f + area.X - rect.X,
        (area.Height - rect.Height) * 0.5f + area.Y - rect.Y);
    object->put_Rotation(turn, nullptr);
    // The rectangle is read after the turn and written back after the colour is set, so the
    // property change cannot shift the label.
    const RectF placed = CoAnnotation2DGraphRawRect(object);
    object->PutProperty(CColorProp(PROPERTYID(1), colour));
    object->put_RawPosition(placed);
}

// Gives the new label the stated face and size but carries over the old label's colour. Without an
// old label, or if its font cannot be read, the colour is 0.
void CoAnnotation2DGraph::SetTextAnnotationFont(const CComPtr<IAnnotation4Base>& oldLabel,
    const CComPtr<IAnnotation4Base>& newLabel, const CAtlString& face, float size)
{
    if (!newLabel)
        return;
    uint32_t colour = 0;
    if (oldLabel) {
        CFontInfoProp oldFont;
        if (SUCCEEDED(oldLabel->GetProperty(&oldFont)))
            colour = oldFont.m_Value.m_Color;
    }
    newLabel->PutProperty(CFontInfoProp(CFontInfo(face, 1, size, true, false, false, colour)));
}

void CoAnnotation2DGraph::GetTextField(const LabelType_t& kind, CAtlString& text)
{
    // Any kind other than 0 or 1 reads the y label, unlike LabelSlot, which refuses unknown kinds.
    // A missing label gives an empty text.
    IAnnotation4Base* label = kind.value == 0 ? m_title.p : kind.value == 1 ? m_xLabel.p : m_yLabel.p;
    text = label ? label->getPlainText() : CAtlString();
}

void CoAnnotation2DGraph::GetTextProperty(CStringProp* property)
{
    if (!property)
        return;
    // Property 134 asks for the x label and 135 for the y label; every other id gets the title's
    // text.
    const int kind = property->m_ID == PROPERTYID(134) ? 1 : property->m_ID == PROPERTYID(135) ? 2 : 0;
    GetTextField(LabelType_t { kind }, property->m_Value);
}

// Does not touch the slots itself. It builds a text object and hands it to the rebuild sink, so
// without a sink the call has no effect.
void CoAnnotation2DGraph::SetTextField(const LabelType_t& kind, const CAtlString& text)
{
    if (!m_rebuildSink)
        return;
    // An empty text is passed on as a null label, which stands for removing the label.
    if (text.IsEmpty()) {
        m_rebuildSink->RebuildLabel(SelfBase(), CComPtr<IAnnotation4Base>(), kind);
        return;
    }
    CAtlString copy(text);
    CFontInfo font = kind.value == 0 ? TitleFont() : LabelFont();
    CComPtr<IAnnotation4Base> newText
        = CTextHelper::CreateTextAnnotation(copy, &font, GetTempFileManager(), 250, 50, true);
    // A new label starts hidden in expanded mode. This test covers every kind, the title included.
    if (newText)
        newText->SetVisibility(!ExpandOn());
    m_private->SetNeedsRelayout(true);
    m_rebuildSink->RebuildLabel(SelfBase(), newText, kind);
}

// Sets the engine's own axis names to the fixed letters x and y; the texts of the label objects
// are not used.
void CoAnnotation2DGraph::updateGraphLabels()
{
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine()) {
        engine->SetProperty(GRAPH_XLABEL, CAtlString(L"x"));
        engine->SetProperty(GRAPH_YLABEL, CAtlString(L"y"));
    }
}

// ---- children ----

unsigned int CoAnnotation2DGraph::GetCount()
{
    return unsigned(m_Annotations.GetCount());
}

CComPtr<IAnnotation4Base> CoAnnotation2DGraph::GetSubAnnotationByIndex(unsigned int index)
{
    // An index past the end gives an empty pointer, so callers may probe without checking GetCount
    // first.
    return index < m_Annotations.GetCount() ? m_Annotations[index] : CComPtr<IAnnotation4Base>();
}

// The result is the list position plus 3, so the first child reports 3. GetSubAnnotationByIndex
// takes the plain position, so the two numbers are not interchangeable. An object that is not a
// child gives -1.
int CoAnnotation2DGraph::GetIndexForAnnotation(IAnnotation4Base* object)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        if (m_Annotations[i].p == object)
            return int(i) + 3;
    }
    return -1;
}

bool CoAnnotation2DGraph::CanActAsParentForAnnotationType(ANNOTATION_TYPE type)
{
    return type == ANNOTATION_TEXT || type == ANNOTATION_SHAPE || type == ANNOTATION_STRAIGHTLINE;
}

// Adds a child and makes the graph its parent. There is no check for an object already in the
// list, so callers that may insert one twice must detach it first, as SetLabel does.
HRESULT CoAnnotation2DGraph::InsertAnnotation(IAnnotation4Base* object, int index)
{
    if (!object)
        return E_INVALIDARG;
    // The default is false, so an object that does not know property 24 is refused like one that
    // forbids grouping.
    CBoolProp canGroup(PROPERTYID(24), false);
    object->GetProperty(&canGroup);
    if (!canGroup.m_Value)
        return E_INVALIDARG;
    // S_FALSE passes a SUCCEEDED test, so a caller that must know whether the child was taken has
    // to compare with S_OK.
    if (!CanActAsParentForAnnotationType(object->GetAnnotationType()))
        return S_FALSE;
    const CComPtr<IAnnotation4Base> entry(object);
    // A negative index or one at or past the end appends. With three children, 3 appends and 2
    // inserts before the last.
    if (index == -1 || index < 0 || size_t(index) >= m_Annotations.GetCount())
        m_Annotations.Add(entry);
    else
        m_Annotations.InsertAt(size_t(index), entry);
    object->SetAnnotationParent(SelfBase());
    // Panning is switched off with every insert, labels included; the button is then brought up to
    // date separately.
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->SetPanMode(false);
    UpdatePanButton();
    return S_OK;
}

HRESULT CoAnnotation2DGraph::InsertAnnotation2(IAnnotation4Base* object, int index)
{
    return InsertAnnotation(object, index);
}

void CoAnnotation2DGraph::InsertAnnotations(IAnnotation4List* list)
{
    if (!list)
        return;
    const unsigned int count = list->GetCount();
    // Refused entries are skipped silently, and the rest of the list is still inserted.
    for (unsigned int i = 0; i < count; ++i)
        InsertAnnotation(list->GetSubAnnotationByIndex(i), -1);
}

// Takes the first match out of the list and clears its parent, but leaves the label slots alone.
// Use RemoveAnnotation when a label's slot must be emptied too.
bool CoAnnotation2DGraph::DetachChild(IAnnotation4Base* object)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        if (m_Annotations[i].p == object) {
            // The list may hold the last reference, so this one keeps the object alive until the
            // removal is done.
            const CComPtr<IAnnotation4Base> keep(object);
            object->SetAnnotationParent(CComPtr<IAnnotation4Base>());
            m_Annotations.RemoveAt(i);
            UpdatePanButton();
            return true;
        }
    }
    return false;
}

HRESULT CoAnnotation2DGraph::RemoveAnnotation(IAnnotation4Base* object)
{
    if (!object)
        return S_FALSE;
    // Held for the whole call, since emptying the slot and leaving the list each drop a reference.
    const CComPtr<IAnnotation4Base> keep(object);
    const int kind = GetLabelType(keep);
    // A label has to go through SetLabel, or its slot would go on holding an object that is no
    // longer a child.
    if (kind >= 0)
        SetLabel(CComPtr<IAnnotation4Base>(), LabelType_t { kind });
    return DetachChild(object) ? S_OK : S_FALSE;
}

void CoAnnotation2DGraph::RemoveAll()
{
    // The parents are cleared first, while the list can still be walked.
    ReleaseChildren();
    m_childIds.RemoveAll();
    CCompoundAnnotation::RemoveAll();
}

void CoAnnotation2DGraph::ReleaseChildren()
{
    // A child another holder keeps must not point back at a graph that let
    // it go.
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        if (m_Annotations[i])
            m_Annotations[i]->SetAnnotationParent(CComPtr<IAnnotation4Base>());
    }
}

bool CoAnnotation2DGraph::HasAnnotation(ANNOTATION_ID id)
{
    // Children without an id read as -1, which is this same value, so without the test a search
    // for it would match any of them.
    if (id == ANNOTATION_ID(0xFFFFFFFF))
        return false;
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child)
            continue;
        CComPtr<IAnnotation4List> list;
        // The address of the inner pointer is passed, so the list variable owns the reference it
        // receives and releases it at the end of the round.
        if (SUCCEEDED(child->QueryInterface(UUID_IAnnotation4List, reinterpret_cast<void**>(&list.p)))
            && list) {
            if (list->HasAnnotation(id))
                return true;
            // A child that is itself a list has given its answer above; its own id is not compared
            // here.
            continue;
        }
        CLongProp childId(PROPERTYID(7), -1);
        child->GetProperty(&childId);
        if (ANNOTATION_ID(childId.m_Value) == id)
            return true;
    }
    return false;
}

void CoAnnotation2DGraph::GetAllSubAnnotations(CAnnotationArray& children)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        children.Add(m_Annotations[i]);
}

void CoAnnotation2DGraph::GetChildGUIDList(CAtlArray<CAtlString>& ids)
{
    // A filled m_childIds is returned as it stands. The children are asked for property 71 only
    // while it is empty.
    if (m_childIds.GetCount() == 0) {
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            m_childIds.Add(CoAnnotation2DGraphStringProperty(m_Annotations[i], PROPERTYID(71)));
    }
    ids.RemoveAll();
    for (size_t i = 0; i < m_childIds.GetCount(); ++i)
        ids.Add(m_childIds[i]);
}

bool CoAnnotation2DGraph::EnclosesAnnotation(IAnnotation4Base* object)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!object || !engine)
        return false;
    // The whole rectangle must lie in the plot area; touching the edge counts as inside. Without
    // an engine the answer is false.
    const IGraphEngine::Rect plot = engine->GetPlotRect();
    const RectF r = CoAnnotation2DGraphRawRect(object);
    return r.X >= float(plot.min.x) && r.X + r.Width <= float(plot.max.x) && r.Y >= float(plot.min.y)
        && r.Y + r.Height <= float(plot.max.y);
}

bool CoAnnotation2DGraph::AnnotationIsContainedInsideOfGraph(const CAtlArray<PointF>& pixels)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    // With no plot area to leave, every point counts as inside. An empty list of points gives true
    // as well.
    if (!engine)
        return true;
    for (size_t i = 0; i < pixels.GetCount(); ++i) {
        const IGraphEngine::Rect plot = engine->GetPlotRect();
        const PointF& p = pixels[i];
        if (p.X < float(plot.min.x) || p.X > float(plot.max.x) || p.Y < float(plot.min.y)
            || p.Y > float(plot.max.y))
            return false;
    }
    return true;
}

void CoAnnotation2DGraph::GetSnapPointsForPoint(const PointF& point, CAtlArray<PointF>& points, bool flag)
{
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->GetSnapPoints(point, points, flag);
}

void CoAnnotation2DGraph::highlightSnapLine(bool on)
{
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->HighlightSnapLine(on);
}

void CoAnnotation2DGraph::setHighlightSnapPoint(const PointF& point)
{
    // The point arrives in pixels, while the engine takes the highlight in graph coordinates.
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->SetHighlightPoint(engine->PixelToGraph(CoAnnotation2DGraphPoint(point.X, point.Y)));
}

// Panning is allowed while all children are labels, or there are none, since labels belong to the
// frame and not to the plotted area.
bool CoAnnotation2DGraph::UpdateAllowPan()
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        if (!IsLabel(m_Annotations[i]))
            return false;
    }
    return true;
}

void CoAnnotation2DGraph::UpdatePanButton()
{
    m_private->updatePanButton();
}

// ---- geometry ----

HRESULT CoAnnotation2DGraph::put_RawPosition(
    float left, float top, float right, float bottom, bool moveOrigin)
{
    // The positions must be saved before the bounds change, because the conversion to graph
    // coordinates still needs the old pixel mapping.
    SavedPositions saved;
    SaveOrigAnnotationPositions(saved);
    const HRESULT result = CCompoundAnnotation::put_RawPosition(left, top, right, bottom, moveOrigin);
    CFloatBox box;
    GetPosition(box);
    UpdatePosition(box);
    // The engine gets the new bounds before the restore, which turns the saved graph coordinates
    // into pixels of the new mapping.
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->SetBounds(PixelBounds());
    RestoreAnnotationPositions(saved, 1.0f);
    // Labels are left out of saving and restoring because they follow the frame, so each one is
    // centred again in its area.
    for (int kind = 0; kind < 3; ++kind) {
        if (CComPtr<IAnnotation4Base>* slot = LabelSlot(kind); slot && *slot)
            InitializeLocation(*slot, LabelType_t { kind });
    }
    return result;
}

HRESULT CoAnnotation2DGraph::OffsetBoundingRect(float dx, float dy)
{
    // The base class moves the bounds first; the position box and the engine's bounds below are
    // both worked out from the result.
    const HRESULT result = CCompoundAnnotation::OffsetBoundingRect(dx, dy);
    CFloatBox box;
    GetPosition(box);
    UpdatePosition(box);
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->SetBounds(PixelBounds());
    return result;
}

void CoAnnotation2DGraph::GetPosition(CFloatBox& box)
{
    RectF r = m_rcBounds;
    AdjustBoundingRectToSelectionRect(r, 1);
    // Grows the box by CONNECTION_BOX_INFLATION on each side, so width and height gain twice that
    // value. The four corners are transformed afterwards, so the margin turns with the graph.
    r = RectF(r.X - CONNECTION_BOX_INFLATION, r.Y - CONNECTION_BOX_INFLATION,
        r.Width + 2 * CONNECTION_BOX_INFLATION, r.Height + 2 * CONNECTION_BOX_INFLATION);
    PointF corners[4];
    Transform2dRectangle(r, corners);
    for (int i = 0; i < 4; ++i)
        box.m_corner[i] = corners[i];
}

float CoAnnotation2DGraph::GetDrawerHeight()
{
    return m_private->DrawerHeight();
}

// ---- view ----

PointF CoAnnotation2DGraph::convertPixelToGraphCoordinate(const PointF& point)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    // Without an engine the point comes back unchanged, and so do the points of the two list
    // conversions below. Converting there and back is then still consistent.
    if (!engine)
        return point;
    const IGraphEngine::Point g = engine->PixelToGraph(CoAnnotation2DGraphPoint(point.X, point.Y));
    return PointF(float(g.x), float(g.y));
}

void CoAnnotation2DGraph::ConvertPixelPointsToRealPoints(
    const CAtlArray<tagPenPointF>& pixels, CAtlArray<PointF>& graph)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    for (size_t i = 0; i < pixels.GetCount(); ++i) {
        if (!engine) {
            // Results are appended and the target is not cleared, so callers pass an empty array.
            graph.Add(PointF(pixels[i].x, pixels[i].y));
            continue;
        }
        const IGraphEngine::Point g
            = engine->PixelToGraph(CoAnnotation2DGraphPoint(pixels[i].x, pixels[i].y));
        graph.Add(PointF(float(g.x), float(g.y)));
    }
}

void CoAnnotation2DGraph::ConvertRealPointsToPixelPoints(
    const CAtlArray<PointF>& graph, CAtlArray<PointF>& pixels)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    for (size_t i = 0; i < graph.GetCount(); ++i) {
        if (!engine) {
            pixels.Add(graph[i]);
            continue;
        }
        const IGraphEngine::Point p = engine->GraphToPixel(CoAnnotation2DGraphPoint(graph[i].X, graph[i].Y));
        pixels.Add(PointF(float(p.x), float(p.y)));
    }
}

// Stores one array of points per child that is not a label, in list order.
// RestoreAnnotationPositions matches them by that order alone, so the children must not be added,
// removed or reordered in between.
void CoAnnotation2DGraph::SaveOrigAnnotationPositions(SavedPositions& saved)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        if (!child || IsLabel(child))
            continue;
        CAtlArray<tagPenPointF> points;
        child->GetAnnotationAsVectorList(false, points, false);
        boost::shared_ptr<CAtlArray<PointF>> graph(new CAtlArray<PointF>);
        ConvertPixelPointsToRealPoints(points, *graph);
        saved.push_back(graph);
    }
}

// Works in two passes: each child's new place is tried on a clone, and the real children move only
// if every clone fits in the plot. If one does not, none is moved and the view is zoomed out
// instead.
void CoAnnotation2DGraph::RestoreAnnotationPositions(const SavedPositions& saved, float steps)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!engine)
        return;
    std::vector<std::pair<IAnnotation4Base*, boost::shared_ptr<CAtlArray<PointF>>>> moves;
    size_t entry = 0;
    bool allFit = true;
    const IGraphEngine::Rect plot = engine->GetPlotRect();
    for (size_t i = 0; i < m_Annotations.GetCount() && entry < saved.size(); ++i) {
        IAnnotation4Base* child = m_Annotations[i];
        // The same test as in SaveOrigAnnotationPositions. If they differed, the entries would go
        // to the wrong children.
        if (!child || IsLabel(child))
            continue;
        moves.emplace_back(child, boost::shared_ptr<CAtlArray<PointF>>(new CAtlArray<PointF>));
        ConvertRealPointsToPixelPoints(*saved[entry++], *moves.back().second);
        CComPtr<IAnnotation4Base> clone
            = CAnnotationManipulator::CloneAnnotation(child, GetTempFileManager());
        // A child that cannot be tried counts as not fitting, so nothing is moved unchecked.
        if (!clone) {
            allFit = false;
            continue;
        }
        CAtlArray<PointF> points;
        for (size_t k = 0; k < moves.back().second->GetCount(); ++k)
            points.Add((*moves.back().second)[k]);
        clone->InitializeAnnotationFromVectorList(points);
        const RectF r = CoAnnotation2DGraphRawRect(clone);
        if (r.X < float(plot.min.x) || r.X + r.Width > float(plot.max.x) || r.Y < float(plot.min.y)
            || r.Y + r.Height > float(plot.max.y))
            allFit = false;
    }
    typedef CoAnnotation2DGraphPrivate P;
    if (allFit) {
        for (auto& move : moves)
            move.first->InitializeAnnotationFromVectorList(*move.second);
        return;
    }
    // Zooming out is skipped when the scale is already 1 to within 0.0001.
    if (std::fabs(float(m_private->Zoom()->Scale()) - 1.0f) >= 1e-4f) {
        m_private->zoomOut(steps);
        m_private->requestUpdateGraphDataForPanZoom();
        CoAnnotation2DGraphViewChanged();
    }
    // Further zooming in would push a child out of the plot, so the plus button is disabled even
    // when no zoom was undone.
    m_private->SetState(P::PlusButton, P::Disabled);
}

void CoAnnotation2DGraph::Zoom(float steps)
{
    if (steps == 0)
        return;
    SavedPositions saved;
    SaveOrigAnnotationPositions(saved);
    // The sign gives the direction and the private part gets a positive count: 2 zooms in by two
    // steps, -2 zooms out by two.
    if (steps > 0)
        m_private->zoomIn(steps);
    else
        m_private->zoomOut(-steps);
    RestoreAnnotationPositions(saved, steps);
}

void CoAnnotation2DGraph::Scroll(float dx, float dy)
{
    typedef CoAnnotation2DGraphPrivate P;
    if (dx == 0 || dy == 0 || m_private->State(P::PanButton) == P::Disabled)
        return;
    RequestRedraw();
    if (const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine())
        engine->Pan(double(dx), double(dy));
}

// Fresh data is requested here and not in Scroll, so a drag made of many small moves asks for it
// once at the end.
void CoAnnotation2DGraph::ZoomOrScrollComplete()
{
    m_private->requestUpdateGraphDataForPanZoom();
    CoAnnotation2DGraphViewChanged();
}

// Widens the given range until it covers all children that are not labels, adds the engine's
// margins and returns a square around the same centre.
IGraphEngine::Rect CoAnnotation2DGraph::GetZoomBounds(const IGraphEngine::Rect& range)
{
    double xmin = range.min.x, xmax = range.max.x, ymin = range.min.y, ymax = range.max.y;
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    double mx = 0, my = 0;
    if (engine) {
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
            IAnnotation4Base* child = m_Annotations[i];
            if (!child || IsLabel(child))
                continue;
            const RectF r = child->get_RedrawRectF(true);
            const IGraphEngine::Rect g = engine->PixelRectToGraphRect(
                IGraphEngine::Rect::FromCorners(std::min(r.X, r.X + r.Width), std::min(r.Y, r.Y + r.Height),
                    std::max(r.X, r.X + r.Width), std::max(r.Y, r.Y + r.Height)));
            xmin = std::min(xmin, g.min.x);
            xmax = std::max(xmax, g.max.x);
            ymin = std::min(ymin, g.min.y);
            ymax = std::max(ymax, g.max.y);
        }
        mx = engine->GetXMargin();
        my = engine->GetYMargin();
    }
    double x1 = xmin - mx, x2 = xmax + mx, y1 = ymin - my, y2 = ymax + my;
    // A negative margin could turn the range inside out, and the squaring below needs positive
    // sides.
    if (x1 > x2)
        std::swap(x1, x2);
    if (y1 > y2)
        std::swap(y1, y2);
    const double w = x2 - x1, h = y2 - y1;
    // The shorter side grows equally at both ends. With x from -11 to 11 and y from -6 to 6 the
    // sides are 22 and 12, so y grows by 5 each way to -11 to 11.
    if (h < w) {
        y1 -= (w - h) / 2;
        y2 += (w - h) / 2;
    } else {
        x1 -= (h - w) / 2;
        x2 += (h - w) / 2;
    }
    return IGraphEngine::Rect::FromCorners(x1, y1, x2, y2);
}

void CoAnnotation2DGraph::ZoomToEnsureAllAnnotationsAreVisible(const CComPtr<IAnnotation4Base>& shape)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!shape || !engine)
        return;
    // The shape's points are turned into graph coordinates before the view changes; they are the
    // only record of where it belongs afterwards.
    CAtlArray<tagPenPointF> pixels;
    shape->GetAnnotationAsVectorList(true, pixels, true);
    CAtlArray<PointF> graph;
    ConvertPixelPointsToRealPoints(pixels, graph);
    const IGraphEngine::Rect visible = engine->GetVisibleRange();
    const RectF r = shape->get_RedrawRectF(true);
    const IGraphEngine::Rect own
        = engine->PixelRectToGraphRect(IGraphEngine::Rect::FromCorners(std::min(r.X, r.X + r.Width),
            std::min(r.Y, r.Y + r.Height), std::max(r.X, r.X + r.Width), std::max(r.Y, r.Y + r.Height)));
    // The union with the visible range means the view can only grow here, never lose what was on
    // show.
    const IGraphEngine::Rect wanted = IGraphEngine::Rect::FromCorners(std::min(visible.min.x, own.min.x),
        std::min(visible.min.y, own.min.y), std::max(visible.max.x, own.max.x),
        std::max(visible.max.y, own.max.y));
    const IGraphEngine::Rect bounds = GetZoomBounds(wanted);
    SavedPositions saved;
    SaveOrigAnnotationPositions(saved);
    engine->SetVisibleRect(bounds, true, true);
    RestoreAnnotationPositions(saved, 1);
    engine->SetProperty(GRAPH_XMIN, float(bounds.min.x));
    engine->SetProperty(GRAPH_XMAX, float(bounds.max.x));
    engine->SetProperty(GRAPH_YMIN, float(bounds.min.y));
    engine->SetProperty(GRAPH_YMAX, float(bounds.max.y));
    engine->Pan(0, 0);
    CAtlArray<PointF> back;
    // Converted back only after all view changes, including a zoom the restore may have made, so
    // the pixels match the final mapping.
    ConvertRealPointsToPixelPoints(graph, back);
    shape->InitializeAnnotationFromVectorList(back);
}

// Reflects in graph coordinates, about the axes or diagonals through the graph's origin, not about
// the shape's own centre. Each point goes from pixels to the graph, through the matrix and back.
void CoAnnotation2DGraph::ReflectShapeAlongAxis(ReflectAxis axis, const CComPtr<IAnnotation4Base>& shape)
{
    const boost::shared_ptr<IGraphEngine>& engine = m_private->Engine();
    if (!shape || !engine)
        return;
    GXMatrix matrix;
    switch (axis) {
    case MIRROR_X:
        // Changes the sign of x, so (3, 2) becomes (-3, 2). MIRROR_Y gives (3, -2).
        matrix.Scale(-1, 1);
        break;
    case MIRROR_Y:
        matrix.Scale(1, -1);
        break;
    case SWAP_XY:
        // Exchanges the coordinates, so (3, 2) becomes (2, 3); the next case also negates them and
        // gives (-2, -3).
        matrix = GXMatrix(0, 1, 1, 0, 0, 0);
        break;
    case REFLECT_MINUS_XY:
        matrix = GXMatrix(0, -1, -1, 0, 0, 0);
        break;
    }
    CAtlArray<tagPenPointF> pixels;
    shape->GetAnnotationAsVectorList(true, pixels, true);
    CAtlArray<PointF> moved;
    for (size_t i = 0; i < pixels.GetCount(); ++i) {
        const IGraphEngine::Point g
            = engine->PixelToGraph(CoAnnotation2DGraphPoint(pixels[i].x, pixels[i].y));
        PointF p(float(g.x), float(g.y));
        matrix.TransformPoints(&p, 1);
        const IGraphEngine::Point back = engine->GraphToPixel(CoAnnotation2DGraphPoint(p.X, p.Y));
        moved.Add(PointF(float(back.x), float(back.y)));
    }
    shape->InitializeAnnotationFromVectorList(moved);
    // The shape is moved first, because the zoom reads its new position to work out how far the
    // view must grow.
    if (!AnnotationIsContainedInsideOfGraph(moved))
        ZoomToEnsureAllAnnotationsAreVisible(shape);
}
