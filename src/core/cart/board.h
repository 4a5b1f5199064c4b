// The cartridge board base class: what every board has (the memories, the
// slot tables, the record) and the operations through which the cartridge
// slot reaches a board. The boards are in boards/, by maker.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "core/apu/sound_chip.h"
#include "core/cart/board_fields.h"
#include "core/cart/board_record.h"
#include "core/cart/rom_header.h"

// What a board's timing hooks and reads need from the frame loop. Each board
// declares one as `kNeeds` and hands it to the base constructor; MakeBoard
// checks it against the hooks the board overrides, and the lazy-against-
// dot-by-dot test checks the rest (reads with side effects, what a hook
// looks at).
struct BoardNeeds {
    enum CpuCycles : uint8_t {
        NO_CYCLE_HOOK,      // SignalCPU does nothing and is never called
        COUNTS_CYCLES,      // SignalCPU counts CPU cycles and reads no PPU state
        WATCHES_FRAME_END,  // SignalCPU looks only at whether the PPU renders and has left
                            // the visible lines: the PPU is brought up to date when it
                            // reaches line 240 (mask changes are writes, which do anyway),
                            // and the hook runs only in cycles that brought it up to date
                            // (between them it would find what it found before)
        READS_PPU,          // SignalCPU reads PPU state: the PPU is brought up to date first
    };
    CpuCycles cpuCycles;
    // SignalScanline counts rendered lines: the lazily run PPU stops at every
    // line's signal.
    bool scanlines;
    // Reads of $8000-$FFFF (plainPrgReads) or of the pattern tables
    // (plainChrReads) are the plain slot-table lookups and have no side
    // effects: the CPU and the PPU then look them up directly.
    bool plainPrgReads;
    bool plainChrReads;
    // Console timing only: the board watches PPU address line A12 (SignalA12)
    // in place of the scanline signal, which it then no longer gets.
    bool a12 = false;

    // Every hook called, every read through the board's functions.
    static const BoardNeeds kEverything;
    bool operator==(const BoardNeeds&) const = default;
};

// The needs of a board with no hooks and plain reads (banks switched by writes only).
inline constexpr BoardNeeds kDiscreteBoardNeeds{BoardNeeds::NO_CYCLE_HOOK, false, true, true};

// The addresses of one background tile's nametable and attribute fetches.
struct BackgroundFetch {
    uint16_t name, attr;
};

// Where a board's background fetches look when they are plain lookups: the
// four nametables' memories (1 KB each), the pattern memory and its 1 KB slots.
struct BackgroundView {
    const uint8_t* tables[4];
    const uint8_t* chr;
    const uint32_t* chrMap;
};

class Mapper {
public:
    // Takes the whole iNES image, header included. The image must already have
    // been checked (Cartridge does): PRG ROM present and every declared byte
    // inside the image.
    virtual ~Mapper() = default;
    Mapper(const Mapper&) = delete;
    Mapper& operator=(const Mapper&) = delete;

