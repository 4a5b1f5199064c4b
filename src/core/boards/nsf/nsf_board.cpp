#include "core/boards/nsf/nsf_board.h"

#include <algorithm>
#include <cstring>

namespace {

// The player program, assembled for $4100. The bytes marked are filled in
// for the file and track.
constexpr uint8_t kPlayer[] = {
    0x78,              // 4100 SEI
    0xD8,              // 4101 CLD
    0xA2, 0xFF,        // 4102 LDX #$FF
    0x9A,              // 4104 TXS
    0x8D, 0x82, 0x41,  // 4105 STA $4182     a track starts
    0xA9, 0x00,        // 4108 LDA #0
    0xAA,              // 410A TAX
    0x95, 0x00,        // 410B STA $00,X     clear the 2 KB of RAM
    0x9D, 0x00, 0x01,  // 410D STA $0100,X
    0x9D, 0x00, 0x02,  // 4110 STA $0200,X
    0x9D, 0x00, 0x03,  // 4113 STA $0300,X
    0x9D, 0x00, 0x04,  // 4116 STA $0400,X
    0x9D, 0x00, 0x05,  // 4119 STA $0500,X
    0x9D, 0x00, 0x06,  // 411C STA $0600,X
    0x9D, 0x00, 0x07,  // 411F STA $0700,X
    0xE8,              // 4122 INX
    0xD0, 0xE6,        // 4123 BNE $410B
    0xA2, 0x13,        // 4125 LDX #$13
    0x9D, 0x00, 0x40,  // 4127 STA $4000,X   silence $4000-$4013
    0xCA,              // 412A DEX
    0x10, 0xFA,        // 412B BPL $4127
    0xA9, 0x0F,        // 412D LDA #$0F
    0x8D, 0x15, 0x40,  // 412F STA $4015
    0xA9, 0x40,        // 4132 LDA #$40
    0x8D, 0x17, 0x40,  // 4134 STA $4017
    0xA9, 0x00,        // 4137 LDA #track    (4138)
    0xA2, 0x00,        // 4139 LDX #region   (413A)
    0xA0, 0x00,        // 413B LDY #0
    0x20, 0x00, 0x80,  // 413D JSR init      (413E)
    0x8D, 0x81, 0x41,  // 4140 STA $4181     init has returned
    0xAD, 0x80, 0x41,  // 4143 LDA $4180     wait for the play signal
    0x10, 0xFB,        // 4146 BPL $4143
    0x20, 0x00, 0x80,  // 4148 JSR play      (4149)
    0x4C, 0x43, 0x41,  // 414B JMP $4143
    0x40,              // 414E RTI           NMI and IRQ
};
constexpr int kTrackByte = 0x38, kRegionByte = 0x3A, kInitWord = 0x3E, kPlayCall = 0x48, kPlayWord = 0x49;
constexpr uint16_t kReturnAddress = 0x414E;
constexpr uint16_t kPlaySignal = 0x4180, kInitReturned = 0x4181, kTrackStarts = 0x4182;

// Where the program's first byte goes in the board's memory: its offset in
// its 4 KB bank (banked), or from $8000 (not banked).
size_t Padding(const Nsf::Music& m) {
    return m.bankswitched ? m.loadAddress & 0x0FFF : size_t(m.loadAddress - 0x8000);
}

}  // namespace

std::vector<uint8_t> NsfBoard::ImageFor(const Nsf::Music& m) {
    // An iNES image for the base: PRG ROM in whole 16 KB units holding the
    // padding and the program (a program without banks is cut at $FFFF),
    // no CHR ROM (the base gives 8 KB of CHR RAM the PPU never shows).
    size_t bytes = Padding(m) + m.data.size();
    if (!m.bankswitched) bytes = std::min<size_t>(bytes, 0x8000);
    const size_t units = std::max<size_t>(2, (bytes + 0x3FFF) / 0x4000);
    std::vector<uint8_t> image(16 + units * 0x4000, 0);
    std::memcpy(image.data(), "NES\x1A", 4);
    image[4] = uint8_t(units);
    const size_t keep = bytes - Padding(m);
    std::copy(m.data.begin(), m.data.begin() + long(keep), image.begin() + 16 + long(Padding(m)));
    return image;
}

