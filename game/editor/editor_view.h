#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/int2.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "game/editor/level_editor.h"
#include "game/editor/live_solver.h"
#include "game/input/input.h"

namespace cascade {

class Container;
class Text;

/// What the editor works on, kept outside the scene: the level file, its editor, the live
/// solver and what the status line last told.
struct EditorDocument {
    EditorDocument(std::filesystem::path file, Level level) : path(std::move(file)), editor(std::move(level)) {}

    std::filesystem::path path;
    LevelEditor editor;
    LiveSolver solver;
    EntityTypes kind = EntityTypes::Block;  ///< the palette's choice
    std::string message;                    ///< what the last change did, or why it did nothing
    uint32_t seed = 0;                      ///< of the last generated board
};

/// The editor on the game's board: the level built by the real builder from the real templates
/// while editing, played through the level manager with the player's HUD while playing, the
/// solver's answer and the palette on screen. With window input, the mouse and the keys edit.
class EditorView final : public Component {
public:
    /// The document edited; not owned, it outlives the view. None: the view shows nothing.
    void SetDocument(EditorDocument* document) { _document = document; }
    /// Whether the mouse and the keys of the window edit (on by default).
    void SetWindowInput(bool on) { _windowInput = on; }

    /// The board shows the current level, built for editing or live for play.
    bool Ready() const;
    bool Playing() const { return _playing; }
    /// To the player's view of the level as it stands; back to editing it as it was, once the
    /// board is at rest.
    void Play();
    void Edit();
    /// Plays the solver's fewest swipes on the board, one after another as the game animates them.
    LevelEditor::Outcome ShowSolution();
    /// A generated board of the level's size and type from `seed`.
    LevelEditor::Outcome Generate(uint32_t seed);
    /// Tells the outcome on the status line.
    void Tell(const LevelEditor::Outcome& outcome);
    /// The status line as shown: the solver's answer and the last message.
    std::string StatusText() const;
    /// The board was won in play since the last Play().
    bool Won() const { return _won; }
    /// The live solver was started for the level as it stands.
    bool SolverCurrent() const { return _document && _solvedRevision == _document->editor.Revision(); }
    /// Swipes of the solution still to play.
    size_t SolutionLeft() const { return _solution.size(); }

protected:
    void Update() override;
    void OnDestroy() override;

private:
    Container* Services() const;
    void BuildUi();
    void ReadWindowInput();
    /// The cell of the board under a point of the screen (pixels from the bottom left).
    std::optional<Int2> CellAt(Vec2 screen) const;
    bool BoardAtRest() const;

    /// A change of view waiting for the board to come to rest.
    enum class Switch { None, ToEdit, Replay };
    void SwitchNow();

    EditorDocument* _document = nullptr;
    bool _windowInput = true;
    bool _playing = false;
    Switch _switch = Switch::None;
    bool _playStarted = false;
    bool _won = false;
    uint64_t _builtRevision = UINT64_MAX;
    uint64_t _solvedRevision = UINT64_MAX;
    std::unique_ptr<HeldInputLock> _lock;
    std::deque<Int2> _solution;
    LevelPtr _played;
    Connection _completed;
    Text* _status = nullptr;
    Text* _panel = nullptr;
    std::string _shownStatus, _shownPanel;
    std::optional<Vec2> _tapFrom;
};

}  // namespace cascade
