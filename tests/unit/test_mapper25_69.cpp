// Boards 25 and 69: CHR halves and slots, PRG swap, the $6000 window, the
// CPU-clocked counters and the snapshot bytes; the wirings of the VRC2/VRC4
// boards 21, 22, 23 and 25.
#include <gtest/gtest.h>

#include "board_rom.h"
#include "core/boards/konami/vrc.h"
#include "core/boards/konami/vrc4_25.h"
#include "core/boards/sunsoft/fme7.h"

namespace {

// 256 KB PRG (32 pages of 8 KB), 256 KB CHR (256 pages of 1 KB).
Mapper25* Board25() { return BoardRom::Insert<Mapper25>(BoardRom::Make(25, 16, 32, 0x01)); }
Mapper69* Board69() { return BoardRom::Insert<Mapper69>(BoardRom::Make(69, 16, 32)); }

// Clocks the board until it raises the line; returns the number of clocks,
// or -1 when `limit` pass without it.
template <class Board>
int ClocksToIrq(Board* m, int limit) {
    for (int n = 1; n <= limit; n++) {
        m->SignalCPU();
        if (CPU::irqFlag) return n;
    }
    return -1;
}

TEST(Mapper25, StartsVerticalWithTheLastBanksFixed) {
    Mapper25* m = Board25();
    EXPECT_EQ(PPU::mirrorMode, PPU::VERTICAL);
    EXPECT_EQ(m->read8(0xC000), 30);
    EXPECT_EQ(m->read8(0xE000), 31);
    EXPECT_TRUE(m->UsesCpuSignal());
}

TEST(Mapper25, ChrBankHalvesKeepEachOther) {
    Mapper25* m = Board25();
    m->write8(0xB000, 0x05);
    m->write8(0xB001, 0x03);
    EXPECT_EQ(m->chrBank[0], 0x035);
    m->write8(0xB001, 0x01);
    EXPECT_EQ(m->chrBank[0], 0x015);
    m->write8(0xB000, 0xFA);  // four bits
    EXPECT_EQ(m->chrBank[0], 0x01A);
    m->write8(0xB001, 0xFF);  // five bits
    EXPECT_EQ(m->chrBank[0], 0x1FA);
    EXPECT_EQ(Cartridge::ReadCHR(0x0000), 0xFA) << "bank $1FA wraps to page $FA of 256";
}

TEST(Mapper25, EveryRegisterAddressReachesItsSlot) {
    struct Case {
        uint16_t address;
        int slot;
        bool high;
    };
    // An iNES image decodes A0 and A3 as the chip's A0 (the high half), A1
    // and A2 as its A1 (the second bank of the pair); no other line counts.
    const Case cases[] = {{0xB000, 0, false}, {0xB002, 1, false}, {0xC000, 2, false}, {0xC002, 3, false},
                          {0xD000, 4, false}, {0xD002, 5, false}, {0xE000, 6, false}, {0xE002, 7, false},
                          {0xE003, 7, true},  {0xB008, 0, true},  {0xB004, 1, false}, {0xD00C, 5, true},
                          {0xB800, 0, false}, {0xC0F2, 3, false}, {0xEFF1, 6, true}};
    for (const Case& c : cases) {
        Mapper25* m = Board25();
        m->write8(c.address, 0x09);
        const int page = c.high ? 0x90 : 0x09;
        EXPECT_EQ(m->chrBank[c.slot], page) << std::hex << c.address;
        EXPECT_EQ(Cartridge::ReadCHR(uint16_t(c.slot * 0x400)), page);
    }
}

// Every wiring of the one VRC2/VRC4 class, by board and NES 2.0 submapper
// (-1: an iNES image, which decodes both wirings of its board): the
// addresses that reach the chip's registers 1 and 2 (register 3 is both
// lines, register 0 neither) in each group take the CHR halves, the swap
// mode and the counter's registers.
struct VrcWiringCase {
    const char* name;
    int mapper, submapper;
    uint16_t reg1, reg2;
    bool vrc2;
};

Mapper* VrcBoard(const VrcWiringCase& c) {
    std::vector<uint8_t> image = BoardRom::Make(c.mapper, 16, 32, 0x01);
    if (c.submapper >= 0) {
        image[7] |= 0x08;  // NES 2.0
        image[8] = uint8_t(c.submapper << 4);
        image[10] = 0x07;  // 8 KB PRG RAM
    }
    return BoardRom::Insert(std::move(image));
}

TEST(KonamiVrc, EveryWiringReachesTheChipsRegisters) {
    const VrcWiringCase cases[] = {
        {"21/1 VRC4a", 21, 1, 0x02, 0x04, false},         {"21/2 VRC4c", 21, 2, 0x40, 0x80, false},
        {"21 iNES as VRC4a", 21, -1, 0x02, 0x04, false},  {"21 iNES as VRC4c", 21, -1, 0x40, 0x80, false},
        {"22 VRC2a", 22, -1, 0x02, 0x01, true},           {"23/1 VRC4f", 23, 1, 0x01, 0x02, false},
        {"23/2 VRC4e", 23, 2, 0x04, 0x08, false},         {"23/3 VRC2b", 23, 3, 0x01, 0x02, true},
        {"23 iNES as VRC4f", 23, -1, 0x01, 0x02, false},  {"23 iNES as VRC4e", 23, -1, 0x04, 0x08, false},
        {"25/1 VRC4b", 25, 1, 0x02, 0x01, false},         {"25/2 VRC4d", 25, 2, 0x08, 0x04, false},
        {"25/3 VRC2c", 25, 3, 0x02, 0x01, true},          {"25 iNES, its A0 and A1", 25, -1, 0x01, 0x02, false},
        {"25 iNES as VRC4d", 25, -1, 0x08, 0x04, false},
    };
    for (const VrcWiringCase& c : cases) {
        SCOPED_TRACE(c.name);
        Mapper* m = VrcBoard(c);
        ASSERT_NE(m, nullptr);
        KonamiVrc* vrc = dynamic_cast<KonamiVrc*>(m);
        ASSERT_NE(vrc, nullptr);
        const uint16_t reg3 = c.reg1 | c.reg2;
        const bool twoK = c.mapper == 22;  // VRC2a drops bit 0 of the bank number

        // CHR: the low half at register 0, the high half (five bits on the
        // VRC4, four on the VRC2) at 1; the pair's second bank at 2 and 3.
        m->write8(0xB000, 0x06);
        m->write8(0xB000 | c.reg1, 0x13);
        m->write8(0xB000 | c.reg2, 0x08);
        m->write8(0xB000 | reg3, 0x12);
        m->write8(0xE000 | reg3, 0x01);
        const int high0 = c.vrc2 ? 0x3 : 0x13, high1 = c.vrc2 ? 0x2 : 0x12;
        EXPECT_EQ(vrc->chrBank[0], high0 << 4 | 0x06);
        EXPECT_EQ(vrc->chrBank[1], high1 << 4 | 0x08);
        EXPECT_EQ(vrc->chrBank[7], 0x010);
        for (int slot : {0, 1, 7}) {
            const int page = (twoK ? vrc->chrBank[slot] >> 1 : vrc->chrBank[slot]) & 0xFF;
            EXPECT_EQ(Cartridge::ReadCHR(uint16_t(slot * 0x400)), page) << "slot " << slot;
        }

        // PRG: the swap mode at $9000's register 2 (the VRC2 has none: one
        // mirroring bit there); the mirroring at register 0.
        m->write8(0x8000, 3);
        m->write8(0x9000 | c.reg2, 0x02);
        EXPECT_EQ(m->read8(0x8000), c.vrc2 ? 3 : 30);
        EXPECT_EQ(m->read8(0xC000), c.vrc2 ? 30 : 3);
        m->write8(0x9000, 0x01);
        EXPECT_EQ(PPU::mirrorMode, PPU::HORIZONTAL);

        // The counter: latch 200 in halves at registers 0 and 1, the control
        // at 2, the acknowledge at 3. It fires 256 - 200 clocks on, on board
        // 25 222 - 200; the VRC2 has no counter.
        m->write8(0xF000, 200 & 0x0F);
        m->write8(0xF000 | c.reg1, 200 >> 4);
        m->write8(0xF000 | c.reg2, 0x07);  // re-enable on acknowledge, enabled, cycle mode
        if (c.vrc2) {
            EXPECT_EQ(ClocksToIrq(m, 1000), -1);
            continue;
        }
        EXPECT_EQ(vrc->irq.latch, 200);
        const int period = c.mapper == 25 ? 22 : 56;
        EXPECT_EQ(ClocksToIrq(m, 1000), period);
        m->write8(0xF000, 200 & 0x0F);
        EXPECT_EQ(CPU::irqFlag, c.mapper != 25) << "only board 25's latch writes acknowledge";
        m->write8(0xF000 | reg3, 0);
        EXPECT_FALSE(CPU::irqFlag);
        EXPECT_EQ(ClocksToIrq(m, 1000), period) << "re-enabled by the acknowledge";
    }
}

TEST(Mapper25, PrgBanksSwapAndMirroring) {
    Mapper25* m = Board25();
    m->write8(0x8000, 0x25);  // five bits: 5
    m->write8(0xA003, 7);
    EXPECT_EQ(m->read8(0x8000), 5);
    EXPECT_EQ(m->read8(0xA000), 7);
    EXPECT_EQ(m->read8(0xC000), 30);
    m->write8(0x9002, 2);
    EXPECT_EQ(m->read8(0x8000), 30);
    EXPECT_EQ(m->read8(0xA000), 7);
    EXPECT_EQ(m->read8(0xC000), 5);
    EXPECT_EQ(m->read8(0xE000), 31);
    const int32_t modes[4] = {PPU::VERTICAL, PPU::HORIZONTAL, PPU::SINGLE_LOWER, PPU::SINGLE_UPPER};
    for (int v = 0; v < 8; v++) {
        m->write8(0x9001, uint8_t(v));
        EXPECT_EQ(PPU::mirrorMode, modes[v & 3]);
    }
    m->write8(0x6123, 0x42);
    EXPECT_EQ(m->read8(0x6123), 0x42);
}

TEST(Mapper25, CycleModeLatch200RaisesEvery22Cycles) {
    Mapper25* m = Board25();
    m->write8(0xF000, 200 & 0x0F);
    m->write8(0xF001, 200 >> 4);
    m->write8(0xF002, 0x07);  // enable after ack, enable, cycle mode
    EXPECT_EQ(ClocksToIrq(m, 100), 22);
    m->write8(0xF003, 0);
    EXPECT_FALSE(CPU::irqFlag);
    EXPECT_EQ(ClocksToIrq(m, 100), 22);
    m->write8(0xF000, 200 & 0x0F);  // writing the latch also acknowledges
    EXPECT_FALSE(CPU::irqFlag);
}

TEST(Mapper25, LineModeLatch200RaisesEvery22Lines) {
    Mapper25* m = Board25();
    m->write8(0xF000, 8);
    m->write8(0xF001, 12);
    m->write8(0xF002, 0x03);
    // 22 lines of 341 dots at three dots a cycle: 7502 dots, 2500.67 cycles.
    // The remainder is carried, so the periods average out to 2500.67.
    for (int period : {2501, 2501, 2500, 2501}) {
        EXPECT_EQ(ClocksToIrq(m, 3000), period);
        m->write8(0xF003, 0);
    }
}

TEST(Mapper25, AcknowledgeWithoutReEnableStopsTheCounter) {
    Mapper25* m = Board25();
    m->write8(0xF002, 0x06);  // enabled, cycle mode, enable-after-ack clear
    m->write8(0xF003, 0);
    const int16_t counter = m->irq.counter;
    EXPECT_EQ(ClocksToIrq(m, 1000), -1);
    EXPECT_EQ(m->irq.counter, counter);
}

TEST(Mapper25, LatchAbove222RunsThroughTheSixteenBitRange) {
    Mapper25* m = Board25();
    m->write8(0xF000, 0x0F);
    m->write8(0xF001, 0x0F);  // latch 255
    m->write8(0xF002, 0x06);
    EXPECT_EQ(ClocksToIrq(m, 70000), 65536 - (255 - 222));
}

TEST(Mapper25, SnapshotRegisterBytes) {
    Mapper25* m = Board25();
    m->write8(0x8000, 3);
    m->write8(0xA000, 4);
    m->write8(0x9002, 2);
    m->write8(0x9000, 2);
    m->write8(0xF000, 0x0D);
    m->write8(0xF001, 0x0A);
    m->write8(0xF002, 0x03);  // line mode
    m->SignalCPU();
    m->write8(0xE002, 0x0F);
    m->write8(0xE003, 0x1F);
    const MAPPER::SaveData d = m->GrabSaveData();
    const uint8_t expected[28] = {3, 4, 1, 2, 0xAD, 1, 1, 0, 338 & 0xFF, 338 >> 8, 0xAD, 0,
                                  0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x01};
    for (int i = 0; i < 28; i++) EXPECT_EQ(d.regs[i], expected[i]) << "regs[" << i << "]";
    for (int i = 28; i < 64; i++) EXPECT_EQ(d.regs[i], 0);

    Mapper25* fresh = Board25();
    std::string reason;
    ASSERT_TRUE(fresh->CheckSaveData(d, reason)) << reason;
    fresh->LoadSaveData(d);
    EXPECT_EQ(0, std::memcmp(fresh->GrabSaveData().regs, d.regs, 64));
    EXPECT_EQ(fresh->read8(0xC000), 3);
    for (int16_t bad : {0, 342, -5}) {
        MAPPER::SaveData b = d;
        b.regs[8] = uint8_t(bad);
        b.regs[9] = uint8_t(uint16_t(bad) >> 8);
        EXPECT_FALSE(fresh->CheckSaveData(b, reason)) << bad;
    }
}

// ---- board 69 ----------------------------------------------------------------

void Command(Mapper69* m, uint8_t command, uint8_t parameter) {
    m->write8(0x8000, command);
    m->write8(0xA000, parameter);
}

TEST(Mapper69, WindowAt6000IsRamOrRom) {
    Mapper69* m = Board69();
    Command(m, 8, 0x80);
    m->write8(0x6010, 0x42);
    EXPECT_EQ(m->read8(0x6010), 0x42);
    Command(m, 8, 0x05);
    EXPECT_EQ(m->read8(0x6010), 5);
    m->write8(0x6010, 0x99);
    EXPECT_EQ(m->read8(0x6010), 5) << "ROM is read only";
    Command(m, 8, 0x45);  // bit 6 plays no part
    EXPECT_EQ(m->read8(0x7FFF), 5);
    Command(m, 8, 0x3F);  // bank 63 wraps in 32 pages
    EXPECT_EQ(m->read8(0x6000), 31);
    Command(m, 8, 0x80);
    EXPECT_EQ(m->read8(0x6010), 0x42);
    EXPECT_EQ(m->read8(0x5000), 0);
}

TEST(Mapper69, BankAndMirroringCommands) {
    Mapper69* m = Board69();
    for (int i = 0; i < 8; i++) Command(m, uint8_t(i), uint8_t(100 + i));
    for (int i = 0; i < 8; i++) EXPECT_EQ(Cartridge::ReadCHR(uint16_t(i * 0x400)), 100 + i);
    Command(m, 9, 0xC3);  // six bits
    Command(m, 10, 4);
    Command(m, 11, 5);
    EXPECT_EQ(m->read8(0x8000), 3);
    EXPECT_EQ(m->read8(0xA000), 4);
    EXPECT_EQ(m->read8(0xC000), 5);
    EXPECT_EQ(m->read8(0xE000), 31);
    Command(m, 12, 3);
    EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_UPPER);
    PPU::SetMirrorMode(PPU::VERTICAL);
    m->write8(0xC000, 0);  // sound registers only re-apply the banks
    EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_UPPER);
    EXPECT_EQ(m->read8(0x8000), 3);
}

