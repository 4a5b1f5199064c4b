// Board 19, Namco 129/163 (see namco163.h).
#include "core/boards/namco/namco163.h"

#include <algorithm>
#include <cstring>

#include "core/cart/mirroring.h"
#include "core/cpu/signals.h"

namespace {
using Field = MAPPER::Field<Namco163>;

template <int I>
constexpr Field ChrField() {
    return MAPPER::Reg<&Namco163::chrBank, I>(uint8_t(I), 0, 255, "a CHR bank");
}
template <int I>
constexpr Field NametableField() {
    return MAPPER::Reg<&Namco163::nametableBank, I>(uint8_t(8 + I), 0, 255, "a nametable bank");
}

constexpr Field kFields[] = {
    ChrField<0>(), ChrField<1>(), ChrField<2>(), ChrField<3>(),
    ChrField<4>(), ChrField<5>(), ChrField<6>(), ChrField<7>(),
    NametableField<0>(), NametableField<1>(), NametableField<2>(), NametableField<3>(),
    MAPPER::Reg<&Namco163::prg0>(12, 0, 0x7F, "the first PRG register"),
    MAPPER::Reg<&Namco163::prg1>(13, 0, 0xFF, "the second PRG register"),
    MAPPER::Reg<&Namco163::prg2>(14, 0, 0x3F, "the third PRG bank"),
    MAPPER::Reg<&Namco163::protect>(15, 0, 0xFF, "the write protect"),
    MAPPER::Reg<&Namco163::counter>(16, 0, 0x7FFF, "the IRQ counter"),
    MAPPER::Reg<&Namco163::counting>(18, 0, 1, "the IRQ enable"),
};
}  // namespace

Namco163::Namco163(std::vector<uint8_t> image)
    : Mapper(std::move(image), kNeeds, kFields),
      sound(APU::N163Sound::GainForSubmapper(header.submapper)) {
    // The pattern memory with the nametable memory after it, one table of
    // slots for both.
    // The base's CHR buffer holds them (a copy of CHR ROM, or the CHR RAM),
    // at least the 8 KB a snapshot takes of CHR RAM.
    patternBytes = chrSize;
    std::vector<uint8_t> patterns(chr, chr + chrSize);
    patterns.resize(std::max<size_t>(size_t(chrSize) + kCiramBytes, 8192), 0);
    chrRamBuffer = std::move(patterns);
    chr = chrRamBuffer.data();
    chrSize += kCiramBytes;
    prgRam.resize(size_t(prgRamSize) + kInternalRamBytes, 0);
    sound.UseRam(InternalRam());
    SetBanks();
}

std::span<uint8_t> Namco163::BatteryRam() {
    if (!hasWorkRam) return std::span<uint8_t>(InternalRam(), kInternalRamBytes);
    return prgRam;
}

// A 1 KB bank's place in the pattern memory: $E0-$FF are the nametable
// pages where allowed, everything else a CHR page.
uint32_t Namco163::PageOffset(uint8_t bank, bool ciramAllowed) const {
    if (bank >= 0xE0 && ciramAllowed) return patternBytes + (bank & 1u) * 1024u;
    return (bank * 1024u) % patternBytes;
}

void Namco163::SetBanks() {
    MapPRG(8, 0, prg0 & 0x3F);
    MapPRG(8, 1, prg1 & 0x3F);
    MapPRG(8, 2, prg2 & 0x3F);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) chrMap[i] = PageOffset(chrBank[i], !(prg1 & (i < 4 ? 0x40 : 0x80)));
    PPU::DisableCIRAM(true);
}

void Namco163::Reached() { CPU::Set_IRQ(); }

uint8_t Namco163::ReadExtraRAM(uint16_t address) {
    return chrRamBuffer[PageOffset(nametableBank[(address >> 10) & 3], true) + (address & 0x3FF)];
}

// Only the nametable pages (and CHR RAM) take writes.
uint8_t Namco163::WriteExtraRAM(uint16_t address, uint8_t val) {
    const uint32_t offset = PageOffset(nametableBank[(address >> 10) & 3], true);
    if (offset >= patternBytes || hasChrRam) chrRamBuffer[offset + (address & 0x3FF)] = val;
    return val;
}

uint8_t Namco163::chr_write8(uint16_t address, uint8_t val) {
    const uint32_t offset = chrMap[(address >> 10) & 7];
    if (offset >= patternBytes || hasChrRam) chrRamBuffer[offset + (address & 0x3FF)] = val;
    return val;
}

uint8_t Namco163::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000) return hasWorkRam ? prgRam[address - 0x6000] : 0;
    switch (address & 0xF800) {
        case 0x4800: return sound.Read(address);
        case 0x5000: return uint8_t(counter);
        case 0x5800: return uint8_t((counter >> 8) | (counting ? 0x80 : 0));
    }
    return 0;
}

// $F800 bits 7-4 = 0100 open the four 2 KB quarters of the PRG RAM whose
// bits 0-3 are clear.
uint8_t Namco163::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000) {
            const int quarter = (address - 0x6000) >> 11;
            if ((protect & 0xF0) == 0x40 && !(protect >> quarter & 1)) prgRam[address - 0x6000] = val;
            return val;
        }
        switch (address & 0xF800) {
            case 0x4800: sound.Write(address, val); break;
            case 0x5000:
                CPU::Clear_IRQ();
                counter = uint16_t((counter & 0x7F00) | val);
                break;
            case 0x5800:
                CPU::Clear_IRQ();
                counter = uint16_t((counter & 0x00FF) | (val & 0x7F) << 8);
                counting = val & 0x80;
                break;
        }
        return val;
    }
    const int reg = (address - 0x8000) >> 11;  // 0-15
    if (reg < 8) {
        chrBank[reg] = val;
    } else if (reg < 12) {
        nametableBank[reg - 8] = val;
    } else if (reg == 12) {
        prg0 = val & 0x7F;
        sound.Write(0xE000, val);
    } else if (reg == 13) {
        prg1 = val;
    } else if (reg == 14) {
        prg2 = val & 0x3F;
    } else {
        protect = val;
        sound.Write(0xF800, val);
    }
    SetBanks();
    return val;
}

void Namco163::AfterGrab(MAPPER::SaveData& data) const {
    std::memcpy(data.extraRam, chrRamBuffer.data() + patternBytes, kCiramBytes);
    std::memcpy(data.extraRam + kCiramBytes, prgRam.data() + prgRamSize, kInternalRamBytes);
}

void Namco163::AfterLoad(const MAPPER::SaveData& data) {
    std::memcpy(Ciram(), data.extraRam, kCiramBytes);
    std::memcpy(InternalRam(), data.extraRam + kCiramBytes, kInternalRamBytes);
    SetBanks();
}
