// The Cascade app: the loading screen, then endless levels. Headless, it plays a script on a
// fixed 1/60 s step through the same input path a finger takes.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "engine/app/application.h"
#include "engine/app/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/platform/audio_device.h"
#include "engine/platform/command_line.h"
#include "engine/platform/data_folder.h"
#include "engine/platform/headless_backend.h"
#include "engine/platform/sdl_backend.h"
#include "engine/platform/sdl_haptics.h"
#include "engine/platform/screen.h"
#include "engine/platform/sdl_render_device.h"
#include "engine/platform/url_opener.h"
#include "engine/publisher/velto_sdk.h"
#include "engine/render/render_pipeline.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/folder_lock.h"
#include "engine/storage/json_reader.h"
#include "engine/ui/ui_renderer.h"
#include "game/editor/editor_script.h"
#include "game/editor/editor_view.h"
#include "game/flow/autoplay.h"
#include "game/flow/game_app.h"
#include "game/flow/game_script.h"
#include "game/levels/level_file.h"

namespace {
using namespace cascade;

// The command line as parsed. The defaults also mean "not given": an empty string, 0 for the
// counts, whose flags accept nothing below 1, and -1 for `monkey` and `adPacing`, where 0 is a
// value the user may ask for.
struct Options {
    std::string dataDir;
    Int2 size{540, 1170};
    bool fullscreen = false;
    bool headless = false;
    bool software = false;
    bool gpu = false;
    int frames = 0;
    std::string screenshot;
    std::string script;
    int autoplay = 0;
    int stats = 0;
    int monkey = -1;
    // Frames still run once the autoplayer has finished; 0 stops at once.
    int autoplayThen = 0;
    std::string appId;
    std::string remoteConfig;
    std::string ads;
    int adPacing = -1;
    std::string edit;
    // Kept as text because its meaning depends on --edit, which may come later on the command
    // line. main turns it into `size` or into the grid of a new level once all flags are parsed.
    std::string sizeText;
    bool version = false;
};

// Used only when neither --frames, a script nor the autoplayer decides when a headless run ends.
constexpr int kDefaultHeadlessFrames = 120;
/// Bytes from which an allocation is mapped on its own (glibc's starting threshold is 128 KiB).
constexpr int kOwnPagesFrom = 256 * 1024;
/// The exit status of a game refused because another one plays on its data folder.
constexpr int kFolderInUse = 3;

// Wants at least one character before the extension: ".png" has four characters and is refused,
// while "a.PNG" passes because the copied tail is put in lower case first.
bool EndsWithPng(const std::string& path) {
    if (path.size() < 5) return false;
    std::string tail = path.substr(path.size() - 4);
    // tolower is undefined for negative values other than EOF, which a plain char can hold for
    // bytes above 127, hence the cast.
    for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// Prints the message and hands back the exit status, so that a caller can end with `return
// Fail(...)`. The default 2 stands for bad usage or a failed setup; a play that went wrong passes
// 1.
int Fail(const std::string& message, int code = 2) {
    std::fprintf(stderr, "cascade: %s\n", message.c_str());
    return code;
}

// A failure is logged in any case; `error` receives the reason as well, for a script that has to
// report it against its own command.
bool WriteScreenshot(const PixelImage& image, const std::string& path, std::string* error = nullptr) {
    std::string reason;
    if (!image.SavePng(path, &reason)) {
        Log::Error("Screenshot not written: ", reason);
        if (error) *error = reason;
        return false;
    }
    Log::Info("Screenshot written to ", path, " (", image.Width(), "x", image.Height(), ")");
    return true;
}

/// What the game says goes to cascade.log in its data folder (the run before kept as
/// cascade.log.1); the terminal gets warnings and errors only, unless CASCADE_LOG asks for more.
/// The browser keeps its console.
void OpenLogFile() {
#ifndef __EMSCRIPTEN__
    // The old log has to be moved before the new one is opened, or the rename would take the new
    // file away. An existing cascade.log.1 is replaced, so one earlier run is kept. Errors of both
    // steps are ignored, since a log that cannot be moved must not stop the game.
    const std::filesystem::path path = DataFolder() / "cascade.log";
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored))
        std::filesystem::rename(path, std::filesystem::path(path.string() + ".1"), ignored);
    if (!Log::OpenFile(path.string())) {
        Log::Warning("No log file: ", path.string(), " cannot be written; the log goes to the terminal");
        return;
    }
    // The terminal is quietened only after the file has opened; on the failure path above it keeps
    // its level, because the messages would otherwise reach nobody.
    if (!std::getenv("CASCADE_LOG")) Log::SetStderrLevel(LogLevel::Warning);
#endif
}

