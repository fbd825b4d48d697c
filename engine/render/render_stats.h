#pragma once

namespace cascade {

/// What the last frame cost.
struct RenderStats {
    int items = 0;        ///< meshes, labels and other pieces drawn
    int culledItems = 0;  ///< pieces wholly outside the view
    int triangles = 0;    ///< triangles handed to the device
    int rectangles = 0;   ///< upright textured quads copied as rectangles
    int backFaces = 0;    ///< triangles dropped as facing away
    int drawCalls = 0;
    bool baseLayerReused = false;  ///< the background and floor came from last frame's copy
};

}  // namespace cascade
