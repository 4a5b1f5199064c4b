#include "shell/cheats_window.h"

#include <imgui.h>

#include "emulator/cheat_list.h"
#include "emulator/emulator.h"

namespace Shell::CheatsWindow {

namespace {
bool open = false;
std::string error;
char typed[32] = {};
}  // namespace

bool IsOpen() { return open; }
void SetOpen(bool on) { open = on; }
const std::string& LastError() { return error; }

void Submit(const std::string& text) {
    if (!Emulator::IsLoaded()) {
        error = "No game is in: cheats are kept per game.";
        return;
    }
    if (Emulator::AddCheat(text, error)) error.clear();
}

void Draw() {
    if (!open) return;
    ImGui::SetNextWindowSize(ImVec2(360, 320), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2(60, 60), ImGuiCond_FirstUseEver);
    if (!ImGui::Begin("Cheats", &open)) {
        ImGui::End();
        return;
    }
    ImGui::SetNextItemWidth(160);
    const bool entered = ImGui::InputText("##code", typed, sizeof typed, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Add") || entered) {
        Submit(typed);
        if (error.empty()) typed[0] = '\0';
    }
    if (!error.empty()) ImGui::TextWrapped("%s", error.c_str());
    ImGui::Separator();
    const auto& list = Emulator::CheatList();
    if (list.empty()) ImGui::TextUnformatted(Emulator::IsLoaded() ? "No codes for this game." : "No game is in.");
    for (size_t i = 0; i < list.size(); ++i) {
        ImGui::PushID(int(i));
        bool on = list[i].on;
        if (ImGui::Checkbox(list[i].text.c_str(), &on)) Emulator::SetCheatOn(i, on);
        ImGui::SameLine(220);
        const bool remove = ImGui::SmallButton("Remove");
        ImGui::PopID();
        if (remove) {
            Emulator::RemoveCheat(i);
            break;
        }
    }
    ImGui::End();
}

}  // namespace Shell::CheatsWindow
