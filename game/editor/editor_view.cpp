/*
 * Runs the level editor on the live game board, switching between editing and playing. Each Update
 * turns keys and taps into edits of the document, restarts the solver when the document's revision
 * has moved, and then rebuilds the board for editing or starts the level through the level
 * manager. Play, Edit and ShowSolution set flags and leave the work to Update, since a board in
 * motion belongs to the level manager until it rests. Ready is the test for that, and the swipes
 * of a shown solution wait on it too.
 */
#include "game/editor/editor_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/frame_demand.h"
#include "engine/di/container.h"
#include "engine/platform/input.h"
#include "engine/render/camera.h"
#include "engine/scene/game_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/widgets.h"
#include "game/board/entities_manager.h"
#include "game/construction/level_builder.h"
#include "game/flow/first_hints.h"
#include "game/flow/game_installer.h"
#include "game/flow/level_manager.h"
#include "game/levels/level_type.h"
#include "game/solver/level_generator.h"
#include "game/ui/ui_factory.h"
#include "engine/render/particle_system.h"

namespace cascade {
namespace {

// Digits 1 to 8 pick from this list by position, so its order must match the numbers in Update's
// panel text.
constexpr EntityTypes kPalette[] = {EntityTypes::Block, EntityTypes::Wall,     EntityTypes::MovingWall,
                                    EntityTypes::Magnet, EntityTypes::Key,     EntityTypes::Lock,
                                    EntityTypes::MathGate, EntityTypes::Boss};
constexpr LevelType kTypes[] = {LevelType::Default, LevelType::Magnet,   LevelType::MovingWall, LevelType::Lock,
                                LevelType::MathGate, LevelType::Boss,    LevelType::Super};
constexpr Level::Difficulty kDifficulties[] = {Level::Difficulty::Easy, Level::Difficulty::Medium,
                                               Level::Difficulty::Hard, Level::Difficulty::Satisfy};

/// The status as the screen shows it: a long line broken after its commas, so that the text keeps
/// a size that reads.
std::string Wrapped(const std::string& text, size_t width) {
    std::string out, line;
    auto flush = [&] {
        out += (out.empty() ? "" : "\n") + line;
        line.clear();
    };
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of(",\n", start);
        const bool newline = end != std::string::npos && text[end] == '\n';
        // The length takes in a comma but leaves out a line break, which flush writes itself: "ab,
        // cd" gives the pieces "ab," and " cd".
        std::string piece = text.substr(start, end == std::string::npos ? std::string::npos : end - start + !newline);
        // A piece longer than the width stays whole. At a width of 10, "ab, cdefgh, i" becomes
        // "ab," (3 + 8 is over 10) and then "cdefgh, i".
        if (!line.empty() && line.size() + piece.size() > width) flush();
        if (line.empty() && !piece.empty() && piece[0] == ' ') piece.erase(0, 1);
        line += piece;
        if (newline) flush();
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!line.empty()) flush();
    return out;
}

/// How far a finger may wander, in pixels, and still tap.
constexpr float kTapSlop = 24;

// The y axis points up. Letters other than U, R and D all count as left.
Int2 LetterSwipe(char c) {
    switch (c) {
        case 'U': return {0, 1};
        case 'R': return {1, 0};
        case 'D': return {0, -1};
        default: return {-1, 0};
    }
}

}  // namespace

// Null when the object has no GameInstaller or the installer hands out no container, so callers
// test it before use.
Container* EditorView::Services() const {
    GameInstaller* installer = GetGameObject().GetComponent<GameInstaller>();
    return installer ? installer->GetContainer() : nullptr;
}

bool EditorView::BoardAtRest() const {
    Container* services = Services();
    if (!services) return false;
    auto* levels = services->Find<LevelManager>();
    auto* board = services->Find<EntitiesManager>();
    // A won board's handler stays "swiping" for good; what matters is that no swipe still moves it.
    return levels && board && !levels->IsRestarting() && !board->SwipeInFlight();
}

