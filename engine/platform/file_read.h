#pragma once

// Reading the files the game and its tools are handed, so that none of them can hang a start or
// fill the memory: a FIFO, a device, a folder or an endless file is refused with its reason.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace cascade {

/// The most each kind of file may hold. Every one is many times what a real file of its kind
/// needs; a larger file is a mistake or an attack, not data.
namespace FileCap {
constexpr std::uintmax_t kDataFile = 4u << 20;    ///< a level, a configuration, a remote text
constexpr std::uintmax_t kScript = 1u << 20;      ///< a `--script` file
constexpr std::uintmax_t kSettings = 64u << 10;   ///< velto.json
constexpr std::uintmax_t kAnalytics = 32u << 20;  ///< one analytics file (the SDK rotates far below)
constexpr std::uintmax_t kSound = 32u << 20;      ///< a wav clip
}  // namespace FileCap

/// Whether a file holds text (a NUL byte in it is refused) or bytes (anything goes).
enum class FileContent { Text, Bytes };

/// Reads the whole file at `path` if it is a regular file (a link to one is fine) of at most
/// `maxBytes`; text after a NUL byte is refused, not cut off. Opening never waits: a FIFO or a
/// device is refused before anything is read. Nothing with `error` set to the reason, without
/// the path: "no such file", "is a FIFO, not a regular file", "is larger than 4 MiB",
/// "holds a NUL byte at byte 12", "cannot be read: …".
std::optional<std::string> ReadRegularFile(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                           std::string& error, FileContent content = FileContent::Text);

/// Opens `path` with `flags` (open(2)'s, O_NONBLOCK and O_CLOEXEC are added) only if it is a
/// regular file or, with O_CREAT, is created as one; never waits on a FIFO. The descriptor, in
/// blocking mode, or -1 with `error` set as above.
int OpenRegularFile(const std::filesystem::path& path, int flags, std::string& error);

/// "4 MiB", "64 KiB" or "12 bytes": a cap as the messages name it.
std::string DescribeBytes(std::uintmax_t bytes);

}  // namespace cascade
