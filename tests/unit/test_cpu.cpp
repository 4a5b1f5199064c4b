// The processor: decode-table costs, memory map, stack, flags, interrupts, DMA.
#include <gtest/gtest.h>

#include <memory>

#include "core/cpu/cpu.h"
#include "core/machine/joypad.h"
#include "unit/helpers.h"

using namespace testing_rom;

namespace {

// Cycle cost of every opcode with no page crossing and branches not taken.
const uint8_t kDecodeTableCycles[256] = {
//  0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F
    8, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 4, 4, 6, 6,  // 0
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // 1
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 4, 4, 6, 6,  // 2
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // 3
    6, 6, 2, 8, 3, 3, 5, 5, 3, 2, 2, 2, 3, 4, 6, 6,  // 4
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // 5
    6, 6, 2, 8, 3, 3, 5, 5, 4, 2, 2, 2, 5, 4, 6, 6,  // 6
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // 7
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // 8
    2, 6, 2, 6, 4, 4, 4, 4, 2, 5, 2, 5, 5, 5, 5, 5,  // 9
    2, 6, 2, 6, 3, 3, 3, 3, 2, 2, 2, 2, 4, 4, 4, 4,  // A
    2, 5, 2, 5, 4, 4, 4, 4, 2, 4, 2, 4, 4, 4, 4, 4,  // B
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // C
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // D
    2, 6, 2, 8, 3, 3, 5, 5, 2, 2, 2, 2, 4, 4, 6, 6,  // E
    2, 5, 2, 7, 4, 4, 6, 6, 2, 4, 2, 6, 4, 4, 7, 6,  // F
};

// Powers on with `code` at $8000 and returns the cost of its first instruction.
int CostOf(std::initializer_list<uint8_t> code, uint8_t x = 0, uint8_t y = 0, uint8_t p = 0x24) {
    Rom rom;
    rom.Code(0x8000, code);
    PowerOn(rom);
    CPU::X = x;
    CPU::Y = y;
    CPU::PF.set(p);
    CPU::ram[0x10] = 0x80;  // pointer used by (zp),Y and (zp,X): $0280
    CPU::ram[0x11] = 0x02;
    return StepInstruction();
}

}  // namespace

TEST(DecodeTable, EveryOpcodeCostsItsTableCycles) {
    for (int op = 0; op < 256; op++) {
        // Operands $10 $02: zero page $10, absolute $0210, pointer at $10.
        // Flags: Z set, N V C clear, so BNE/BMI/BVS/BCS fall through and the
        // others branch; only the not-taken branches are compared here.
        const bool branch = (op & 0x1F) == 0x10;
        const uint8_t p = 0x26;
        const bool taken = branch && (op == 0x10 || op == 0x50 || op == 0x90 || op == 0xF0);
        int cost = CostOf({uint8_t(op), 0x10, 0x02}, 0, 0, p);
        if (op == 0x00 || taken) continue;  // BRK and taken branches below
        EXPECT_EQ(cost, kDecodeTableCycles[op]) << "opcode $" << std::hex << op;
    }
    EXPECT_EQ(CostOf({0x00, 0x00}), 8);  // BRK, fetch included
}