// While editing, this means the board was built from the document's present revision. In play it
// means that no change of view is pending, the level manager holds the very copy Update handed it,
// and the last swipe is over. Since a pending switch makes it false, ShowSolution can queue swipes
// at once and none goes out before the replay begins.
bool EditorView::Ready() const {
    if (!document || !Services()) return false;
    if (!_playing) return _builtRevision == document->editor.Revision();
    if (_switch != Switch::None) return false;
    auto* levels = Services()->Find<LevelManager>();
    EntitiesManager::SwipeHandler* handler = Services()->Find<EntitiesManager>()->CurrentSwipeHandler();
    // A won board still reports swiping, so a win waives that test; without this, Edit would wait
    // for good after a win.
    return _playStarted && levels && levels->CurrentLevel() == _played && BoardAtRest() && handler &&
           (_won || !handler->IsSwiping());
}

// Update starts the level when it sees _playStarted false. The solution queue is left alone here,
// because ShowSolution fills it just before this call.
void EditorView::Play() {
    if (_playing) return;
    _playing = true;
    _playStarted = false;
    _won = false;
    Tell({true, "playing; P edits again"});
}

void EditorView::Edit() {
    // Taken once the board is at rest: a board still coming in, or a swipe still moving it, is
    // the level manager's until then.
    if (_playing) _switch = Switch::ToEdit;
}

// Carries out the pending request once Update finds the board free. A replay stays in play and
// keeps the queued solution; a return to editing drops it.
void EditorView::SwitchNow() {
    const Switch wanted = std::exchange(_switch, Switch::None);
    if (wanted == Switch::Replay) {
        _playStarted = false;  // a fresh copy from its start
        _won = false;
        return;
    }
    _playing = false;
    _solution.clear();
    _builtRevision = UINT64_MAX;  // built anew as it was before the play
    if (Container* services = Services())
        if (auto* ui = services->Find<IUIFactory>())
            ui->GetWinParticles().Stop(true, ParticleSystem::StopBehavior::StopEmittingAndClear);
    // The play's card would stay over the editor's keys.
    if (Container* services = Services())
        if (auto* hints = services->Find<FirstHints>()) hints->Hide();
    Tell({true, "editing"});
}

LevelEditor::Outcome EditorView::ShowSolution() {
    const std::optional<SolveResult>& r = document->solver.Result();
    if (!r) return {false, "no solution yet: the solver has not answered"};
    if (!r->par) return {false, "no solution to show: the solver found no win"};
    _solution.clear();
    for (char c : r->solution) _solution.push_back(LetterSwipe(c));
    // A board in play may be mid-swipe, so the replay is requested and starts when the board
    // rests. It takes the place of a pending return to editing.
    if (_playing)
        _switch = Switch::Replay;
    else
        Play();
    return {true, "showing the solution " + r->solution};
}

// The new board goes in through Replace, so it can be undone and the level keeps its name and hash
// code.
LevelEditor::Outcome EditorView::Generate(uint32_t seed) {
    const Level& level = document->editor.Current();
    GenerateOptions options;
    options.type = level.LevelType();
    options.size = level.Size();
    options.seed = seed;
    options.attempts = 2000;
    if (options.size.x < 2 || options.size.y < 2 || options.size.x > 8 || options.size.y > 8)
        return {false, "the generator makes boards of 2 to 8 cells a side; this one is " +
                           std::to_string(options.size.x) + " x " + std::to_string(options.size.y)};
    // Stored before the search, so a seed that gives no board is used up too: if 7 fails, G goes
    // on to 8.
    document->seed = seed;
    std::vector<GeneratedLevel> made = GenerateLevels(options, {});
    if (made.empty()) return {false, "seed " + std::to_string(seed) + " gave no board; G tries another"};
    LevelEditor::Outcome outcome = document->editor.Replace(std::move(made.front().level));
    if (outcome.changed) outcome.message = "generated from seed " + std::to_string(seed);
    return outcome;
}

void EditorView::Tell(const LevelEditor::Outcome& outcome) {
    if (document) document->message = outcome.message;
    FrameDemand::NextFrame();
}

std::string EditorView::StatusText() const {
    if (!document) return {};
    std::string text = document->solver.Status();
    if (!document->message.empty()) text += (text.empty() ? "" : "\n") + document->message;
    return text;
}

