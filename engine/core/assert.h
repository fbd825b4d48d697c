#pragma once

// Programmer errors (misuse of an engine API, a broken invariant) stop debug and sanitizer builds
// at the fault with a message naming it; release builds skip the check and carry on with the
// caller's documented fallback. Outside input is never checked this way: it gets an error.

#ifdef NDEBUG
#define CASCADE_ASSERT(condition, message) ((void)0)
#else
#define CASCADE_ASSERT(condition, message) \
    ((condition) ? (void)0 : ::cascade::detail::AssertFailed(#condition, message, __FILE__, __LINE__))
#endif

namespace cascade::detail {

/// Prints "file:line: assertion failed: message (condition)" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file, int line);

}  // namespace cascade::detail
