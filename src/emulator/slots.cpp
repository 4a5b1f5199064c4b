// Numbered save-state slots: slot 0 is the game's own save state,
// GAME.quilsav; slots 1-9 sit beside it as GAME.n.quilsav.
#include <algorithm>

#include "core/cart/cartridge.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"

namespace Emulator {

namespace {
int32_t saveSlot = 0;
}

int32_t GetSaveSlot() { return saveSlot; }

void SetSaveSlot(int32_t slot) { saveSlot = std::clamp(slot, 0, kSaveSlots - 1); }

void ChangeSaveSlot(int32_t step) {
    SetSaveSlot(saveSlot + step);
    ShowMessage("SLOT " + std::to_string(saveSlot));
}

std::string SaveSlotPath(int32_t slot) {
    const std::string base = GetSavePath() + Cartridge::GetGameName();
    return slot == 0 ? base + ".quilsav" : base + "." + std::to_string(slot) + ".quilsav";
}

}  // namespace Emulator
