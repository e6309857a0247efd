#pragma once

// The group: page objects gathered under one selection frame, moved,
// turned, locked, linked and saved together. Callers see its children
// through IAnnotation4List.

#include "CCompoundAnnotation.h"
#include "CDescendantList.h"
#include "IAnnotation4List.h"

class CoAnnotationCollection : public CCompoundAnnotation, public virtual IAnnotation4List {
public:
    explicit CoAnnotationCollection(ITempFileManager* workingSet);
    ~CoAnnotationCollection() override;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
    ULONG Release() override { return CCompoundAnnotation::Release(); }
    HRESULT PutProperty(const CAnnProp& property) override;
    HRESULT GetProperty(CAnnProp* property) override;
    HRESULT LoadFromXML(TiXmlElement* element) override;
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override;
    HRESULT LoadFromISF(long* data, int count, long flags, float scale, long reserved) override;
    tagRECT get_RedrawRect(bool extendAbove, float scale) override;
    HRESULT EraseCircle(tagPOINT centre, int radius, CRect* changed) override;
    HRESULT EraseRegion(GXRegion& region, CRect* changed) override;
    HRESULT ErasePolygon(const PointF* polygon, CRect* changed) override;
    HRESULT GetAnnotationAsVectorList(bool flag, CAtlArray<tagPenPointF>& points, bool flag2) override;
    HRESULT RestoreFromErasing(bool* restored, CAnnotationArray& pieces) override { return S_OK; }
    HRESULT DrawAnnotationLinkAnimation(const Context& context, float scale, unsigned int start) override;
    HRESULT DrawLink(const Context& context, float scale) override;
    HRESULT DrawSound(const Context& context, float scale) override;
    ANNOTATION_TYPE GetAnnotationType() override { return ANNOTATION_COLLECTION; }
    void GoingOutOfScope() override;
    bool CanBeDroppedIntoTable() const override;
    bool NeedsLegacySave(XSAVE flavour) const override;

    unsigned int GetCount() override;
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    int GetIndexForAnnotation(IAnnotation4Base* annotation) override;
    HRESULT RemoveAnnotation(IAnnotation4Base* annotation) override;
    // Refused with E_INVALIDARG, the group unchanged: a null object, one that
    // may not be grouped, an index below -1, the group itself or an object
    // that holds it (the group would hold itself), and an object whose
    // nesting would make the group deeper than a page may be read
    // (CXMLAnnotationHelper::MaxLoadDepth levels, the group counted).
    HRESULT InsertAnnotation(IAnnotation4Base* annotation, int index) override;
    // As InsertAnnotation for each object of other, appended in its order,
    // with the bounds worked out once at the end.
    void InsertAnnotations(IAnnotation4List* other) override;
    HRESULT InsertAnnotation2(IAnnotation4Base* annotation, int index) override;
    void RemoveAll() override;
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found) override;
    HRESULT RecalculateBoundingRect(bool moveAnimationOrigin) override
    {
        return CCompoundAnnotation::RecalculateBoundingRect(moveAnimationOrigin);
    }
    bool HasAnnotation(ANNOTATION_ID id) override { return CCompoundAnnotation::HasAnnotation(id); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override
    {
        return CCompoundAnnotation::GetSubAnnotationByPoint(point, scale, mask, hit, type);
    }

    // Every object inserted and, for inserted groups, their descendants.
    // Only compared and counted: an entry may outlive its object.
    size_t DescendantCount() const { return m_Descendants.Count(); }
    bool IsDescendant(const IAnnotation4Base* object) const { return m_Descendants.Contains(object); }
    int LargestLineWidth() const { return m_nLargestLineWidth; }

private:
    // What an object answers for its line width (property 3); for a group
    // the value all its members agree on.
    struct LineWidth {
        HRESULT result = E_NOTIMPL;
        int64_t value = 0;
    };
    // Adds one member's answer the way GetCombinedProperty does; mixed is set
    // at the first disagreement, which settles the answer.
    static void Combine(LineWidth& combined, bool& mixed, const LineWidth& member);

    // recalculate: the bounds are worked out again at once; a caller
    // inserting many members does it once after the last.
    HRESULT Insert(IAnnotation4Base* annotation, int index, bool recalculate);
    // InsertAnnotation's check that the object may be grouped, then Insert.
    HRESULT InsertGroupable(IAnnotation4Base* annotation, int index, bool recalculate);
    // Enters the object, after its members when it is a group, and answers
    // its line width. A group's answer is worked out from its members' as
    // they are entered, so each object is asked once. justRead: the object
    // was made by the reading in progress, so a group's own list and answer
    // are current and are taken over whole.
    LineWidth EnterDescendant(IAnnotation4Base* object, bool justRead);
    void RaiseLargestLineWidth(int64_t width);
    // Whether this group is object or lies somewhere below it.
    bool IsSelfOrBelow(IAnnotation4Base* object);
    // Calls draw on every child with the group's selection and flip matrices applied.
    template <typename Draw> void DrawChildren(const Context& context, Draw draw);

    CDescendantList m_Descendants;
    int m_nLargestLineWidth = 0;
    // The line width the group answered when it was last read (valid while
    // m_bJustRead is set).
    LineWidth m_readLineWidth;
};
