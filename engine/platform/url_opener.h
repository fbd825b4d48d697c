#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cascade {

/// Opens an address (a web page, a store page) outside the game.
class IUrlOpener {
public:
    virtual ~IUrlOpener() = default;
    /// True when the address was handed to the system.
    virtual bool OpenUrl(std::string_view url) = 0;
};

/// Only addresses of these kinds are opened: http(s) pages, mail, and the app stores. Anything
/// else (a local file, a command) is refused.
bool IsOpenableUrl(std::string_view url);

/// The system browser, through SDL_OpenURL.
class SdlUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(std::string_view url) override;
};

/// Remembers the addresses instead of opening them (tests, headless runs).
class RecordingUrlOpener final : public IUrlOpener {
public:
    bool OpenUrl(std::string_view url) override;
    const std::vector<std::string>& Opened() const { return _opened; }

private:
    std::vector<std::string> _opened;
};

}  // namespace cascade
