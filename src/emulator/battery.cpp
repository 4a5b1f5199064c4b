#include "emulator/battery.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/battery.h"
#include "core/cartridge.h"

namespace Battery {

namespace {

struct Binding {
    bool attached = false;
    bool readOnly = false;  // the file on disk is not ours to replace
    const Mapper* board = nullptr;
    std::string path;
    std::vector<uint8_t> matched;   // what the file holds (or is taken to hold)
    std::vector<uint8_t> lastSeen;  // the memory at the last check
    bool checked = false;
    uint32_t lastCheck = 0;
    bool changing = false;
    uint32_t changingSince = 0;
    int writes = 0;
};
Binding binding;

// The bound memory, or empty when the board it belonged to is gone.
std::span<uint8_t> Memory() {
    if (!binding.attached || Cartridge::GetMapper() != binding.board) return {};
    return Cartridge::BatteryRam();
}

bool Same(std::span<const uint8_t> a, const std::vector<uint8_t>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size()) == 0;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        data += done;
        size -= size_t(done);
    }
    return true;
}

bool ReadAll(const std::string& path, uint8_t* data, size_t size) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = true;
    while (ok && size > 0) {
        const ssize_t got = ::read(fd, data, size);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) ok = false;
        else {
            data += got;
            size -= size_t(got);
        }
    }
    ::close(fd);
    return ok;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    const std::string temporary = path + ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename lives in the folder: sync it too, or a power cut could
    // bring back the old name. A folder that cannot be synced still has
    // the new file in place.
    const int folder = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

Status Attach(const std::string& path) {
    binding = Binding();
    const std::span<uint8_t> ram = Cartridge::BatteryRam();
    if (ram.empty()) return Status::NONE;
    binding.attached = true;
    binding.board = Cartridge::GetMapper();
    binding.path = path;

    Status status = Status::FRESH;
    struct stat info;
    if (::stat(path.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            status = Status::UNREADABLE;
        } else if (uint64_t(info.st_size) != ram.size()) {
            status = Status::WRONG_SIZE;
        } else {
            std::vector<uint8_t> contents(ram.size());
            status = ReadAll(path, contents.data(), contents.size()) ? Status::LOADED : Status::UNREADABLE;
            if (status == Status::LOADED) std::memcpy(ram.data(), contents.data(), ram.size());
        }
    } else if (errno != ENOENT) {
        status = Status::UNREADABLE;
    }
    binding.readOnly = status == Status::WRONG_SIZE || status == Status::UNREADABLE;
    binding.matched.assign(ram.begin(), ram.end());
    binding.lastSeen = binding.matched;
    return status;
}

bool Flush() {
    if (binding.readOnly) return true;
    const std::span<uint8_t> ram = Memory();
    if (ram.empty() || Same(ram, binding.matched)) return true;
    if (!WriteFileAtomically(binding.path, ram.data(), ram.size())) return false;
    binding.matched.assign(ram.begin(), ram.end());
    binding.changing = false;
    binding.writes++;
    return true;
}

bool Detach() {
    const bool ok = Flush();
    binding = Binding();
    return ok;
}

bool Tick(uint32_t nowMs) {
    if (binding.readOnly || !binding.attached) return true;
    if (binding.checked && nowMs - binding.lastCheck < kCheckInterval) return true;
    binding.checked = true;
    binding.lastCheck = nowMs;
    const std::span<uint8_t> ram = Memory();
    if (ram.empty()) return true;
    bool ok = true;
    if (Same(ram, binding.matched)) {
        binding.changing = false;
    } else if (!binding.changing) {
        binding.changing = true;
        binding.changingSince = nowMs;
    } else if (Same(ram, binding.lastSeen) || nowMs - binding.changingSince >= kLongestDelay) {
        ok = Flush();
    }
    binding.lastSeen.assign(ram.begin(), ram.end());
    return ok;
}

void Rebase() {
    const std::span<uint8_t> ram = Memory();
    if (ram.empty() || binding.readOnly) return;
    binding.matched.assign(ram.begin(), ram.end());
    binding.lastSeen = binding.matched;
    binding.changing = false;
}

bool Attached() { return binding.attached; }
const std::string& Path() { return binding.path; }
int WriteCount() { return binding.writes; }

}  // namespace Battery
