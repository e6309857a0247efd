/*
 * Gives tests a concrete compound whose children can be added, looked up and removed directly. The
 * list calls and the helpers Add and Children work on the one inherited m_Annotations array, so a
 * child added through either is seen by the other. Saving wraps the compound's own child saving in
 * an element. Reference counting is forwarded to the compound base, so a list pointer handed out
 * by QueryInterface keeps the whole object alive.
 */
#pragma once

// A compound of the tests only: it answers IAnnotation4List through the
// compound's own members and saves one "testgroup" element around its
// children.

#include "CCompoundAnnotation.h"
#include "IAnnotation4List.h"
#include "IORVANXMLWriter.h"

class TestCompound : public CCompoundAnnotation, public IAnnotation4List {
public:
    explicit TestCompound(ANNOTATION_TYPE type = ANNOTATION_COLLECTION)
        : CCompoundAnnotation(nullptr)
        , m_type(type)
    {
    }

    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        // The cast matters because the list base sits at its own address inside the object, and a
        // void pointer can't adjust for that later. The caller owns the added reference. A null
        // object pointer falls through to the base.
        if (object && iid == UUID_IAnnotation4List) {
            *object = static_cast<IAnnotation4List*>(this);
            AddRef();
            return S_OK;
        }
        return CCompoundAnnotation::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return CCompoundAnnotation::AddRef(); }
    ULONG Release() override { return CCompoundAnnotation::Release(); }

    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        writer->startElement("testgroup");
        AddAttributes(flavour, writer);
        // Attributes have to be written before the first child, while the start tag is still open.
        // The result is kept rather than returned here, so the element is closed even when a child
        // fails.
        const HRESULT result = SaveSubAnnotationsToXML(flavour, writer);
        writer->endElement("testgroup");
        return result;
    }
    ANNOTATION_TYPE GetAnnotationType() override { return m_type; }

    // The list holds its own reference.
    void Add(IAnnotation4Base* child) { m_Annotations.Add(CComPtr<IAnnotation4Base>(child)); }
    CAnnotationArray& Children() { return m_Annotations; }
    float CachedInflation() const { return m_fLineThicknessInflation; }

    unsigned int GetCount() override { return unsigned(m_Annotations.GetCount()); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override
    {
        // With two children, index 1 gives the second and index 2 an empty pointer.
        return index < m_Annotations.GetCount() ? m_Annotations[index] : CComPtr<IAnnotation4Base>();
    }
    int GetIndexForAnnotation(IAnnotation4Base* annotation) override
    {
        // Compares addresses, not contents; a child added twice is found at its first place.
        for (size_t i = 0; i < m_Annotations.GetCount(); ++i)
            if (m_Annotations[i].p == annotation)
                return int(i);
        return -1;
    }
    HRESULT RemoveAnnotation(IAnnotation4Base* annotation) override
    {
        const int at = GetIndexForAnnotation(annotation);
        // S_FALSE is a success code, so SUCCEEDED can't tell a missing child from a removed one;
        // compare with S_OK.
        if (at < 0)
            return S_FALSE;
        m_Annotations.RemoveAt(size_t(at));
        return S_OK;
    }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return S_FALSE; }
    HRESULT InsertAnnotation(IAnnotation4Base* annotation, int) override
    {
        // The index is ignored and the child goes to the end, also when called through
        // InsertAnnotation2.
        Add(annotation);
        return S_OK;
    }
    void InsertAnnotations(IAnnotation4List*) override { }
    HRESULT InsertAnnotation2(IAnnotation4Base* annotation, int index) override
    {
        return InsertAnnotation(annotation, index);
    }
    void RemoveAll() override { CCompoundAnnotation::RemoveAll(); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF point, float scale, unsigned long long mask, HITTEST* hit, ANNOTATION_TYPE type) override
    {
        return CCompoundAnnotation::GetSubAnnotationByPoint(point, scale, mask, hit, type);
    }
    using CCompoundAnnotation::GetSubAnnotationByPoint;
    HRESULT RecalculateBoundingRect(bool move) override
    {
        return CCompoundAnnotation::RecalculateBoundingRect(move);
    }
    bool HasAnnotation(ANNOTATION_ID id) override { return CCompoundAnnotation::HasAnnotation(id); }

private:
    ANNOTATION_TYPE m_type;
};
