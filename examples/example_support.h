#pragma once

// What the drawn examples share: their flags, an offscreen device of a phone's size, and writing
// the frame on it as a PNG.

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/sdl_render_device.h"

namespace cascade::example {

constexpr int kWidth = 540, kHeight = 1170;

/// `--screenshot FILE.png` (empty when not given); nullopt after `--help`, which prints `usage`.
/// `--headless` is accepted and changes nothing: every example draws offscreen.
inline std::optional<std::string> ScreenshotFlag(int argc, char** argv, const char* usage) {
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (std::strcmp(argv[i], "--help") == 0) {
            std::printf("%s\n", usage);
            return std::nullopt;
        }
    }
    return screenshot;
}

/// The offscreen device, or nullptr after saying why.
inline std::unique_ptr<SdlRenderDevice> CreateDevice(const char* name) {
    std::string error;
    auto device = SdlRenderDevice::CreateOffscreen(kWidth, kHeight, &error);
    if (!device) std::fprintf(stderr, "%s: cannot draw offscreen: %s\n", name, error.c_str());
    return device;
}

/// Writes what the device shows; false after saying why.
inline bool SaveScreenshot(SdlRenderDevice& device, const std::string& path, const char* name) {
    std::string error;
    if (!device.ReadPixels().SavePng(path, &error)) {
        std::fprintf(stderr, "%s: %s\n", name, error.c_str());
        return false;
    }
    std::printf("screenshot written to %s\n", path.c_str());
    return true;
}

}  // namespace cascade::example
