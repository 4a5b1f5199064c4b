// The discrete and simple boards: latches of a few bits that select PRG and
// CHR banks and sometimes the mirroring, with no interrupt.
//    0  NROM: no banking
//    2  UxROM (UNROM, UOROM): switchable 16 KB at $8000, the last 16 KB at $C000
//    3  CNROM: 8 KB CHR switching
//    7  AxROM (ANROM, AOROM): 32 KB PRG switching, one-screen nametables
//   11  Color Dreams: 32 KB PRG and 8 KB CHR in one register
//   66  GxROM / MHROM: 32 KB PRG in bits 4-5, 8 KB CHR in bits 0-1
//   13  CPROM (Videomation): 16 KB CHR RAM, upper 4 KB switchable
//   28  Action 53 (the multicart board of today's homebrew compilations)
//   30  UNROM 512 (RetroUSB / InfiniteNESLives), its one-screen, four-screen and
//       self-flashable wirings
//   34  BNROM (Nintendo) and NINA-001 (AVE)
//   38  Bit Corp UNL-PCI556 (Crime Busters)
//   71  Camerica / Codemasters BF9093 and BF9097 (Fire Hawk's one-screen select)
//   78  Irem 74HC161/32 (Cosmo Carrier, one-screen) and Jaleco JF-16 (Holy Diver, H/V)
//   79  AVE NINA-03 / NINA-06; 146 the same latch (Sachen 3015)
//   87  Jaleco JF-05 ... JF-10, Konami, Taito: CHR in two swapped bits at $6000
//   94  Nintendo UN1ROM (Senjou no Ookami)
//   97  Irem TAM-S1 (Kaiketsu Yanchamaru)
//  140  Jaleco JF-11 / JF-14
//  152  Bandai / Taito 74161 with one-screen select (Arkanoid II JP, Pocket Zaurus)
//  180  Nintendo UNROM with the 74HC08 (Crazy Climber: $8000 fixed, $C000 switched)
//  184  Sunsoft-1 (Atlantis no Nazo, Wing of Madoola)
//  185  CNROM with the CHR-enable protection diodes (Bird Week, Mighty Bomb Jack ...)
//  232  Camerica BF9096 (Quattro multicarts) and the Aladdin Deck Enhancer wiring
//
// Deliberate: none of these models bus conflicts (a write on most of these
// boards meets the ROM byte at the same address, so games write a value equal
// to the ROM there and the result is the same).
//
// Save layouts (the record's board block). Boards 0, 2, 3, 7, 11 and 66:
// `regs` as each class below says. The others: `regs` 0-7 the board's latches, named per
// board below. CHR RAM larger than the record's 8 KB field (boards
// 13, 28, 30) continues in `prgRam` (bytes 8 KB-16 KB of CHR RAM, for the
// boards without PRG RAM) and `extraRam` (16 KB-20 KB); what lies beyond
// 20 KB of CHR RAM is not in the record.
#pragma once

#include <span>

#include "core/cart/board.h"
#include "core/chips/sst39_flash.h"

// Boards 0, 2, 3, 7, 11 and 66: one register written anywhere in
// $8000-$FFFF (board 0 has none); writes below $8000 do nothing, so their
// PRG RAM stays all zero.

// Board 0: no fields. A cartridge whose header sets the battery bit has 8 KB
// of battery-backed RAM at $6000-$7FFF (homebrew on NROM boards with a WRAM
// chip keeps its saves there); without the bit that range keeps ignoring
// writes, as the plain NROM board does.
class Mapper0 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper0(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    std::span<uint8_t> BatteryRam() override { return header.battery ? std::span<uint8_t>(prgRam) : std::span<uint8_t>(); }
};

