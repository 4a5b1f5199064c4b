#include "core/cpu/cpu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/apu/apu.h"
#include "core/cart/cartridge.h"
#include "core/machine/host.h"
#include "core/machine/joypad.h"
#include "core/ppu/fast/fast.h"
#include "core/ppu/ppu.h"

namespace CPU {

uint8_t A, X, Y, SP;
uint16_t PC;
ProcessorFlag PF;
uint8_t ram[2048];
int32_t cpuCycle;
int32_t waitCycles;
double timingCycle;
double emulatorSpeed = 1.0;
double cycleCost = 1.0;
int32_t settledWaits = 0;
bool wholeBudget = true;
bool nmiFlag, irqFlag, nmiCycled, irqCycled;
TraceHook traceHook = nullptr;
bool fastPaths = true;
bool skipIdleLoops = true;
bool busTouched = true;
bool statusPolled = false;
bool idleSkipActive = false;

void CheckWholeBudget() {
    // The range first: converting a value outside int64_t's is undefined.
    wholeBudget = cycleCost == 1.0 && timingCycle > -1e9 && timingCycle < 1e9 &&
                  timingCycle == double(int64_t(timingCycle));
}

CPU_MEMMAP GetMapLoc(uint16_t addr) {
    if (addr < 0x2000) return MEM_RAM;
    if (addr < 0x4000) return MEM_PPU;
    if (addr < 0x4020) return MEM_APU_IO;
    return MEM_CARTRIDGE;
}

// Board registers below $8000 may show PPU state, and any board write may
// change what the PPU fetches, so the PPU is brought up to date first.
Mapper* plainPrgBoard = nullptr;

uint8_t ReadMemorySlow(uint16_t addr) {
    if (addr < 0x2000) return ram[addr & 0x7FF];
    if (addr >= 0x8000) {
        const Mapper* board = Cartridge::GetMapper();
        if (board && board->PlainPrgReads()) return board->ReadPrgRom(addr);
    }
    if (addr < 0x4000) {
        const uint8_t value = PPU::ReadMemory(addr);
        // A status read the PPU answered without running its owed dots reads
        // the same in every pass for as long as the status stays settled.
        if (PPU::statusReadPredicted) statusPolled = true;
        else busTouched = true;
        return value;
    }
    busTouched = true;
    if (addr < 0x4020) return ReadAPU_IO(addr);
    if (addr < 0x8000) PPU::CatchUp();
    return Cartridge::ReadPRG(addr);
}

uint8_t WriteMemorySlow(uint16_t addr, uint8_t val) {
    if (addr < 0x2000) return WriteMemory(addr, val);
    busTouched = true;
    if (addr < 0x4000) return PPU::WriteMemory(addr, val);
    if (addr < 0x4020) return WriteAPU_IO(addr, val);
    PPU::CatchUp();
    return Cartridge::WritePRG(addr, val);
}

uint8_t ReadAPU_IO(uint16_t addr) {
    switch (addr) {
        case 0x4015: return APU::read8(elapsed());
        case 0x4016: return Joypad::GetInput(0);
        case 0x4017: return Joypad::GetInput(1);
        default: return 0;
    }
}

uint8_t WriteAPU_IO(uint16_t addr, uint8_t val) {
    switch (addr) {
        case 0x4014: DMA_OAM(uint16_t(val << 8)); break;
        case 0x4016: Joypad::ToggleStrobe(val & 1); break;
        default: APU::write8(elapsed(), addr, val); break;
    }
    return val;
}

void DMA_OAM(uint16_t base) {
    Tick();
    if (cpuCycle & 1) Tick();
    for (int i = 0; i < 256; i++) write8(0x2014, read8(uint16_t(base + i)));
}

void Interupt(InteruptType kind) {
    if (PF[I] && kind != NMI && kind != BRK) return;
    Tick();
    if (kind != BRK) Tick();
    if (kind == BRK) {
        read8(PC);
        PC++;
    }
    Push(uint8_t(PC >> 8));
    Push(uint8_t(PC));
    uint8_t p = PF.get();
    Push(kind == BRK ? uint8_t(p | 0x10) : uint8_t(p & ~0x10));
    PC = read16(interuptVector[kind]);
    PF[I] = true;
    if (kind == NMI) {
        Clear_NMI();
        for (int i = 0; i < 7; i++) Tick();
    }
    SettleBudget();
}

namespace {

constexpr int kNoInstruction = -1;

// One CPU cycle; the trace hook is looked at only where it may be set.
// Returns the opcode of the instruction it ran, if it began one.
template <bool kTrace> inline int Step() {
    cpuCycle = int32_t(uint32_t(cpuCycle) + 1);  // wraps after about 20 minutes of play
    if (waitCycles > 1) {
        settledWaits = --waitCycles;
        return kNoInstruction;
    }
    nmiCycled = irqCycled = false;
    waitCycles = settledWaits = 0;
    if (kTrace && traceHook) traceHook();
    uint8_t opcode = read8(PC);
    PC++;
    Decode(opcode);
    SettleBudget();
    return opcode;
}

}  // namespace

void Execute() { Step<true>(); }

void PowerOn() {
    A = X = Y = 0;
    SP = 0xFD;
    PF.set(0x34);
    std::memset(ram, 0, sizeof ram);
    nmiFlag = irqFlag = false;
    waitCycles = settledWaits = 0;
    cpuCycle = 0;
    timingCycle = 0.0;
    CheckWholeBudget();
    PC = read16(interuptVector[RESET]);
    SettleBudget();
}

namespace {

// The registers and flags at an instruction the skips watch, and the
// cpuCycle of the instruction after it.
struct Registers {
    uint16_t at;
    uint8_t a, x, y, sp;
    ProcessorFlag pf;
    uint32_t nextStart;