// A signal handler may portably write to little more than this type. The handler sets it, and the
// headless loops and the window's renderer poll it.
volatile std::sig_atomic_t gInterrupted = 0;
extern "C" void OnInterrupt(int) {
    gInterrupted = 1;
    Application::QuitFromSignal();  // a resting loop sees it without drawing a frame
}

/// Runs the game headless: the script (if any) drives it, --frames caps it.
int RunHeadless(const Options& o, GameApp& app, std::optional<GameScript> script) {
    HeadlessBackend backend(o.size.x, o.size.y);
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(o.size.x, o.size.y, &error);
    if (!device) return Fail("cannot draw offscreen: " + error);
    SceneManager& scenes = app.Scenes();
    RenderPipeline pipeline(*device);
    // The active scene is asked for when a capture is made, not when the hook is set, so that a
    // change of scene in between is followed. The same holds for the scene given to UIRenderer
    // below.
    app.SetCapture([&](const std::string& path) {
        return WriteScreenshot(pipeline.Capture(scenes.ActiveScene()), path);
    });
    pipeline.SetSharedScene(&scenes.PersistentScene());
    UIRenderer::Attach(pipeline, [&scenes]() -> const Scene& { return scenes.ActiveScene(); });
    FrameLoop loop(backend, scenes);
    std::optional<Autoplayer> player;
    if (o.autoplay > 0) player.emplace(app, backend, o.size, o.autoplay, stdout, o.stats);
    // Seed 0 counts as given, so the test is against the default of -1.
    if (player && o.monkey >= 0) player->SetMonkey(uint32_t(o.monkey));
    // A run that keeps no picture need not draw: scripted tests then run many times faster.
    bool draws = !o.screenshot.empty() || (!script && !player);
    // One screenshot command turns drawing on for the whole run, because the picture is read back
    // from the device and needs a frame to have been rendered. This scan must come before the
    // script is moved into its runner below.
    if (script)
        for (const GameScript::Command& c : script->commands)
            draws = draws || c.kind == GameScript::Command::Kind::Screenshot;
    if (draws) loop.SetRenderer([&] { pipeline.Render(loop.GetScene()); });

    std::optional<ScriptRunner> runner;
    if (script) {
        ScriptRunner::Hooks hooks;
        hooks.levelPlayed = [&app] { return app.LevelPlayed(); };
        hooks.findButton = [&app](const std::string& name) { return app.FindButton(name); };
        // The runner is asked before the frame is stepped, so a screenshot command reads the
        // pixels the previous frame left on the device.
        hooks.screenshot = [&device](const std::string& path, std::string& why) {
            return WriteScreenshot(device->ReadPixels(), path, &why);
        };
        // Moving the commands out leaves `script` itself engaged but its contents spent; from here
        // on the loop asks `runner`, not `script`.
        runner.emplace(std::move(*script), backend, o.size, std::move(hooks));
    }
    app.Start();
    // 0 means no limit. --frames 300 gives 300 whatever plays, a script or an autoplayer without
    // --frames gives 0 and ends the run by its own state, and a bare run gives 120.
    const int64_t limit = o.frames > 0 ? o.frames : (runner || player ? 0 : kDefaultHeadlessFrames);
    int result = 0;
    std::optional<int64_t> finishedAt;
    for (int64_t frame = 0; limit == 0 || frame < limit; ++frame) {
        // An interrupt leaves `result` at 0, so the run still shuts down in order and writes the
        // screenshot asked for.
        if (gInterrupted) break;
        if (player) {
            // The clock is derived from the frame number instead of being summed up, so no
            // rounding error builds up: frame 90 is 1.5 s on every run.
            Autoplayer::State state = player->BeforeFrame(double(frame) / 60.0);
            if (state == Autoplayer::State::Failed) {
                result = Fail(player->Error(), 1);
                break;
            }
            if (state == Autoplayer::State::Finished) {
                // The frames after the last level show what the player meets next.
                if (!finishedAt) finishedAt = frame;
                // With --autoplay-then 30 and a finish seen at frame 100, frames 100 to 129 still
                // run and the loop ends at 130. With 0 it ends before another frame is stepped.
                if (frame - *finishedAt >= o.autoplayThen) break;
            }
        }
        if (runner) {
            ScriptRunner::State state = runner->BeforeFrame(double(frame) / 60.0);
            if (state == ScriptRunner::State::Failed) {
                result = Fail(runner->Error(), 1);
                break;
            }
            if (state == ScriptRunner::State::Quit) break;
            // With --frames, a script that has run out does not end the run, which goes on to the
            // limit; a script that asks to quit ends it either way.
            if (state == ScriptRunner::State::Finished && o.frames == 0) break;
        }
        loop.RunFrames(1, 1.0 / 60.0);
    }
    loop.Shutdown();
    // The device outlives the loop, so the last frame can still be read after the shutdown. A
    // failed run writes no picture and keeps its own status.
    if (result == 0 && !o.screenshot.empty() && !WriteScreenshot(device->ReadPixels(), o.screenshot))
        return 1;
    return result;
}

