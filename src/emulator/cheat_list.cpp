#include "emulator/cheat_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <sstream>

#include "core/cart/cartridge.h"
#include "emulator/emulator.h"
#include "emulator/file_io.h"

namespace Emulator {

namespace {

std::vector<Cheat> cheats;
// Lines of the file that were not codes: written back as they were.
std::vector<std::string> keptLines;
// The file the list was read from ("" for none: nothing is written).
std::string listPath;
constexpr size_t kFileCap = 1 << 20;

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    return s.substr(a, b - a);
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void Apply() {
    std::vector<Cheats::Code> codes;
    for (const Cheat& c : cheats)
        if (c.on) codes.push_back(c.code);
    Cheats::SetCodes(codes);
}

void SaveList() {
    if (listPath.empty()) return;
    std::string text;
    for (const Cheat& c : cheats) text += std::string(c.on ? "on " : "off ") + c.text + "\n";
    for (const std::string& line : keptLines) text += line + "\n";
    if (!Files::ReplaceFileAtomically(listPath, text.data(), text.size()))
        ShowMessage(Files::FailureMessage("CHEATS NOT SAVED"));
}

}  // namespace

const std::vector<Cheat>& CheatList() { return cheats; }

std::string CheatFilePath() { return GetConfigPath() + Cartridge::GetGameName() + ".cheats"; }

void ClearCheats() {
    cheats.clear();
    keptLines.clear();
    listPath.clear();
    Apply();
}

void LoadCheats() {
    ClearCheats();
    listPath = CheatFilePath();
    std::vector<uint8_t> bytes;
    if (Files::ReadFileCapped(listPath, kFileCap, bytes) != Files::ReadResult::OK) return Apply();
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string t = Trim(line);
        if (t.empty()) continue;
        std::istringstream words(t);
        std::string state, code, more;
        words >> state >> code;
        std::string error;
        std::optional<Cheats::Code> parsed;
        if ((state == "on" || state == "off") && !(words >> more)) parsed = Cheats::Parse(code, &error);
        if (!parsed) {
            std::fprintf(stderr, "quillmoth: %s: '%s' is not a cheat line (kept)\n", listPath.c_str(), t.c_str());
            keptLines.push_back(line);
            continue;
        }
        cheats.push_back(Cheat{Upper(code), state == "on", *parsed});
    }
    Apply();
}

bool AddCheat(const std::string& entered, std::string& error) {
    const std::string text = Upper(Trim(entered));
    const std::optional<Cheats::Code> code = Cheats::Parse(text, &error);
    if (!code) return false;
    for (const Cheat& c : cheats)
        if (c.text == text) return error = text + " is in the list already", false;
    cheats.push_back(Cheat{text, true, *code});
    Apply();
    SaveList();
    return true;
}

void SetCheatOn(size_t index, bool on) {
    if (index >= cheats.size() || cheats[index].on == on) return;
    cheats[index].on = on;
    Apply();
    SaveList();
}

void RemoveCheat(size_t index) {
    if (index >= cheats.size()) return;
    cheats.erase(cheats.begin() + std::ptrdiff_t(index));
    Apply();
    SaveList();
}

}  // namespace Emulator
