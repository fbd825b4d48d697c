#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/async/task.h"
#include "engine/publisher/velto_game_config.h"

namespace cascade {

/// Where the configuration the game plays with came from.
enum class RemoteConfigSource {
    Fetched,  ///< downloaded from an http(s) address just now
    File,     ///< read from a local file
    Cached,   ///< the last good download, because the address or file failed
    None,     ///< nothing: the game plays with its own assets
};

/// "fetched", "file", "cached" or "none".
const char* RemoteConfigSourceName(RemoteConfigSource source);

struct RemoteConfigRequest {
    /// An http or https address, or a file path; empty when none is configured.
    std::string address;
    /// Where the last good download is kept; empty: nothing is cached.
    std::filesystem::path cacheFile;
    float connectTimeout = 1.5f;  ///< seconds without a connection before giving up
    float timeout = 3;            ///< seconds for the whole download
};

struct RemoteConfigResult {
    RemoteConfigSource source = RemoteConfigSource::None;
    VeltoGameConfig config;  ///< all zero or empty with RemoteConfigSource::None
    /// Why the address was not used, and what was taken instead; empty when all went well.
    std::string warning;
};

/// Whether the text names a web address (a scheme and "://"); only http and https are fetched.
bool IsUrl(std::string_view address);

/// Gets the remote configuration the way the game starts: a file is read at once; an address is
/// downloaded in the background (the flow resumes in a frame's update phase) and, when its text
/// reads as a configuration, cached atomically. A failed or unusable download or file falls back
/// to the cached copy, then to nothing, with one warning (logged, and in the result) naming the
/// address and the reason. A failed cache write is a warning too. Never throws but for a
/// cancelled token.
Task<RemoteConfigResult> LoadRemoteConfig(RemoteConfigRequest request, CancellationToken ct = {});

}  // namespace cascade
