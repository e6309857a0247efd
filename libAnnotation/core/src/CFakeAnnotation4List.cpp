/*
 * Holds annotations in an array of counted pointers behind a COM-style list interface. Lookups
 * compare object pointers, the insert methods all end in InsertAnnotation, and the object deletes
 * itself when Release drops the last reference.
 */
#include "CFakeAnnotation4List.h"

#include "CStringAProp.h"
#include "IAnnotation4Base.h"

CFakeAnnotation4List::~CFakeAnnotation4List() = default;

HRESULT CFakeAnnotation4List::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4List) {
        *object = static_cast<IAnnotation4List*>(this);
        // The caller receives a counted pointer and must Release it.
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CFakeAnnotation4List::AddRef()
{
    return ULONG(++m_refCount);
}

ULONG CFakeAnnotation4List::Release()
{
    // Kept in a local because the member is gone once the object has deleted itself.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return ULONG(count);
}

unsigned int CFakeAnnotation4List::GetCount()
{
    return unsigned(m_Annotations.GetCount());
}

CComPtr<IAnnotation4Base> CFakeAnnotation4List::GetSubAnnotationByIndex(unsigned int index)
{
    if (index >= m_Annotations.GetCount())
        return {};
    return m_Annotations[index];
}

int CFakeAnnotation4List::GetIndexForAnnotation(IAnnotation4Base* annotation)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
        if (m_Annotations[i].p == annotation)
            return int(i);
    return -1;
}

HRESULT CFakeAnnotation4List::RemoveAnnotation(IAnnotation4Base* annotation)
{
    const int index = GetIndexForAnnotation(annotation);
    // S_FALSE still passes SUCCEEDED, so a caller that must know whether something was removed has
    // to compare with S_OK.
    if (index < 0)
        return S_FALSE;
    m_Annotations.RemoveAt(size_t(index));
    return S_OK;
}

// Takes the first child that yields the property. The result is S_OK even when none does, and
// found then keeps its old value, so callers should clear it beforehand and test it afterwards.
HRESULT CFakeAnnotation4List::FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>& found)
{
    for (size_t i = 0; i < m_Annotations.GetCount(); ++i) {
        CStringAProp hint(PROPERTYID(23));
        if (m_Annotations[i] && SUCCEEDED(m_Annotations[i]->GetProperty(&hint))) {
            found = m_Annotations[i];
            break;
        }
    }
    return S_OK;
}

HRESULT CFakeAnnotation4List::InsertAnnotation(IAnnotation4Base* annotation, int index)
{
    if (!annotation)
        return E_INVALIDARG;
    CComPtr<IAnnotation4Base> held(annotation);
    // With three children, index 1 inserts before the second, while 3 or -1 appends.
    if (index < 0 || size_t(index) >= m_Annotations.GetCount())
        m_Annotations.Add(held);
    else
        m_Annotations.InsertAt(size_t(index), held);
    return S_OK;
}

void CFakeAnnotation4List::InsertAnnotations(IAnnotation4List* other)
{
    if (!other)
        return;
    // The count is taken once, so inserting a list into itself adds its original children once and
    // then ends.
    const unsigned int count = other->GetCount();
    for (unsigned int i = 0; i < count; ++i)
        if (CComPtr<IAnnotation4Base> child = other->GetSubAnnotationByIndex(i))
            InsertAnnotation(child, -1);
}

HRESULT CFakeAnnotation4List::InsertAnnotation2(IAnnotation4Base* annotation, int index)
{
    return InsertAnnotation(annotation, index);
}

void CFakeAnnotation4List::RemoveAll()
{
    m_Annotations.RemoveAll();
}

CComPtr<IAnnotation4Base> CFakeAnnotation4List::GetSubAnnotationByPoint(
    PointF, float, unsigned long long, HITTEST*, ANNOTATION_TYPE)
{
    return {};
}

HRESULT CFakeAnnotation4List::RecalculateBoundingRect(bool)
{
    return 0;
}

bool CFakeAnnotation4List::HasAnnotation(ANNOTATION_ID)
{
    return false;
}
