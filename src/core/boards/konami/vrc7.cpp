// Board 85, Konami VRC7 (see vrc7.h).
#include "core/boards/konami/vrc7.h"

#include "core/cart/mirroring.h"
#include "core/cpu/signals.h"

namespace {
using Field = MAPPER::Field<KonamiVrc7>;

template <int I>
constexpr Field PrgField() {
    return MAPPER::Reg<&KonamiVrc7::prgBank, I>(uint8_t(I), 0, 0x3F, "a PRG bank");
}
template <int I>
constexpr Field ChrField() {
    return MAPPER::Reg<&KonamiVrc7::chrBank, I>(uint8_t(3 + I), 0, 255, "a CHR bank");
}

constexpr Field kFields[] = {
    PrgField<0>(), PrgField<1>(), PrgField<2>(),
    ChrField<0>(), ChrField<1>(), ChrField<2>(), ChrField<3>(),
    ChrField<4>(), ChrField<5>(), ChrField<6>(), ChrField<7>(),
    MAPPER::Reg<&KonamiVrc7::control>(11, 0, 0xC3, "the mirroring control"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::latch>(12, 0, 255, "the IRQ latch"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::enableAfterAck>(13, 0, 1, "the IRQ re-enable flag"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::enabled>(14, 0, 1, "the IRQ enable"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::cycleMode>(15, 0, 1, "the IRQ cycle mode"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::prescaler>(16, 1, 341, "the IRQ prescaler"),
    MAPPER::RegIn<&KonamiVrc7::irq, &VrcIrqCounter::counter>(18, 0, 255, "the IRQ counter"),
};
}  // namespace

KonamiVrc7::KonamiVrc7(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields) {
    secondLine = header.submapper == 1 ? 0x08 : header.submapper == 2 ? 0x10 : 0x18;
    SetBanks();
}

void KonamiVrc7::SetBanks() {
    for (int i = 0; i < 3; i++) MapPRG(8, i, prgBank[i]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    PPU::SetMirrorMode(PPU::kMirrorModes[control & 3]);
}

void KonamiVrc7::SignalCPU() {
    if (irq.Step() && irq.Count()) CPU::Set_IRQ();
}

uint8_t KonamiVrc7::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000 && hasWorkRam && RamEnabled()) return prgRam[address - 0x6000];
    return 0;
}

// Each group $8000, $9000 ... $F000 holds a pair of registers, the second
// chosen by the board's line; the sound ports are $9010 and $9030 on every
// board.
uint8_t KonamiVrc7::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && RamEnabled()) prgRam[address - 0x6000] = val;
        return val;
    }
    const bool second = address & secondLine;
    const uint16_t group = address & 0xF000;
    switch (group) {
        case 0x8000: prgBank[second ? 1 : 0] = val & 0x3F; break;
        case 0x9000:
            if (address & 0x10) {
                sound.Write((address & 0x20) ? 0x9030 : 0x9010, val);
            } else if (!second) {
                prgBank[2] = val & 0x3F;
            }
            break;
        case 0xA000: case 0xB000: case 0xC000: case 0xD000:
            chrBank[((group >> 12) - 0xA) * 2 + (second ? 1 : 0)] = val;
            break;
        case 0xE000:
            if (second) {
                irq.latch = val;
            } else {
                control = val & 0xC3;
                sound.Write(0xE000, val);
            }
            break;
        case 0xF000:
            CPU::Clear_IRQ();
            if (second) {
                irq.Acknowledge();
            } else {
                irq.WriteControl(val);
            }
            break;
    }
    SetBanks();
    return val;
}