TEST(Mapper69, CounterRaisesOnTheSixteenthCycleAndRestarts) {
    Mapper69* m = Board69();
    Command(m, 14, 0x10);
    Command(m, 15, 0x00);
    Command(m, 13, 0x81);
    EXPECT_EQ(ClocksToIrq(m, 100), 16);
    EXPECT_EQ(m->irqCounter, 65535);
    Command(m, 13, 0x81);
    EXPECT_FALSE(CPU::irqFlag);
    EXPECT_EQ(ClocksToIrq(m, 70000), 65535);
}

TEST(Mapper69, CounterLoadsLowByteFirst) {
    Mapper69* m = Board69();
    Command(m, 14, 0x34);
    Command(m, 15, 0x12);
    EXPECT_EQ(m->irqCounter, 0x1234);
    Command(m, 15, 0x56);
    Command(m, 14, 0x78);
    EXPECT_EQ(m->irqCounter, 0x78) << "the low byte clears the high bits";
}

TEST(Mapper69, DisabledInterruptLetsTheCounterRunBelowZero) {
    Mapper69* m = Board69();
    Command(m, 14, 3);
    Command(m, 13, 0x80);  // counting, interrupt off
    EXPECT_EQ(ClocksToIrq(m, 10), -1);
    EXPECT_EQ(m->irqCounter, -7);
    Command(m, 13, 0x81);
    EXPECT_EQ(ClocksToIrq(m, 1), 1);
    Command(m, 13, 0x01);  // interrupt on, counter stopped
    m->irqCounter = 0;
    EXPECT_EQ(ClocksToIrq(m, 10), -1);
}

