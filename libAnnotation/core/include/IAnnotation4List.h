#pragma once

// The children of a compound page object, in order.

#include "AnnotationTypes.h"
#include "CComPtr.h"
#include "IUnknown.h"
#include "PointF.h"

class IAnnotation4Base;

// {F7AE129F-7EFA-DEAD-1017-3A309388EFAA}
inline constexpr _GUID UUID_IAnnotation4List
    = { 0xF7AE129F, 0x7EFA, 0xDEAD, { 0x10, 0x17, 0x3A, 0x30, 0x93, 0x88, 0xEF, 0xAA } };

class IAnnotation4List : public IUnknown {
public:
    ~IAnnotation4List() override = default;
    HRESULT QueryInterface(const _GUID& iid, void** object) override = 0;
    ULONG AddRef() override = 0;
    ULONG Release() override = 0;

    virtual unsigned int GetCount() = 0;
    // Empty for an index out of range.
    virtual CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) = 0;
    // The first child that is this very object, or -1.
    virtual int GetIndexForAnnotation(IAnnotation4Base* annotation) = 0;
    // S_FALSE when the object is not a child.
    virtual HRESULT RemoveAnnotation(IAnnotation4Base* annotation) = 0;
    // S_OK with the first child that carries a snap hint, else S_FALSE.
    virtual HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found) = 0;
    // index -1 appends.
    virtual HRESULT InsertAnnotation(IAnnotation4Base* annotation, int index) = 0;
    // Appends every object of the other list.
    virtual void InsertAnnotations(IAnnotation4List* other) = 0;
    // As InsertAnnotation without asking whether the object may be grouped.
    virtual HRESULT InsertAnnotation2(IAnnotation4Base* annotation, int index) = 0;
    virtual void RemoveAll() = 0;
    virtual CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type)
        = 0;
    virtual HRESULT RecalculateBoundingRect(bool moveAnimationOrigin) = 0;
    virtual bool HasAnnotation(ANNOTATION_ID id) = 0;
};