// Board 2: regs 0 the PRG bank, 1 the header's mirroring (0-1).
class Mapper2 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper2(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t bank = 0;
    bool verticalMirroring = false;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

// Board 3: regs 0 the CHR bank, 1 the header's mirroring (0-1).
class Mapper3 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper3(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t chrBank = 0;
    bool verticalMirroring = false;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

// Board 7: no fields; the restored slot tables and the PPU's mirroring
// carry its register, which the game's next write replaces.
class Mapper7 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper7(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t reg = 0;

private:
    void SetBanks();
};

// Board 11: regs 0 the register.
class Mapper11 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper11(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t reg = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

// Board 66: regs 0 the register (bits 0-1 and 4-5).
class Mapper66 : public Mapper {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Mapper66(std::vector<uint8_t> image);
    uint8_t write8(uint16_t address, uint8_t val) override;
    uint8_t reg = 0;

private:
    void AfterLoad(const MAPPER::SaveData&) override { SetBanks(); }
    void SetBanks();
};

// The other boards: latches taken from CPU writes, then the banks they select.
class DiscreteBoard : public Mapper {
public:
    uint8_t write8(uint16_t address, uint8_t val) override;
    std::span<uint8_t> BatteryRam() override { return hasPrgRam ? std::span<uint8_t>(prgRam) : std::span<uint8_t>(); }

    uint8_t latch[8] = {};

protected:
    DiscreteBoard(std::vector<uint8_t> image, const BoardNeeds& needs, std::span<const MAPPER::RegField> fields);
    // Takes a CPU write of $4020-$FFFF into the latches; the banks are then re-applied.
    virtual void Latch(uint16_t address, uint8_t val) = 0;
    virtual void Apply() = 0;
    // CHR RAM past the record's 8 KB field goes in the record's other fields.
    void AfterGrab(MAPPER::SaveData& data) const override;
    void AfterLoad(const MAPPER::SaveData& data) override;
    // At least `size` bytes of CHR RAM when the header gives the board none
    // or less (an iNES header says only "8 KB").
    void AtLeastChrRam(uint32_t size);
    bool hasPrgRam = false;  // $6000-$7FFF takes writes
};

// The latch fields of a discrete board, regs 0-7 (`latch[i]` holds up to `max`).
template <int I>
constexpr MAPPER::Field<DiscreteBoard> LatchField(int64_t max, const char* what) {
    return MAPPER::Reg<&DiscreteBoard::latch, I>(uint8_t(I), 0, max, what);
}

#define QUILLMOTH_DISCRETE_BOARD(Name)                                                     \
    class Name : public DiscreteBoard {                                                    \
    public:                                                                                \
        static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;                          \
        explicit Name(std::vector<uint8_t> image);                                         \
                                                                                           \
    protected:                                                                             \
        void Latch(uint16_t address, uint8_t val) override;                                \
        void Apply() override;                                                             \
    }

// Board 13: regs 0 the CHR bank at $1000 (0-3).
QUILLMOTH_DISCRETE_BOARD(Cprom);
// Board 28: regs 0 the selected register (0 CHR, 1 inner PRG, 2 mode, 3 outer
// PRG), 1 CHR bank (0-3), 2 inner PRG bank (0-15), 3 mode (0-$3F: bits 0-1
// mirroring, 2-3 PRG mode, 4-5 game size), 4 outer PRG bank.
QUILLMOTH_DISCRETE_BOARD(Action53);
// Board 30: regs 0 the latch (bits 0-4 PRG, 5-6 CHR, 7 one-screen page).
// Header bits 0 and 3 give its wiring: 0/0 horizontal, 1/0 vertical, 0/1 the
// one-screen page of bit 7, 1/1 four screens in the last 8 KB of CHR RAM
// ($2000-$2FFF its first 4 KB, $3000-$3EFF RAM of their own after them).
class Unrom512 : public DiscreteBoard {
public:
    static constexpr BoardNeeds kNeeds = kDiscreteBoardNeeds;
    explicit Unrom512(std::vector<uint8_t> image);
    uint8_t ReadExtraRAM(uint16_t address) override { return chr[FourScreenOffset(address)]; }
    uint8_t WriteExtraRAM(uint16_t address, uint8_t val) override { return chr[FourScreenOffset(address)] = val; }

protected:
    Unrom512(std::vector<uint8_t> image, const BoardNeeds& needs, std::span<const MAPPER::RegField> fields);
    void Latch(uint16_t address, uint8_t val) override;
    void Apply() override;

private:
    uint32_t FourScreenOffset(uint16_t address) const { return (chrSize - 8192 + (address & 0x1FFF)) % chrSize; }
    bool oneScreen = false;
    bool fourScreen = false;
};

// Board 30 wired self-flashable (the header's battery bit): the PRG ROM is
// an SST39SF0x0 flash chip. Writes to $C000-$FFFF set the latch; writes to
// $8000-$BFFF reach the chip at the latch's bank (chip address = bank *
// 16 KB + the low 14 bits), so its command address $5555 is $9555 with an
// odd bank and $2AAA is $AAAA with an even one. No bus conflicts. The chip's
// memory is what a battery keeps (the save file holds the whole PRG ROM as
// flashed; the image it came from is never written).
// Save layout: regs 0 the latch, 1 the chip's command step (0-6), 2 its
// software ID mode (0-1). The flash contents are not in the record: a
// snapshot load leaves them as the game last wrote them, as a battery would.
class Unrom512Flash : public Unrom512 {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, false, false, true};
    explicit Unrom512Flash(std::vector<uint8_t> image);
    uint8_t read8(uint16_t address) override;
    std::span<uint8_t> BatteryRam() override { return {prg, prgSize}; }

    Sst39Flash flash;

protected:
    void Latch(uint16_t address, uint8_t val) override;
};

// Board 30 as its header's battery bit wires it.
std::unique_ptr<Mapper> MakeUnrom512(std::vector<uint8_t> image);

// Board 34 BNROM: regs 0 the 32 KB PRG bank.
QUILLMOTH_DISCRETE_BOARD(Bnrom);
// Board 34 NINA-001: regs 0 the PRG bank (0-1), 1 and 2 the 4 KB CHR banks (0-15).
QUILLMOTH_DISCRETE_BOARD(Nina001);
// Board 38: regs 0 the latch (bits 0-1 PRG, 2-3 CHR).
QUILLMOTH_DISCRETE_BOARD(BitCorpPci556);
// Board 71: regs 0 the PRG bank (0-15), 1 the one-screen select (bit 7 in
// use, bit 0 the page).
QUILLMOTH_DISCRETE_BOARD(CamericaBf909x);
// Board 78: regs 0 the latch (bits 0-2 PRG, 3 mirroring, 4-7 CHR); latch[1]
// (not saved) is 1 for the Holy Diver wiring.
QUILLMOTH_DISCRETE_BOARD(Irem74hc161);
// Boards 79 and 146: regs 0 the latch (bit 3 PRG, bits 0-2 CHR).
QUILLMOTH_DISCRETE_BOARD(Nina03);
// Board 87: regs 0 the CHR bank (0-3, the two bits already swapped).
QUILLMOTH_DISCRETE_BOARD(JalecoJf05);
// Board 94: regs 0 the PRG bank (0-7).
QUILLMOTH_DISCRETE_BOARD(Un1rom);
// Board 97: regs 0 the latch (bits 0-4 PRG at $C000, 6-7 mirroring).
QUILLMOTH_DISCRETE_BOARD(IremTamS1);
// Board 140: regs 0 the latch (bits 4-5 PRG, 0-3 CHR).
QUILLMOTH_DISCRETE_BOARD(JalecoJf11);
// Board 152: regs 0 the latch (bits 4-6 PRG, 0-3 CHR, 7 one-screen page).
QUILLMOTH_DISCRETE_BOARD(Bandai74161OneScreen);
// Board 180: regs 0 the PRG bank at $C000 (0-15).
QUILLMOTH_DISCRETE_BOARD(Unrom74hc08);
// Board 184: regs 0 the latch (bits 0-2 CHR at $0000, 4-6 CHR at $1000).
QUILLMOTH_DISCRETE_BOARD(Sunsoft1);
// Board 232: regs 0 the outer 64 KB block (0-3), 1 the inner 16 KB bank (0-3).
QUILLMOTH_DISCRETE_BOARD(CamericaBf9096);

// Board 185: regs 0 the latch, 1 the CHR enable (0-1). With CHR disabled
// the pattern reads give $FF; its own pattern reads are not plain lookups.
class CnromProtected : public DiscreteBoard {
public:
    static constexpr BoardNeeds kNeeds{BoardNeeds::NO_CYCLE_HOOK, false, true, false};
    explicit CnromProtected(std::vector<uint8_t> image);
    uint8_t chr_read8(uint16_t address) override { return CnromProtected::PeekChr(address); }
    uint8_t PeekChr(uint16_t address) const override { return latch[1] ? ReadChrMemory(address) : 0xFF; }

protected:
    void Latch(uint16_t address, uint8_t val) override;
    void Apply() override;
};

// Board 34 by its submapper (1 NINA-001, 2 BNROM) or, for iNES images, by
// its CHR: NINA-001 has CHR ROM of more than 8 KB.
std::unique_ptr<Mapper> MakeBnromOrNina001(std::vector<uint8_t> image);
