// The battery file of the running game, from the emulator's side: named
// after the game in the save folder, read when the game starts, written on
// the way out and soon after the game changes it.
#include <SDL.h>

#include "core/cart/cartridge.h"
#include "emulator/battery.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/file_io.h"

namespace Emulator {

namespace {
// A failed write says so once, not on every retry.
bool writeFailed = false;

void Written(bool ok) {
    if (!ok && !writeFailed) ShowMessage(Files::FailureMessage("BATTERY SAVE FAILED"));
    writeFailed = !ok;
}
}  // namespace

std::string BatteryPath() { return GetSavePath() + Cartridge::GetGameName() + ".sav"; }

void AttachBattery() {
    writeFailed = false;
    switch (Battery::Attach(BatteryPath())) {
        case Battery::Status::WRONG_SIZE: ShowMessage("BATTERY FILE WRONG SIZE"); break;
        case Battery::Status::UNREADABLE: ShowMessage("BATTERY FILE UNREADABLE"); break;
        default: break;
    }
}

void SaveBattery() { Written(Battery::Flush()); }

void TickBattery() { Written(Battery::Tick(SDL_GetTicks())); }

}  // namespace Emulator
