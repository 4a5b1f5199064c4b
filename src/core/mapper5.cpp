// Board 5: Nintendo MMC5 (ExROM).
#include "mapper5.h"

#include <cstring>

#include "cpu.h"

Mapper5::Mapper5(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds) {
    std::memset(workRam, 0xFF, sizeof workRam);
    std::memset(nametable0, 0xFF, sizeof nametable0);
    std::memset(nametable1, 0xFF, sizeof nametable1);
    std::memset(exRam, 0xFF, sizeof exRam);
    PPU::DisableCIRAM(true);
    SetBanks();
}

void Mapper5::MapChrBG(int32_t pageSize, int32_t slot, int32_t bank) {
    if (bank < 0) bank += int32_t(chrSize / uint32_t(pageSize * 1024));
    for (int i = 0; i < pageSize; i++) {
        const int index = pageSize * slot + i;
        if (index < 0 || index > 7) continue;
        bgChrMap[index] = (uint32_t(pageSize) * 1024u * uint32_t(bank) + uint32_t(i) * 1024u) % chrSize;
    }
}

void Mapper5::SetBanks() {
    const uint8_t* p = prgBanks;
    switch (prgMode) {
        case 0: MapPRG(32, 0, p[3] >> 2); break;
        case 1:
            MapPRG(16, 0, p[1] >> 1);
            MapPRG(16, 1, p[3] >> 1);
            break;
        case 2:
            MapPRG(16, 0, p[1] >> 1);
            MapPRG(8, 2, p[2]);
            MapPRG(8, 3, p[3]);
            break;
        default:
            for (int i = 0; i < 4; i++) MapPRG(8, i, p[i]);
            break;
    }
    const uint8_t* s = spriteChrBanks;
    const uint8_t* b = bgChrBanks;
    switch (chrMode) {
        case 0:
            MapCHR(8, 0, s[7]);
            MapChrBG(8, 0, b[3]);
            break;
        case 1:
            MapCHR(4, 0, s[3]);
            MapCHR(4, 1, s[7]);
            MapChrBG(4, 0, b[3]);
            MapChrBG(4, 1, b[3]);
            break;
        case 2:
            for (int i = 0; i < 4; i++) MapCHR(2, i, s[2 * i + 1]);
            for (int i = 0; i < 4; i++) MapChrBG(2, i, b[(i & 1) ? 3 : 1]);
            break;
        default:
            for (int i = 0; i < 8; i++) MapCHR(1, i, s[i]);
            for (int i = 0; i < 8; i++) MapChrBG(1, i, b[i & 3]);
            break;
    }
    if (exRamMode == 1) {
        MapChrBG(4, 0, exChrBank);
        MapChrBG(4, 1, exChrBank);
    }
}

uint8_t Mapper5::WriteToRAM(uint16_t address, uint8_t val) {
    if (!(ramUnlockA && ramUnlockB)) return 0;
    workRam[(address - 0x6000) + workRamPage * 8192] = val;
    return val;
}

uint8_t Mapper5::write8(uint16_t address, uint8_t val) {
    if (address >= 0x6000 && address < 0x8000) return WriteToRAM(address, val);
    if (address >= 0x5000 && address <= 0x5015) return WriteAudio(address, val);
    if (address >= 0x5C00 && address < 0x6000) {
        if (exRamMode <= 1) {
            exRam[address - 0x5C00] = inFrame ? val : 0;
        } else if (exRamMode == 2) {
            exRam[address - 0x5C00] = val;
        }
    } else if (address >= 0x5114 && address <= 0x5117) {
        prgBanks[address - 0x5114] = val & 0x7F;
    } else if (address >= 0x5120 && address <= 0x5127) {
        spriteChrBanks[address - 0x5120] = val | upperChrBits;
    } else if (address >= 0x5128 && address <= 0x512B) {
        bgChrBanks[address - 0x5128] = val | upperChrBits;
    } else {
        switch (address) {
            case 0x5100: prgMode = val & 3; break;
            case 0x5101: chrMode = val & 3; break;
            case 0x5102: ramUnlockA = (val & 3) == 2; break;
            case 0x5103: ramUnlockB = (val & 3) == 1; break;
            case 0x5104: exRamMode = val & 3; break;
            case 0x5105: nametableMapping = val; break;
            case 0x5106: fillTile = val; break;
            case 0x5107: fillAttribute = val; break;
            case 0x5113: workRamPage = val & 7; break;
            case 0x5130: upperChrBits = uint8_t((val & 3) << 6); break;
            case 0x5200: splitControl = val; break;
            case 0x5201: splitScroll = val; break;
            case 0x5202: splitBank = val; break;
            case 0x5203: irqCompare = val; break;
            case 0x5204:
                irqEnabled = val & 0x80;
                if (irqEnabled && irqPending) CPU::Set_IRQ();
                break;
            case 0x5205: multiplicand = val; break;
            case 0x5206: multiplier = val; break;
            default: break;
        }
    }
    SetBanks();
    return val;
}

