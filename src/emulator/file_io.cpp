#include "emulator/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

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

}  // namespace

bool ReplaceFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string temporary = path + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        std::remove(temporary.c_str());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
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

InflateResult InflateExactly(const std::vector<uint8_t>& packed, void* out, size_t size, size_t* inflated) {
    // One byte of room past `size` tells "exactly" from "at least".
    std::vector<uint8_t> raw(size + 1);
    uLongf rawSize = uLongf(raw.size());
    uLong packedSize = uLong(packed.size());
    const int status = uncompress2(raw.data(), &rawSize, packed.data(), &packedSize);
    if (inflated) *inflated = rawSize;
    if (rawSize > size) return InflateResult::TOO_LONG;
    if (status != Z_OK) return InflateResult::NOT_A_STREAM;
    if (rawSize != size) return InflateResult::WRONG_SIZE;
    if (packedSize != packed.size()) return InflateResult::TRAILING;
    std::memcpy(out, raw.data(), size);
    return InflateResult::OK;
}

}  // namespace Files
