#pragma once

#include <optional>

#include "engine/core/int2.h"

namespace cascade {

// Swipes written as letters, as solutions, replays and the designer's tool print them.

/// The grid vector of a swipe letter U, R, D or L; nullopt for anything else.
std::optional<Int2> SwipeFromLetter(char letter);
/// The letter of a grid vector.
char LetterOfSwipe(Int2 direction);

}  // namespace cascade
