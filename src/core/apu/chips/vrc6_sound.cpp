// Konami VRC6 sound (see vrc6_sound.h).
#include "core/apu/chips/vrc6_sound.h"

#include <algorithm>

namespace APU {

namespace {
constexpr uint8_t kStateVersion = 1;
constexpr int kSaw = 2;
}  // namespace

const char* Vrc6Sound::ChannelName(int channel) const {
    static const char* const names[] = {"VRC6 Pulse 1", "VRC6 Pulse 2", "VRC6 Saw"};
    return channel >= 0 && channel < 3 ? names[channel] : "";
}

void Vrc6Sound::MuteChannel(int channel, bool muted) {
    if (channel < 0 || channel >= 3) return;
    muted_[channel] = muted;
    Emit(now_, Level());
}

void Vrc6Sound::Reset() {
    for (Channel& c : channels_) c = Channel();
    frequencyControl_ = 0;
    Emit(now_, Level());
}

int Vrc6Sound::ChannelOutput(int index) const {
    const Channel& c = channels_[index];
    if (!c.enabled) return 0;
    if (index == kSaw) return c.accumulator >> 3;
    const int volume = c.control & 0x0F;
    const int duty = (c.control >> 4) & 7;
    return (c.control & 0x80) || c.step <= duty ? volume : 0;
}

float Vrc6Sound::Level() const {
    int sum = 0;
    for (int i = 0; i < 3; i++) {
        if (!muted_[i]) sum += ChannelOutput(i);
    }
    return float(sum) / 15.0f;
}

// The divider's length: the period after the frequency control's shift, + 1.
uint16_t Vrc6Sound::Reload(const Channel& c) const {
    const int shift = (frequencyControl_ & 4) ? 8 : (frequencyControl_ & 2) ? 4 : 0;
    return uint16_t((c.period >> shift) + 1);
}

void Vrc6Sound::Step(int index) {
    Channel& c = channels_[index];
    if (index != kSaw) {
        c.step = uint8_t((c.step + 1) & 15);
        return;
    }
    c.step++;
    if (c.step == 14) {
        c.step = 0;
        c.accumulator = 0;
    } else if ((c.step & 1) == 0) {
        c.accumulator = uint8_t(c.accumulator + (c.control & 0x3F));
    }
}

// From one divider step to the next nothing changes, so the chip jumps
// from step to step.
void Vrc6Sound::RunTo(int32_t time) {
    if (time <= now_ || (frequencyControl_ & 1)) {
        now_ = time;
        return;
    }
    while (now_ < time) {
        int32_t next = time - now_;
        for (const Channel& c : channels_) {
            if (c.enabled) next = std::min<int32_t>(next, c.countdown);
        }
        now_ += next;
        for (int i = 0; i < 3; i++) {
            Channel& c = channels_[i];
            if (!c.enabled) continue;
            c.countdown = uint16_t(c.countdown - next);
            if (c.countdown == 0) {
                c.countdown = Reload(c);
                Step(i);
            }
        }
        Emit(now_, Level());
    }
}

void Vrc6Sound::WriteRegister(uint16_t address, uint8_t value) {
    const int group = (address >> 12) - 9;
    if (group < 0 || group > 2) return;
    Channel& c = channels_[group];
    switch (address & 3) {
        case 0: c.control = group == kSaw ? uint8_t(value & 0x3F) : value; break;
        case 1: c.period = uint16_t((c.period & 0xF00) | value); break;
        case 2:
        {
            c.period = uint16_t((c.period & 0x0FF) | (value & 0x0F) << 8);
            const bool was = c.enabled;
            c.enabled = value & 0x80;
            // Stopped, a channel holds its sequence at the start; started,
            // it runs a whole divider period before its first step.
            if (!c.enabled) {
                c.step = 0;
                c.accumulator = 0;
            }
            if (c.enabled != was) c.countdown = Reload(c);
            break;
        }
        case 3:
            if (group == 0) frequencyControl_ = value & 7;
            break;
    }
    Emit(now_, Level());
}

// Layout: version, then per channel control, period (2), enabled,
// countdown (2), step, accumulator; then the frequency control.
void Vrc6Sound::Save(std::vector<uint8_t>& out) const {
    out.push_back(kStateVersion);
    for (const Channel& c : channels_) {
        out.insert(out.end(), {c.control, uint8_t(c.period), uint8_t(c.period >> 8), uint8_t(c.enabled),
                               uint8_t(c.countdown), uint8_t(c.countdown >> 8), c.step, c.accumulator});
    }
    out.push_back(frequencyControl_);
}

bool Vrc6Sound::Load(const uint8_t* data, size_t size) {
    if (!data || size != kStateSize || data[0] != kStateVersion) return false;
    Channel loaded[3];
    for (int i = 0; i < 3; i++) {
        const uint8_t* p = data + 1 + 8 * i;
        Channel& c = loaded[i];
        c.control = p[0];
        c.period = uint16_t(p[1] | p[2] << 8);
        c.countdown = uint16_t(p[4] | p[5] << 8);
        c.step = p[6];
        c.accumulator = p[7];
        c.enabled = p[3] == 1;
        const bool saw = i == kSaw;
        if (p[3] > 1 || c.period > 0xFFF || c.countdown < 1 || c.countdown > 0x1000 || c.step > (saw ? 13 : 15) ||
            (saw && c.control > 0x3F) || (!saw && c.accumulator != 0)) {
            return false;
        }
    }
    const uint8_t control = data[kStateSize - 1];
    if (control > 7) return false;
    for (int i = 0; i < 3; i++) channels_[i] = loaded[i];
    frequencyControl_ = control;
    Emit(now_, Level());
    return true;
}

}  // namespace APU
