#include "trace.h"

#include "breakpoint.h"
#include "core/cpu/cpu.h"

namespace Trace {
namespace {

FILE* output = nullptr;

// Instruction bytes are peeked without side effects: only RAM and the
// cartridge space are read, the register windows show as 00.
uint8_t Peek(uint16_t addr) {
    if (addr < 0x2000 || addr >= 0x4020) return CPU::ReadMemory(addr);
    return 0;
}

void WriteLine() {
    const uint16_t pc = CPU::PC;
    const uint8_t op = Peek(pc);
    const int length = InstructionLength(op);
    char bytes[12];
    if (length == 1) {
        std::snprintf(bytes, sizeof bytes, "%02X      ", op);
    } else if (length == 2) {
        std::snprintf(bytes, sizeof bytes, "%02X %02X   ", op, Peek(uint16_t(pc + 1)));
    } else {
        std::snprintf(bytes, sizeof bytes, "%02X %02X %02X", op, Peek(uint16_t(pc + 1)), Peek(uint16_t(pc + 2)));
    }
    // cpuCycle already counts the cycle this instruction starts in; it wraps
    // through every 32-bit value in a long run, so the step back is unsigned.
    std::fprintf(output, "%04X  %s  A:%02X X:%02X Y:%02X P:%02X SP:%02X CYC:%d", pc, bytes, CPU::A, CPU::X,
                 CPU::Y, CPU::PF.get(), CPU::SP, int(uint32_t(CPU::cpuCycle) - 1u));
    // With --symbols: the label (or label+n) and the source line.
    if (!RunnerBreak::Symbols().Empty()) {
        const std::string where = RunnerBreak::Describe(pc);
        if (!where.empty()) std::fprintf(output, "  %s", where.c_str());
    }
    std::fputc('\n', output);
}

}  // namespace

void Start(FILE* out) {
    output = out;
    CPU::traceHook = out ? WriteLine : nullptr;
}

int InstructionLength(unsigned op) {
    switch (op & 0x1F) {
        case 0x00: return (op == 0x20) ? 3 : (op == 0x00 || op == 0x40 || op == 0x60) ? 1 : 2;
        case 0x08: case 0x0A: case 0x12: case 0x18: case 0x1A: return op == 0x12 ? 2 : 1;
        case 0x0C: case 0x0D: case 0x0E: case 0x0F:
        case 0x19: case 0x1B: case 0x1C: case 0x1D: case 0x1E: case 0x1F: return 3;
        case 0x0B: return 2;
        default: return 2;
    }
}

}  // namespace Trace
