#include "hardware_report.h"

#include <cstdio>
#include <fstream>

#include "core/debug/debugger.h"
#include "core/debug/hardware_report.h"
#include "core/machine/console.h"
#include "core/machine/joypad.h"

namespace RunnerReport {

void Start(bool powerOn) { HardwareReport::Start(powerOn); }

void RunFrame() {
    Debug::RunFrame();
    HardwareReport::FrameDone();
}

bool Finish(const std::string& file, int frames, const InputScript::Script& script, bool powerOn, std::string& error) {
    HardwareReport::Stop();
    std::string note;
    if (powerOn) {
        HardwareReport::CompareTimings(frames, [&script](int frame) {
            Joypad::input[0] = script.ButtonsAt(0, frame);
            Joypad::input[1] = script.ButtonsAt(1, frame);
            if (script.powers.count(frame)) Console::PowerOn();
            if (script.resets.count(frame)) Console::Reset();
        });
    } else {
        note = "(the timings are compared only from power-on; this run began from a save state)\n";
    }
    const std::string text = HardwareReport::Text() + note;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out || !(out << text) || !out.flush()) {
        error = "cannot write " + file;
        return false;
    }
    size_t places = HardwareReport::Findings().size();
    std::printf("hardware report: %zu place%s in %s\n", places, places == 1 ? "" : "s", file.c_str());
    return true;
}

}  // namespace RunnerReport
