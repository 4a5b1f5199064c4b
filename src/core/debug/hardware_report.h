// The hardware report: what a program does that this emulator tolerates but
// a console may not. The program runs on the debugger's exact clock with a
// look before every instruction (Debug::instructionWatch), so the frames the
// report watches are slower while the fast paths of every other run are
// untouched; nothing here runs unless a report is under way.
//
// Each finding carries the frame, line, dot and PC of its first occurrence
// and a count, grouped by kind and by place (the PC, or the line for sprites).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace HardwareReport {

enum class Kind : uint8_t {
    PPU_WRITE_WHILE_RENDERING,  // $2005/$2006 outside the horizontal blank, $2007 at any dot
    PALETTE_OR_OAM,             // palette access, $2003/$2004 or OAM DMA during rendering
    UNWRITTEN_READ,             // RAM, PRG RAM or CHR RAM read before written; the power-up palette shown
    SPRITES_PER_LINE,           // more than eight sprites on a line
    BUS_CONFLICT,               // a write to ROM that the ROM's byte there contradicts
    UNSTABLE_OPCODE,            // ANE, LXA, SHA, SHX, SHY, TAS
    DMC_DURING_CONTROLLER,      // controller reads while DMC samples play
    TIMING_DIVERGES,            // the design's timing and console timing part ways
};
inline constexpr int kKinds = 8;
const char* KindTitle(Kind kind);

struct Finding {
    Kind kind;
    std::string text;
    uint32_t frame = 0;
    int line = 0, dot = 0;
    uint16_t pc = 0;
    uint32_t count = 0;
    std::vector<std::string> detail;  // further lines (the timing's instructions)
};

// Begins watching the machine as it stands. `powerOn`: it was just powered
// on, so nothing has been written anywhere yet (after a loaded state every
// memory counts as written).
void Start(bool powerOn);
// After each frame the report watched (frames count from 0).
void FrameDone();
// Stops watching (the debugger's frames run as before).
void Stop();
bool Active();
const std::vector<Finding>& Findings();

// Runs the program from power-on in the design's timing and in console
// timing for `frames` frames each, `beforeFrame(n)` setting the input of
// frame n, and adds a finding for the first frame after which CPU RAM or the
// picture differs, with the last instructions of each timing before it. The
// machine is left powered on in the timing it had. False when they agree.
bool CompareTimings(int frames, const std::function<void(int)>& beforeFrame);

// The report as text: the groups with their counts and places, or a line
// saying nothing was found.
std::string Text();

}  // namespace HardwareReport