/// Runs an editor script headless: the editor's own commands change the level at once and wait
/// for the board (and `solve` for the solver); the game's commands run as in the game's scripts.
int RunEditorScript(const Options& o, GameApp& app, EditorDocument& document, EditorView*& view,
                    EditorScript script) {
    HeadlessBackend backend(o.size.x, o.size.y);
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(o.size.x, o.size.y, &error);
    if (!device) return Fail("cannot draw offscreen: " + error);
    SceneManager& scenes = app.Scenes();
    RenderPipeline pipeline(*device);
    pipeline.SetSharedScene(&scenes.PersistentScene());
    UIRenderer::Attach(pipeline, [&scenes]() -> const Scene& { return scenes.ActiveScene(); });
    FrameLoop loop(backend, scenes);
    // Of all the commands of an editor script, only a game screenshot needs pictures; without one,
    // no renderer is set and the frames are stepped undrawn.
    bool draws = false;
    for (const EditorScript::Command& c : script.commands)
        draws = draws || (c.kind == EditorScript::Command::Kind::Game &&
                          c.game.kind == GameScript::Command::Kind::Screenshot);
    if (draws) loop.SetRenderer([&] { pipeline.Render(loop.GetScene()); });
    app.Start();

    using Kind = EditorScript::Command::Kind;
    std::optional<ScriptRunner> game;  // the game command under way
    // Index of the command to start next. It moves on as soon as a command starts, so the one
    // being waited for is `next - 1`.
    size_t next = 0;
    bool waiting = false;  // the editor command before `next` waits for the board or the solver
    // Splits the `solution` command into two phases: false until the solution has been put on the
    // board, then true while its swipes play.
    bool solutionShown = false;
    int result = 0;
    // Names the script's file and the command's line, and sets `result`, which ends both loops
    // below. A caller still has to break so that nothing more is done in this frame.
    auto fail = [&](const EditorScript::Command& c, const std::string& message) {
        result = Fail(script.file + ":" + std::to_string(c.line) + ": " + message, 1);
    };
    // Each round does all the script work that can be done at this moment, then steps one frame.
    // The inner loop is left by a break when a frame is needed first, and goes round again when
    // the next command may start at once.
    for (int64_t frame = 0; result == 0 && !gInterrupted; ++frame) {
        const double now = double(frame) / 60.0;
        // 60 * 600 is 36000 steps of 1/60 s. The limit counts frames, not real time, and catches a
        // script whose board never comes to rest.
        if (frame > 60 * 600) {
            result = Fail(script.file + ": the script did not end within 600 s of the run's clock", 1);
            break;
        }
        bool quit = false;
        // The first command waits for the editor's board: the game scene is built during the
        // loading screen, and shows only once that has ended.
        while (result == 0 && view && (next > 0 || view->Ready())) {
            // A game command under way has the frame to itself. While it runs, the break lets a
            // frame pass; once it has finished, the runner is dropped and the next command starts
            // in this same frame.
            if (game) {
                ScriptRunner::State state = game->BeforeFrame(now);
                if (state == ScriptRunner::State::Running) break;
                if (state == ScriptRunner::State::Failed) result = Fail(game->Error(), 1);
                quit = state == ScriptRunner::State::Quit;
                game.reset();
                if (quit || result) break;
                continue;
            }
            if (waiting) {
                const EditorScript::Command& c = script.commands[next - 1];
                // A change has to settle on the board before the next command. A solution being
                // played is the exception: it must reach its own checks below while its swipes
                // keep the board from being ready.
                if (!view->Ready() && !(c.kind == Kind::Solution && solutionShown)) break;
                // The solver's answer is waited for with the frames held: a run that draws nothing
                // steps far faster than the search, and its clock would run out first.
                if ((c.kind == Kind::Solve || (c.kind == Kind::Solution && !solutionShown)) &&
                    !view->SolverCurrent())
                    break;
                if (c.kind == Kind::Solve) {
                    // SolverCurrent has just held, so this waits for the right search. It blocks
                    // between two frames, so `frame`, and with it the 600 s limit, stands still
                    // however long the search takes.
                    document.solver.Wait();
                    std::printf("%s\n", document.solver.Status().c_str());
                    std::fflush(stdout);
                } else if (c.kind == Kind::Solution && !solutionShown) {
                    document.solver.Wait();
                    const LevelEditor::Outcome shown = view->ShowSolution();
                    view->Tell(shown);
                    // No solution could be shown, so there is nothing to wait for: the command
                    // fails with the editor's message.
                    if (!shown.changed) {
                        fail(c, shown.message);
                        break;
                    }
                    // The break gives the first swipe a frame to play in. Later frames come back
                    // through the next branch until the level is won.
                    solutionShown = true;
                    break;
                } else if (c.kind == Kind::Solution) {
                    // Failure is certain only when all three hold: no win, no swipes left and a
                    // board at rest. Without the last, the final swipe could still be moving
                    // towards the win.
                    if (!view->Won() && view->SolutionLeft() == 0 && view->Ready()) {
                        fail(c, "the solution was played and did not win");
                        break;
                    }
                    if (!view->Won()) break;  // the swipes still play
                }
                // The wait is over, and the code goes straight on to the next command without
                // spending a frame.
                waiting = false;
            }
            // Reached only after the wait for the last command has ended, so that command's
            // effect, a failed solution included, is still checked before the run stops.
            if (next >= script.commands.size()) {
                quit = true;
                break;
            }
            const EditorScript::Command& c = script.commands[next++];
            LevelEditor& editor = document.editor;
            // Play, Edit, Solve and Solution give no outcome of their own. Starting from changed
            // with no message lets them pass the refusal check below and tells the view nothing.
            LevelEditor::Outcome outcome{true, ""};
            switch (c.kind) {
                case Kind::Place: outcome = editor.Place(c.entity, c.cell, c.value); break;
                case Kind::Remove: outcome = editor.Remove(c.cell); break;
                case Kind::Value: outcome = editor.SetValue(c.cell, *c.value); break;
                case Kind::Grow: outcome = editor.Grow(c.side); break;
                case Kind::Shrink: outcome = editor.Shrink(c.side); break;
                case Kind::Mirror:
                case Kind::Rotate: outcome = editor.Apply(c.transform); break;
                case Kind::Set:
                    // The field is matched by name, and the last branch takes whatever is not one
                    // of the first three as the tutorial flag. The two flags take any value other
                    // than 0 as true.
                    if (c.field == "type") outcome = editor.SetLevelType(LevelType(*c.value));
                    else if (c.field == "difficulty") outcome = editor.SetDifficulty(Level::Difficulty(*c.value));
                    else if (c.field == "useInRandom") outcome = editor.SetUseInRandom(*c.value != 0);
                    else outcome = editor.SetTutorialNeeded(*c.value != 0);
                    break;
                case Kind::Swipes: outcome = editor.SetSwipes(c.swipes); break;
                case Kind::Generate: outcome = view->Generate(uint32_t(*c.value)); break;
                case Kind::Undo: outcome = editor.Undo(); break;
                case Kind::Redo: outcome = editor.Redo(); break;
                case Kind::Play: view->Play(); break;
                case Kind::Edit: view->Edit(); break;
                case Kind::Solve: break;  // waited for below
                // Reset for each such command, so that a second `solution` in a script shows and
                // plays its solution anew.
                case Kind::Solution: solutionShown = false; break;
                case Kind::Save: outcome = editor.Save(document.path); break;
                case Kind::Game: {
                    // The command is wrapped as a script of its own so that the game's runner can
                    // play it. It carries the same file name, so an error points to the script the
                    // user wrote.
                    GameScript one;
                    one.file = script.file;
                    one.commands.push_back(c.game);
                    ScriptRunner::Hooks hooks;
                    hooks.screenshot = [&device](const std::string& path, std::string& why) {
                        return WriteScreenshot(device->ReadPixels(), path, &why);
                    };
                    hooks.findButton = [&app](const std::string& name) { return app.FindButton(name); };
                    game.emplace(std::move(one), backend, o.size, std::move(hooks));
                    // Continues the while loop, not the switch: the runner gets its first turn in
                    // this frame, and the outcome checks and the `waiting` flag below, meant for
                    // editor commands, are skipped.
                    continue;
                }
            }
            if (!outcome.message.empty()) view->Tell(outcome);
            // A refused change is the script's failure, unless it was written as one: the line says why.
            if (c.expectRefused && outcome.changed) {
                fail(c, "expected the change to be refused, and it was made: " + outcome.message);
                break;
            }
            // Undo and redo may find nothing to do without failing the script. Any other command
            // that changes nothing fails, unless the script expected the refusal.
            if (!c.expectRefused && !outcome.changed && c.kind != Kind::Undo && c.kind != Kind::Redo) {
                fail(c, outcome.message);
                break;
            }
            waiting = true;
            break;  // a frame shows the change before the next command
        }
        // Checked before the step, so neither a quit nor a failure spends another frame.
        if (quit || result) break;
        loop.RunFrames(1, 1.0 / 60.0);
    }
    loop.Shutdown();
    return result;
}

