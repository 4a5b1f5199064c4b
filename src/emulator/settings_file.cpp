#include "emulator/settings_file.h"

#include <cstdint>
#include <filesystem>

#include "emulator/file_io.h"

namespace Files {

namespace {

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
    return s.substr(a, b - a);
}

// A key is a word of letters, digits, '_', '-' and '.'.
bool IsKey(const std::string& key) {
    if (key.empty()) return false;
    for (char c : key) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool SettingsFile::Load(const std::string& path) {
    path_ = path;
    lines_.clear();
    notes_.clear();
    writable_ = true;
    dirty_ = false;
    std::vector<uint8_t> bytes;
    switch (ReadFileCapped(path, kMaxBytes, bytes)) {
        case ReadResult::OK:
            break;
        case ReadResult::CANNOT_OPEN: {
            // Missing is empty; anything else there is not ours to replace.
            std::error_code ec;
            if (!std::filesystem::exists(path, ec) && !ec) return true;
            writable_ = false;
            notes_.push_back("cannot be read; left as it is");
            return false;
        }
        case ReadResult::CANNOT_READ:
            writable_ = false;
            notes_.push_back("cannot be read; left as it is");
            return false;
        case ReadResult::TOO_LARGE:
            writable_ = false;
            notes_.push_back("larger than " + std::to_string(kMaxBytes / 1024) + " KB; left as it is");
            return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    size_t start = 0;
    int number = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        Line line;
        line.text = text.substr(start, end - start);
        if (!line.text.empty() && line.text.back() == '\r') line.text.pop_back();
        ++number;
        start = end + 1;
        const std::string trimmed = Trim(line.text);
        if (trimmed.empty() || trimmed[0] == '#') {
            lines_.push_back(std::move(line));
            continue;
        }
        const size_t eq = trimmed.find('=');
        const std::string key = eq == std::string::npos ? std::string() : Trim(trimmed.substr(0, eq));
        const std::string where = "line " + std::to_string(number) + ": ";
        if (line.text.find('\0') != std::string::npos) {
            notes_.push_back(where + "not text (ignored)");
        } else if (eq == std::string::npos) {
            notes_.push_back(where + "no '=' (ignored)");
        } else if (!IsKey(key)) {
            notes_.push_back(where + "not a key name (ignored)");
        } else {
            line.key = key;
            line.value = Trim(trimmed.substr(eq + 1));
        }
        lines_.push_back(std::move(line));
    }
    return true;
}

int SettingsFile::Find(const std::string& key) const {
    for (int i = int(lines_.size()) - 1; i >= 0; --i)
        if (lines_[size_t(i)].key == key) return i;
    return -1;
}

std::optional<std::string> SettingsFile::Get(const std::string& key) const {
    const int i = Find(key);
    if (i < 0) return std::nullopt;
    return lines_[size_t(i)].value;
}

void SettingsFile::Set(const std::string& key, const std::string& value) {
    if (!IsKey(key)) return;
    std::string one = value;
    for (char& c : one)
        if (c == '\n' || c == '\r' || c == '\0') c = ' ';
    one = Trim(one);
    const int i = Find(key);
    if (i >= 0) {
        Line& line = lines_[size_t(i)];
        if (line.value == one) return;
        line.value = one;
        line.changed = true;
        dirty_ = true;
        return;
    }
    Line line;
    line.key = key;
    line.value = one;
    line.changed = true;
    lines_.push_back(std::move(line));
    dirty_ = true;
}

void SettingsFile::Remove(const std::string& key) {
    for (size_t i = lines_.size(); i-- > 0;) {
        if (lines_[i].key != key) continue;
        lines_.erase(lines_.begin() + std::ptrdiff_t(i));
        dirty_ = true;
    }
}

std::vector<std::string> SettingsFile::Keys() const {
    std::vector<std::string> keys;
    for (const Line& line : lines_) {
        if (line.key.empty()) continue;
        bool seen = false;
        for (const std::string& k : keys) seen = seen || k == line.key;
        if (!seen) keys.push_back(line.key);
    }
    return keys;
}

std::string SettingsFile::Text() const {
    std::string out;
    for (const Line& line : lines_) {
        out += line.changed ? line.key + " = " + line.value : line.text;
        out += '\n';
    }
    return out;
}

bool SettingsFile::Save() {
    if (!writable_ || path_.empty()) return false;
    if (!dirty_) return true;
    const std::string text = Text();
    if (!ReplaceFileAtomically(path_, text.data(), text.size())) return false;
    // What is on the disk now is what is held.
    for (Line& line : lines_) {
        if (line.changed) line.text = line.key + " = " + line.value;
        line.changed = false;
    }
    dirty_ = false;
    return true;
}

}  // namespace Files
