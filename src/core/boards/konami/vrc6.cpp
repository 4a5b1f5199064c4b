// Konami VRC6, boards 24 and 26 (see vrc6.h).
#include "core/boards/konami/vrc6.h"

#include "core/cart/mirroring.h"
#include "core/cpu/signals.h"

namespace {
using Field = MAPPER::Field<KonamiVrc6>;

template <int I>
constexpr Field ChrField() {
    return MAPPER::Reg<&KonamiVrc6::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}

constexpr Field kFields[] = {
    MAPPER::Reg<&KonamiVrc6::prgBank16>(0, 0, 15, "the 16 KB PRG bank"),
    MAPPER::Reg<&KonamiVrc6::prgBank8>(1, 0, 0x1F, "the 8 KB PRG bank"),
    MAPPER::Reg<&KonamiVrc6::banking>(2, 0, 255, "the banking control"),
    ChrField<0>(), ChrField<1>(), ChrField<2>(), ChrField<3>(),
    ChrField<4>(), ChrField<5>(), ChrField<6>(), ChrField<7>(),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::latch>(11, 0, 255, "the IRQ latch"),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::enableAfterAck>(12, 0, 1, "the IRQ re-enable flag"),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::enabled>(13, 0, 1, "the IRQ enable"),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::cycleMode>(14, 0, 1, "the IRQ cycle mode"),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::prescaler>(15, 1, 341, "the IRQ prescaler"),
    MAPPER::RegIn<&KonamiVrc6::irq, &VrcIrqCounter::counter>(17, 0, 255, "the IRQ counter"),
};
}  // namespace

KonamiVrc6::KonamiVrc6(std::vector<uint8_t> image, bool swappedLines)
    : Mapper(std::move(image), kNeeds, kFields), swapped(swappedLines) {
    SetBanks();
}

void KonamiVrc6::SetBanks() {
    MapPRG(16, 0, prgBank16);
    MapPRG(8, 2, prgBank8);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    PPU::SetMirrorMode(PPU::kMirrorModes[(banking >> 2) & 3]);
}

void KonamiVrc6::SignalCPU() {
    if (irq.Step() && irq.Count()) CPU::Set_IRQ();
}

uint8_t KonamiVrc6::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && hasWorkRam && RamEnabled()) return prgRam[address - 0x6000];
    return 0;
}

// Registers by the top four address lines and the chip's A1 A0 (CPU A1 A0
// on board 24, A0 A1 on board 26); the lines between are ignored.
uint8_t KonamiVrc6::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && RamEnabled()) prgRam[address - 0x6000] = val;
        return val;
    }
    const int reg = swapped ? ((address & 1) << 1) | ((address >> 1) & 1) : address & 3;
    const uint16_t group = address & 0xF000;
    switch (group) {
        case 0x8000: prgBank16 = val & 0x0F; break;
        case 0xC000: prgBank8 = val & 0x1F; break;
        case 0x9000: case 0xA000: case 0xB000:
            if (group == 0xB000 && reg == 3) {
                banking = val;
            } else {
                sound.Write(uint16_t(group | reg), val);
            }
            break;
        case 0xD000: case 0xE000: chrBank[(group == 0xE000 ? 4 : 0) + reg] = val; break;
        case 0xF000:
            switch (reg) {
                case 0: irq.latch = val; break;
                case 1:
                    CPU::Clear_IRQ();
                    irq.WriteControl(val);
                    break;
                case 2:
                    CPU::Clear_IRQ();
                    irq.Acknowledge();
                    break;
            }
            break;
    }
    SetBanks();
    return val;
}
