// The MMC5's two pulses and PCM channel. The chip runs event to event: the
// next pulse timer step or divider clock, whichever comes first, and hands the
// mixed level on whenever it changes.
#include "core/apu/chips/mmc5_sound.h"

#include <algorithm>

#include "core/apu/chips/chip_state.h"
#include "core/apu/pulse_units.h"

namespace APU {

namespace {

constexpr auto& kDuty = kPulseDuty;
constexpr uint8_t kStateVersion = 1;

}  // namespace

int Mmc5Sound::Pulse::Level() const { return length && kDuty[duty][phase] ? env.Output() : 0; }

const char* Mmc5Sound::ChannelName(int channel) const {
    static const char* const kNames[3] = {"MMC5 Pulse 1", "MMC5 Pulse 2", "MMC5 PCM"};
    return channel >= 0 && channel < 3 ? kNames[channel] : "";
}

void Mmc5Sound::MuteChannel(int channel, bool muted) {
    if (channel < 0 || channel >= 3) return;
    muted_[channel] = muted;
    Emit(now_, Mix());
}

void Mmc5Sound::Reset() {
    pulse_[0] = Pulse{};
    pulse_[1] = Pulse{};
    enabled_ = 0;
    pcm_ = 0;
    readMode_ = irqEnabled_ = irqTrip_ = false;
    frameTimer_ = kFrameDivider;
}

float Mmc5Sound::Mix() const {
    float level = 0.0f;
    for (int i = 0; i < 2; ++i)
        if (!muted_[i]) level += float(pulse_[i].Level()) / 15.0f;
    if (!muted_[2]) level += float(pcm_) * (kPcmFullScale / 255.0f);
    return -level;  // the chip's output is inverted against the console's
}

void Mmc5Sound::RunTo(int32_t time) {
    while (now_ < time) {
        int32_t step = std::min(time - now_, frameTimer_);
        for (const Pulse& p : pulse_)
            if (p.length) step = std::min(step, p.timer);
        now_ += step;
        frameTimer_ -= step;
        for (Pulse& p : pulse_) {
            const int32_t period = (p.period + 1) * 2;
            if (p.length) {
                p.timer -= step;
                if (p.timer <= 0) {
                    p.timer += period;
                    p.phase = uint8_t((p.phase - 1) & 7);
                }
            } else {
                // Silent until a length load, which restarts the sequence:
                // only the timer's phase matters.
                int32_t t = p.timer - step;
                if (t <= 0) t = period - ((-t) % period);
                p.timer = t;
            }
        }
        if (frameTimer_ == 0) {
            frameTimer_ = kFrameDivider;
            for (Pulse& p : pulse_) {
                p.env.Clock();
                if (p.length && !p.env.loop) --p.length;
            }
        }
        Emit(now_, Mix());
    }
}

void Mmc5Sound::LoadPcm(uint8_t value) {
    irqTrip_ = value == 0;
    if (value) pcm_ = value;
}

void Mmc5Sound::CpuRead(uint16_t address, uint8_t value) {
    if (!readMode_ || address < 0x8000 || address >= 0xC000) return;
    RunTo(SoundTimeNow());
    LoadPcm(value);
    Emit(now_, Mix());
}

void Mmc5Sound::WriteRegister(uint16_t address, uint8_t value) {
    switch (address) {
        case 0x5000:
        case 0x5004: {
            Pulse& p = pulse_[(address >> 2) & 1];
            p.duty = value >> 6;
            p.env.loop = value & 0x20;
            p.env.constant = value & 0x10;
            p.env.volume = value & 0x0F;
            break;
        }
        case 0x5002:
        case 0x5006: {
            Pulse& p = pulse_[(address >> 2) & 1];
            p.period = uint16_t((p.period & 0x700) | value);
            break;
        }
        case 0x5003:
        case 0x5007: {
            const int i = (address >> 2) & 1;
            Pulse& p = pulse_[i];
            p.period = uint16_t((p.period & 0xFF) | (value & 7) << 8);
            if (enabled_ & (1 << i)) p.length = kLengthTable[value >> 3];
            p.phase = 0;
            p.env.start = true;
            break;
        }
        case 0x5010:
            readMode_ = value & 0x01;
            irqEnabled_ = value & 0x80;
            break;
        case 0x5011:
            if (!readMode_) LoadPcm(value);
            break;
        case 0x5015:
            enabled_ = value & 0x03;
            for (int i = 0; i < 2; ++i)
                if (!(enabled_ & (1 << i))) pulse_[i].length = 0;
            break;
        default: return;  // $5001, $5005 (no sweep) and the gaps
    }
    Emit(now_, Mix());
}

uint8_t Mmc5Sound::ReadRegister(uint16_t address) {
    if (address == 0x5010) {
        const uint8_t value = uint8_t((IrqLine() ? 0x80 : 0) | (readMode_ ? 0x01 : 0));
        irqTrip_ = false;
        return value;
    }
    if (address == 0x5015) return uint8_t((pulse_[0].length ? 1 : 0) | (pulse_[1].length ? 2 : 0));
    return 0;
}

// The state: a version byte, then per pulse duty, phase, flags (loop,
// constant, start), volume, divider, decay, length, period (2), timer (4);
// then enabled, PCM, flags (read mode, IRQ enable, IRQ trip), frame timer (4).
void Mmc5Sound::Save(std::vector<uint8_t>& out) const {
    ChipState::Writer w(out);
    w.U8(kStateVersion);
    for (const Pulse& p : pulse_) {
        w.U8(p.duty);
        w.U8(p.phase);
        w.U8(uint8_t(p.env.loop | p.env.constant << 1 | p.env.start << 2));
        w.U8(p.env.volume);
        w.U8(p.env.divider);
        w.U8(p.env.decay);
        w.U8(p.length);
        w.U16(p.period);
        w.I32(p.timer);
    }
    w.U8(enabled_);
    w.U8(pcm_);
    w.U8(uint8_t(readMode_ | irqEnabled_ << 1 | irqTrip_ << 2));
    w.I32(frameTimer_);
}

bool Mmc5Sound::Load(const uint8_t* data, size_t size) {
    ChipState::Reader r(data, size);
    if (r.U8() != kStateVersion) return false;
    Pulse pulses[2];
    for (Pulse& p : pulses) {
        p.duty = r.U8(0, 3);
        p.phase = r.U8(0, 7);
        const uint8_t flags = r.U8(0, 7);
        p.env.loop = flags & 1;
        p.env.constant = flags & 2;
        p.env.start = flags & 4;
        p.env.volume = r.U8(0, 15);
        p.env.divider = r.U8(0, 15);
        p.env.decay = r.U8(0, 15);
        p.length = r.U8();
        p.period = r.U16(0, 0x7FF);
        p.timer = r.I32(1, 2 * 0x800);
    }
    const uint8_t enabled = r.U8(0, 3);
    const uint8_t pcm = r.U8();
    const uint8_t flags = r.U8(0, 7);
    const int32_t frameTimer = r.I32(1, kFrameDivider);
    if (!r.Whole()) return false;
    pulse_[0] = pulses[0];
    pulse_[1] = pulses[1];
    enabled_ = enabled;
    pcm_ = pcm;
    readMode_ = flags & 1;
    irqEnabled_ = flags & 2;
    irqTrip_ = flags & 4;
    frameTimer_ = frameTimer;
    return true;
}

}  // namespace APU
