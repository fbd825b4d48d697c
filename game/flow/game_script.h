#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "engine/platform/input.h"

namespace cascade {

class HeadlessBackend;

/// A script of a headless run: one command a line, "#" starts a comment.
///   wait SECONDS                 seconds of the run's clock (60 frames a second)
///   until-level NAME             until NAME is the level being played (at most 120 s)
///   swipe U|R|D|L                a finger dragged across the middle of the screen
///   key NAME                     Left Right Up Down W A S D Space Escape F1
///   drag X0 Y0 X1 Y1 SECONDS     fractions of the screen from the top-left
///   tap X Y
///   click NAME                   a named button of the interface
///   screenshot FILE.png
///   quit
struct GameScript {
    struct Command {
        enum class Kind { Wait, UntilLevel, Swipe, Key, Drag, Tap, Click, Screenshot, Quit };
        Kind kind = Kind::Wait;
        int line = 0;
        double seconds = 0;
        std::string text;  ///< the level, the button or the file
        Int2 direction;
        KeyCode key = KeyCode::Unknown;
        Vec2 from, to;  ///< fractions from the top-left
    };

    /// The longest an until-level waits.
    static constexpr double kUntilLevelLimit = 120;

    std::string file;
    std::vector<Command> commands;

    /// Every bad line as "FILE:LINE: expected ..., got ..."; nothing when there is one.
    static std::optional<GameScript> Parse(const std::string& text, const std::string& file,
                                           std::vector<std::string>& errors);
    static std::optional<GameScript> Load(const std::filesystem::path& path,
                                          std::vector<std::string>& errors);
};

/// The words of each line of a script, "#" and what follows it left out: `line` is called with
/// the line's number and its words, for every line that has any. The game's and the editor's
/// scripts are read this way.
void ForEachScriptLine(const std::string& text, const std::function<void(int, std::vector<std::string>)>& line);

/// A script file read whole: a regular file within the scripts' size cap, or an error naming it.
std::optional<std::string> ReadScriptFile(const std::filesystem::path& path, std::vector<std::string>& errors);

/// Queues a finger swipe from `centre` in a grid direction on the headless backend: decided while
/// the finger is down (past 50 pixels), then held still and lifted, so it gives exactly one swipe.
/// Returns the frames to wait before the next touch.
int QueueSwipe(HeadlessBackend& backend, Vec2 centre, Int2 direction);

/// Plays a script through the headless backend's input, one frame at a time: call BeforeFrame
/// before every frame of the loop.
class ScriptRunner {
public:
    enum class State { Running, Finished, Quit, Failed };

    struct Hooks {
        /// The name of the level being played (ready for swipes), or empty.
        std::function<std::string()> levelPlayed;
        /// The centre of the named button in screen pixels (origin bottom left), if one is shown.
        std::function<std::optional<Vec2>(const std::string& name)> findButton;
        /// Writes the last drawn frame; false with the reason.
        std::function<bool(const std::string& path, std::string& error)> screenshot;
    };

    ScriptRunner(GameScript script, HeadlessBackend& backend, Int2 screenSize, Hooks hooks);

    /// Queues the input of the coming frame; `now` is the run's clock in seconds.
    State BeforeFrame(double now);
    State GetState() const { return _state; }
    /// Why the run failed: "FILE:LINE: ...".
    const std::string& Error() const { return _error; }

private:
    /// Starts the command; true when it is over at once.
    bool Begin(const GameScript::Command& command, double now);
    /// Advances the running command; true when it is over.
    bool Continue(const GameScript::Command& command, double now);
    void Fail(const GameScript::Command& command, const std::string& message);
    Vec2 Pixels(Vec2 fraction) const;
    void QueueDrag(Vec2 from, Vec2 to, int frames);

    GameScript _script;
    HeadlessBackend& _backend;
    Int2 _screen;
    Hooks _hooks;
    size_t _next = 0;
    bool _running = false;  // the command before _next is still going
    double _until = 0;
    int _framesLeft = 0;
    State _state = State::Running;
    std::string _error;
};

}  // namespace cascade
