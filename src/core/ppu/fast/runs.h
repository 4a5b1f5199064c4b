// Shared by the PPU's fast paths: the runs of dots that tile_runs.cpp takes
// in one go and catch_up.cpp hands to it.
#pragma once

#include <cstdint>

#include "core/ppu/dots.h"
#include "core/ppu/ppu.h"

namespace PPU {

// The pixel and fetch dots from ppuCycle, `count` of them, all within one
// run of them (2-255 or 322-337) of a rendered line.
void RunFetchSpan(int32_t count);
// Dots 250-257, the line's last tile, from ppuCycle = 250.
void RunLineTail();
// The dots from ppuCycle (258-321) of a rendered line before the last
// visible one to dot 1 of the next line, the dots of each action in their
// order: those between do nothing.
void RunLineEnd();
// How many dots RunLineEnd runs (the odd frame's pre-render line is one dot short).
inline int32_t LineEndDots() {
    const bool skip = !isEvenFrame && EitherRendering() && scanline == Dots::kPreRenderLine && Dots::oddFrameSkip;
    return Dots::kLineDots - (skip ? 1 : 0) - ppuCycle + Dots::kFirstPixelDot;
}

}  // namespace PPU