/// A window played from inside, by the autoplayer or a script: their touches wait on a headless
/// backend and come with the window's own events. The window never rests, so the player is asked
/// before every frame, on the window's clock.
class PlayedWindow final : public Backend {
public:
    /// Queues the coming frame's input; true once the play has ended (with `error` when it failed).
    using Player = std::function<bool(double now, std::string& error)>;

    // Keeps a reference, so the window has to outlive this object. Output, clock and waiting are
    // passed on to it; only the input and the quit request are added to.
    explicit PlayedWindow(SdlBackend& window) : _window(window) {}
    void Play(Player player) { _player = std::move(player); }
    // Where a player queues its touches and keys; PumpEvents adds them to the window's own.
    HeadlessBackend& Input() { return _input; }
    const std::string& Error() const { return _error; }

    std::string Name() const override { return _window.Name(); }
    double Now() override { return _window.Now(); }
    void PumpEvents(InputState& input) override {
        // The order matters: the player is asked before the inner backend is pumped, so what it
        // queues arrives in this very frame. Pumped the other way round, it would come one frame
        // late.
        _window.PumpEvents(input);
        if (_player && !_done) {
            // The play's clock starts at 0 with the first pump, so the time spent opening the
            // window and building the scene does not count.
            if (!_started) _started = _window.Now();
            // The player is not asked again once this is true; `_error` stays empty unless the
            // play failed.
            _done = _player(_window.Now() - *_started, _error);
        }
        _input.PumpEvents(input);
    }
    // The end of a play looks like a request to quit, so the frame loop needs no knowledge of
    // players.
    bool QuitRequested() const override { return _done || _window.QuitRequested(); }
    void Present() override { _window.Present(); }
    void WaitUntil(double time) override { _window.WaitUntil(time); }

private:
    SdlBackend& _window;
    HeadlessBackend _input;
    Player _player;
    // Window time of the first pump; empty until then.
    std::optional<double> _started;
    bool _done = false;
    std::string _error;
};

