// Boards 118 (TxSROM) and 119 (TQROM), board 4's variants.
#include "core/boards/nintendo/txsrom_tqrom.h"

#include <cstring>

#include "core/cart/mirroring.h"

TxSrom::TxSrom(std::vector<uint8_t> image) : Mapper4(std::move(image)) { PPU::DisableCIRAM(true); }

// CHR ROM and RAM side by side in one buffer, so the slot table reaches both.
Tqrom::Tqrom(std::vector<uint8_t> image) : Mapper4(std::move(image)) {
    romSize = chrSize;
    if (!hasChrRam) {
        chrRamBuffer.assign(chr, chr + romSize);
        chrRamBuffer.resize(romSize + 8192, 0);
        chr = chrRamBuffer.data();
        chrSize = romSize + 8192;
    } else {
        romSize = 0;  // an image without CHR ROM: all of it is RAM
    }
    for (int i = 0; i < 8; i++) MapCHR(1, i, ChrPage(0));
    SetBanks();
}

void Tqrom::AfterGrab(MAPPER::SaveData& data) const {
    Mapper4::AfterGrab(data);
    std::memcpy(data.chrRam, chr + romSize, sizeof data.chrRam);
}

void Tqrom::AfterLoad(const MAPPER::SaveData& data) {
    Mapper4::AfterLoad(data);
    std::memcpy(chr + romSize, data.chrRam, sizeof data.chrRam);
}
