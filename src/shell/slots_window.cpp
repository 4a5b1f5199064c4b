#include "shell/slots_window.h"

#include <SDL.h>
#include <imgui.h>

#include "core/cart/cartridge.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"

namespace Shell::SlotsWindow {

namespace {
struct Shown {
    std::string caption = "Empty";
    SDL_Texture* texture = nullptr;
};
Shown shown[Emulator::kSaveSlots];
bool open = false;
// What the slots were read for: the game, the pictures saved by then, and
// whether the window was open (opening it reads the folder again).
std::string readFor;
uint32_t readAtSave = 0;
bool readWhileOpen = false;

void Reread(SDL_Renderer* renderer) {
    for (Shown& s : shown) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = nullptr;
    }
    const bool loaded = Emulator::IsLoaded();
    for (int slot = 0; slot < Emulator::kSaveSlots; ++slot) {
        Shown& s = shown[slot];
        const Emulator::SlotView view = loaded ? Emulator::ReadSlot(slot) : Emulator::SlotView();
        s.caption = view.used ? view.time : "Empty";
        if (view.pixels.empty() || !renderer) continue;
        s.texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, 256, 240);
        if (s.texture) SDL_UpdateTexture(s.texture, nullptr, view.pixels.data(), 256 * 4);
    }
}
}  // namespace

bool IsOpen() { return open; }
void SetOpen(bool on) { open = on; }
const std::string& Caption(int slot) { return shown[slot].caption; }
bool HasPicture(int slot) { return shown[slot].texture != nullptr; }

void Release() {
    readWhileOpen = false;  // the next frame open reads the slots again
    for (Shown& s : shown) {
        if (s.texture) SDL_DestroyTexture(s.texture);
        s.texture = nullptr;
    }
}

void Draw(SDL_Renderer* renderer) {
    const std::string game = Emulator::IsLoaded() ? Cartridge::GetGameName() : std::string();
    if (open && (!readWhileOpen || game != readFor || Emulator::SlotsSavedCount() != readAtSave)) {
        Reread(renderer);
        readFor = game;
        readAtSave = Emulator::SlotsSavedCount();
    }
    readWhileOpen = open;
    if (!open) return;
    constexpr float kWidth = 128, kHeight = 120;  // half the console's picture
    ImGui::SetNextWindowPos(ImVec2(40, 50), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Save Slots", &open, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::End();
        return;
    }
    if (game.empty()) ImGui::TextUnformatted("No game is in: slots are kept per game.");
    for (int slot = 0; slot < Emulator::kSaveSlots; ++slot) {
        if (slot % 5) ImGui::SameLine();
        ImGui::BeginGroup();
        ImGui::PushID(slot);
        const bool chosen = slot == Emulator::GetSaveSlot();
        ImGui::Text(chosen ? "> Slot %d" : "  Slot %d", slot);
        const Shown& s = shown[slot];
        if (s.texture) {
            if (ImGui::ImageButton(reinterpret_cast<ImTextureID>(s.texture), ImVec2(kWidth, kHeight)))
                Emulator::SetSaveSlot(slot);
        } else if (ImGui::Button(s.caption == "Empty" ? "Empty" : "No picture", ImVec2(kWidth, kHeight))) {
            Emulator::SetSaveSlot(slot);
        }
        ImGui::TextUnformatted(s.caption == "Empty" ? "" : s.caption.c_str());
        ImGui::PopID();
        ImGui::EndGroup();
    }
    ImGui::End();
}

}  // namespace Shell::SlotsWindow
