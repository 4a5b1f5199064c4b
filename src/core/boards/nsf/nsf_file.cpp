#include "core/boards/nsf/nsf_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace Nsf {

namespace {

constexpr size_t kHeaderSize = 0x80;
// A bank number is a byte: no file can reach past 256 banks of 4 KB (plus
// the padding before the load address), so nothing beyond is kept.
constexpr size_t kMostData = 256 * 4096;

uint16_t Word(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Long(const uint8_t* p) { return uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24); }

std::string Hex(uint16_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "$%04X", value);
    return text;
}

// A string of at most `size` bytes, ending at its first NUL.
std::string Text(const uint8_t* p, size_t size) {
    const uint8_t* end = std::find(p, p + size, uint8_t(0));
    return std::string(reinterpret_cast<const char*>(p), size_t(end - p));
}

// The NUL-separated strings of a chunk; the last may run to the chunk's end.
std::vector<std::string> Strings(const uint8_t* p, size_t size) {
    std::vector<std::string> out;
    for (size_t at = 0; at < size;) {
        out.push_back(Text(p + at, size - at));
        at += out.back().size() + 1;
    }
    return out;
}

// What both forms check once they are read: addresses the console can run.
bool CheckAddresses(const Music& m, std::string& reason) {
    if (m.tracks.empty()) return reason = "the file has no tracks", false;
    if (m.data.empty()) return reason = "the file has no program data", false;
    if (m.chips & CHIP_FDS) return reason = "music for the Famicom Disk System is not supported", false;
    if (m.loadAddress < 0x8000)
        return reason = "the load address " + Hex(m.loadAddress) + " is below $8000", false;
    if (m.initAddress < 0x8000)
        return reason = "the init address " + Hex(m.initAddress) + " is below $8000", false;
    if (m.callsPlay && m.playAddress < 0x8000)
        return reason = "the play address " + Hex(m.playAddress) + " is below $8000", false;
    return true;
}

void Finish(Music& m, int trackCount) {
    m.tracks.resize(size_t(trackCount));
    if (m.firstTrack >= trackCount) m.firstTrack = 0;
    if (m.playOrder.empty())
        for (int t = 0; t < trackCount; t++) m.playOrder.push_back(t);
    if (m.ntscSpeed == 0) m.ntscSpeed = kDefaultNtscSpeed;
    if (m.palSpeed == 0) m.palSpeed = kDefaultPalSpeed;
    if (m.data.size() > kMostData) m.data.resize(kMostData);
}

// The chunks of an NSFe file from `at` on, or the metadata after an NSF2
// file's program. `whole` is false for the latter (it has no INFO or DATA).
bool ReadChunks(const std::vector<uint8_t>& file, size_t at, Music& m, bool whole, int& trackCount,
                std::string& reason) {
    bool info = false, data = false;
    std::vector<int32_t> times, fades;
    std::vector<std::string> labels;
    while (true) {
        if (file.size() - at < 8) return reason = "the file ends without its NEND chunk", false;
        const uint32_t size = Long(&file[at]);
        char name[5] = {};
        std::memcpy(name, &file[at + 4], 4);
        at += 8;
        if (size > file.size() - at)
            return reason = "the " + std::string(name) + " chunk runs past the end of the file", false;
        const uint8_t* p = file.data() + at;
        const std::string id = name;
        if (id == "NEND") break;
        if (id == "INFO" && whole) {
            if (size < 9) return reason = "the INFO chunk is too short (" + std::to_string(size) + " bytes)", false;
            m.loadAddress = Word(p);
            m.initAddress = Word(p + 2);
            m.playAddress = Word(p + 4);
            m.pal = p[6] & 1;
            m.dual = p[6] & 2;
            m.chips = p[7];
            trackCount = p[8];
            m.firstTrack = size >= 10 ? p[9] : 0;
            info = true;
        } else if (id == "DATA" && whole) {
            if (!info) return reason = "the DATA chunk comes before the INFO chunk", false;
            m.data.assign(p, p + std::min<size_t>(size, kMostData + 4096));
            data = true;
        } else if (id == "BANK" && whole) {
            m.bankswitched = true;
            std::memcpy(m.banks, p, std::min<size_t>(size, 8));
        } else if (id == "RATE" && whole) {
            if (size >= 2) m.ntscSpeed = Word(p);
            if (size >= 4) m.palSpeed = Word(p + 2);
        } else if (id == "auth") {
            const std::vector<std::string> s = Strings(p, size);
            if (s.size() > 0) m.title = s[0];
            if (s.size() > 1) m.artist = s[1];
            if (s.size() > 2) m.copyright = s[2];
            if (s.size() > 3) m.ripper = s[3];
        } else if (id == "tlbl") {
            labels = Strings(p, size);
        } else if (id == "time" || id == "fade") {
            std::vector<int32_t>& list = id == "time" ? times : fades;
            for (size_t i = 0; i + 4 <= size; i += 4) list.push_back(int32_t(Long(p + i)));
        } else if (id == "plst") {
            m.playOrder.assign(p, p + size);
        } else if (name[0] >= 'A' && name[0] <= 'Z' && id != "INFO" && id != "DATA" && id != "BANK" &&
                   id != "RATE" && id != "VRC7" && id != "NSF2" && id != "regn") {
            // The chunks a player must understand to play the file.
            return reason = "the file needs the chunk '" + id + "', which this player does not know", false;
        }
        at += size;
    }
    if (whole && !info) return reason = "the file has no INFO chunk", false;
    if (whole && !data) return reason = "the file has no DATA chunk", false;
    for (size_t t = 0; t < size_t(trackCount); t++) {
        Track track;
        if (t < labels.size()) track.label = labels[t];
        if (t < times.size()) track.lengthMs = times[t];
        if (t < fades.size()) track.fadeMs = fades[t];
        m.tracks.push_back(track);
    }
    // A playlist entry that names no track is dropped.
    std::erase_if(m.playOrder, [&](int t) { return t >= trackCount; });
    return true;
}

