// Numbered save-state slots: slot 0 is the game's own save state,
// GAME.quilsav; slots 1-9 sit beside it as GAME.n.quilsav. Each saved slot
// has its picture beside it, GAME[.n].quilsav.png, holding the frame shown
// when it was saved and, in a text chunk, the moment.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

#include "core/cart/cartridge.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/file_io.h"
#include "emulator/png.h"

namespace Emulator {

namespace {
int32_t saveSlot = 0;
bool slotsAsked = false;
uint32_t slotsSaved = 0;

constexpr const char* kTimeKeyword = "Creation Time";
// A picture file is a few tens of kilobytes; anything far larger is not ours.
constexpr size_t kPictureCap = 4u << 20;

std::string LocalTime(std::time_t when) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
}  // namespace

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

std::string SlotPicturePath(int32_t slot) { return SaveSlotPath(slot) + ".png"; }

bool SaveSlotPicture(int32_t slot) {
    slotsSaved++;
    std::vector<uint8_t> png = Png::Encode(LastFrame(), 256, 240);
    Png::AddText(png, kTimeKeyword, LocalTime(std::time(nullptr)));
    const std::string path = SlotPicturePath(slot);
    if (Files::ReplaceFileAtomically(path, png.data(), png.size())) return true;
    // An older slot's picture must not stand for the new state.
    std::remove(path.c_str());
    return false;
}

SlotView ReadSlot(int32_t slot) {
    SlotView view;
    struct stat info;
    if (stat(SaveSlotPath(slot).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return view;
    view.used = true;
    std::vector<uint8_t> file;
    if (Files::ReadFileCapped(SlotPicturePath(slot), kPictureCap, file) == Files::ReadResult::OK) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        std::string error;
        if (Png::Decode(file, pixels, w, h, error) && w == 256 && h == 240) view.pixels = std::move(pixels);
        view.time = Png::FindText(file, kTimeKeyword);
    }
    // Without its picture's note, the state file's own time stands in.
    if (view.time.empty()) view.time = LocalTime(info.st_mtime);
    return view;
}

void AskForSlots() { slotsAsked = true; }

bool TakeSlotsAsked() { return std::exchange(slotsAsked, false); }

uint32_t SlotsSavedCount() { return slotsSaved; }

}  // namespace Emulator
