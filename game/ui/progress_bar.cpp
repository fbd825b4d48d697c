#include "game/ui/progress_bar.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/scene/game_object.h"
#include "engine/scene/services.h"
#include "engine/scene/template.h"
#include "engine/storage/json_reader.h"
#include "engine/storage/json_store.h"
#include "engine/tween/transform_tweens.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/levels/level.h"
#include "game/levels/level_provider.h"
#include "game/levels/settings.h"
#include "game/levels/stored_state.h"
#include "game/ui/progress_bar_node.h"
#include "game/ui/progress_bar_special_icon.h"
#include "game/ui/screen_layout.h"
#include "game/ui/special_color.h"
#include "game/ui/ui_factory.h"

namespace cascade {
namespace {

// The strip's bearings are shares of the game's column on screen (ScreenLayout): the screen on a
// phone, the portrait middle of a wider window.
float GameColumnWidth() {
    return ScreenLayout::Current().column.width;
}
float GameColumnX(float share) {
    const Rect column = ScreenLayout::Current().column;
    return column.x + column.width * share;
}

// The column grows by one or two a level: a billion is more play than anyone has had.
constexpr int32_t kMaxColumn = 1000000000;

/// Rows of the strip: 0, 1 and 2. A vertical step goes to one of the two others.
int32_t OtherRow(int32_t row, int32_t draw) {
    // Skips the current row without a second draw: from row 1 the draws 0 and 1 give rows 0 and 2,
    // from row 0 they give 1 and 2. Each vertical step thus uses up exactly one random number.
    return draw >= row ? draw + 1 : draw;
}

/// Nodes one SpawnNodes() may add: far more than any screen needs, so a degenerate layout (a
/// zero scale, a zero step) cannot loop for ever.
constexpr int kMaxSpawnedAtOnce = 256;

// The result is dereferenced unchecked, so DefaultSeed has to be a text that ParseRandomState
// accepts.
RandomState DefaultSeedState() {
    return *ParseRandomState(ProgressBar::DefaultSeed);
}

}  // namespace

// ---- stored form ------------------------------------------------------------------------------

std::string ProgressBar::StateText(const ProgressBarState& state) {
    // The member names have to match those in ParseState, which refuses a state with missing or
    // unknown members.
    Json position = Json::object();
    position["x"] = state.CurrentPosition.x;
    position["y"] = state.CurrentPosition.y;
    Json json = Json::object();
    json["GeneratorState"] = state.GeneratorState;
    json["CurrentPosition"] = std::move(position);
    return json.dump();
}

// Collects every problem first and returns a state only if there was none, so a half-read state
// never gets out. `problem` may be null; otherwise it receives the first problem on failure and is
// left alone on success.
std::optional<ProgressBar::ProgressBarState> ProgressBar::ParseState(std::string_view text,
                                                                     std::string* problem) {
    std::vector<DataProblem> problems;
    JsonReader reader(ProgressBarStateKey, problems);
    std::optional<Json> json = reader.Parse(text);
    ProgressBarState state;
    if (json &&
        reader.ExpectObject(*json, "", "a progress bar state {\"GeneratorState\":…,\"CurrentPosition\":…}")) {
        if (const Json* generator =
                reader.Find(*json, "", "GeneratorState", JsonReader::Need::Required, "a random state")) {
            if (reader.ExpectObject(*generator, "/GeneratorState",
                                    "a random state {\"s0\":…,\"s1\":…,\"s2\":…,\"s3\":…}")) {
                reader.Member(*generator, "/GeneratorState", "s0", state.GeneratorState.s0);
                reader.Member(*generator, "/GeneratorState", "s1", state.GeneratorState.s1);
                reader.Member(*generator, "/GeneratorState", "s2", state.GeneratorState.s2);
                reader.Member(*generator, "/GeneratorState", "s3", state.GeneratorState.s3);
                reader.RejectUnknownMembers(*generator, "/GeneratorState", {"s0", "s1", "s2", "s3"});
                // Tested only while nothing else is wrong: members that failed to read keep their
                // defaults and would otherwise be reported a second time as an all-zero state.
                if (reader.ProblemCount() == 0 && state.GeneratorState == RandomState{})
                    reader.Problem("/GeneratorState",
                                   "an all-zero random state, which only ever draws zeros");
            }
        }
        // The ranges are checked only for a position that could be read.
        if (reader.Member(*json, "", "CurrentPosition", state.CurrentPosition)) {
            if (state.CurrentPosition.y < 0 || state.CurrentPosition.y > 2)
                reader.Problem("/CurrentPosition/y",
                               "expected a row 0, 1 or 2, got " + std::to_string(state.CurrentPosition.y));
            // The column starts at 0 and grows by one or two a level: a column the bar could not
            // have reached, or one whose growth would run past 32 bits, is no state of the bar.
            if (state.CurrentPosition.x < 0 || state.CurrentPosition.x > kMaxColumn)
                reader.Problem("/CurrentPosition/x", "expected a column from 0 to " +
                                                         std::to_string(kMaxColumn) + ", got " +
                                                         std::to_string(state.CurrentPosition.x));
        }
        reader.RejectUnknownMembers(*json, "", {"GeneratorState", "CurrentPosition"});
    }
    if (problems.empty()) return state;
    if (problem) {
        // Joins place and message, for example "/CurrentPosition/y: expected a row 0, 1 or 2, got
        // 3".
        const DataProblem& first = problems.front();
        *problem = first.pointer.empty() ? first.message : first.pointer + ": " + first.message;
    }
    return std::nullopt;
}

// ---- path -------------------------------------------------------------------------------------

ProgressBar::Point ProgressBar::PointGenerator::Next() {
    // Range leaves out its upper bound, so a horizontal step is 1 or 2 columns. Steps alternate:
    // from (0, 1) a horizontal draw of 2 leads to (2, 1), then a vertical draw of 0 to (2, 0). The
    // draws come from the global Random, so the caller has to put the bar's state in place first;
    // the state after the draw is kept with the point.
    if (_horizontal)
        _position.x += Random::Range(1, 3);
    else
        _position.y = OtherRow(_position.y, Random::Range(0, 2));
    _horizontal = !_horizontal;
    return {_position, Random::State()};
}

Vec3 ProgressBar::PointToCoord(int32_t index) const {
    // at() throws for an index outside the path; a negative one turns into a huge size_t and
    // throws too.
    return PointToCoord(_points.at(size_t(index)).Position);
}

Vec3 ProgressBar::PointToCoord(Int2 position) const {
    return {float(position.x) * ppu, float(position.y) * ppu, 0};
}

float ProgressBar::WorldPerUnit() const {
    // Converts lengths in mazeArea units to world units; without an area they count as equal.
    RectTransform* area = mazeArea.Get();
    return area ? area->GetTransform().LossyScale().x : 1.0f;
}

// ---- set-up -----------------------------------------------------------------------------------

void ProgressBar::Inject(const Services& services) {
    Construct(services.Get<Settings>(), services.Get<KeyValueStore>(), services.Get<LevelProvider>());
}

void ProgressBar::Construct(Settings& settings, KeyValueStore& store, const LevelProvider& levelProvider) {
    _settings = &settings;
    _store = &store;
    _levelProvider = &levelProvider;
    RectTransform* strip = mazeParent.Get();
    if (strip && settings.Feature() == Features::None) strip->GetGameObject().SetActive(false);
    _nodes.clear();

    if (!store.HasKey(MazeSeed)) store.SetString(MazeSeed, DefaultSeed);
    _state = LoadRandomState(store, MazeSeed, DefaultSeedState());

    if (ProgressBarSpecialIcon* badge = icon.Get()) badge->GetTransform().SetLocalScale({0, 0, 1});

    // The strip's moves are lengths in mazeArea units; on a scaled canvas they are shorter in
    // the world, and the marker must stay where the path puts it on every screen.
    float unit = WorldPerUnit();
    if (strip) strip->SetPosition(strip->Position() - Vec3{GameColumnWidth() * 0.25f, ppu * unit, 0});

    Point start{{0, 1}, DefaultSeedState()};
    bool restored = false;
    bool cameHorizontally = false;
    if (store.HasKey(ProgressBarStateKey)) {
        std::string problem;
        if (std::optional<ProgressBarState> stored =
                ParseState(store.GetString(ProgressBarStateKey), &problem)) {
            _barState = *stored;
            _state = _barState.GeneratorState;
            if (strip)
                strip->SetPosition(strip->Position() -
                                   Vec3{float(_barState.CurrentPosition.x) * ppu * unit, 0, 0});
            start = {_barState.CurrentPosition, _barState.GeneratorState};
            restored = true;
            if (std::optional<bool> vertical = LoadNextStep(store, _barState.CurrentPosition)) {
                // The stored state drew the marker's own step: draw it again, and the path goes
                // on from the marker's point exactly as it did before the restart.
                Random::WithState(_state, [] { Random::NextUInt(); });
                start.State = _state;
                cameHorizontally = *vertical;
            }
        } else {
            Log::Warning("stored value \"", ProgressBarStateKey, "\": ", problem,
                         "; starting a fresh progress bar");
        }
    }

    _points = {start};
    _pointGenerator.emplace(start.Position, !cameHorizontally);
    _targetNode = 0;
    _specialNodeIndex = 0;
    if (Image* marker = player.Get()) marker->GetTransform().SetLocalPosition(PointToCoord(_targetNode));
    if (restored) GenerateAdditionalNodes(start, _barState.GeneratorState, cameHorizontally);
}

std::optional<bool> ProgressBar::LoadNextStep(const KeyValueStore& store, Int2 position) const {
    if (!store.HasKey(NextStepKey)) return std::nullopt;
    std::vector<DataProblem> problems;
    JsonReader reader(std::string("stored value \"") + NextStepKey + "\"", problems);
    std::optional<Json> json = reader.Parse(store.GetString(NextStepKey));
    Int2 stored;
    bool vertical = false;
    if (json && reader.ExpectObject(*json, "", "the path's next step {\"CurrentPosition\":…,\"Vertical\":…}")) {
        reader.Member(*json, "", "CurrentPosition", stored);
        reader.Member(*json, "", "Vertical", vertical);
        reader.RejectUnknownMembers(*json, "", {"CurrentPosition", "Vertical"});
    }
    if (!problems.empty()) {
        Log::Warning(problems.front().ToString(), "; the path goes on as drawn from the stored state alone");
        return std::nullopt;
    }
    // Stored with another point: the state beside it was written without it (by hand, or by a
    // build that did not keep the step).
    if (stored != position) return std::nullopt;
    return vertical;
}

void ProgressBar::GenerateAdditionalNodes(const Point& point, RandomState trailState, bool cameHorizontally) {
    RandomState remembered = Random::State();
    Random::SetState(trailState);
    Point w = point;
    // One horizontal step of a fresh sequence started at the point; it is the marker's own step
    // when the marker came by a horizontal one, and only its state is kept otherwise.
    int32_t first = Random::Range(1, 3);
    w.State = Random::State();
    std::vector<Point> trail(kTrailLength);
    bool horizontal = cameHorizontally;
    for (int i = kTrailLength - 1; i >= 0; --i, horizontal = !horizontal) {
        if (!horizontal)
            w.Position.y = OtherRow(w.Position.y, Random::Range(0, 2));
        else
            w.Position.x -= i == kTrailLength - 1 ? first : Random::Range(1, 3);
        trail[size_t(i)] = w;
    }
    _points.insert(_points.begin(), trail.begin(), trail.end());
    // The trail only looks back: its draws are not the bar's sequence.
    Random::SetState(remembered);
    for (int j = 0; j < kTrailLength; ++j) {
        ProgressBarNode& node = SpawnNode();
        node.SetPosition(_points[size_t(j)].Position, _points[size_t(j) + 1].Position, ppu);
        node.Fill(0);
        _nodes.push_back(&node);
    }
    _targetNode = kTrailLength;
}

// ---- nodes ------------------------------------------------------------------------------------

ProgressBarNode& ProgressBar::SpawnNode() {
    RectTransform* area = mazeArea.Get();
    if (!prefab || !area)
        throw UITemplateError("ProgressBar: the template sets no node template or maze area");
    GameObject& object =
        Instantiate(*prefab, BuildContext(GetGameObject().GetScene()), &area->GetTransform());
    auto* node = object.GetComponent<ProgressBarNode>();
    // The new object is already in the scene, so it is removed before the throw and no stray stays
    // behind.
    if (!node) {
        Destroy(&object);
        throw UITemplateError("ProgressBar: the node template " + prefab->Name() + " has no ProgressBarNode");
    }
    // Below the marker and the badge, which were made with the bar.
    if (Image* marker = player.Get())
        if (marker->GetTransform().Parent() == &area->GetTransform())
            object.GetTransform().SetSiblingIndex(marker->GetTransform().SiblingIndex());
    return *node;
}

void ProgressBar::SetPosition(ProgressBarNode& node) {
    // Adds one point and so needs an earlier one to start from. The references below are taken
    // after the push, which may move the vector's storage.
    _points.push_back(_pointGenerator->Next());
    const Point& from = _points[_points.size() - 2];
    const Point& to = _points.back();
    node.SetPosition(from.Position, to.Position, ppu);
}

void ProgressBar::AppendNode(ProgressBarNode& node) {
    // The point is added before the node, which keeps _points one longer than _nodes.
    SetPosition(node);
    node.SetColor(_color);
    _nodes.push_back(&node);
}

void ProgressBar::SpawnNodes(int32_t count) {
    for (int32_t i = 0; i < count; ++i) AppendNode(SpawnNode());
}

void ProgressBar::SpawnNodes() {
    const float width = GameColumnX(1);
    for (int spawned = 0; spawned < kMaxSpawnedAtOnce; ++spawned) {
        if (!_nodes.empty() && _nodes.back()->GetRectTransform().Position().x >= width) return;
        AppendNode(SpawnNode());
    }
    Log::Warning("ProgressBar: the path does not reach the screen's right edge after ", kMaxSpawnedAtOnce,
                 " segments (a zero grid step or scale?)");
}

void ProgressBar::SpawnNodes(int32_t target, const Level& level) {
    SpawnNodes(target + 1);
    SpawnNodes();
    ProgressBarSpecialIcon* badge = icon.Get();
    if (badge) {
        badge->SetIcon(level, _settings->GameMode());
        badge->ResetColor();
    }
    _specialNodeIndex = std::max(0, target + _targetNode - 1);
    if (!badge) return;
    Transform& transform = badge->GetTransform();
    if (target != 0)
        transform.SetLocalPosition(PointToCoord(_specialNodeIndex + 1));
    else if (Image* marker = player.Get())
        transform.SetLocalPosition(marker->GetTransform().LocalPosition());
    TweenScale(transform, 1.0f, 0.5f).SetFrom(Vec3{0, 0, 1}).SetEase(Ease::OutBack);
    if (target == 0) badge->ChangeColor(_color, 0);
}

void ProgressBar::DestroyExceededNodes() {
    // Removing shifts the rest down by one, so stepping by two skips one node each time: a call
    // takes the first node off screen and every third of the run after it; later calls take
    // the others.
    for (size_t i = 0; i < _nodes.size(); i += 2) {
        ProgressBarNode* node = _nodes[i];
        // Nodes run from left to right, so the first one still on screen ends the search.
        if (node->GetRectTransform().Position().x > 0) return;
        Destroy(&node->GetGameObject());
        // Point i is where node i starts, so the two go together, and both indexes drop by one to
        // keep naming the same places.
        _points.erase(_points.begin() + std::ptrdiff_t(i));
        _nodes.erase(_nodes.begin() + std::ptrdiff_t(i));
        --_targetNode;
        --_specialNodeIndex;
    }
}

// ---- driving ----------------------------------------------------------------------------------

void ProgressBar::SetTarget(const Level& level, int32_t target) {
    _color = SpecialLevelColor(*_settings, _levelProvider->SpecialLevelsPlayed(), _color);
    if (Image* marker = player.Get()) marker->SetColor(_color);
    // The draws run on the bar's own state, so other users of Random do not change the path.
    Random::WithState(_state, [&] { SpawnNodes(target, level); });
    // Trail and older segments were made with an earlier colour, so all of them are painted again.
    for (ProgressBarNode* node : _nodes) node->SetColor(_color);
}

void ProgressBar::Next() {
    // A step still moving (Next called again within 0.2 s) lands first, so positions read below
    // are where the path says, and two scrolls never fight over the strip.
    _scroll.Kill(true);
    _markerMove.Kill(true);
    if (size_t(_targetNode) >= _nodes.size())
        Random::WithState(_state, [&] { SpawnNodes(_targetNode + 1 - int32_t(_nodes.size())); });
    ProgressBarNode* completed = _nodes[size_t(_targetNode)];
    ++_targetNode;
    SaveState();
    Vec3 targetPoint = PointToCoord(_targetNode);

    Image* marker = player.Get();
    RectTransform* strip = mazeParent.Get();
    if (marker && strip && marker->GetRectTransform().Position().x > GameColumnX(0.45f)) {
        Random::WithState(_state, [&] { SpawnNodes(); });
        DestroyExceededNodes();
        float dx = std::fabs(targetPoint.x - float(_points[size_t(_targetNode) - 1].Position.x) * ppu);
        Ref<ProgressBarNode> done(completed);
        _scroll = TweenPositionX(strip->GetTransform(), strip->Position().x - dx * WorldPerUnit(), 0.2f)
                      .OnComplete([this, done, targetPoint] { Move(done.Get(), targetPoint); });
        return;
    }
    Move(completed, targetPoint);
}

void ProgressBar::Move(ProgressBarNode* completed, Vec3 targetPoint) {
    if (completed) completed->Fill(0.2f);
    // True once the marker's target is the special point or lies past it.
    if (_specialNodeIndex < _targetNode)
        if (ProgressBarSpecialIcon* badge = icon.Get()) badge->ChangeColor(_color, 0.1f);
    if (Image* marker = player.Get())
        _markerMove = TweenLocalPosition(marker->GetTransform(), targetPoint, 0.2f);
}

void ProgressBar::SaveState() {
    const Point& from = _points[size_t(_targetNode) - 1];
    const Point& to = _points[size_t(_targetNode)];
    _barState.CurrentPosition = to.Position;
    _barState.GeneratorState = from.State;
    // A horizontal step keeps the row, so the path goes on with a vertical one.
    Json next = Json::object();
    next["CurrentPosition"] = Int2ToJson(to.Position);
    next["Vertical"] = from.Position.y == to.Position.y;
    KeyValueStore::Transaction both(*_store);  // a restart finds the pair or neither
    _store->SetString(ProgressBarStateKey, StateText(_barState));
    _store->SetString(NextStepKey, next.dump());
    both.Commit();
}

void ProgressBar::Hide() {
    // Raised before the object is destroyed, so listeners still find the bar.
    Closed.Raise();
    Destroy(&GetGameObject());
}

}  // namespace cascade
