/*
 * Converts between swipe letters and grid unit vectors through two matching case lists, so a
 * direction added to one must be added to the other.
 */
#include "game/input/swipe_letters.h"

namespace cascade {

std::optional<Int2> SwipeFromLetter(char letter) {
    switch (letter) {
        case 'U':
            return Int2::Up();
        case 'R':
            return Int2::Right();
        case 'D':
            return Int2::Down();
        case 'L':
            return Int2::Left();
        default:
            return std::nullopt;
    }
}

char LetterOfSwipe(Int2 direction) {
    if (direction == Int2::Up()) return 'U';
    if (direction == Int2::Right()) return 'R';
    if (direction == Int2::Down()) return 'D';
    // Left is the fallback, reached without a comparison.
    return 'L';
}

}  // namespace cascade