bool ParseNsf(const std::vector<uint8_t>& file, Music& m, std::string& reason) {
    if (file.size() < kHeaderSize)
        return reason = "the NSF header is cut short (" + std::to_string(file.size()) + " of 128 bytes)", false;
    const uint8_t* h = file.data();
    m.version = h[5];
    const int trackCount = h[6];
    m.firstTrack = h[7] > 0 ? h[7] - 1 : 0;
    m.loadAddress = Word(h + 8);
    m.initAddress = Word(h + 10);
    m.playAddress = Word(h + 12);
    m.title = Text(h + 0x0E, 32);
    m.artist = Text(h + 0x2E, 32);
    m.copyright = Text(h + 0x4E, 32);
    m.ntscSpeed = Word(h + 0x6E);
    std::memcpy(m.banks, h + 0x70, 8);
    m.bankswitched = std::any_of(m.banks, m.banks + 8, [](uint8_t b) { return b != 0; });
    m.palSpeed = Word(h + 0x78);
    m.pal = h[0x7A] & 1;
    m.dual = h[0x7A] & 2;
    m.chips = h[0x7B];
    size_t programEnd = file.size();
    if (m.version >= 2) {
        const uint8_t flags = h[0x7C];
        if (flags & 0x20) return reason = "the file's init routine never returns, which this player does not support", false;
        m.callsPlay = !(flags & 0x40);
        const uint32_t length = uint32_t(h[0x7D] | h[0x7E] << 8 | h[0x7F] << 16);
        if (length > file.size() - kHeaderSize)
            return reason = "the header's program length (" + std::to_string(length) + " bytes) runs past the end of the file",
                   false;
        if (length) {
            programEnd = kHeaderSize + length;
            // The metadata after the program: required (flag bit 7) or a bonus.
            Music meta;
            int count = trackCount;
            std::string why;
            if (ReadChunks(file, programEnd, meta, false, count, why)) {
                if (!meta.title.empty()) m.title = meta.title;
                if (!meta.artist.empty()) m.artist = meta.artist;
                if (!meta.copyright.empty()) m.copyright = meta.copyright;
                m.ripper = meta.ripper;
                m.tracks = meta.tracks;
                m.playOrder = meta.playOrder;
            } else if (flags & 0x80) {
                return reason = "its metadata cannot be read: " + why, false;
            }
        }
    }
    m.data.assign(file.begin() + kHeaderSize, file.begin() + std::min(programEnd, kHeaderSize + kMostData + 4096));
    if (!m.tracks.empty() && m.tracks.size() != size_t(trackCount)) m.tracks.clear();
    Finish(m, trackCount);
    return CheckAddresses(m, reason);
}

bool ParseNsfe(const std::vector<uint8_t>& file, Music& m, std::string& reason) {
    m.extended = true;
    int trackCount = 0;
    if (!ReadChunks(file, 4, m, true, trackCount, reason)) return false;
    Finish(m, trackCount);
    return CheckAddresses(m, reason);
}

}  // namespace

bool IsMusicFile(const std::vector<uint8_t>& file) {
    return (file.size() >= 5 && std::memcmp(file.data(), "NESM\x1A", 5) == 0) ||
           (file.size() >= 4 && std::memcmp(file.data(), "NSFE", 4) == 0);
}

bool Parse(const std::vector<uint8_t>& file, Music& music, std::string& reason) {
    Music m;
    bool ok;
    if (file.size() >= 4 && std::memcmp(file.data(), "NSFE", 4) == 0) ok = ParseNsfe(file, m, reason);
    else if (file.size() >= 5 && std::memcmp(file.data(), "NESM\x1A", 5) == 0) ok = ParseNsf(file, m, reason);
    else return reason = "not a music file (no \"NESM\" $1A or \"NSFE\" signature)", false;
    if (ok) music = std::move(m);
    return ok;
}

}  // namespace Nsf
