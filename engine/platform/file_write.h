#pragma once

// Writing files so that a kill, a full disk or a failing write never leaves half of one.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cascade {

/// Replaces the file at `path` with `text` so that a reader, or the next start after a kill, finds
/// either the old file or the new one, never a mix: the text goes to a temporary file beside it,
/// is flushed to the disk, and is renamed over the old one; then the folder is flushed too. False
/// with the reason when it could not be written; the old file then stays as it was. Temporaries
/// of the same file left by a writer that was killed are removed first.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                         std::string* error = nullptr);

/// A file that whole lines are appended to, each handed to the system at once. A line is written
/// in one call; when the system takes only a part of it (a full disk), the file is cut back to
/// where it was, so it only ever holds whole lines.
class AppendFile {
public:
    explicit AppendFile(std::filesystem::path path);
    ~AppendFile();
    AppendFile(const AppendFile&) = delete;  // owns the open descriptor
    AppendFile& operator=(const AppendFile&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    /// Appends `line` and a newline. The file is opened (and created) on first use, and again
    /// after a failure. False with the reason when the line is not in the file.
    bool AppendLine(std::string_view line, std::string* error = nullptr);
    /// The file's size now (opening it first); nothing when it cannot be opened.
    std::optional<std::uintmax_t> Size(std::string* error = nullptr);
    /// Lets the file go; the next line opens it again (after it was renamed, a new one).
    void Close();

private:
    bool Open(std::string* error);

    std::filesystem::path _path;
    int _fd = -1;
};

}  // namespace cascade
