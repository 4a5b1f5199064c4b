// The Sunsoft 5B's three squares, noise and envelope. The chip runs event
// to event (the next square edge, noise step or envelope step) and hands the
// amplified mix on whenever it changes.
#include "core/apu/chips/sunsoft5b_sound.h"

#include <cmath>

#include "core/apu/chips/chip_state.h"

namespace APU {

namespace {

constexpr uint8_t kStateVersion = 1;
// A channel at 4-bit volume 12 (5-bit level 25) is a full console pulse.
constexpr int kPulseEquivalentLevel = 25;

struct AmplitudeTable {
    float level[32];
    AmplitudeTable() {
        level[0] = 0.0f;
        for (int l = 1; l < 32; ++l) level[l] = float(std::pow(10.0, (l - kPulseEquivalentLevel) * 1.5 / 20.0));
    }
};
const AmplitudeTable& Amplitudes() {
    static const AmplitudeTable table;
    return table;
}

}  // namespace

float Sunsoft5bSound::Amplitude(int level) { return Amplitudes().level[level & 31]; }

float Sunsoft5bSound::Amplifier(float sum) { return kClip * std::tanh(sum / kClip); }

const char* Sunsoft5bSound::ChannelName(int channel) const {
    static const char* const kNames[3] = {"5B Square A", "5B Square B", "5B Square C"};
    return channel >= 0 && channel < 3 ? kNames[channel] : "";
}

void Sunsoft5bSound::MuteChannel(int channel, bool muted) {
    if (channel < 0 || channel >= 3) return;
    muted_[channel] = muted;
    Emit(now_, Mix());
}

void Sunsoft5bSound::Reset() {
    latch_ = 0;
    std::fill(std::begin(regs_), std::end(regs_), uint8_t(0));
    for (int i = 0; i < 3; ++i) {
        toneCount_[i] = 0;
        toneHigh_[i] = false;
    }
    noiseCount_ = 0;
    lfsr_ = 1;
    envCount_ = 0;
    envStep_ = 0;
    envAttack_ = false;
    envHolding_ = false;
}

int32_t Sunsoft5bSound::TonePeriod(int channel) const {
    const int period = regs_[2 * channel] | (regs_[2 * channel + 1] & 0x0F) << 8;
    return 16 * std::max(1, period);
}

float Sunsoft5bSound::Mix() const {
    const int mixer = regs_[7];
    const bool noise = lfsr_ & 1;
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        if (muted_[i]) continue;
        const bool tone = toneHigh_[i] || (mixer & (1 << i));
        const bool noisy = noise || (mixer & (8 << i));
        if (!tone || !noisy) continue;
        const uint8_t v = regs_[8 + i];
        const int level = v & 0x10 ? EnvelopeLevel() : (v & 0x0F ? 2 * (v & 0x0F) + 1 : 0);
        sum += Amplitude(level);
    }
    return Amplifier(sum);
}

// One envelope step: along the ramp, then at its end by the shape bits.
void Sunsoft5bSound::ClockEnvelope() {
    if (envHolding_) return;
    if (++envStep_ < 32) return;
    const uint8_t shape = regs_[13];
    const bool cont = shape & 8, alternate = shape & 2, hold = shape & 1;
    envStep_ = 31;
    if (!cont) {
        envAttack_ = false;  // down at 0 for good
        envHolding_ = true;
    } else if (hold) {
        if (alternate) envAttack_ = !envAttack_;
        envHolding_ = true;
    } else {
        if (alternate) envAttack_ = !envAttack_;
        envStep_ = 0;
    }
}

void Sunsoft5bSound::RestartEnvelope() {
    envStep_ = 0;
    envCount_ = 0;
    envAttack_ = regs_[13] & 4;
    envHolding_ = false;
}