TEST(Mapper69, SnapshotRegisterBytes) {
    Mapper69* m = Board69();
    for (int i = 0; i < 8; i++) Command(m, uint8_t(i), uint8_t(0x10 + i));
    Command(m, 8, 0x85);
    m->write8(0x6000, 0x5C);
    Command(m, 9, 1);
    Command(m, 10, 2);
    Command(m, 11, 3);
    Command(m, 12, 2);
    Command(m, 14, 0x02);
    Command(m, 15, 0x01);
    Command(m, 13, 0x80);
    for (int i = 0; i < 0x103; i++) m->SignalCPU();  // 0x102 - 0x103: -1
    const MAPPER::SaveData d = m->GrabSaveData();
    const uint8_t expected[21] = {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x85, 1, 2, 3,
                                  13, 0x80, 2, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF};
    for (int i = 0; i < 21; i++) EXPECT_EQ(d.regs[i], expected[i]) << "regs[" << i << "]";
    for (int i = 21; i < 64; i++) EXPECT_EQ(d.regs[i], 0);

    Mapper69* fresh = Board69();
    fresh->LoadSaveData(d);
    EXPECT_EQ(fresh->irqCounter, -1);
    EXPECT_EQ(fresh->read8(0x6000), 0x5C);
    EXPECT_EQ(fresh->read8(0xA000), 2);
    EXPECT_EQ(PPU::mirrorMode, PPU::SINGLE_LOWER);
    std::string reason;
    MAPPER::SaveData bad = d;
    bad.regs[12] = 16;
    EXPECT_FALSE(fresh->CheckSaveData(bad, reason));
}

}  // namespace
