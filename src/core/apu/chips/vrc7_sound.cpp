// Konami VRC7 FM sound (see vrc7_sound.h).
#include "core/apu/chips/vrc7_sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace APU {

namespace {

constexpr uint8_t kStateVersion = 1;

// The built-in instruments 1-15, eight bytes each as registers $00-$07.
constexpr uint8_t kPatches[15][8] = {
    {0x03, 0x21, 0x05, 0x06, 0xE8, 0x81, 0x42, 0x27}, {0x13, 0x41, 0x14, 0x0D, 0xD8, 0xF6, 0x23, 0x12},
    {0x11, 0x11, 0x08, 0x08, 0xFA, 0xB2, 0x20, 0x12}, {0x31, 0x61, 0x0C, 0x07, 0xA8, 0x64, 0x61, 0x27},
    {0x32, 0x21, 0x1E, 0x06, 0xE1, 0x76, 0x01, 0x28}, {0x02, 0x01, 0x06, 0x00, 0xA3, 0xE2, 0xF4, 0xF4},
    {0x21, 0x61, 0x1D, 0x07, 0x82, 0x81, 0x11, 0x07}, {0x23, 0x21, 0x22, 0x17, 0xA2, 0x72, 0x01, 0x17},
    {0x35, 0x11, 0x25, 0x00, 0x40, 0x73, 0x72, 0x01}, {0xB5, 0x01, 0x0F, 0x0F, 0xA8, 0xA5, 0x51, 0x02},
    {0x17, 0xC1, 0x24, 0x07, 0xF8, 0xF8, 0x22, 0x12}, {0x71, 0x23, 0x11, 0x06, 0x65, 0x74, 0x18, 0x16},
    {0x01, 0x02, 0xD3, 0x05, 0xC9, 0x95, 0x03, 0x02}, {0x61, 0x63, 0x0C, 0x00, 0x94, 0xC0, 0x33, 0xF6},
    {0x21, 0x72, 0x0D, 0x00, 0xC1, 0xD5, 0x56, 0x06},
};

// The multiplier, doubled (0 is one half).
constexpr uint8_t kMultiple2[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};

struct Tables {
    // -log2(sin) of the first quarter wave in 1/256 octave units, and
    // 2^(-x/256) scaled to 11 bits, as the chip's ROMs hold them.
    std::array<uint16_t, 256> logSin;
    std::array<uint16_t, 256> exponent;
    // The key scale level by the F-number's top four bits: 8 units an octave.
    std::array<uint8_t, 16> keyScale;
    Tables() {
        const double pi = std::acos(-1.0);
        for (int i = 0; i < 256; i++) {
            logSin[size_t(i)] = uint16_t(std::lround(-std::log2(std::sin((i + 0.5) * pi / 512.0)) * 256.0));
            exponent[size_t(i)] = uint16_t(std::lround(std::exp2(i / 256.0) * 1024.0) - 1024);
        }
        for (int f = 0; f < 16; f++) keyScale[size_t(f)] = f == 0 ? 0 : uint8_t(std::lround(32 + 8 * std::log2(f)));
    }
};
const Tables& T() {
    static const Tables tables;
    return tables;
}

// The vibrato's eight steps, in F-number / 128 units (about 24 cents at most).
constexpr int kVibrato[8] = {0, 1, 2, 1, 0, -1, -2, -1};

// Which of every eight envelope ticks move, by the rate's low two bits.
constexpr uint8_t kEnvelopePattern[4][8] = {
    {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}};

}  // namespace

const char* Vrc7Sound::ChannelName(int channel) const {
    static const char* const names[] = {"VRC7 FM 1", "VRC7 FM 2", "VRC7 FM 3", "VRC7 FM 4", "VRC7 FM 5", "VRC7 FM 6"};
    return channel >= 0 && channel < 6 ? names[channel] : "";
}

void Vrc7Sound::MuteChannel(int channel, bool muted) {
    if (channel < 0 || channel >= 6) return;
    muted_[channel] = muted;
    Emit(now_, Level());
}

void Vrc7Sound::Reset() {
    std::memset(regs_, 0, sizeof regs_);
    address_ = 0;
    clock_ = 0;
    counter_ = 0;
    reset_ = false;
    for (auto& channel : ops_) channel[0] = channel[1] = Operator();
    std::memset(feedback_, 0, sizeof feedback_);
    std::memset(out_, 0, sizeof out_);
    Emit(now_, Level());
}

float Vrc7Sound::Level() const {
    int sum = 0;
    for (int c = 0; c < 6; c++) {
        if (!muted_[c]) sum += out_[c];
    }
    return float(sum) * (2.0f / 8190.0f);
}

void Vrc7Sound::RunTo(int32_t time) {
    if (time <= now_) {
        now_ = time;
        return;
    }
    while (time - now_ >= kClocksPerSample - clock_) {
        now_ += kClocksPerSample - clock_;
        clock_ = 0;
        Sample();
        Emit(now_, Level());
    }
    clock_ = uint8_t(clock_ + (time - now_));
    now_ = time;
}