// Runs the game in an SDL window until it is closed, --frames is reached or the play inside it
// ends. With an autoplayer or a script, a PlayedWindow is put between the frame loop and the
// window; otherwise the loop runs on the window itself. The editor by hand comes through here too,
// without a script.
int RunWindow(const Options& o, const CommandLine& flags, GameApp& app, std::optional<GameScript> script) {
    SdlBackendOptions window;
    window.title = "Cascade";
    window.size = o.size;
    // A size the user gave is taken as it is. With --edit, --size names the level's grid and says
    // nothing about the window, so the window is still fitted.
    window.fitToDisplay = !flags.Given("--size") || !o.edit.empty();
    window.fullscreen = o.fullscreen;
    window.software = o.software;
    window.gpu = o.gpu;
    std::string error;
    auto backend = SdlBackend::Create(window, &error);
    if (!backend) return Fail(error);
    AudioDevice::Shared().Open();

    SceneManager& scenes = app.Scenes();
    RenderPipeline pipeline(backend->Device());
    app.SetCapture([&](const std::string& path) {
        return WriteScreenshot(pipeline.Capture(scenes.ActiveScene()), path);
    });
    pipeline.SetSharedScene(&scenes.PersistentScene());
    UIRenderer::Attach(pipeline, [&scenes]() -> const Scene& { return scenes.ActiveScene(); });
    std::optional<PlayedWindow> played;
    std::optional<Autoplayer> player;
    std::optional<ScriptRunner> runner;
    // Read once the window exists and not taken from `o.size`, since the window may have been
    // fitted to the display; the players need the real size to place their touches.
    const Int2 screen{Screen::Width(), Screen::Height()};
    if (o.autoplay > 0) {
        played.emplace(*backend);
        player.emplace(app, played->Input(), screen, o.autoplay, stdout, o.stats);
        if (o.monkey >= 0) player->SetMonkey(uint32_t(o.monkey));
        // Called once a frame, with `framesAfter` counting down from call to call, which is why
        // the lambda is mutable. For 2, the calls after the finish compare 2, 1 and 0 with 0, so
        // two more frames are shown before the third call ends the play.
        played->Play([&player, framesAfter = o.autoplayThen](double now, std::string& error) mutable {
            Autoplayer::State state = player->BeforeFrame(now);
            if (state == Autoplayer::State::Failed) error = player->Error();
            if (state == Autoplayer::State::Finished) return framesAfter-- <= 0;
            return state == Autoplayer::State::Failed;
        });
    } else if (script) {
        played.emplace(*backend);
        ScriptRunner::Hooks hooks;
        hooks.levelPlayed = [&app] { return app.LevelPlayed(); };
        hooks.findButton = [&app](const std::string& name) { return app.FindButton(name); };
        hooks.screenshot = [](const std::string&, std::string& why) {
            why = "a script in a window takes no screenshots (its frames are gone once shown); play it with --headless";
            return false;
        };
        runner.emplace(std::move(*script), played->Input(), screen, std::move(hooks));
        // Finished, quit and failed all end the play; only a failure leaves a text, from which the
        // exit status is taken after the loop.
        played->Play([&runner](double now, std::string& error) {
            ScriptRunner::State state = runner->BeforeFrame(now);
            if (state == ScriptRunner::State::Failed) error = runner->Error();
            return state != ScriptRunner::State::Running;
        });
    }
    // The two operands have unrelated types, so one is cast to the shared base; the other then
    // converts to it by reference.
    FrameLoop loop(played ? static_cast<Backend&>(*played) : *backend, scenes);
    PixelImage shot;
    int64_t frame = 0;
    loop.SetRenderer([&] {
        pipeline.Render(loop.GetScene());
        // Counted before the test for the last frame below: with --frames 10, the tenth call is
        // the one that keeps the picture.
        ++frame;
        // Turns the signal into an ordinary quit, so the loop ends and shuts down as it does when
        // the window is closed.
        if (gInterrupted) Application::Quit();
        // The window's frame is gone once presented, so the shot is read before.
        bool last = (o.frames > 0 && frame >= o.frames) || loop.GetBackend().QuitRequested();
        if (last && !o.screenshot.empty()) shot = pipeline.Device().ReadPixels();
    });
    Time::SetTargetFrameRate(60);
    // A shot after N frames shows the same moment on every machine: each frame is exactly 1/60 s.
    if (o.frames > 0 && !o.screenshot.empty()) Time::SetCaptureFrameRate(60);
    app.Start();
    loop.Run(o.frames);
    loop.Shutdown();
    AudioDevice::Shared().Close();
    // The play's error is looked at only after the screenshot, so a picture that cannot be written
    // is what decides the status when both fail.
    if (!o.screenshot.empty() && !WriteScreenshot(shot, o.screenshot)) return 1;
    // A played window that was closed early has no error text and counts as success.
    if (played && !played->Error().empty()) return Fail(played->Error(), 1);
    return 0;
}

}  // namespace

