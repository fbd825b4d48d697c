#pragma once

namespace cascade {

/// Hands the free pages of the heap back to the system, so that resident memory is what is in
/// use rather than the allocator's high-water mark. It walks the heap (about a millisecond for
/// the game's): call it at a quiet moment, such as between two levels. Nothing where the C
/// library offers no way.
void ReturnFreedMemory();

}  // namespace cascade
