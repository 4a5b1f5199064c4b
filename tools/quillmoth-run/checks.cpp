#include "checks.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "core/cpu/cpu.h"
#include "core/ppu/ppu.h"
#include "emulator/png.h"

namespace Runner {

namespace {

std::string HexByte(uint8_t v) {
    char text[4];
    std::snprintf(text, sizeof text, "%02x", v);
    return text;
}

bool ParseHex(const std::string& word, unsigned long max, unsigned long& out) {
    std::string hex = word;
    if (hex.size() > 2 && hex[0] == '0' && (hex[1] == 'x' || hex[1] == 'X')) hex.erase(0, 2);
    if (hex[0] == '$') hex.erase(0, 1);
    if (hex.empty() || hex.size() > 16 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        return false;
    out = std::stoul(hex, nullptr, 16);
    return out <= max;
}

// Memory a check may read without changing anything: CPU RAM and the
// cartridge's space (the registers between answer differently to a read).
bool Readable(unsigned long address) { return address < 0x2000 || address >= 0x6000; }

uint8_t ReadByte(uint16_t address) { return address < 0x2000 ? CPU::ram[address & 0x7FF] : CPU::ReadMemory(address); }

std::string ParseRam(std::istringstream& words, Check& c) {
    std::string where;
    if (!(words >> where)) return "'ram' needs an address and bytes";
    unsigned long first = 0, last = 0;
    const size_t dash = where.find('-');
    if (!ParseHex(where.substr(0, dash), 0xFFFF, first) ||
        (dash != std::string::npos && !ParseHex(where.substr(dash + 1), 0xFFFF, last)))
        return "the address '" + where + "' is not a hex address (0000-FFFF)";
    if (dash == std::string::npos) last = first;
    if (last < first) return "the range " + where + " ends before it starts";
    std::string word;
    while (words >> word) {
        if (word[0] == '#') break;
        unsigned long value = 0;
        if (!ParseHex(word, 0xFF, value)) return "the byte '" + word + "' is not a hex byte";
        c.values.push_back(uint8_t(value));
    }
    if (c.values.empty()) return "'ram' needs at least one byte";
    const size_t span = last - first + 1;
    if (dash != std::string::npos) {
        if (c.values.size() == 1) c.values.assign(span, c.values[0]);
        else if (c.values.size() != span)
            return "the range " + where + " holds " + std::to_string(span) + " bytes, " +
                   std::to_string(c.values.size()) + " given";
    }
    if (first + c.values.size() - 1 > 0xFFFF) return "the bytes run past $FFFF";
    for (unsigned long a = first; a < first + c.values.size(); a++)
        if (!Readable(a)) return "the address range reaches the registers at $2000-$5FFF, which a check cannot read";
    c.address = uint16_t(first);
    return {};
}

std::string ParseLine(const std::string& line, Check& c) {
    std::istringstream words(line);
    std::string frame, kind;
    words >> frame >> kind;
    if (frame.empty() || frame.find_first_not_of("0123456789") != std::string::npos || frame.size() > 9)
        return "the frame '" + frame + "' is not a decimal number (0 to 999999999)";
    c.frame = std::stoi(frame);
    if (kind == "ram") {
        c.kind = Check::RAM;
        return ParseRam(words, c);
    }
    if (kind == "hash") {
        c.kind = Check::HASH;
        std::string value, rest;
        unsigned long hash = 0;
        words >> value;
        if (value.empty() || value.size() > 16 || !ParseHex(value, ~0ul, hash))
            return "the hash '" + value + "' is not a hex number of up to 16 digits";
        if (words >> rest && rest[0] != '#') return "'hash' takes one value";
        c.hash = hash;
        return {};
    }
    if (kind == "text") {
        c.kind = Check::TEXT;
        std::string rest;
        std::getline(words, rest);
        const size_t start = rest.find_first_not_of(" \t");
        const size_t end = rest.find_last_not_of(" \t\r");
        if (start == std::string::npos) return "'text' needs the text to find";
        c.text = rest.substr(start, end - start + 1);
        return {};
    }
    return "expected 'FRAME ram ADDR BYTES', 'FRAME hash HEX' or 'FRAME text STRING'";
}

}  // namespace

bool ReadExpectations(const std::string& path, std::vector<Check>& checks, std::string& error) {
    std::ifstream in(path);
    if (!in) return error = "cannot read the expectations " + path, false;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        number++;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        Check c;
        if (const std::string why = ParseLine(line.substr(start), c); !why.empty())
            return error = path + " line " + std::to_string(number) + ": " + why, false;
        std::string said = line.substr(start);
        said.erase(said.find_last_not_of(" \t\r") + 1);
        c.name = path.substr(path.find_last_of('/') + 1) + ":" + std::to_string(number) + ": " + said;
        checks.push_back(c);
    }
    if (in.bad()) return error = "cannot read the expectations " + path, false;
    return true;
}

Check PictureCheck(int frame, const std::string& png) {
    Check c;
    c.kind = Check::PICTURE;
    c.frame = frame;
    c.text = png;
    c.name = "frame " + std::to_string(frame) + " looks like " + png;
    return c;
}

uint64_t PictureHash(const uint32_t* picture) {
    uint64_t h = 14695981039346656037ull;
    for (int i = 0; i < 256 * 240; i++) {
        for (int b = 0; b < 4; b++) {
            h ^= (picture[i] >> (8 * b)) & 0xFF;
            h *= 1099511628211ull;
        }
    }
    return h;
}

// Test programs that report on screen draw ASCII with tile number = character.
std::string ScreenText() {
    std::string text;
    for (int row = 0; row < 30; row++) {
        std::string line;
        for (int col = 0; col < 32; col++) {
            const uint8_t tile = PPU::ciRAM[PPU::GetNameTable(uint16_t(0x2000 + row * 32 + col))];
            line.push_back(tile >= 0x20 && tile < 0x7F ? char(tile) : ' ');
        }
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty()) text += line + "\n";
    }
    return text;
}

