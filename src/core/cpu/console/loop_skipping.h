// Console timing's idle-loop skipping (loop_skipping.cpp has what it
// assumes). The decoder sets loopJumped on a taken backward jump or branch;
// the frame loop calls SkipIdlePasses with the jump's address once the
// instruction has ended.
#pragma once

#include <cstdint>

namespace CPU::ConsoleTiming {

extern bool loopJumped;
// At a frame's start: nothing is matched across what happened between
// frames; `on` says whether this frame may skip.
void StartLoopSkipping(bool on);
void SkipIdlePasses(uint16_t at);

}  // namespace CPU::ConsoleTiming
