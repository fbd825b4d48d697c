#pragma once

#include "engine/core/vector.h"

namespace cascade {

/// One cell of a built board: the world position of its centre.
struct Cell {
    Vec3 Position;
};

}  // namespace cascade
