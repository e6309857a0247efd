#pragma once

// Puts a drawing context's transform back when the scope ends, on every
// way out.

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;
class GXMatrix;

class CMatrixRestore {
public:
    // matrix already holds the context's transform (GetTransform).
    CMatrixRestore(const boost::shared_ptr<GXGraphicsContext>& gc, const boost::shared_ptr<GXMatrix>& matrix);
    // Takes the context's transform itself.
    explicit CMatrixRestore(const boost::shared_ptr<GXGraphicsContext>& gc);
    CMatrixRestore(const CMatrixRestore&) = delete;
    CMatrixRestore& operator=(const CMatrixRestore&) = delete;
    ~CMatrixRestore();

private:
    boost::shared_ptr<GXGraphicsContext> m_gc;
    boost::shared_ptr<GXMatrix> m_matrix;
};
