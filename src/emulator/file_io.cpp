#include "emulator/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Files {

namespace {

// The folder a path is in, for syncing the rename.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A rename is made durable by syncing its folder. Some file systems refuse to
// sync a folder; the file is in place by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Why the last write on this thread failed (an errno value), 0 after a success.
thread_local int lastWriteError = 0;

bool Fail(int error) {
    lastWriteError = error;
    return false;
}

// The file a path names once every symbolic link on the way is followed, so
// that a link keeps being a link and its target gets the new contents. A
// dangling link names a file that does not exist yet; it is written where
// the link points, and the write fails there if that folder is missing.
bool FollowLinks(const std::string& path, std::string& target) {
    target = path;
    // As many hops as the kernel follows itself before it gives up.
    for (int hops = 0; hops < 40; hops++) {
        struct stat info;
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> named(size_t(info.st_size > 0 ? info.st_size : 255) + 2);
        const ssize_t length = readlink(target.c_str(), named.data(), named.size());
        if (length < 0) return Fail(errno);
        if (size_t(length) >= named.size()) return Fail(ENAMETOOLONG);  // it changed under us
        const std::string next(named.data(), size_t(length));
        if (next.empty()) return Fail(ENOENT);
        target = next[0] == '/' ? next : FolderOf(target) + "/" + next;
    }
    return Fail(ELOOP);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size) {
    lastWriteError = 0;
    std::string target;
    if (!FollowLinks(path, target)) return false;
    const std::string temporary = target + ".tmp";
    // Never through a link someone left at the temporary name.
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return Fail(errno);
    int error = 0;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t done = 0; done < size && !error;) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n > 0) done += size_t(n);
        else if (n < 0 && errno != EINTR) error = errno;
        else if (n == 0) error = ENOSPC;
    }
    if (!error && fsync(fd) != 0) error = errno;
    if (close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error) {
        std::remove(temporary.c_str());
        return Fail(error);
    }
    SyncFolder(FolderOf(target));
    return true;
}

int LastWriteError() { return lastWriteError; }

std::string WriteFailureReason() {
    switch (lastWriteError) {
        case 0: return "";
        case ENOSPC:
        case EDQUOT: return "DISK FULL";
        case EROFS: return "READ-ONLY DISK";
        case EACCES:
        case EPERM: return "NOT ALLOWED";
        default: return "";
    }
}

std::string FailureMessage(const std::string& what) {
    const std::string reason = WriteFailureReason();
    return reason.empty() ? what : what + ": " + reason;
}

ReadResult ReadFileCapped(const std::string& path, size_t cap, std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return ReadResult::CANNOT_OPEN;
    // Only regular files: a folder, device or pipe might never end.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fclose(f);
        return ReadResult::CANNOT_OPEN;
    }
    if (st.st_size < 0 || uintmax_t(st.st_size) > cap) {
        std::fclose(f);
        return ReadResult::TOO_LARGE;
    }
    bytes.clear();
    uint8_t chunk[65536];
    size_t got;
    bool tooLarge = false;
    // The cap holds while reading too: the file may grow after fstat.
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
        if (bytes.size() > cap) {
            tooLarge = true;
            break;
        }
    }
    const bool readError = std::ferror(f) != 0;
    std::fclose(f);
    if (tooLarge) return ReadResult::TOO_LARGE;
    return readError ? ReadResult::CANNOT_READ : ReadResult::OK;
}

InflateResult InflateUpTo(const std::vector<uint8_t>& packed, size_t limit, std::vector<uint8_t>& raw) {
    // One byte of room past `limit` tells "at most" from "more".
    raw.assign(limit + 1, 0);
    uLongf rawSize = uLongf(raw.size());
    uLong packedSize = uLong(packed.size());
    const int status = uncompress2(raw.data(), &rawSize, packed.data(), &packedSize);
    if (rawSize > limit) return InflateResult::TOO_LONG;
    raw.resize(rawSize);
    if (status != Z_OK) return InflateResult::NOT_A_STREAM;
    if (packedSize != packed.size()) return InflateResult::TRAILING;
    return InflateResult::OK;
}

InflateResult InflateExactly(const std::vector<uint8_t>& packed, void* out, size_t size, size_t* inflated) {
    std::vector<uint8_t> raw;
    const InflateResult result = InflateUpTo(packed, size, raw);
    if (inflated) *inflated = raw.size();
    // A short stream is that before it is one with bytes after it.
    if ((result == InflateResult::OK || result == InflateResult::TRAILING) && raw.size() != size)
        return InflateResult::WRONG_SIZE;
    if (result != InflateResult::OK) return result;
    std::memcpy(out, raw.data(), size);
    return InflateResult::OK;
}

}  // namespace Files
