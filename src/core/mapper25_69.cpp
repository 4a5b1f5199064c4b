// Boards 25 (Konami VRC4b/d, VRC2c) and 69 (Sunsoft FME-7 / 5B).
#include "mapper25_69.h"

#include <cstring>

#include "cpu.h"
#include "ppu.h"

namespace {

constexpr int32_t kMirrorModes[4] = {PPU::VERTICAL, PPU::HORIZONTAL, PPU::SINGLE_LOWER, PPU::SINGLE_UPPER};

void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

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
    PPU::SetMirrorMode(kMirrorModes[mirroring & 3]);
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
    switch (address) {
        case 0xF000:
            CPU::Clear_IRQ();
            irqLatch = uint8_t((irqLatch & 0xF0) | (val & 0x0F));
            break;
        case 0xF001:
            CPU::Clear_IRQ();
            irqLatch = uint8_t((irqLatch & 0x0F) | val << 4);
            break;
        case 0xF002:
            CPU::Clear_IRQ();
            irqPrescaler = 341;
            irqCounter = irqLatch;
            irqEnableAfterAck = val & 1;
            irqEnabled = val & 2;
            irqCycleMode = val & 4;
            break;
        case 0xF003:
            CPU::Clear_IRQ();
            irqEnabled = irqEnableAfterAck;
            break;
    }
    SetBanks();
    return val;
}

// The counter fires at 222, not at the 8-bit overflow; a latch of 222 or more
// runs on through the whole 16-bit range first.
void Mapper25::ClockedIRQ() {
    irqCounter = int16_t(uint16_t(irqCounter) + 1u);
    if (irqCounter == 222) {
        irqCounter = irqLatch;
        CPU::Set_IRQ();
    }
}

MAPPER::SaveData Mapper25::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    uint8_t* r = data.regs;
    r[REG_PRG_BANK0] = prgBank0;
    r[REG_PRG_BANK1] = prgBank1;
    r[REG_PRG_SWAP] = prgSwap;
    r[REG_MIRRORING] = mirroring;
    r[REG_IRQ_LATCH] = irqLatch;
    r[REG_IRQ_ENABLE_AFTER_ACK] = irqEnableAfterAck;
    r[REG_IRQ_ENABLED] = irqEnabled;
    r[REG_IRQ_CYCLE_MODE] = irqCycleMode;
    Put16(r + REG_IRQ_PRESCALER, uint16_t(irqPrescaler));
    Put16(r + REG_IRQ_COUNTER, uint16_t(irqCounter));
    for (int i = 0; i < 8; i++) Put16(r + REG_CHR_BANKS + 2 * i, chrBank[i]);
    return data;
}

bool Mapper25::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    if (!Mapper::CheckSaveData(data, reason)) return false;
    const int16_t prescaler = int16_t(Get16(data.regs + REG_IRQ_PRESCALER));
    if (prescaler < 1 || prescaler > 341) {
        reason = "the IRQ prescaler is outside 1-341";
        return false;
    }
    if (data.regs[REG_MIRRORING] > 3) {
        reason = "the mirroring mode is not 0-3";
        return false;
    }
    return true;
}

void Mapper25::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    const uint8_t* r = data.regs;
    prgBank0 = r[REG_PRG_BANK0];
    prgBank1 = r[REG_PRG_BANK1];
    prgSwap = r[REG_PRG_SWAP] != 0;
    mirroring = r[REG_MIRRORING] & 3;
    irqLatch = r[REG_IRQ_LATCH];
    irqEnableAfterAck = r[REG_IRQ_ENABLE_AFTER_ACK] != 0;
    irqEnabled = r[REG_IRQ_ENABLED] != 0;
    irqCycleMode = r[REG_IRQ_CYCLE_MODE] != 0;
    irqPrescaler = int16_t(Get16(r + REG_IRQ_PRESCALER));
    irqCounter = int16_t(Get16(r + REG_IRQ_COUNTER));
    for (int i = 0; i < 8; i++) chrBank[i] = Get16(r + REG_CHR_BANKS + 2 * i);
    SetBanks();
}

// ---- board 69 ----------------------------------------------------------------

