/*
 * Checks the mapping between world and screen, and ray casts against box and sphere colliders.
 * Both fixtures set the screen to 540 by 1170 before a test, because the expected pixels are
 * worked out from that size, and fill their own scene through a helper that returns the new
 * component. Projection is pinned to known points first, then its inverses are checked against it.
 * The last test joins the two halves: it projects the top of a block to the screen and casts back
 * through that pixel.
 */
#include "engine/render/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "engine/platform/screen.h"
#include "engine/render/collider.h"
#include "engine/render/showcase.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"

namespace cascade {
namespace {

// Tangent of half the 60° vertical field of view that MakeCamera sets, so half the view's height
// at depth d is d * kTan30.
constexpr float kTan30 = 0.57735027f;

// The tolerance applies to each axis separately, not to the distance between the points.
void ExpectNear(Vec3 actual, Vec3 expected, float tolerance, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class CameraTest : public testing::Test {
protected:
    void SetUp() override { Screen::Set(540, 1170); }
    Camera& MakeCamera(Vec3 position, Vec3 euler) {
        Camera& camera = scene.CreateObject("Camera").AddComponent<Camera>();
        camera.SetFieldOfView(60);
        camera.GetTransform().SetPosition(position);
        camera.GetTransform().SetEulerAngles(euler);
        return camera;
    }
    Scene scene;
};

TEST_F(CameraTest, WorldToScreenOfKnownPoints) {
    // The field of view is vertical, so half the width is half the height times this ratio: at
    // depth 5 about 2.89 * 0.46 = 1.33.
    const float aspect = 540.0f / 1170.0f;
    struct Case {
        const char* what;
        Vec3 world;
        // x and y are pixels counted from the bottom left, z is the depth in front of the camera
        // in world units.
        Vec3 screen;
    };
    // Looking along +z from the origin: the frustum's edges at depth 5 are 5 tan 30° away.
    Camera& ahead = MakeCamera({}, {});
    // With the left point at depth 10 the half width doubles to 2.66, so x = -1.33 covers half of
    // it and lands at 270 - 135 = 135.
    const Case straight[] = {
        {"ahead", {0, 0, 5}, {270, 585, 5}},
        {"top edge", {0, 5 * kTan30, 5}, {270, 1170, 5}},
        {"bottom edge", {0, -5 * kTan30, 5}, {270, 0, 5}},
        {"right edge (x is right)", {5 * kTan30 * aspect, 0, 5}, {540, 585, 5}},
        {"half way left, twice as deep", {-5 * kTan30 * aspect, 0, 10}, {135, 585, 10}},
        {"behind has negative depth", {0, 0, -2}, {270, 585, -2}},
    };
    for (const Case& c : straight) ExpectNear(ahead.WorldToScreenPoint(c.world), c.screen, 0.05f, c.what);
    ahead.GetGameObject().SetActive(false);

    // Pitched 80° down from above the origin, as the game looks at its board.
    Camera& board = MakeCamera({0, 10, -3}, {80, 0, 0});
    float pitch = 80 * std::numbers::pi_v<float> / 180;
    // A positive pitch tips +z downwards: at 80° this is about (0, -0.98, 0.17).
    Vec3 forward{0, -std::sin(pitch), std::cos(pitch)};
    ExpectNear(board.GetTransform().Forward(), forward, 1e-5f, "forward dips below the horizon");
    ExpectNear(board.WorldToScreenPoint(Vec3(0, 10, -3) + forward * 8), {270, 585, 8}, 0.05f,
               "along forward");
    // A point nearer the camera's feet is lower on screen; one to the right is right of centre.
    Vec3 nearer = board.WorldToScreenPoint({0, 0, -2});
    Vec3 farther = board.WorldToScreenPoint({0, 0, 2});
    Vec3 right = board.WorldToScreenPoint({2, 0, 0});
    EXPECT_LT(nearer.y, farther.y);
    EXPECT_GT(right.x, 270);
}

TEST_F(CameraTest, ScreenPointsAndRaysInvertTheProjection) {
    Camera& camera = MakeCamera({0.5f, 9, -2}, {80, 10, 0});
    const Vec3 points[] = {{0, 0, 0}, {2, 0.5f, 1}, {-2.5f, 0, -2}, {1, 1, 3}};
    for (Vec3 p : points) {
        // z keeps the depth, without which ScreenToWorldPoint could not tell which point along the
        // pixel's ray is meant.
        Vec3 screen = camera.WorldToScreenPoint(p);
        ExpectNear(camera.ScreenToWorldPoint(screen), p, 1e-3f, "round trip");
        Ray ray = camera.ScreenPointToRay({screen.x, screen.y});
        Vec3 toPoint = p - ray.origin;
        // Length of toPoint along the ray. Taking that part away leaves the perpendicular offset,
        // whose length is the point's distance from the ray; this holds only for a unit direction.
        float along = Vec3::Dot(toPoint, ray.direction);
        EXPECT_GT(along, 0) << "the ray runs away from the camera";
        EXPECT_NEAR((toPoint - ray.direction * along).Length(), 0, 1e-3f)
            << "the ray passes through the point";
    }
    Ray centre = camera.ViewportPointToRay({0.5f, 0.5f});
    ExpectNear(centre.direction, camera.GetTransform().Forward(), 1e-5f, "centre ray");
    // Only for the centre ray does the distance along the ray equal the near plane's depth; a
    // slanted ray travels further to reach the same plane.
    EXPECT_NEAR(Vec3::Dot(centre.origin - camera.GetTransform().Position(), centre.direction),
                camera.NearClipPlane(), 1e-4f)
        << "rays start on the near plane";
}

TEST_F(CameraTest, MainCameraIsTheEnabledOneMarkedMain) {
    Camera& other = MakeCamera({}, {});
    other.SetMain(false);
    EXPECT_EQ(Camera::Main(), &other) << "the only enabled camera serves when none is marked main";
    // Left as created, yet expected to win over the other one, so a new camera counts as marked
    // main until SetMain(false).
    Camera& main = MakeCamera({}, {});
    EXPECT_EQ(Camera::Main(), &main);
    main.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), &other);
    other.GetGameObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
}

class RaycastTest : public testing::Test {
protected:
    void SetUp() override { Screen::Set(540, 1170); }
    // The scale multiplies the size, so a unit box scaled by 2 along x reaches 1 from its centre
    // on that axis. The collider is returned so that a hit can be compared with it by address.
    BoxCollider& Box(Vec3 position, Vec3 size, Vec3 euler = {}, Vec3 scale = Vec3::One()) {
        GameObject& object = scene.CreateObject("Box");
        object.GetTransform().SetPosition(position);
        object.GetTransform().SetEulerAngles(euler);
        object.GetTransform().SetLocalScale(scale);
        return object.AddComponent<BoxCollider>(size);
    }
    Scene scene;
};

TEST_F(RaycastTest, BoxesAndSpheres) {
    BoxCollider& box = Box({0, 0.5f, 0}, {1, 1, 1});
    // Turned 45° about y and stretched along its own x: its +x face points to (1, 0, -1).
    BoxCollider& turned = Box({10, 0, 0}, {1, 1, 1}, {0, 45, 0}, {2, 1, 1});
    GameObject& ball = scene.CreateObject("Ball");
    ball.GetTransform().SetPosition({-10, 0, 0});
    // The largest scale, 3, makes the radius 0.5 * 3 = 1.5, so a ray starting 5 away from the
    // centre hits after 3.5.
    ball.GetTransform().SetLocalScale({1, 3, 1});
    SphereCollider& sphere = ball.AddComponent<SphereCollider>(0.5f);

    // Sine and cosine of 45°. The turned box's long axis is (r2, 0, -r2) and its half length is 1,
    // so a ray starting 5 out along it hits after 4.
    const float r2 = std::sqrt(0.5f);
    struct Case {
        const char* what;
        Ray ray;
        float maxDistance;
        Collider* expected;  // nullptr: no hit
        float distance;
        Vec3 normal;
    };
    // The first box spans y from 0 to 1 and x from -0.5 to 0.5. From y = 5 its top is 4 away,
    // between the reaches 3.9 and 4.01, and x = 0.6 passes 0.1 beside it.
    const Case cases[] = {
        {"down onto the top", Ray({0.2f, 5, 0.1f}, Vec3::Down()), Physics::kInfinity, &box, 4, Vec3::Up()},
        {"from the left side", Ray({-3, 0.5f, 0}, Vec3::Right()), Physics::kInfinity, &box, 2.5f,
         Vec3::Left()},
        {"beyond the reach", Ray({0, 5, 0}, Vec3::Down()), 3.9f, nullptr, 0, {}},
        {"just within the reach", Ray({0, 5, 0}, Vec3::Down()), 4.01f, &box, 4, Vec3::Up()},
        {"passing beside", Ray({0.6f, 5, 0}, Vec3::Down()), Physics::kInfinity, nullptr, 0, {}},
        {"pointing away", Ray({0, 5, 0}, Vec3::Up()), Physics::kInfinity, nullptr, 0, {}},
        {"starting inside", Ray({0, 0.5f, 0}, Vec3::Down()), Physics::kInfinity, nullptr, 0, {}},
        {"turned, stretched box along its long axis",
         Ray(Vec3(10, 0, 0) + Vec3(r2, 0, -r2) * 5, Vec3(-r2, 0, r2)), Physics::kInfinity, &turned, 4,
         Vec3(r2, 0, -r2)},
        {"sphere grows with its largest scale", Ray({-10, 0, -5}, Vec3::Forward()), Physics::kInfinity,
         &sphere, 3.5f, Vec3::Back()},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        bool found = Physics::Raycast(c.ray, hit, c.maxDistance);
        ASSERT_EQ(found, c.expected != nullptr) << c.what;
        if (!found) continue;
        EXPECT_EQ(hit.collider, c.expected) << c.what;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.what;
        ExpectNear(hit.point, c.ray.GetPoint(c.distance), 1e-4f, c.what);
        ExpectNear(hit.normal, c.normal, 1e-4f, c.what);
    }
}

TEST_F(RaycastTest, NearestFirstAndOnlyEnabledColliders) {
    // The lower box is created first, so hits listed in order of creation would fail. From y = 10
    // the tops at 3.5 and 1 are 6.5 and 9 away.
    BoxCollider& low = Box({0, 0.5f, 0}, {1, 1, 1});
    BoxCollider& high = Box({0, 3, 0}, {1, 1, 1});
    Ray down({0, 10, 0}, Vec3::Down());
    std::vector<RaycastHit> hits = Physics::RaycastAll(down);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, &high);
    EXPECT_EQ(hits[1].collider, &low);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(down, hit));
    EXPECT_EQ(hit.collider, &high);

    high.GetGameObject().SetActive(false);
    ASSERT_TRUE(Physics::Raycast(down, hit));
    EXPECT_EQ(hit.collider, &low) << "a collider on an inactive object is not hit";
    // Here the component itself is switched off while its object stays active, the other way to
    // drop out of ray casts.
    low.SetEnabled(false);
    EXPECT_FALSE(Physics::Raycast(down, hit));
}

