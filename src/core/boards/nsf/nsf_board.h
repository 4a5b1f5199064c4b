// The board a music file plays on: no cartridge's, but the one the music
// file format describes. The program sits at $8000-$FFFF, either at its load
// address or in eight 4 KB slots switched at $5FF8-$5FFF (the write's value
// is the bank of 4 KB counted from the load address's 4 KB boundary), with
// 8 KB of RAM at $6000, the sound chips the file names at their registers
// (nsf_sound.h) and, for MMC5 music, the MMC5's 1 KB of ExRAM at $5C00 and
// its multiplier at $5205/$5206.
//
// The player is a small 6502 program the board maps at $4100-$41FF, which
// the console starts at its reset vector: it clears RAM and the sound
// registers ($4000-$4013 = 0, $4015 = $0F, $4017 = $40), calls init with
// A = the track (0-based) and X = 0 for NTSC or 1 for PAL, then waits on
// the board's play signal and calls play each time it comes. The board
// raises the signal from the CPU cycle count, at the file's play period in
// microseconds, starting when init returns. Its registers:
//   $4180 (read)  bit 7 set when a play is due; reading clears it
//   $4181 (write) init has returned: the play clock starts
//   $4182 (write) a track starts: banks, RAM and clock as at power-on
//
// Deliberate:
// - The console runs at NTSC speed: a PAL tune gets X = 1 and the PAL play
//   period, but its pitch is that of an NTSC console's sound unit.
// - The vectors at $FFFA-$FFFF always read the player's (reset to the
//   player, NMI and IRQ to an RTI), whatever the tune's bank there holds.
// - A play that comes due while the last one still runs is called right
//   after it; more than one owed are one.
// - Save states are not kept (CheckSaveData refuses): a track is restarted
//   in a moment, and the chips' and the player's state have no place in the
//   record.
#pragma once

#include <memory>

#include "core/boards/nsf/nsf_file.h"
#include "core/boards/nsf/nsf_sound.h"
#include "core/cart/board.h"

class NsfBoard : public Mapper {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::COUNTS_CYCLES, false, false, true};
    static constexpr uint16_t kPlayerAddress = 0x4100;

    explicit NsfBoard(Nsf::Music music);

    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    void SignalCPU() override;
    APU::SoundChip* Sound() override { return sound_ && !sound_->Empty() ? sound_.get() : nullptr; }
    bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const override;

    const Nsf::Music& Music() const { return music_; }
    // The track init gets (0-based) the next time the console starts.
    void SelectTrack(int track);
    int Track() const { return track_; }
    // Starts the track again as the player's first write does: banks, RAM,
    // chips and clock as at power-on.
    void StartTrack();
    // CPU cycles since the current track's init returned; play calls signalled.
    uint64_t CyclesPlayed() const { return cycles_; }
    uint64_t PlaysSignalled() const { return plays_; }
    // The chip bits the file named that this build plays nothing for.
    uint8_t MissingChips() const { return sound_ ? sound_->Missing() : 0; }

    // The console's clock, in CPU cycles per second (39375000 / 22).
    static constexpr double kCpuHz = 39375000.0 / 22.0;

private:
    static std::vector<uint8_t> ImageFor(const Nsf::Music& music);
    void PatchPlayer();

    Nsf::Music music_;
    std::unique_ptr<Nsf::ExpansionSound> sound_;
    uint8_t player_[0x100] = {};
    uint8_t banks_[8] = {};
    uint8_t exRam_[0x400] = {};
    uint8_t multiplicand_ = 0xFF, multiplier_ = 0xFF;
    int track_ = 0;
    // The play clock: 22000000 per CPU cycle against period x 39375000,
    // whole numbers for the console's exact clock rate.
    int64_t clock_ = 0;
    int64_t period_ = 0;
    bool clockRunning_ = false;
    bool playDue_ = false;
    uint64_t cycles_ = 0;
    uint64_t plays_ = 0;
};