    static Registers Now(uint16_t at, uint32_t nextStart) { return {at, A, X, Y, SP, PF, nextStart}; }
    // Whether the machine is at `at` with these registers, SP moved by
    // spStep since; the flags compare as their six bytes (each 0 or 1).
    bool Match(uint16_t where, uint8_t spStep = 0) const {
        return at == where && a == A && x == X && y == Y && uint8_t(sp + spStep) == SP &&
               std::memcmp(&pf, &PF, sizeof PF) == 0;
    }
};

// The machine as the last backward jump left it.
Registers lastPass;

// A pass that reads the status needs it settled through the passes skipped
// and one more: the most passes up to k for which it is (settled over more
// dots means settled over fewer, so a binary search finds them). Skipping as
// many as allowed at once leaves fewer passes to run and check one by one.
int64_t SettledPasses(int64_t owed, int64_t pass, int64_t k) {
    const auto settled = [&](int64_t n) { return PPU::StatusSettledOver(int32_t(owed + 3 * pass * (n + 1))); };
    if (k <= 0 || settled(k)) return k;
    int64_t lo = 0, hi = k;  // lo passes are allowed (none at first), hi are not
    while (hi - lo > 1) {
        const int64_t mid = lo + (hi - lo) / 2;
        if (settled(mid)) lo = mid;
        else hi = mid;
    }
    return lo;
}

}  // namespace

void SkipIdlePasses(uint16_t at) {
    const uint32_t nextStart = uint32_t(cpuCycle) + uint32_t(waitCycles);
    uint32_t skipped = 0;
    // A pass that only read RAM and plain ROM, with no interrupt line up: the
    // next passes repeat it exactly. The sound unit never interrupts, and the
    // PPU and the boards raise their lines only at scheduled events (boards
    // with a cycle hook turn skipping off), so nothing else can break in.
    if (!busTouched && !nmiFlag && !irqFlag && lastPass.Match(at)) {
        const int64_t pass = int64_t(nextStart - lastPass.nextStart);
        if (pass > 0 && pass < 4096) {
            SettleBudget();
            // Dots already owed and those of this instruction's remaining
            // cycles; the skipped passes and one more must stay short of the
            // event, and the budget must outlast them by a pass.
            const int64_t owed = int64_t(PPU::pendingDots) + 3 * int64_t(waitCycles - 1);
            const int64_t byEvent = (int64_t(PPU::dotsToEvent) - 1 - owed) / (3 * pass) - 1;
            const int64_t byBudget = int64_t(timingCycle) / pass - 1;
            int64_t k = std::min(byEvent, byBudget);
            if (statusPolled) k = SettledPasses(owed, pass, k);
            if (k > 0) {
                skipped = uint32_t(k * pass);
                cpuCycle = int32_t(uint32_t(cpuCycle) + skipped);
                timingCycle -= double(skipped);  // whole cycles at speed 1: exact
                PPU::pendingDots += int32_t(3 * skipped);
            }
        }
    }
    lastPass = Registers::Now(at, nextStart + skipped);
    busTouched = false;
    statusPolled = false;
}

namespace {

// The last BRK of a run of BRKs at one address, each right after the last.
struct BrkRun {
    Registers last;
    int32_t length;  // BRKs in the run
} brkRun;

constexpr int32_t kBrkPeriod = 256;

}  // namespace

void SkipBrkLoop(uint16_t at) {
    const uint32_t nextStart = uint32_t(cpuCycle) + uint32_t(waitCycles);
    // This BRK began the cycle the last one ended (its cycles, waitCycles, are
    // all that passed since), with the registers and flags as that one left
    // them and SP three lower: nothing else ran between them.
    const bool follows = brkRun.length > 0 && brkRun.last.Match(at, uint8_t(-3)) &&
                         nextStart - brkRun.last.nextStart == uint32_t(waitCycles);
    brkRun = {Registers::Now(at, nextStart), follows ? brkRun.length + 1 : 1};
    // The first BRK of a run may push other flags; the 256 before this one
    // and the 256 after each period skipped all push the same bytes. The
    // byte after the opcode and the vector are plain ROM reads.
    if (brkRun.length < kBrkPeriod + 2 || nmiFlag || irqFlag || !wholeBudget || !plainPrgBoard || at < 0x8000 ||
        at > 0xFFFD)
        return;
    SettleBudget();
    // The BRKs skipped run from the rest of this one to the first cycle of
    // the one that ends the last period: their dots stay short of the PPU's
    // next event, and the budget lasts through all but that last BRK.
    const int64_t period = int64_t(kBrkPeriod) * waitCycles;
    const int64_t byEvent = (int64_t(PPU::dotsToEvent) - 1 - PPU::pendingDots) / (3 * period);
    const int64_t byBudget = (int64_t(timingCycle) - 1) / period;
    const int64_t k = std::min(byEvent, byBudget);
    if (k <= 0) return;
    const uint32_t skipped = uint32_t(k * period);
    cpuCycle = int32_t(uint32_t(cpuCycle) + skipped);
    timingCycle -= double(skipped);  // whole cycles: exact
    PPU::pendingDots += int32_t(3 * skipped);
    brkRun.last.nextStart += skipped;
}

namespace {

// One machine cycle of the exact clock: three PPU dots, one CPU cycle, the
// board's cycle hook, then the NMI and IRQ polls; nothing owed, nothing skipped.
[[gnu::always_inline]] inline void OneExactCycle(Mapper* board) {
    PPU::Execute();
    PPU::Execute();
    PPU::Execute();
    Execute();
    board->SignalCPU();
    if (nmiFlag && !nmiCycled) Interupt(NMI);
    if (irqFlag && !irqCycled) Interupt(IRQ);
}

// The NMI and IRQ polls after each cycle: a line raised before the last
// instruction began (by the dots of its first cycle at the latest) is taken
// now, one raised later after the next instruction.
inline void PollInterrupts() {
    if (nmiFlag && !nmiCycled) Interupt(NMI);
    if (irqFlag && !irqCycled) Interupt(IRQ);
}

// The cycles the CPU now waits out change nothing but the PPU's position:
// without a board cycle hook and with no PPU event among them, they pass in
// one step (the polls would find what they just found). This assumes the
// sound unit never raises the interrupt line: it has no frame or sample
// interrupt here, so only the PPU's events and the boards can. Waits past the
// end of the budget stay for the next frame. Called with budget left.
inline void SkipWaits() {
    const int32_t waits = waitCycles - 1;
    if (waits > 0 && PPU::pendingDots + 3 * waits < PPU::dotsToEvent) {
        PPU::pendingDots += 3 * waits;
        cpuCycle = int32_t(uint32_t(cpuCycle) + uint32_t(waits));
        waitCycles = settledWaits = 1;
    }
}

// A NOP ($EA) that just ran and whose wait passed may be followed by more:
// each reads only its opcode, takes two cycles and changes nothing but PC.
// With no interrupt line up, no PPU event among their dots, the budget
// lasting past them and no hook that could run among them (the caller's
// loop has none, or one that runs only after a catch-up, which none of them
// brings), the turns of the frame loop would each run one NOP and its wait
// and find what the last one found: they pass in one step. Their opcodes
// must be plain program ROM reads; the budget must be whole cycles.
void SkipNopRun() {
    if (!wholeBudget || waitCycles != 1 || (nmiFlag | irqFlag) || !plainPrgBoard || PC < 0x8000) return;
    // Each NOP's turn adds six dots and must leave them short of the event;
    // each must leave budget for the next turn.
    const int32_t byEvent = (PPU::dotsToEvent - 1 - PPU::pendingDots) / 6;
    const int32_t byBudget = (int32_t(timingCycle) - 1) / 2;
    const int32_t limit = std::min({byEvent, byBudget, int32_t(0xFFFF - PC)});
    int32_t n = 0;
    while (n < limit && plainPrgBoard->ReadPrgRom(uint16_t(PC + n)) == 0xEA) n++;
    if (n <= 0) return;
    PC = uint16_t(PC + n);
    cpuCycle = int32_t(uint32_t(cpuCycle) + 2u * uint32_t(n));
    PPU::pendingDots += 6 * n;
    timingCycle -= double(2 * n);  // whole cycles: exact
    nmiCycled = irqCycled = false;
}

// The frame loop of a board with a hook that must see every cycle.
void RunCyclesWithSignal(Mapper* board) {
    const bool signalReadsPpu = board->CpuSignalReadsPpu();
    while (timingCycle > 0) {
        PPU::pendingDots += 3;
        if (PPU::pendingDots >= PPU::dotsToEvent) PPU::CatchUp();
        Step<true>();
        if (signalReadsPpu) PPU::CatchUp();
        board->SignalCPU();
        PollInterrupts();
    }
}

// The frame loop of every other board: after an instruction its waits
// usually pass in one step, so a turn is mostly one whole instruction.
// kSignalOnCatchUp: the board's hook watches only the PPU's rendering and
// frame end and runs when the PPU has been brought up to date.
template <bool kTrace, bool kSignalOnCatchUp> void RunCycles(Mapper* board) {
    if (!(timingCycle > 0)) return;
    for (;;) {
        PPU::pendingDots += 3;
        if (PPU::pendingDots >= PPU::dotsToEvent) PPU::CatchUp();
        const int opcode = Step<kTrace>();
        if (kSignalOnCatchUp && PPU::caughtUp) {
            PPU::caughtUp = false;
            board->SignalCPU();
        }
        if (nmiFlag | irqFlag) PollInterrupts();
        if (!(timingCycle > 0)) return;
        SkipWaits();
        if (!kTrace && opcode == 0xEA) SkipNopRun();
    }
}

}  // namespace

// Each cycle: three PPU dots, the CPU, the board's cycle signal, then the
// NMI and IRQ polls. The dots are owed (PPU::pendingDots) and run as soon as
// anything could tell the difference; see PPU::CatchUp.
void RunFrame() {
    timingCycle += kFrameCycles;
    CheckWholeBudget();
    if (!fastPaths) {
        PPU::CatchUp();
        Mapper* board = Cartridge::GetMapper();
        while (timingCycle > 0) OneExactCycle(board);
        APU::RunFrame(elapsed());
        return;
    }
    PPU::CatchUp();
    Mapper* board = Cartridge::GetMapper();
    // A hook that watches only the PPU's rendering and frame end gives the
    // same result until the PPU moves on or the CPU reaches the PPU or the
    // board, and each of those brings the PPU up to date: it runs only then.
    const bool signalOnCatchUp = board->CpuSignalWatchesFrameEnd();
    const bool signalEveryCycle = board->UsesCpuSignal() && !signalOnCatchUp;
    // Whatever happened between frames (a snapshot load, a reset) counts as
    // touching the bus, so no idle pass is matched across it.
    busTouched = true;
    brkRun.length = 0;
    idleSkipActive = skipIdleLoops && cycleCost == 1.0 && !traceHook && !signalEveryCycle;
    plainPrgBoard = board->PlainPrgReads() ? board : nullptr;
    if (signalEveryCycle) RunCyclesWithSignal(board);
    else if (traceHook) signalOnCatchUp ? RunCycles<true, true>(board) : RunCycles<true, false>(board);
    else signalOnCatchUp ? RunCycles<false, true>(board) : RunCycles<false, false>(board);
    idleSkipActive = false;
    plainPrgBoard = nullptr;
    PPU::CatchUp();
    APU::RunFrame(elapsed());
}

void ExactCycle(Mapper* board) { OneExactCycle(board); }

void SpeedMessage(double speed, char* out, size_t size) {
    char number[64];
    std::snprintf(number, sizeof number, "%f", speed);
    // Keep two digits after the decimal point, as the menu's speeds need.
    if (char* point = std::strchr(number, '.'); point && std::strlen(point) > 3) point[3] = '\0';
    std::snprintf(out, size, "SPEED: x%s", number);
}

void AdjustSpeed(double newSpeed) {
    emulatorSpeed = newSpeed;
    cycleCost = 1.0 / newSpeed;
    CheckWholeBudget();
    char text[96];
    SpeedMessage(newSpeed, text, sizeof text);
    Host::ShowMessage(text);
}

}  // namespace CPU