    virtual uint8_t read8(uint16_t address);
    virtual uint8_t write8(uint16_t address, uint8_t val);
    virtual uint8_t chr_read8(uint16_t address) { return ReadChrMemory(address); }
    // CHR ROM ignores writes; CHR RAM takes them through the same slot table
    // as reads, so a byte written at a PPU address reads back there whatever
    // the banking.
    virtual uint8_t chr_write8(uint16_t address, uint8_t val) { return CommonChrWrite(address, val); }
    virtual void SignalScanline() {}
    virtual void SignalCPU() {}
    // Console timing, on a board whose needs say a12: PPU address line A12
    // has changed to `high` at `dot` (dots since line -1, dot 0 of the PPU's
    // frame). The PPU calls it through Cartridge::DriveA12 only on a change
    // of a12Line.
    virtual void SignalA12(bool high, int32_t dot) { (void)high, (void)dot; }
    // How many more counted rises of A12 raise the IRQ as the board stands
    // (kNoA12Irq: none will). The lazily run PPU stops where such a rise can
    // fall once few are left.
    static constexpr int32_t kNoA12Irq = 1 << 30;
    virtual int32_t A12RisesToIrq() const { return kNoA12Irq; }
    // Whether a rise of A12 at `dot`, with the line low from now until then,
    // would count.
    virtual bool A12RiseCounts(int32_t dot) const { (void)dot; return false; }
    // The sound chip the cartridge carries, if any (apu/sound_chip.h).
    virtual APU::SoundChip* Sound() { return nullptr; }
    virtual uint8_t ReadExtraRAM(uint16_t address);
    virtual uint8_t WriteExtraRAM(uint16_t address, uint8_t val);
    // The reads of the debug pictures: what a pattern read, or a read of the
    // nametables the board holds, gives as the board stands, without the
    // board seeing it (no latch flips, no bank switches). A board whose own
    // reads change its state overrides these.
    virtual uint8_t PeekChr(uint16_t address) const { return ReadChrMemory(address); }
    virtual uint8_t PeekExtraRAM(uint16_t address) { return ReadExtraRAM(address); }
    // The board's record: PRG RAM, CHR RAM, the slot tables and the fields
    // of the table the board gave the constructor, then AfterGrab. Loading
    // puts them back in the same order, then runs AfterLoad.
    virtual MAPPER::SaveData GrabSaveData();
    virtual void LoadSaveData(const MAPPER::SaveData& data);
    // Whether LoadSaveData can take this record safely: false, with the
    // reason, when a field holds what this board could never hold (a slot
    // offset past its memory, a value outside its field's range, then what
    // CheckExtra refuses). Runs before anything is changed, so a refused
    // record leaves the board as it was. A board that overrides any of the
    // three calls the base's first.
    virtual bool CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const;
    // The memory a battery would keep: all of the PRG RAM the game can write.
    // Empty on the boards whose PRG RAM no write reaches (the simple boards).
    virtual std::span<uint8_t> BatteryRam() { return {}; }
    // A board that watches its fetches may take background tiles whole: for
    // each tile, in their order, the nametable byte at its name address, the
    // attribute byte at its attribute address, then the pattern bytes at
    // patternBase + 16 * tile and 8 further, as the fetch dots of a line
    // would read them (never the sprite dots). The rest ask for one fetch at
    // a time.
    virtual bool FetchesWholeTiles() const { return false; }
    // Whether a pattern read at one dot always gives what the same read at
    // that dot gave just before (chr_read8 has no side effects): the sprite
    // fetch then reads an empty slot's pattern once for all empty slots.
    virtual bool RepeatedChrReadsAgree() const { return PlainChrReads(); }
    virtual void FetchBackgroundTiles(const BackgroundFetch* tiles, int32_t count, uint16_t patternBase,
                                      uint8_t (*bytes)[4]) {
        (void)tiles, (void)count, (void)patternBase, (void)bytes;
    }
    // Whether, as the board stands, its background fetches are plain lookups
    // that change nothing (view says where), so that a run of them may be
    // read directly until the CPU next reaches the board.
    virtual bool PlainBackground(BackgroundView& view) {
        (void)view;
        return false;
    }