TEST(DecodeTable, PagePenaltiesAndBranches) {
    struct Case {
        std::initializer_list<uint8_t> code;
        uint8_t x, y, p;
        int cycles;
    } cases[] = {
        {{0xBD, 0xFF, 0x02}, 1, 0, 0x24, 5},  // LDA abs,X crossing
        {{0xB9, 0xFF, 0x02}, 0, 1, 0x24, 5},  // LDA abs,Y crossing
        {{0xB1, 0x10}, 0, 0xFF, 0x24, 6},     // LDA (zp),Y crossing
        {{0x9D, 0xFF, 0x02}, 1, 0, 0x24, 5},  // STA abs,X: no penalty
        {{0x91, 0x10}, 0, 0xFF, 0x24, 6},     // STA (zp),Y: no penalty
        {{0x1E, 0xFF, 0x02}, 1, 0, 0x24, 7},  // ASL abs,X: always 7
        {{0x1F, 0x10, 0x02}, 1, 0, 0x24, 6},  // SLO abs,X without crossing: 6
        {{0x1F, 0xFF, 0x02}, 1, 0, 0x24, 7},  // SLO abs,X crossing: 7
        {{0x13, 0x10}, 0, 0xFF, 0x24, 8},     // SLO (zp),Y crossing: 8
        {{0x1C, 0x10, 0x02}, 0, 0, 0x24, 4},  // 3-byte NOP, X = 0
        {{0x1C, 0x10, 0x02}, 5, 0, 0x24, 5},  // 3-byte NOP, X != 0
        {{0x14, 0x10}, 0, 0, 0x24, 4},        // 2-byte NOP, odd high nibble
        {{0xBB, 0xFF, 0x02}, 0, 1, 0x24, 5},  // LAS abs,Y crossing
        {{0x9C, 0xFF, 0x02}, 1, 0, 0x24, 5},  // SHY abs,X: a store, no penalty
        {{0x9E, 0xFF, 0x02}, 0, 1, 0x24, 5},  // SHX abs,Y
        {{0x93, 0x10}, 0, 0xFF, 0x24, 6},     // AHX (zp),Y
        {{0xD0, 0x10}, 0, 0, 0x24, 3},        // BNE taken, same page
        {{0xD0, 0x80}, 0, 0, 0x24, 4},        // BNE taken to $7F82: page crossed
        {{0xD0, 0x10}, 0, 0, 0x26, 2},        // BNE not taken
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CostOf(c.code, c.x, c.y, c.p), c.cycles) << "opcode $" << std::hex << int(*c.code.begin());
    }
}

TEST(MemoryMap, RamMirrorsAndIoWindow) {
    Rom rom;
    PowerOn(rom);
    CPU::ram[0] = 0x5A;
    EXPECT_EQ(CPU::ReadMemory(0x0800), 0x5A);
    EXPECT_EQ(CPU::ReadMemory(0x1000), 0x5A);
    EXPECT_EQ(CPU::ReadMemory(0x1800), 0x5A);
    CPU::WriteMemory(0x1FFF, 0x77);
    EXPECT_EQ(CPU::ram[0x7FF], 0x77);
    for (uint16_t a : {0x4000, 0x4008, 0x4014, 0x4018, 0x401F}) EXPECT_EQ(CPU::ReadMemory(a), 0) << a;
    EXPECT_EQ(CPU::GetMapLoc(0x401F), CPU::MEM_APU_IO);
    EXPECT_EQ(CPU::GetMapLoc(0x4020), CPU::MEM_CARTRIDGE);

    Joypad::strobe = false;
    CPU::WriteMemory(0x4016, 1);
    EXPECT_TRUE(Joypad::strobe);
    CPU::WriteMemory(0x4017, 0);  // goes to the sound unit, not the strobe
    EXPECT_TRUE(Joypad::strobe);
    CPU::WriteMemory(0x4016, 0);
}

TEST(Stack, WrapsInPageOne) {
    Rom rom;
    PowerOn(rom);
    CPU::SP = 0x00;
    CPU::Push(0x42);
    EXPECT_EQ(CPU::ram[0x100], 0x42);
    EXPECT_EQ(CPU::SP, 0xFF);
    EXPECT_EQ(CPU::Pop(), 0x42);
    EXPECT_EQ(CPU::SP, 0x00);
    CPU::ram[0] = 0x12;
    // read16 of $FFFF takes its high byte from $0000.
    EXPECT_EQ(CPU::read16(0xFFFF) >> 8, 0x12);
}

TEST(Flags, PackingKeepsBit5AndDropsBit4) {
    CPU::ProcessorFlag f;
    f.set(0xFF);
    EXPECT_EQ(f.get(), 0xEF);
    f.set(0x00);
    EXPECT_EQ(f.get(), 0x20);
}

TEST(PowerOn, StateAndFirstFetch) {
    Rom rom;
    rom.SetVector(0xFFFC, 0x8123);
    PowerOn(rom);
    EXPECT_EQ(CPU::SP, 0xFD);
    EXPECT_EQ(CPU::PF.get(), 0x24);
    EXPECT_EQ(CPU::PC, 0x8123);
    EXPECT_EQ(CPU::waitCycles, 2);
    EXPECT_DOUBLE_EQ(CPU::timingCycle, -2.0);
    Cycles(1);
    EXPECT_EQ(CPU::PC, 0x8123);  // first call only waits
    Cycles(1);
    EXPECT_EQ(CPU::PC, 0x8124);  // second call fetched the NOP
}

