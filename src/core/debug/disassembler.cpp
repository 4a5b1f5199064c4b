#include "core/debug/disassembler.h"

#include <cstdio>
#include <cstring>

namespace Debug {

namespace {

using enum Mode;

// All 256 opcodes, the unofficial ones by their common names; JAM halts
// the 6502 (the design skips its operand instead).
constexpr OpInfo kOps[256] = {
    // 0x00
    {"BRK", IMP}, {"ORA", IZX}, {"JAM", IMM}, {"SLO", IZX}, {"NOP", ZP},  {"ORA", ZP},  {"ASL", ZP},  {"SLO", ZP},
    {"PHP", IMP}, {"ORA", IMM}, {"ASL", ACC}, {"ANC", IMM}, {"NOP", ABS}, {"ORA", ABS}, {"ASL", ABS}, {"SLO", ABS},
    // 0x10
    {"BPL", REL}, {"ORA", IZY}, {"JAM", IMM}, {"SLO", IZY}, {"NOP", ZPX}, {"ORA", ZPX}, {"ASL", ZPX}, {"SLO", ZPX},
    {"CLC", IMP}, {"ORA", ABY}, {"NOP", IMP}, {"SLO", ABY}, {"NOP", ABX}, {"ORA", ABX}, {"ASL", ABX}, {"SLO", ABX},
    // 0x20
    {"JSR", ABS}, {"AND", IZX}, {"JAM", IMM}, {"RLA", IZX}, {"BIT", ZP},  {"AND", ZP},  {"ROL", ZP},  {"RLA", ZP},
    {"PLP", IMP}, {"AND", IMM}, {"ROL", ACC}, {"ANC", IMM}, {"BIT", ABS}, {"AND", ABS}, {"ROL", ABS}, {"RLA", ABS},
    // 0x30
    {"BMI", REL}, {"AND", IZY}, {"JAM", IMM}, {"RLA", IZY}, {"NOP", ZPX}, {"AND", ZPX}, {"ROL", ZPX}, {"RLA", ZPX},
    {"SEC", IMP}, {"AND", ABY}, {"NOP", IMP}, {"RLA", ABY}, {"NOP", ABX}, {"AND", ABX}, {"ROL", ABX}, {"RLA", ABX},
    // 0x40
    {"RTI", IMP}, {"EOR", IZX}, {"JAM", IMM}, {"SRE", IZX}, {"NOP", ZP},  {"EOR", ZP},  {"LSR", ZP},  {"SRE", ZP},
    {"PHA", IMP}, {"EOR", IMM}, {"LSR", ACC}, {"ALR", IMM}, {"JMP", ABS}, {"EOR", ABS}, {"LSR", ABS}, {"SRE", ABS},
    // 0x50
    {"BVC", REL}, {"EOR", IZY}, {"JAM", IMM}, {"SRE", IZY}, {"NOP", ZPX}, {"EOR", ZPX}, {"LSR", ZPX}, {"SRE", ZPX},
    {"CLI", IMP}, {"EOR", ABY}, {"NOP", IMP}, {"SRE", ABY}, {"NOP", ABX}, {"EOR", ABX}, {"LSR", ABX}, {"SRE", ABX},
    // 0x60
    {"RTS", IMP}, {"ADC", IZX}, {"JAM", IMM}, {"RRA", IZX}, {"NOP", ZP},  {"ADC", ZP},  {"ROR", ZP},  {"RRA", ZP},
    {"PLA", IMP}, {"ADC", IMM}, {"ROR", ACC}, {"ARR", IMM}, {"JMP", IND}, {"ADC", ABS}, {"ROR", ABS}, {"RRA", ABS},
    // 0x70
    {"BVS", REL}, {"ADC", IZY}, {"JAM", IMM}, {"RRA", IZY}, {"NOP", ZPX}, {"ADC", ZPX}, {"ROR", ZPX}, {"RRA", ZPX},
    {"SEI", IMP}, {"ADC", ABY}, {"NOP", IMP}, {"RRA", ABY}, {"NOP", ABX}, {"ADC", ABX}, {"ROR", ABX}, {"RRA", ABX},
    // 0x80
    {"NOP", IMM}, {"STA", IZX}, {"NOP", IMM}, {"SAX", IZX}, {"STY", ZP},  {"STA", ZP},  {"STX", ZP},  {"SAX", ZP},
    {"DEY", IMP}, {"NOP", IMM}, {"TXA", IMP}, {"XAA", IMM}, {"STY", ABS}, {"STA", ABS}, {"STX", ABS}, {"SAX", ABS},
    // 0x90
    {"BCC", REL}, {"STA", IZY}, {"JAM", IMM}, {"AHX", IZY}, {"STY", ZPX}, {"STA", ZPX}, {"STX", ZPY}, {"SAX", ZPY},
    {"TYA", IMP}, {"STA", ABY}, {"TXS", IMP}, {"TAS", ABY}, {"SHY", ABX}, {"STA", ABX}, {"SHX", ABY}, {"AHX", ABY},
    // 0xA0
    {"LDY", IMM}, {"LDA", IZX}, {"LDX", IMM}, {"LAX", IZX}, {"LDY", ZP},  {"LDA", ZP},  {"LDX", ZP},  {"LAX", ZP},
    {"TAY", IMP}, {"LDA", IMM}, {"TAX", IMP}, {"LXA", IMM}, {"LDY", ABS}, {"LDA", ABS}, {"LDX", ABS}, {"LAX", ABS},
    // 0xB0
    {"BCS", REL}, {"LDA", IZY}, {"JAM", IMM}, {"LAX", IZY}, {"LDY", ZPX}, {"LDA", ZPX}, {"LDX", ZPY}, {"LAX", ZPY},
    {"CLV", IMP}, {"LDA", ABY}, {"TSX", IMP}, {"LAS", ABY}, {"LDY", ABX}, {"LDA", ABX}, {"LDX", ABY}, {"LAX", ABY},
    // 0xC0
    {"CPY", IMM}, {"CMP", IZX}, {"NOP", IMM}, {"DCP", IZX}, {"CPY", ZP},  {"CMP", ZP},  {"DEC", ZP},  {"DCP", ZP},
    {"INY", IMP}, {"CMP", IMM}, {"DEX", IMP}, {"AXS", IMM}, {"CPY", ABS}, {"CMP", ABS}, {"DEC", ABS}, {"DCP", ABS},
    // 0xD0
    {"BNE", REL}, {"CMP", IZY}, {"JAM", IMM}, {"DCP", IZY}, {"NOP", ZPX}, {"CMP", ZPX}, {"DEC", ZPX}, {"DCP", ZPX},
    {"CLD", IMP}, {"CMP", ABY}, {"NOP", IMP}, {"DCP", ABY}, {"NOP", ABX}, {"CMP", ABX}, {"DEC", ABX}, {"DCP", ABX},
    // 0xE0
    {"CPX", IMM}, {"SBC", IZX}, {"NOP", IMM}, {"ISB", IZX}, {"CPX", ZP},  {"SBC", ZP},  {"INC", ZP},  {"ISB", ZP},
    {"INX", IMP}, {"SBC", IMM}, {"NOP", IMP}, {"SBC", IMM}, {"CPX", ABS}, {"SBC", ABS}, {"INC", ABS}, {"ISB", ABS},
    // 0xF0
    {"BEQ", REL}, {"SBC", IZY}, {"JAM", IMM}, {"ISB", IZY}, {"NOP", ZPX}, {"SBC", ZPX}, {"INC", ZPX}, {"ISB", ZPX},
    {"SED", IMP}, {"SBC", ABY}, {"NOP", IMP}, {"ISB", ABY}, {"NOP", ABX}, {"SBC", ABX}, {"INC", ABX}, {"ISB", ABX},
};

bool Is(const char* mnemonic, const char* list) {
    for (const char* p = list; *p; p += 4)
        if (std::strncmp(p, mnemonic, 3) == 0) return true;
    return false;
}

constexpr const char* kReads = "LDA LDX LDY LAX ORA AND EOR ADC SBC CMP CPX CPY BIT LAS ";
constexpr const char* kModifies = "ASL LSR ROL ROR INC DEC SLO RLA SRE RRA DCP ISB ";

// What a read-modify-write stores, from the byte it reads.
uint8_t Modified(const char* m, uint8_t v, bool carry) {
    if (Is(m, "ASL SLO ")) return uint8_t(v << 1);
    if (Is(m, "LSR SRE ")) return uint8_t(v >> 1);
    if (Is(m, "ROL RLA ")) return uint8_t(v << 1 | (carry ? 1 : 0));
    if (Is(m, "ROR RRA ")) return uint8_t(v >> 1 | (carry ? 0x80 : 0));
    if (Is(m, "INC ISB ")) return uint8_t(v + 1);
    return uint8_t(v - 1);  // DEC, DCP
}

uint16_t Word(PeekFn peek, uint16_t lo, uint16_t hi) { return uint16_t(peek(lo) | peek(hi) << 8); }

}  // namespace

const OpInfo& Op(uint8_t opcode) { return kOps[opcode]; }

int InstructionLength(uint8_t opcode) {
    switch (kOps[opcode].mode) {
        case IMP:
        case ACC: return 1;
        case ABS:
        case ABX:
        case ABY:
        case IND: return 3;
        default: return 2;
    }
}

std::string Disassemble(uint16_t pc, PeekFn peek, NameFn name) {
    const uint8_t opcode = peek(pc);
    const OpInfo& op = kOps[opcode];
    const uint8_t lo = peek(uint16_t(pc + 1));
    const uint16_t word = Word(peek, uint16_t(pc + 1), uint16_t(pc + 2));
    auto addr = [&](uint16_t a, bool zeroPage) {
        if (name) {
            std::string n = name(a);
            if (!n.empty()) return n;
        }
        char b[8];
        std::snprintf(b, sizeof b, zeroPage ? "$%02X" : "$%04X", a);
        return std::string(b);
    };
    char imm[8];
    std::snprintf(imm, sizeof imm, "#$%02X", lo);
    std::string text = op.mnemonic;
    switch (op.mode) {
        case IMP: break;
        case ACC: text += " A"; break;
        case IMM: text += std::string(" ") + imm; break;
        case ZP: text += " " + addr(lo, true); break;
        case ZPX: text += " " + addr(lo, true) + ",X"; break;
        case ZPY: text += " " + addr(lo, true) + ",Y"; break;
        case ABS: text += " " + addr(word, false); break;
        case ABX: text += " " + addr(word, false) + ",X"; break;
        case ABY: text += " " + addr(word, false) + ",Y"; break;
        case IND: text += " (" + addr(word, false) + ")"; break;
        case IZX: text += " (" + addr(lo, true) + ",X)"; break;
        case IZY: text += " (" + addr(lo, true) + "),Y"; break;
        case REL: text += " " + addr(uint16_t(pc + 2 + int8_t(lo)), false); break;
    }
    return text;
}

namespace {

// Per opcode: 1 reads its operand's address, 2 writes it, 3 both (the
// read-modify-write instructions), 0 touches no data memory there.
struct AccessTable {
    uint8_t kind[256];
    AccessTable() {
        for (int op = 0; op < 256; op++) {
            const char* m = kOps[op].mnemonic;
            kind[op] = Is(m, kModifies) ? 3 : Is(m, "STA STX STY SAX ") ? 2 : Is(m, kReads) ? 1 : 0;
        }
    }
};
const AccessTable kAccess;

}  // namespace

Access PredictAccess(const Registers& r, PeekFn peek) {
    Access a;
    const uint8_t opcode = peek(r.pc);
    const OpInfo& op = kOps[opcode];
    const char* m = op.mnemonic;
    const uint16_t stack = uint16_t(0x100 | r.sp);
    auto stackAt = [&](int offset) { return uint16_t(0x100 | uint8_t(r.sp + offset)); };

    // The stack instructions.
    switch (opcode) {
        case 0x48: return {Access::WRITE, stack, 1, r.a};                             // PHA
        case 0x08: return {Access::WRITE, stack, 1, uint8_t(r.p | 0x30)};             // PHP
        case 0x68:                                                                    // PLA
        case 0x28: return {Access::READ, stackAt(1), 1, peek(stackAt(1))};           // PLP
        case 0x20: {                                                                  // JSR: the return address, low byte lowest
            const uint16_t ret = uint16_t(r.pc + 2);
            return {Access::WRITE, stackAt(-1), 2, uint8_t(ret)};
        }
        case 0x60: return {Access::READ, stackAt(1), 2, peek(stackAt(1))};           // RTS
        case 0x40: return {Access::READ, stackAt(1), 3, peek(stackAt(1))};           // RTI
        default: break;
    }

    const uint8_t kind = kAccess.kind[opcode];
    if (kind == 0) return a;
    const bool modifies = kind == 3, writes = kind == 2;

    const uint8_t lo = peek(uint16_t(r.pc + 1));
    const uint16_t word = Word(peek, uint16_t(r.pc + 1), uint16_t(r.pc + 2));
    uint16_t address;
    switch (op.mode) {
        case ZP: address = lo; break;
        case ZPX: address = uint8_t(lo + r.x); break;
        case ZPY: address = uint8_t(lo + r.y); break;
        case ABS: address = word; break;
        case ABX: address = uint16_t(word + r.x); break;
        case ABY: address = uint16_t(word + r.y); break;
        case IZX: {
            const uint8_t ptr = uint8_t(lo + r.x);
            address = Word(peek, ptr, uint8_t(ptr + 1));
            break;
        }
        case IZY: address = uint16_t(Word(peek, lo, uint8_t(lo + 1)) + r.y); break;
        default: return a;  // immediate and accumulator forms touch no memory
    }
    a.address = address;
    a.count = 1;
    if (writes) {
        a.kind = Access::WRITE;
        // STA, STX, STY, or SAX (A and X together)
        a.value = m[1] != 'T' ? uint8_t(r.a & r.x) : m[2] == 'A' ? r.a : m[2] == 'X' ? r.x : r.y;
    } else if (modifies) {
        a.kind = Access::READ_WRITE;
        a.value = Modified(m, peek(address), r.p & 1);
    } else {
        a.kind = Access::READ;
        a.value = peek(address);
    }
    return a;
}

}  // namespace Debug
