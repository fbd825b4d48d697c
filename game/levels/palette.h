#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"

namespace cascade {

/// The board's colours: the platform (and walls) and the floor.
struct EnvironmentColors {
    std::string name;
    Color platformColor;
    Color floorColor;

    Color PlatformColor() const { return platformColor; }
    Color FloorColor() const { return floorColor; }
};

/// The block colours: a block of value v wears materials[(v − 1) mod count].
struct BlockColors {
    std::string name;
    std::vector<Color> materials;

    const std::vector<Color>& Materials() const { return materials; }
};

/// A named pair of colour sets. The sets are shared assets: several palettes may use one set.
struct Palette {
    std::string name;  ///< the palette's identity in the key-value store
    std::shared_ptr<EnvironmentColors> environment;
    std::shared_ptr<BlockColors> block;

    /// A palette of the same name with copies of both colour sets (each named like its original),
    /// so changing the copy's sets never touches the assets.
    std::shared_ptr<Palette> Clone() const;
};

}  // namespace cascade
