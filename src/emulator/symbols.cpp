#include "emulator/symbols.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "emulator/file_io.h"

namespace Debug {

namespace {

constexpr size_t kMostFileBytes = 64u << 20;
constexpr size_t kMostSourceBytes = 16u << 20;
constexpr long long kMostIds = 1 << 24;

// One record of a debug file: its type and its key=value fields, with the
// quotes taken off string values.
struct Record {
    std::string type;
    std::vector<std::pair<std::string, std::string>> fields;

    const std::string* Get(const char* key) const {
        for (const auto& [k, v] : fields)
            if (k == key) return &v;
        return nullptr;
    }
};

bool SplitRecord(const std::string& text, Record& r) {
    const size_t tab = text.find_first_of("\t ");
    if (tab == std::string::npos) {
        r.type = text;
        return true;
    }
    r.type = text.substr(0, tab);
    size_t i = tab + 1;
    while (i < text.size()) {
        const size_t eq = text.find('=', i);
        if (eq == std::string::npos) return false;
        std::string key = text.substr(i, eq - i);
        std::string value;
        i = eq + 1;
        if (i < text.size() && text[i] == '"') {
            const size_t close = text.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = text.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t comma = text.find(',', i);
            value = text.substr(i, comma == std::string::npos ? std::string::npos : comma - i);
            i = comma == std::string::npos ? text.size() : comma;
        }
        if (i < text.size()) {
            if (text[i] != ',') return false;
            i++;
        }
        r.fields.emplace_back(std::move(key), std::move(value));
    }
    return true;
}

// A number as the debug file writes them: decimal, or 0x hexadecimal.
bool Number(const std::string& text, long long min, long long max, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 0);
    if (errno || *end || v < min || v > max) return false;
    out = v;
    return true;
}

bool NumberList(const std::string& text, long long max, std::vector<long long>& out) {
    std::stringstream list(text);
    std::string item;
    while (std::getline(list, item, '+')) {
        long long v;
        if (!Number(item, 0, max, v)) return false;
        out.push_back(v);
    }
    return true;
}

struct Segment {
    long long start = -1, size = 0, fileOffset = -1;
};
struct Span {
    long long seg = -1, start = 0, size = 0;
};

std::string At(int lineNumber, const std::string& what) {
    return "line " + std::to_string(lineNumber) + ": " + what;
}

bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '@' ||
           c == '.' || c == ':';
}

bool Hex(std::string text, long long& out) {
    if (!text.empty() && text[0] == '$') text.erase(0, 1);
    else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.erase(0, 2);
    if (text.empty() || text.size() > 6) return false;
    for (char c : text)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtoll(text.c_str(), nullptr, 16);
    return out <= 0xFFFF;
}

bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    for (char c : name)
        if (!IsNameChar(c)) return false;
    return true;
}

}  // namespace

void Symbols::Clear() { *this = Symbols(); }

