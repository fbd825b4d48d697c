#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace cascade {

/// Where the game keeps its files for this user (store, logs, screenshots): the folder set with
/// SetDataFolder (the --data-dir flag), else $XDG_DATA_HOME/cascade, else
/// ~/.local/share/cascade.
std::filesystem::path DataFolder();
/// The folder the environment names, ignoring any override.
std::filesystem::path DefaultDataFolder();
/// Overrides the folder; an empty path goes back to the default.
void SetDataFolder(std::filesystem::path folder);
/// Creates the folder (and its parents) when missing; false, with the reason, when it cannot be
/// made or is not a folder.
bool EnsureDataFolder(std::string* error = nullptr);
/// In the browser the folder lives in memory over IndexedDB (the page mounts it before main):
/// copies it out now, so a closed tab loses nothing written so far. Elsewhere the files are on
/// disk already and this does nothing.
void PersistDataFolder();

/// The running program's own file, from /proc/self/exe; empty where the system does not tell.
std::filesystem::path ExecutablePath();
/// Where a program at `executable` looks for its read-only folder `name` ("assets"), best first:
/// an installed tree's PREFIX/share/cascade (the program in PREFIX/bin), then `name` beside the
/// program and up to two folders above it (a build tree, an unpacked archive). `sourceFolder`, the
/// source tree's copy, comes last and only for a program inside `buildTree`: an installed or
/// copied program never reads the tree it was built from.
std::vector<std::filesystem::path> ReadOnlyFolderCandidates(const std::filesystem::path& executable,
                                                            const std::string& name,
                                                            const std::filesystem::path& buildTree,
                                                            const std::filesystem::path& sourceFolder);

}  // namespace cascade
