// Every board with the NES 2.0 sizes a hostile header can declare: PRG ROM
// smaller than a bank or not a power of two, CHR ROM of one 1 KB page, CHR
// RAM and CHR NVRAM alone and together, in whole and odd amounts, PRG RAM
// and NVRAM likewise, and the submappers the boards read. Each image runs a
// few frames of a stress program that writes the board's registers, the
// pattern tables and the nametables at random, and must leave every slot of
// the board inside its memory (under the sanitizer build every access is
// checked as well).
#include <gtest/gtest.h>

#include <bit>
#include <random>

#include "core/machine/console.h"
#include "core/machine/savestate.h"
#include "unit/helpers.h"

namespace {

struct Sizes {
    const char* what;
    uint32_t prg, chrRom;      // bytes
    uint8_t byte10, byte11;    // the RAM shifts: PRG RAM / NVRAM, CHR RAM / NVRAM
    bool loads;                // false: the header is refused with a reason
};

constexpr uint32_t K = 1024;
const Sizes kSizes[] = {
    {"8 KB PRG, smaller than a 16 KB or 32 KB bank", 8 * K, 0, 0x07, 0x07, true},
    {"24 KB PRG, not a power of two", 24 * K, 8 * K, 0x00, 0x00, true},
    {"1 KB CHR ROM, smaller than any CHR bank", 32 * K, 1 * K, 0x07, 0x00, true},
    {"CHR NVRAM alone", 32 * K, 0, 0x70, 0x70, true},
    {"CHR RAM and NVRAM together, whole", 64 * K, 0, 0x77, 0x77, true},
    {"8 KB CHR RAM + 128 bytes of CHR NVRAM", 8 * K, 0, 0x00, 0x17, true},
    {"128 bytes of CHR NVRAM alone", 32 * K, 0, 0x01, 0x10, true},
    {"2 KB CHR RAM + 512 bytes of CHR NVRAM, PRG RAM + 128 bytes NVRAM", 16 * K, 0, 0x17, 0x35, true},
    {"32 KB CHR RAM + 64 KB NVRAM, 32 KB PRG NVRAM", 128 * K, 0, 0x90, 0xA9, true},
    {"PRG RAM and NVRAM odd: 8 KB + 512 bytes", 32 * K, 8 * K, 0x37, 0x00, true},
    {"no PRG RAM, CHR RAM 1 KB", 32 * K, 0, 0x00, 0x04, true},
    {"128 bytes of CHR RAM", 32 * K, 0, 0x00, 0x01, false},
};

// The submappers the boards read (beyond 0, which every row uses).
const std::vector<std::pair<int, std::vector<int>>> kSubmappers = {
    {16, {4, 5}}, {21, {1, 2}}, {23, {1, 2, 3}}, {25, {1, 2, 3}}, {32, {1}}, {34, {1, 2}},
    {71, {1}},    {78, {3}},    {185, {4, 5, 6, 7}}, {210, {1, 2}}, {232, {1}},
};

// A NES 2.0 ROM size: the count of units, or the exponent form 2^E * (2M + 1).
void SizeBytes(uint32_t bytes, uint32_t unit, uint8_t& lsb, uint8_t& nibble) {
    if (bytes % unit == 0) {
        lsb = uint8_t(bytes / unit), nibble = uint8_t(bytes / unit >> 8);
        return;
    }
    for (uint32_t m = 0; m < 4; m++) {
        const uint32_t base = bytes / (2 * m + 1);
        if (bytes % (2 * m + 1) == 0 && (base & (base - 1)) == 0) {
            lsb = uint8_t(std::countr_zero(base) << 2 | m), nibble = 0x0F;
            return;
        }
    }
    FAIL() << bytes << " bytes have no NES 2.0 form";
}

// The stress program, the same in every 8 KB page so that whatever bank a
// write selects, the window at $E000 goes on with the same code: random
// stores to the board's registers ($4020-$FFFF), to the PPU's address and
// data ports (the pattern tables, the nametables, the palette), reads back
// through $2007 and from the board, and the PPU's control and mask
// (rendering on and off). It loops from $E000; NMI and IRQ return.
std::vector<uint8_t> StressPage(std::mt19937& rng) {
    std::vector<uint8_t> page(8192, 0xEA);
    size_t at = 0;
    auto emit = [&](std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) page[at++] = b;
    };
    auto store = [&](uint8_t value, uint16_t address) {
        emit({0xA9, value, 0x8D, uint8_t(address), uint8_t(address >> 8)});
    };
    while (at < 0x1F00 - 40) {
        const unsigned kind = rng() % 10;
        if (kind < 4) {
            const unsigned where = rng() % 8;
            const uint16_t base = where < 5 ? 0x8000 : where < 7 ? 0x6000 : 0x4020;
            const uint16_t span = where < 5 ? 0x8000 : where < 7 ? 0x2000 : 0x1FE0;
            store(uint8_t(rng()), uint16_t(base + rng() % span));
        } else if (kind < 8) {
            store(uint8_t(rng() % 0x40), 0x2006);
            store(uint8_t(rng()), 0x2006);
            for (unsigned n = 1 + rng() % 4; n; n--) store(uint8_t(rng()), 0x2007);
            if (rng() % 2) emit({0xAD, 0x07, 0x20});  // LDA $2007
        } else if (kind < 9) {
            const uint16_t address = uint16_t(0x4020 + rng() % 0xBFE0);
            emit({0xAD, uint8_t(address), uint8_t(address >> 8)});
        } else {
            store(uint8_t(rng() & 0x3F), 0x2000);  // no NMI: the loop keeps writing
            store(uint8_t(rng() | 0x18), 0x2001);
        }
    }
    emit({0x4C, 0x00, 0xE0});  // JMP $E000
    page[0x1F00] = 0x40;       // RTI
    const uint16_t vectors[3] = {0xFF00, 0xE000, 0xFF00};
    for (int i = 0; i < 3; i++) {
        page[0x1FFA + 2 * i] = uint8_t(vectors[i]);
        page[0x1FFB + 2 * i] = uint8_t(vectors[i] >> 8);
    }
    return page;
}

