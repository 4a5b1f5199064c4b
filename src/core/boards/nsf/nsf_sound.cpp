#include "core/boards/nsf/nsf_sound.h"

#include <cstring>

#include "core/apu/chips/mmc5_sound.h"
#include "core/apu/chips/namco163_sound.h"
#include "core/apu/chips/sunsoft5b_sound.h"
#include "core/apu/chips/vrc6_sound.h"
#include "core/apu/chips/vrc7_sound.h"
#include "core/boards/nsf/nsf_file.h"

namespace Nsf {

namespace {

// Where each chip's registers are in a music file's address space: the
// addresses the players of the format use, which are those of the boards
// the chips came on (VRC6 as board 24 wires it).
bool Vrc6Decodes(uint16_t a, bool write) {
    return write && a >= 0x9000 && a <= 0xB003 && (a & 0x0FFF) <= 3 && !(a >= 0xA003 && (a & 0x0FFF) == 3);
}
bool Vrc7Decodes(uint16_t a, bool write) { return write && (a == 0x9010 || a == 0x9030); }
bool N163Decodes(uint16_t a, bool write) { return a == 0x4800 || (write && a == 0xF800); }
bool Mmc5Decodes(uint16_t a, bool write) { return write ? a >= 0x5000 && a <= 0x5015 : a == 0x5010 || a == 0x5015; }
bool Sunsoft5bDecodes(uint16_t a, bool write) { return write && (a == 0xC000 || a == 0xE000); }

template <class Chip>
std::unique_ptr<APU::SoundChip> Make() {
    return std::make_unique<Chip>();
}

struct ChipKind {
    uint8_t bit;
    bool (*decodes)(uint16_t address, bool write);
    // Null while this build has no such chip.
    std::unique_ptr<APU::SoundChip> (*make)();
};

const ChipKind kKinds[] = {
    {CHIP_VRC6, Vrc6Decodes, Make<APU::Vrc6Sound>},
    {CHIP_VRC7, Vrc7Decodes, Make<APU::Vrc7Sound>},
    {CHIP_MMC5, Mmc5Decodes, Make<APU::Mmc5Sound>},
    {CHIP_N163, N163Decodes, Make<APU::N163Sound>},
    {CHIP_5B, Sunsoft5bDecodes, Make<APU::Sunsoft5bSound>},
};

const ChipKind* KindOf(uint8_t bit) {
    for (const ChipKind& k : kKinds)
        if (k.bit == bit) return &k;
    return nullptr;
}

// A chip's run, which only a chip (or a class of the same base) may start:
// the sum runs each of its chips to the time it is asked for.
struct Runner : APU::SoundChip {
    static void Run(APU::SoundChip& chip, int32_t time, int32_t now) {
        chip.*(&Runner::now_) = now;  // after a frame's end, the chip's times restart with the sum's
        (chip.*(&Runner::RunTo))(time);
    }
    static void Put(APU::SoundChip& chip, uint16_t a, uint8_t v) { (chip.*(&Runner::WriteRegister))(a, v); }
    static uint8_t Get(APU::SoundChip& chip, uint16_t a) { return (chip.*(&Runner::ReadRegister))(a); }
};

}  // namespace

ExpansionSound::ExpansionSound(uint8_t chipBits) {
    for (const ChipKind& kind : kKinds) {
        if (!(chipBits & kind.bit)) continue;
        if (!kind.make) {
            missing_ |= kind.bit;
            continue;
        }
        Entry e;
        e.bit = kind.bit;
        e.chip = kind.make();
        e.input = std::make_unique<Input>(*this, chips_.size());
        e.chip->Connect(e.input.get());
        chips_.push_back(std::move(e));
    }
    missing_ |= chipBits & CHIP_FDS;
}

ExpansionSound::~ExpansionSound() = default;

void ExpansionSound::Input::Level(int32_t time, float level) {
    owner_.chips_[index_].level = level;
    float sum = 0.0f;
    for (const Entry& e : owner_.chips_) sum += e.level;
    owner_.Emit(time, sum);
}

bool ExpansionSound::Decodes(uint16_t address, bool write) const {
    for (const Entry& e : chips_)
        if (KindOf(e.bit)->decodes(address, write)) return true;
    return false;
}

void ExpansionSound::RunTo(int32_t time) {
    for (Entry& e : chips_) Runner::Run(*e.chip, time, now_);
    now_ = time;
}

void ExpansionSound::WriteRegister(uint16_t address, uint8_t value) {
    for (Entry& e : chips_)
        if (KindOf(e.bit)->decodes(address, true)) Runner::Put(*e.chip, address, value);
}

uint8_t ExpansionSound::ReadRegister(uint16_t address) {
    for (Entry& e : chips_)
        if (KindOf(e.bit)->decodes(address, false)) return Runner::Get(*e.chip, address);
    return 0;
}

int ExpansionSound::ChannelCount() const {
    int n = 0;
    for (const Entry& e : chips_) n += e.chip->ChannelCount();
    return n;
}

const char* ExpansionSound::ChannelName(int channel) const {
    for (const Entry& e : chips_) {
        if (channel < e.chip->ChannelCount()) return e.chip->ChannelName(channel);
        channel -= e.chip->ChannelCount();
    }
    return "";
}

void ExpansionSound::MuteChannel(int channel, bool muted) {
    for (Entry& e : chips_) {
        if (channel < e.chip->ChannelCount()) return e.chip->MuteChannel(channel, muted);
        channel -= e.chip->ChannelCount();
    }
}

void ExpansionSound::Reset() {
    for (Entry& e : chips_) e.chip->Reset();
}

// Each chip's state, after its length (32 bits, little-endian).
void ExpansionSound::Save(std::vector<uint8_t>& out) const {
    for (const Entry& e : chips_) {
        std::vector<uint8_t> state;
        e.chip->Save(state);
        const uint32_t n = uint32_t(state.size());
        for (int b = 0; b < 4; b++) out.push_back(uint8_t(n >> (8 * b)));
        out.insert(out.end(), state.begin(), state.end());
    }
}

bool ExpansionSound::Load(const uint8_t* data, size_t size) {
    // The framing first; then, if a chip refuses its part, the ones before
    // it get back what they had.
    std::vector<std::pair<size_t, size_t>> parts;
    size_t at = 0;
    for (size_t i = 0; i < chips_.size(); i++) {
        if (size - at < 4) return false;
        const size_t n = size_t(data[at]) | size_t(data[at + 1]) << 8 | size_t(data[at + 2]) << 16 |
                         size_t(data[at + 3]) << 24;
        at += 4;
        if (n > size - at) return false;
        parts.emplace_back(at, n);
        at += n;
    }
    if (at != size) return false;
    std::vector<uint8_t> before;
    Save(before);
    for (size_t i = 0; i < chips_.size(); i++) {
        if (!chips_[i].chip->Load(data + parts[i].first, parts[i].second)) {
            if (i > 0) Load(before.data(), before.size());
            return false;
        }
    }
    return true;
}

}  // namespace Nsf
