// Board 5: Nintendo MMC5 (ExROM: EKROM, ELROM, ETROM, EWROM). Four PRG modes, separate CHR sets for sprites and background, 64 KB
// of paged PRG RAM, all nametable memory on the board (two nametables, the
// extended RAM and a fill mode), extended attributes, a scanline interrupt
// with an in-frame flag, an 8x8-bit multiplier, and the sound (two pulses
// and a PCM channel, apu/chips/mmc5_sound.h) at $5000-$5015. PRG reads go
// through read8 because in the PCM's read mode every read of $8000-$BFFF
// feeds it; the PCM's interrupt shares the IRQ line with the scanline's.
// Deliberately left out: the vertical split is stored but not drawn. The
// scanline counter is clocked at dot 260 with the other boards' counters
// rather than by the hardware's detection of three equal nametable fetches
// (our board_mmc5.s fixture checks the interrupt line).
#pragma once

#include "core/apu/chips/mmc5_sound.h"
#include "core/cart/board.h"
#include "core/ppu/position.h"
#include "core/ppu/dots.h"

class Mapper5 : public Mapper {
public:
    // The in-frame flag drops when rendering stops or the PPU leaves the
    // visible lines; the sprite and background CHR sets follow the dot.
    static constexpr BoardNeeds kNeeds{BoardNeeds::WATCHES_FRAME_END, true, false, false};
    explicit Mapper5(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    uint8_t write8(uint16_t address, uint8_t val) override;
    // The PPU's dot tells a sprite fetch from a background one.
    uint8_t chr_read8(uint16_t address) override {
        const int32_t dot = PPU::GetCycle();
        const bool sprite = exRamMode == 1 ? dot == PPU::Dots::kSpriteFetchDot
                                           : (dot >= PPU::Dots::kFirstSpriteTimeDot && dot <= PPU::Dots::kSpriteFetchDot);
        const uint32_t* map = sprite ? chrMap : bgChrMap;
        return chr[map[(address >> 10) & 7] + (address & 0x3FF)];
    }
    // Background tiles in one call: the same reads, from the background set.
    bool FetchesWholeTiles() const override { return true; }
    // chr_read8 only looks the dot's set up (off with every hook called, so
    // the tests of the declaration compare against the reads one by one).
    bool RepeatedChrReadsAgree() const override { return Needs() == kNeeds; }
    void FetchBackgroundTiles(const BackgroundFetch* tiles, int32_t count, uint16_t patternBase,
                              uint8_t (*bytes)[4]) override {
        for (int32_t i = 0; i < count; i++) FetchTile(tiles[i], patternBase, bytes[i]);
    }
    // Without extended attributes or fill mode a nametable read is a plain
    // lookup that changes nothing, and the background set gives the patterns.
    bool PlainBackground(BackgroundView& view) override {
        if (exRamMode == 1 || FillsANametable()) return false;
        static constexpr uint8_t kNoMemory[1024] = {};
        for (unsigned n = 0; n < 4; n++) {
            const uint8_t* m = NametableMemory((nametableMapping >> (2 * n)) & 3);
            view.tables[n] = m ? m : kNoMemory;
        }
        view.chr = chr;
        view.chrMap = bgChrMap;
        return true;
    }
    void SignalScanline() override;
    void SignalCPU() override {
        if (!PPU::IsRendering() || PPU::GetScanline() > PPU::Dots::kLastVisibleLine) inFrame = false;
    }
    // In the class, so the whole-tile fetch takes it inline.
    uint8_t ReadExtraRAM(uint16_t address) override {
        const unsigned offset = address & 0x3FF;
        const bool tile = offset < 0x3C0;
        if (exRamMode == 1) {
            if (!tile) return uint8_t((exAttribute >> 6) * 0x55);
            exAttribute = exRam[offset];
            exChrBank = uint8_t((exAttribute & 0x3F) | upperChrBits);
            MapChrBG(4, 0, exChrBank);
            MapChrBG(4, 1, exChrBank);
        }
        return MappedNametableByte(address);
    }
    uint8_t WriteExtraRAM(uint16_t address, uint8_t val) override;
    // The pictures see the background set and, with extended attributes,
    // each tile with its own palette and bank as a fetch would, from an
    // attribute of their own: the board's stays as the last fetch left it.
    uint8_t PeekChr(uint16_t address) const override {
        if (exRamMode != 1) return chr[bgChrMap[(address >> 10) & 7] + (address & 0x3FF)];
        const uint32_t bank = (peekExAttribute & 0x3F) | upperChrBits;
        return chr[(bank * 4096u + ((address >> 10) & 3) * 1024u) % chrSize + (address & 0x3FF)];
    }
    uint8_t PeekExtraRAM(uint16_t address) override {
        const unsigned offset = address & 0x3FF;
        if (exRamMode == 1) {
            if (offset >= 0x3C0) return uint8_t((peekExAttribute >> 6) * 0x55);
            peekExAttribute = exRam[offset];
        }
        return MappedNametableByte(address);
    }
    std::span<uint8_t> BatteryRam() override { return workRam; }
    APU::SoundChip* Sound() override { return &sound; }

    enum Regs {
        REG_PRG_MODE = 0,
        REG_CHR_MODE = 1,
        REG_NAMETABLE_MAPPING = 2,
        REG_FILL_TILE = 3,
        REG_FILL_ATTRIBUTE = 4,
        REG_SPLIT_CONTROL = 5,
        REG_SPLIT_SCROLL = 6,
        REG_SPLIT_BANK = 7,
        REG_SCANLINE_COUNTER = 8,
        REG_IRQ_COMPARE = 9,
        REG_IRQ_ENABLED = 10,
        REG_IRQ_PENDING = 11,
        REG_IN_FRAME = 12,
        REG_MULTIPLICAND = 13,
        REG_MULTIPLIER = 14,
        REG_EXRAM_MODE = 15,
        REG_WORK_RAM_PAGE = 16,
        REG_EX_ATTRIBUTE = 17,
        REG_EX_CHR_BANK = 18,
        REG_RAM_UNLOCK_A = 19,
        REG_RAM_UNLOCK_B = 20,
        REG_UPPER_CHR_BITS = 21,
        REG_PRG_BANKS = 22,         // four bytes
        REG_SPRITE_CHR_BANKS = 26,  // eight bytes
        REG_BG_CHR_BANKS = 34,      // four bytes
        REG_BG_CHR_MAP = 38,        // eight 24-bit offsets, low byte first
    };
    // Where the board's memories go in the record's extraRam field.
    enum ExtraRamLayout { EXTRA_NAMETABLE0 = 0, EXTRA_NAMETABLE1 = 1024, EXTRA_EXRAM = 2048 };

    uint8_t prgMode = 3;
    uint8_t chrMode = 3;
    bool ramUnlockA = false;
    bool ramUnlockB = false;
    uint8_t exRamMode = 0;
    uint8_t nametableMapping = 0xFF;  // two bits per nametable: 0, 1 on-board, 2 ExRAM, 3 fill
    uint8_t fillTile = 0xFF;
    uint8_t fillAttribute = 0xFF;
    uint8_t workRamPage = 0;
    uint8_t prgBanks[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t spriteChrBanks[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t bgChrBanks[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t upperChrBits = 0;
    uint8_t splitControl = 0, splitScroll = 0, splitBank = 0;
    uint8_t irqCompare = 0;
    bool irqEnabled = false;
    bool irqPending = false;
    bool inFrame = false;
    uint8_t scanlineCounter = 0;
    uint8_t multiplicand = 0, multiplier = 0;
    uint32_t bgChrMap[8] = {};
    uint8_t workRam[65536];
    uint8_t nametable0[1024];
    uint8_t nametable1[1024];
    uint8_t exRam[1024];
    uint8_t exAttribute = 0;
    uint8_t exChrBank = 0;
    uint8_t peekExAttribute = 0;  // the debug pictures' own (not emulated, not saved)
    APU::Mmc5Sound sound;

    void MapChrBG(int32_t pageSize, int32_t slot, int32_t bank);

private:
    // One background tile's reads, as the fetch dots make them.
    void FetchTile(const BackgroundFetch& tile, uint16_t patternBase, uint8_t (&bytes)[4]) {
        bytes[0] = Mapper5::ReadExtraRAM(tile.name);
        bytes[1] = Mapper5::ReadExtraRAM(tile.attr);
        PatternBytes(patternBase, bytes);
    }
    // The pattern bytes of the tile bytes[0] names, from the background set.
    void PatternBytes(uint16_t patternBase, uint8_t (&bytes)[4]) const {
        const uint16_t pattern = uint16_t(patternBase + bytes[0] * 16);
        bytes[2] = chr[bgChrMap[(pattern >> 10) & 7] + (pattern & 0x3FF)];
        const uint16_t high = uint16_t(pattern + 8);
        bytes[3] = chr[bgChrMap[(high >> 10) & 7] + (high & 0x3FF)];
    }
    // The byte of the memory (or the fill value) a nametable address is mapped to.
    uint8_t MappedNametableByte(uint16_t address) {
        const unsigned m = (nametableMapping >> (2 * ((address >> 10) & 3))) & 3;
        const unsigned offset = address & 0x3FF;
        if (m == 3) return offset < 0x3C0 ? fillTile : fillAttribute;
        const uint8_t* memory = NametableMemory(m);
        return memory ? memory[offset] : 0;
    }
    bool FillsANametable() const {
        for (unsigned n = 0; n < 4; n++)
            if (((nametableMapping >> (2 * n)) & 3) == 3) return true;
        return false;
    }
    // The background windows go in `regs` after the fields, the memories of
    // the board in prgRam and extraRam.
    void AfterGrab(MAPPER::SaveData& data) const override;
    bool CheckExtra(const MAPPER::SaveData& data, std::string& reason) const override;
    void AfterLoad(const MAPPER::SaveData& data) override;
    bool PrgReadsQuietNow() const override { return !sound.ReadMode(); }
    void SetBanks();
    uint8_t WriteToRAM(uint16_t address, uint8_t val);
    uint8_t ReadAudio(uint16_t address) {
        const uint8_t value = sound.Read(address);
        FollowPcmIrq();
        return value;
    }
    uint8_t WriteAudio(uint16_t address, uint8_t val) {
        sound.Write(address, val);
        FollowPcmIrq();
        return val;
    }
    // The IRQ line after the PCM's interrupt output changed: raised with it;
    // dropped with it unless the scanline interrupt holds it.
    void FollowPcmIrq();
    bool pcmIrq = false;  // follows the chip's output (not saved: derived from it)
    // The memory a nametable number is mapped to, or null for fill mode.
    uint8_t* NametableMemory(unsigned m) {
        switch (m) {
            case 0: return nametable0;
            case 1: return nametable1;
            case 2: return exRamMode <= 1 ? exRam : nullptr;
            default: return nullptr;
        }
    }
};
