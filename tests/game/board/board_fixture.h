#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/app/manual_frames.h"
#include "engine/async/task.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/haptics/haptics.h"
#include "engine/scene/game_object.h"
#include "engine/scene/scene.h"
#include "engine/scene/services.h"
#include "game/board/block.h"
#include "game/board/entities_manager.h"
#include "game/board/entity_templates.h"
#include "game/effects/effect_manager.h"
#include "game/effects/effects.h"
#include "support/test_input.h"

namespace cascade::test {

/// Haptics that note the step each pulse was asked for in.
class StepHaptics final : public IHaptics {
public:
    const EntitiesManager::SwipeHandler* handler = nullptr;
    std::vector<std::string> pulses;  // "step:power"

    bool Enabled() const override { return true; }
    void SetEnabled(bool) override {}
    void Feedback(int power) override {
        // Pulses come before the step's wait.
        pulses.push_back(std::to_string(handler->StepWaits() + 1) + ":" + std::to_string(power));
    }
};

/// The rule of ordinary levels, for tests: the level ends when one block or none is left.
class LastBlockHandler final : public EntitiesManager::SwipeHandler {
public:
    using SwipeHandler::SwipeHandler;
    int judged = 0;
    bool throwOnJudge = false;

protected:
    Task<> OnMovementCompleted() override {
        ++judged;
        if (throwOnJudge) throw std::runtime_error("the judge failed");
        if (Blocks().size() <= 1)
            EntitiesManager().EndLevel(Blocks().empty() ? Color::Black() : Blocks().front()->BlockColor());
        return {};
    }
};

/// A scene on a manual clock with the real entity templates, an entities manager and a handler.
/// Boards are written as rows read along the swipe: "." empty, a number a block, "F2" a frozen
/// block of 2, "W" wall, "V" moving wall, "K" key, "L" lock, "M" magnet, "G3" a gate of +3.
class BoardFixture : public ::testing::Test {
protected:
    BoardFixture() {
        ManualFrames::ResetAll();
        Random::SetState(Random::StateFromSeed(11));
        config.timePerCell = 0;
        config.maxMoveTime = 1;
        config.trailTime = 0.25f;
        config.hideDuration = 0.3f;
        config.showDuration = 0.5f;
        haptics.handler = &handler;
        colors.materials = {Color::FromRgb(0x8BD3E6), Color::FromRgb(0x9BE3B0), Color::FromRgb(0xFFE08A),
                            Color::FromRgb(0xFFB07C)};
    }
    ~BoardFixture() override {
        ManualFrames::ResetAll();
        UnobservedErrors::SetHandler({});
    }

    /// One frame of the loop's timed phases, with the scene's starts and updates before them.
    void Frame(double seconds = 1.0 / 60.0) {
        scene.RunStarts();
        scene.Update();
        ManualFrames::Step(seconds);
        scene.DestroyPending();
    }
    /// Frames until the handler takes swipes again (at most `limit`).
    void Settle(int limit = 200) {
        for (int i = 0; i < limit && handler.IsSwiping(); ++i) Frame();
    }

    Block& MakeBlock(int value, Int2 cell, bool frozen = false) {
        Block& block = InstantiateEntity(*templates.block, BuildContext(scene));
        block.SetMaterials(colors);
        block.SetEffectManager(&effectManager);
        block.ChangeGameMode(GameMode::Default);
        block.SetValue(value);
        if (frozen) block.Freeze();
        Place(block, cell);
        level.Blocks->push_back(&block);
        return block;
    }
    template <typename T>
    T& Make(const EntityTemplate<T>& source, Int2 cell) {
        T& entity = InstantiateEntity(source, BuildContext(scene));
        Place(entity, cell);
        return entity;
    }
    void Place(Entity& entity, Int2 cell) {
        entity.SetPositionInGrid(cell);
        if (level.Grid->Contains(cell)) entity.GetTransform().SetPosition((*level.Grid)[cell].Position);
        level.Entities->push_back(&entity);
    }
    void MakeGrid(Int2 size) {
        *level.Grid = CellGrid(size.x, size.y);
        for (int x = 0; x < size.x; ++x)
            for (int y = 0; y < size.y; ++y)
                (*level.Grid)(x, y).Position = {(1.0f - float(size.x)) / 2 + float(x), 0,
                                                (1.0f - float(size.y)) / 2 + float(y)};
    }

