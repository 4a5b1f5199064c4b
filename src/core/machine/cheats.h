// Cheat codes as the Game Genie applies them: it sits between the console and
// the cartridge and answers a CPU read of one program ROM address with its own
// byte, for an eight-letter code only when the cartridge's byte there is the
// code's compare byte. Raw codes name an address, a value and optionally a
// compare byte in hex; on program ROM ($8000-$FFFF) they act as Game Genie
// codes, on work RAM ($0000-$1FFF) the value is stored after every frame (with
// a compare byte, only while the cell holds it).
//
// Nothing here costs a cycle while no ROM code is on: the frame loops then
// keep their inline program ROM reads, and only with codes on do those reads
// take CPU::ReadMemorySlow, which patches them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Cheats {

struct Code {
    uint16_t address = 0;
    uint8_t value = 0;
    int16_t compare = -1;  // -1: none
};

// A code's text: six or eight Game Genie letters (APZLGITYEOXUKSVN, either
// case), or raw "AAAA:VV" / "AAAA:VV:CC" in hex. Empty with `error` set when
// it is neither.
std::optional<Code> Parse(const std::string& text, std::string* error = nullptr);

// The codes in effect (replacing those before).
void SetCodes(const std::vector<Code>& codes);
const std::vector<Code>& Codes();

// Whether a code patches program ROM reads: while set, the frame loops must
// not read program ROM inline.
extern bool romCodesOn;

// A program ROM read as the cheats answer it.
uint8_t PatchRead(uint16_t address, uint8_t value);
// The RAM codes' stores, after each frame.
void ApplyRam(uint8_t* ram);

}  // namespace Cheats