std::vector<uint8_t> Image(int board, int submapper, const Sizes& s, std::mt19937& rng) {
    std::vector<uint8_t> image(16 + s.prg + s.chrRom);
    image[0] = 'N', image[1] = 'E', image[2] = 'S', image[3] = 0x1A;
    uint8_t prgNibble = 0, chrNibble = 0;
    SizeBytes(s.prg, 16 * K, image[4], prgNibble);
    SizeBytes(s.chrRom, 8 * K, image[5], chrNibble);
    const bool battery = (s.byte10 | s.byte11) & 0xF0;
    image[6] = uint8_t((board & 0x0F) << 4 | (battery ? 0x02 : 0) | (rng() & 1));
    image[7] = uint8_t((board & 0xF0) | 0x08);
    image[8] = uint8_t(submapper << 4 | board >> 8);
    image[9] = uint8_t(chrNibble << 4 | prgNibble);
    image[10] = s.byte10;
    image[11] = s.byte11;
    const std::vector<uint8_t> page = StressPage(rng);
    for (uint32_t at = 0; at < s.prg; at += 8192) std::copy(page.begin(), page.end(), image.begin() + 16 + at);
    for (uint32_t at = 0; at < s.chrRom; at++) image[16 + s.prg + at] = uint8_t(rng());
    return image;
}

// Every slot of the board points at a whole page inside its memory.
void ExpectSlotsInside(const Mapper& m, const std::string& what) {
    for (uint32_t offset : m.prgMap) EXPECT_LE(uint64_t(offset) + 8192, m.prgSize) << what << ": a PRG slot";
    const uint8_t* end = !m.chrRamBuffer.empty() && m.chr == m.chrRamBuffer.data()
                             ? m.chrRamBuffer.data() + m.chrRamBuffer.size()
                             : m.rom.data() + m.rom.size();
    EXPECT_LE(m.chr + m.chrSize, end) << what << ": CHR memory past its buffer";
    for (uint32_t offset : m.chrMap) EXPECT_LE(uint64_t(offset) + 1024, m.chrSize) << what << ": a CHR slot";
}

void RunImage(int board, int submapper, const Sizes& s, std::mt19937& rng) {
    const std::string what = "board " + std::to_string(board) + " submapper " + std::to_string(submapper) + ", " +
                             s.what;
    std::string reason;
    const bool loaded = Cartridge::LoadImage(Image(board, submapper, s, rng), "matrix.nes", reason);
    ASSERT_EQ(loaded, s.loads) << what << ": " << reason;
    if (!loaded) {
        EXPECT_FALSE(reason.empty()) << what;
        return;
    }
    Console::PowerOn();
    for (int frame = 0; frame < 3; frame++) CPU::RunFrame();
    ExpectSlotsInside(*Cartridge::GetMapper(), what);
    CPU::SaveData record = CPU::GrabSaveData();
    ASSERT_TRUE(CPU::CheckSaveData(record, reason)) << what << ": " << reason;
    CPU::LoadSaveData(record);
    CPU::RunFrame();
    ExpectSlotsInside(*Cartridge::GetMapper(), what);
}

}  // namespace

TEST(HeaderMatrix, EveryBoardRunsEveryDeclaredSize) {
    std::mt19937 rng(29);
    for (int board : Cartridge::SupportedBoards()) {
        for (const Sizes& s : kSizes) RunImage(board, 0, s, rng);
        for (const auto& [number, submappers] : kSubmappers) {
            if (number != board) continue;
            for (int submapper : submappers)
                for (const Sizes& s : {kSizes[0], kSizes[5], kSizes[8]}) RunImage(board, submapper, s, rng);
        }
    }
}