void Vrc7Sound::WriteRegister(uint16_t address, uint8_t value) {
    if (address == 0xE000) {
        reset_ = value & 0x40;
        if (reset_) {
            const bool muted[6] = {muted_[0], muted_[1], muted_[2], muted_[3], muted_[4], muted_[5]};
            Reset();
            reset_ = true;
            std::memcpy(muted_, muted, sizeof muted_);
        }
        return;
    }
    if (address == 0x9010) {
        address_ = value & 0x3F;
        return;
    }
    if (address != 0x9030 || reset_) return;
    const uint8_t r = address_;
    const int channel = r & 0x0F;
    if (r >= 0x10 && channel > 5) return;  // no channels 6-8 on this chip
    if (r >= 0x08 && r < 0x10) return;
    const bool wasOn = regs_[0x20 + channel] & 0x10;
    regs_[r] = value;
    if ((r & 0xF0) == 0x20) {
        const bool on = value & 0x10;
        if (on && !wasOn) KeyOn(channel);
        if (!on && wasOn) {
            for (Operator& op : ops_[channel]) {
                if (op.stage != OFF) op.stage = RELEASE;
            }
        }
    }
}

void Vrc7Sound::KeyOn(int channel) {
    for (Operator& op : ops_[channel]) {
        op.phase = 0;
        op.stage = ATTACK;
    }
}

// One operator's output for a phase offset (in 1/1024 of a cycle) and an
// attenuation (in 1/256 octave): +-4095 at no attenuation.
int Vrc7Sound::OperatorOutput(int channel, int op, int phaseOffset, int attenuation) {
    const Tables& t = T();
    const uint8_t* patch = regs_[0x30 + channel] >> 4 ? kPatches[(regs_[0x30 + channel] >> 4) - 1] : regs_;
    const bool rectified = patch[3] & (op ? 0x10 : 0x08);
    const int index = (int(ops_[channel][op].phase >> 9) + phaseOffset) & 1023;
    const bool negative = index & 512;
    if (negative && rectified) return 0;
    const int quarter = (index & 256) ? 255 - (index & 255) : index & 255;
    const int level = t.logSin[size_t(quarter)] + attenuation;
    if (level >= 13 * 256) return 0;
    const int magnitude = ((t.exponent[size_t(255 - (level & 255))] + 1024) << 1) >> (level >> 8);
    return negative ? -magnitude : magnitude;
}

// One sample's envelope step: attack climbs exponentially toward 0, the
// other stages add 1 per move; a rate r (0-63, four per register step) moves
// every 2^(13 - r/4) samples on its pattern, faster rates several times a
// sample.
void Vrc7Sound::StepEnvelope(int channel, int index, const uint8_t* patch) {
    Operator& op = ops_[channel][index];
    const bool sustained = patch[index] & 0x20;
    const uint8_t sus = regs_[0x20 + channel] & 0x20;
    int rate4 = 0;
    switch (op.stage) {
        case ATTACK: rate4 = patch[4 + index] >> 4; break;
        case DECAY: rate4 = patch[4 + index] & 0x0F; break;
        case SUSTAIN: rate4 = sustained ? 0 : patch[6 + index] & 0x0F; break;
        case RELEASE: rate4 = sus ? 5 : sustained ? patch[6 + index] & 0x0F : 7; break;
        default: return;
    }
    if (rate4 == 0) return;
    const int keyCode = (regs_[0x20 + channel] >> 1 & 7) << 1 | (regs_[0x20 + channel] & 1);
    const int rate = std::min(63, rate4 * 4 + ((patch[index] & 0x10) ? keyCode : keyCode >> 2));
    const int high = rate >> 2;
    int moves;
    if (high < 13) {
        const int shift = 13 - high;
        if (counter_ & ((1u << shift) - 1)) return;
        moves = kEnvelopePattern[rate & 3][(counter_ >> shift) & 7];
    } else {
        moves = kEnvelopePattern[rate & 3][counter_ & 7] << (high - 12);
        if (!moves) moves = 1 << (high - 13);
    }
    if (!moves) return;
    if (op.stage == ATTACK) {
        if (high >= 15) {
            op.env = 0;
        } else {
            for (int i = 0; i < moves && op.env > 0; i++) op.env = uint8_t(op.env - ((op.env >> 3) + 1));
        }
        if (op.env == 0) op.stage = DECAY;
        return;
    }
    op.env = uint8_t(std::min(127, op.env + moves));
    const int sustainLevel = (patch[6 + index] >> 4) * 8;
    if (op.stage == DECAY && op.env >= sustainLevel) op.stage = SUSTAIN;
    if (op.env >= 127 && op.stage == RELEASE) op.stage = OFF;
}

