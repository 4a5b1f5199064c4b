// The rewind history: a ring of whole-machine snapshots, one every fourth
// pass, stepped back through one every other pass while the button is held.
#include <algorithm>

#include "core/cpu/cpu.h"
#include "core/machine/savestate.h"
#include "emulator/emulator.h"

namespace Emulator {

namespace {

// Allocated once for the whole run (about 3.8 MB) and never resized.
CPU::SaveData* RewindData() {
    static CPU::SaveData* const ring = new CPU::SaveData[kRewindSlots];
    return ring;
}

int32_t currentRewindFrame = 0;
int32_t validRewindFrameCount = 0;
bool bCurrentlyRewinding = false;
bool bReachedEndOfRewind = false;

}  // namespace

void UpdateRewind() {
    if (emulatorFrameCount % 4 != 0 || bCurrentlyRewinding) return;
    RewindData()[currentRewindFrame] = CPU::GrabSaveData();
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
        CPU::LoadSaveData(RewindData()[currentRewindFrame]);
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