    // What the frame loop may skip for this board (see BoardNeeds).
    const BoardNeeds& Needs() const { return needs; }
    bool UsesCpuSignal() const { return needs.cpuCycles != BoardNeeds::NO_CYCLE_HOOK; }
    bool CpuSignalReadsPpu() const { return needs.cpuCycles == BoardNeeds::READS_PPU; }
    bool CpuSignalWatchesFrameEnd() const { return needs.cpuCycles == BoardNeeds::WATCHES_FRAME_END; }
    bool UsesScanlineSignal() const { return needs.scanlines; }
    bool WatchesA12() const { return needs.a12; }
    bool PlainPrgReads() const { return needs.plainPrgReads; }
    // A board whose $8000-$FFFF reads are not plain lookups may say that,
    // for now, read8 there has no side effect (MMC5 outside its PCM read
    // mode): such reads then count as plain ROM reads for the idle-loop
    // skipping, though they still go through read8.
    virtual bool PrgReadsQuietNow() const { return false; }
    bool PlainChrReads() const { return needs.plainChrReads; }
    // For the tests that check a board's declaration: from now on every hook
    // is called and every read goes through the board's own functions, as
    // if the board needed all of it.
    // A board that watches A12 keeps doing so (it then counts by A12 alone).
    void UseEveryHook() {
        const bool a12 = needs.a12;
        needs = BoardNeeds::kEverything;
        needs.a12 = a12;
    }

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
    // False when a NES 2.0 header declares no PRG RAM: $6000-$7FFF then
    // answers nothing (a game that probes for RAM finds none).
    bool hasWorkRam = true;
    Cartridge::RomHeader header;
    // Console timing, on a board that watches A12: the line as the PPU last
    // drove it, and the dot it last fell at (the board's record keeps both).
    bool a12Line = false;
    int32_t a12LowSince = 0;

protected:
    // The only constructor: every board says what its hooks need, and the
    // board with registers gives the table of its fields in the record
    // (board_fields.h), which the base takes, checks and loads.
    Mapper(std::vector<uint8_t> image, const BoardNeeds& boardNeeds, std::span<const MAPPER::RegField> fields = {});
    // What a board keeps in its record beyond its fields (memories of its
    // own, a chip's state): written after the fields are taken, checked
    // after they are, and loaded by AfterLoad, which runs after the fields
    // are back and re-applies the banks from them.
    virtual void AfterGrab(MAPPER::SaveData& data) const { (void)data; }
    virtual bool CheckExtra(const MAPPER::SaveData& data, std::string& reason) const {
        (void)data, (void)reason;
        return true;
    }
    virtual void AfterLoad(const MAPPER::SaveData& data) { (void)data; }
    // Gives the board `size` bytes of CHR RAM in place of what it has.
    void UseChrRam(uint32_t size);
    // The default chr_write8, for the boards that add to it.
    uint8_t CommonChrWrite(uint16_t address, uint8_t val) {
        if (hasChrRam) chr[chrMap[(address >> 10) & 7] + (address & 0x3FF)] = val;
        return val;
    }
public:
    [[gnu::always_inline]] uint8_t ReadPrgRom(uint16_t address) const {
        return prg[prgMap[(address - 0x8000) >> 13] + (address & 0x1FFF)];
    }
    uint8_t ReadChrMemory(uint16_t address) const { return chr[chrMap[(address >> 10) & 7] + (address & 0x3FF)]; }

protected:
    bool headerVertical() const { return rom[6] & 1; }

private:
    BoardNeeds needs;
    std::span<const MAPPER::RegField> recordFields;
};

// Creates a board, checking at compile time that its declared needs match
// the hooks it overrides: a cycle or scanline hook that is overridden but not
// declared would never be called, one declared but not overridden would cost
// time for nothing, and overridden pattern reads cannot be plain.
template <class Board>
std::unique_ptr<Mapper> MakeBoard(std::vector<uint8_t> image) {
    constexpr BoardNeeds needs = Board::kNeeds;
    constexpr bool cycleHook = !std::is_same_v<decltype(&Board::SignalCPU), void (Mapper::*)()>;
    constexpr bool scanlineHook = !std::is_same_v<decltype(&Board::SignalScanline), void (Mapper::*)()>;
    constexpr bool chrReadHook = !std::is_same_v<decltype(&Board::chr_read8), uint8_t (Mapper::*)(uint16_t)>;
    constexpr bool a12Hook = !std::is_same_v<decltype(&Board::SignalA12), void (Mapper::*)(bool, int32_t)>;
    static_assert(a12Hook == needs.a12, "a board overrides SignalA12 exactly when it declares the A12 need");
    static_assert(cycleHook == (needs.cpuCycles != BoardNeeds::NO_CYCLE_HOOK),
                  "a board overrides SignalCPU exactly when it declares a CPU-cycle need");
    static_assert(scanlineHook == needs.scanlines,
                  "a board overrides SignalScanline exactly when it declares the scanline need");
    static_assert(!(chrReadHook && needs.plainChrReads), "a board with its own chr_read8 has no plain pattern reads");
    return std::make_unique<Board>(std::move(image));
}
