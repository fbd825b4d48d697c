#pragma once

#include "engine/core/quat.h"

namespace cascade {

/// A 4x4 matrix, column-major: m[column * 4 + row]. Points are columns, so A * B applies B first.
struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    static Mat4 Identity() { return {}; }
    static Mat4 Translate(Vec3 t);
    static Mat4 Rotate(Quat q);
    static Mat4 Scale(Vec3 s);
    /// Translation * rotation * scale.
    static Mat4 TRS(Vec3 t, Quat r, Vec3 s);
    /// Left-handed perspective projection to clip space with depth in [-1, 1]; fov is vertical, in degrees.
    static Mat4 Perspective(float fovDegrees, float aspect, float nearPlane, float farPlane);

    float& At(int row, int column) { return m[column * 4 + row]; }
    float At(int row, int column) const { return m[column * 4 + row]; }

    Mat4 operator*(const Mat4& o) const;
    Vec3 MultiplyPoint(Vec3 p) const;          ///< with perspective divide
    Vec3 MultiplyPoint3x4(Vec3 p) const;       ///< affine only
    Vec3 MultiplyVector(Vec3 v) const;         ///< no translation
    /// x, y, z and w of M * (p, 1), for clipping before the divide.
    void MultiplyPoint4(Vec3 p, float out[4]) const;
    Mat4 Inverse() const;
    Mat4 Transposed() const;
};

}  // namespace cascade
