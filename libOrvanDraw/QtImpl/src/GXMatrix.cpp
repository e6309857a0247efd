/*
 * Wraps a QTransform that each object owns alone, so changing a copy or a clone leaves its source
 * as it was. Translate, Rotate and Scale put the new step in front, which means that points meet
 * the latest call first, while Multiply puts the other matrix behind. Bad arguments give
 * E_INVALIDARG before anything is written.
 */
#include "GXMatrix.h"

#include <QTransform>

GXMatrix::GXMatrix()
    : m_matrix(new QTransform)
{
}

// The array must hold six values, in the order in which GetElements writes them. Null gives the
// identity.
GXMatrix::GXMatrix(const float* e)
    : m_matrix(e ? new QTransform(e[0], e[1], e[2], e[3], e[4], e[5]) : new QTransform)
{
}

GXMatrix::GXMatrix(float m11, float m12, float m21, float m22, float dx, float dy)
    : m_matrix(new QTransform(m11, m12, m21, m22, dx, dy))
{
}

GXMatrix::GXMatrix(const GXMatrix& other)
    : m_matrix(new QTransform(*other.m_matrix))
{
}

GXMatrix& GXMatrix::operator=(const GXMatrix& other)
{
    if (this != &other)
        *m_matrix = *other.m_matrix;
    return *this;
}

GXMatrix::~GXMatrix() = default;

HRESULT GXMatrix::Rotate(float degrees)
{
    m_matrix->rotate(degrees);
    return S_OK;
}

HRESULT GXMatrix::RotateAt(float degrees, const PointF& centre)
{
    // Points meet these steps from last to first: the centre moves to the origin, the turn happens
    // there, and the centre moves back. With centre (10, 0) and 90 degrees, (11, 0) becomes (1,
    // 0), then (0, 1), then (10, 1).
    m_matrix->translate(centre.X, centre.Y);
    m_matrix->rotate(degrees);
    m_matrix->translate(-centre.X, -centre.Y);
    return S_OK;
}

HRESULT GXMatrix::Scale(float sx, float sy)
{
    m_matrix->scale(sx, sy);
    return S_OK;
}

HRESULT GXMatrix::GetElements(float* e, size_t count) const
{
    if (!e || count < 6)
        return E_INVALIDARG;
    e[0] = static_cast<float>(m_matrix->m11());
    e[1] = static_cast<float>(m_matrix->m12());
    e[2] = static_cast<float>(m_matrix->m21());
    e[3] = static_cast<float>(m_matrix->m22());
    e[4] = static_cast<float>(m_matrix->dx());
    e[5] = static_cast<float>(m_matrix->dy());
    return S_OK;
}

HRESULT GXMatrix::TransformPoints(PointF* points, int count) const
{
    // An array is required even for a count of zero.
    if (!points || count < 0)
        return E_INVALIDARG;
    for (int i = 0; i < count; ++i) {
        qreal x, y;
        m_matrix->map(points[i].X, points[i].Y, &x, &y);
        points[i] = PointF(static_cast<float>(x), static_cast<float>(y));
    }
    return S_OK;
}

HRESULT GXMatrix::Translate(float dx, float dy)
{
    m_matrix->translate(dx, dy);
    return S_OK;
}

HRESULT GXMatrix::Reset()
{
    m_matrix->reset();
    return S_OK;
}

HRESULT GXMatrix::GetInverse(GXMatrix& inverse) const
{
    // inverted() gives the identity for a singular matrix.
    return inverse.setMatrix(m_matrix->inverted());
}

// Fills the matrix the caller supplies and allocates none, so other holders of that pointer see
// the inverse too.
HRESULT GXMatrix::GetInverse(boost::shared_ptr<GXMatrix>& inverse) const
{
    if (!inverse)
        return E_INVALIDARG;
    return GetInverse(*inverse);
}

// Points pass through this matrix first and then through the other. A scale by 2 multiplied by a
// move of 10 takes x = 3 to 16, whereas Scale followed by Translate takes it to 26.
HRESULT GXMatrix::Multiply(const boost::shared_ptr<const GXMatrix>& other)
{
    if (!other)
        return E_INVALIDARG;
    *m_matrix = *m_matrix * *other->m_matrix;
    return S_OK;
}

HRESULT GXMatrix::setMatrix(const QTransform& transform)
{
    *m_matrix = transform;
    return S_OK;
}

boost::shared_ptr<GXMatrix> GXMatrix::Clone() const
{
    boost::shared_ptr<GXMatrix> copy(new GXMatrix);
    copy->setMatrix(*m_matrix);
    return copy;
}

// The reference follows later changes and is valid only as long as this object.
const QTransform& GXMatrix::GetRawMatrix() const
{
    return *m_matrix;
}
