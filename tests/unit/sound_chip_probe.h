// Drives a cartridge sound chip directly, without the mixer: the test picks
// the time of each register write and records every level the chip reports.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/apu/sound_chip.h"

namespace chip_probe {

struct Recorder : APU::SoundOutput {
    std::vector<std::pair<int32_t, float>> changes;
    void Level(int32_t time, float level) override { changes.push_back({time, level}); }

    // The level in force at `time` (0 before the first change).
    float At(int32_t time) const {
        float level = 0;
        for (const auto& [t, l] : changes) {
            if (t > time) break;
            level = l;
        }
        return level;
    }
    // The times at which the level rose through `threshold`.
    std::vector<int32_t> Rises(float threshold) const {
        std::vector<int32_t> out;
        float last = 0;
        for (const auto& [t, l] : changes) {
            if (last < threshold && l >= threshold) out.push_back(t);
            last = l;
        }
        return out;
    }
};

// The chip with its clock and register writes in the test's hands.
template <class Chip>
struct Probe : Chip {
    Recorder out;
    template <class... Args>
    explicit Probe(Args... args) : Chip(args...) {
        this->Connect(&out);
    }
    void At(int32_t time, uint16_t address, uint8_t value) {
        this->RunTo(time);
        this->WriteRegister(address, value);
    }
    uint8_t ReadAt(int32_t time, uint16_t address) {
        this->RunTo(time);
        return this->ReadRegister(address);
    }
    void Run(int32_t time) { this->RunTo(time); }
};

}  // namespace chip_probe