bool Symbols::LoadFile(const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    switch (Files::ReadFileCapped(path, kMostFileBytes, bytes)) {
        case Files::ReadResult::OK: break;
        case Files::ReadResult::TOO_LARGE: return error = path + ": too large for a symbol file", false;
        default: return error = path + ": cannot be read", false;
    }
    const std::string text(bytes.begin(), bytes.end());
    const size_t slash = path.find_last_of('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    Symbols loaded;
    std::string reason;
    const bool ok = text.rfind("version\t", 0) == 0 ? loaded.ParseDebugFile(text, dir, reason)
                                                     : loaded.ParseLabelList(text, reason);
    if (!ok) return error = path + ": " + reason, false;
    loaded.origin = path;
    *this = std::move(loaded);
    return true;
}

bool Symbols::ParseDebugFile(const std::string& text, const std::string& dir, std::string& error) {
    std::vector<Segment> segs;
    std::vector<Span> spans;
    std::vector<std::string> fileNames;
    struct PendingLine {
        long long file, line, type;
        std::vector<long long> spans;
        int at;
    };
    struct PendingSym {
        std::string name;
        long long value, seg;
        int at;
    };
    std::vector<PendingLine> pendingLines;
    std::vector<PendingSym> pendingSyms;
    auto grow = [](auto& v, long long id) {
        if (size_t(id) >= v.size()) v.resize(size_t(id) + 1);
    };

    std::stringstream in(text);
    std::string raw;
    int lineNumber = 0;
    bool versionSeen = false;
    while (std::getline(in, raw)) {
        lineNumber++;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.empty()) continue;
        Record r;
        if (!SplitRecord(raw, r)) return error = At(lineNumber, "not a record of key=value fields"), false;
        if (!versionSeen) {
            long long major;
            const std::string* m = r.Get("major");
            if (r.type != "version" || !m || !Number(*m, 0, 1000, major))
                return error = "not an ld65 debug file (no version line)", false;
            if (major != 2) return error = "debug file version " + *m + " is not one this program reads (2)", false;
            versionSeen = true;
            continue;
        }
        auto id = [&](long long& out) {
            const std::string* v = r.Get("id");
            return v && Number(*v, 0, kMostIds, out);
        };
        auto field = [&](const char* key, long long min, long long max, long long& out, bool needed) {
            const std::string* v = r.Get(key);
            if (!v) return !needed;
            return Number(*v, min, max, out);
        };
        long long n = 0;
        if (r.type == "file") {
            const std::string* name = r.Get("name");
            if (!id(n) || !name) return error = At(lineNumber, "a file record needs an id and a name"), false;
            grow(fileNames, n);
            fileNames[size_t(n)] = *name;
        } else if (r.type == "seg") {
            Segment s;
            if (!id(n) || !field("start", 0, 0xFFFFFF, s.start, true) || !field("size", 0, 0x1000000, s.size, true) ||
                !field("ooffs", 0, 1LL << 32, s.fileOffset, false))
                return error = At(lineNumber, "a segment needs an id, a start and a size within range"), false;
            grow(segs, n);
            segs[size_t(n)] = s;
        } else if (r.type == "span") {
            Span s;
            if (!id(n) || !field("seg", 0, kMostIds, s.seg, true) || !field("start", 0, 0x1000000, s.start, true) ||
                !field("size", 0, 0x1000000, s.size, true))
                return error = At(lineNumber, "a span needs an id, a segment, a start and a size"), false;
            grow(spans, n);
            spans[size_t(n)] = s;
        } else if (r.type == "line") {
            PendingLine p{0, 0, 0, {}, lineNumber};
            if (!id(n) || !field("file", 0, kMostIds, p.file, true) || !field("line", 0, 1 << 30, p.line, true) ||
                !field("type", 0, 10, p.type, false))
                return error = At(lineNumber, "a line record needs an id, a file and a line number"), false;
            if (const std::string* s = r.Get("span"); s && !NumberList(*s, kMostIds, p.spans))
                return error = At(lineNumber, "a line's spans are not a list of numbers"), false;
            pendingLines.push_back(std::move(p));
        } else if (r.type == "sym") {
            const std::string* name = r.Get("name");
            const std::string* type = r.Get("type");
            if (!id(n) || !name || !type) return error = At(lineNumber, "a symbol needs an id, a name and a type"), false;
            // The assembler's own names for a macro's local labels say nothing.
            if (name->rfind("LOCAL-MACRO", 0) == 0) continue;
            if (*type == "equ") {
                // Of the constants only the names of the hardware registers
                // ($2000-$401F) are taken, for the operands that use them.
                long long value;
                const std::string* v = r.Get("val");
                if (v && Number(*v, 0, 0xFFFF, value) && value >= 0x2000 && value < 0x4020)
                    names.emplace(uint32_t(value), *name);
                continue;
            }
            if (*type != "lab") continue;  // imports name no address of their own
            PendingSym p{*name, 0, -1, lineNumber};
            if (!field("val", 0, 0xFFFF, p.value, true) || !field("seg", 0, kMostIds, p.seg, false))
                return error = At(lineNumber, "label " + *name + " has no address from $0000 to $FFFF"), false;
            pendingSyms.push_back(std::move(p));
        }
        // info, mod, scope, type, lib and csym records are not needed here.
    }
    if (!versionSeen) return error = "not an ld65 debug file (no version line)", false;

    // The records refer to each other by id, in any order: checked now.
    auto romOffset = [&](const Segment& s, long long address) -> long long {
        return s.fileOffset < 0 ? -1 : s.fileOffset + (address - s.start);
    };
    for (const PendingSym& p : pendingSyms) {
        uint32_t key = uint32_t(p.value);
        if (p.seg >= 0) {
            if (size_t(p.seg) >= segs.size() || segs[size_t(p.seg)].start < 0)
                return error = At(p.at, "label " + p.name + " is in segment " + std::to_string(p.seg) +
                                            ", which is not defined"), false;
            const Segment& s = segs[size_t(p.seg)];
            // A label in a segment the ROM file holds is kept by its place in
            // the file (the bank); one just past its end stays a CPU address.
            if (s.fileOffset >= 0 && p.value >= s.start && p.value < s.start + s.size && p.value >= 0x8000)
                key = RomKey(romOffset(s, p.value));
        }
        const bool local = !p.name.empty() && p.name[0] == '@';
        auto it = names.find(key);
        // Of two labels at one address the scope's own name is the better one.
        if (it == names.end() || (it->second[0] == '@' && !local)) names[key] = p.name;
        byName.emplace(p.name, uint16_t(p.value));
    }
    for (const PendingLine& p : pendingLines) {
        if (size_t(p.file) >= fileNames.size() || fileNames[size_t(p.file)].empty())
            return error = At(p.at, "line refers to file " + std::to_string(p.file) + ", which is not defined"), false;
        for (long long spanId : p.spans) {
            if (size_t(spanId) >= spans.size() || spans[size_t(spanId)].seg < 0)
                return error = At(p.at, "line refers to span " + std::to_string(spanId) + ", which is not defined"),
                       false;
            const Span& sp = spans[size_t(spanId)];
            if (size_t(sp.seg) >= segs.size() || segs[size_t(sp.seg)].start < 0)
                return error = At(p.at, "span " + std::to_string(spanId) + " is in an undefined segment"), false;
            const Segment& s = segs[size_t(sp.seg)];
            if (sp.start + sp.size > s.size)
                return error = At(p.at, "span " + std::to_string(spanId) + " runs past its segment's end"), false;
            if (sp.size == 0) continue;
            const long long address = s.start + sp.start;
            if (address > 0xFFFF) continue;
            const uint32_t key = s.fileOffset >= 0 && address >= 0x8000 ? RomKey(romOffset(s, address))
                                                                          : uint32_t(address);
            // A macro's own lines (type 2) give way to the line that used it.
            auto it = lines.find(key);
            if (it == lines.end() || (it->second.macro && p.type != 2))
                lines[key] = Line{int(p.file), int(p.line), p.type == 2};
        }
    }
    files = std::move(fileNames);
    folder = dir;
    return true;
}

