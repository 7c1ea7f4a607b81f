/*
 * Builds, combines and compares affine matrices for column vectors. The transform and its inverse
 * each take shortcuts when there is no rotation or skew, and otherwise multiply out the rotation,
 * scale and shear factors by hand. Both multiplication forms share one product routine.
 */
#include "geometry/Matrix3x3.h"

#include "geometry/FloatMath.h"

#include <cmath>
#include <cstdio>

namespace VQ2 {

namespace {

const float kIdentity[9] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};

void product(const Matrix3x3& a, const Matrix3x3& b, Matrix3x3& out)
{
    // Read everything first: out may be a or b.
    const float r00 = a.m00 * b.m00 + a.m01 * b.m10 + a.m02 * b.m20;
    const float r01 = a.m00 * b.m01 + a.m01 * b.m11 + a.m02 * b.m21;
    const float r02 = a.m00 * b.m02 + a.m01 * b.m12 + a.m02 * b.m22;
    const float r10 = a.m10 * b.m00 + a.m11 * b.m10 + a.m12 * b.m20;
    const float r11 = a.m10 * b.m01 + a.m11 * b.m11 + a.m12 * b.m21;
    const float r12 = a.m10 * b.m02 + a.m11 * b.m12 + a.m12 * b.m22;
    const float r20 = a.m20 * b.m00 + a.m21 * b.m10 + a.m22 * b.m20;
    const float r21 = a.m20 * b.m01 + a.m21 * b.m11 + a.m22 * b.m21;
    const float r22 = a.m20 * b.m02 + a.m21 * b.m12 + a.m22 * b.m22;
    out.m00 = r00, out.m01 = r01, out.m02 = r02;
    out.m10 = r10, out.m11 = r11, out.m12 = r12;
    out.m20 = r20, out.m21 = r21, out.m22 = r22;
}

// Narrows a double to a float that is always finite. NaN needs its own test because it fails both
// range comparisons and would reach the cast; values beyond the float range are clamped because
// casting them is undefined.
float toFiniteFloat(double value)
{
    if (std::isnan(value))
        return 0.0f;
    if (value > kLargestFloat)
        return kLargestFloat;
    if (value < -kLargestFloat)
        return -kLargestFloat;
    return static_cast<float>(value);
}

} // namespace

void Matrix3x3::identity()
{
    m00 = kIdentity[0], m01 = kIdentity[1], m02 = kIdentity[2];
    m10 = kIdentity[3], m11 = kIdentity[4], m12 = kIdentity[5];
    m20 = kIdentity[6], m21 = kIdentity[7], m22 = kIdentity[8];
}

void Matrix3x3::copy(const Matrix3x3& other)
{
    if (&other == this)
        return;
    m00 = other.m00, m01 = other.m01, m02 = other.m02;
    m10 = other.m10, m11 = other.m11, m12 = other.m12;
    m20 = other.m20, m21 = other.m21, m22 = other.m22;
}

// The other matrix goes on the right, so a point passes through it first and then through the old
// value of this one.
void Matrix3x3::multiply(const Matrix3x3& other)
{
    product(*this, other, *this);
}

Matrix3x3 operator*(const Matrix3x3& a, const Matrix3x3& b)
{
    Matrix3x3 result;
    product(a, b, result);
    return result;
}

void Matrix3x3::setTransform(const PointF& pivot, float x, float y, float rotation, float scaleX, float scaleY,
                             float skewX, float skewY)
{
    // With no rotation, skew or scaling L is the identity, so the pivot cancels out and only the
    // translation is left.
    if (rotation == 0.0f && skewX == 0.0f && skewY == 0.0f && scaleX == 1.0f && scaleY == 1.0f) {
        setTranslation(x, y);
        return;
    }
    // The branches below fill only the top two rows, so the last row is reset here whatever the
    // matrix held before.
    m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;
    if (rotation == 0.0f && skewX == 0.0f && skewY == 0.0f) {
        m01 = m10 = 0.0f;
        m00 = scaleX;
        m11 = scaleY;
        // Keeps the pivot fixed under scaling and then adds the offset. With scaleX 2, pivot.x 10
        // and x 5 this gives -5, so the pivot maps to 2 * 10 - 5 = 15, which is pivot.x + x.
        m02 = x + pivot.x - scaleX * pivot.x;
        m12 = y + pivot.y - scaleY * pivot.y;
        return;
    }
    const float c = std::cos(rotation);
    const float s = std::sin(rotation);
    // These four are R·S·K multiplied out, with K = [[1, skewX], [skewY, 1]]. The skews are used
    // as plain factors, not as angles.
    m00 = scaleX * c - scaleY * s * skewY;
    m01 = scaleX * c * skewX - scaleY * s;
    m10 = scaleX * s + scaleY * c * skewY;
    m11 = scaleY * c + scaleX * s * skewX;
    // Uses the four elements just computed, so it has to come after them.
    m02 = pivot.x - (m00 * pivot.x + m01 * pivot.y) + x;
    m12 = pivot.y - (m10 * pivot.x + m11 * pivot.y) + y;
}

