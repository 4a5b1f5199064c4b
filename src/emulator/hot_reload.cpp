#include "emulator/hot_reload.h"

#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/cart/cartridge.h"
#include "core/cart/rom_header.h"
#include "core/cpu/cpu.h"
#include "core/machine/music_player.h"
#include "core/machine/record_extension.h"
#include "core/machine/savestate.h"
#include "emulator/battery.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/file_io.h"
#include "emulator/files.h"
#include "emulator/recording.h"

namespace Emulator {

namespace {

bool enabled = true;
ReloadKeeps keeps = ReloadKeeps::NOTHING;
void (*reloadedHook)(const std::string&) = nullptr;

// What the file looked like when last seen: size and modification time.
struct Look {
    bool exists = false;
    uintmax_t size = 0;
    std::filesystem::file_time_type time{};
    bool operator==(const Look&) const = default;
};

Look LookAt(const std::string& path) {
    Look look;
    std::error_code ec;
    look.size = std::filesystem::file_size(path, ec);
    if (ec) return Look{};
    look.time = std::filesystem::last_write_time(path, ec);
    if (ec) return Look{};
    look.exists = true;
    return look;
}

uint64_t Fingerprint(const std::vector<uint8_t>& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h ^ bytes.size();
}

struct Watch {
    std::string path;
    Look loaded;             // the file as the running game was read from it
    uint64_t loadedPrint = 0;
    Look pending;            // a changed file waiting to settle
    uint32_t pendingSince = 0;
    bool pendingSeen = false;
    Look judged;             // the settled file last read and found unusable
    std::string why;         // ... and why
    bool complained = false;
    uint32_t lastPoll = 0;
    bool polled = false;
} watch;

// Why `image` cannot replace the running game, or empty when it can.
std::string Unusable(const std::vector<uint8_t>& image) {
    if (image.empty()) return "the file is empty";
    if (MusicPlayer::IsMusicFile(image)) return "it is a music file";
    std::string why = Cartridge::CheckImage(image);
    if (!why.empty()) return why;
    Cartridge::RomHeader header;
    if (!Cartridge::ReadHeader(image, header, why)) return why;
    if (!Cartridge::IsSupportedBoard(header.mapper))
        return "board " + std::to_string(header.mapper) + " is not supported";
    return "";
}

// Same board and memory sizes: the running machine's record fits the new game.
bool SameShape(const Cartridge::RomHeader& a, const Cartridge::RomHeader& b) {
    return a.mapper == b.mapper && a.submapper == b.submapper && a.prgRomSize == b.prgRomSize &&
           a.chrRomSize == b.chrRomSize && a.prgRamSize == b.prgRamSize && a.prgNvramSize == b.prgNvramSize &&
           a.chrRamSize == b.chrRamSize && a.chrNvramSize == b.chrNvramSize && a.battery == b.battery;
}

void Complain(const std::string& why) {
    std::string upper = "ROM NOT RELOADED: " + why;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    ShowMessage(upper);
    std::fprintf(stderr, "quillmoth: %s: not reloaded: %s\n", watch.path.c_str(), why.c_str());
}

void Reload(std::vector<uint8_t> image) {
    Cartridge::RomHeader header;
    std::string reason;
    Cartridge::ReadHeader(image, header, reason);  // checked by Unusable
    const bool keepState =
        keeps == ReloadKeeps::STATE && Cartridge::GetMapper() && SameShape(Cartridge::GetMapper()->header, header);
    CPU::SaveData record;
    std::vector<uint8_t> extension;
    if (keepState) {
        record = CPU::GrabSaveData();
        RecordExtension::Grab(*Cartridge::GetMapper(), RecordExtension::Use::REWIND, extension);
    }
    const bool paused = IsPlayerPaused();
    EndRecordingAndPlayback();
    // The battery file gets what the old game last wrote before its board goes.
    SaveBattery();
    Battery::Detach();
    if (!Cartridge::LoadImage(std::move(image), watch.path.c_str(), reason)) {
        // Not expected after the checks; the old game stays in.
        AttachBattery();
        Complain(reason);
        return;
    }
    // Without the battery kept, the new game's battery RAM starts clear and
    // its file is left as it was: nothing is written to it until the game is
    // opened again.
    if (keeps != ReloadKeeps::NOTHING) AttachBattery();
    PowerOn();
    bool stateKept = false;
    if (keepState) {
        RecordExtension::View view;
        if (RecordExtension::Read(extension, view, reason) && CPU::CheckSaveData(record, view, reason)) {
            CPU::LoadSaveData(record, view);
            Battery::Rebase();
            ResetRewind();
            stateKept = true;
        }
    }
    if (paused && !IsPlayerPaused()) emulatorPlayerPaused = true;
    ShowMessage(keeps == ReloadKeeps::STATE && !stateKept ? "ROM RELOADED (POWERED ON)" : "ROM RELOADED");
    if (reloadedHook) reloadedHook(watch.path);
}

}  // namespace

void SetHotReload(bool on) { enabled = on; }
bool HotReloadOn() { return enabled; }
void SetReloadKeeps(ReloadKeeps k) { keeps = k; }
ReloadKeeps GetReloadKeeps() { return keeps; }
void SetReloadedHook(void (*hook)(const std::string&)) { reloadedHook = hook; }
const std::string& WatchedRom() { return watch.path; }

void WatchRom(const std::string& path) {
    watch = Watch{};
    watch.path = path;
    if (path.empty()) return;
    watch.loaded = LookAt(path);
    std::vector<uint8_t> bytes;
    if (Files::ReadROMFile(path.c_str(), bytes)) watch.loadedPrint = Fingerprint(bytes);
}

void TickHotReload(uint32_t nowMs) {
    if (!enabled || watch.path.empty() || !IsLoaded() || MusicPlayer::Active()) return;
    if (watch.polled && nowMs - watch.lastPoll < kReloadPoll) return;
    watch.polled = true;
    watch.lastPoll = nowMs;

    const Look now = LookAt(watch.path);
    if (now == watch.loaded) {
        watch.pendingSeen = false;  // changed back (or never changed)
        return;
    }
    if (!watch.pendingSeen || !(now == watch.pending)) {
        // Changed since the last look: wait for it to settle.
        watch.pending = now;
        watch.pendingSince = nowMs;
        watch.pendingSeen = true;
        watch.complained = false;
        return;
    }
    if (nowMs - watch.pendingSince < kReloadQuiet) return;

    // Settled. Read it once per settled look; an unusable one waits for the
    // next change and is named once it has stayed unusable a while.
    if (!(now == watch.judged) || watch.why.empty()) {
        std::vector<uint8_t> image;
        watch.why = !now.exists                                     ? "the file is missing"
                    : !Files::ReadROMFile(watch.path.c_str(), image) ? "the file cannot be read"
                                                                     : Unusable(image);
        watch.judged = now;
        if (watch.why.empty()) {
            const uint64_t print = Fingerprint(image);
            watch.loaded = now;
            watch.pendingSeen = false;
            if (print == watch.loadedPrint) return;  // touched, not changed
            watch.loadedPrint = print;
            Reload(std::move(image));
            return;
        }
    }
    if (!watch.complained && nowMs - watch.pendingSince >= kReloadComplain) {
        watch.complained = true;
        Complain(watch.why);
    }
}

}  // namespace Emulator
