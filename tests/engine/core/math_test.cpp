/*
 * Fixes the conventions of the math types by worked cases: the order and direction of Euler turns,
 * the order of matrix products, the clip range of the projection and the accepted hex colours.
 * Vector results are compared through ExpectNear, within a small absolute tolerance.
 */
#include <gtest/gtest.h>

#include "engine/core/color.h"
#include "engine/core/mat4.h"
#include "engine/core/quat.h"

namespace cascade {
namespace {

void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST(Quat, EulerTurnsAxesTheWayTheCameraExpects) {
    // The combined cases tell the turn order apart. For {90, 0, 90}, Z first takes right to up and
    // X then takes up to forward; with X first, right would stay put and end as up. For {90, 90,
    // 0}, the pitch gives down, which the yaw leaves alone.
    struct Case {
        Vec3 euler, input, expected;
    } cases[] = {
        {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},   // pitch down
        {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // yaw right
        {{0, 0, 90}, Vec3::Right(), Vec3::Up()},       // roll left
        // Z, then X, then Y: roll right onto up, pitch up onto back... then yaw.
        {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},
        {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
        {{90, 0, 90}, Vec3::Right(), Vec3::Forward()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectNear(Quat::Euler(c.euler) * c.input, c.expected);
    }
}

TEST(Quat, EulerAnglesRoundTrip) {
    Vec3 angles[] = {{80, 0, 0}, {10, 20, 30}, {350, 45, 300}, {0, 180, 0}, {30, 270, 15}};
    for (Vec3 a : angles) {
        Quat q = Quat::Euler(a);
        // Compares rotations rather than angles, since different triples can mean the same turn:
        // {0, 180, 0} equals {180, 0, 180}.
        Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Quat::Angle(q, back), 0.01f) << a.x << "," << a.y << "," << a.z;
    }
}

TEST(Mat4, TrsInverseAndMultiplication) {
    // The scale differs per axis, so an inverse that undoes scale and rotation in the wrong order
    // would show.
    Mat4 m = Mat4::TRS({1, 2, 3}, Quat::Euler(30, 60, 10), {2, 3, 4});
    Vec3 p{0.5f, -1, 2};
    ExpectNear(m.Inverse().MultiplyPoint3x4(m.MultiplyPoint3x4(p)), p);
    ExpectNear(m.MultiplyPoint3x4(Vec3::Zero()), {1, 2, 3});
    Mat4 t = Mat4::Translate({1, 0, 0}) * Mat4::Scale({2, 2, 2});  // scale first
    // Scaling gives {2, 2, 2} and the shift then {3, 2, 2}; the other order would give {4, 2, 2}.
    ExpectNear(t.MultiplyPoint3x4({1, 1, 1}), {3, 2, 2});
}

TEST(Mat4, PerspectiveMapsNearAndFarToClipEnds) {
    // 60 is the full vertical angle in degrees, so the top edge lies 30 degrees up, at y of about
    // 5.77 for depth 10. Visible points have positive z.
    Mat4 p = Mat4::Perspective(60, 1, 0.5f, 100);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 0.5f}).z, -1, 1e-4);
    EXPECT_NEAR(p.MultiplyPoint({0, 0, 100}).z, 1, 1e-4);
    // A point on the top edge of the field of view lands on y = 1.
    float y = std::tan(30.0f * 3.14159265f / 180.0f) * 10;
    EXPECT_NEAR(p.MultiplyPoint({0, y, 10}).y, 1, 1e-4);
}

TEST(Color, ParsesHexAndRefusesJunk) {
    Color c;
    ASSERT_TRUE(Color::TryParseHex("#8BD3E6", c));
    EXPECT_EQ(c.R8(), 0x8B);
    EXPECT_EQ(c.G8(), 0xD3);
    EXPECT_EQ(c.B8(), 0xE6);
    // The leading # is optional, and with eight digits the last pair is alpha.
    ASSERT_TRUE(Color::TryParseHex("ff000080", c));
    EXPECT_EQ(c.A8(), 0x80);
    // Refused for having no digits, five digits, letters past F, and seven digits.
    for (const char* bad : {"", "#12345", "#GGGGGG", "#1234567"}) EXPECT_FALSE(Color::TryParseHex(bad, c)) << bad;
}

}  // namespace
}  // namespace cascade
