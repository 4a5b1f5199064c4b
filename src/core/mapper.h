// The cartridge board base class, its save block, and the boards without
// interrupts or latches (0, 2, 3, 7, 11, 66).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace MAPPER {

// The board's part of a machine snapshot: a file format (little-endian).
struct SaveData {
    uint8_t regs[64];
    uint8_t prgRam[8192];
    uint8_t chrRam[8192];
    uint32_t prgMap[4];
    uint32_t chrMap[8];
    uint8_t extraRam[4096];

    SaveData();
    SaveData(const uint8_t* prgRamSrc, const uint8_t* chrRamSrc, bool hasChrRam,
             const uint32_t* prgMapSrc, const uint32_t* chrMapSrc);
};

}  // namespace MAPPER

class Mapper {
public:
    // Takes the whole iNES image, header included. The image must already have
    // been checked (Cartridge does): PRG ROM present and every declared byte
    // inside the image.
    explicit Mapper(std::vector<uint8_t> image);
    virtual ~Mapper() = default;
    Mapper(const Mapper&) = delete;
    Mapper& operator=(const Mapper&) = delete;

    virtual uint8_t read8(uint16_t address);
    virtual uint8_t write8(uint16_t address, uint8_t val);
    virtual uint8_t chr_read8(uint16_t address) { return ReadChrMemory(address); }
    virtual uint8_t chr_write8(uint16_t address, uint8_t val);
    virtual void SignalScanline() {}
    virtual void SignalCPU() {}
    virtual uint8_t ReadExtraRAM(uint16_t address);
    virtual uint8_t WriteExtraRAM(uint16_t address, uint8_t val);
    virtual MAPPER::SaveData GrabSaveData();
    virtual void LoadSaveData(const MAPPER::SaveData& data);
    // Whether LoadSaveData can take this record safely: false, with the
    // reason, when a field holds what this board could never hold (a slot
    // offset past its memory, an index past a buffer, a mode it does not
    // have). Runs before anything is changed, so a refused record leaves the
    // board as it was. Boards that override it call this one first.
    virtual bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const;
    // The memory a battery would keep: all of the PRG RAM the game can write.
    // Empty on the boards whose PRG RAM no write reaches (the simple boards).
    virtual std::span<uint8_t> BatteryRam() { return {}; }

    // True when the board needs SignalCPU every cycle; the frame loop skips
    // the call for boards that do nothing there.
    bool usesCpuSignal = false;
    // True when SignalCPU reads PPU state, so the PPU is brought up to date first.
    bool cpuSignalReadsPpu = true;
    // True when SignalCPU looks only at whether the PPU renders and whether it
    // has left the visible lines: then it is enough that the PPU is brought up
    // to date in the cycle it reaches line 240 (mask changes are writes, which
    // bring it up to date anyway).
    bool cpuSignalWatchesFrameEnd = false;
    // True when reads of $8000-$FFFF (plainPrgReads) or of the pattern tables
    // (plainChrReads) are the plain slot-table lookups below and have no side
    // effects: the CPU and the PPU then look them up directly instead of
    // calling read8 / chr_read8. Boards say so in their constructors.
    bool plainPrgReads = false;
    bool plainChrReads = false;
    // True when SignalScanline does something (a scanline counter): the lazily
    // run PPU then stops at every line's signal.
    bool usesScanlineSignal = true;

    void MapPRG(int32_t pageSize, int32_t slot, int32_t bank);
    void MapCHR(int32_t pageSize, int32_t slot, int32_t bank);

    uint32_t prgMap[4] = {};
    uint32_t chrMap[8] = {};
    std::vector<uint8_t> rom;
    uint8_t* prg = nullptr;
    uint8_t* chr = nullptr;
    std::vector<uint8_t> prgRam;
    std::vector<uint8_t> chrRamBuffer;
    uint32_t prgSize = 0;
    uint32_t chrSize = 0;
    uint32_t prgRamSize = 0;
    bool largePrgRom = false;
    bool hasChrRam = false;

protected:
    // For boards that neither count scanlines nor watch the PPU every cycle.
    void WithoutPpuSignals() {
        usesScanlineSignal = false;
        cpuSignalReadsPpu = false;
    }
    // CHR writes of boards 1-3, 7, 11, 66 and the others: straight into CHR
    // memory at the PPU address, without the slot table.
    uint8_t CommonChrWrite(uint16_t address, uint8_t val) {
        chr[address & 0x1FFF] = val;
        return val;
    }
public:
    uint8_t ReadPrgRom(uint16_t address) const {
        return prg[prgMap[(address - 0x8000) >> 13] + (address & 0x1FFF)];
    }
    uint8_t ReadChrMemory(uint16_t address) const { return chr[chrMap[(address >> 10) & 7] + (address & 0x3FF)]; }

protected:
    void WithPlainReads(bool patternsToo) {
        plainPrgReads = true;
        plainChrReads = patternsToo;
    }
    bool headerVertical() const { return rom[6] & 1; }
};

class Mapper0 : public Mapper {
public:
    explicit Mapper0(std::vector<uint8_t> image);
    // A board with CHR RAM keeps what the game writes there; CHR ROM ignores writes.
    uint8_t chr_write8(uint16_t address, uint8_t val) override {
        return hasChrRam ? CommonChrWrite(address, val) : val;
    }
};

class Mapper2 : public Mapper {
public:
    explicit Mapper2(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    uint8_t bank = 0;
    bool verticalMirroring = false;

private:
    void SetBanks();
};

class Mapper3 : public Mapper {
public:
    explicit Mapper3(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    uint8_t chrBank = 0;
    bool verticalMirroring = false;

private:
    void SetBanks();
};

class Mapper7 : public Mapper {
public:
    explicit Mapper7(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    uint8_t reg = 0;

private:
    void SetBanks();
};

class Mapper11 : public Mapper {
public:
    explicit Mapper11(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    uint8_t reg = 0;

private:
    void SetBanks();
};

class Mapper66 : public Mapper {
public:
    explicit Mapper66(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chr_write8(uint16_t address, uint8_t val) override { return CommonChrWrite(address, val); }
    MAPPER::SaveData GrabSaveData() override;
    void LoadSaveData(const MAPPER::SaveData& data) override;
    uint8_t reg = 0;

private:
    void SetBanks();
};