uint8_t Mapper5::read8(uint16_t address) {
    if (address >= 0x8000) return ReadPrgRom(address);
    if (address >= 0x6000) return workRam[(address - 0x6000) + workRamPage * 8192];
    if (address >= 0x5C00) return exRamMode >= 2 ? exRam[address - 0x5C00] : 0;
    if (address >= 0x5000 && address <= 0x5015) return ReadAudio(address);
    switch (address) {
        case 0x5204: {
            const uint8_t status = uint8_t(irqPending << 7 | inFrame << 6);
            irqPending = false;
            CPU::Clear_IRQ();
            return status;
        }
        case 0x5205: return uint8_t(multiplicand * multiplier);
        case 0x5206: return uint8_t((multiplicand * multiplier) >> 8);
        default: return 0;
    }
}

uint8_t Mapper5::ReadExtraRAM(uint16_t address) {
    const unsigned n = (address >> 10) & 3;
    const unsigned m = (nametableMapping >> (2 * n)) & 3;
    const unsigned offset = address & 0x3FF;
    const bool tile = offset < 0x3C0;
    if (exRamMode == 1) {
        if (!tile) return uint8_t((exAttribute >> 6) * 0x55);
        exAttribute = exRam[offset];
        exChrBank = uint8_t((exAttribute & 0x3F) | upperChrBits);
        MapChrBG(4, 0, exChrBank);
        MapChrBG(4, 1, exChrBank);
    }
    if (m == 3) return tile ? fillTile : fillAttribute;
    const uint8_t* memory = NametableMemory(m);
    return memory ? memory[offset] : 0;
}

uint8_t Mapper5::WriteExtraRAM(uint16_t address, uint8_t val) {
    const unsigned m = (nametableMapping >> (2 * ((address >> 10) & 3))) & 3;
    if (uint8_t* memory = NametableMemory(m)) memory[address & 0x3FF] = val;
    return val;
}

// The pre-render line starts the count at 0, so visible line k brings it to
// k + 1 and a compare value C lands on line C - 1.
void Mapper5::SignalScanline() {
    if (!inFrame) {
        inFrame = true;
        irqPending = false;
        scanlineCounter = 0;
        CPU::Clear_IRQ();
        return;
    }
    scanlineCounter++;
    if (scanlineCounter == irqCompare) {
        irqPending = true;
        if (irqEnabled) CPU::Set_IRQ();
    }
}

MAPPER::SaveData Mapper5::GrabSaveData() {
    MAPPER::SaveData data = Mapper::GrabSaveData();
    uint8_t* r = data.regs;
    r[REG_PRG_MODE] = prgMode;
    r[REG_CHR_MODE] = chrMode;
    r[REG_NAMETABLE_MAPPING] = nametableMapping;
    r[REG_FILL_TILE] = fillTile;
    r[REG_FILL_ATTRIBUTE] = fillAttribute;
    r[REG_SPLIT_CONTROL] = splitControl;
    r[REG_SPLIT_SCROLL] = splitScroll;
    r[REG_SPLIT_BANK] = splitBank;
    r[REG_SCANLINE_COUNTER] = scanlineCounter;
    r[REG_IRQ_COMPARE] = irqCompare;
    r[REG_IRQ_ENABLED] = irqEnabled;
    r[REG_IRQ_PENDING] = irqPending;
    r[REG_IN_FRAME] = inFrame;
    r[REG_MULTIPLICAND] = multiplicand;
    r[REG_MULTIPLIER] = multiplier;
    r[REG_EXRAM_MODE] = exRamMode;
    r[REG_WORK_RAM_PAGE] = workRamPage;
    r[REG_EX_ATTRIBUTE] = exAttribute;
    r[REG_EX_CHR_BANK] = exChrBank;
    r[REG_RAM_UNLOCK_A] = ramUnlockA;
    r[REG_RAM_UNLOCK_B] = ramUnlockB;
    r[REG_UPPER_CHR_BITS] = upperChrBits;
    std::memcpy(r + REG_PRG_BANKS, prgBanks, sizeof prgBanks);
    std::memcpy(r + REG_SPRITE_CHR_BANKS, spriteChrBanks, sizeof spriteChrBanks);
    std::memcpy(r + REG_BG_CHR_BANKS, bgChrBanks, sizeof bgChrBanks);
    for (int i = 0; i < 8; i++) {
        for (int k = 0; k < 3; k++) r[REG_BG_CHR_MAP + 3 * i + k] = uint8_t(bgChrMap[i] >> (8 * k));
    }
    std::memcpy(data.prgRam, workRam, sizeof data.prgRam);
    std::memcpy(data.extraRam + EXTRA_NAMETABLE0, nametable0, sizeof nametable0);
    std::memcpy(data.extraRam + EXTRA_NAMETABLE1, nametable1, sizeof nametable1);
    std::memcpy(data.extraRam + EXTRA_EXRAM, exRam, sizeof exRam);
    return data;
}

