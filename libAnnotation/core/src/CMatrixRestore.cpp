/*
 * Puts a graphics context's transform back on destruction: either a matrix passed in or the one
 * read from the context at construction. A null context does nothing.
 */
#include "CMatrixRestore.h"

#include "GXGraphicsContext.h"
#include "GXMatrix.h"

CMatrixRestore::CMatrixRestore(
    const boost::shared_ptr<GXGraphicsContext>& gc, const boost::shared_ptr<GXMatrix>& matrix)
    : m_gc(gc)
    , m_matrix(matrix)
{
}

CMatrixRestore::CMatrixRestore(const boost::shared_ptr<GXGraphicsContext>& gc)
    : m_gc(gc)
    , m_matrix(new GXMatrix)
{
    if (m_gc)
        m_gc->GetTransform(m_matrix);
}

CMatrixRestore::~CMatrixRestore()
{
    if (m_gc && m_matrix)
        m_gc->SetTransform(m_matrix);
}
