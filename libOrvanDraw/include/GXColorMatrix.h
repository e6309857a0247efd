#pragma once

// The 5 x 5 colour matrix of the image attributes, row by row.

#include <boost/shared_ptr.hpp>

struct ColorMatrix {
    float m[5][5];
};

// Both getters hand out the one matrix the object holds: a write through the
// mutable one shows in the other, and the matrix outlives the object while a
// handed-out pointer holds it. A new matrix is all zeros.
class GXColorMatrix {
public:
    GXColorMatrix();
    virtual ~GXColorMatrix();
    GXColorMatrix(const GXColorMatrix&) = delete;
    GXColorMatrix& operator=(const GXColorMatrix&) = delete;

    void SetToIdentity();
    boost::shared_ptr<const ColorMatrix> GetRawMatrix() const;
    boost::shared_ptr<ColorMatrix> GetMutableRawMatrix() const;

private:
    boost::shared_ptr<ColorMatrix> m_matrix;
};
