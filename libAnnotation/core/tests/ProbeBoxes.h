/*
 * Supplies annotation boxes for tests, with helpers that create them and set their position and
 * properties. One box type allows disguise and takes a target text; the other also answers as a
 * connection end point, with stubbed connection calls and a connected state that the test sets.
 * MakeBox hands out a smart pointer that gives up its reference through Release, and the setters
 * work through the common annotation interface, so they fit both types.
 */
#pragma once

// Boxes for the hit, drag and drawing tests: a box that may be disguised
// and carry a learning-object target, and one that is a connection end
// point whose connection handle lies inside its redraw area.

#include "CBoolProp.h"
#include "CLongProp.h"
#include "CStringProp.h"
#include "IAnnotationConnectionEndPoint.h"
#include "TestBox.h"

#include <memory>

class DisguisableBox : public TestBox {
public:
    using TestBox::TestBox;
    bool CanDisguise() const override { return true; }
    void SetLearningObjectTarget(const CAtlString& target) { m_strLearningObjectTarget = target; }
};

class EndPointBox : public TestBox, public IAnnotationConnectionEndPoint {
public:
    using TestBox::TestBox;

    // The cast picks the end point base, whose address can differ from that of the box, so the
    // void pointer has to be made from that type. Other ids, and a null object, go to TestBox.
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotationConnectionEndPoint) {
            *object = static_cast<IAnnotationConnectionEndPoint*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    // Both bases are served by the one count in TestBox, so a reference taken through either
    // interface can be dropped through the other.
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }

    void IsCreating(bool) override { }
    void Connect(IAnnotationConnection*) override { }
    CComPtr<IAnnotation4Base> GetConnection(IAnnotation4Base*, bool) override { return {}; }
    bool IsConnectedTo(IAnnotation4Base*, bool) override { return false; }
    void Disconnect(IAnnotationConnection*) override { }
    // Set m_bConnected directly to choose this answer; Connect and Disconnect don't change it.
    bool IsConnected() override { return m_bConnected; }
    void GetEndPoints(CAnnotationArray&, bool) override { }
    void GetConnections(CAnnotationArray&, bool) override { }
    void SetDataGuid(const CAtlString&, const CAtlString&) override { }
    void Disable(IAnnotationConnection*) override { }
    void Enable(IAnnotationConnection*) override { }
    void GetPosition(CFloatBox&) override { }
    void UpdatePosition(const CFloatBox&) override { }
    boost::shared_ptr<IMathDataSet> GetData(IAnnotation4Base*, bool) override { return {}; }
    bool GetData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&) override
    {
        return false;
    }
    void SetData(const boost::shared_ptr<IMathDataSet>&, bool) override { }
    void SendData(bool) override { }
    bool UpdateMyData(IAnnotation4Base*, const IMathDataSet::Range&, const IMathDataSet::Range&) override
    {
        return false;
    }
    void DistributeData(const boost::shared_ptr<IMathDataSet>&, bool) override { }

    // The handle square lies left of the object: the redraw area takes it in.
    void AdjustResizeRectToConnectionRect(RectF& rect, float scale) override
    {
        // Moving X and widening by the same 60 keeps the right edge in place: X 100 with width 50
        // becomes X 40 with width 110, still ending at 150. The scale is not applied.
        rect.X -= 60;
        rect.Width += 60;
    }

    bool m_bConnected = false;
};

// Boxes are reference counted, so the smart pointer must call Release instead of delete; others
// may still hold the box.
struct BoxReleaser {
    void operator()(IAnnotation4Base* box) const { box->Release(); }
};
template <class T = TestBox> using BoxPtr = std::unique_ptr<T, BoxReleaser>;
template <class T = TestBox> BoxPtr<T> MakeBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
{
    return BoxPtr<T>(new T(type));
}

// Takes a width and height, while put_RawPosition wants the far corner: x 10 and w 30 give a right
// edge of 40.
inline void SetRect(IAnnotation4Base& box, float x, float y, float w, float h)
{
    box.put_RawPosition(x, y, x + w, y + h, true);
}
// The code is a plain int so that tests can pass numeric ids without a cast. The record is a
// temporary that lasts only for the call.
inline void SetLong(IAnnotation4Base& box, int code, int64_t value)
{
    box.PutProperty(CLongProp(PROPERTYID(code), value));
}
inline void SetBool(IAnnotation4Base& box, int code, bool value)
{
    box.PutProperty(CBoolProp(PROPERTYID(code), value));
}
inline void SetText(IAnnotation4Base& box, int code, const wchar_t* value)
{
    box.PutProperty(CStringProp(PROPERTYID(code), CAtlString(value)));
}
