// The labels of a 3-D object. They live in the engine; each carries a CLabel
// as its renderer, which holds the label's page object.

#include "CoAnnotation3D.h"

#include "CFontInfo.h"
#include "CLabel.h"
#include "CLongProp.h"
#include "CTextHelper.h"
#include "IObject3DLabel.h"

namespace {

// Null when there is no label, no renderer, or a renderer of another class. Callers must test the
// result.
CLabel* Annotation3DLabelsPageLabel(IObject3DLabel* label)
{
    return label ? dynamic_cast<CLabel*>(label->GetRenderer()) : nullptr;
}

} // namespace

int CoAnnotation3D::GetLabelCount() const
{
    return m_pObject3D ? m_pObject3D->GetLabelCount() : 0;
}

// May be null, for instance without an engine object. The label belongs to the engine, so the
// caller must not delete it.
IObject3DLabel* CoAnnotation3D::GetLabel(int index) const
{
    return m_pObject3D ? m_pObject3D->GetLabel(index) : nullptr;
}

std::vector<IObject3DLabel*> CoAnnotation3D::GetLabels()
{
    if (!m_pObject3D || m_pObject3D->GetLabelCount() <= 0)
        return {};
    return m_pObject3D->GetLabels();
}

void CoAnnotation3D::UnselectLabels()
{
    if (m_pObject3D)
        m_pObject3D->UnselectLabels();
}

void CoAnnotation3D::DeleteLabel(int index)
{
    if (m_pObject3D)
        m_pObject3D->DeleteLabel(index);
}

void CoAnnotation3D::DeleteSelectedLable()
{
    if (!m_pObject3D || m_pObject3D->GetLabelCount() <= 0)
        return;
    // A negative index means that no label is selected.
    const int selected = m_pObject3D->GetSelectedLabelIndex();
    if (selected >= 0)
        m_pObject3D->DeleteLabel(selected);
}

void CoAnnotation3D::DeleteAllLabels()
{
    if (m_pObject3D && m_pObject3D->GetLabelCount() > 0)
        m_pObject3D->DeleteAllLabels();
}

// Makes a text object reading "Label" and hands it to the overload below. If the text object
// cannot be made, nothing is added.
void CoAnnotation3D::AddLabel(const PointF& anchor)
{
    if (!m_pObject3D)
        return;
    CAtlString text(L"Label");
    CFontInfo font;
    font.m_Face = L"Times New Roman";
    font.m_Size = 20;
    font.m_Mask = FIM_SIZE | FIM_FACE | FIM_CHARSET;
    CComPtr<IAnnotation4Base> content
        = CTextHelper::CreateTextAnnotation(text, &font, m_pTempFileManager, 800, 400, true);
    if (content)
        AddLabel(&content.p, anchor);
}

void CoAnnotation3D::AddLabel(IAnnotation4Base** content, const PointF& anchor)
{
    // A model carrying itself as a label would never be released.
    if (!m_pObject3D || !content || !*content || *content == static_cast<IAnnotation4Base*>(this))
        return;
    // Y grows downwards, so the label starts 150 above its anchor: an anchor at Y 400 gives a
    // centre at 250. AdjustLabelCenter may then shift it.
    PointF centre(anchor.X, anchor.Y - 150);
    AdjustLabelCenter(*content, centre);
    // The engine owns the label's renderer from here on.
    CLabel* label = new CLabel(content);
    m_pObject3D->AddLabel(static_cast<ISVRenderer*>(label), nullptr, anchor.X, anchor.Y, centre.X, centre.Y);
}

void CoAnnotation3D::AddLabels(CAnnotationArray& objects, const PointF& anchor)
{
    for (size_t i = 0; i < objects.GetCount(); ++i) {
        // A local copy of the pointer, so AddLabel gets the address of this variable and not of
        // the array's entry. Null entries and 3-D objects are skipped; the rest share one anchor.
        IAnnotation4Base* object = objects[i].p;
        if (object && object->GetAnnotationType() != ANNOTATION_3D)
            AddLabel(&object, anchor);
    }
}