NsfBoard::NsfBoard(Nsf::Music music)
    : Mapper(ImageFor(music), kNeeds), music_(std::move(music)) {
    if (music_.chips) sound_ = std::make_unique<Nsf::ExpansionSound>(music_.chips);
    period_ = int64_t(music_.PlayPeriod()) * 39375000;
    std::memcpy(player_, kPlayer, sizeof kPlayer);
    track_ = music_.firstTrack;
    PatchPlayer();
    StartTrack();
}

void NsfBoard::PatchPlayer() {
    player_[kTrackByte] = uint8_t(track_);
    player_[kRegionByte] = music_.RunsPal() ? 1 : 0;
    player_[kInitWord] = uint8_t(music_.initAddress);
    player_[kInitWord + 1] = uint8_t(music_.initAddress >> 8);
    if (music_.callsPlay) {
        player_[kPlayWord] = uint8_t(music_.playAddress);
        player_[kPlayWord + 1] = uint8_t(music_.playAddress >> 8);
    } else {
        std::fill(player_ + kPlayCall, player_ + kPlayCall + 3, uint8_t(0xEA));  // NOPs
    }
}

void NsfBoard::SelectTrack(int track) {
    track_ = std::clamp(track, 0, int(music_.tracks.size()) - 1);
    PatchPlayer();
}

void NsfBoard::StartTrack() {
    if (music_.bankswitched) std::memcpy(banks_, music_.banks, sizeof banks_);
    else for (int i = 0; i < 8; i++) banks_[i] = uint8_t(i);
    std::fill(prgRam.begin(), prgRam.end(), uint8_t(0));
    std::memset(exRam_, 0, sizeof exRam_);
    multiplicand_ = multiplier_ = 0xFF;
    clock_ = 0;
    clockRunning_ = playDue_ = false;
    cycles_ = plays_ = 0;
    if (sound_) sound_->Reset();
}

uint8_t NsfBoard::read8(uint16_t address) {
    if (address >= 0xFFFA) {
        const uint16_t vector = address >= 0xFFFC && address < 0xFFFE ? kPlayerAddress : kReturnAddress;
        return uint8_t(address & 1 ? vector >> 8 : vector);
    }
    if (address >= 0x8000) {
        const uint32_t offset = (uint32_t(banks_[(address >> 12) & 7]) * 0x1000 + (address & 0x0FFF)) % prgSize;
        return prg[offset];
    }
    if (address >= 0x6000) return prgRam[address - 0x6000];
    if (address == kPlaySignal) {
        const bool due = playDue_;
        playDue_ = false;
        return due ? 0x80 : 0x00;
    }
    if (address >= kPlayerAddress && address < kPlayerAddress + 0x100) return player_[address - kPlayerAddress];
    if (music_.chips & Nsf::CHIP_MMC5) {
        if (address >= 0x5C00 && address < 0x6000) return exRam_[address - 0x5C00];
        if (address == 0x5205) return uint8_t(multiplicand_ * multiplier_);
        if (address == 0x5206) return uint8_t((multiplicand_ * multiplier_) >> 8);
    }
    if (sound_ && sound_->Decodes(address, false)) return sound_->Read(address);
    return 0;
}

uint8_t NsfBoard::write8(uint16_t address, uint8_t val) {
    if (address >= 0x6000 && address < 0x8000) {
        prgRam[address - 0x6000] = val;
        return val;
    }
    if (address >= 0x5FF8 && address <= 0x5FFF) {
        if (music_.bankswitched) banks_[address - 0x5FF8] = val;
        return val;
    }
    if (address == kInitReturned) {
        clockRunning_ = true;
        clock_ = 0;
        return val;
    }
    if (address == kTrackStarts) {
        StartTrack();
        return val;
    }
    if (music_.chips & Nsf::CHIP_MMC5) {
        if (address >= 0x5C00 && address < 0x5FF6) exRam_[address - 0x5C00] = val;
        if (address == 0x5205) multiplicand_ = val;
        if (address == 0x5206) multiplier_ = val;
    }
    if (sound_ && sound_->Decodes(address, true)) sound_->Write(address, val);
    return val;
}

void NsfBoard::SignalCPU() {
    if (!clockRunning_) return;
    cycles_++;
    clock_ += 22000000;
    if (clock_ >= period_) {
        clock_ -= period_;
        playDue_ = true;
        plays_++;
    }
}

bool NsfBoard::CheckSaveData(const MAPPER::SaveData&, std::string& reason) const {
    reason = "save states are not kept for music files";
    return false;
}
