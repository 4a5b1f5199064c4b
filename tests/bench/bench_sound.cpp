// Cost of sound synthesis per emulated frame: all five channels busy (the
// worst case a game produces), and the usual case of two pulses and the
// triangle, through the generator and the band-limited buffer.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/apu/blip_buffer.h"
#include "core/apu/nes_apu.h"

namespace {

constexpr int32_t kFrame = 29781;

int Bytes(void*, unsigned address) { return int((address * 37u) ^ (address >> 3)) & 0xFF; }

void Synthesis(benchmark::State& state, bool everything) {
    Blip_Buffer buffer;
    buffer.sample_rate(96000);
    buffer.clock_rate(1789773);
    Nes_Apu apu;
    apu.output(&buffer);
    apu.dmc_reader(Bytes, nullptr);
    std::vector<int16_t> out(4096);
    const int notes[8] = {427, 380, 339, 320, 285, 254, 226, 213};
    int frame = 0;
    for (auto _ : state) {
        const int n = notes[frame / 8 % 8];
        apu.write_register(0, 0x4015, everything ? 0x1F : 0x07);
        apu.write_register(10, 0x4000, 0xBF);
        apu.write_register(10, 0x4002, n & 0xFF);
        apu.write_register(10, 0x4003, n >> 8);
        apu.write_register(20, 0x4004, 0x7F);
        apu.write_register(20, 0x4006, (n / 2) & 0xFF);
        apu.write_register(20, 0x4007, 0x00);
        apu.write_register(30, 0x4008, 0xFF);
        apu.write_register(30, 0x400A, (n * 2) & 0xFF);
        apu.write_register(30, 0x400B, (n * 2) >> 8);
        if (everything) {
            apu.write_register(40, 0x400C, 0x3F);
            apu.write_register(40, 0x400E, 0x02);  // fast noise: many steps
            apu.write_register(40, 0x400F, 0x08);
            apu.write_register(50, 0x4010, 0x4F);  // looping sample, fastest rate
            apu.write_register(50, 0x4013, 0x10);
        }
        apu.end_frame(kFrame);
        buffer.end_frame(kFrame);
        benchmark::DoNotOptimize(buffer.read_samples(out.data(), 4096));
        ++frame;
    }
    state.SetLabel("per emulated frame");
}

void BM_SoundBusyFrame(benchmark::State& state) { Synthesis(state, true); }
void BM_SoundTypicalFrame(benchmark::State& state) { Synthesis(state, false); }
BENCHMARK(BM_SoundBusyFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SoundTypicalFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
