// The file operations the program's own files share: one atomic replace,
// one size-capped read and one exact-size inflate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Files {

// Writes `size` bytes to path through a temporary file beside it (path +
// ".tmp"): written, flushed and synced to the disk, renamed over the old file,
// then the folder synced so the rename itself survives a crash. A failed
// write leaves the previous file as it was and removes the temporary one.
// Where path is a symbolic link (or a chain of them) the file it points to is
// the one replaced, its temporary file beside it: the link stays a link.
bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size);
// Why the last ReplaceFileAtomically on this thread failed: its errno value
// (0 after a success), and a few words for the player where the cause is
// one they can act on ("DISK FULL", "READ-ONLY DISK", "NOT ALLOWED"), else empty.
int LastWriteError();
std::string WriteFailureReason();
// `what`, followed by ": " and the reason where there is one.
std::string FailureMessage(const std::string& what);

enum class ReadResult {
    OK,
    CANNOT_OPEN,  // missing, unreadable, or not a regular file (a folder, device or pipe)
    CANNOT_READ,  // an error while reading
    TOO_LARGE,    // more than the cap
};
// Every byte of a regular file of at most `cap` bytes.
ReadResult ReadFileCapped(const std::string& path, size_t cap, std::vector<uint8_t>& bytes);

enum class InflateResult {
    OK,
    TOO_LONG,      // the stream holds more than `size` bytes
    NOT_A_STREAM,  // not one complete zlib stream
    WRONG_SIZE,    // a complete stream of fewer bytes
    TRAILING,      // bytes after the stream's end
};
// Inflates one zlib stream that must hold exactly `size` bytes into `out`.
// `out` is written only on OK; `inflated` gets the size a short stream held.
InflateResult InflateExactly(const std::vector<uint8_t>& packed, void* out, size_t size, size_t* inflated = nullptr);
// Inflates one zlib stream of at most `limit` bytes into `raw` (never
// WRONG_SIZE). TOO_LONG leaves the stream's first limit + 1 bytes in `raw`.
InflateResult InflateUpTo(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& raw);

}  // namespace Files
