#pragma once

// A test box that answers as a 3-D model; a test overrides only the model
// operations it watches (the interface answers the rest).

#include "IAnnotation3D.h"
#include "TestBox.h"

namespace editingtest {

class Model3D : public TestBox, public IAnnotation3D {
public:
    Model3D()
        : TestBox(ANNOTATION_3D)
    {
    }
    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && iid == UUID_IAnnotation3D) {
            *object = static_cast<IAnnotation3D*>(this);
            AddRef();
            return S_OK;
        }
        return TestBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return TestBox::AddRef(); }
    ULONG Release() override { return TestBox::Release(); }
};

} // namespace editingtest