TEST(Instructions, ArithmeticFlags) {
    struct Case {
        uint8_t op, a, m, p, resultA, resultP;
    } cases[] = {
        {0x69, 0x50, 0x50, 0x24, 0xA0, 0xE4},  // ADC overflow into negative
        {0x69, 0xFF, 0x01, 0x24, 0x00, 0x27},  // ADC carry out, zero
        {0xE9, 0x50, 0xB0, 0x25, 0xA0, 0xE4},  // SBC overflow, borrow
        {0xE9, 0x05, 0x05, 0x25, 0x00, 0x27},  // SBC equal: zero, carry
        {0xEB, 0x05, 0x05, 0x25, 0x00, 0x27},  // $EB is SBC #imm
        {0xC9, 0x40, 0x40, 0x24, 0x40, 0x27},  // CMP equal: Z C, not N
        {0xC9, 0x40, 0x41, 0x24, 0x40, 0xA4},  // CMP less: N, no C
    };
    for (const Case& c : cases) {
        Rom rom;
        rom.Code(0x8000, {c.op, c.m});
        PowerOn(rom);
        CPU::A = c.a;
        CPU::PF.set(c.p);
        StepInstruction();
        StepInstruction();
        EXPECT_EQ(CPU::A, c.resultA) << std::hex << int(c.op) << " " << int(c.a) << " " << int(c.m);
        EXPECT_EQ(CPU::PF.get(), c.resultP) << std::hex << int(c.op) << " " << int(c.a) << " " << int(c.m);
    }
}

// The combined operations that do not depend on the chip, on their own
// operands: A X SP and P before and after.
TEST(Instructions, CombinedUnofficialOperations) {
    struct Case {
        const char* what;
        uint8_t op, m, a, x, sp, p;
        uint8_t resultA, resultX, resultSP, resultP;
    } cases[] = {
        {"ANC sets C from N", 0x0B, 0x80, 0xFF, 0, 0xFD, 0x24, 0x80, 0, 0xFD, 0xA5},
        {"ANC clears C", 0x0B, 0x0F, 0xF0, 0, 0xFD, 0x25, 0x00, 0, 0xFD, 0x26},
        {"$2B is ANC", 0x2B, 0x81, 0xC3, 0, 0xFD, 0x24, 0x81, 0, 0xFD, 0xA5},
        {"ALR shifts bit 0 into C", 0x4B, 0xFF, 0x03, 0, 0xFD, 0x24, 0x01, 0, 0xFD, 0x25},
        {"ALR to zero", 0x4B, 0x01, 0x01, 0, 0xFD, 0x24, 0x00, 0, 0xFD, 0x27},
        {"ALR clears N and C", 0x4B, 0xFE, 0xFF, 0, 0xFD, 0xA5, 0x7F, 0, 0xFD, 0x24},
        {"ARR rotates C in, bits 6 and 5 set", 0x6B, 0xFF, 0xFF, 0, 0xFD, 0x25, 0xFF, 0, 0xFD, 0xA5},
        {"ARR without C", 0x6B, 0xFF, 0xFF, 0, 0xFD, 0x24, 0x7F, 0, 0xFD, 0x25},
        {"ARR bit 5 only: V", 0x6B, 0x40, 0x40, 0, 0xFD, 0x24, 0x20, 0, 0xFD, 0x64},
        {"ARR bit 6 only: C and V", 0x6B, 0x80, 0x80, 0, 0xFD, 0x24, 0x40, 0, 0xFD, 0x65},
        {"ARR to zero clears V", 0x6B, 0x01, 0x01, 0, 0xFD, 0x64, 0x00, 0, 0xFD, 0x26},
        {"ARR ignores D", 0x6B, 0xC0, 0xC0, 0, 0xFD, 0x2D, 0xE0, 0, 0xFD, 0xAD},
        {"AXS", 0xCB, 0x01, 0xFF, 0x0F, 0xFD, 0x24, 0xFF, 0x0E, 0xFD, 0x25},
        {"AXS borrows", 0xCB, 0x10, 0x0F, 0xFF, 0xFD, 0x24, 0x0F, 0xFF, 0xFD, 0xA4},
        {"AXS to zero", 0xCB, 0x0F, 0x3F, 0x0F, 0xFD, 0x24, 0x3F, 0x00, 0xFD, 0x27},
        {"AXS keeps V, ignores C in", 0xCB, 0x01, 0xFF, 0x0F, 0xFD, 0x64, 0xFF, 0x0E, 0xFD, 0x65},
        {"LAS", 0xBB, 0xF3, 0x00, 0x00, 0xFD, 0x24, 0xF1, 0xF1, 0xF1, 0xA4},
        {"LAS to zero", 0xBB, 0x02, 0x55, 0x55, 0xFD, 0xA4, 0x00, 0x00, 0x00, 0x26},
    };
    for (const Case& c : cases) {
        Rom rom;
        // Immediate forms take m as their operand; LAS reads it from $0300,Y.
        const bool las = c.op == 0xBB;
        if (las) rom.Code(0x8000, {c.op, 0x00, 0x03});
        else rom.Code(0x8000, {c.op, c.m});
        PowerOn(rom);
        CPU::ram[0x300] = c.m;
        CPU::A = c.a, CPU::X = c.x, CPU::SP = c.sp;
        CPU::PF.set(c.p);
        EXPECT_EQ(StepInstruction(), las ? 4 : 2) << c.what;
        EXPECT_EQ(CPU::PC, las ? 0x8003 : 0x8002) << c.what;
        EXPECT_EQ(CPU::A, c.resultA) << c.what;
        EXPECT_EQ(CPU::X, c.resultX) << c.what;
        EXPECT_EQ(CPU::SP, c.resultSP) << c.what;
        EXPECT_EQ(CPU::PF.get(), c.resultP) << c.what;
    }
}

