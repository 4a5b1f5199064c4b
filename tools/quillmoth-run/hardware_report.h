// --hardware-report FILE: the run watched for what a console may not do as
// this emulator does, then compared in both timings; the report to FILE.
#pragma once

#include <string>

#include "emulator/input_script.h"

namespace RunnerReport {

// Before the first frame; `powerOn`: the run starts from power-on (no state).
void Start(bool powerOn);
// One frame through the watch.
void RunFrame();
// After the last of `frames` frames: the timing comparison (from power-on
// only) and the report written. False, with the reason, when the file
// cannot be written.
bool Finish(const std::string& file, int frames, const InputScript::Script& script, bool powerOn, std::string& error);

}  // namespace RunnerReport
