#include "core/debug/hardware_report.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <map>
#include <tuple>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/cpu/cpu.h"
#include "core/debug/debugger.h"
#include "core/machine/console.h"
#include "core/ppu/ppu.h"

namespace HardwareReport {

namespace {

bool active = false;
uint32_t frame = 0;
std::vector<Finding> findings;
// Where each finding is kept: its kind and place.
std::map<std::tuple<int, uint32_t, std::string>, size_t> places;

std::bitset<2048> ramWritten;
std::bitset<8192> prgRamWritten;
std::bitset<8192> chrRamWritten;
bool anyChrRamWritten = false;
std::bitset<32> paletteWritten;
int lastLine = 0;
uint8_t lastSp = 0xFD;

std::string Hex(unsigned v, int digits) {
    char text[8];
    std::snprintf(text, sizeof text, "%0*X", digits, v);
    return text;
}

// `place` groups repeats: the PC for what an instruction does (0 for sprites).
void Note(Kind kind, uint32_t place, const std::string& text) {
    const auto key = std::make_tuple(int(kind), place, kind == Kind::SPRITES_PER_LINE ? "" : text.substr(0, text.find(':')));
    auto [it, fresh] = places.try_emplace(key, findings.size());
    if (fresh) findings.push_back({kind, text, frame, PPU::scanline, PPU::ppuCycle, CPU::PC, 0, {}});
    findings[it->second].count++;
}

bool Rendering() { return (PPU::mask & 0x18) && PPU::scanline < 240; }

Mapper* Board() { return Cartridge::GetMapper(); }
bool HasChrRam() { return Board() && Board()->header.chrRomSize == 0; }
bool HasVolatilePrgRam() { return Board() && Board()->header.prgRamSize > 0 && !Board()->header.battery; }

// Boards whose cartridges drive the data bus with the ROM's byte while the
// CPU writes its register: the two meet unless they agree.
bool HasBusConflicts() {
    if (!Board()) return false;
    const Cartridge::RomHeader& h = Board()->header;
    // NES 2.0 submapper 1 of boards 2, 3 and 7 says the board has none.
    if (h.nes2 && h.submapper == 1 && (h.mapper == 2 || h.mapper == 3 || h.mapper == 7)) return false;
    switch (h.mapper) {
        case 2: case 3: case 7: case 11: case 66: case 70: case 87: case 152: case 180: case 185: return true;
        default: return false;
    }
}

unsigned PaletteIndex(unsigned v) {
    unsigned i = v & 0x1F;
    return (i & 0x13) == 0x10 ? i & 0x0F : i;  // $3F10/14/18/1C are $3F00/04/08/0C
}

// The palette cells a picture shows: the backdrop and three colours of each
// of the eight palettes.
std::string UnwrittenPalette() {
    std::string list;
    int count = 0;
    for (unsigned i = 0; i < 32; ++i) {
        if ((i & 3) == 0 && i != 0) continue;
        if (paletteWritten[i]) continue;
        if (count++ < 4) list += (list.empty() ? "$3F" : ", $3F") + Hex(i, 2);
    }
    if (count > 4) list += " and " + std::to_string(count - 4) + " more";
    return list;
}

void SpriteLines(int upTo) {
    if (!(PPU::mask & 0x10)) return;
    const int height = PPU::ctrl & 0x20 ? 16 : 8;
    for (int line = std::max(lastLine + 1, 0); line <= std::min(upTo, 239); ++line) {
        int count = 0;
        for (int i = 0; i < 64; ++i) {
            const int top = PPU::oamMem[i * 4] + 1;
            if (line >= top && line < top + height) count++;
        }
        // One place for them all: the first line found, and how many lines in all.
        if (count > 8) Note(Kind::SPRITES_PER_LINE, 0,
                            std::to_string(count) + " sprites on line " + std::to_string(line) +
                                ": a console shows the first eight");
    }
}

void PpuRegister(uint16_t address, bool write, uint8_t value) {
    const unsigned reg = address & 7;
    const unsigned v = PPU::vRamAddr.addr & 0x3FFF;
    const std::string name = "$200" + std::to_string(reg);
    if (write && reg == 1 && (value & 0x18) && !(PPU::mask & 0x18)) {
        const std::string unwritten = UnwrittenPalette();
        if (!unwritten.empty())
            Note(Kind::UNWRITTEN_READ, CPU::PC, "rendering turned on with palette cells never written: " + unwritten +
                                                    " show the power-up palette");
        if (HasChrRam() && !anyChrRamWritten)
            Note(Kind::UNWRITTEN_READ, CPU::PC, "rendering turned on before anything was written to CHR RAM");
    }
    if (reg == 7) {
        if (write && v >= 0x3F00) paletteWritten[PaletteIndex(v)] = true;
        if (HasChrRam() && v < 0x2000) {
            if (write) chrRamWritten[v] = anyChrRamWritten = true;
            else if (!chrRamWritten[v])
                Note(Kind::UNWRITTEN_READ, CPU::PC, "CHR RAM read through $2007 before written: $" + Hex(v, 4));
        }
    }
    if (!Rendering()) return;
    if (reg == 7) {
        if (v >= 0x3F00) Note(Kind::PALETTE_OR_OAM, CPU::PC, std::string("palette ") + (write ? "written" : "read") +
                                                             " through $2007 during rendering");
        else Note(Kind::PPU_WRITE_WHILE_RENDERING, CPU::PC,
                  std::string("$2007 ") + (write ? "written" : "read") + " during rendering: the address jumps");
    } else if (write && (reg == 5 || reg == 6) && PPU::ppuCycle < 256) {
        Note(Kind::PPU_WRITE_WHILE_RENDERING, CPU::PC,
             name + " written during rendering outside the horizontal blank: the picture may tear");
    } else if (write && (reg == 3 || reg == 4)) {
        Note(Kind::PALETTE_OR_OAM, CPU::PC, name + " written during rendering: OAM is corrupted on a console");
    }
}

void Read(uint16_t address, uint8_t count) {
    for (uint32_t a = address; a < uint32_t(address) + count; ++a) {
        if (a < 0x2000 && !ramWritten[a & 0x7FF]) {
            Note(Kind::UNWRITTEN_READ, CPU::PC,
                 "RAM read before anything was written there since power-on: $" + Hex(a & 0x7FF, 4));
        } else if (a >= 0x6000 && a < 0x8000 && HasVolatilePrgRam() && !prgRamWritten[a - 0x6000]) {
            Note(Kind::UNWRITTEN_READ, CPU::PC, "PRG RAM read before anything was written there: $" + Hex(a, 4));
        }
    }
}

void Wrote(uint16_t address, uint8_t count, uint8_t value) {
    for (uint32_t a = address; a < uint32_t(address) + count; ++a) {
        if (a < 0x2000) ramWritten[a & 0x7FF] = true;
        else if (a >= 0x6000 && a < 0x8000) prgRamWritten[a - 0x6000] = true;
    }
    if (address >= 0x8000 && HasBusConflicts()) {
        const uint8_t rom = Debug::PeekCpu(address);
        if (rom != value)
            Note(Kind::BUS_CONFLICT, CPU::PC, "$" + Hex(value, 2) + " written to ROM at $" + Hex(address, 4) +
                                                  ": the ROM holds $" + Hex(rom, 2) + " there (bus conflict)");
    }
}

void Watch(const Debug::Access& access) {
    // Each visible line is looked at once, when the first instruction after it begins.
    if (PPU::scanline != lastLine) {
        if (PPU::scanline > lastLine) SpriteLines(PPU::scanline);
        lastLine = PPU::scanline;
    }
    // The stack grew: interrupt entries push without an instruction of their own.
    if (CPU::SP < lastSp)
        for (unsigned s = CPU::SP + 1u; s <= lastSp; ++s) ramWritten[0x100 + s] = true;
    const uint8_t opcode = Debug::PeekCpu(CPU::PC);
    switch (opcode) {
        case 0x8B: case 0xAB: case 0x93: case 0x9F: case 0x9B: case 0x9C: case 0x9E:
            Note(Kind::UNSTABLE_OPCODE, CPU::PC,
                 std::string("unstable unofficial opcode $") + Hex(opcode, 2) + " (" + Debug::Op(opcode).mnemonic +
                     "): its result differs between consoles");
            break;
        default: break;
    }
    if (access.kind & Debug::Access::READ) {
        Read(access.address, access.count);
        const uint16_t a = access.address;
        if (a >= 0x2000 && a < 0x4000) PpuRegister(a, false, 0);
        if ((a == 0x4016 || a == 0x4017) && APU::kestrelAPU.osc_length(4) > 0)
            Note(Kind::DMC_DURING_CONTROLLER, CPU::PC,
                 "controller read while DMC samples play: a sample fetch can repeat a bit on a console");
    }
    if (access.kind & Debug::Access::WRITE) {
        const uint16_t a = access.address;
        if (a >= 0x2000 && a < 0x4000) PpuRegister(a, true, access.value);
        if (a == 0x4014 && Rendering())
            Note(Kind::PALETTE_OR_OAM, CPU::PC, "OAM DMA ($4014) during rendering: OAM is corrupted on a console");
        Wrote(a, access.count, access.value);
    }
    lastSp = CPU::SP;
}

uint64_t PictureHash() {
    uint64_t h = 14695981039346656037ull;
    for (uint32_t p : PPU::pixelBuffer) h = (h ^ p) * 1099511628211ull;
    return h;
}

void NoWatch(const Debug::Access&) {}

std::vector<std::string> LastInstructions() {
    std::vector<std::string> out;
    const std::vector<Debug::Executed> history = Debug::History();
    const size_t from = history.size() > 12 ? history.size() - 12 : 0;
    for (size_t i = from; i < history.size(); ++i) {
        const Debug::Registers& r = history[i].regs;
        out.push_back("$" + Hex(r.pc, 4) + "  " + Debug::Disassemble(r.pc, Debug::PeekCpu) + "  A:" + Hex(r.a, 2) +
                      " X:" + Hex(r.x, 2) + " Y:" + Hex(r.y, 2) + " SP:" + Hex(r.sp, 2));
    }
    return out;
}

// Runs `frames` frames from power-on; the last one through the debugger
// with its history kept when `traceLast`.
void RunFrom(bool console, int frames, const std::function<void(int)>& beforeFrame, bool traceLast,
             const std::function<bool(int)>& after) {
    CPU::SetConsoleTiming(console);
    Console::PowerOn();
    Debug::MachineChanged();
    for (int f = 0; f < frames; ++f) {
        beforeFrame(f);
        if (traceLast && f == frames - 1) {
            const Debug::InstructionWatch kept = Debug::instructionWatch;
            Debug::instructionWatch = NoWatch;
            Debug::RunFrame();
            Debug::instructionWatch = kept;
        } else {
            CPU::RunFrame();
        }
        if (after && !after(f)) return;
    }
}

}  // namespace

const char* KindTitle(Kind kind) {
    switch (kind) {
        case Kind::PPU_WRITE_WHILE_RENDERING: return "PPU address, data or scroll access while rendering";
        case Kind::PALETTE_OR_OAM: return "palette or OAM access during rendering";
        case Kind::UNWRITTEN_READ: return "reads of memory never written since power-on";
        case Kind::SPRITES_PER_LINE: return "more than eight sprites on a line";
        case Kind::BUS_CONFLICT: return "writes to ROM with bus conflicts";
        case Kind::UNSTABLE_OPCODE: return "unstable unofficial opcodes";
        case Kind::DMC_DURING_CONTROLLER: return "DMC fetches while reading the controllers";
        case Kind::TIMING_DIVERGES: return "the design's timing and console timing part ways";
    }
    return "";
}

void Start(bool powerOn) {
    findings.clear();
    places.clear();
    frame = 0;
    ramWritten.reset();
    prgRamWritten.reset();
    chrRamWritten.reset();
    paletteWritten.reset();
    anyChrRamWritten = false;
    if (!powerOn) {
        ramWritten.set();
        prgRamWritten.set();
        chrRamWritten.set();
        paletteWritten.set();
        anyChrRamWritten = true;
    }
    lastLine = PPU::scanline;
    lastSp = CPU::SP;
    Debug::instructionWatch = Watch;
    active = true;
}

void FrameDone() {
    if (active) frame++;
}

void Stop() {
    if (Debug::instructionWatch == Watch) Debug::instructionWatch = nullptr;
    active = false;
}

bool Active() { return active; }
const std::vector<Finding>& Findings() { return findings; }

bool CompareTimings(int frames, const std::function<void(int)>& beforeFrame) {
    const bool timing = CPU::consoleTiming;
    const bool watching = active;
    Stop();
    std::vector<std::vector<uint8_t>> ram;
    // The pictures count once the program has rendering on: before that the
    // screen shows the backdrop, whose power-up colour the console timing's
    // picture unit gives as a console would (reported on its own above).
    std::vector<uint64_t> pictures;
    std::vector<bool> shown;
    std::vector<uint8_t> sp;
    RunFrom(false, frames, beforeFrame, false, [&](int) {
        ram.emplace_back(CPU::ram, CPU::ram + sizeof CPU::ram);
        sp.push_back(CPU::SP);
        pictures.push_back(PictureHash());
        shown.push_back((PPU::mask & 0x18) != 0);
        return true;
    });
    // A frame that ends a few cycles apart in a loop differs for a moment and
    // agrees again; what counts is the difference that lasts to the end of
    // the run, from the first frame of it.
    int parted = -1;
    std::string what;
    RunFrom(true, frames, beforeFrame, false, [&](int f) {
        std::string differs;
        // The stack below the stack pointer is dead (an interrupt's pushes
        // of wherever the frame's end found the program).
        const size_t live = 0x100 + std::max(CPU::SP, sp[size_t(f)]) + 1;
        for (size_t i = 0; i < sizeof CPU::ram; ++i)
            if (!(i >= 0x100 && i < live) && CPU::ram[i] != ram[size_t(f)][i]) {
                differs = "RAM $" + Hex(unsigned(i), 4) + " is $" + Hex(ram[size_t(f)][i], 2) +
                          " in the design's timing, $" + Hex(CPU::ram[i], 2) + " in console timing";
                break;
            }
        if (differs.empty() && shown[size_t(f)] && (PPU::mask & 0x18) && PictureHash() != pictures[size_t(f)])
            differs = "the picture differs";
        if (differs.empty()) parted = -1;
        else if (parted < 0) parted = f, what = differs;
        return true;
    });
    bool found = false;
    if (parted >= 0) {
        Finding finding{Kind::TIMING_DIVERGES, "after frame " + std::to_string(parted + 1) + ": " + what,
                        uint32_t(parted), 0, 0, 0, 1, {}};
        RunFrom(false, parted + 1, beforeFrame, true, nullptr);
        finding.detail.push_back("the design's timing, the frame's last instructions:");
        for (const std::string& line : LastInstructions()) finding.detail.push_back("  " + line);
        RunFrom(true, parted + 1, beforeFrame, true, nullptr);
        finding.line = PPU::scanline, finding.dot = PPU::ppuCycle, finding.pc = CPU::PC;
        finding.detail.push_back("console timing, the frame's last instructions:");
        for (const std::string& line : LastInstructions()) finding.detail.push_back("  " + line);
        findings.push_back(std::move(finding));
        found = true;
    }
    CPU::SetConsoleTiming(timing);
    Console::PowerOn();
    Debug::MachineChanged();
    if (watching) Debug::instructionWatch = Watch, active = true;
    return found;
}

std::string Text() {
    if (findings.empty()) return "no hazards found\n";
    std::string out;
    for (int k = 0; k < kKinds; ++k) {
        uint32_t total = 0;
        std::vector<const Finding*> of;
        for (const Finding& f : findings)
            if (int(f.kind) == k) of.push_back(&f), total += f.count;
        if (of.empty()) continue;
        out += std::string(KindTitle(Kind(k))) + ": " + std::to_string(total) + "\n";
        for (size_t i = 0; i < of.size() && i < 20; ++i) {
            const Finding& f = *of[i];
            char where[80];
            std::snprintf(where, sizeof where, "  frame %u line %d dot %d PC $%04X: ", f.frame, f.line, f.dot, f.pc);
            out += where + f.text + (f.count > 1 ? " (" + std::to_string(f.count) + " times)" : "") + "\n";
            for (const std::string& d : f.detail) out += "    " + d + "\n";
        }
        if (of.size() > 20) out += "  ... and " + std::to_string(of.size() - 20) + " more places\n";
    }
    return out;
}

}  // namespace HardwareReport