TEST(Instructions, UnstableOperationsStoreNothingAndKeepTheirLength) {
    struct Case {
        uint8_t op;
        int length;
    } cases[] = {{0x8B, 2}, {0xAB, 2}, {0x93, 2}, {0x9B, 3}, {0x9C, 3}, {0x9E, 3}, {0x9F, 3}};
    for (const Case& c : cases) {
        Rom rom;
        rom.Code(0x8000, {c.op, 0x10, 0x03});  // (zp),Y through $10, or absolute $0310
        PowerOn(rom);
        CPU::ram[0x10] = 0x10;
        CPU::ram[0x11] = 0x03;
        CPU::A = 0x5A, CPU::X = 0xFF, CPU::Y = 0;
        const uint8_t p = CPU::PF.get(), sp = CPU::SP;
        StepInstruction();
        EXPECT_EQ(CPU::PC, 0x8000 + c.length) << std::hex << int(c.op);
        EXPECT_EQ(CPU::ram[0x310], 0) << std::hex << int(c.op);
        EXPECT_EQ(CPU::A, 0x5A) << std::hex << int(c.op);
        EXPECT_EQ(CPU::X, 0xFF) << std::hex << int(c.op);
        EXPECT_EQ(CPU::SP, sp) << std::hex << int(c.op);
        EXPECT_EQ(CPU::PF.get(), p) << std::hex << int(c.op);
    }
}

namespace {

// A board that keeps every CPU write it sees, with its bus cycle.
struct WriteRecorder : Mapper {
    struct Write {
        int32_t cycle;
        uint16_t address;
        uint8_t value;
    };
    std::vector<Write> writes;
    explicit WriteRecorder(std::vector<uint8_t> image) : Mapper(std::move(image), kDiscreteBoardNeeds) {
        MapPRG(32, 0, 0);
        MapCHR(8, 0, 0);
    }
    uint8_t write8(uint16_t address, uint8_t val) override {
        writes.push_back({CPU::BusCycle(), address, val});
        return val;
    }
};

}  // namespace

