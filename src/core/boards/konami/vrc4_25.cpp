// Board 25: Konami VRC4b/d, VRC2c.
#include "core/boards/konami/vrc4_25.h"

#include <cstring>

#include "core/cpu/signals.h"
#include "core/cart/mirroring.h"

// ---- board 25 ----------------------------------------------------------------

Mapper25::Mapper25(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    SetBanks();
}

void Mapper25::UpdateCHRSelect(uint8_t val, bool writeToHigh, uint8_t slot) {
    uint16_t& bank = chrBank[slot & 7];
    if (writeToHigh) {
        bank = uint16_t((bank & 0x00F) | (val & 0x1F) << 4);
    } else {
        bank = uint16_t((bank & 0x1F0) | (val & 0x0F));
    }
}

void Mapper25::ClockedIRQ() {
    if (irq.Count()) CPU::Set_IRQ();
}

void Mapper25::SetBanks() {
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrBank[i]);
    if (prgSwap) {
        MapPRG(8, 0, -2);
        MapPRG(8, 2, prgBank0);
    } else {
        MapPRG(8, 0, prgBank0);
        MapPRG(8, 2, -2);
    }
    MapPRG(8, 1, prgBank1);
    MapPRG(8, 3, -1);
    PPU::SetMirrorMode(PPU::kMirrorModes[mirroring & 3]);
}

uint8_t Mapper25::write8(uint16_t address, uint8_t val) {
    if (address >= 0xB000 && address <= 0xE003) {
        UpdateCHRSelect(val, address & 1, uint8_t(((address - 0xB000) >> 11) | (address & 2) >> 1));
    } else if (address < 0x8000) {
        if (address >= 0x6000) prgRam[address - 0x6000] = val;
    } else if (address == 0x9000 || address == 0x9001) {
        mirroring = val & 3;
    } else if (address == 0x9002 || address == 0x9003) {
        prgSwap = val & 2;
    } else if (address >= 0x8000 && address <= 0x8003) {
        prgBank0 = val & 0x1F;
    } else if (address >= 0xA000 && address <= 0xA003) {
        prgBank1 = val & 0x1F;
    }
    // Every write here acknowledges, and a control write always restarts
    // the counter from the latch (on the hardware only the latch-nibble
    // writes leave the line alone and only an enabling write restarts).
    switch (address) {
        case 0xF000: CPU::Clear_IRQ(); irq.WriteLatchLow(val); break;
        case 0xF001: CPU::Clear_IRQ(); irq.WriteLatchHigh(val); break;
        case 0xF002:
            CPU::Clear_IRQ();
            irq.WriteControl(val);
            irq.Restart();
            break;
        case 0xF003: CPU::Clear_IRQ(); irq.Acknowledge(); break;
    }
    SetBanks();
    return val;
}


namespace {
template <int I>
constexpr MAPPER::Field<Mapper25> ChrBank25() {
    return MAPPER::Reg<&Mapper25::chrBank, I>(uint8_t(Mapper25::REG_CHR_BANKS + 2 * I), 0, 0x1FF, "a CHR bank");
}
constexpr MAPPER::Field<Mapper25> kFields25[] = {
    MAPPER::Reg<&Mapper25::prgBank0>(Mapper25::REG_PRG_BANK0, 0, 0x1F, "the first PRG bank"),
    MAPPER::Reg<&Mapper25::prgBank1>(Mapper25::REG_PRG_BANK1, 0, 0x1F, "the second PRG bank"),
    MAPPER::Reg<&Mapper25::prgSwap>(Mapper25::REG_PRG_SWAP, 0, 1, "the PRG swap flag"),
    MAPPER::Reg<&Mapper25::mirroring>(Mapper25::REG_MIRRORING, 0, 3, "the mirroring mode"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::latch>(Mapper25::REG_IRQ_LATCH, 0, 255, "the IRQ latch"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::enableAfterAck>(Mapper25::REG_IRQ_ENABLE_AFTER_ACK, 0, 1, "the IRQ re-enable flag"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::enabled>(Mapper25::REG_IRQ_ENABLED, 0, 1, "the IRQ enable"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::cycleMode>(Mapper25::REG_IRQ_CYCLE_MODE, 0, 1, "the IRQ cycle mode"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::prescaler>(Mapper25::REG_IRQ_PRESCALER, 1, 341, "the IRQ prescaler"),
    MAPPER::RegIn<&Mapper25::irq, &VrcIrqCounter::counter>(Mapper25::REG_IRQ_COUNTER, -32768, 32767, "the IRQ counter"),
    ChrBank25<0>(), ChrBank25<1>(), ChrBank25<2>(), ChrBank25<3>(),
    ChrBank25<4>(), ChrBank25<5>(), ChrBank25<6>(), ChrBank25<7>(),
};
}  // namespace

MAPPER::SaveData Mapper25::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    MAPPER::GrabFields<Mapper25>(*this, kFields25, data.regs);
    return data;
}

bool Mapper25::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    return Mapper::CheckSaveData(data, reason) && MAPPER::CheckFields<Mapper25>(kFields25, data.regs, reason);
}

void Mapper25::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    MAPPER::LoadFields<Mapper25>(*this, kFields25, data.regs);
    SetBanks();
}
