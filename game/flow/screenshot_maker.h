#pragma once

#include <array>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/async/task.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/platform/input.h"
#include "engine/scene/component.h"

namespace cascade {

/// A development tool for store screenshots: a key starts a run that captures the screen once
/// per configured size, each `frames` frames after its entry begins, with game time frozen for
/// the run. Files are named after the entry, its size and the moment the run started.
class ScreenShotMaker final : public Component {
public:
    struct ScreenShotSize {
        std::string Name;
        bool Enable = true;
        Vec2 Size{0, 0};                       ///< the screen this entry stands for, in its file name
        bool UseSafeArea = false;              ///< not read at run time
        Rect SafeAreaKoefficient{0, 0, 1, 1};  ///< not read at run time
        std::vector<RuntimePlatform> EnabledPlatforms;  ///< empty: every platform
    };
    /// Writes the current screen to a file; true when it was written.
    using Capture = std::function<bool(const std::string& path)>;
    /// The local time a run starts at.
    using Clock = std::function<std::tm()>;

    static constexpr int MaxNameLength = 39;

    bool DontDestroy = true;  ///< keep across scene loads, in the editor only
    bool MakeScreenshotsForAllPlatforms = false;
    KeyCode ScreenShotKey = KeyCode::F1;
    KeyCode CurResScreenShotKey = KeyCode::F1;
    std::array<KeyCode, 2> ScreenShotKeys{KeyCode::Unknown, KeyCode::Unknown};  ///< a chord; Unknown is none
    bool ScreenShotAnyKey = false;
    std::vector<ScreenShotSize> ScreenShotSizes;
    int32_t frames = 30;

    const std::string& ScreenShotPath() const { return _ScreenShotPath; }
    void SetScreenShotPath(std::string path) { _ScreenShotPath = std::move(path); }
    void SetCapture(Capture capture) { _capture = std::move(capture); }
    void SetClock(Clock clock) { _clock = std::move(clock); }

    /// The frame-driven run over every entry. One at a time: while a run is going, another is
    /// refused with a warning, so the runs never share their counters.
    Task<> TakeScreenShots();
    /// The run at the current resolution, which ends at once.
    Task<> CurResTakeScreenShots();
    /// Whether the entry takes part in a run on this platform.
    bool NeedPassItem(const ScreenShotSize& curItem) const;
    /// The first MaxNameLength characters (UTF-8 characters, not bytes).
    static std::string GetCorrectedName(const std::string& nameForCorrect);
    /// The data folder's "~/ScreenShots", created when missing, becomes the path.
    void CreateScreenShotFolder();
    /// AddEmptyPlatformsToTarget with the iPhone.
    void AddEmptyPlatformsToIphone();
    /// Gives every entry without platforms the target, logging "Added to " and the name.
    void AddEmptyPlatformsToTarget(RuntimePlatform target);
    /// An editor command kept for the configurations that name it; it checks nothing here.
    void CheckForSizeWithAdd(const ScreenShotSize&) {}

    /// The file of an entry captured in a run tagged `timeTag`: inside ScreenShotPath whatever
    /// the entry's name holds.
    std::string FileName(const ScreenShotSize& item, const std::string& timeTag) const;
    /// The date and time as digits and letters only: "MM/dd/yyyy HH:mm:ss" without '/', ' ', ':'.
    static std::string TimeTag(const std::tm& time);

    int32_t CurrentIndex() const { return m_i; }
    int32_t CountedFrames() const { return m_stangeInt; }

protected:
    void Start() override;
    void Update() override;

private:
    class RunScope;

    std::string _ScreenShotPath;
    int32_t m_i = 0;
    int32_t m_stangeInt = 0;
    bool _running = false;
    Capture _capture;
    Clock _clock;
};

}  // namespace cascade
