// NES 2.0 headers for every supported board, built from the input: the
// fuzzer picks the board, the submapper, the PRG and CHR ROM sizes (the
// plain and the exponent form), the PRG RAM / NVRAM and CHR RAM / NVRAM
// shift counts and the low flags; the rest of the input is the program,
// repeated through PRG ROM and CHR ROM. An accepted image runs for a few
// frames. A plain byte-level fuzzer seldom reaches these fields together:
// the NES 2.0 mark, a supported board number and sizes that match the file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/machine/console.h"
#include "core/ppu/palette.h"

namespace {

// Bigger images cost time without reaching other code.
constexpr size_t kMaxRom = 1 << 20;

// A NES 2.0 ROM size from its byte in the input: bit 7 set, the exponent
// form (2^E * (2M + 1), E from bits 2-6, M bits 0-1); else that many units.
// Returns the header's LSB and MSB nibble, and the size in bytes.
struct RomSize {
    uint8_t lsb, msbNibble;
    size_t bytes;
};
RomSize DecodeSize(uint8_t v, size_t unit) {
    if (v & 0x80) {
        const int e = (v >> 2) & 0x1F, m = v & 3;
        return {uint8_t(e << 2 | m), 0x0F, (size_t(1) << e) * size_t(2 * m + 1)};
    }
    return {uint8_t(v & 0x3F), 0, size_t(v & 0x3F) * unit};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Palette::GeneratePalette();
    APU::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    const std::vector<int>& boards = Cartridge::SupportedBoards();
    const int board = boards[data[0] % boards.size()];
    const uint8_t submapper = data[1] & 0x0F;
    const RomSize prg = DecodeSize(data[2], 16384);
    const RomSize chr = DecodeSize(data[3], 8192);
    if (prg.bytes > kMaxRom || chr.bytes > kMaxRom) return 0;
    const uint8_t flags6Low = data[6] & 0x0F;
    const bool trainer = flags6Low & 0x04;

    std::vector<uint8_t> image = {'N',
                                  'E',
                                  'S',
                                  0x1A,
                                  prg.lsb,
                                  chr.lsb,
                                  uint8_t((board & 0x0F) << 4 | flags6Low),
                                  uint8_t((board & 0xF0) | 0x08),  // NES 2.0
                                  uint8_t(submapper << 4 | (board >> 8 & 0x0F)),
                                  uint8_t(chr.msbNibble << 4 | prg.msbNibble),
                                  data[4],  // PRG RAM / NVRAM shift counts
                                  data[5],  // CHR RAM / NVRAM shift counts
                                  0, 0, 0, 0};
    const size_t body = (trainer ? Cartridge::kTrainerSize : 0) + prg.bytes + chr.bytes;
    const uint8_t* program = data + 7;
    const size_t programSize = size - 7;
    for (size_t i = 0; i < body; i++) image.push_back(program[i % programSize]);
    // Every 8 KB of PRG ends in vectors to its own start at $E000, wherever
    // the board maps it.
    const size_t prgStart = 16 + (trainer ? Cartridge::kTrainerSize : 0);
    for (size_t end = 8192; end <= prg.bytes; end += 8192)
        for (size_t v = end - 6; v < end; v += 2) image[prgStart + v] = 0x00, image[prgStart + v + 1] = 0xE0;

    std::string reason;
    if (!Cartridge::LoadImage(std::move(image), "fuzz.nes", reason)) return 0;
    Console::PowerOn();
    for (int frame = 0; frame < 8; frame++) CPU::RunFrame();
    return 0;
}