// Runs once: a null _status tells Update that the labels do not exist yet.
void EditorView::BuildUi() {
    Canvas& canvas = Widgets::CreateCanvas(GetGameObject().GetScene(), "EditorCanvas", 2960, 50);
    Transform& root = canvas.GetTransform();
    auto label = [&](Vec2 anchor, Vec2 position, Vec2 size, TextAnchor alignment) {
        Text& text = Widgets::CreateLabel(root, "", 40, Color::White(), alignment);
        RectTransform& rect = *text.GetGameObject().GetComponent<RectTransform>();
        Widgets::Place(rect, anchor, position, size, anchor);
        text.SetBestFit(true);
        text.SetMinFontSize(20);
        text.SetRaycastTarget(false);
        return &text;
    };
    // Below the HUD and its swipe count, which stay after a play.
    _status = label({0.5f, 1}, {0, -450}, {1300, 330}, TextAnchor::UpperCenter);
    _panel = label({0.5f, 0}, {0, 60}, {1300, 420}, TextAnchor::LowerCenter);
}

// Projects the cells to the screen and takes the nearest one. Gives nothing before a grid is built
// or when the point lies too far from the board.
std::optional<Int2> EditorView::CellAt(Vec2 screen) const {
    Container* services = Services();
    Camera* camera = services ? services->Find<Camera>() : nullptr;
    auto* builder = services ? services->Find<LevelBuilder>() : nullptr;
    if (!camera || !builder || !builder->ObjectsParent()) return std::nullopt;
    if (!builder->Current().Grid) return std::nullopt;
    const CellGrid& grid = *builder->Current().Grid;
    // A second name, because the loop's own screen hides the parameter.
    const Vec2 mouse = screen;
    const Vec3 origin = builder->ObjectsParent()->Position();
    std::optional<Int2> best;
    float bestDistance = 1e30f;
    float cellPixels = 0;
    for (int y = 0; y < grid.Height(); ++y)
        for (int x = 0; x < grid.Width(); ++x) {
            const Vec3 screen = camera->WorldToScreenPoint(origin + grid(x, y).Position);
            // The pitch of the cells in pixels is measured once, between the first two cells of a
            // row.
            if (x + 1 < grid.Width() && cellPixels == 0) {
                const Vec3 next = camera->WorldToScreenPoint(origin + grid(x + 1, y).Position);
                cellPixels = std::abs(next.x - screen.x);
            }
            const float d = std::hypot(screen.x - mouse.x, screen.y - mouse.y);
            if (d < bestDistance) bestDistance = d, best = Int2{x, y};
        }
    // One column has no neighbour to measure, so the reach is made huge and a tap anywhere takes
    // the nearest cell.
    if (grid.Width() == 1) cellPixels = 1e9f;
    // Three quarters of the pitch reaches the corners of a square cell, which lie about 0.71 of
    // its side from the middle. With cells 100 pixels apart, a tap 70 pixels off is taken and one
    // 80 pixels off is not.
    if (!best || bestDistance > cellPixels * 0.75f) return std::nullopt;
    return best;
}

