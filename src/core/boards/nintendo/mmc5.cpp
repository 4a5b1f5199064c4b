// Board 5: Nintendo MMC5 (ExROM).
#include "core/boards/nintendo/mmc5.h"

#include <cstring>

#include "core/cart/mirroring.h"
#include "core/cpu/signals.h"

namespace {
// The background CHR windows (REG_BG_CHR_MAP, eight 24-bit offsets) are
// bounded by this board's CHR size and kept apart below.
constexpr MAPPER::Field<Mapper5> kFields[] = {
    MAPPER::Reg<&Mapper5::prgMode>(Mapper5::REG_PRG_MODE, 0, 3, "the PRG mode"),
    MAPPER::Reg<&Mapper5::chrMode>(Mapper5::REG_CHR_MODE, 0, 3, "the CHR mode"),
    MAPPER::Reg<&Mapper5::nametableMapping>(Mapper5::REG_NAMETABLE_MAPPING, 0, 255, "the nametable mapping"),
    MAPPER::Reg<&Mapper5::fillTile>(Mapper5::REG_FILL_TILE, 0, 255, "the fill tile"),
    MAPPER::Reg<&Mapper5::fillAttribute>(Mapper5::REG_FILL_ATTRIBUTE, 0, 255, "the fill attribute"),
    MAPPER::Reg<&Mapper5::splitControl>(Mapper5::REG_SPLIT_CONTROL, 0, 255, "the split control"),
    MAPPER::Reg<&Mapper5::splitScroll>(Mapper5::REG_SPLIT_SCROLL, 0, 255, "the split scroll"),
    MAPPER::Reg<&Mapper5::splitBank>(Mapper5::REG_SPLIT_BANK, 0, 255, "the split bank"),
    MAPPER::Reg<&Mapper5::scanlineCounter>(Mapper5::REG_SCANLINE_COUNTER, 0, 255, "the scanline counter"),
    MAPPER::Reg<&Mapper5::irqCompare>(Mapper5::REG_IRQ_COMPARE, 0, 255, "the IRQ compare value"),
    MAPPER::Reg<&Mapper5::irqEnabled>(Mapper5::REG_IRQ_ENABLED, 0, 1, "the IRQ enable"),
    MAPPER::Reg<&Mapper5::irqPending>(Mapper5::REG_IRQ_PENDING, 0, 1, "the IRQ pending flag"),
    MAPPER::Reg<&Mapper5::inFrame>(Mapper5::REG_IN_FRAME, 0, 1, "the in-frame flag"),
    MAPPER::Reg<&Mapper5::multiplicand>(Mapper5::REG_MULTIPLICAND, 0, 255, "the multiplicand"),
    MAPPER::Reg<&Mapper5::multiplier>(Mapper5::REG_MULTIPLIER, 0, 255, "the multiplier"),
    MAPPER::Reg<&Mapper5::exRamMode>(Mapper5::REG_EXRAM_MODE, 0, 3, "the extended RAM mode"),
    MAPPER::Reg<&Mapper5::workRamPage>(Mapper5::REG_WORK_RAM_PAGE, 0, 7, "the PRG RAM page"),
    MAPPER::Reg<&Mapper5::exAttribute>(Mapper5::REG_EX_ATTRIBUTE, 0, 255, "the extended attribute"),
    MAPPER::Reg<&Mapper5::exChrBank>(Mapper5::REG_EX_CHR_BANK, 0, 255, "the extended CHR bank"),
    MAPPER::Reg<&Mapper5::ramUnlockA>(Mapper5::REG_RAM_UNLOCK_A, 0, 1, "the first RAM unlock"),
    MAPPER::Reg<&Mapper5::ramUnlockB>(Mapper5::REG_RAM_UNLOCK_B, 0, 1, "the second RAM unlock"),
    MAPPER::Reg<&Mapper5::upperChrBits>(Mapper5::REG_UPPER_CHR_BITS, 0, 255, "the upper CHR bits"),
    MAPPER::Reg<&Mapper5::prgBanks, 0>(Mapper5::REG_PRG_BANKS + 0, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper5::prgBanks, 1>(Mapper5::REG_PRG_BANKS + 1, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper5::prgBanks, 2>(Mapper5::REG_PRG_BANKS + 2, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper5::prgBanks, 3>(Mapper5::REG_PRG_BANKS + 3, 0, 255, "a PRG bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 0>(Mapper5::REG_SPRITE_CHR_BANKS + 0, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 1>(Mapper5::REG_SPRITE_CHR_BANKS + 1, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 2>(Mapper5::REG_SPRITE_CHR_BANKS + 2, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 3>(Mapper5::REG_SPRITE_CHR_BANKS + 3, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 4>(Mapper5::REG_SPRITE_CHR_BANKS + 4, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 5>(Mapper5::REG_SPRITE_CHR_BANKS + 5, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 6>(Mapper5::REG_SPRITE_CHR_BANKS + 6, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::spriteChrBanks, 7>(Mapper5::REG_SPRITE_CHR_BANKS + 7, 0, 255, "a sprite CHR bank"),
    MAPPER::Reg<&Mapper5::bgChrBanks, 0>(Mapper5::REG_BG_CHR_BANKS + 0, 0, 255, "a background CHR bank"),
    MAPPER::Reg<&Mapper5::bgChrBanks, 1>(Mapper5::REG_BG_CHR_BANKS + 1, 0, 255, "a background CHR bank"),
    MAPPER::Reg<&Mapper5::bgChrBanks, 2>(Mapper5::REG_BG_CHR_BANKS + 2, 0, 255, "a background CHR bank"),
    MAPPER::Reg<&Mapper5::bgChrBanks, 3>(Mapper5::REG_BG_CHR_BANKS + 3, 0, 255, "a background CHR bank"),
};
}  // namespace

Mapper5::Mapper5(std::vector<uint8_t> image) : Mapper(std::move(image), kNeeds, kFields) {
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

void Mapper5::FollowPcmIrq() {
    const bool line = sound.IrqLine();
    if (line == pcmIrq) return;
    pcmIrq = line;
    if (line)
        CPU::Set_IRQ();
    else if (!(irqPending && irqEnabled))
        CPU::Clear_IRQ();
}

uint8_t Mapper5::read8(uint16_t address) {
    if (address >= 0x8000) {
        const uint8_t value = ReadPrgRom(address);
        if (address < 0xC000) {
            sound.CpuRead(address, value);
            FollowPcmIrq();
        }
        return value;
    }
    if (address >= 0x6000) return workRam[(address - 0x6000) + workRamPage * 8192];
    if (address >= 0x5C00) return exRamMode >= 2 ? exRam[address - 0x5C00] : 0;
    if (address >= 0x5000 && address <= 0x5015) return ReadAudio(address);
    switch (address) {
        case 0x5204: {
            const uint8_t status = uint8_t(irqPending << 7 | inFrame << 6);
            irqPending = false;
            CPU::Clear_IRQ();
            if (pcmIrq) CPU::Set_IRQ();
            return status;
        }
        case 0x5205: return uint8_t(multiplicand * multiplier);
        case 0x5206: return uint8_t((multiplicand * multiplier) >> 8);
        default: return 0;
    }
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

void Mapper5::AfterGrab(MAPPER::SaveData& data) const {
    uint8_t* r = data.regs;
    for (int i = 0; i < 8; i++) {
        for (int k = 0; k < 3; k++) r[REG_BG_CHR_MAP + 3 * i + k] = uint8_t(bgChrMap[i] >> (8 * k));
    }
    std::memcpy(data.prgRam, workRam, sizeof data.prgRam);
    std::memcpy(data.extraRam + EXTRA_NAMETABLE0, nametable0, sizeof nametable0);
    std::memcpy(data.extraRam + EXTRA_NAMETABLE1, nametable1, sizeof nametable1);
    std::memcpy(data.extraRam + EXTRA_EXRAM, exRam, sizeof exRam);
}

namespace {
uint32_t BgChrOffset(const uint8_t* regs, int window) {
    const uint8_t* p = regs + Mapper5::REG_BG_CHR_MAP + 3 * window;
    return uint32_t(p[0] | p[1] << 8 | p[2] << 16);
}
}  // namespace

bool Mapper5::CheckExtra(const MAPPER::SaveData& data, std::string& reason) const {
    for (int i = 0; i < 8; i++) {
        if (BgChrOffset(data.regs, i) >= chrSize) {
            reason = "a background CHR window points past CHR memory";
            return false;
        }
    }
    return true;
}

void Mapper5::AfterLoad(const MAPPER::SaveData& data) {
    for (int i = 0; i < 8; i++) bgChrMap[i] = BgChrOffset(data.regs, i) % chrSize;
    std::memcpy(nametable0, data.extraRam + EXTRA_NAMETABLE0, sizeof nametable0);
    std::memcpy(nametable1, data.extraRam + EXTRA_NAMETABLE1, sizeof nametable1);
    std::memcpy(exRam, data.extraRam + EXTRA_EXRAM, sizeof exRam);
    std::memcpy(workRam, data.prgRam, sizeof data.prgRam);
    SetBanks();
}