// Every read-modify-write, official and not, writes the value it read and
// then the result, in its last two cycles.
TEST(Instructions, ReadModifyWriteWritesTwiceInConsecutiveCycles) {
    struct Case {
        uint8_t op;
        uint8_t result;  // of $81 with C clear
    } cases[] = {
        {0x0E, 0x02}, {0x1E, 0x02}, {0x4E, 0x40}, {0x5E, 0x40}, {0x2E, 0x02}, {0x3E, 0x02},  // ASL LSR ROL
        {0x6E, 0x40}, {0x7E, 0x40}, {0xEE, 0x82}, {0xFE, 0x82}, {0xCE, 0x80}, {0xDE, 0x80},  // ROR INC DEC
        {0x0F, 0x02}, {0x1F, 0x02}, {0x1B, 0x02}, {0x03, 0x02}, {0x13, 0x02},                // SLO
        {0x2F, 0x02}, {0x3F, 0x02}, {0x3B, 0x02}, {0x23, 0x02}, {0x33, 0x02},                // RLA
        {0x4F, 0x40}, {0x5F, 0x40}, {0x5B, 0x40}, {0x43, 0x40}, {0x53, 0x40},                // SRE
        {0x6F, 0x40}, {0x7F, 0x40}, {0x7B, 0x40}, {0x63, 0x40}, {0x73, 0x40},                // RRA
        {0xCF, 0x80}, {0xDF, 0x80}, {0xDB, 0x80}, {0xC3, 0x80}, {0xD3, 0x80},                // DCP
        {0xEF, 0x82}, {0xFF, 0x82}, {0xFB, 0x82}, {0xE3, 0x82}, {0xF3, 0x82},                // ISB
    };
    for (const Case& c : cases) {
        Rom rom;
        const bool pointer = (c.op & 0x0F) == 0x03;  // (zp,X) and (zp),Y: operand $10
        if (pointer) rom.Code(0x8000, {c.op, 0x10});
        else rom.Code(0x8000, {c.op, 0x00, 0x90});
        rom.At(0x9000) = 0x81;
        PowerOn(rom);
        auto recorder = std::make_unique<WriteRecorder>(rom.image);
        WriteRecorder* board = recorder.get();
        Cartridge::mapper = std::move(recorder);
        CPU::ram[0x10] = 0x00;
        CPU::ram[0x11] = 0x90;
        CPU::X = CPU::Y = 0;
        CPU::PF.set(0x24);
        while (CPU::waitCycles > 1) Cycles(1);
        const int32_t first = CPU::cpuCycle + 1;
        const int cost = StepInstruction();
        ASSERT_EQ(board->writes.size(), 2u) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[0].address, 0x9000) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[1].address, 0x9000) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[0].value, 0x81) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[1].value, c.result) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[0].cycle, first + cost - 2) << std::hex << int(c.op);
        EXPECT_EQ(board->writes[1].cycle, first + cost - 1) << std::hex << int(c.op);
    }
}

TEST(Instructions, StackAndSubroutines) {
    Rom rom;
    // $8000 PHP; PLP; JSR $9000 ... $9000 BRK $00 ... $A000 RTI; $8005 RTS target
    rom.Code(0x8000, {0x08, 0x28, 0x20, 0x00, 0x90});
    rom.Code(0x9000, {0x00, 0xEE});
    rom.Code(0xA000, {0x40});
    PowerOn(rom);
    CPU::PF.set(0x00);
    StepInstruction();
    EXPECT_EQ(CPU::ram[0x1FD], 0x30);  // PHP sets bits 4 and 5 on the stack
    CPU::ram[0x1FD] = 0xFF;
    StepInstruction();  // PLP of $FF
    EXPECT_EQ(CPU::PF.get(), 0xEF);
    CPU::PF.set(0x24);
    StepInstruction();  // JSR pushes the address of its last byte
    EXPECT_EQ(CPU::PC, 0x9000);
    EXPECT_EQ(CPU::ram[0x1FD], 0x80);
    EXPECT_EQ(CPU::ram[0x1FC], 0x04);
    EXPECT_EQ(StepInstruction(), 8);  // BRK
    EXPECT_EQ(CPU::PC, 0xA000);
    EXPECT_EQ(CPU::ram[0x1FB], 0x90);
    EXPECT_EQ(CPU::ram[0x1FA], 0x02);
    EXPECT_EQ(CPU::ram[0x1F9], 0x34);  // flags with bits 4 and 5 set
    EXPECT_TRUE(CPU::PF[CPU::I]);
    StepInstruction();  // RTI resumes after the byte following BRK
    EXPECT_EQ(CPU::PC, 0x9002);
}

TEST(Instructions, JumpIndirectStaysInPage) {
    Rom rom;
    rom.Code(0x8000, {0x6C, 0xFF, 0x02});
    PowerOn(rom);
    CPU::ram[0x2FF] = 0x34;
    CPU::ram[0x200] = 0x12;
    CPU::ram[0x300] = 0x99;
    EXPECT_EQ(StepInstruction(), 5);
    EXPECT_EQ(CPU::PC, 0x1234);
}

