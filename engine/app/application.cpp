/*
 * Keeps the process-wide facts about the running application and carries a quit from request to
 * notification. Identifier, platform and quit flags sit in one lazily built state, while a quit
 * from a signal goes through a separate atomic. Asking to quit only sets a flag for a caller to
 * poll; NotifyQuitting is the separate step that raises the event.
 */
#include "engine/app/application.h"

#include <atomic>
#include <cctype>

#ifndef CASCADE_APP_IDENTIFIER
#define CASCADE_APP_IDENTIFIER "com.cascade.game"
#endif
#ifndef CASCADE_VERSION
#error "CASCADE_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace cascade {
namespace {
constexpr RuntimePlatform kBuildPlatform =
#ifdef __EMSCRIPTEN__
    RuntimePlatform::WebPlayer;
#else
    RuntimePlatform::LinuxPlayer;
#endif

struct State {
    std::string identifier = CASCADE_APP_IDENTIFIER;
    RuntimePlatform platform = kBuildPlatform;
    bool quitRequested = false;
    bool quit = false;
};
// Built on first call, so static initialisers in other files can use it whatever order they run
// in.
State& G() {
    static State state;
    return state;
}
// Set from a signal's handler and read by the loop, which may be resting on another thread's
// behalf (a backend's wait): a lock-free atomic is safe in both.
std::atomic<int> g_quitSignal = 0;
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace

const char* PlatformName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::LinuxPlayer:
            return "Linux";
        case RuntimePlatform::Headless:
            return "headless";
        case RuntimePlatform::WebPlayer:
            return "browser";
        case RuntimePlatform::IPhonePlayer:
            return "iPhone";
    }
    return "unknown";
}

const std::string& Application::Identifier() {
    return G().identifier;
}

bool Application::IsValidIdentifier(std::string_view id) {
    int words = 0;
    size_t start = 0;
    // `<=` gives a trailing dot one more pass: for "a." start reaches 2, the size, and the empty
    // word there is rejected. An empty id fails the same way.
    while (start <= id.size()) {
        size_t end = id.find('.', start);
        if (end == std::string_view::npos) end = id.size();
        std::string_view word = id.substr(start, end - start);
        // The cast matters: isalpha is undefined for a negative char, which non-ASCII bytes can
        // be.
        if (word.empty() || !std::isalpha(static_cast<unsigned char>(word[0]))) return false;
        for (char c : word)
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
        ++words;
        start = end + 1;
    }
    return words >= 2;
}

bool Application::SetIdentifier(std::string_view id) {
    if (!IsValidIdentifier(id)) return false;
    G().identifier = std::string(id);
    return true;
}

RuntimePlatform Application::Platform() {
    return G().platform;
}
void Application::SetPlatform(RuntimePlatform platform) {
    G().platform = platform;
}

const std::string& Application::Version() {
    static const std::string version = CASCADE_VERSION;
    return version;
}

void Application::Quit() {
    G().quitRequested = true;
}
void Application::QuitFromSignal() {
    // Leaves G() alone, since the first call of a function-local static may take a lock, which a
    // handler must not do.
    g_quitSignal = 1;
}
bool Application::QuitRequested() {
    return G().quitRequested || g_quitSignal;
}
bool Application::HasQuit() {
    return G().quit;
}

void Application::NotifyQuitting() {
    if (G().quit) return;
    G().quit = true;  // first, so a handler that asks again does not raise it twice
    Quitting.Raise();
}

void Application::Reset() {
    // Also restores the default identifier and build platform, not just the quit flags.
    G() = State{};
    g_quitSignal = 0;
    Quitting.Clear();
}

}  // namespace cascade