bool Symbols::ParseLabelList(const std::string& text, std::string& error) {
    std::stringstream in(text);
    std::string raw;
    int lineNumber = 0;
    std::map<uint32_t, std::string> found;
    std::unordered_map<std::string, uint16_t> foundNames;
    while (std::getline(in, raw)) {
        lineNumber++;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        const size_t first = raw.find_first_not_of(" \t");
        if (first == std::string::npos || raw[first] == ';' || raw[first] == '#') continue;
        // "$8000#name#comment" (one tool's form) becomes "$8000 name".
        std::string line = raw.substr(first);
        if (line[0] == '$' && line.find('#') != std::string::npos) {
            const size_t a = line.find('#'), b = line.find('#', a + 1);
            line = line.substr(0, a) + " " + line.substr(a + 1, b == std::string::npos ? b : b - a - 1);
        }
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word && w.size() < 4;) w.push_back(word);
        long long address = -1;
        std::string name;
        if (w.size() >= 3 && w[0] == "al" && Hex(w[1], address)) {
            name = w[2][0] == '.' ? w[2].substr(1) : w[2];  // "al 008000 .reset"
        } else if (w.size() >= 3 && (w[1] == "=" || w[1] == ":=") && Hex(w[2], address)) {
            name = w[0];  // "reset = $8000"
        } else if (w.size() >= 2 && Hex(w[0], address)) {
            name = w[1];  // "$8000 reset", "8000 reset"
        }
        if (address < 0 || !ValidName(name))
            return error = At(lineNumber, "expected an address and a label, as in \"$8000 reset\""), false;
        found.emplace(uint32_t(address), name);
        foundNames.emplace(name, uint16_t(address));
    }
    if (found.empty()) return error = "no labels in the file", false;
    names = std::move(found);
    byName = std::move(foundNames);
    return true;
}

const std::string* Symbols::NameAtKey(uint32_t key) const {
    auto it = names.find(key);
    return it == names.end() ? nullptr : &it->second;
}

const std::string* Symbols::LabelAt(uint16_t address, int64_t fileOffset) const {
    if (fileOffset >= 0)
        if (const std::string* n = NameAtKey(RomKey(fileOffset))) return n;
    return NameAtKey(address);
}

const Symbols::Line* Symbols::LineAt(uint16_t address, int64_t fileOffset) const {
    if (fileOffset >= 0) {
        auto it = lines.find(RomKey(fileOffset));
        if (it != lines.end()) return &it->second;
    }
    auto it = lines.find(address);
    return it == lines.end() ? nullptr : &it->second;
}

std::string Symbols::NameWithOffset(uint16_t address, int64_t fileOffset, int most) const {
    for (int back = 0; back <= most && back <= address; back++) {
        const int64_t offset = fileOffset >= 0 ? fileOffset - back : -1;
        if (const std::string* n = LabelAt(uint16_t(address - back), offset))
            return back ? *n + "+" + std::to_string(back) : *n;
    }
    return {};
}

std::optional<uint16_t> Symbols::Find(const std::string& name) const {
    auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

const std::string& Symbols::FileName(int file) const {
    static const std::string none;
    return file >= 0 && size_t(file) < files.size() ? files[size_t(file)] : none;
}

const std::string& Symbols::SourceText(const Line& line) {
    static const std::string none;
    if (line.file < 0 || size_t(line.file) >= files.size()) return none;
    auto it = sourceCache.find(line.file);
    if (it == sourceCache.end()) {
        std::vector<std::string> text;
        const std::string& name = files[size_t(line.file)];
        std::vector<uint8_t> bytes;
        // Relative names are relative to where the debug file is (where the
        // build ran, as a rule); absolute ones stand as they are.
        const std::string path = !name.empty() && name[0] == '/' ? name : folder + name;
        if (Files::ReadFileCapped(path, kMostSourceBytes, bytes) == Files::ReadResult::OK) {
            std::stringstream in(std::string(bytes.begin(), bytes.end()));
            for (std::string l; std::getline(in, l);) {
                if (!l.empty() && l.back() == '\r') l.pop_back();
                text.push_back(std::move(l));
            }
        }
        it = sourceCache.emplace(line.file, std::move(text)).first;
    }
    if (line.line < 1 || size_t(line.line) > it->second.size()) return none;
    return it->second[size_t(line.line - 1)];
}

}  // namespace Debug