namespace {
uint32_t BgChrOffset(const uint8_t* regs, int window) {
    const uint8_t* p = regs + Mapper5::REG_BG_CHR_MAP + 3 * window;
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}
}  // namespace

bool Mapper5::CheckSaveData(const MAPPER::SaveData& data, std::string& reason) const {
    if (!Mapper::CheckSaveData(data, reason)) return false;
    const uint8_t* r = data.regs;
    if (r[REG_WORK_RAM_PAGE] > 7) {
        reason = "the PRG RAM page is not 0-7";
        return false;
    }
    if (r[REG_PRG_MODE] > 3 || r[REG_CHR_MODE] > 3 || r[REG_EXRAM_MODE] > 3) {
        reason = "a PRG, CHR or extended RAM mode is not 0-3";
        return false;
    }
    for (int i = 0; i < 8; i++) {
        if (BgChrOffset(r, i) >= chrSize) {
            reason = "a background CHR window points past CHR memory";
            return false;
        }
    }
    return true;
}

void Mapper5::LoadSaveData(const MAPPER::SaveData& data) {
    Mapper::LoadSaveData(data);
    const uint8_t* r = data.regs;
    prgMode = r[REG_PRG_MODE] & 3;  // masks too: rewind loads without a check
    chrMode = r[REG_CHR_MODE] & 3;
    nametableMapping = r[REG_NAMETABLE_MAPPING];
    fillTile = r[REG_FILL_TILE];
    fillAttribute = r[REG_FILL_ATTRIBUTE];
    splitControl = r[REG_SPLIT_CONTROL];
    splitScroll = r[REG_SPLIT_SCROLL];
    splitBank = r[REG_SPLIT_BANK];
    scanlineCounter = r[REG_SCANLINE_COUNTER];
    irqCompare = r[REG_IRQ_COMPARE];
    irqEnabled = r[REG_IRQ_ENABLED] != 0;
    irqPending = r[REG_IRQ_PENDING] != 0;
    inFrame = r[REG_IN_FRAME] != 0;
    multiplicand = r[REG_MULTIPLICAND];
    multiplier = r[REG_MULTIPLIER];
    exRamMode = r[REG_EXRAM_MODE] & 3;
    workRamPage = r[REG_WORK_RAM_PAGE] & 7;
    exAttribute = r[REG_EX_ATTRIBUTE];
    exChrBank = r[REG_EX_CHR_BANK];
    ramUnlockA = r[REG_RAM_UNLOCK_A] != 0;
    ramUnlockB = r[REG_RAM_UNLOCK_B] != 0;
    upperChrBits = r[REG_UPPER_CHR_BITS];
    std::memcpy(prgBanks, r + REG_PRG_BANKS, sizeof prgBanks);
    std::memcpy(spriteChrBanks, r + REG_SPRITE_CHR_BANKS, sizeof spriteChrBanks);
    std::memcpy(bgChrBanks, r + REG_BG_CHR_BANKS, sizeof bgChrBanks);
    for (int i = 0; i < 8; i++) bgChrMap[i] = BgChrOffset(r, i) % chrSize;
    std::memcpy(nametable0, data.extraRam + EXTRA_NAMETABLE0, sizeof nametable0);
    std::memcpy(nametable1, data.extraRam + EXTRA_NAMETABLE1, sizeof nametable1);
    std::memcpy(exRam, data.extraRam + EXTRA_EXRAM, sizeof exRam);
    std::memcpy(workRam, data.prgRam, sizeof data.prgRam);
    SetBanks();
}