TEST(Instructions, UndefinedOpcodesOnlySkipAndCount) {
    Rom rom;
    rom.Code(0x8000, {0x02, 0x55, 0x1C, 0x34, 0x12});
    PowerOn(rom);
    EXPECT_EQ(StepInstruction(), 2);
    EXPECT_EQ(CPU::PC, 0x8002);
    CPU::X = 5;
    EXPECT_EQ(StepInstruction(), 5);
    EXPECT_EQ(CPU::PC, 0x8005);
}

TEST(Interrupts, NmiDuringWaitIsTakenAfterTheNextInstruction) {
    Rom rom;
    rom.Code(0x8000, {0xAD, 0x00, 0x02, 0xEA, 0xEA});  // LDA $0200 (4 cycles); NOP; NOP
    PowerOn(rom);
    Cycles(1);  // power-on wait
    Cycles(1);  // LDA runs
    Cycles(1);  // waiting
    CPU::Set_NMI();
    while (CPU::waitCycles > 1) Cycles(1);
    EXPECT_EQ(CPU::PC, 0x8003);  // LDA completed, no NMI yet
    EXPECT_EQ(StepInstruction(), 2 + 14);  // NOP, then the NMI sequence
    EXPECT_EQ(CPU::PC, 0x9000);
    EXPECT_EQ(CPU::ram[0x1FC], 0x04);  // return address is after the NOP
    EXPECT_FALSE(CPU::nmiFlag);
}

TEST(Interrupts, IrqLevelWithInterruptDisable) {
    Rom rom;
    // $8000 NOP; CLI; NOP; NOP   IRQ handler at $A000: SEI...
    rom.Code(0x8000, {0xEA, 0x58, 0xEA, 0xEA});
    PowerOn(rom);  // I is set at power-on
    CPU::Set_IRQ();
    EXPECT_EQ(StepInstruction(), 2);  // masked
    EXPECT_EQ(StepInstruction(), 2);  // CLI: taken one instruction later
    EXPECT_EQ(CPU::PC, 0x8002);
    EXPECT_EQ(StepInstruction(), 2 + 7);  // NOP then the IRQ
    EXPECT_EQ(CPU::PC, 0xA000);
    EXPECT_EQ(CPU::ram[0x1FB] & 0x10, 0);  // bit 4 clear for IRQ

    // RTI that clears I takes a still-asserted IRQ at once.
    Rom rti;
    rti.Code(0x8000, {0x40});
    PowerOn(rti);
    CPU::SP = 0xFA;
    CPU::ram[0x1FB] = 0x20;  // flags with I clear
    CPU::ram[0x1FC] = 0x00;
    CPU::ram[0x1FD] = 0x90;  // return to $9000
    CPU::Set_IRQ();
    CPU::irqCycled = false;
    EXPECT_EQ(StepInstruction(), 6 + 7);
    EXPECT_EQ(CPU::PC, 0xA000);
}

TEST(OamDma, ChargesTheStoringInstructionAndWraps) {
    for (int parity = 0; parity < 2; parity++) {
        Rom rom;
        // parity 1: a 3-cycle BIT first moves the store to an odd cycle
        if (parity) rom.Code(0x8000, {0x24, 0x00, 0x8D, 0x14, 0x40});
        else rom.Code(0x8000, {0x8D, 0x14, 0x40});
        PowerOn(rom);
        for (int i = 0; i < 256; i++) CPU::ram[0x200 + i] = uint8_t(i);
        CPU::A = 0x02;
        PPU::oamAddress = 4;
        if (parity) StepInstruction();
        while (CPU::waitCycles > 1) Cycles(1);
        const bool odd = (CPU::cpuCycle + 1) & 1;  // cpuCycle at the store's first cycle
        EXPECT_EQ(odd, parity == 1);
        EXPECT_EQ(StepInstruction(), 4 + (odd ? 514 : 513));
        EXPECT_EQ(PPU::oamMem[4], 0);
        EXPECT_EQ(PPU::oamMem[255], 251);
        EXPECT_EQ(PPU::oamMem[0], 252);  // the last four wrap to the start
        EXPECT_EQ(PPU::oamMem[3], 255);
    }
}
