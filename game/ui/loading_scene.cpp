/*
 * Builds the loading scene in code: camera, canvas, title, a path of bars and waypoints, the
 * marker and a hint. The path's parts are handed to a LoadingScreen component, which later moves
 * the marker, fills the bars and passes on the blobs' colours. It addresses bars and waypoints by
 * index, so their order here is part of the contract.
 */
#include "game/ui/loading_scene.h"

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
#include "game/ui/safe_area.h"

namespace cascade {

namespace {

RectTransform& RectOf(Component& c) {
    return *c.GetGameObject().GetComponent<RectTransform>();
}

/// A segment from a to b (canvas units, in the parent's space): a rounded bar turned along it,
/// with a fill that grows from a.
Image& Segment(Transform& parent, Vec2 a, Vec2 b, float thickness, Color track, Color fillColor) {
    // For (420, 120) to (420, -200) the difference is (0, -320): a bar 320 long, turned by -90
    // degrees.
    Vec2 d = b - a;
    float length = d.Length();
    RectTransform& rect = Widgets::CreateObject("Segment", parent);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    // The pivot is the middle of the left end, so the bar turns about a and its far end lands on
    // b.
    rect.SetPivot({0, 0.5f});
    rect.SetSizeDelta({length, thickness});
    rect.SetAnchoredPosition(a);
    rect.SetLocalRotation(Quat::Euler(0, 0, std::atan2(d.y, d.x) * 180.0f / 3.14159265f));
    auto& back = rect.GetGameObject().AddComponent<Image>();
    // A radius of half the thickness makes the ends half circles: 23 for a bar 46 thick.
    back.SetSprite(Sprites::RoundedRect(thickness * 0.5f));
    back.SetType(Image::Type::Sliced);
    back.SetColor(track);
    back.SetRaycastTarget(false);
    RectTransform& fillRect = Widgets::CreateObject("Fill", rect.GetTransform());
    Widgets::Stretch(fillRect);
    auto& fill = fillRect.GetGameObject().AddComponent<Image>();
    fill.SetSprite(Sprites::RoundedRect(thickness * 0.5f));
    fill.SetType(Image::Type::Filled);
    fill.SetFillMethod(Image::FillMethod::Horizontal);
    // Left in the bar's own space is the end at a, whatever way the bar is turned, so the fill
    // follows the marker.
    fill.SetFillOrigin(Image::OriginHorizontal::Left);
    fill.SetFillAmount(0);
    fill.SetColor(fillColor);
    fill.SetRaycastTarget(false);
    // The fill is returned and not the track, because its amount and colour are what change during
    // loading.
    return fill;
}

// The picture is decoration and takes no pointer events. The shadow is optional, so the faint
// waypoint dots can go without one.
Image& Disc(Transform& parent, Vec2 at, float diameter, Color color, const char* name, bool shadow = true) {
    RectTransform& rect = Widgets::CreateObject(name, parent);
    Widgets::Place(rect, {0.5f, 0.5f}, at, {diameter, diameter});
    auto& image = rect.GetGameObject().AddComponent<Image>();
    image.SetSprite(Sprites::Circle());
    image.SetPreserveAspect(true);
    image.SetColor(color);
    image.SetRaycastTarget(false);
    if (shadow) {
        auto& soft = rect.GetGameObject().AddComponent<Shadow>();
        soft.SetSoftness(16);
        soft.SetEffectDistance({0, -6});
        soft.SetEffectColor(soft.EffectColor().WithAlpha(0.4f));
    }
    return image;
}

}  // namespace

void BuildLoadingScene(const BuildContext& context) {
    Scene& scene = context.scene;
    // The camera draws the background gradient; the scene has no world.
    GameObject& cameraObject = scene.CreateObject("Camera");
    auto& camera = cameraObject.AddComponent<Camera>();
    camera.SetMain(true);

    Canvas& canvas = Widgets::CreateCanvas(scene, "LoadingCanvas");
    Transform& root = canvas.GetTransform();
    // Text and path hang under this object, so they all keep to the safe area together.
    RectTransform& safe = Widgets::CreateObject("SafeArea", root);
    Widgets::Stretch(safe);
    safe.GetGameObject().AddComponent<SafeArea>();
    Transform& content = safe.GetTransform();

    Text& title = Widgets::CreateLabel(content, "Cascade", 230);
    Widgets::Place(RectOf(title), {0.5f, 0.5f}, {0, 640}, {1200, 300});
    title.SetOutline(Color(0.05f, 0.07f, 0.16f, 0.7f), 0.05f);
    Text& subtitle =
        Widgets::CreateLabel(content, "slide, merge, grow", 80, Color(0.80f, 0.85f, 1.0f, 0.85f));
    Widgets::Place(RectOf(subtitle), {0.5f, 0.5f}, {0, 440}, {1200, 120});

    // A winding path down the screen; blobs in the block palette wait at some turns.
    const Vec2 points[] = {{-420, 120},  {0, 120},     {420, 120}, {420, -200}, {0, -200},
                           {-420, -200}, {-420, -520}, {0, -520},  {420, -520}};
    // Indices into points, paired by position with blobColours, so both arrays need the same
    // length. Index 0 is left free because the marker starts there.
    const int blobAt[] = {1, 3, 5, 7};
    const Color blobColours[] = {Color::FromRgb(0x9BE3B0), Color::FromRgb(0xFFE08A), Color::FromRgb(0xFFB07C),
                                 Color::FromRgb(0xFF8A8A)};
    // Shared by the bars' fills and the marker, so they match until the first blob gives its
    // colour.
    const Color start = Color::FromRgb(0x8BD3E6);
    RectTransform& path = Widgets::CreateObject("Path", content);
    Widgets::Stretch(path);

    // LoadingScreen measures the path in its Start, so the lists must be complete before that
    // runs.
    auto& loading = scene.CreateObject("LoadingScreen").AddComponent<LoadingScreen>();
    loading.minLoadingTime = 2.5f;
    // The curve rises fast and then eases: at 0.6 of the time, 1.5 of the 2.5 seconds, it stands
    // at 0.8. It must end at 1, or the progress could not be completed.
    loading.loadingCurve = AnimationCurve({{0, 0, 0, 0}, {0.6f, 0.8f, 1, 1}, {1, 1, 0, 0}});
    const size_t count = std::size(points);
    // Nine points give eight bars, and filler k runs from waypoint k to k + 1. LoadingScreen
    // relies on this pairing.
    for (size_t k = 0; k + 1 < count; ++k)
        loading.fillers.push_back(Ref<Image>(
            Segment(path.GetTransform(), points[k], points[k + 1], 46, Color(1, 1, 1, 0.14f), start)));
    for (size_t k = 0; k < count; ++k) {
        RectTransform& point = Widgets::CreateObject("Waypoint", path.GetTransform());
        // The waypoint has no size of its own; it marks a position, and the dot and blob are
        // centred on it.
        Widgets::Place(point, {0.5f, 0.5f}, points[k], {0, 0});
        Disc(point.GetTransform(), {0, 0}, 70, Color(1, 1, 1, 0.22f), "Dot", false);
        // The blob stays null for waypoints without one, which LoadingScreen checks for.
        LoadingScreen::Waypoint waypoint{Ref<RectTransform>(point), nullptr};
        for (size_t b = 0; b < std::size(blobAt); ++b)
            if (size_t(blobAt[b]) == k)
                waypoint.blob = Ref<Image>(Disc(point.GetTransform(), {0, 0}, 150, blobColours[b], "Blob"));
        loading.waypoints.push_back(waypoint);
    }
    // Created after the bars and waypoints, so it comes last among the path's children and is
    // meant to lie over them.
    Image& marker = Disc(path.GetTransform(), points[0], 120, start, "Player");
    // As a child of the marker the ring moves with it, but it is a separate image, so it keeps its
    // own colour when the marker's changes.
    RectTransform& ringRect = Widgets::CreateObject("Ring", marker.GetTransform());
    Widgets::Stretch(ringRect);
    auto& ring = ringRect.GetGameObject().AddComponent<Image>();
    ring.SetSprite(Sprites::Ring(0.2f));
    ring.SetRaycastTarget(false);
    loading.player = Ref<Image>(marker);

    Text& hint = Widgets::CreateLabel(content, "Loading", 70, Color(0.80f, 0.85f, 1.0f, 0.85f));
    Widgets::Place(RectOf(hint), {0.5f, 0.5f}, {0, -760}, {900, 110});
}

}  // namespace cascade
