#pragma once

// A child list over a plain array, with no object around it: hands a set
// of page objects to code that expects IAnnotation4List. Not a page object;
// no drawing, geometry or hit testing. Starts with one reference; the count
// is plain, so a list stays on the thread that made it.

#include "CAnnotationArray.h"
#include "IAnnotation4List.h"

class CFakeAnnotation4List : public IAnnotation4List {
public:
    CFakeAnnotation4List() = default;
    ~CFakeAnnotation4List() override;
    CFakeAnnotation4List(const CFakeAnnotation4List&) = delete;
    CFakeAnnotation4List& operator=(const CFakeAnnotation4List&) = delete;

    HRESULT QueryInterface(const _GUID& iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;

    unsigned int GetCount() override;
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override;
    int GetIndexForAnnotation(IAnnotation4Base* annotation) override;
    HRESULT RemoveAnnotation(IAnnotation4Base* annotation) override;
    // Always S_OK; found is left alone when no object has a snap hint.
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found) override;
    // Duplicates are allowed; an index out of range appends.
    HRESULT InsertAnnotation(IAnnotation4Base* annotation, int index) override;
    void InsertAnnotations(IAnnotation4List* other) override;
    HRESULT InsertAnnotation2(IAnnotation4Base* annotation, int index) override;
    void RemoveAll() override;
    // Nothing is ever hit.
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override;
    HRESULT RecalculateBoundingRect(bool moveAnimationOrigin) override;
    bool HasAnnotation(ANNOTATION_ID id) override;

private:
    int m_refCount = 1;
    CAnnotationArray m_Annotations;
};
