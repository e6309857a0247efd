/*
 * Wraps QueryInterface in typed helpers that return smart pointers, empty when the object is null
 * or lacks the interface. Connector also asks the manipulator whether the object is a connection
 * before it queries.
 */
#pragma once

// Interface queries the manipulator's files share.

#include "CAnnotationManipulator.h"
#include "IAnnotation4Base.h"
#include "IAnnotationConnection.h"
#include "IAnnotationConnectionEndPoint.h"

namespace manipulatorqueries {

template <class Face> CComPtr<Face> Query(IAnnotation4Base* object, const _GUID& iid)
{
    CComPtr<Face> face;
    void* raw = nullptr;
    // Attach takes over the reference that QueryInterface added; assigning would add a second one
    // and leak the first.
    if (object && SUCCEEDED(object->QueryInterface(iid, &raw)) && raw)
        face.Attach(static_cast<Face*>(raw));
    return face;
}

inline CComPtr<IAnnotationConnectionEndPoint> EndPoint(IAnnotation4Base* object)
{
    return Query<IAnnotationConnectionEndPoint>(object, UUID_IAnnotationConnectionEndPoint);
}

// Only connector objects count, whatever else answers the face.
inline CComPtr<IAnnotationConnection> Connector(IAnnotation4Base* object)
{
    if (!CAnnotationManipulator::IsConnectionAnnotation(object))
        return CComPtr<IAnnotationConnection>();
    return Query<IAnnotationConnection>(object, UUID_IAnnotationConnection);
}

} // namespace manipulatorqueries
