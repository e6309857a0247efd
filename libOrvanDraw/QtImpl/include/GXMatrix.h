#pragma once

// A 2-D affine transform over a QTransform. Its six elements, in the order
// used everywhere, are m11, m12, m21, m22, dx, dy: (x, y) maps to
// (m11 x + m21 y + dx, m12 x + m22 y + dy).
//
// Rotate, Translate and Scale apply the new operation to points before the
// existing transform, as GDI+ does by default.

#include "PointF.h"
#include "WinTypes.h"

#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <memory>

class QTransform;

class GXMatrix {
public:
    // The identity.
    GXMatrix();
    // Six elements in the order above; the identity for null.
    explicit GXMatrix(const float* elements);
    GXMatrix(float m11, float m12, float m21, float m22, float dx, float dy);
    GXMatrix(const GXMatrix& other);
    GXMatrix& operator=(const GXMatrix& other);
    virtual ~GXMatrix();

    virtual HRESULT Rotate(float degrees);
    // Points turn about centre before the existing transform.
    virtual HRESULT RotateAt(float degrees, const PointF& centre);
    virtual HRESULT Scale(float sx, float sy);
    // Writes the six elements; E_INVALIDARG for a null output or room for
    // fewer than six.
    virtual HRESULT GetElements(float* elements, size_t count) const;
    // Maps the points in place; E_INVALIDARG for null points or a negative
    // count.
    virtual HRESULT TransformPoints(PointF* points, int count) const;
    virtual HRESULT Translate(float dx, float dy);
    virtual HRESULT Reset();
    // A singular matrix inverts to the identity.
    virtual HRESULT GetInverse(GXMatrix& inverse) const;
    virtual HRESULT GetInverse(boost::shared_ptr<GXMatrix>& inverse) const;
    // This becomes this x other: points go through this matrix first, then
    // through other. E_INVALIDARG for an empty pointer.
    virtual HRESULT Multiply(const boost::shared_ptr<const GXMatrix>& other);
    virtual HRESULT setMatrix(const QTransform& transform);

    boost::shared_ptr<GXMatrix> Clone() const;
    const QTransform& GetRawMatrix() const;

private:
    std::unique_ptr<QTransform> m_matrix;
};
