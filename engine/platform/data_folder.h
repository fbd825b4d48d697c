#pragma once

#include <filesystem>
#include <string>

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

}  // namespace cascade
