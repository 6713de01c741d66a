#pragma once
// A GoogleTest check of matrices, apart from the scene fixtures, which the
// fuzz seed writer links without GoogleTest.
#include <gtest/gtest.h>

#include "scene/math3d.h"

// Expects each element of actual within tolerance of expected's.
inline void expectMatrixNear(const Matrix4& actual, const Matrix4& expected, float tolerance = 1e-6f) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "[" << i << "][" << j << "]";
}
