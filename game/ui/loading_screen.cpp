/*
 * Loads the game scene in the background while a marker travels a path of waypoints. Start begins
 * the load with activation held back and turns the path into cumulative shares of its length. Each
 * FixedUpdate then computes the progress, places the marker through GetPosition, which also fills
 * bars and takes blob colours, and lets the scene activate once the progress is close to 1.
 */
#include "game/ui/loading_screen.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/publisher/velto.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/services.h"
#include "engine/tween/transform_tweens.h"

namespace cascade {

namespace {
// Seconds; the blob shrinks in the same time as its colour spreads.
constexpr float kColourTime = 0.1f;
}

void LoadingScreen::Inject(const Services& services) {
    _scenes = services.Find<SceneManager>();
}

void LoadingScreen::Start() {
    if (!_scenes) _scenes = SceneManager::Main();
    if (_scenes) {
        try {
            _sceneLoading = _scenes->LoadSceneAsync(GameSceneBuildIndex);
            // Keeps the loaded scene from taking over before the marker has finished.
            _sceneLoading->SetAllowSceneActivation(false);
        } catch (const std::exception& e) {
            // The marker still runs after a failure, but with no operation stored there is no
            // scene to activate.
            Log::Error("Loading screen: the game scene cannot be loaded: ", e.what());
        }
    } else {
        Log::Error("Loading screen: no scene manager to load the game scene with");
    }

    _percents = {0};
    _wayLength = 0;
    for (size_t k = 1; k < waypoints.size(); ++k) {
        const Waypoint &from = waypoints[k - 1], &to = waypoints[k];
        // A missing point adds no length, so its waypoint shares the place of the one before.
        float d = from.point && to.point ? Vec3::Distance(from.point->Position(), to.point->Position()) : 0;
        _wayLength += d;
        _percents.push_back(d);
    }
    // Works in place: entry k - 1 is already a share while entry k is still a length. Lengths 420,
    // 420 and 320 on a path of 3160 become about 0.133, 0.266 and 0.367.
    for (size_t k = 1; k < waypoints.size(); ++k)
        _percents[k] = _percents[k - 1] + (_wayLength > 0 ? _percents[k] / _wayLength : 0);
    _percents.push_back(1);
    if (player && !waypoints.empty() && waypoints[0].point)
        player->GetTransform().SetPosition(waypoints[0].point->Position());
}

float LoadingScreen::Progress() const {
    double since = Time::TimeSinceSceneLoad();
    float t = minLoadingTime <= 0 || since > minLoadingTime ? 1.0f : float(since / minLoadingTime);
    // The curve weighs 0.75 and initialization 0.25. With the time up but initialization at 0 the
    // result is 0.75, so the scene waits for both.
    return (loadingCurve.Evaluate(t) * 1.5f + Velto::initializedProgress() * 0.5f) * 0.5f;
}

void LoadingScreen::FixedUpdate() {
    float progress = Progress();
    if (player) player->GetTransform().SetPosition(GetPosition(progress));
    if (std::fabs(progress - 1) < 0.01f && _sceneLoading) _sceneLoading->SetAllowSceneActivation(true);
}

void LoadingScreen::TakeColour(Image& blob) {
    Color colour = blob.GetColor();
    if (player) TweenColor(*player, colour, kColourTime);
    for (const Ref<Image>& filler : fillers)
        if (filler) TweenColor(*filler, colour, kColourTime);
    TweenScale(blob.GetTransform(), 0.0f, kColourTime).SetEase(Ease::OutBack);
}

Vec3 LoadingScreen::GetPosition(float totalProgress) {
    Vec3 current = player ? player->GetTransform().Position() : Vec3::Zero();
    const size_t entries = _percents.size();
    // Finds the first share above the progress; waypoint i is then the one ahead. At 1 or more
    // there is none, and the marker keeps its place. The negated test treats NaN the same way.
    size_t i = 0;
    while (i < entries && !(_percents[i] > totalProgress)) ++i;
    if (i == 0 || i == entries) return current;

    auto fill = [this](size_t k, float amount) {
        if (k < fillers.size() && fillers[k]) fillers[k]->SetFillAmount(amount);
    };
    auto passWaypoint = [&](size_t k) {
        fill(k, 1);
        Image* blob = waypoints[k].blob.Get();
        if (blob && player && blob->GetColor() != player->GetColor()) {
            TakeColour(*blob);
            // Dropping the reference keeps later steps from taking this blob again.
            waypoints[k].blob = nullptr;
        }
    };

    // Rounding can leave the last waypoint's share just below the trailing 1: the path is done.
    if (i >= waypoints.size()) {
        for (size_t k = 0; k + 1 < waypoints.size(); ++k) passWaypoint(k);
        return waypoints.empty() || !waypoints.back().point ? current : waypoints.back().point->Position();
    }

    float from = _percents[i - 1], to = _percents[i];
    // With shares 0.133 and 0.266 around a progress of 0.2, c is about 0.5: filler 1 is half full
    // and the marker is midway.
    float c = to > from ? (totalProgress - from) / (to - from) : 1.0f;
    fill(i - 1, c);
    // Goes over all earlier waypoints, so a progress jump across several still fills their bars.
    for (size_t k = 0; k + 1 < i; ++k) passWaypoint(k);
    // The blob ahead starts giving its colour just before the marker gets there.
    if (c >= 0.8f)
        if (Image* blob = waypoints[i].blob.Get()) TakeColour(*blob);

    Vec3 a = waypoints[i - 1].point ? waypoints[i - 1].point->Position() : current;
    Vec3 b = waypoints[i].point ? waypoints[i].point->Position() : current;
    return Vec3::Lerp(a, b, std::clamp(c, 0.0f, 1.0f));
}

}  // namespace cascade
