#include "engine/platform/data_folder.h"

#include <cstdlib>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "engine/storage/sqlite_store.h"
#endif

namespace cascade {
namespace {
std::filesystem::path gOverride;

#ifdef __EMSCRIPTEN__
// In the browser the folder lives in memory over IndexedDB (the page mounts it before main):
// every committed write of the store is copied out at once, so a closed tab loses nothing.
const bool gPersistCommits = [] {
    SqliteStore::SetCommitListener([](const std::string&) {
        EM_ASM({
            if (Module.cascadePersist) Module.cascadePersist();
        });
    });
    return true;
}();
#endif

std::filesystem::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // XDG paths must be absolute; a relative one is ignored, as the XDG base directory rules say.
    if (!value || !*value) return {};
    std::filesystem::path p(value);
    return p.is_absolute() ? p : std::filesystem::path{};
}
}  // namespace

std::filesystem::path DefaultDataFolder() {
    if (auto xdg = FromEnvironment("XDG_DATA_HOME"); !xdg.empty()) return xdg / "cascade";
    if (auto home = FromEnvironment("HOME"); !home.empty()) return home / ".local" / "share" / "cascade";
    return std::filesystem::current_path() / "cascade-data";
}

std::filesystem::path DataFolder() { return gOverride.empty() ? DefaultDataFolder() : gOverride; }

void SetDataFolder(std::filesystem::path folder) {
    gOverride = folder.empty() ? folder : std::filesystem::absolute(folder);
}

bool EnsureDataFolder(std::string* error) {
    std::filesystem::path folder = DataFolder();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    if (std::filesystem::exists(folder, ec)) {
        if (error) *error = folder.string() + " exists and is not a folder";
        return false;
    }
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace cascade
