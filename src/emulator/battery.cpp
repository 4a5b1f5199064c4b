#include "emulator/battery.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "core/cart/battery.h"
#include "core/cart/cartridge.h"
#include "emulator/file_io.h"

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

}  // namespace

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
            std::vector<uint8_t> contents;
            const bool read = Files::ReadFileCapped(path, ram.size(), contents) == Files::ReadResult::OK &&
                              contents.size() == ram.size();
            status = read ? Status::LOADED : Status::UNREADABLE;
            if (read) std::memcpy(ram.data(), contents.data(), ram.size());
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
    if (!Files::ReplaceFileAtomically(binding.path, ram.data(), ram.size())) return false;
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
