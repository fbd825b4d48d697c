/*
 * Obtains the game's remote configuration from a file or a web address and falls back to a cached
 * copy when that fails. LoadRemoteConfig decides by the form of the address, and text from every
 * source goes through the same Read check before it is used. Each failure ends in FallBack, which
 * builds and logs one warning. Only a download that passed the check is written to the cache.
 */
#include "engine/publisher/remote_config_loader.h"

#include <cctype>

#include "engine/core/log.h"
#include "engine/platform/file_read.h"
#include "engine/platform/file_write.h"
#include "engine/platform/web_request.h"

namespace cascade {

namespace {

// Larger than any configuration needs; a bigger file is a mistake, not a configuration.
constexpr std::uintmax_t kMaxFileBytes = WebRequest::kMaxAnswerBytes;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool IsHttp(std::string_view address) {
    return StartsWithNoCase(address, "http://") || StartsWithNoCase(address, "https://");
}

// Reads a whole file; false with the reason.
bool ReadFile(const std::filesystem::path& path, std::string& text, std::string& error) {
    std::optional<std::string> read = ReadRegularFile(path, kMaxFileBytes, error);
    if (!read) return false;
    text = std::move(*read);
    return true;
}

// The configuration a text holds, or the first thing wrong with it.
std::optional<VeltoGameConfig> Read(std::string_view text, std::string& error) {
    std::vector<VeltoGameConfig::Problem> problems;
    std::optional<VeltoGameConfig> config = VeltoGameConfig::FromText(text, problems);
    if (!config) error = problems.empty() ? "not a remote game configuration" : problems.front().ToString();
    return config;
}

// Takes the cached copy when the address failed for `reason`, and says so once.
RemoteConfigResult FallBack(const RemoteConfigRequest& request, const std::string& reason) {
    // The result starts with source None and an empty configuration, and only the branch with a
    // readable cached copy changes that. The conditions run in order and do the work themselves:
    // ReadFile fills `text` for Read, and whichever fails leaves its reason in `error` for the
    // message.
    RemoteConfigResult result;
    std::string what = "Remote configuration " + request.address + ": " + reason;
    std::string text, error;
    std::error_code code;
    if (request.cacheFile.empty()) {
        result.warning = what + "; playing without a remote configuration";
    } else if (!std::filesystem::exists(request.cacheFile, code)) {
        result.warning = what + "; no cached copy, playing without a remote configuration";
    } else if (!ReadFile(request.cacheFile, text, error)) {
        result.warning = what + "; the cached copy " + request.cacheFile.string() + " " + error +
                         ", playing without a remote configuration";
    } else if (std::optional<VeltoGameConfig> cached = Read(text, error)) {
        result.source = RemoteConfigSource::Cached;
        result.config = std::move(*cached);
        result.warning = what + "; using the cached copy " + request.cacheFile.string();
    } else {
        result.warning = what + "; the cached copy " + request.cacheFile.string() + " is unusable (" + error +
                         "), playing without a remote configuration";
    }
    Log::Warning(result.warning);
    return result;
}

}  // namespace

const char* RemoteConfigSourceName(RemoteConfigSource source) {
    switch (source) {
        case RemoteConfigSource::Fetched:
            return "fetched";
        case RemoteConfigSource::File:
            return "file";
        case RemoteConfigSource::Cached:
            return "cached";
        case RemoteConfigSource::None:
            break;
    }
    return "none";
}

bool IsUrl(std::string_view address) {
    size_t colon = address.find("://");
    if (colon == std::string_view::npos || colon == 0) return false;
    for (size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return std::isalpha(static_cast<unsigned char>(address[0])) != 0;
}

// The request is taken by value because the coroutine goes on after the caller's own arguments may
// be gone.
Task<RemoteConfigResult> LoadRemoteConfig(RemoteConfigRequest request, CancellationToken ct) {
    if (request.address.empty()) co_return RemoteConfigResult{};

    std::string error;
    if (!IsUrl(request.address)) {
        std::string text;
        // A file that cannot be read or used also falls back to the cache, though a good file is
        // not copied into it.
        if (!ReadFile(request.address, text, error)) co_return FallBack(request, error);
        std::optional<VeltoGameConfig> config = Read(text, error);
        if (!config) co_return FallBack(request, error);
        RemoteConfigResult result;
        result.source = RemoteConfigSource::File;
        result.config = std::move(*config);
        co_return result;
    }
    // Another scheme, such as ftp, ends here with a clear reason instead of being tried as a file
    // name.
    if (!IsHttp(request.address)) co_return FallBack(request, "only http and https addresses are fetched");

    WebRequest download(request.address, request.timeout, request.connectTimeout);
    co_await download.Send(ct);
    if (download.Result() != WebRequestResult::Success) co_return FallBack(request, download.Error());
    // Checked before the cache is written, so an unusable answer leaves the last good copy in
    // place for FallBack.
    std::optional<VeltoGameConfig> config = Read(download.Text(), error);
    if (!config) co_return FallBack(request, "the answer is unusable: " + error);

    RemoteConfigResult result;
    result.source = RemoteConfigSource::Fetched;
    result.config = std::move(*config);
    // The text is stored as received, so a later fallback parses the same input. A failed write
    // does not cost the download: the source stays Fetched and the configuration is used, with
    // only a warning added.
    if (!request.cacheFile.empty() && !WriteFileAtomically(request.cacheFile, download.Text(), &error)) {
        result.warning = "The remote configuration was not cached: " + error;
        Log::Warning(result.warning);
    }
    co_return result;
}

}  // namespace cascade