TEST_F(RaycastTest, TheCameraRayThroughABlocksScreenPointHitsThatBlock) {
    const Int2 board{5, 5};
    showcase::CreateCamera(board);
    std::vector<BoxCollider*> boxes;
    // Rows are the outer loop, so the box of cell (x, y) sits at y * board.x + x: cell (2, 3) is
    // at 17.
    for (int y = 0; y < board.y; ++y)
        for (int x = 0; x < board.x; ++x)
            boxes.push_back(
                &Box(showcase::CellPosition(board, {x, y}) + Vec3(0, 0.48f, 0), {0.86f, 0.96f, 0.86f}));
    Camera* camera = Camera::Main();
    ASSERT_NE(camera, nullptr);
    for (int y = 0; y < board.y; ++y)
        for (int x = 0; x < board.x; ++x) {
            // Centre of the top face: the boxes are 0.96 high and raised by half of that, 0.48, so
            // they stand on the cell's position.
            Vec3 top = showcase::CellPosition(board, {x, y}) + Vec3(0, 0.96f, 0);
            Vec3 screen = camera->WorldToScreenPoint(top);
            RaycastHit hit;
            ASSERT_TRUE(Physics::Raycast(camera->ScreenPointToRay({screen.x, screen.y}), hit))
                << x << "," << y;
            EXPECT_EQ(hit.collider, boxes[size_t(y * board.x + x)]) << x << "," << y;
            // A ray entering through a side face would hit the right box too, but lower than this.
            EXPECT_NEAR(hit.point.y, 0.96f, 1e-3f) << "lands on the top face";
        }
}

}  // namespace
}  // namespace cascade
