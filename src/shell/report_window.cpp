#include "shell/report_window.h"

#include <imgui.h>

#include <algorithm>

#include "core/debug/debugger.h"
#include "core/debug/hardware_report.h"
#include "core/machine/joypad.h"
#include "core/machine/music_player.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/recording.h"

namespace Shell::HardwareReportTab {

namespace {
std::string text = "No report yet: choose the frames and press Run.";
int frames = 300;

void NoButtons(int) { Joypad::input[0] = Joypad::input[1] = 0; }

// A breakpoint met on the way stops nothing here: the report runs on.
bool RunOneFrame() {
    if (Debug::Paused()) Debug::Continue();
    return Debug::RunFrame();
}
}  // namespace

const std::string& Text() { return text; }

void Run(int count) {
    count = std::clamp(count, 1, 3600);
    if (!Emulator::IsLoaded() || MusicPlayer::Active()) {
        text = "No game is in: the report runs the current game.";
        return;
    }
    Emulator::EndRecordingAndPlayback();
    Emulator::SaveBattery();
    Emulator::Reset();  // from power-on: nothing written anywhere yet
    Debug::MachineChanged();
    HardwareReport::Start(true);
    for (int done = 0, tries = 0; done < count && tries < 4 * count + 16; ++tries) {
        NoButtons(done);
        if (RunOneFrame()) {
            HardwareReport::FrameDone();
            ++done;
        }
    }
    HardwareReport::Stop();
    HardwareReport::CompareTimings(count, NoButtons);
    Debug::MachineChanged();  // left powered on: the game starts afresh
    text = HardwareReport::Text();
}

void Draw() {
    ImGui::SetNextItemWidth(120);
    ImGui::InputInt("frames from power-on", &frames, 60, 600);
    frames = std::clamp(frames, 1, 3600);
    ImGui::SameLine();
    if (ImGui::Button("Run")) Run(frames);
    ImGui::TextDisabled("Powers the game on; no buttons are held.");
    ImGui::Separator();
    ImGui::BeginChild("report", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::TextUnformatted(text.c_str());
    ImGui::EndChild();
}

}  // namespace Shell::HardwareReportTab
