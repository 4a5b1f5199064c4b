#include "core/machine/cheats.h"

#include <cctype>
#include <cstring>

namespace Cheats {

bool romCodesOn = false;

namespace {

std::vector<Code> all;
std::vector<Code> rom;
std::vector<Code> ram;

// The Game Genie's sixteen letters, by the four-bit values they stand for.
constexpr char kLetters[] = "APZLGITYEOXUKSVN";

int Letter(char c) {
    const char* at = std::strchr(kLetters, std::toupper(static_cast<unsigned char>(c)));
    return c != '\0' && at ? int(at - kLetters) : -1;
}

bool Hex(const std::string& text, size_t least, size_t most, unsigned& out) {
    if (text.size() < least || text.size() > most) return false;
    out = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        out = out * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return true;
}

// The letters' bits are scrambled across the address, value and compare byte.
Code DecodeGenie(const int n[8], bool eight) {
    Code code;
    code.address = uint16_t(0x8000 | ((n[3] & 7) << 12) | ((n[5] & 7) << 8) | ((n[4] & 8) << 8) |
                            ((n[2] & 7) << 4) | ((n[1] & 8) << 4) | (n[4] & 7) | (n[3] & 8));
    code.value = uint8_t(((n[1] & 7) << 4) | ((n[0] & 8) << 4) | (n[0] & 7) | ((eight ? n[7] : n[5]) & 8));
    if (eight) code.compare = int16_t(((n[7] & 7) << 4) | ((n[6] & 8) << 4) | (n[6] & 7) | (n[5] & 8));
    return code;
}

}  // namespace

std::optional<Code> Parse(const std::string& text, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<Code> {
        if (error) *error = why;
        return std::nullopt;
    };
    if (text.find(':') == std::string::npos) {
        if (text.size() != 6 && text.size() != 8)
            return fail("'" + text + "' is not a cheat code: six or eight Game Genie letters, or AAAA:VV[:CC]");
        int n[8] = {};
        for (size_t i = 0; i < text.size(); ++i) {
            n[i] = Letter(text[i]);
            if (n[i] < 0) return fail("'" + text + "': '" + text[i] + "' is not a Game Genie letter (APZLGITYEOXUKSVN)");
        }
        return DecodeGenie(n, text.size() == 8);
    }
    std::vector<std::string> parts;
    size_t from = 0;
    for (size_t at; (at = text.find(':', from)) != std::string::npos; from = at + 1) parts.push_back(text.substr(from, at - from));
    parts.push_back(text.substr(from));
    unsigned address = 0, value = 0, compare = 0;
    if (parts.size() > 3 || !Hex(parts[0], 1, 4, address) || !Hex(parts[1], 1, 2, value) ||
        (parts.size() == 3 && !Hex(parts[2], 1, 2, compare)))
        return fail("'" + text + "' is not a cheat code: AAAA:VV or AAAA:VV:CC in hex");
    if (address >= 0x2000 && address < 0x8000)
        return fail("'" + text + "': a raw code's address is work RAM ($0000-$1FFF) or program ROM ($8000-$FFFF)");
    Code code;
    code.address = uint16_t(address);
    code.value = uint8_t(value);
    if (parts.size() == 3) code.compare = int16_t(compare);
    return code;
}

void SetCodes(const std::vector<Code>& codes) {
    all = codes;
    rom.clear();
    ram.clear();
    for (const Code& c : codes) (c.address >= 0x8000 ? rom : ram).push_back(c);
    romCodesOn = !rom.empty();
}

const std::vector<Code>& Codes() { return all; }

uint8_t PatchRead(uint16_t address, uint8_t value) {
    for (const Code& c : rom)
        if (c.address == address && (c.compare < 0 || c.compare == value)) return c.value;
    return value;
}

void ApplyRam(uint8_t* cells) {
    for (const Code& c : ram) {
        uint8_t& cell = cells[c.address & 0x7FF];
        if (c.compare < 0 || c.compare == cell) cell = c.value;
    }
}

}  // namespace Cheats