    /// The cell of the i-th token of a row laid along `direction`.
    static Int2 CellAlong(int i, int n, Int2 direction) {
        if (direction == Int2::Right()) return {i, 0};
        if (direction == Int2::Left()) return {n - 1 - i, 0};
        if (direction == Int2::Up()) return {0, i};
        return {0, n - 1 - i};
    }
    static std::vector<std::string> Tokens(const std::string& row) {
        std::istringstream in(row);
        std::vector<std::string> out;
        for (std::string t; in >> t;) out.push_back(t);
        return out;
    }

    /// Builds a one-cell-wide board from a row and starts it.
    void StartRow(const std::string& row, Int2 direction) {
        std::vector<std::string> tokens = Tokens(row);
        int n = int(tokens.size());
        MakeGrid(direction.x != 0 ? Int2{n, 1} : Int2{1, n});
        for (int i = 0; i < n; ++i) {
            const std::string& t = tokens[size_t(i)];
            Int2 cell = CellAlong(i, n, direction);
            if (t == ".") continue;
            if (t == "W")
                Make(*templates.wall, cell);
            else if (t == "V")
                Make(*templates.movingWall, cell);
            else if (t == "K")
                Make(*templates.key, cell);
            else if (t == "L")
                Make(*templates.lock, cell).Construct(effectManager);
            else if (t == "M")
                Make(*templates.magnet, cell);
            else if (t[0] == 'G')
                Make(*templates.mathGate, cell).SetValue(std::stoi(t.substr(1)));
            else if (t[0] == 'F')
                MakeBlock(std::stoi(t.substr(1)), cell, true);
            else
                MakeBlock(std::stoi(t), cell);
        }
        manager.StartLevel(level, handler);
        Frame();  // first frames: rest poses recorded
    }

    static std::string Describe(Entity* e) {
        if (auto* b = dynamic_cast<Block*>(e)) return (b->IsFrozen() ? "F" : "") + std::to_string(b->Value());
        if (dynamic_cast<Wall*>(e)) return "W";
        if (dynamic_cast<MovingWall*>(e)) return "V";
        if (dynamic_cast<Key*>(e)) return "K";
        if (dynamic_cast<Lock*>(e)) return "L";
        if (dynamic_cast<Magnet*>(e)) return "M";
        if (auto* g = dynamic_cast<MathGate*>(e)) return "G" + std::to_string(g->Value());
        return "?";
    }
    /// The board as a row along `direction`; entities sharing a cell are joined with "+".
    std::string Row(Int2 direction) const {
        int n = direction.x != 0 ? level.Grid->Width() : level.Grid->Height();
        std::string out;
        for (int i = 0; i < n; ++i) {
            Int2 cell = CellAlong(i, n, direction);
            std::string here;
            for (Entity* e : *level.Entities)
                if (e->PositionInGrid() == cell) here += (here.empty() ? "" : "+") + Describe(e);
            out += (i ? " " : "") + (here.empty() ? std::string(".") : here);
        }
        return out;
    }
    std::string Pulses() const {
        std::string out;
        for (const std::string& p : haptics.pulses) out += (out.empty() ? "" : " ") + p;
        return out;
    }
    void Swipe(Int2 direction) { input.Swiped.Raise(direction); }

    Scene scene;
    BoardTemplates templates = MakeBoardTemplates();
    Effects& effects = scene.CreateObject("Effects").AddComponent<Effects>();
    EffectManager effectManager{effects};
    testing_support::TestInput input;
    StepHaptics haptics;
    EntitiesConfig config;
    Settings settings;
    EntitiesManager manager{input, haptics, config, settings};
    LastBlockHandler handler{manager, config};
    BuiltLevel level;
    BlockColors colors;
};

}  // namespace cascade::test
