// The debugger's "Hardware Report" tab: the current game powered on and run
// for a chosen number of frames, watched for what it does that this emulator
// tolerates but a console may not, then run again in both timings to find
// where they part; the report's text is shown. The game goes on from a
// fresh power-on afterwards.
#pragma once

#include <string>

namespace Shell::HardwareReportTab {

// Runs the report for `frames` frames (1-3600) with no buttons held.
void Run(int frames);
// The last report, or a line saying none was run (or no game is in).
const std::string& Text();
// Draws the tab's contents inside the debugger window.
void Draw();

}  // namespace Shell::HardwareReportTab