// The order of the steps carries the rules: flags are parsed and checked against each other, then
// the level and the scripts are loaded, and only then is the data folder touched and the game
// built. A wrong flag or a broken script therefore ends the run without leaving anything in the
// folder.
int main(int argc, char** argv) {
#ifdef __GLIBC__
    // Large blocks (pictures, the solver's tables) get pages of their own, handed back when
    // freed. By default glibc raises this threshold to the size of the first such block freed,
    // and later ones stay in the heap, resident, long after they are gone.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
#endif
    Options o;
    CommandLine flags("cascade", "Cascade, a puzzle of sliding, merging numbered blocks.");
    flags.AddString("--data-dir", "DIR", "where the game keeps its files (default $XDG_DATA_HOME/cascade)",
                    &o.dataDir);
    flags.AddString(
        "--remote-config", "FILE|URL",
        "the remote game configuration, a file or an http(s) address (default: the SDK's settings)",
        &o.remoteConfig);
    flags.AddChoice("--ads", {"always", "never", "random"},
                    "whether advertisements are available (default random)", &o.ads);
    flags.AddInt("--ad-pacing", "SECONDS",
                 "seconds of play between two interstitials (default: the SDK's settings, else 60)",
                 &o.adPacing, 0, 86400);
    flags.AddString("--size", "WxH",
                    "window size in points, or the frame size with --headless (default 540x1170); with --edit, "
                    "the grid of a new level (default 4x4)",
                    &o.sizeText);
    flags.AddString("--edit", "FILE.json",
                    "edit the level file (a new one when it does not exist) on the game's board", &o.edit);
    flags.AddSwitch("--fullscreen", "fill the screen", &o.fullscreen);
    flags.AddSwitch("--headless", "no window: fixed 1/60 s steps drawn offscreen in software", &o.headless);
    flags.AddSwitch("--software", "draw with SDL's software renderer even where a GPU renderer exists",
                    &o.software);
    flags.AddSwitch("--gpu",
                    "draw with the GPU renderer even when its OpenGL runs on the CPU (Mesa's llvmpipe, "
                    "softpipe, swrast), where the software renderer is used otherwise",
                    &o.gpu);
    flags.AddInt("--frames", "N", "stop after N frames (headless without a script: 120)", &o.frames, 1,
                 100000000);
    // The function returns the complaint; an empty string accepts the value.
    flags.AddOption("--screenshot", "FILE.png", "write the last frame as a PNG",
                    [&](std::string_view v) -> std::string {
                        std::string path(v);
                        if (!EndsWithPng(path)) return "\"" + path + "\" must name a .png file";
                        o.screenshot = path;
                        return {};
                    });
    flags.AddString("--script", "FILE", "play the commands of FILE (see README); in a window, on its clock and without screenshots", &o.script);
    flags.AddInt(
        "--autoplay", "N",
        "play N levels with the solver's swipes (in a window too, frame by frame), one JSON line a level once it is "
        "stored",
        &o.autoplay, 1, 100000000);
    flags.AddInt("--monkey", "SEED",
                 "with --autoplay: mix random swipes, taps and keys drawn from SEED into the play, check "
                 "the board at every rest, and stop a few frames after the last win",
                 &o.monkey, 0, 2147483647);
    flags.AddInt("--autoplay-then", "N",
                 "with --autoplay: run N frames more after the last level (what comes next), then stop",
                 &o.autoplayThen, 1, 100000000);
    flags.AddInt("--stats", "N", "with --autoplay: a sample of memory and live objects every N levels",
                 &o.stats, 1, 100000000);
    flags.AddOption(
        "--app-id", "ID", "the application identifier of the store page (default com.cascade.game)",
        [&](std::string_view v) -> std::string {
            if (!Application::IsValidIdentifier(v)) {
                std::string message(v);
                // Puts the quote in front and the rest behind, so that `game` is reported as
                // "game" is not an identifier like com.cascade.game.
                return message.insert(0, 1, '"').append("\" is not an identifier like com.cascade.game");
            }
            o.appId = std::string(v);
            return {};
        });
    flags.AddSwitch("--version", "print the version and stop", &o.version);
    if (!flags.Parse(argc, argv)) return Fail(flags.Error());
    if (flags.HelpRequested()) {
        std::fputs(flags.Help().c_str(), stdout);
        return 0;
    }
    // Answered before the flags are checked against each other, so a combination refused below
    // does not hide the version.
    if (o.version) {
        std::printf("cascade %s\n", Application::Version().c_str());
        return 0;
    }
    if (o.gpu && o.software) return Fail("--gpu and --software ask for different renderers: give one");
    Int2 grid{4, 4};
    if (!o.sizeText.empty()) {
        Int2 size;
        // The bounds follow the meaning of the flag: 64 to 8192 for a window or frame, 1 to
        // kMaxLevelSide for a grid. So 40x40 is too small for a window. The parsed size goes to
        // `o.size` or to `grid`, and with --edit the window keeps its default size.
        const int low = o.edit.empty() ? 64 : 1, high = o.edit.empty() ? 8192 : kMaxLevelSide;
        if (!ParseSize(o.sizeText, size)) return Fail("--size: \"" + o.sizeText + "\" is not a size like 540x1170");
        if (size.x < low || size.y < low || size.x > high || size.y > high)
            return Fail("--size: \"" + o.sizeText + "\" is out of range (each side " + std::to_string(low) + " to " +
                        std::to_string(high) + ")");
        (o.edit.empty() ? o.size : grid) = size;
    }
    // --monkey, --stats and --autoplay-then need no mention here: each is refused below without
    // --autoplay, which --edit rules out.
    if (!o.edit.empty() && (o.autoplay > 0 || !o.remoteConfig.empty()))
        return Fail("--edit takes neither --autoplay nor --remote-config");
    if (!o.edit.empty() && !o.script.empty() && !o.headless)
        return Fail("--script with --edit plays only with --headless");
    if (o.autoplay > 0 && !o.script.empty()) return Fail("--autoplay and --script cannot play together");
    if (o.stats > 0 && o.autoplay == 0) return Fail("--stats samples an --autoplay run");
    if (o.monkey >= 0 && o.autoplay == 0) return Fail("--monkey plays along an --autoplay run");
    if (o.autoplayThen > 0 && o.autoplay == 0) return Fail("--autoplay-then follows an --autoplay run");

    // The editor: the level first, so that a file that does not load opens nothing.
    std::optional<EditorDocument> document;
    std::optional<EditorScript> editorScript;
    // Stays null until the callback in `options.editor` has run. RunEditorScript takes the pointer
    // by reference for that reason and tests it before each use of the view.
    EditorView* view = nullptr;
    if (!o.edit.empty()) {
        std::vector<DataProblem> problems;
        // The grid is passed for a file that does not exist yet, for which a new level is made.
        std::optional<Level> level = OpenLevelForEditing(o.edit, grid, problems);
        if (!level) {
            for (const DataProblem& p : problems) std::fprintf(stderr, "cascade: %s\n", p.ToString().c_str());
            return Fail(o.edit + " is not opened; it is left as it is");
        }
        if (!o.script.empty()) {
            std::vector<std::string> errors;
            editorScript = EditorScript::Load(o.script, errors);
            if (!editorScript) {
                for (const std::string& e : errors) std::fprintf(stderr, "cascade: %s\n", e.c_str());
                return 2;
            }
        }
        // The level is moved in, and the document stays in this frame of main, where the editor
        // view and the script runner both point to it.
        document.emplace(o.edit, std::move(*level));
    }

    std::optional<GameScript> script;
    // With --edit the same flag names an editor script, which has its own commands and was loaded
    // above.
    if (!o.script.empty() && o.edit.empty()) {
        std::vector<std::string> errors;
        script = GameScript::Load(o.script, errors);
        if (!script) {
            for (const std::string& e : errors) std::fprintf(stderr, "cascade: %s\n", e.c_str());
            return 2;
        }
    }

    // Must come before any use of DataFolder(): the lock, the log and the game's store all take
    // their place from it.
    if (!o.dataDir.empty()) SetDataFolder(o.dataDir);
    std::string error;
    // A folder that cannot be made is played without: the store says once that progress stays in
    // memory, the publisher that nothing is cached or recorded.
    std::shared_ptr<FolderLock> folderLock;
    // The editor keeps its store in memory and leaves the player's folder alone: its plays must not
    // count as the player's, and it runs beside the game.
    if (!o.edit.empty()) {
        if (!std::getenv("CASCADE_LOG")) Log::SetStderrLevel(LogLevel::Warning);
    } else if (!EnsureDataFolder(&error)) {
        Log::Warning("No data folder: ", error);
    } else {
        // Taken before the log is opened, which would move aside the log of the game holding it.
        folderLock = FolderLock::Acquire(DataFolder(), std::chrono::seconds(2), &error);
        // Three cases are told apart. No lock object means that another game has the folder, and
        // the run ends with status 3. An object that is not held but comes with an error lets the
        // game go on unlocked, with a note in the log. A held lock goes on silently.
        if (!folderLock) return Fail(error, kFolderInUse);
        if (!folderLock->Held() && !error.empty()) Log::Info("Data folder not locked: ", error);
        OpenLogFile();
    }
    if (!o.appId.empty()) Application::SetIdentifier(o.appId);
    if (o.headless) Application::SetPlatform(RuntimePlatform::Headless);  // else the build's own
    // Installed before the game is built, so an interrupt during loading is remembered in the flag
    // and acted on once a loop runs.
    std::signal(SIGINT, OnInterrupt);
    std::signal(SIGTERM, OnInterrupt);

    GameApp::Options options;
    if (o.edit.empty()) options.dataFolder = DataFolder();
    // Shared with the game. It is null for the editor and when the folder could not be made.
    options.folderLock = folderLock;
    options.remoteConfig = o.remoteConfig;
#ifdef CASCADE_STORE_BUILD
    options.development = false;
#endif
    if (!o.ads.empty()) options.ads = ParseAdAvailability(o.ads);
    if (o.adPacing >= 0) options.adPacing = float(o.adPacing);
    // Headless, both factories stay unset, so a scripted run neither vibrates a device nor opens a
    // page through SDL.
    if (!o.headless) {
        options.makeHaptics = [] { return std::make_unique<SdlHaptics>(); };
        options.makeUrlOpener = [] { return std::make_unique<SdlUrlOpener>(); };
    }
    // The callback holds references to `document` and `view`. Both are declared before `app`, so
    // they are destroyed after it and stay valid for as long as the game can use them.
    if (document)
        options.editor = [&document, &view](GameObject& root) {
            view = &root.AddComponent<EditorView>();
            view->SetDocument(&*document);
            view->SetWindowInput(true);  // headless, the scripts' taps and keys come the same way
        };
    std::unique_ptr<GameApp> app;
    try {
        app = std::make_unique<GameApp>(std::move(options));
    } catch (const DataError& e) {
        // Broken data is caught apart from other exceptions because it carries a list: each
        // problem gets a line of its own before the summary.
        for (const DataProblem& p : e.Problems()) std::fprintf(stderr, "cascade: %s\n", p.ToString().c_str());
        return Fail("the game's assets are broken; it does not start");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    // Nobody is there to edit without a window, so a script is required. A script with --edit but
    // without --headless was refused earlier, which leaves editing by hand for the window below.
    if (document && o.headless) {
        if (!editorScript) return Fail("--edit with --headless needs a --script of editor commands");
        return RunEditorScript(o, *app, *document, view, std::move(*editorScript));
    }
    return o.headless ? RunHeadless(o, *app, std::move(script)) : RunWindow(o, flags, *app, std::move(script));
}