Mapper69::Mapper69(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    SetBanks();
}

void Mapper69::SetBanks() {
    MapPRG(8, 0, prgRegs[1]);
    MapPRG(8, 1, prgRegs[2]);
    MapPRG(8, 2, prgRegs[3]);
    MapPRG(8, 3, -1);
    for (int i = 0; i < 8; i++) MapCHR(1, i, chrRegs[i]);
    PPU::SetMirrorMode(kMirrorModes[mirroring & 3]);
}

uint8_t Mapper69::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address < 0x6000) return 0;
    if (prgRegs[0] & 0x80) return prgRam[address - 0x6000];
    // ROM at $6000: an 8 KB page, and every PRG ROM is a whole number of them.
    const uint32_t base = (uint32_t(prgRegs[0] & 0x3F) * 8192u) % prgSize;
    return prg[base + (address - 0x6000u)];
}

void Mapper69::Command() {
    switch (command) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7:
            chrRegs[command] = parameter;
            break;
        case 8: prgRegs[0] = parameter; break;
        case 9: case 10: case 11: prgRegs[command - 8] = parameter & 0x3F; break;
        case 12: mirroring = parameter & 3; break;
        case 13:
            CPU::Clear_IRQ();
            irqEnabled = parameter & 0x01;
            counterEnabled = parameter & 0x80;
            break;
        case 14: irqCounter = parameter; break;
        case 15: irqCounter = (irqCounter & 0xFF) | int32_t(parameter) << 8; break;
    }
}

uint8_t Mapper69::write8(uint16_t address, uint8_t val) {
    if (address < 0x8000) {
        if (address >= 0x6000 && (prgRegs[0] & 0x80)) prgRam[address - 0x6000] = val;
    } else if (address < 0xA000) {
        command = val & 0x0F;
    } else if (address < 0xC000) {
        parameter = val;
        Command();
    }
    SetBanks();
    return val;
}

// The counter is a plain 32-bit value: with the interrupt off it keeps going
// below zero (wrapping only after 2^32 cycles, never undefined).
void Mapper69::SignalCPU() {
    if (!counterEnabled) return;
    irqCounter = int32_t(uint32_t(irqCounter) - 1u);
    if (irqEnabled && irqCounter <= 0) {
        CPU::Set_IRQ();
        irqCounter = 65535;
    }
}

MAPPER::SaveData Mapper69::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    uint8_t* r = data.regs;
    std::memcpy(r + REG_CHR, chrRegs, sizeof chrRegs);
    std::memcpy(r + REG_PRG, prgRegs, sizeof prgRegs);
    r[REG_COMMAND] = command;
    r[REG_PARAMETER] = parameter;
    r[REG_MIRRORING] = mirroring;
    r[REG_IRQ_ENABLED] = irqEnabled;
    r[REG_COUNTER_ENABLED] = counterEnabled;
    const uint32_t c = uint32_t(irqCounter);
    for (int i = 0; i < 4; i++) r[REG_IRQ_COUNTER + i] = uint8_t(c >> (8 * i));
    return data;
}

bool Mapper69::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    if (!Mapper::CheckSaveData(data, reason)) return false;
    if (data.regs[REG_COMMAND] > 15) {
        reason = "the command register is not 0-15";
        return false;
    }
    if (data.regs[REG_MIRRORING] > 3) {
        reason = "the mirroring mode is not 0-3";
        return false;
    }
    return true;
}

void Mapper69::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    const uint8_t* r = data.regs;
    std::memcpy(chrRegs, r + REG_CHR, sizeof chrRegs);
    std::memcpy(prgRegs, r + REG_PRG, sizeof prgRegs);
    command = r[REG_COMMAND] & 0x0F;
    parameter = r[REG_PARAMETER];
    mirroring = r[REG_MIRRORING] & 3;
    irqEnabled = r[REG_IRQ_ENABLED] != 0;
    counterEnabled = r[REG_COUNTER_ENABLED] != 0;
    uint32_t c = 0;
    for (int i = 0; i < 4; i++) c |= uint32_t(r[REG_IRQ_COUNTER + i]) << (8 * i);
    irqCounter = int32_t(c);
    SetBanks();
}