// Apart from the palette digits, a key that matches ends the method, so the order of the tests
// decides which of two keys pressed together counts.
void EditorView::ReadWindowInput() {
    LevelEditor& editor = document->editor;
    // Held, or pressed and let go between two frames with the key it goes with.
    const bool control = Input::GetKey(KeyCode::Control) || Input::GetKeyDown(KeyCode::Control) ||
                         Input::GetKeyUp(KeyCode::Control);
    if (Input::GetKeyDown(KeyCode::P)) {
        if (_playing) Edit();
        else Play();
        return;
    }
    if (_playing && Input::GetKeyDown(KeyCode::Enter)) return Tell(ShowSolution());
    if (_playing) {  // the player's view takes the swipes
        // A finger put down before or during play must not become the start of a tap after it.
        _tapFrom.reset();
        return;
    }
    // Relies on the digit key codes being consecutive. There is no return, so a tap in the same
    // frame already uses the new kind.
    for (int i = 0; i < 8; ++i)
        if (Input::GetKeyDown(KeyCode(int(KeyCode::Digit1) + i))) {
            document->kind = kPalette[i];
            Tell({true, "placing " + std::string(EntityTypeName(document->kind))});
        }
    if (control && Input::GetKeyDown(KeyCode::S)) return Tell(editor.Save(document->path));
    if (control && Input::GetKeyDown(KeyCode::Z)) return Tell(editor.Undo());
    if (control && Input::GetKeyDown(KeyCode::Y)) return Tell(editor.Redo());
    struct SideKey {
        KeyCode key;
        LevelEditor::Side side;
    };
    for (SideKey k : {SideKey{KeyCode::Left, LevelEditor::Side::Left}, SideKey{KeyCode::Right, LevelEditor::Side::Right},
                      SideKey{KeyCode::Up, LevelEditor::Side::Top}, SideKey{KeyCode::Down, LevelEditor::Side::Bottom}})
        if (Input::GetKeyDown(k.key)) return Tell(control ? editor.Shrink(k.side) : editor.Grow(k.side));
    if (Input::GetKeyDown(KeyCode::H)) return Tell(editor.Apply(LevelEditor::Transform::MirrorHorizontal));
    if (Input::GetKeyDown(KeyCode::V)) return Tell(editor.Apply(LevelEditor::Transform::MirrorVertical));
    if (Input::GetKeyDown(KeyCode::O)) return Tell(editor.Apply(LevelEditor::Transform::Rotate90));
    if (Input::GetKeyDown(KeyCode::G)) return Tell(Generate(document->seed + 1));
    if (Input::GetKeyDown(KeyCode::Enter)) return Tell(ShowSolution());
    if (Input::GetKeyDown(KeyCode::T)) {
        // Steps to the next type and wraps round: Super at index 6 gives 7 % 7 = 0, which is
        // Default. The difficulties below turn the same way.
        const auto* at = std::find(std::begin(kTypes), std::end(kTypes), editor.Current().LevelType());
        return Tell(editor.SetLevelType(kTypes[(at - kTypes + 1) % std::size(kTypes)]));
    }
    if (Input::GetKeyDown(KeyCode::D)) {
        const auto* at = std::find(std::begin(kDifficulties), std::end(kDifficulties), editor.Current().difficulty);
        return Tell(editor.SetDifficulty(kDifficulties[(at - kDifficulties + 1) % std::size(kDifficulties)]));
    }
    if (Input::GetKeyDown(KeyCode::U)) return Tell(editor.SetUseInRandom(!editor.Current().useInRandom));
    if (Input::GetKeyDown(KeyCode::Tab)) return Tell(editor.SetTutorialNeeded(!editor.Current().tutorialNeeded));
    const int keys = Input::GetKeyDown(KeyCode::Plus) ? 1 : Input::GetKeyDown(KeyCode::Minus) ? -1 : 0;
    // The wheel turns the value under the mouse a step a notch, as + and - do.
    const int delta = keys != 0 ? keys : std::clamp(Input::MouseScroll(), -1, 1);
    if (delta != 0) {
        // The boss stands on no cell, so the mouse position does not matter; (-1, -1) is how the
        // editor addresses it.
        if (document->kind == EntityTypes::Boss) return Tell(editor.AddToValue({-1, -1}, delta));
        if (std::optional<Int2> cell = CellAt(Input::MousePosition())) return Tell(editor.AddToValue(*cell, delta));
        return Tell({false, "the wheel, + and - change the value of the block or gate under the mouse"});
    }
    // A tap (the mouse's click is a touch too): a finger lifted near where it came down, so that
    // a drag over the board places nothing.
    for (int i = 0; i < Input::TouchCount(); ++i) {
        const Touch touch = Input::GetTouch(i);
        // A second finger must not move the start of the tap.
        if (touch.fingerId != 0) continue;
        if (touch.phase == TouchPhase::Began) _tapFrom = touch.position;
        if (touch.phase == TouchPhase::Ended) {
            // A quick click comes down and goes up between two frames: it ends where it began.
            const Vec2 from = std::exchange(_tapFrom, std::nullopt).value_or(touch.position);
            // A move of (15, 18) is about 23.4 pixels and still taps; one of (20, 20) is about
            // 28.3 and does not.
            if (std::hypot(touch.position.x - from.x, touch.position.y - from.y) <= kTapSlop)
                if (std::optional<Int2> cell = CellAt(touch.position)) Tell(editor.Toggle(document->kind, *cell));
        }
    }
}

