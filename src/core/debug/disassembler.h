// The 6502's instruction set as the debugger reads it: mnemonics and
// addressing modes for the disassembly, and, for the instruction about to
// run, the memory it will touch, worked out from the registers and memory
// before it runs (the breakpoints on reads and writes, the event list).
//
// The prediction follows the design's timing (cpu/cpu.h): the accesses an
// instruction makes with its operand and the stack. The operand-taking NOPs
// and SHY, SHX, TAS and AHX touch nothing there, and neither do dummy reads;
// an OAM DMA's reads and the interrupt entry's pushes are not instructions
// and are not predicted.
#pragma once

#include <cstdint>
#include <string>

namespace Debug {

enum class Mode : uint8_t { IMP, ACC, IMM, ZP, ZPX, ZPY, ABS, ABX, ABY, IND, IZX, IZY, REL };

struct OpInfo {
    const char* mnemonic;
    Mode mode;
};

const OpInfo& Op(uint8_t opcode);
// Bytes of the instruction, opcode included (1 to 3).
int InstructionLength(uint8_t opcode);

// How a program's memory is read for the debugger: without side effects.
using PeekFn = uint8_t (*)(uint16_t address);

// "LDA $0300,X" style text; `name` may give a label for an operand address
// (returning empty for none).
using NameFn = std::string (*)(uint16_t address);
std::string Disassemble(uint16_t pc, PeekFn peek, NameFn name = nullptr);

// The data accesses of the instruction at PC with the registers as they stand.
struct Access {
    enum Kind : uint8_t { NONE = 0, READ = 1, WRITE = 2, READ_WRITE = 3 };
    Kind kind = NONE;
    uint16_t address = 0;  // the first byte
    uint8_t count = 0;     // bytes from address upwards (the stack: 1 to 3)
    uint8_t value = 0;     // read: the byte there now; write: the byte stored (first one)
};
struct Registers {
    uint8_t a, x, y, sp, p;
    uint16_t pc;
};
Access PredictAccess(const Registers& r, PeekFn peek);

// Kinds the stepping needs.
inline bool IsCall(uint8_t opcode) { return opcode == 0x20; }
inline bool IsReturn(uint8_t opcode) { return opcode == 0x60 || opcode == 0x40; }

}  // namespace Debug
