/*
 * Holds one 5 by 5 matrix through a shared pointer that the constructor allocates; both getters
 * hand out that same pointer, so a write through the mutable one shows in all holders.
 */
#include "GXColorMatrix.h"

#include <boost/make_shared.hpp>

GXColorMatrix::GXColorMatrix()
    : m_matrix(boost::make_shared<ColorMatrix>())
{
}

GXColorMatrix::~GXColorMatrix() = default;

void GXColorMatrix::SetToIdentity()
{
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column)
            m_matrix->m[row][column] = row == column ? 1.0f : 0.0f;
    }
}

boost::shared_ptr<const ColorMatrix> GXColorMatrix::GetRawMatrix() const
{
    return m_matrix;
}

boost::shared_ptr<ColorMatrix> GXColorMatrix::GetMutableRawMatrix() const
{
    return m_matrix;
}