namespace {

// The golden picture against the frame's; where they differ, a picture of
// the difference beside the golden one: the frame dimmed to a quarter, the
// differing pixels in full red.
void ComparePicture(Check& c, const uint32_t* picture) {
    std::vector<uint32_t> golden;
    int width = 0, height = 0;
    std::string error;
    if (!Png::Read(c.text, golden, width, height, error)) {
        c.found = error;
        return;
    }
    if (width != 256 || height != 240) {
        c.found = "the golden picture is " + std::to_string(width) + " x " + std::to_string(height) + ", not 256 x 240";
        return;
    }
    std::vector<uint32_t> difference(256 * 240);
    int differing = 0;
    for (int i = 0; i < 256 * 240; i++) {
        const uint32_t p = picture[i] & 0xFFFFFF;
        if (p != golden[i]) {
            differing++;
            difference[i] = 0xFF0000;
        } else {
            difference[i] = (p >> 2) & 0x3F3F3F;
        }
    }
    c.passed = differing == 0;
    if (c.passed) return;
    const size_t dot = c.text.find_last_of('.');
    const std::string diffPath =
        (dot == std::string::npos || dot < c.text.find_last_of('/') + 1 ? c.text : c.text.substr(0, dot)) +
        ".diff.png";
    c.found = std::to_string(differing) + " pixels differ";
    c.found += Png::Write(diffPath, difference.data(), 256, 240) ? " (difference picture: " + diffPath + ")"
                                                                   : " (cannot write " + diffPath + ")";
}

void Evaluate(Check& c, const uint32_t* picture) {
    c.done = true;
    switch (c.kind) {
        case Check::RAM: {
            std::string seen;
            c.passed = true;
            for (size_t i = 0; i < c.values.size(); i++) {
                const uint8_t b = ReadByte(uint16_t(c.address + i));
                if (b != c.values[i]) c.passed = false;
                if (i) seen += ' ';
                seen += HexByte(b);
            }
            if (!c.passed) c.found = "found " + seen;
            break;
        }
        case Check::HASH: {
            const uint64_t h = PictureHash(picture);
            c.passed = h == c.hash;
            char text[40];
            std::snprintf(text, sizeof text, "found %016llx", static_cast<unsigned long long>(h));
            if (!c.passed) c.found = text;
            break;
        }
        case Check::TEXT: {
            const std::string screen = ScreenText();
            c.passed = screen.find(c.text) != std::string::npos;
            if (!c.passed) {
                std::string shown = screen;
                for (char& ch : shown)
                    if (ch == '\n') ch = '|';
                c.found = "the screen reads: ";
                c.found.append(shown.empty() ? std::string("(nothing)") : shown);
            }
            break;
        }
        case Check::PICTURE:
            ComparePicture(c, picture);
            break;
        case Check::VERDICT:
            break;  // set by the run itself
    }
}

}  // namespace

void CheckFrame(std::vector<Check>& checks, int frame, const uint32_t* picture) {
    for (Check& c : checks)
        if (!c.done && c.kind != Check::VERDICT && c.frame == frame) Evaluate(c, picture);
}

void FinishChecks(std::vector<Check>& checks, int framesRun) {
    for (Check& c : checks) {
        if (c.done) continue;
        c.done = true;
        c.passed = false;
        c.found = "the run ended after " + std::to_string(framesRun) + " frames";
    }
}

bool ReportChecks(const std::vector<Check>& checks) {
    bool all = true;
    for (const Check& c : checks) {
        if (c.passed) continue;
        all = false;
        if (c.kind == Check::VERDICT) continue;  // the run printed the program's own text
        std::printf("FAIL %s: %s\n", c.name.c_str(), c.found.c_str());
    }
    return all;
}

std::string XmlEscape(const std::string& text) {
    std::string out;
    for (unsigned char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default:
                // Control characters other than tab and line ends are not XML.
                if (ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r') out += '?';
                else out += char(ch);
        }
    }
    return out;
}

bool WriteJUnit(const std::string& path, const std::string& suite, const std::vector<Check>& checks, double seconds) {
    int failures = 0;
    for (const Check& c : checks) failures += !c.passed;
    std::ostringstream xml;
    xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml << "<testsuite name=\"" << XmlEscape(suite) << "\" tests=\"" << checks.size() << "\" failures=\"" << failures
        << "\" errors=\"0\" time=\"" << seconds << "\">\n";
    for (const Check& c : checks) {
        xml << "  <testcase classname=\"" << XmlEscape(suite) << "\" name=\"" << XmlEscape(c.name) << "\"";
        if (c.passed) {
            xml << "/>\n";
        } else {
            xml << ">\n    <failure message=\"" << XmlEscape(c.found) << "\"/>\n  </testcase>\n";
        }
    }
    xml << "</testsuite>\n";
    const std::string text = xml.str();
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

void PrintTap(const std::vector<Check>& checks) {
    std::printf("TAP version 13\n1..%zu\n", checks.size());
    for (size_t i = 0; i < checks.size(); i++) {
        const Check& c = checks[i];
        std::printf("%s %zu - %s\n", c.passed ? "ok" : "not ok", i + 1, c.name.c_str());
        if (c.passed) continue;
        std::string found = c.found;
        for (char& ch : found)
            if (ch == '"' || ch == '\\') ch = '\'';
            else if (ch == '\n') ch = ' ';
        std::printf("  ---\n  found: \"%s\"\n  ...\n", found.c_str());
    }
}

}  // namespace Runner
