// The instruction decoder. Every instruction makes all of its memory accesses
// at once; counted accesses and idle cycles (Tick) add up to its cost.
#include "core/cpu/instructions.h"

#include "core/cpu/cpu.h"
#include "core/cpu/cycle.h"
#include "core/cpu/fast/skipping.h"

namespace CPU {
namespace {

using Mode = uint16_t (*)();

// ---- addressing modes ------------------------------------------------------

inline uint16_t immediate8() { return PC++; }
inline uint16_t immediate16() {
    uint16_t a = PC;
    PC = uint16_t(PC + 2);
    return a;
}
inline uint16_t zeropage() { return read8(immediate8()); }
inline uint16_t zeropageX() {
    Tick();
    return uint8_t(zeropage() + X);
}
inline uint16_t zeropageY() {
    Tick();
    return uint8_t(zeropage() + Y);
}
inline uint16_t absolute() { return read16(immediate16()); }
inline uint16_t absoluteX() {
    uint16_t b = absolute();
    if (Cross(b, X)) Tick();
    return uint16_t(b + X);
}
inline uint16_t absoluteY() {
    uint16_t b = absolute();
    if (Cross(b, Y)) Tick();
    return uint16_t(b + Y);
}
inline uint16_t absoluteX_Exc() {
    Tick();
    return uint16_t(absolute() + X);
}
inline uint16_t indirectX() {
    uint16_t p = zeropageX();
    return directRead16(p, uint8_t(p + 1));
}
inline uint16_t indirectY_Exc() {
    uint16_t p = zeropage();
    return uint16_t(directRead16(p, uint8_t(p + 1)) + Y);
}
inline uint16_t indirectY() {
    uint16_t a = indirectY_Exc();
    if (Cross(uint16_t(a - Y), Y)) Tick();
    return a;
}

// ---- arithmetic shared by several instructions -------------------------------

inline void DoADC(uint8_t m) {
    unsigned s = A + m + PF[C];
    PF[C] = s & 0x100;
    PF[V] = (A ^ s) & (m ^ s) & 0x80;
    A = uint8_t(s);
    Update_NZ(A);
}
inline void DoSBC(uint8_t m) {
    int d = int(A) - int(m) - (1 - PF[C]);
    PF[C] = !(d & 0x100);
    PF[V] = (A ^ d) & (~m ^ d) & 0x80;
    A = uint8_t(d);
    Update_NZ(A);
}
inline void Compare(uint8_t reg, uint8_t m) {
    Update_NZ(uint8_t(reg - m));
    PF[C] = reg >= m;
}
inline uint8_t DoASL(uint8_t v) {
    PF[C] = v & 0x80;
    return uint8_t(v << 1);
}
inline uint8_t DoLSR(uint8_t v) {
    PF[C] = v & 1;
    return uint8_t(v >> 1);
}
inline uint8_t DoROL(uint8_t v) {
    uint8_t r = uint8_t(v << 1 | PF[C]);
    PF[C] = v & 0x80;
    return r;
}
inline uint8_t DoROR(uint8_t v) {
    uint8_t r = uint8_t(PF[C] << 7 | v >> 1);
    PF[C] = v & 1;
    return r;
}

// ---- read group ------------------------------------------------------------

template <Mode M> void LDA() { Update_NZ(A = read8(M())); }
template <Mode M> void LDX() { Update_NZ(X = read8(M())); }
template <Mode M> void LDY() { Update_NZ(Y = read8(M())); }
template <Mode M> void LAX() { Update_NZ(A = X = read8(M())); }
template <Mode M> void AND() { Update_NZ(A &= read8(M())); }
template <Mode M> void ORA() { Update_NZ(A |= read8(M())); }
template <Mode M> void EOR() { Update_NZ(A ^= read8(M())); }
template <Mode M> void ADC() { DoADC(read8(M())); }
template <Mode M> void SBC() { DoSBC(read8(M())); }
template <Mode M> void CMP() { Compare(A, read8(M())); }
template <Mode M> void CPX() { Compare(X, read8(M())); }
template <Mode M> void CPY() { Compare(Y, read8(M())); }
template <Mode M> void BIT() {
    uint8_t m = read8(M());
    PF[Z] = (A & m) == 0;
    PF[N] = m & 0x80;
    PF[V] = m & 0x40;
}

// ---- store group -----------------------------------------------------------

inline void STA(uint16_t addr) { write8(addr, A); }
inline void STX(uint16_t addr) { write8(addr, X); }
inline void STY(uint16_t addr) { write8(addr, Y); }
// Indexed stores always spend the extra cycle and never pay a crossing penalty.
inline void STA(AddressMode mode) {
    Tick();
    uint16_t addr;
    switch (mode) {
        case ABSOLUTE_X: addr = uint16_t(absolute() + X); break;
        case ABSOLUTE_Y: addr = uint16_t(absolute() + Y); break;
        default: addr = indirectY_Exc(); break;
    }
    STA(addr);
}
template <Mode M> void SAX() { write8(M(), A & X); }

// Stores whose value depends on the chip (SHY, SHX, TAS, AHX): they spend
// the cycles of their store forms and store nothing.
template <Mode M> void UnstableStore() {
    Tick();
    M();
    Tick();
}

// ---- read-modify-write group -----------------------------------------------
// Read, then two writes in consecutive cycles, as the 6502 makes them: the
// value read, unchanged, and then the result. Boards see both (board 1's
// serial port ignores the second). Flags come from the value the second
// write returns.

template <Mode M, uint8_t (*Op)(uint8_t)> uint8_t ReadModifyWrite() {
    uint16_t ea = M();
    uint8_t v = read8(ea);
    write8(ea, v);
    return write8(ea, Op(v));
}
template <Mode M, uint8_t (*Op)(uint8_t)> void Modify() { Update_NZ(ReadModifyWrite<M, Op>()); }
inline uint8_t DoINC(uint8_t v) { return uint8_t(v + 1); }
inline uint8_t DoDEC(uint8_t v) { return uint8_t(v - 1); }

// The combined unofficial operations: modify memory, then use the result.
template <Mode M, uint8_t (*Op)(uint8_t), void (*Then)(uint8_t)> void Combined() { Then(ReadModifyWrite<M, Op>()); }
inline void ThenORA(uint8_t r) { Update_NZ(A |= r); }
inline void ThenAND(uint8_t r) { Update_NZ(A &= r); }
inline void ThenEOR(uint8_t r) { Update_NZ(A ^= r); }
inline void ThenCMP(uint8_t r) { Compare(A, r); }

// The combined operations on an immediate operand, and LAS.
inline void ANC() {
    Update_NZ(A &= read8(immediate8()));
    PF[C] = PF[N];
}
inline void ALR() {
    A &= read8(immediate8());
    Update_NZ(A = DoLSR(A));
}
// AND, then ROR of A; C and V come from bits 6 and 5 of the result.
inline void ARR() {
    A = uint8_t((A & read8(immediate8())) >> 1 | PF[C] << 7);
    Update_NZ(A);
    PF[C] = A & 0x40;
    PF[V] = ((A >> 6) ^ (A >> 5)) & 1;
}
// X = (A AND X) - m, a compare's carry; V and the D flag play no part.
inline void AXS() {
    const uint8_t m = read8(immediate8());
    const uint8_t t = A & X;
    PF[C] = t >= m;
    Update_NZ(X = uint8_t(t - m));
}
template <Mode M> void LAS() { Update_NZ(A = X = SP = read8(M()) & SP); }

template <uint8_t (*Op)(uint8_t)> void Accumulator() {
    A = Op(A);
    Update_NZ(A);
    Tick();
}

// ---- implied, stack, flags -------------------------------------------------

inline void Transfer(uint8_t& to, uint8_t from) {
    to = from;
    Update_NZ(to);
    Tick();
}
inline void TXS() {
    SP = X;
    Tick();
}
inline void Step(uint8_t& reg, int delta) {
    reg = uint8_t(reg + delta);
    Update_NZ(reg);
    Tick();
}
inline void NOP() { Tick(); }
inline void SetFlag(Flags f) {
    PF[f] = true;
    Tick();
}
inline void ClearFlag(Flags f) {
    PF[f] = false;
    if (f == I) irqCycled = true;
    Tick();
}
inline void PHA() {
    Tick();
    Push(A);
}
inline void PHP() {
    Tick();
    Push(uint8_t(PF.get() | 0x30));
}
inline void PLA() {
    Tick();
    Tick();
    Update_NZ(A = Pop());
}
inline void PLP() {
    Tick();
    Tick();
    PF.set(Pop());
}

// ---- control ---------------------------------------------------------------

[[gnu::always_inline]] inline void Branch(Flags f, bool val) {
    int8_t offset = int8_t(read8(immediate8()));
    if (PF[f] != val) return;
    Tick();
    uint16_t target = uint16_t(PC + offset);
    if ((target & 0xFF00) != (PC & 0xFF00)) Tick();
    const uint16_t at = uint16_t(PC - 2);
    PC = target;
    if (offset < 0) BackwardJump(at);
}
inline void JMP() {
    const uint16_t at = uint16_t(PC - 1);
    PC = read16(immediate16());
    if (PC <= at) BackwardJump(at);
}
inline void JMP_INDR() {
    uint16_t p = read16(immediate16());
    PC = directRead16(p, uint16_t((p & 0xFF00) | ((p + 1) & 0xFF)));
}
inline void JSR() {
    uint16_t r = uint16_t(PC + 1);
    Push(uint8_t(r >> 8));
    Push(uint8_t(r));
    PC = read16(immediate16());
    Tick();
}
inline void RTS() {
    read8(PC++);
    uint8_t lo = Pop();
    uint8_t hi = Pop();
    PC = uint16_t((hi << 8 | lo) + 1);
    Tick();
    Tick();
}
inline void RTI() {
    dummyRead8(PC++);
    PLP();
    uint8_t lo = Pop();
    uint8_t hi = Pop();
    PC = uint16_t(hi << 8 | lo);
}
// BRK: the interrupt entry of kind BRK (Interupt's), inline, whatever the I
// flag says. One whose vector leads back to it may start a loop that passes
// as time (fast/loop_skipping.cpp).
inline void BREAK() {
    const uint16_t at = uint16_t(PC - 1);
    InterruptEntry(BRK);
    if (PC == at && idleSkipActive) SkipBrkLoop(at);
}

// Every opcode without an instruction of its own: skip what looks like the
// operand and spend the cycles, reading nothing.
inline void MultiNOP(uint8_t code) {
    bool oddHigh = (code >> 4) & 1;
    switch (code & 0x0F) {
        case 0x4:
            PC++;
            Tick();
            Tick();
            if (oddHigh) Tick();
            break;
        case 0xA: Tick(); break;
        case 0xC:
            PC = uint16_t(PC + 2);
            Tick();
            Tick();
            Tick();
            if (oddHigh && X != 0) Tick();
            break;
        default:
            PC++;
            Tick();
            break;
    }
}

}  // namespace

// On a 64-byte boundary: where its cases fall against the cache lines moves
// the speed of every program by a few per cent, and aligned it no longer
// moves with the size of the code placed before it.
[[gnu::aligned(64)]] void Decode(uint8_t op) {
    switch (op) {
        // loads
        case 0xA9: LDA<immediate8>(); break;
        case 0xA5: LDA<zeropage>(); break;
        case 0xB5: LDA<zeropageX>(); break;
        case 0xAD: LDA<absolute>(); break;
        case 0xBD: LDA<absoluteX>(); break;
        case 0xB9: LDA<absoluteY>(); break;
        case 0xA1: LDA<indirectX>(); break;
        case 0xB1: LDA<indirectY>(); break;
        case 0xA2: LDX<immediate8>(); break;
        case 0xA6: LDX<zeropage>(); break;
        case 0xB6: LDX<zeropageY>(); break;
        case 0xAE: LDX<absolute>(); break;
        case 0xBE: LDX<absoluteY>(); break;
        case 0xA0: LDY<immediate8>(); break;
        case 0xA4: LDY<zeropage>(); break;
        case 0xB4: LDY<zeropageX>(); break;
        case 0xAC: LDY<absolute>(); break;
        case 0xBC: LDY<absoluteX>(); break;
        case 0xA7: LAX<zeropage>(); break;
        case 0xB7: LAX<zeropageY>(); break;
        case 0xAF: LAX<absolute>(); break;
        case 0xBF: LAX<absoluteY>(); break;
        case 0xA3: LAX<indirectX>(); break;
        case 0xB3: LAX<indirectY>(); break;
        // stores
        case 0x85: STA(zeropage()); break;
        case 0x95: STA(zeropageX()); break;
        case 0x8D: STA(absolute()); break;
        case 0x9D: STA(ABSOLUTE_X); break;
        case 0x99: STA(ABSOLUTE_Y); break;
        case 0x81: STA(indirectX()); break;
        case 0x91: STA(INDIRECT_Y); break;
        case 0x86: STX(zeropage()); break;
        case 0x96: STX(zeropageY()); break;
        case 0x8E: STX(absolute()); break;
        case 0x84: STY(zeropage()); break;
        case 0x94: STY(zeropageX()); break;
        case 0x8C: STY(absolute()); break;
        case 0x87: SAX<zeropage>(); break;
        case 0x97: SAX<zeropageY>(); break;
        case 0x8F: SAX<absolute>(); break;
        case 0x83: SAX<indirectX>(); break;
        // arithmetic and logic
        case 0x69: ADC<immediate8>(); break;
        case 0x65: ADC<zeropage>(); break;
        case 0x75: ADC<zeropageX>(); break;
        case 0x6D: ADC<absolute>(); break;
        case 0x7D: ADC<absoluteX>(); break;
        case 0x79: ADC<absoluteY>(); break;
        case 0x61: ADC<indirectX>(); break;
        case 0x71: ADC<indirectY>(); break;
        case 0xE9: case 0xEB: SBC<immediate8>(); break;
        case 0xE5: SBC<zeropage>(); break;
        case 0xF5: SBC<zeropageX>(); break;
        case 0xED: SBC<absolute>(); break;
        case 0xFD: SBC<absoluteX>(); break;
        case 0xF9: SBC<absoluteY>(); break;
        case 0xE1: SBC<indirectX>(); break;
        case 0xF1: SBC<indirectY>(); break;
        case 0x29: AND<immediate8>(); break;
        case 0x25: AND<zeropage>(); break;
        case 0x35: AND<zeropageX>(); break;
        case 0x2D: AND<absolute>(); break;
        case 0x3D: AND<absoluteX>(); break;
        case 0x39: AND<absoluteY>(); break;
        case 0x21: AND<indirectX>(); break;
        case 0x31: AND<indirectY>(); break;
        case 0x09: ORA<immediate8>(); break;
        case 0x05: ORA<zeropage>(); break;
        case 0x15: ORA<zeropageX>(); break;
        case 0x0D: ORA<absolute>(); break;
        case 0x1D: ORA<absoluteX>(); break;
        case 0x19: ORA<absoluteY>(); break;
        case 0x01: ORA<indirectX>(); break;
        case 0x11: ORA<indirectY>(); break;
        case 0x49: EOR<immediate8>(); break;
        case 0x45: EOR<zeropage>(); break;
        case 0x55: EOR<zeropageX>(); break;
        case 0x4D: EOR<absolute>(); break;
        case 0x5D: EOR<absoluteX>(); break;
        case 0x59: EOR<absoluteY>(); break;
        case 0x41: EOR<indirectX>(); break;
        case 0x51: EOR<indirectY>(); break;
        case 0xC9: CMP<immediate8>(); break;
        case 0xC5: CMP<zeropage>(); break;
        case 0xD5: CMP<zeropageX>(); break;
        case 0xCD: CMP<absolute>(); break;
        case 0xDD: CMP<absoluteX>(); break;
        case 0xD9: CMP<absoluteY>(); break;
        case 0xC1: CMP<indirectX>(); break;
        case 0xD1: CMP<indirectY>(); break;
        case 0xE0: CPX<immediate8>(); break;
        case 0xE4: CPX<zeropage>(); break;
        case 0xEC: CPX<absolute>(); break;
        case 0xC0: CPY<immediate8>(); break;
        case 0xC4: CPY<zeropage>(); break;
        case 0xCC: CPY<absolute>(); break;
        case 0x24: BIT<zeropage>(); break;
        case 0x2C: BIT<absolute>(); break;
        // shifts and increments
        case 0x0A: Accumulator<DoASL>(); break;
        case 0x06: Modify<zeropage, DoASL>(); break;
        case 0x16: Modify<zeropageX, DoASL>(); break;
        case 0x0E: Modify<absolute, DoASL>(); break;
        case 0x1E: Modify<absoluteX_Exc, DoASL>(); break;
        case 0x4A: Accumulator<DoLSR>(); break;
        case 0x46: Modify<zeropage, DoLSR>(); break;
        case 0x56: Modify<zeropageX, DoLSR>(); break;
        case 0x4E: Modify<absolute, DoLSR>(); break;
        case 0x5E: Modify<absoluteX_Exc, DoLSR>(); break;
        case 0x2A: Accumulator<DoROL>(); break;
        case 0x26: Modify<zeropage, DoROL>(); break;
        case 0x36: Modify<zeropageX, DoROL>(); break;
        case 0x2E: Modify<absolute, DoROL>(); break;
        case 0x3E: Modify<absoluteX_Exc, DoROL>(); break;
        case 0x6A: Accumulator<DoROR>(); break;
        case 0x66: Modify<zeropage, DoROR>(); break;
        case 0x76: Modify<zeropageX, DoROR>(); break;
        case 0x6E: Modify<absolute, DoROR>(); break;
        case 0x7E: Modify<absoluteX_Exc, DoROR>(); break;
        case 0xE6: Modify<zeropage, DoINC>(); break;
        case 0xF6: Modify<zeropageX, DoINC>(); break;
        case 0xEE: Modify<absolute, DoINC>(); break;
        case 0xFE: Modify<absoluteX_Exc, DoINC>(); break;
        case 0xC6: Modify<zeropage, DoDEC>(); break;
        case 0xD6: Modify<zeropageX, DoDEC>(); break;
        case 0xCE: Modify<absolute, DoDEC>(); break;
        case 0xDE: Modify<absoluteX_Exc, DoDEC>(); break;
        // combined unofficial operations (penalised indexed modes)
        case 0x07: Combined<zeropage, DoASL, ThenORA>(); break;
        case 0x17: Combined<zeropageX, DoASL, ThenORA>(); break;
        case 0x0F: Combined<absolute, DoASL, ThenORA>(); break;
        case 0x1F: Combined<absoluteX, DoASL, ThenORA>(); break;
        case 0x1B: Combined<absoluteY, DoASL, ThenORA>(); break;
        case 0x03: Combined<indirectX, DoASL, ThenORA>(); break;
        case 0x13: Combined<indirectY, DoASL, ThenORA>(); break;
        case 0x27: Combined<zeropage, DoROL, ThenAND>(); break;
        case 0x37: Combined<zeropageX, DoROL, ThenAND>(); break;
        case 0x2F: Combined<absolute, DoROL, ThenAND>(); break;
        case 0x3F: Combined<absoluteX, DoROL, ThenAND>(); break;
        case 0x3B: Combined<absoluteY, DoROL, ThenAND>(); break;
        case 0x23: Combined<indirectX, DoROL, ThenAND>(); break;
        case 0x33: Combined<indirectY, DoROL, ThenAND>(); break;
        case 0x47: Combined<zeropage, DoLSR, ThenEOR>(); break;
        case 0x57: Combined<zeropageX, DoLSR, ThenEOR>(); break;
        case 0x4F: Combined<absolute, DoLSR, ThenEOR>(); break;
        case 0x5F: Combined<absoluteX, DoLSR, ThenEOR>(); break;
        case 0x5B: Combined<absoluteY, DoLSR, ThenEOR>(); break;
        case 0x43: Combined<indirectX, DoLSR, ThenEOR>(); break;
        case 0x53: Combined<indirectY, DoLSR, ThenEOR>(); break;
        case 0x67: Combined<zeropage, DoROR, DoADC>(); break;
        case 0x77: Combined<zeropageX, DoROR, DoADC>(); break;
        case 0x6F: Combined<absolute, DoROR, DoADC>(); break;
        case 0x7F: Combined<absoluteX, DoROR, DoADC>(); break;
        case 0x7B: Combined<absoluteY, DoROR, DoADC>(); break;
        case 0x63: Combined<indirectX, DoROR, DoADC>(); break;
        case 0x73: Combined<indirectY, DoROR, DoADC>(); break;
        case 0xC7: Combined<zeropage, DoDEC, ThenCMP>(); break;
        case 0xD7: Combined<zeropageX, DoDEC, ThenCMP>(); break;
        case 0xCF: Combined<absolute, DoDEC, ThenCMP>(); break;
        case 0xDF: Combined<absoluteX, DoDEC, ThenCMP>(); break;
        case 0xDB: Combined<absoluteY, DoDEC, ThenCMP>(); break;
        case 0xC3: Combined<indirectX, DoDEC, ThenCMP>(); break;
        case 0xD3: Combined<indirectY, DoDEC, ThenCMP>(); break;
        case 0xE7: Combined<zeropage, DoINC, DoSBC>(); break;
        case 0xF7: Combined<zeropageX, DoINC, DoSBC>(); break;
        case 0xEF: Combined<absolute, DoINC, DoSBC>(); break;
        case 0xFF: Combined<absoluteX, DoINC, DoSBC>(); break;
        case 0xFB: Combined<absoluteY, DoINC, DoSBC>(); break;
        case 0xE3: Combined<indirectX, DoINC, DoSBC>(); break;
        case 0xF3: Combined<indirectY, DoINC, DoSBC>(); break;
        case 0x0B: case 0x2B: ANC(); break;
        case 0x4B: ALR(); break;
        case 0x6B: ARR(); break;
        case 0xCB: AXS(); break;
        case 0xBB: LAS<absoluteY>(); break;
        // unstable stores: nothing stored ($8B XAA and $AB LXA fall to MultiNOP)
        case 0x93: UnstableStore<indirectY_Exc>(); break;
        case 0x9B: case 0x9C: case 0x9E: case 0x9F: UnstableStore<absolute>(); break;
        // registers
        case 0xE8: Step(X, +1); break;
        case 0xC8: Step(Y, +1); break;
        case 0xCA: Step(X, -1); break;
        case 0x88: Step(Y, -1); break;
        case 0xAA: Transfer(X, A); break;
        case 0xA8: Transfer(Y, A); break;
        case 0x8A: Transfer(A, X); break;
        case 0x98: Transfer(A, Y); break;
        case 0xBA: Transfer(X, SP); break;
        case 0x9A: TXS(); break;
        // stack
        case 0x48: PHA(); break;
        case 0x08: PHP(); break;
        case 0x68: PLA(); break;
        case 0x28: PLP(); break;
        // flags
        case 0x18: ClearFlag(C); break;
        case 0x38: SetFlag(C); break;
        case 0x58: ClearFlag(I); break;
        case 0x78: SetFlag(I); break;
        case 0xD8: ClearFlag(D); break;
        case 0xF8: SetFlag(D); break;
        case 0xB8: ClearFlag(V); break;
        // control
        case 0x10: Branch(N, false); break;
        case 0x30: Branch(N, true); break;
        case 0x50: Branch(V, false); break;
        case 0x70: Branch(V, true); break;
        case 0x90: Branch(C, false); break;
        case 0xB0: Branch(C, true); break;
        case 0xD0: Branch(Z, false); break;
        case 0xF0: Branch(Z, true); break;
        case 0x4C: JMP(); break;
        case 0x6C: JMP_INDR(); break;
        case 0x20: JSR(); break;
        case 0x60: RTS(); break;
        case 0x40: RTI(); break;
        case 0x00: BREAK(); break;
        case 0xEA: NOP(); break;
        default: MultiNOP(op); break;
    }
}

}  // namespace CPU
