// Small NSF and NSFe files built in memory, around one tune: init stores A
// and X at $10/$11 (and A at $6000), play counts its calls in $12-$13.
#pragma once

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace music_file {

inline constexpr uint16_t kInit = 0x8000, kPlay = 0x8009;

// The tune's code, for a load address of $8000.
inline std::vector<uint8_t> Tune() {
    return {
        0x85, 0x10,        // 8000 STA $10
        0x86, 0x11,        // 8002 STX $11
        0x8D, 0x00, 0x60,  // 8004 STA $6000
        0x60,              // 8007 RTS
        0xEA,              // 8008
        0xE6, 0x12,        // 8009 INC $12
        0xD0, 0x02,        // 800B BNE $800F
        0xE6, 0x13,        // 800D INC $13
        0x60,              // 800F RTS
    };
}

struct NsfFile {
    uint8_t version = 1, songs = 3, first = 1;
    uint16_t load = 0x8000, init = kInit, play = kPlay;
    uint16_t ntsc = 16639, pal = 19997;
    uint8_t region = 0, chips = 0;
    uint8_t banks[8] = {};
    std::string title = "Tune", artist = "Someone", copyright = "2024 Someone";
    std::vector<uint8_t> data = Tune();

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> f(0x80, 0);
        std::memcpy(f.data(), "NESM\x1A", 5);
        f[5] = version, f[6] = songs, f[7] = first;
        auto word = [&](size_t at, uint16_t v) { f[at] = uint8_t(v), f[at + 1] = uint8_t(v >> 8); };
        word(8, load), word(10, init), word(12, play), word(0x6E, ntsc), word(0x78, pal);
        std::memcpy(&f[0x0E], title.data(), std::min<size_t>(title.size(), 31));
        std::memcpy(&f[0x2E], artist.data(), std::min<size_t>(artist.size(), 31));
        std::memcpy(&f[0x4E], copyright.data(), std::min<size_t>(copyright.size(), 31));
        std::memcpy(&f[0x70], banks, 8);
        f[0x7A] = region, f[0x7B] = chips;
        f.resize(0x80 + data.size());
        std::copy(data.begin(), data.end(), f.begin() + 0x80);
        return f;
    }
};

// An NSFe file: "NSFE" and the chunks given, in order.
struct NsfeFile {
    std::vector<uint8_t> bytes = Signature();
    static std::vector<uint8_t> Signature() {
        std::vector<uint8_t> s;
        for (char c : std::string("NSFE")) s.push_back(uint8_t(c));
        return s;
    }
    NsfeFile& Chunk(const char* name, const std::vector<uint8_t>& data) {
        const uint32_t n = uint32_t(data.size());
        for (int b = 0; b < 4; b++) bytes.push_back(uint8_t(n >> (8 * b)));
        bytes.insert(bytes.end(), name, name + 4);
        bytes.insert(bytes.end(), data.begin(), data.end());
        return *this;
    }
    // INFO for the tune at $8000: NTSC, no chips, `songs` tracks, the first given.
    NsfeFile& Info(uint8_t songs, uint8_t first = 0) {
        return Chunk("INFO", {0x00, 0x80, uint8_t(kInit), uint8_t(kInit >> 8), uint8_t(kPlay), uint8_t(kPlay >> 8), 0, 0,
                              songs, first});
    }
    NsfeFile& Data() { return Chunk("DATA", Tune()); }
    NsfeFile& End() { return Chunk("NEND", {}); }
};

inline std::vector<uint8_t> Strings(std::initializer_list<const char*> list) {
    std::vector<uint8_t> out;
    for (const char* s : list) out.insert(out.end(), s, s + std::strlen(s) + 1);
    return out;
}

inline std::vector<uint8_t> Longs(std::initializer_list<int32_t> list) {
    std::vector<uint8_t> out;
    for (int32_t v : list)
        for (int b = 0; b < 4; b++) out.push_back(uint8_t(uint32_t(v) >> (8 * b)));
    return out;
}

}  // namespace music_file