void Sunsoft5bSound::RunTo(int32_t time) {
    while (now_ < time) {
        int32_t step = time - now_;
        int32_t tone[3];
        for (int i = 0; i < 3; ++i) {
            tone[i] = TonePeriod(i);
            step = std::min(step, std::max(1, tone[i] - toneCount_[i]));
        }
        const int32_t noise = NoisePeriod();
        step = std::min(step, std::max(1, noise - noiseCount_));
        const int32_t env = EnvelopePeriod();
        if (!envHolding_) step = std::min(step, std::max(1, env - envCount_));
        now_ += step;
        for (int i = 0; i < 3; ++i) {
            toneCount_[i] += step;
            if (toneCount_[i] >= tone[i]) {
                toneCount_[i] = 0;
                toneHigh_[i] = !toneHigh_[i];
            }
        }
        noiseCount_ += step;
        if (noiseCount_ >= noise) {
            noiseCount_ = 0;
            const uint32_t feedback = (lfsr_ ^ (lfsr_ >> 3)) & 1;
            lfsr_ = (lfsr_ >> 1) | feedback << 16;
        }
        if (!envHolding_) {
            envCount_ += step;
            if (envCount_ >= env) {
                envCount_ = 0;
                ClockEnvelope();
            }
        }
        Emit(now_, Mix());
    }
}

void Sunsoft5bSound::WriteRegister(uint16_t address, uint8_t value) {
    if (address >= 0xC000 && address < 0xE000) {
        latch_ = value;
        return;
    }
    if (address < 0xE000 || (latch_ & 0xF0)) return;
    const int reg = latch_ & 0x0F;
    regs_[reg] = value;
    if (reg == 13) RestartEnvelope();
    Emit(now_, Mix());
}

// The state: a version byte, the latch, the sixteen registers, per square
// its count (4) and edge, the noise count (4) and shift register (4), the
// envelope's count (4), step and flags (attack, holding).
void Sunsoft5bSound::Save(std::vector<uint8_t>& out) const {
    ChipState::Writer w(out);
    w.U8(kStateVersion);
    w.U8(latch_);
    for (uint8_t r : regs_) w.U8(r);
    for (int i = 0; i < 3; ++i) {
        w.I32(toneCount_[i]);
        w.U8(toneHigh_[i]);
    }
    w.I32(noiseCount_);
    w.U32(lfsr_);
    w.I32(envCount_);
    w.U8(envStep_);
    w.U8(uint8_t(envAttack_ | envHolding_ << 1));
}

bool Sunsoft5bSound::Load(const uint8_t* data, size_t size) {
    ChipState::Reader r(data, size);
    if (r.U8() != kStateVersion) return false;
    const uint8_t latch = r.U8();
    uint8_t regs[16];
    for (uint8_t& reg : regs) reg = r.U8();
    int32_t toneCount[3];
    bool toneHigh[3];
    for (int i = 0; i < 3; ++i) {
        toneCount[i] = r.I32(0, 16 * 0xFFF);
        toneHigh[i] = r.U8(0, 1);
    }
    const int32_t noiseCount = r.I32(0, 32 * 31);
    const uint32_t lfsr = r.U32();
    const int32_t envCount = r.I32(0, 16 * 0xFFFF);
    const uint8_t envStep = r.U8(0, 31);
    const uint8_t flags = r.U8(0, 3);
    // A zero shift register would stay zero: no running chip holds one.
    if (!r.Whole() || lfsr == 0 || lfsr >= (1u << 17)) return false;
    latch_ = latch;
    std::copy(std::begin(regs), std::end(regs), regs_);
    for (int i = 0; i < 3; ++i) {
        toneCount_[i] = toneCount[i];
        toneHigh_[i] = toneHigh[i];
    }
    noiseCount_ = noiseCount;
    lfsr_ = lfsr;
    envCount_ = envCount;
    envStep_ = envStep;
    envAttack_ = flags & 1;
    envHolding_ = flags & 2;
    return true;
}

}  // namespace APU