void Vrc7Sound::Sample() {
    counter_++;
    if (reset_) return;
    const Tables& t = T();
    // Tremolo: a triangle of 0-13 steps (4.8 dB) at about 3.7 Hz; vibrato
    // eight steps at about 6.1 Hz.
    const int amPhase = int(counter_ >> 9) % 26;
    const int tremolo = amPhase < 13 ? amPhase : 26 - amPhase;
    const int vibrato = kVibrato[(counter_ >> 10) & 7];
    for (int c = 0; c < 6; c++) {
        const uint8_t instrument = regs_[0x30 + c] >> 4;
        const uint8_t* patch = instrument ? kPatches[instrument - 1] : regs_;
        const int fnum = regs_[0x10 + c] | (regs_[0x20 + c] & 1) << 8;
        const int block = (regs_[0x20 + c] >> 1) & 7;
        const int scaled = t.keyScale[size_t(fnum >> 5)] - 8 * (7 - block);
        int attenuation[2];
        for (int op = 0; op < 2; op++) {
            const uint8_t p = patch[op];
            StepEnvelope(c, op, patch);
            const int f = (p & 0x40) ? fnum + (fnum >> 6) * vibrato / 2 : fnum;
            ops_[c][op].phase = (ops_[c][op].phase + uint32_t((f << block) * kMultiple2[p & 15] / 2)) & 0x7FFFF;
            const int kslBits = (patch[2 + op] >> 6) & 3;
            const int ksl = kslBits && scaled > 0 ? (scaled << 1) >> (3 - kslBits) : 0;
            const int level = op ? (regs_[0x30 + c] & 15) * 8 : (patch[2] & 0x3F) * 2;
            int env = ops_[c][op].env + level + ksl + ((p & 0x80) ? tremolo : 0);
            // An operator that has finished its release is idle: silent.
            attenuation[op] = ops_[c][op].stage == OFF ? 13 * 256 : std::min(env, 127) << 4;
        }
        const int fb = patch[3] & 7;
        const int selfMod = fb ? (feedback_[c][0] + feedback_[c][1]) >> (9 - fb) : 0;
        const int modulator = OperatorOutput(c, 0, selfMod, attenuation[0]);
        feedback_[c][1] = feedback_[c][0];
        feedback_[c][0] = int16_t(modulator);
        out_[c] = int16_t(OperatorOutput(c, 1, modulator >> 1, attenuation[1]));
    }
}

// Layout: version, the 64 registers, the address, the clock within the
// sample, reset, the sample counter (4), then per channel and operator the
// phase (4), envelope and stage; then per channel the two feedback samples
// (2 each), and the channels' last outputs (2 each).
void Vrc7Sound::Save(std::vector<uint8_t>& out) const {
    out.push_back(kStateVersion);
    out.insert(out.end(), regs_, regs_ + 64);
    out.insert(out.end(), {address_, clock_, uint8_t(reset_)});
    for (int k = 0; k < 4; k++) out.push_back(uint8_t(counter_ >> (8 * k)));
    for (const auto& channel : ops_) {
        for (const Operator& op : channel) {
            for (int k = 0; k < 4; k++) out.push_back(uint8_t(op.phase >> (8 * k)));
            out.push_back(op.env);
            out.push_back(op.stage);
        }
    }
    for (const auto& fb : feedback_) {
        for (int16_t v : fb) out.insert(out.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
    }
    for (int16_t v : out_) out.insert(out.end(), {uint8_t(v), uint8_t(uint16_t(v) >> 8)});
}

bool Vrc7Sound::Load(const uint8_t* data, size_t size) {
    if (!data || size != kStateSize || data[0] != kStateVersion) return false;
    const uint8_t* p = data + 65;
    if (p[0] > 0x3F || p[1] >= kClocksPerSample || p[2] > 1) return false;
    const uint8_t* q = p + 7;
    for (int i = 0; i < 12; i++, q += 6) {
        const uint32_t phase = q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24;
        if (phase > 0x7FFFF || q[4] > 127 || q[5] > OFF) return false;
    }
    std::memcpy(regs_, data + 1, 64);
    address_ = p[0];
    clock_ = p[1];
    reset_ = p[2];
    counter_ = p[3] | p[4] << 8 | p[5] << 16 | uint32_t(p[6]) << 24;
    q = p + 7;
    for (auto& channel : ops_) {
        for (Operator& op : channel) {
            op.phase = q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24;
            op.env = q[4];
            op.stage = q[5];
            q += 6;
        }
    }
    for (auto& fb : feedback_) {
        for (int16_t& v : fb) {
            v = int16_t(q[0] | q[1] << 8);
            q += 2;
        }
    }
    for (int16_t& v : out_) {
        v = int16_t(q[0] | q[1] << 8);
        q += 2;
    }
    Emit(now_, Level());
    return true;
}

}  // namespace APU