void Matrix3x3::setInverseTransform(const PointF& pivot, float x, float y, float rotation, float scaleX, float scaleY,
                                    float skewX, float skewY)
{
    m20 = 0.0f, m21 = 0.0f, m22 = 1.0f;
    if (rotation == 0.0f && skewX == 0.0f && skewY == 0.0f) {
        m01 = m10 = 0.0f;
        if (scaleX == 1.0f && scaleY == 1.0f) {
            m00 = m11 = 1.0f;
            m02 = -x;
            m12 = -y;
            return;
        }
        m00 = guardedDivide(1.0f, scaleX);
        m11 = guardedDivide(1.0f, scaleY);
        // Undoes the scaling example of setTransform: with scaleX 2, pivot.x 10 and x 5 this is 10
        // - 15 / 2 = 2.5, and 15 maps back to 0.5 * 15 + 2.5 = 10.
        m02 = pivot.x - guardedDivide(x + pivot.x, scaleX);
        m12 = pivot.y - guardedDivide(y + pivot.y, scaleY);
        return;
    }
    // L⁻¹ = K⁻¹·S⁻¹·R⁻¹, worked in double so that a guarded quotient times a large factor
    // cannot overflow; the elements are clamped back into the float range.
    const double c = std::cos(static_cast<double>(rotation));
    const double s = std::sin(static_cast<double>(rotation));
    // The reciprocal of K's determinant, needed for K⁻¹ = k·[[1, -skewX], [-skewY, 1]]. Skews of
    // 0.5 and 0.5 give 1 / 0.75, about 1.33; skews of 2 and 0.5 make the determinant 0, and k
    // becomes the largest float.
    const double k = guardedDivide(1.0f, 1.0f - skewX * skewY);
    const double isx = guardedDivide(1.0f, scaleX);
    const double isy = guardedDivide(1.0f, scaleY);
    // S⁻¹·R⁻¹ = [[c/sx, s/sx], [−s/sy, c/sy]].
    const double a00 = c * isx, a01 = s * isx;
    const double a10 = -s * isy, a11 = c * isy;
    const double l00 = k * (a00 - skewX * a10);
    const double l01 = k * (a01 - skewX * a11);
    const double l10 = k * (a10 - skewY * a00);
    const double l11 = k * (a11 - skewY * a01);
    // p ↦ pivot + L⁻¹·(p − pivot − (x, y)).
    const double tx = static_cast<double>(pivot.x) + x;
    const double ty = static_cast<double>(pivot.y) + y;
    m00 = toFiniteFloat(l00);
    m01 = toFiniteFloat(l01);
    m10 = toFiniteFloat(l10);
    m11 = toFiniteFloat(l11);
    // Works from the unclamped doubles l00 and l01, not from the stored floats, so clamping or
    // rounding of the elements does not carry into the translation.
    m02 = toFiniteFloat(pivot.x - (l00 * tx + l01 * ty));
    m12 = toFiniteFloat(pivot.y - (l10 * tx + l11 * ty));
}

bool Matrix3x3::operator==(const Matrix3x3& o) const
{
    // Exact comparison without a tolerance: matrices that differ only by rounding are unequal, and
    // one holding a NaN is not even equal to itself.
    return m00 == o.m00 && m01 == o.m01 && m02 == o.m02 && m10 == o.m10 && m11 == o.m11 && m12 == o.m12 &&
           m20 == o.m20 && m21 == o.m21 && m22 == o.m22;
}

std::string Matrix3x3::toString() const
{
    char text[200];
    // %g prints six significant digits, so matrices that compare unequal can give the same text.
    std::snprintf(text, sizeof text, "[%g %g %g; %g %g %g; %g %g %g]", m00, m01, m02, m10, m11, m12, m20, m21, m22);
    return text;
}

} // namespace VQ2
