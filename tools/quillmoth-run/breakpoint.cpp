#include "breakpoint.h"

#include <cstdio>
#include <cstdlib>

#include "core/cpu/cpu.h"
#include "core/debug/debugger.h"
#include "core/ppu/ppu.h"

namespace RunnerBreak {
namespace {

Debug::Symbols symbols;

std::string OperandName(uint16_t address) {
    const std::string* name = symbols.LabelAt(address, Debug::RomFileOffset(address));
    return name ? *name : std::string();
}

}  // namespace

Debug::Symbols& Symbols() { return symbols; }

std::string Describe(uint16_t pc) {
    if (symbols.Empty()) return {};
    const int64_t offset = Debug::RomFileOffset(pc);
    std::string text = symbols.NameWithOffset(pc, offset, 32);
    if (const Debug::Symbols::Line* line = symbols.LineAt(pc, offset)) {
        std::string file = symbols.FileName(line->file);
        if (const size_t slash = file.find_last_of('/'); slash != std::string::npos) file.erase(0, slash + 1);
        text += (text.empty() ? "" : " ") + file + ":" + std::to_string(line->line);
    }
    return text;
}

bool SetBreak(const std::string& where, std::string& error) {
    long address = -1;
    // "label" or "label+n" (n decimal, or hex with $ or 0x).
    const size_t plus = where.find('+');
    const auto found = symbols.Find(where.substr(0, plus));
    if (found && plus != std::string::npos) {
        const std::string n = where.substr(plus + 1);
        const bool hex = !n.empty() && n[0] == '$';
        char* end = nullptr;
        const long add = std::strtol(n.c_str() + (hex ? 1 : 0), &end, hex ? 16 : 0);
        if (!n.empty() && end && !*end && add >= 0 && *found + add <= 0xFFFF) address = *found + add;
    } else if (found) {
        address = *found;
    } else {
        std::string digits = where;
        if (!digits.empty() && digits[0] == '$') digits.erase(0, 1);
        else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) digits.erase(0, 2);
        char* end = nullptr;
        const long v = digits.empty() ? -1 : std::strtol(digits.c_str(), &end, 16);
        if (v >= 0 && v <= 0xFFFF && end && !*end) address = v;
    }
    if (address < 0) {
        error = symbols.Empty() ? "--break " + where + ": not a hex address (a label needs --symbols)"
                                : "--break " + where + ": no such label in " + symbols.Origin() + ", nor a hex address";
        return false;
    }
    Debug::Breakpoint b;
    b.first = b.last = uint16_t(address);
    return Debug::AddBreakpoint(b, error);
}

bool RunFrame() {
    Debug::RunFrame();
    return !Debug::Paused();
}

void PrintStop(uint32_t framesRun) {
    const std::string where = Describe(CPU::PC);
    std::printf("break at $%04X%s%s: %s\n", CPU::PC, where.empty() ? "" : " ", where.c_str(),
                Debug::LastStop().reason.c_str());
    std::printf("frame %u line %d dot %d cycle %d\n", framesRun, PPU::scanline, PPU::ppuCycle, CPU::cpuCycle);
    const uint8_t p = CPU::PF.get();
    const char flags[] = {p & 0x80 ? 'N' : 'n', p & 0x40 ? 'V' : 'v', '-', '-', p & 0x08 ? 'D' : 'd',
                          p & 0x04 ? 'I' : 'i', p & 0x02 ? 'Z' : 'z', p & 0x01 ? 'C' : 'c', 0};
    std::printf("A:%02X X:%02X Y:%02X P:%02X SP:%02X %s\n", CPU::A, CPU::X, CPU::Y, p, CPU::SP, flags);
    std::printf("last instructions:\n");
    auto line = [](const Debug::Registers& r, bool now) {
        const std::string text = Debug::Disassemble(r.pc, Debug::PeekCpu, symbols.Empty() ? nullptr : OperandName);
        const std::string at = Describe(r.pc);
        std::printf("%s %04X  %-20s A:%02X X:%02X Y:%02X P:%02X SP:%02X  %s\n", now ? ">" : " ", r.pc, text.c_str(),
                    r.a, r.x, r.y, r.p, r.sp, at.c_str());
    };
    const auto history = Debug::History();
    const size_t shown = history.size() < 16 ? history.size() : 16;
    for (size_t i = history.size() - shown; i < history.size(); i++) line(history[i].regs, false);
    line({CPU::A, CPU::X, CPU::Y, CPU::SP, p, CPU::PC}, true);
}

}  // namespace RunnerBreak
