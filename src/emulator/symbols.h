// A program's own names for its addresses: the debug file cc65's linker
// writes (ld65 --dbgfile: labels, the source line of every address, the
// segment of each), or as a fallback the plain label lists other tools
// write, one address and name a line ("al 008000 .reset", "$8000 reset",
// "reset = $8000", "$8000#reset#").
//
// Program ROM addresses are kept by where the bytes sit in the ROM file
// (the segment's file offset), so a banked program's labels follow the bank
// the board has mapped; RAM and the label lists' addresses by CPU address.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Debug {

class Symbols {
public:
    struct Line {
        int file = -1;  // index into the file names
        int line = 0;
        bool macro = false;  // a line inside a macro's definition
    };

    // Reads a debug file or a label list (told apart by the first line);
    // false with the reason on a file that cannot be read or is damaged,
    // leaving what was loaded before.
    bool LoadFile(const std::string& path, std::string& error);
    // `folder`: where the source file names are relative to.
    bool ParseDebugFile(const std::string& text, const std::string& folder, std::string& error);
    bool ParseLabelList(const std::string& text, std::string& error);
    void Clear();

    bool Empty() const { return names.empty() && lines.empty(); }
    size_t LabelCount() const { return byName.size(); }
    size_t LineCount() const { return lines.size(); }
    // `fileOffset`: where in the ROM file the byte at `address` comes from
    // (-1 outside program ROM); the board's mapping gives it.
    const std::string* LabelAt(uint16_t address, int64_t fileOffset) const;
    const Line* LineAt(uint16_t address, int64_t fileOffset) const;
    std::optional<uint16_t> Find(const std::string& name) const;
    // Whether the label is the one at the start of `address` and `fileOffset`
    // (for "label+3" names of the bytes after it).
    std::string NameWithOffset(uint16_t address, int64_t fileOffset, int most = 0) const;
    const std::string& FileName(int file) const;
    // The text of a source line, read from the file beside the debug file the
    // first time it is asked for; empty when the file cannot be read.
    const std::string& SourceText(const Line& line);
    const std::string& Origin() const { return origin; }

private:
    static uint32_t RomKey(int64_t fileOffset) { return 0x10000u + uint32_t(fileOffset); }
    const std::string* NameAtKey(uint32_t key) const;

    std::map<uint32_t, std::string> names;  // by CPU address, or 0x10000 + file offset
    std::unordered_map<std::string, uint16_t> byName;
    std::map<uint32_t, Line> lines;
    std::vector<std::string> files;
    std::string folder;
    std::string origin;
    std::unordered_map<int, std::vector<std::string>> sourceCache;
};

}  // namespace Debug
