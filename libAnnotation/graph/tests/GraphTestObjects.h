#pragma once

// Page objects of this library's tests: owning pointers for the tests' end
// point and for connectors, and a square shape.

#include "AnnotationFactory.h"
#include "CAnnotationConnectionEndPoint.h"
#include "CFloatBox.h"
#include "CStringProp.h"
#include "CoAnnotationConnection.h"
#include "TestBox.h"
#include "TestEndPoint.h"

#include <boost/shared_ptr.hpp>
#include <string>
#include <utility>
#include <vector>

// Holds the reference an object is made with.
template <class T> class Owned {
public:
    explicit Owned(T* object)
        : m_object(object)
    {
    }
    ~Owned() { reset(); }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    operator IAnnotation4Base*() const { return m_object; }
    void reset()
    {
        if (m_object)
            m_object->Release();
        m_object = nullptr;
    }

private:
    T* m_object;
};

inline Owned<TestEndPoint> NewEndPoint(ANNOTATION_TYPE type = ANNOTATION_2DGRAPH)
{
    return Owned<TestEndPoint>(new TestEndPoint(type));
}

inline Owned<CoAnnotationConnection> NewConnector()
{
    return Owned<CoAnnotationConnection>(new CoAnnotationConnection(nullptr));
}

inline CAtlString ObjectGuid(IAnnotation4Base* object)
{
    CStringProp id(PROPERTYID(71));
    object->GetProperty(&id);
    return id.m_Value;
}

// A square shape with corners at the given page pixels.
inline CComPtr<IAnnotation4Base> GraphSquare(float left, float top, float size)
{
    CComPtr<IAnnotation4Base> shape = CreateAnnotationObject(ANNOTATION_SHAPE, nullptr);
    CAtlArray<PointF> points;
    points.Add(PointF(left, top));
    points.Add(PointF(left + size, top));
    points.Add(PointF(left + size, top + size));
    points.Add(PointF(left, top + size));
    shape->InitializeAnnotationFromVectorList(points);
    return shape;
}
