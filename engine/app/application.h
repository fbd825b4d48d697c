#pragma once

#include <string>
#include <string_view>

#include "engine/core/event.h"

namespace cascade {

/// Where the game runs.
enum class RuntimePlatform {
    LinuxPlayer,   // a desktop window on Linux
    Headless,      // no window: tests, tools, --headless
    WebPlayer,     // the browser build
    IPhonePlayer,  // no build runs there; screenshot entries may name it as their target
};
const char* PlatformName(RuntimePlatform platform);

/// Facts about the running application and its way out. One per process, like Time.
class Application {
public:
    /// The store identifier, "com.cascade.game" unless the build or the command line says otherwise.
    static const std::string& Identifier();
    /// False (and nothing changes) unless `id` is dot-separated words of letters, digits and
    /// underscores, each starting with a letter, at least two of them.
    static bool SetIdentifier(std::string_view id);
    static bool IsValidIdentifier(std::string_view id);

    /// The platform the build targets until the app says otherwise (a headless run).
    static RuntimePlatform Platform();
    static void SetPlatform(RuntimePlatform platform);
    /// The game never runs inside an editor here; debug tools ask.
    static bool IsEditor() { return false; }
    /// The build's version, from the project.
    static const std::string& Version();

    /// Asks the frame loop to stop after the current frame.
    static void Quit();
    /// Quit() for a signal's handler, the one call that is safe there.
    static void QuitFromSignal();
    static bool QuitRequested();
    /// Raised once, by the frame loop, before the application shuts down (the game saves here).
    static inline Event<> Quitting;
    /// Raises Quitting unless it was raised already.
    static void NotifyQuitting();
    static bool HasQuit();

    /// Back to the start-up values, handlers of Quitting removed (tests).
    static void Reset();
};

}  // namespace cascade
