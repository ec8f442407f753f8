/*
 * Builds, combines and takes apart affine transforms stored as m[column][row]. Matrices multiply
 * column vectors, so in a product the right-hand one acts first: TRS scales, then rotates, then
 * moves. GetEulerAngles undoes exactly the order that Rotation composes, so the two must change
 * together. Angles are degrees at the interface and radians only inside.
 */
#include "Engine/Core/Math.h"

#include <algorithm>
#include <numbers>

namespace engine {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
}  // namespace

Vector3 Vector3::Normalized() const {
    const float len = Length();
    // A vector this short has no usable direction; returning zero also avoids dividing by zero.
    return len > 1e-8f ? *this / len : Vector3{};
}

Matrix4 Matrix4::Identity() {
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        r.m[i][i] = 1;
    return r;
}

Matrix4 Matrix4::Translation(Vector3 t) {
    Matrix4 r = Identity();
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    return r;
}

Matrix4 Matrix4::Scale(Vector3 s) {
    Matrix4 r = Identity();
    r.m[0][0] = s.x;
    r.m[1][1] = s.y;
    r.m[2][2] = s.z;
    return r;
}

Matrix4 Matrix4::Rotation(Vector3 e) {
    const float x = e.x * kDegToRad, y = e.y * kDegToRad, z = e.z * kDegToRad;
    Matrix4 rx = Identity(), ry = Identity(), rz = Identity();
    rx.m[1][1] = std::cos(x);
    rx.m[2][1] = -std::sin(x);
    rx.m[1][2] = std::sin(x);
    rx.m[2][2] = std::cos(x);
    ry.m[0][0] = std::cos(y);
    ry.m[2][0] = std::sin(y);
    ry.m[0][2] = -std::sin(y);
    ry.m[2][2] = std::cos(y);
    rz.m[0][0] = std::cos(z);
    rz.m[1][0] = -std::sin(z);
    rz.m[0][1] = std::sin(z);
    rz.m[1][1] = std::cos(z);
    return ry * rx * rz;
}

Matrix4 Matrix4::TRS(Vector3 t, Vector3 e, Vector3 s) {
    return Translation(t) * Rotation(e) * Scale(s);
}

Matrix4 Matrix4::operator*(const Matrix4& o) const {
    Matrix4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += m[k][row] * o.m[c][k];
            r.m[c][row] = sum;
        }
    return r;
}

// Takes the bottom row as 0, 0, 0, 1, so there is no division by w.
Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
    return {m[0][0] * p.x + m[1][0] * p.y + m[2][0] * p.z + m[3][0],
            m[0][1] * p.x + m[1][1] * p.y + m[2][1] * p.z + m[3][1],
            m[0][2] * p.x + m[1][2] * p.y + m[2][2] * p.z + m[3][2]};
}

// Leaves out the translation column: a direction is turned and scaled but not moved.
Vector3 Matrix4::MultiplyVector(Vector3 v) const {
    return {m[0][0] * v.x + m[1][0] * v.y + m[2][0] * v.z,
            m[0][1] * v.x + m[1][1] * v.y + m[2][1] * v.z,
            m[0][2] * v.x + m[1][2] * v.y + m[2][2] * v.z};
}

Vector3 Matrix4::GetScale() const {
    // Each column is where one axis ends up, so its length is the scale along that axis. Signs are
    // lost: a scale of -2 reads as 2.
    auto column = [&](int c) { return Vector3{m[c][0], m[c][1], m[c][2]}.Length(); };
    return {column(0), column(1), column(2)};
}

Vector3 Matrix4::GetEulerAngles() const {
    const Vector3 s = GetScale();
    auto at = [&](int c, int r) { return m[c][r] / (c == 0 ? s.x : c == 1 ? s.y : s.z); };
    // R = Ry * Rx * Rz: element (row 1, col 2) is -sin(x).
    const float sx = std::clamp(-at(2, 1), -1.0f, 1.0f);
    // The clamp above keeps rounding from pushing the value past 1, where asin would return NaN.
    float x = std::asin(sx), y, z;
    if (std::abs(sx) < 0.9999f) {
        y = std::atan2(at(2, 0), at(2, 2));
        z = std::atan2(at(0, 1), at(1, 1));
    } else {
        // With x near 90 or -90 degrees, Y and Z turn about the same axis and cannot be told
        // apart. The whole turn goes to y: at x = 90, y = 50 and z = 20 come back as y = 30 and z
        // = 0.
        y = std::atan2(-at(0, 2), at(0, 0));
        z = 0;
    }
    return NormalizeEuler({x * kRadToDeg, y * kRadToDeg, z * kRadToDeg});
}

Matrix4 Matrix4::Inverse() const {
    // Affine inverse: invert the 3x3 part, then the translation.
    const float a = m[0][0], b = m[1][0], c = m[2][0];
    const float d = m[0][1], e = m[1][1], f = m[2][1];
    const float g = m[0][2], h = m[1][2], i = m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    Matrix4 r = Identity();
    // A matrix flattened along an axis has no inverse, and the caller gets the identity. The
    // determinant is the product of the scales, so a uniform scale below about 0.0001 falls in
    // here too.
    if (std::abs(det) < 1e-12f)
        return r;
    const float inv = 1.0f / det;
    r.m[0][0] = (e * i - f * h) * inv;
    r.m[1][0] = (c * h - b * i) * inv;
    r.m[2][0] = (b * f - c * e) * inv;
    r.m[0][1] = (f * g - d * i) * inv;
    r.m[1][1] = (a * i - c * g) * inv;
    r.m[2][1] = (c * d - a * f) * inv;
    r.m[0][2] = (d * h - e * g) * inv;
    r.m[1][2] = (b * g - a * h) * inv;
    r.m[2][2] = (a * e - b * d) * inv;
    // From p = A * q + t follows q = inv(A) * p - inv(A) * t, so the new translation is the old
    // one passed through the inverted 3x3 part and negated. That part has to be complete by now.
    const Vector3 t = r.MultiplyVector(GetTranslation());
    r.m[3][0] = -t.x;
    r.m[3][1] = -t.y;
    r.m[3][2] = -t.z;
    return r;
}

float NormalizeAngle(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input: 450 is already 90 here, while -90 is still -90 and becomes
    // 270.
    if (r < 0)
        r += 360.0f;
    // Snaps a value just short of a full turn to 0, so 359.9999 compares equal to 0. It also
    // catches a tiny negative angle that adding 360 rounds to 360 itself.
    if (r >= 359.9995f)
        r = 0;
    return r;
}

Vector3 NormalizeEuler(Vector3 d) {
    return {NormalizeAngle(d.x), NormalizeAngle(d.y), NormalizeAngle(d.z)};
}

}  // namespace engine
