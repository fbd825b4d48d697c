#pragma once

#include <cstdint>

namespace cascade {

/// 32-bit pixels to fill, with the rectangle drawing may touch (x, y, w, h from the top left).
struct FlatTarget {
    uint32_t* pixels = nullptr;
    int pitch = 0;  // bytes from one row to the next
    int width = 0, height = 0;
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

/// Fills a triangle of one colour whose corners are whole pixels (rows from the top), covering
/// exactly the pixels SDL's software renderer covers: the pixels whose centres lie inside, edges
/// shared by two triangles going to one of them (top-left rule). Each row is filled as one span
/// rather than testing every pixel of the bounding box, and without a draw command per triangle,
/// which is where that renderer spends its time on meshes of many small triangles.
void FillFlatTriangle(const FlatTarget& target, const int x[3], const int y[3], uint32_t pixel);

}  // namespace cascade
