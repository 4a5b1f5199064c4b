// The differential tests' one harness: a program runs from power-on once with
// the fast paths (the lazily run PPU and its event schedule, the predicted
// status reads, the tile runs, the skipped waits, idle loops, BRK loops and
// NOP runs, the board hooks run only where they can see a change) and once on
// the exact clock (CPU::fastPaths = false: three PPU::Execute dots before
// every CPU cycle, the board's cycle hook every cycle), and after every frame
// the two must leave the same snapshot, the same picture and the same sound.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/machine/joypad.h"
#include "core/machine/record_extension.h"
#include "core/machine/savestate.h"
#include "unit/helpers.h"

namespace differential {

struct Options {
    int frames = 60;
    // The exact run calls every board hook and reads through the board's own
    // functions (Mapper::UseEveryHook), so that what a board declares it does
    // not need (BoardNeeds) must make no difference either.
    bool everyHookInExactRun = false;
    // Between frames, what a player does: a snapshot taken and later loaded
    // (the machine jumps back, and nothing the fast paths remember may
    // survive it), and a stretch at another speed.
    bool playerActions = false;
    // Both runs in console timing (cpu/console/): every bus access at its
    // own cycle, the PPU caught up lazily or dot by dot.
    bool consoleTiming = false;
    // The console both runs are (PAL: 3.2 dots a cycle; the Dendy: 312
    // lines, vertical blank at 291); NTSC: as the header says.
    CPU::Region region = CPU::Region::NTSC;
};

// Puts the cartridge in the slot; called before each run's power-on.
using Insert = std::function<void()>;

inline Insert Inserting(std::vector<uint8_t> image) {
    return [image = std::move(image)] {
        std::string reason;
        if (!Cartridge::LoadImage(image, "program.nes", reason)) ADD_FAILURE() << "refused: " << reason;
    };
}

namespace detail {

// What a frame leaves that anyone could see.
struct FrameResult {
    CPU::SaveData record;
    uint64_t picture;
    size_t samples;
    uint64_t sound;
};

// FNV-1a over 64-bit words (a trailing part word as it is), continued from h.
inline uint64_t Hash(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (; size >= 8; p += 8, size -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; size > 0; p++, size--) h = (h ^ *p) * 1099511628211ull;
    return h;
}

inline std::vector<int16_t>& Sound() {
    static std::vector<int16_t> sound;
    return sound;
}
inline void CollectSamples(const int16_t* samples, unsigned count) {
    Sound().insert(Sound().end(), samples, samples + count);
}

// The whole machine from the same state for both runs: power-on keeps the
// palette, the scroll and the sprite slots, so the PPU's record is cleared
// first, and the controllers are released.
inline void PowerOnFromBlank() {
    PPU::SaveData blank;
    std::memset(&blank, 0, sizeof blank);
    blank.mirrorMode = PPU::mirrorMode;
    PPU::LoadSaveData(blank);
    Joypad::strobe = false;
    Joypad::joypad_bits[0] = Joypad::joypad_bits[1] = 0;
    Console::PowerOn();
    Sound().clear();
}

// Runs the program one way and calls `frame` with each frame's result; stops
// when `frame` returns false.
inline void Run(const Insert& insert, const Options& options, bool fast,
                const std::function<bool(int, const FrameResult&)>& frame) {
    const Host::SamplesHook oldOutput = Host::outputSamples;
    Host::outputSamples = CollectSamples;
    insert();
    if (!fast && options.everyHookInExactRun) Cartridge::GetMapper()->UseEveryHook();
    CPU::SetConsoleTiming(options.consoleTiming);
    if (options.region != CPU::Region::NTSC) Console::regionChoice = options.region;
    PowerOnFromBlank();
    CPU::fastPaths = fast;
    CPU::SaveData earlier{};
    std::vector<uint8_t> earlierExtension;  // another console's: its region section
    uint64_t sound = Hash(nullptr, 0);
    size_t hashed = 0;  // samples in `sound`
    const int n = options.frames;
    for (int f = 0; f < n; f++) {
        Joypad::input[0] = uint8_t(f * 37);  // some buttons, so programs that read them move
        if (options.playerActions) {
            if (f == n / 3) {
                earlier = CPU::GrabSaveData();
                if (options.region != CPU::Region::NTSC)
                    RecordExtension::Grab(*Cartridge::GetMapper(), RecordExtension::Use::REWIND, earlierExtension);
            }
            if (f == n / 2) {
                // The bare record is the design's timing on NTSC; console
                // timing's own state and another console's are in the
                // extension, which only another console's run keeps.
                RecordExtension::View view;
                std::string reason;
                if (!earlierExtension.empty() && !RecordExtension::Read(earlierExtension, view, reason))
                    ADD_FAILURE() << reason;
                CPU::LoadSaveData(earlier, view);
                CPU::SetConsoleTiming(options.consoleTiming);
            }
            if (f == 2 * n / 3) CPU::AdjustSpeed(1.5);
            if (f == 3 * n / 4) CPU::AdjustSpeed(1.0);
        }
        CPU::RunFrame();
        sound = Hash(Sound().data() + hashed, (Sound().size() - hashed) * sizeof(int16_t), sound);
        hashed = Sound().size();
        const FrameResult result{CPU::GrabSaveData(), Hash(PPU::pixelBuffer, sizeof PPU::pixelBuffer), hashed, sound};
        if (!frame(f, result)) break;
    }
    CPU::fastPaths = true;
    CPU::SetConsoleTiming(false);
    Console::regionChoice.reset();
    CPU::AdjustSpeed(1.0);
    Joypad::input[0] = 0;
    Host::outputSamples = oldOutput;
}

}  // namespace detail

// Runs the program both ways and says where they first part ("snapshot
// differs after frame 3 at record offset 2052", "picture differs after frame
// 7", ...): empty when every frame ends the same.
inline std::string FirstDifference(const Insert& insert, const Options& options) {
    std::vector<detail::FrameResult> fast;
    fast.reserve(size_t(options.frames));
    detail::Run(insert, options, true, [&](int, const detail::FrameResult& r) {
        fast.push_back(r);
        return true;
    });
    std::string difference;
    detail::Run(insert, options, false, [&](int f, const detail::FrameResult& exact) {
        if (size_t(f) >= fast.size()) {
            difference = "the fast run stopped before frame " + std::to_string(f + 1);
            return false;
        }
        const detail::FrameResult& lazy = fast[size_t(f)];
        const std::string after = " after frame " + std::to_string(f + 1);
        const uint8_t* a = reinterpret_cast<const uint8_t*>(&exact.record);
        const uint8_t* b = reinterpret_cast<const uint8_t*>(&lazy.record);
        const auto diff = std::mismatch(a, a + sizeof(CPU::SaveData), b);
        if (diff.first != a + sizeof(CPU::SaveData))
            difference = "snapshot differs" + after + " at record offset " + std::to_string(diff.first - a);
        else if (exact.picture != lazy.picture)
            difference = "picture differs" + after;
        else if (exact.samples != lazy.samples)
            difference = "sample count differs" + after;
        else if (exact.sound != lazy.sound)
            difference = "sound differs" + after;
        return difference.empty();
    });
    return difference;
}

}  // namespace differential
