// The rewind history: a ring of whole-machine snapshots (each the record and
// its extension), one every fourth pass, stepped back through one every
// other pass while the button is held.
#include <algorithm>
#include <string>
#include <vector>

#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/record_extension.h"
#include "core/machine/savestate.h"
#include "emulator/emulator.h"

namespace Emulator {

namespace {

// Allocated once for the whole run (about 3.8 MB) and never resized.
CPU::SaveData* RewindData() {
    static CPU::SaveData* const ring = new CPU::SaveData[kRewindSlots];
    return ring;
}

// Each slot's record extension (the board memory past the record, 12 bytes
// where the board has none). A slot's vector keeps its capacity, so captures
// allocate only while the first round fills the ring or a game with more
// board memory starts.
std::vector<uint8_t>* RewindExtensions() {
    static std::vector<uint8_t>* const extensions = new std::vector<uint8_t>[kRewindSlots];
    return extensions;
}

void Capture(int32_t slot) {
    RewindData()[slot] = CPU::GrabSaveData();
    RecordExtension::Grab(*Cartridge::GetMapper(), RecordExtension::Use::REWIND, RewindExtensions()[slot]);
}

// The slot was captured from the running game, so its extension fits; it is
// read and checked all the same, and left out if it somehow does not.
void Restore(int32_t slot) {
    RecordExtension::View extension;
    std::string unused;
    if (!RecordExtension::Read(RewindExtensions()[slot], extension, unused) ||
        !RecordExtension::Check(extension, *Cartridge::GetMapper(), unused))
        extension = RecordExtension::View{};
    CPU::LoadSaveData(RewindData()[slot], extension);
}

int32_t currentRewindFrame = 0;
int32_t validRewindFrameCount = 0;
bool bCurrentlyRewinding = false;
bool bReachedEndOfRewind = false;

}  // namespace

void UpdateRewind() {
    if (emulatorFrameCount % 4 != 0 || bCurrentlyRewinding) return;
    Capture(currentRewindFrame);
    currentRewindFrame += 1;
    validRewindFrameCount = std::min(kRewindSlots, std::max(0, validRewindFrameCount + 1));
    currentRewindFrame %= kRewindSlots;
}

void Rewind(bool isRewinding) {
    if (!IsLoaded() || emulatorFrameCount % 2 == 0) return;
    if (!isRewinding) {
        bReachedEndOfRewind = false;
        bCurrentlyRewinding = false;
        RewindPause(false);
        return;
    }
    if (bReachedEndOfRewind) {
        RewindPause(true);
        return;
    }
    if (!bCurrentlyRewinding) {
        bCurrentlyRewinding = true;
        bReachedEndOfRewind = false;
        ShowMessage("REWINDING");
    }
    if (validRewindFrameCount > 0) {
        currentRewindFrame = (currentRewindFrame - 1 + kRewindSlots) % kRewindSlots;
        Restore(currentRewindFrame);
        validRewindFrameCount -= 1;
    }
    if (validRewindFrameCount == 0) {
        bReachedEndOfRewind = true;
        ShowMessage("END OF REWIND");
    }
}

void ResetRewind() {
    bReachedEndOfRewind = false;
    bCurrentlyRewinding = false;
    RewindPause(false);
    currentRewindFrame = 0;
    validRewindFrameCount = 0;
    RewindData();
}

int32_t GetRewindPosition() { return currentRewindFrame; }
int32_t GetValidRewindCount() { return validRewindFrameCount; }
bool IsRewinding() { return bCurrentlyRewinding; }
bool ReachedEndOfRewind() { return bReachedEndOfRewind; }

}  // namespace Emulator
