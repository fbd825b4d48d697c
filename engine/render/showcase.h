#pragma once

#include <string>

#include "engine/core/color.h"
#include "engine/core/int2.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/scene/component.h"

namespace cascade {

class Camera;
class GameObject;
class SkinnedMeshRenderer;
class TextMesh;
class Transform;

/// The renderer's reference scene, built from the engine alone: a platform with a tiled floor
/// and rounded, numbered blocks that bend on two bones. The engine demo, the render benchmarks
/// and the render tests draw it; the game builds its own boards.
namespace showcase {

/// Colours of the default look.
Color BlockColor(int value);  ///< the palette colour of a value (1, 2, ... wrapping)
inline constexpr Color kPlatformColor = Color::FromRgb(0x3B4A6B);
inline constexpr Color kFloorColor = Color::FromRgb(0x2E3A55);

/// Block proportions: a little taller than wide, in cells.
inline constexpr float kBlockWidth = 0.86f;
inline constexpr float kBlockHeight = 0.96f;

/// The world position of a cell of a board of `size` centred on the origin.
Vec3 CellPosition(Int2 size, Int2 cell);

/// Frames a camera on a board the way the game does: pitched 80° down, far enough back that the
/// board's larger side fits the view.
void FrameCamera(Camera& camera, Int2 boardSize);
/// A main camera object framed on the board.
Camera& CreateCamera(Int2 boardSize);
/// The platform: a thick rounded slab a little larger than the board, with a floor tiled one
/// tile per cell on top (the floor is the child named "Floor").
GameObject& CreatePlatform(Int2 boardSize);

/// A numbered block: a skinned rounded box bound to a root bone and a bend bone half way up, a
/// label on its top face that follows the bend, and a contact shadow.
class Block : public Component {
public:
    int Value() const { return _value; }
    /// Sets the number and the palette colour.
    void SetValue(int value);
    /// Bends the upper body: degrees about the world x axis (leaning forward or back) and z (left
    /// or right).
    void SetBend(float aboutX, float aboutZ);
    Transform& BendBone() const { return *_bend; }
    SkinnedMeshRenderer& Renderer() const { return *_renderer; }
    TextMesh& Label() const { return *_label; }

private:
    friend Block& CreateBlock(int value, Transform* parent);
    int _value = 0;
    Transform* _bend = nullptr;
    SkinnedMeshRenderer* _renderer = nullptr;
    TextMesh* _label = nullptr;
};

/// A block of a value standing at its parent's origin (move it to a cell afterwards).
Block& CreateBlock(int value, Transform* parent = nullptr);
/// The mesh every block shares (with its bone weights).
MeshPtr BlockMesh();
/// The same block with fewer steps round its edges, drawn while blocks are small on screen.
MeshPtr CoarseBlockMesh();
/// The shared material of a value.
MaterialPtr BlockMaterial(int value);

}  // namespace showcase
}  // namespace cascade
