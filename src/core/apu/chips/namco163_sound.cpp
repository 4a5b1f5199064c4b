// Namco 163 sound (see namco163_sound.h).
#include "core/apu/chips/namco163_sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace APU {

namespace {
constexpr uint8_t kStateVersion = 1;
}  // namespace

float N163Sound::GainForSubmapper(int submapper) {
    switch (submapper) {
        case 1: case 2: return 0.0f;
        case 3: return std::pow(10.0f, 12.0f / 20.0f);
        case 5: return std::pow(10.0f, 18.75f / 20.0f);
        default: return kDefaultGain;
    }
}

const char* N163Sound::ChannelName(int channel) const {
    static const char* const names[] = {"N163 1", "N163 2", "N163 3", "N163 4",
                                        "N163 5", "N163 6", "N163 7", "N163 8"};
    return channel >= 0 && channel < 8 ? names[channel] : "";
}

void N163Sound::MuteChannel(int channel, bool muted) {
    if (channel < 0 || channel >= 8) return;
    muted_[channel] = muted;
    Emit(now_, Level());
}

void N163Sound::Reset() {
    address_ = 0;
    autoIncrement_ = false;
    disabled_ = false;
    countdown_ = 15;
    next_ = 7;
    shown_ = -1;
    output_ = 0;
    Emit(now_, Level());
}

float N163Sound::Level() const {
    if (disabled_ || shown_ < 0 || muted_[shown_]) return 0.0f;
    return float(output_) * scale_;
}

void N163Sound::Update(int channel) {
    uint8_t* r = ram_ + 0x40 + 8 * channel;
    const uint32_t frequency = r[0] | r[2] << 8 | (r[4] & 3u) << 16;
    const uint32_t length = 256u - (r[4] & 0xFCu);
    uint32_t phase = r[1] | r[3] << 8 | uint32_t(r[5]) << 16;
    phase = (phase + frequency) % (length << 16);
    r[1] = uint8_t(phase);
    r[3] = uint8_t(phase >> 8);
    r[5] = uint8_t(phase >> 16);
    const uint8_t sample = uint8_t((phase >> 16) + r[6]);
    const int value = (ram_[sample >> 1] >> ((sample & 1) * 4)) & 0x0F;
    shown_ = int8_t(channel);
    output_ = int16_t((value - 8) * (r[7] & 0x0F));
}

void N163Sound::RunTo(int32_t time) {
    if (time <= now_ || disabled_) {
        now_ = time;
        return;
    }
    while (time - now_ >= countdown_) {
        now_ += countdown_;
        countdown_ = 15;
        Update(next_);
        const int lowest = 8 - EnabledChannels();
        next_ = uint8_t(next_ <= lowest ? 7 : next_ - 1);
        Emit(now_, Level());
    }
    countdown_ = uint8_t(countdown_ - (time - now_));
    now_ = time;
}

void N163Sound::WriteRegister(uint16_t address, uint8_t value) {
    switch (address & 0xF800) {
        case 0x4800:
            ram_[address_] = value;
            if (autoIncrement_) address_ = (address_ + 1) & 0x7F;
            break;
        case 0xF800:
            address_ = value & 0x7F;
            autoIncrement_ = value & 0x80;
            break;
        case 0xE000: disabled_ = value & 0x40; break;
    }
    Emit(now_, Level());
}

uint8_t N163Sound::ReadRegister(uint16_t address) {
    if ((address & 0xF800) != 0x4800) return 0;
    const uint8_t value = ram_[address_];
    if (autoIncrement_) address_ = (address_ + 1) & 0x7F;
    return value;
}

// Layout: version, the 128 bytes of RAM, the address port (bit 7 the
// increment), disabled, countdown, next channel, shown channel (+1), output
// + 128.
void N163Sound::Save(std::vector<uint8_t>& out) const {
    out.push_back(kStateVersion);
    out.insert(out.end(), ram_, ram_ + 128);
    out.insert(out.end(), {uint8_t(address_ | (autoIncrement_ ? 0x80 : 0)), uint8_t(disabled_), countdown_, next_,
                           uint8_t(shown_ + 1), uint8_t(output_ + 128)});
}

bool N163Sound::Load(const uint8_t* data, size_t size) {
    if (!data || size != kStateSize || data[0] != kStateVersion) return false;
    const uint8_t* p = data + 129;
    const int output = int(p[5]) - 128;
    if (p[1] > 1 || p[2] < 1 || p[2] > 15 || p[3] > 7 || p[4] > 8 || output < -120 || output > 105) return false;
    std::memcpy(ram_, data + 1, 128);
    address_ = p[0] & 0x7F;
    autoIncrement_ = p[0] & 0x80;
    disabled_ = p[1];
    countdown_ = p[2];
    next_ = p[3];
    shown_ = int8_t(int(p[4]) - 1);
    output_ = int16_t(output);
    Emit(now_, Level());
    return true;
}

}  // namespace APU
