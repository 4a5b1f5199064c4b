#include "emulator/files.h"

#include <cctype>

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <span>

#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/machine/music_player.h"
#include "core/machine/savestate.h"
#include "emulator/file_io.h"

namespace Files {

namespace {
std::string saveDirectory;

// Room, past what this build writes for the running game, for sections a
// later build of the same extension version adds and this one skips.
constexpr size_t kRoomForLaterSections = 1 << 20;

}  // namespace

bool ReadROMFile(const char* romPath, std::vector<uint8_t>& image) {
    // No iNES image comes near this.
    constexpr size_t kMaxRomFile = 16 * 1024 * 1024;
    return ReadFileCapped(romPath, kMaxRomFile, image) == ReadResult::OK;
}

void SetSaveDirectory(const std::string& folder) { saveDirectory = folder; }
const std::string& GetSavePath() { return saveDirectory; }

bool CreateSaveState(const std::string& filePath) {
    Mapper* board = Cartridge::GetMapper();
    if (!board || MusicPlayer::Active()) return false;
    std::vector<uint8_t> extension;
    RecordExtension::Grab(*board, RecordExtension::Use::STATE_FILE, extension);
    std::vector<uint8_t> state(sizeof(CPU::SaveData) + extension.size());
    const auto record = std::make_unique<CPU::SaveData>(CPU::GrabSaveData());
    std::memcpy(state.data(), record.get(), sizeof(CPU::SaveData));
    std::memcpy(state.data() + sizeof(CPU::SaveData), extension.data(), extension.size());
    uLongf size = compressBound(uLong(state.size()));
    std::vector<uint8_t> packed(size);
    if (compress(packed.data(), &size, state.data(), uLong(state.size())) != Z_OK) return false;
    return ReplaceFileAtomically(filePath, packed.data(), size);
}

bool LoadSaveState(const std::string& filePath, std::string& reason) {
    if (MusicPlayer::Active()) return reason = kNoMusicStates, false;
    // The largest state this game can have: the record, what this build
    // writes after it, and room for what a later build adds.
    Mapper* board = Cartridge::GetMapper();
    const size_t limit = sizeof(CPU::SaveData) +
                         (board ? RecordExtension::Size(*board, RecordExtension::Use::STATE_FILE) : 0) +
                         kRoomForLaterSections;
    std::vector<uint8_t> packed;
    switch (ReadFileCapped(filePath, compressBound(uLong(limit)), packed)) {
        case ReadResult::OK: break;
        case ReadResult::CANNOT_OPEN: return reason = "cannot open " + filePath, false;
        case ReadResult::CANNOT_READ: return reason = "cannot read " + filePath, false;
        case ReadResult::TOO_LARGE: return reason = "the file is far too large for a save state of this game", false;
    }
    std::vector<uint8_t> raw;
    switch (InflateUpTo(packed, limit, raw)) {
        case InflateResult::OK: break;
        case InflateResult::TOO_LONG: {
            // A newer build's state may be larger than this one expects: say so.
            const std::span<const uint8_t> tail = std::span<const uint8_t>(raw).subspan(sizeof(CPU::SaveData));
            RecordExtension::View unused;
            if (RecordExtension::PeekVersion(tail) > RecordExtension::kVersion)
                return RecordExtension::Read(tail, unused, reason);
            return reason = "the file holds more than a save state of this game can", false;
        }
        case InflateResult::NOT_A_STREAM: return reason = "the file is not a complete zlib stream", false;
        case InflateResult::TRAILING: return reason = "the file has bytes after its zlib stream", false;
        case InflateResult::WRONG_SIZE: break;  // never: a stream of at most `limit` bytes is any size
    }
    if (raw.size() < sizeof(CPU::SaveData)) {
        return reason = "the file holds " + std::to_string(raw.size()) + " bytes, not a " +
                        std::to_string(sizeof(CPU::SaveData)) + "-byte machine record",
               false;
    }
    const auto record = std::make_unique<CPU::SaveData>();
    std::memcpy(static_cast<void*>(record.get()), raw.data(), sizeof(CPU::SaveData));
    // A state of an earlier build ends with the record; a later one has an extension.
    RecordExtension::View extension;
    const std::span<const uint8_t> tail = std::span<const uint8_t>(raw).subspan(sizeof(CPU::SaveData));
    if (!tail.empty() && !RecordExtension::Read(tail, extension, reason)) return false;
    if (!CPU::CheckSaveData(*record, extension, reason)) return false;
    CPU::LoadSaveData(*record, extension);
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

namespace {
// Why an image the cartridge code refused cannot start. The iNES mark
// followed by less than a whole header is a file cut short, not one of
// another kind.
Files::RomFault ClassifyDamage(const std::vector<uint8_t>& image, const std::string& damage) {
    const bool marked = image.size() >= 4 && std::memcmp(image.data(), "NES\x1A", 4) == 0;
    if (marked && image.size() < 16) return Files::RomFault::TRUNCATED;
    if (damage.rfind("not an iNES", 0) == 0) return Files::RomFault::NOT_INES;
    if (damage.find("truncated") != std::string::npos) return Files::RomFault::TRUNCATED;
    if (damage.rfind("the NES 2.0 header", 0) == 0) return Files::RomFault::BAD_HEADER;
    return Files::RomFault::NO_PROGRAM;
}
}  // namespace

namespace Cartridge {

namespace {
// A music file: a damaged one changes nothing and says so, with the reason
// on the error stream and in LastError.
bool LoadMusic(const std::vector<uint8_t>& file, const char* path) {
    std::string reason;
    if (!MusicPlayer::Load(file, path, reason)) {
        romFault = Files::RomFault::BAD_MUSIC_FILE;
        SetLastError(reason);
        std::fprintf(stderr, "quillmoth: %s: %s\n", path, reason.c_str());
        Host::ShowMessage("NSF LOAD FAILED");
        return false;
    }
    romFault = Files::RomFault::NONE;
    SetLastError("");
    return true;
}
}  // namespace

bool LoadROM(const char* romPath) {
    std::vector<uint8_t> image;
    if (!Files::ReadROMFile(romPath, image)) {
        romFault = Files::RomFault::UNREADABLE;
        Host::ShowMessage("Error Grabbing ROM");
        return false;
    }
    if (MusicPlayer::IsMusicFile(image)) return LoadMusic(image, romPath);
    // A damaged image is refused like an unreadable file, and says why; an
    // unsupported board shows the error picture (the caller's part).
    const std::string damage = CheckImage(image);
    if (!damage.empty()) {
        romFault = ClassifyDamage(image, damage);
        Host::ShowMessage(romFault == Files::RomFault::NOT_INES     ? "NOT AN iNES ROM"
                          : romFault == Files::RomFault::TRUNCATED  ? "ROM FILE IS CUT SHORT"
                          : romFault == Files::RomFault::BAD_HEADER ? "ROM HEADER NOT USABLE"
                                                                    : "ROM HAS NO PROGRAM");
    }
    std::string reason;
    const bool loaded = LoadImage(std::move(image), romPath, reason);
    if (damage.empty()) romFault = loaded ? Files::RomFault::NONE : Files::RomFault::UNSUPPORTED_BOARD;
    // Which board it is ("BOARD 74 IS NOT SUPPORTED") beside the picture.
    if (damage.empty() && !loaded && !reason.empty()) {
        std::string upper = reason;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        Host::ShowMessage(upper.c_str());
    }
    if (loaded && mapper->header.headerJunk) Host::ShowMessage("HEADER JUNK IGNORED");
    return loaded;
}

// The slot number does not enter the file name: one save state per game.
namespace {
std::string SaveStatePath() { return Files::GetSavePath() + gameName + ".quilsav"; }
}  // namespace

bool CreateSaveState(int32_t) { return Files::CreateSaveState(SaveStatePath()); }
bool LoadSaveState(int32_t) { return Files::LoadSaveState(SaveStatePath()); }
bool LoadSaveState(int32_t, std::string& reason) { return Files::LoadSaveState(SaveStatePath(), reason); }

}  // namespace Cartridge
