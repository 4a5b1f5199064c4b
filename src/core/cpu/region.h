// The three consoles the core runs as: the NTSC console (2A03 CPU, 2C02
// PPU), the PAL console (2A07, 2C07) and the Dendy (a Famicom-compatible
// console with a PAL-rate clock and 312 lines, but the NTSC ratio of three
// PPU dots a CPU cycle and the NTSC sound tables). Kept apart from cpu.h so
// that the PPU and the sound unit can read their part of it: this header
// includes nothing of the core.
//
// Dots per CPU cycle: the NTSC CPU divides the master clock by 12 and the
// PPU by 4 (three dots a cycle); the PAL CPU divides by 16 and the PPU by 5,
// 3.2 dots a cycle, which the clock runs as 16 dots every five CPU cycles:
// four cycles of three dots and one of four. The fifth cycle after power-on
// is the first four-dot one, and dotPhase says where in the five the CPU is.
//
// The frame budget (CPU cycles per frame of the frame loop) is the PPU's
// frame in CPU cycles rounded up, as NTSC's 29781 is its 29780.5: PAL's
// 341 x 312 / 3.2 = 33247.5 gives 33248, the Dendy's 341 x 312 / 3 = 35464.
#pragma once

#include <cstdint>
#include <string_view>

namespace CPU {

enum class Region : uint8_t { NTSC = 0, PAL = 1, DENDY = 2 };
inline constexpr int kRegionCount = 3;

struct RegionTiming {
    Region region;
    const char* name;       // "NTSC", "PAL", "Dendy"
    const char* key;        // "ntsc", "pal", "dendy": settings, scripts, the runner
    int32_t cpuDivider;     // master clocks per CPU cycle
    int32_t ppuDivider;     // master clocks per PPU dot
    double masterClock;     // Hz
    int32_t lines;          // lines per frame, the pre-render line included
    int32_t vblankLine;     // the line whose dot 1 sets vertical blank
    bool oddFrameSkip;      // the odd frame's pre-render line drops a dot while rendering
    double frameCycles;     // the frame loop's budget
    long clockRate;         // CPU cycles per second, the sound unit's clock
    double frameRate;       // PPU frames per second
    bool palSound;          // the sound unit's PAL noise, sample and sequencer tables
};

inline constexpr RegionTiming kRegionTimings[kRegionCount] = {
    {Region::NTSC, "NTSC", "ntsc", 12, 4, 21477272.0, 262, 241, true, 29781.0, 1789773, 60.0988, false},
    {Region::PAL, "PAL", "pal", 16, 5, 26601712.0, 312, 241, false, 33248.0, 1662607, 50.0070, true},
    {Region::DENDY, "Dendy", "dendy", 15, 5, 26601712.0, 312, 291, false, 35464.0, 1773448, 50.0070, false},
};
inline constexpr const RegionTiming& TimingOf(Region r) { return kRegionTimings[int(r)]; }
// The region whose key is `key`; false for none.
inline bool RegionOfKey(std::string_view key, Region& out) {
    for (const RegionTiming& t : kRegionTimings)
        if (key == t.key) return out = t.region, true;
    return false;
}

// The console the machine runs as (Console::SetRegion changes it).
extern Region region;
// PAL: 16 dots every five cycles; the others three every cycle.
extern bool palDots;
extern uint8_t dotPhase;  // 0-4: the cycles of the current five already run
// The frame loop's budget in the current region (NTSC's kFrameCycles).
extern double frameCycles;

// The dots of the next CPU cycle, moving on through the five.
[[gnu::always_inline]] inline int32_t NextCycleDots() {
    if (!palDots) return 3;
    if (++dotPhase == 5) {
        dotPhase = 0;
        return 4;
    }
    return 3;
}
// The dots of the next n cycles, without moving on.
inline int32_t DotsOfCycles(int32_t n) { return palDots ? 3 * n + (dotPhase + n) / 5 : 3 * n; }
// Moves on by n cycles and returns their dots.
inline int32_t TakeCycleDots(int32_t n) {
    const int32_t dots = DotsOfCycles(n);
    if (palDots) dotPhase = uint8_t((dotPhase + n) % 5);
    return dots;
}

}  // namespace CPU
