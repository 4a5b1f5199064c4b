#include "core/machine/run_ahead.h"

#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/host.h"
#include "core/machine/joypad.h"
#include "core/machine/record_extension.h"
#include "core/machine/savestate.h"

namespace RunAhead {

namespace {

// Kept once per pass; the vectors keep their storage from pass to pass.
struct Kept {
    CPU::SaveData record;
    std::vector<uint8_t> extension;
    APU::SoundState sound;
    uint8_t shifts[2] = {};
    uint32_t fourShifts[2] = {};
    uint8_t famicomShifts[2] = {};
    bool strobe = false;
};

Kept& TheKept() {
    static Kept* const kept = new Kept;
    return *kept;
}

void Keep(Kept& k) {
    k.record = CPU::GrabSaveData();
    RecordExtension::Grab(*Cartridge::GetMapper(), RecordExtension::Use::REWIND, k.extension);
    APU::KeepSoundState(k.sound);
    k.shifts[0] = Joypad::joypad_bits[0];
    k.shifts[1] = Joypad::joypad_bits[1];
    k.fourShifts[0] = Joypad::fourBits[0];
    k.fourShifts[1] = Joypad::fourBits[1];
    k.famicomShifts[0] = Joypad::famicomBits[0];
    k.famicomShifts[1] = Joypad::famicomBits[1];
    k.strobe = Joypad::strobe;
}

void Restore(const Kept& k) {
    RecordExtension::View extension;
    std::string unused;
    // Taken from the running board a moment ago, so it reads and fits.
    if (!RecordExtension::Read(k.extension, extension, unused)) extension = RecordExtension::View{};
    CPU::LoadSaveData(k.record, extension);
    APU::RestoreSoundState(k.sound);
    Joypad::joypad_bits[0] = k.shifts[0];
    Joypad::joypad_bits[1] = k.shifts[1];
    Joypad::fourBits[0] = k.fourShifts[0];
    Joypad::fourBits[1] = k.fourShifts[1];
    Joypad::famicomBits[0] = k.famicomShifts[0];
    Joypad::famicomBits[1] = k.famicomShifts[1];
    Joypad::strobe = k.strobe;
}

}  // namespace

bool Possible() {
    Mapper* board = Cartridge::GetMapper();
    if (!board) return false;
    // The rewind form of the extension leaves out memory sections too large
    // for its ring; a state file's holds them all, plus the game's identity.
    const size_t whole = RecordExtension::Size(*board, RecordExtension::Use::STATE_FILE) -
                         RecordExtension::kSectionHeaderSize - RecordExtension::kGameSize;
    return RecordExtension::Size(*board, RecordExtension::Use::REWIND) == whole;
}

void RunFrame(int frames) {
    if (frames <= 0 || !Possible()) {
        CPU::RunFrame();
        return;
    }
    if (frames > kMostFrames) frames = kMostFrames;
    const Host::FrameHook picture = Host::newFrame;
    const Host::SamplesHook sound = Host::outputSamples;
    Host::newFrame = nullptr;
    CPU::RunFrame();
    Kept& kept = TheKept();
    Keep(kept);
    Host::outputSamples = nullptr;
    for (int i = 1; i <= frames; ++i) {
        if (i == frames) Host::newFrame = picture;
        CPU::RunFrame();
    }
    Host::newFrame = picture;
    Host::outputSamples = sound;
    Restore(kept);
}

}  // namespace RunAhead
