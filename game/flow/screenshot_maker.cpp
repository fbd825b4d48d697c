#include "game/flow/screenshot_maker.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "engine/async/waits.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/data_folder.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene_manager.h"

namespace cascade {

namespace {

/// A float in its shortest decimal text: 1242 stays "1242", 1242.5 is "1242.5". Not
/// std::to_chars: not every standard library (the browser build's) has it for floats.
std::string FloatText(float value) {
    if (!std::isfinite(value)) return "0";
    char buffer[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15f) {
        std::snprintf(buffer, sizeof buffer, "%.0f", double(value));
        return buffer;
    }
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(value));
        if (std::strtof(buffer, nullptr) == value) break;
    }
    return buffer;
}

/// A name as one file name, kept as written except what could leave the folder or break the
/// name on some file system: separators, a dot right after a dot, control characters and the
/// characters Windows refuses become '_'.
std::string SafeFilePart(const std::string& name) {
    constexpr std::string_view kRefused = "/\\:*?\"<>|";
    std::string out;
    char previous = 0;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        bool unsafe = u < 0x20 || u == 0x7F || kRefused.find(c) != std::string_view::npos ||
                      (c == '.' && previous == '.');
        out += unsafe ? '_' : c;
        previous = c;
    }
    return out;
}

std::tm LocalNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

}  // namespace

void ScreenShotMaker::Start() {
    if (DontDestroy && Application::IsEditor())
        if (SceneManager* scenes = SceneManager::Main()) scenes->DontDestroyOnLoad(GetGameObject());
}

void ScreenShotMaker::Update() {
    if (Input::GetKeyDown(ScreenShotKey)) TakeScreenShots().Forget();
    if (Input::GetKeyDown(CurResScreenShotKey)) CurResTakeScreenShots().Forget();
    KeyCode first = ScreenShotKeys[0], second = ScreenShotKeys[1];
    if (first != KeyCode::Unknown && second != KeyCode::Unknown) {
        bool firstDown = Input::GetKeyDown(first), secondDown = Input::GetKeyDown(second);
        if ((Input::GetKey(first) && secondDown) || (firstDown && Input::GetKey(second)) ||
            (firstDown && secondDown))
            TakeScreenShots().Forget();
    }
    if (Input::AnyKeyDown() && ScreenShotAnyKey) TakeScreenShots().Forget();
}

std::string ScreenShotMaker::TimeTag(const std::tm& time) {
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%m/%d/%Y %H:%M:%S", &time);
    std::string tag(buffer);
    std::erase_if(tag, [](char c) { return c == '/' || c == ' ' || c == ':'; });
    return tag;
}

std::string ScreenShotMaker::FileName(const ScreenShotSize& item, const std::string& timeTag) const {
    return _ScreenShotPath + "/" + SafeFilePart(item.Name) + "_" + FloatText(item.Size.x) + "x" +
           FloatText(item.Size.y) + "_" + SafeFilePart(timeTag) + ".png";
}

/// A run from its start to however it ends (done, or ended with the tool): game time is frozen
/// and the counters are its own for that long.
class ScreenShotMaker::RunScope {
public:
    explicit RunScope(ScreenShotMaker& maker) : _maker(maker) {
        _maker._running = true;
        Time::SetCaptureFrameRate(INT_MAX);
    }
    ~RunScope() {
        Time::SetCaptureFrameRate(0);
        _maker._running = false;
    }
    RunScope(const RunScope&) = delete;  // ends the run once
    RunScope& operator=(const RunScope&) = delete;

private:
    ScreenShotMaker& _maker;
};

Task<> ScreenShotMaker::TakeScreenShots() {
    if (_running) {
        Log::Warning("A screenshot run is already going; another is not started");
        co_return;
    }
    m_i = 0;
    m_stangeInt = 0;
    // Without a folder the names would begin with "/", at the file system's root.
    if (_ScreenShotPath.empty()) CreateScreenShotFolder();
    const std::string timeTag = TimeTag(_clock ? _clock() : LocalNow());
    RunScope run(*this);
    while (true) {
        while (m_i < int32_t(ScreenShotSizes.size()) && !NeedPassItem(ScreenShotSizes[size_t(m_i)])) ++m_i;
        if (m_i >= int32_t(ScreenShotSizes.size())) break;
        if (m_stangeInt > frames && frames != 0) {
            ++m_i;
            m_stangeInt = 0;
            continue;
        }
        if (m_stangeInt == 0) co_await WaitForEndOfFrame();
        if (m_stangeInt == frames) {
            std::string file = FileName(ScreenShotSizes[size_t(m_i)], timeTag);
            Log::Info(file);
            if (!_capture || !_capture(file)) Log::Warning("Screenshot not written: ", file);
        }
        ++m_stangeInt;
        if (frames != 0) {
            co_await NextFrame();
        } else {
            ++m_i;
            m_stangeInt = 0;
        }
    }
}

Task<> ScreenShotMaker::CurResTakeScreenShots() {
    co_return;
}

bool ScreenShotMaker::NeedPassItem(const ScreenShotSize& curItem) const {
    if (!curItem.Enable) return false;
    if (MakeScreenshotsForAllPlatforms) return true;
    const auto& platforms = curItem.EnabledPlatforms;
    return platforms.empty() ||
           std::find(platforms.begin(), platforms.end(), Application::Platform()) != platforms.end();
}

std::string ScreenShotMaker::GetCorrectedName(const std::string& nameForCorrect) {
    // Counted in characters of the UTF-8 text, so no character is cut in half.
    int characters = 0;
    for (size_t i = 0; i < nameForCorrect.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(nameForCorrect[i]) & 0xC0) != 0x80;
        if (starts && characters++ == MaxNameLength) return nameForCorrect.substr(0, i);
    }
    return nameForCorrect;
}

void ScreenShotMaker::CreateScreenShotFolder() {
    std::filesystem::path folder = DataFolder() / "~" / "ScreenShots";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) Log::Warning("Screenshot folder not made: ", folder.string(), ": ", error.message());
    _ScreenShotPath = folder.string();
}

void ScreenShotMaker::AddEmptyPlatformsToIphone() {
    AddEmptyPlatformsToTarget(RuntimePlatform::IPhonePlayer);
}

void ScreenShotMaker::AddEmptyPlatformsToTarget(RuntimePlatform target) {
    for (ScreenShotSize& item : ScreenShotSizes) {
        if (!item.EnabledPlatforms.empty()) continue;
        item.EnabledPlatforms.push_back(target);
        Log::Info("Added to ", item.Name);
    }
}

}  // namespace cascade
