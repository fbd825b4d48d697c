/*
 * Builds the loading scene's objects in one pass: camera, canvas, two labels, then the path with
 * its tracks, fills, waypoints and marker. Nothing moves here; the LoadingScreen component on the
 * canvas is handed references to the fills, waypoints and marker. Those parts come from one list
 * of points, so fillers[k] spans waypoints k and k + 1, and both lists must be pushed in path
 * order.
 */
#include "game/flow/loading_scene.h"

#include <cmath>

#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/sprites.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/ui/loading_screen.h"
#include "game/ui/screen_layout.h"

namespace cascade {
namespace {

constexpr float kReferenceHeight = 2960;
constexpr float kTrackThickness = 34;
constexpr float kBlobDiameter = 120;
constexpr float kMarkerDiameter = 96;

// The anchor is the parent's middle, so `position` is an offset from there, and `pivot` chooses
// which point of the new rect lands on it.
RectTransform& Centred(const std::string& name, Transform& parent, Vec2 position, Vec2 size,
                       Vec2 pivot = {0.5f, 0.5f}) {
    RectTransform& rect = Widgets::CreateObject(name, parent);
    Widgets::Place(rect, {0.5f, 0.5f}, position, size, pivot);
    return rect;
}

// The pivot is the middle of the left edge and sits on `from`, so the rotation swings the bar
// about that end and its far end lands on `to`. From (-520, -260) to (-310, -140) the difference
// is (210, 120): about 242 long, turned by about 29.7 degrees.
Image& Segment(const std::string& name, Transform& parent, Vec2 from, Vec2 to, Color color) {
    Vec2 d = to - from;
    float length = std::sqrt(d.x * d.x + d.y * d.y);
    RectTransform& rect = Centred(name, parent, from, {length, kTrackThickness}, {0, 0.5f});
    rect.GetTransform().SetLocalEulerAngles({0, 0, std::atan2(d.y, d.x) * 180 / 3.14159265f});
    auto& image = rect.GetGameObject().AddComponent<Image>();
    // A radius of half the thickness (17 of 34) rounds the ends fully, and slicing keeps them
    // round at any length.
    image.SetSprite(Sprites::RoundedRect(kTrackThickness * 0.5f));
    image.SetType(Image::Type::Sliced);
    image.SetColor(color);
    image.SetRaycastTarget(false);
    return image;
}

}  // namespace

void BuildLoadingScene(const BuildContext& context, const std::vector<Color>& blobColors) {
    GameObject& cameraObject = context.scene.CreateObject("Main Camera");
    cameraObject.AddComponent<Camera>().SetMain(true);

    Canvas& canvas = Widgets::CreateCanvas(context.scene, "Loading", kReferenceHeight);
    // In the game's column, so a narrow screen scales the title and the path to fit across.
    Transform& root = AddGameColumn(canvas.GetTransform());
    RectTransform& titleRect = Centred("Title", root, {0, 420}, {1240, 360});
    Widgets::CreateLabel(titleRect.GetTransform(), "Cascade", 300);
    RectTransform& hintRect = Centred("Hint", root, {0, 180}, {1240, 140});
    Widgets::CreateLabel(hintRect.GetTransform(), "swipe to merge the numbers", 84,
                         Color(0.8f, 0.85f, 1, 0.85f));

    auto& screen = canvas.GetGameObject().AddComponent<LoadingScreen>();
    screen.minLoadingTime = 2.5f;

    // A gentle zig-zag across the lower middle; blobs wait on every other waypoint.
    const std::vector<Vec2> points = {{-520, -260}, {-310, -140}, {-100, -260},
                                      {110, -140},  {320, -260},  {520, -140}};
    // An empty rect in the middle of the column: its children's positions count from the same
    // centre as the labels' do.
    RectTransform& path = Centred("Path", root, {0, 0}, {0, 0});
    for (size_t k = 0; k + 1 < points.size(); ++k)
        Segment("Track" + std::to_string(k), path.GetTransform(), points[k], points[k + 1],
                Color(1, 1, 1, 0.14f));
    // A second pass, so that every fill comes after all the tracks in the hierarchy and covers
    // them.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        Image& filler = Segment("Fill" + std::to_string(k), path.GetTransform(), points[k], points[k + 1],
                                Color::White());
        // Replaces the sliced type that Segment set. Left is the bar's own left, its `from` end,
        // so a rising amount grows the fill along the path whichever way the bar is turned.
        filler.SetType(Image::Type::Filled);
        filler.SetFillMethod(Image::FillMethod::Horizontal);
        filler.SetFillOrigin(Image::OriginHorizontal::Left);
        filler.SetFillAmount(0);
        screen.fillers.push_back(Ref<Image>(filler));
    }
    // Counts blobs, not waypoints: waypoints 1, 3 and 5 take colours 0, 1 and 2, or 0, 1 and 0
    // from a palette of two.
    size_t colour = 0;
    for (size_t k = 0; k < points.size(); ++k) {
        RectTransform& point =
            Centred("Waypoint" + std::to_string(k), path.GetTransform(), points[k], {1, 1});
        LoadingScreen::Waypoint waypoint{Ref<RectTransform>(point), {}};
        // Without the empty check the modulo below would divide by zero; with no colours every
        // waypoint just keeps an empty blob reference.
        if (k % 2 == 1 && !blobColors.empty()) {
            RectTransform& blobRect =
                Centred("Blob", point.GetTransform(), {0, 0}, {kBlobDiameter, kBlobDiameter});
            auto& blob = blobRect.GetGameObject().AddComponent<Image>();
            blob.SetSprite(Sprites::Circle());
            blob.SetColor(blobColors[colour++ % blobColors.size()]);
            blob.SetRaycastTarget(false);
            waypoint.blob = Ref<Image>(blob);
        }
        screen.waypoints.push_back(waypoint);
    }
    // Created last to lie over the path and blobs, starting on the first waypoint.
    RectTransform& markerRect =
        Centred("Player", path.GetTransform(), points[0], {kMarkerDiameter, kMarkerDiameter});
    auto& marker = markerRect.GetGameObject().AddComponent<Image>();
    marker.SetSprite(Sprites::Circle());
    marker.SetRaycastTarget(false);
    screen.player = Ref<Image>(marker);
}

}  // namespace cascade
