// The save-state record: the whole machine in one fixed block. What it
// holds and what it leaves out, and the extension that follows it in a
// state, are described in record_extension.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/cart/board_record.h"
#include "core/cpu/cpu.h"
#include "core/machine/record_extension.h"
#include "core/ppu/record.h"

namespace CPU {

// The whole machine in one flat block: a file format (little-endian).
struct SaveData {
    uint8_t ram[2048];
    uint8_t A, X, Y, SP;
    uint16_t PC;
    uint8_t PF[6];
    int32_t cpuCycle;
    int32_t waitCycles;
    uint8_t gap0[4];
    double timingCycle;
    uint8_t nmiFlag, irqFlag, nmiCycled, irqCycled;
    MAPPER::SaveData mapperData;
    PPU::SaveData ppuData;
    uint8_t gap1[4];

    SaveData();
    SaveData(const uint8_t* nRam, uint8_t nA, uint8_t nX, uint8_t nY, uint8_t nSP, uint16_t nPC,
             const ProcessorFlag& nPF);
    void SetCPUData(int32_t nCycle, int32_t nWaitCycles, double nTimingCycle, bool nNmiFlag,
                    bool nIrqFlag, bool nNmiCycled, bool nIrqCycled);
    void SetPPUData(const PPU::SaveData& grabbedData) { ppuData = grabbedData; }
    void SetMapperData(const MAPPER::SaveData& grabbedData) { mapperData = grabbedData; }
};

SaveData GrabSaveData();
void LoadSaveData(const SaveData& saveData);
// Whether a record can be loaded into the running machine without reading or
// writing outside any buffer or stalling it: false, with the reason, when a
// field holds what a running machine never holds (a PPU dot or line off the
// frame, a frame budget that is not a number, a board index past its memory).
// Needs a current board; changes nothing.
bool CheckSaveData(const SaveData& saveData, std::string& reason);

// A whole state: the record and its extension as read (View{} for an older
// state, which has none). The check covers both and changes nothing; the
// load takes the record as LoadSaveData does and puts the extension's board
// memory in after the board's block, before the PPU's (which rebuilds from
// the pattern memory).
bool CheckSaveData(const SaveData& saveData, const RecordExtension::View& extension, std::string& reason);
void LoadSaveData(const SaveData& saveData, const RecordExtension::View& extension);

}  // namespace CPU