// Keeps the content 20 units inside the left, right (800) and top edges; there is no limit at the
// bottom. For a width of 200, a centre at X 50 moves to 120 and one at 750 moves to 680. The left
// edge is tested first, so it wins for content too wide for both. If the size cannot be read, the
// centre stays.
void CoAnnotation3D::AdjustLabelCenter(IAnnotation4Base* content, PointF& centre)
{
    if (!content)
        return;
    RectF rect;
    if (FAILED(content->get_RawPosition(&rect)))
        return;
    const float w = rect.Width;
    const float h = rect.Height;
    if (centre.X - w / 2 - 20 <= 0)
        centre.X = w / 2 + 20;
    else if (centre.X + w / 2 + 20 >= 800)
        centre.X = 800 - w / 2 - 20;
    if (centre.Y - h / 2 - 20 <= 0)
        centre.Y = h / 2 + 20;
}

// Replaces the content of an existing label and returns property 7 of the old content, or -1 if
// there was none. If no such label is found, adds a new one and returns -1.
long CoAnnotation3D::SetLabelContent(int index, CComPtr<IAnnotation4Base>& content)
{
    if (!m_pObject3D || content.p == static_cast<IAnnotation4Base*>(this))
        return -1;
    IObject3DLabel* label = m_pObject3D->GetLabel(index);
    CLabel* page = Annotation3DLabelsPageLabel(label);
    if (page) {
        long old = -1;
        if (page->GetContent()) {
            // Read before SetContent, while the old content is still in the label.
            CLongProp kind(PROPERTYID(7), -1);
            page->GetContent()->GetProperty(&kind);
            old = long(kind.m_Value);
        }
        page->SetContent(content);
        label->Refresh();
        // A hidden label becomes visible again when it gets new content.
        label->SetLabelShown(true);
        return old;
    }
    // With the anchor at 0, 0 the centre starts at 0, -150 and is pushed inside the edges: content
    // of 200 by 100 ends up centred at 120, 70.
    AddLabel(&content.p, PointF(0, 0));
    return -1;
}

// Returns the content of the label under the point, and its index through the parameter. The index
// is -1 whenever the result is empty.
CComPtr<IAnnotation4Base> CoAnnotation3D::StartEditingLabel(int& index, PointF point)
{
    if (m_pObject3D) {
        const int part = m_pObject3D->HitTestLabelAt(point.X, point.Y, index);
        // Part 8 counts as a hit in HitTestLabels but does not start editing.
        if (part == 4 || part == 16) {
            CLabel* page = Annotation3DLabelsPageLabel(m_pObject3D->GetLabel(index));
            if (page && page->GetContent())
                return CComPtr<IAnnotation4Base>(page->GetContent());
        }
    }
    index = -1;
    return {};
}

HITTEST CoAnnotation3D::HitTestLabels(PointF point, float zoom, unsigned long long mask)
{
    if (!m_pObject3D)
        return HITTEST_NONE;
    int index = -1;
    // The engine is asked in zoomed coordinates: X 100 at zoom 2 is passed as 200.
    const int part = m_pObject3D->HitTestLabelAt(point.X * zoom, point.Y * zoom, index);
    return part == 4 || part == 8 || part == 16 ? HITTEST(0x2000000000ULL) : HITTEST_NONE;
}

int CoAnnotation3D::OnHitTestLabel(float x, float y, int& index)
{
    // The 1 returned without an engine object is none of the parts that HitTestLabels takes for a
    // hit.
    return m_pObject3D ? m_pObject3D->HitTestLabelAt(x, y, index) : 1;
}

bool CoAnnotation3D::IsTextAnnotationLabel(int index)
{
    CLabel* page = Annotation3DLabelsPageLabel(GetLabel(index));
    return page && page->IsTextContent();
}

bool CoAnnotation3D::IsTextInShapeAnnotationLabel(int index)
{
    CLabel* page = Annotation3DLabelsPageLabel(GetLabel(index));
    return page && page->IsTextInShapeContent();
}

ANNOTATION_TYPE CoAnnotation3D::GetSelectedLabelType() const
{
    if (!m_pObject3D || m_pObject3D->GetLabelCount() <= 0 || m_pObject3D->GetSelectedLabelIndex() < 0)
        return ANNOTATION_TYPE(-1);
    IObject3DLabel* label = m_pObject3D->GetSelectedLabel();
    // Asks through the scene element interface, so the renderer need not be a CLabel. A type of -1
    // means no selection or no such element.
    auto* element = label ? dynamic_cast<I3DSceneElement*>(label->GetRenderer()) : nullptr;
    return element ? element->GetContentType() : ANNOTATION_TYPE(-1);
}
