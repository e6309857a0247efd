/*
 * Checks that the const and the mutable getter of one GXColorMatrix reach the same shared matrix,
 * so a pointer fetched once sees each later change.
 */
#include "GXColorMatrix.h"

#include <gtest/gtest.h>

TEST(GXColorMatrixTest, GettersShareOneMatrix)
{
    boost::shared_ptr<const ColorMatrix> raw;
    {
        GXColorMatrix matrix;
        raw = matrix.GetRawMatrix();
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(raw->m[row][column], 0.0f);
        }

        matrix.SetToIdentity();
        for (int row = 0; row < 5; ++row) {
            for (int column = 0; column < 5; ++column)
                EXPECT_EQ(raw->m[row][column], row == column ? 1.0f : 0.0f);
        }

        matrix.GetMutableRawMatrix()->m[3][3] = 0.5f;
        EXPECT_EQ(matrix.GetRawMatrix()->m[3][3], 0.5f);
        EXPECT_EQ(matrix.GetRawMatrix(), raw);
    }
    // The matrix outlives its object while a handed-out pointer holds it.
    EXPECT_EQ(raw->m[3][3], 0.5f);
    // The object's own reference ended with the inner scope, and the mutable getter's result was a
    // temporary.
    EXPECT_EQ(raw.use_count(), 1);
}
