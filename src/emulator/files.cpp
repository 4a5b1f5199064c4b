#include "emulator/files.h"

#include <zlib.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/cartridge.h"
#include "core/cpu.h"
#include "core/host.h"

namespace Files {

namespace {
std::string saveDirectory;

// No real save state comes near this; anything larger is not one.
constexpr long kMaxSaveFile = 1 << 20;
}  // namespace

bool ReadROMFile(const char* romPath, std::vector<uint8_t>& image) {
    // Only regular files of a cartridge's size: a folder, device or pipe might
    // never end, and no iNES image comes near this limit.
    constexpr off_t kMaxRomFile = 16 * 1024 * 1024;
    struct stat st;
    if (stat(romPath, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxRomFile) return false;
    FILE* f = std::fopen(romPath, "rb");
    if (!f) return false;
    image.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) image.insert(image.end(), chunk, chunk + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

void SetSaveDirectory(const std::string& folder) { saveDirectory = folder; }
const std::string& GetSavePath() { return saveDirectory; }

bool CreateSaveState(const std::string& filePath) {
    if (!Cartridge::GetMapper()) return false;
    const auto record = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
    uLongf size = compressBound(sizeof(CPU::SaveData));
    std::vector<uint8_t> packed(size);
    if (compress(packed.data(), &size, reinterpret_cast<const Bytef*>(record.get()), sizeof(CPU::SaveData)) != Z_OK)
        return false;

    const std::string temporary = filePath + ".tmp";
    FILE* f = std::fopen(temporary.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(packed.data(), 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(temporary.c_str(), filePath.c_str()) == 0;
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

bool LoadSaveState(const std::string& filePath, std::string& reason) {
    FILE* f = std::fopen(filePath.c_str(), "rb");
    if (!f) return reason = "cannot open " + filePath, false;
    std::vector<uint8_t> packed;
    uint8_t chunk[16384];
    size_t got;
    bool tooLarge = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        packed.insert(packed.end(), chunk, chunk + got);
        if (packed.size() > size_t(kMaxSaveFile)) {
            tooLarge = true;
            break;
        }
    }
    const bool readError = std::ferror(f);
    std::fclose(f);
    if (readError) return reason = "cannot read " + filePath, false;
    if (tooLarge) return reason = "the file is far too large for a save state", false;

    // One byte of room past the record tells "exactly" from "at least".
    std::vector<uint8_t> raw(sizeof(CPU::SaveData) + 1);
    uLongf rawSize = raw.size();
    uLong packedSize = packed.size();
    const int status = uncompress2(raw.data(), &rawSize, packed.data(), &packedSize);
    if (status == Z_BUF_ERROR && rawSize == raw.size()) {
        return reason = "the file holds more than one machine record", false;
    }
    if (status != Z_OK) return reason = "the file is not a complete zlib stream", false;
    if (rawSize != sizeof(CPU::SaveData)) {
        return reason = "the file holds " + std::to_string(rawSize) + " bytes, not a " +
                        std::to_string(sizeof(CPU::SaveData)) + "-byte machine record",
               false;
    }
    if (packedSize != packed.size()) return reason = "the file has bytes after its zlib stream", false;

    const auto record = std::make_unique<CPU::SaveData>();
    std::memcpy(static_cast<void*>(record.get()), raw.data(), sizeof(CPU::SaveData));
    if (!CPU::CheckSaveData(*record, reason)) return false;
    CPU::LoadSaveData(*record);
    return true;
}

bool LoadSaveState(const std::string& filePath) {
    std::string reason;
    return LoadSaveState(filePath, reason);
}

}  // namespace Files

namespace {
Files::RomFault romFault = Files::RomFault::NONE;
}  // namespace

Files::RomFault Files::LastRomFault() { return romFault; }

namespace Cartridge {

bool LoadROM(const char* romPath) {
    std::vector<uint8_t> image;
    if (!Files::ReadROMFile(romPath, image)) {
        romFault = Files::RomFault::UNREADABLE;
        Host::ShowMessage("Error Grabbing ROM");
        return false;
    }
    // A damaged image is refused like an unreadable file, and says why; an
    // unsupported board shows the error picture (the caller's part).
    const std::string damage = CheckImage(image);
    if (!damage.empty()) {
        romFault = damage.rfind("not an iNES", 0) == 0                  ? Files::RomFault::NOT_INES
                   : damage.find("truncated") != std::string::npos  ? Files::RomFault::TRUNCATED
                   : damage.rfind("the NES 2.0 header", 0) == 0     ? Files::RomFault::BAD_HEADER
                                                                    : Files::RomFault::NO_PROGRAM;
        Host::ShowMessage(romFault == Files::RomFault::NOT_INES     ? "NOT AN iNES ROM"
                          : romFault == Files::RomFault::TRUNCATED  ? "ROM FILE IS CUT SHORT"
                          : romFault == Files::RomFault::BAD_HEADER ? "ROM HEADER NOT USABLE"
                                                                    : "ROM HAS NO PROGRAM");
    }
    std::string reason;
    const bool loaded = LoadImage(std::move(image), romPath, reason);
    if (damage.empty()) romFault = loaded ? Files::RomFault::NONE : Files::RomFault::UNSUPPORTED_BOARD;
    return loaded;
}

// The slot number does not enter the file name: one save state per game.
namespace {
std::string SaveStatePath() { return Files::GetSavePath() + gameName + ".quilsav"; }
}  // namespace

bool CreateSaveState(int32_t) { return Files::CreateSaveState(SaveStatePath()); }
bool LoadSaveState(int32_t) { return Files::LoadSaveState(SaveStatePath()); }

}  // namespace Cartridge
