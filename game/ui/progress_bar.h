#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/int2.h"
#include "engine/core/random.h"
#include "engine/core/vector.h"
#include "engine/scene/component.h"
#include "engine/scene/ref.h"
#include "engine/tween/tween.h"
#include "game/ui/ui_panels.h"

namespace cascade {

class Image;
class KeyValueStore;
class LevelProvider;
class ProgressBarNode;
class ProgressBarSpecialIcon;
class RectTransform;
class Settings;
class Template;

/// The way to the next special level: a path of straight segments through a strip three rows
/// high, drawn from the bar's own seeded random state. A marker stands on the current level's
/// point and the special level's badge on the point the marker reaches when that level begins.
/// After every step the marker's grid position and a random state are stored, so that after a
/// restart the path goes on from the same place, behind a trail of 16 filled segments.
class ProgressBar final : public Component, public IProgressBar {
public:
    /// A grid point of the path and the generator state right after it was drawn.
    struct Point {
        Int2 Position;
        RandomState State;
    };
    /// What is stored under ProgressBarStateKey.
    struct ProgressBarState {
        RandomState GeneratorState;
        Int2 CurrentPosition;
    };

    static constexpr const char* MazeSeed = "MazeSeed";
    static constexpr const char* ProgressBarStateKey = "ProgressBar_State";
    static constexpr const char* DefaultSeed =
        "{\"s0\":-84652898,\"s1\":1108502381,\"s2\":626203079,\"s3\":1209481446}";
    /// Which way the path goes on from the stored point, stored beside ProgressBarStateKey:
    /// {"CurrentPosition":{"x":…,"y":…},"Vertical":true|false}. The stored generator state is the
    /// one before the marker's point, so without it a restart cannot draw the path as it was.
    static constexpr const char* NextStepKey = "ProgressBar_NextStep";
    /// Segments drawn behind the marker when a stored position is restored.
    static constexpr int kTrailLength = 16;

    // Set by the template's builder.
    Ref<RectTransform> mazeParent;  ///< the strip that scrolls
    Ref<RectTransform> mazeArea;    ///< the nodes' parent; its local space is the grid's
    std::shared_ptr<const Template> prefab;
    Ref<Image> player;  ///< the marker
    Ref<ProgressBarSpecialIcon> icon;
    float ppu = 100;  ///< one grid step in mazeArea units

    /// Sets up the strip from the stored seed and state (a first run, or a restored position).
    void Construct(Settings& settings, KeyValueStore& store, const LevelProvider& levelProvider);

    void SetTarget(const Level& level, int32_t target) override;
    void Next() override;
    void Hide() override;

    /// The stored form: {"GeneratorState":{"s0":…,"s1":…,"s2":…,"s3":…},"CurrentPosition":{"x":…,"y":…}}.
    static std::string StateText(const ProgressBarState& state);
    /// Reads the stored form strictly; nothing (and `problem` says why) for anything else, an
    /// all-zero state or a row outside 0 … 2 included.
    static std::optional<ProgressBarState> ParseState(std::string_view text, std::string* problem = nullptr);

    // What the bar stands on, for tools and tests.
    const std::vector<Point>& Points() const { return _points; }
    const std::vector<ProgressBarNode*>& Nodes() const { return _nodes; }
    int32_t TargetNode() const { return _targetNode; }
    int32_t SpecialNodeIndex() const { return _specialNodeIndex; }
    const RandomState& GeneratorState() const { return _state; }
    Color BarColor() const { return _color; }
    /// The local position of a grid point in mazeArea.
    Vec3 PointToCoord(int32_t index) const;
    Vec3 PointToCoord(const Point& point) const { return PointToCoord(point.Position); }
    Vec3 PointToCoord(Int2 position) const;

protected:
    void Inject(const Services& services) override;

private:
    /// The endless path: a horizontal step of one or two columns, then a step to one of the two
    /// other rows, and so on. Draws from whatever state is installed when a point is taken.
    class PointGenerator {
    public:
        explicit PointGenerator(Int2 start, bool horizontal = true) : _position(start), _horizontal(horizontal) {}
        Point Next();

    private:
        Int2 _position;
        bool _horizontal;
    };

    /// The trail behind a restored marker, drawn from the stored state. When the marker came by a
    /// horizontal step, the trail ends with that very step and a vertical one before it.
    void GenerateAdditionalNodes(const Point& point, RandomState trailState, bool cameHorizontally);
    /// The way the path goes on from the stored point: true for a vertical step; nothing when
    /// the key is absent, does not read, or was stored with another point.
    std::optional<bool> LoadNextStep(const KeyValueStore& store, Int2 position) const;
    ProgressBarNode& SpawnNode();
    void SetPosition(ProgressBarNode& node);
    void SpawnNodes(int32_t count);
    void SpawnNodes();
    void SpawnNodes(int32_t target, const Level& level);
    void DestroyExceededNodes();
    void SaveState();
    void Move(ProgressBarNode* completed, Vec3 targetPoint);
    /// mazeArea's world length of one of its units: the canvas scale, under a screen canvas.
    float WorldPerUnit() const;
    void AppendNode(ProgressBarNode& node);

    Settings* _settings = nullptr;
    KeyValueStore* _store = nullptr;
    const LevelProvider* _levelProvider = nullptr;
    std::vector<ProgressBarNode*> _nodes;
    ProgressBarState _barState;
    RandomState _state;
    std::vector<Point> _points;
    std::optional<PointGenerator> _pointGenerator;
    int32_t _targetNode = 0;
    int32_t _specialNodeIndex = 0;
    Color _color = Color::White();
    Tween _scroll;
    Tween _markerMove;
};

}  // namespace cascade
