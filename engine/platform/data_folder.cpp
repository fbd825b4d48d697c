/*
 * Works out where the user's files go and where a program may look for its read-only files. The
 * user folder is computed afresh on every call from one shared override, falling back to the
 * environment, so setting the override or changing a variable takes effect at the next call. The
 * override has no lock, so set it before other threads ask for the folder. The search for
 * read-only files only builds a list of paths and leaves testing them to the caller.
 */
#include "engine/platform/data_folder.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace cascade {
namespace {
std::filesystem::path gOverride;

// Unset, empty and relative values all come back as an empty path, which the caller takes as "try
// the next source".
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
    // Made absolute now, so a later change of the working directory cannot move the folder. An
    // empty path must stay empty, because DataFolder reads that as no override.
    gOverride = folder.empty() ? folder : std::filesystem::absolute(folder);
}

void PersistDataFolder() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.cascadePersist) Module.cascadePersist();
    });
#endif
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
    // The return value of create_directories tells whether something was made, not whether it
    // failed, so only the error code is tested.
    if (ec) {
        if (error) *error = "cannot create " + folder.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::filesystem::path ExecutablePath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    // readlink adds no terminating NUL, so the string is built from the returned length.
    return std::filesystem::path(std::string(path, size_t(length)));
}

namespace {
// Whether `inner` is `outer` or lies below it, comparing whole names of normalized paths.
bool IsWithin(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    std::filesystem::path a = inner.lexically_normal(), b = outer.lexically_normal();
    if (b.empty() || !a.is_absolute() || !b.is_absolute()) return false;
    auto ia = a.begin();
    for (auto ib = b.begin(); ib != b.end(); ++ib, ++ia) {
        // "/b/" iterates as "/", "b" and an empty name. This test must come before the comparison,
        // or "/b/cascade" would fail on "cascade" against the empty name.
        if (ib->empty() && std::next(ib) == b.end()) break;  // a trailing separator
        if (ia == a.end() || *ia != *ib) return false;
    }
    return true;
}
}  // namespace

// For /opt/x/bin/cascade and "assets" the list is /opt/x/share/cascade, /opt/x/bin/assets,
// /opt/x/assets, /opt/assets.
std::vector<std::filesystem::path> ReadOnlyFolderCandidates(const std::filesystem::path& executable,
                                                            const std::string& name,
                                                            const std::filesystem::path& buildTree,
                                                            const std::filesystem::path& sourceFolder) {
    std::vector<std::filesystem::path> candidates;
    std::filesystem::path dir = executable.lexically_normal().parent_path();
    if (!executable.empty() && executable.is_absolute()) {
        // PREFIX/bin/cascade reads PREFIX/share/cascade, where cmake --install and the package put it.
        candidates.push_back(dir.parent_path() / "share" / "cascade");
        std::filesystem::path up = dir;
        for (int level = 0; level < 3; ++level) {
            candidates.push_back(up / name);
            // The root is its own parent, so going on would list the same folder again.
            if (up == up.root_path()) break;
            up = up.parent_path();
        }
    }
    if (!sourceFolder.empty() && IsWithin(executable, buildTree)) candidates.push_back(sourceFolder);
    return candidates;
}

}  // namespace cascade
