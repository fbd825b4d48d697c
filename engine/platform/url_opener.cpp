/*
 * Filters addresses by length, characters and scheme before one goes to SDL or is recorded, with
 * both openers running the same check first.
 */
#include "engine/platform/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace cascade {

bool IsOpenableUrl(std::string_view url) {
    static constexpr std::string_view kSchemes[] = {"https://", "http://", "mailto:", "market://", "itms-apps://"};
    if (url.size() > 4096) return false;
    for (char c : url)
        if (std::iscntrl(static_cast<unsigned char>(c)) || c == ' ') return false;
    for (std::string_view scheme : kSchemes) {
        if (url.size() <= scheme.size()) continue;
        // Only the address is lowercased, so the entries of kSchemes must be lower case
        // themselves.
        bool match = std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
            return a == std::tolower(static_cast<unsigned char>(b));
        });
        if (match) return true;
    }
    return false;
}

bool SdlUrlOpener::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        Log::Warning("Refused to open the address \"", url, "\": only web, mail and store addresses are opened");
        return false;
    }
    // A string_view need not end in a null, which SDL_OpenURL needs.
    std::string text(url);
    if (SDL_OpenURL(text.c_str()) != 0) {
        Log::Warning("Cannot open ", text, ": ", SDL_GetError());
        return false;
    }
    Log::Info("Opened ", text);
    return true;
}

bool RecordingUrlOpener::OpenUrl(std::string_view url) {
    if (!IsOpenableUrl(url)) return false;
    _opened.emplace_back(url);
    return true;
}

}  // namespace cascade