// The order matters. Input comes first, so that an edit reaches the solver and the texts in the
// same frame. A pending switch is settled before the mode is acted on, so a replay starts in the
// frame that grants it.
void EditorView::Update() {
    Container* services = Services();
    if (!document || !services) return;
    if (!_status) BuildUi();
    LevelEditor& editor = document->editor;
    if (windowInput) ReadWindowInput();

    // The starting value of UINT64_MAX makes the first frame start the solver.
    if (_solvedRevision != editor.Revision()) {
        _solvedRevision = editor.Revision();
        document->solver.Start(editor.Current());
    }
    document->solver.Poll();
    // The worker's answer is taken on a frame; while it searches, the frames keep coming.
    if (document->solver.Running()) FrameDemand::NextFrame();

    auto& builder = services->Get<LevelBuilder>();
    auto& levels = services->Get<LevelManager>();
    auto& input = services->Get<IInput>();
    if (_switch != Switch::None) {
        // Ready is false while a switch is pending, so the request is set aside for the question
        // and put back for SwitchNow to take.
        const Switch wanted = std::exchange(_switch, Switch::None);
        const bool rest = Ready();
        _switch = wanted;
        // A play that never got going (a level manager that refused it) is left at once.
        if (rest || !_playStarted || levels.CurrentLevel() != _played) SwitchNow();
    }
    if (!_playing) {
        // Held for as long as the view is editing; the play branch below and OnDestroy let it go.
        if (!_lock) _lock = std::make_unique<HeldInputLock>(input);
        // An edit made while the board still moves is not lost: the revisions stay unequal and a
        // later frame builds it.
        if (_builtRevision != editor.Revision() && BoardAtRest()) {
            builder.Build(editor.Current());
            builder.RecalculateCamera();
            _builtRevision = editor.Revision();
        }
    } else if (!_playStarted) {
        _lock.reset();
        // Play gets its own copy. Being a new object, it also lets Ready tell this start from an
        // earlier one of the same level.
        _played = std::make_shared<Level>(editor.Current());
        // Subscribed before the start so that no win is missed; the assignment replaces the
        // connection of an earlier play.
        _completed = levels.Completed.Subscribe([this] { _won = true; });
        levels.StartLevel(_played).Forget();
        _playStarted = true;
    } else if (!_solution.empty() && Ready() && !_won) {
        // At most one swipe goes out a frame, and the next waits until the board has finished it.
        // After a win the rest of the queue stays unplayed.
        input.Swiped.Raise(_solution.front());
        _solution.pop_front();
    }

    const Level& level = editor.Current();
    std::string panel = _playing ? std::string("P: back to editing") :
        "placing " + std::string(EntityTypeName(document->kind)) + "\n1 Block 2 Wall 3 MovingWall 4 Magnet\n"
        "5 Key 6 Lock 7 MathGate 8 Boss\n" + std::string(LevelTypeName(level.LevelType())) + " level " +
        std::to_string(level.Size().x) + " x " + std::to_string(level.Size().y) + ", difficulty " +
        std::to_string(int(level.difficulty)) + "\nuseInRandom " + (level.useInRandom ? "on" : "off") +
        ", tutorial " + (level.tutorialNeeded ? "on" : "off") + ", " + std::to_string(level.StoredSwipes().size()) +
        " scripted swipes\nclick: place or remove, +/-: value\narrows: grow, Ctrl+arrows: shrink\n"
        "H V: mirror, O: turn, T: type, D: difficulty\nU: useInRandom, Tab: tutorial, G: generate\n"
        "Enter: solution, P: play, Ctrl+Z Y S";
    if (_playing && _won) panel = "won!  P: back to editing";
    const std::string status = Wrapped(StatusText(), 56);
    if (status != _shownStatus) _status->SetText(_shownStatus = status);
    if (panel != _shownPanel) _panel->SetText(_shownPanel = panel);
}

// The document outlives the view, so its solver must be stopped here or it could search on.
void EditorView::OnDestroy() {
    _lock.reset();
    if (document) document->solver.Stop();
}

}  // namespace cascade
