#pragma once

#include "geometry/Point_t.h"

#include <string>

namespace VQ2 {

// A 2-D affine transform kept as a full 3×3 matrix acting on column vectors (x, y, 1). Every
// operation works on the nine floats in place and allocates nothing.
class Matrix3x3 {
public:
    float m00, m01, m02;
    float m10, m11, m12;
    float m20, m21, m22;

    Matrix3x3() { identity(); }
    Matrix3x3(float a00, float a01, float a02, float a10, float a11, float a12, float a20 = 0.0f, float a21 = 0.0f,
              float a22 = 1.0f)
        : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22)
    {
    }
    Matrix3x3(const Matrix3x3&) = default;
    Matrix3x3& operator=(const Matrix3x3&) = default;
    virtual ~Matrix3x3() = default;

    void identity();
    void copy(const Matrix3x3& other);
    // this = this × other.
    void multiply(const Matrix3x3& other);
    bool isIdentity() const
    {
        return m00 == 1.0f && m01 == 0.0f && m02 == 0.0f && m10 == 0.0f && m11 == 1.0f && m12 == 0.0f && m20 == 0.0f &&
               m21 == 0.0f && m22 == 1.0f;
    }

    // The translation by (x, y).
    void setTranslation(float x, float y)
    {
        m00 = 1.0f, m01 = 0.0f, m02 = x;
        m10 = 0.0f, m11 = 1.0f, m12 = y;
        m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;
    }

    // The node transform: a point q maps to L·(q − pivot) + pivot + (x, y) with L = R·S·K
    // (rotation in radians, then scale, then the shear factors).
    void setTransform(const PointF& pivot, float x, float y, float rotation, float scaleX, float scaleY, float skewX,
                      float skewY);
    // The exact inverse of setTransform for the same arguments; divisions by zero give the
    // largest float instead.
    void setInverseTransform(const PointF& pivot, float x, float y, float rotation, float scaleX, float scaleY,
                             float skewX, float skewY);

    PointF apply(const PointF& p) const { return {m00 * p.x + m01 * p.y + m02, m10 * p.x + m11 * p.y + m12}; }
    void apply(float& x, float& y) const
    {
        const float nx = m00 * x + m01 * y + m02;
        y = m10 * x + m11 * y + m12;
        x = nx;
    }

    bool operator==(const Matrix3x3& o) const;
    bool operator!=(const Matrix3x3& o) const { return !(*this == o); }

    std::string toString() const;
};

// a × b.
Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b);

} // namespace VQ2
