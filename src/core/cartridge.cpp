#include "cartridge.h"

#include <cstring>

#include "ppu.h"

namespace Cartridge {

std::unique_ptr<Mapper> mapper;
std::string gameName;

namespace {
std::string lastError;
}

const std::string& LastError() { return lastError; }

int MapperNumber(const std::vector<uint8_t>& image) { return (image[7] & 0xF0) | (image[6] >> 4); }

std::string CheckImage(const std::vector<uint8_t>& image) {
    if (image.size() < 16 || std::memcmp(image.data(), "NES\x1A", 4) != 0) {
        return "not an iNES image (no \"NES\" $1A signature)";
    }
    if (image[4] == 0) return "the image has no PRG ROM";
    const size_t needed = 16 + size_t(image[4]) * 16384 + size_t(image[5]) * 8192;
    if (image.size() < needed) {
        return "the image is truncated: its header declares " + std::to_string(needed) +
               " bytes but the file has " + std::to_string(image.size());
    }
    return {};
}

bool LoadImage(std::vector<uint8_t> image, const char* romPath, std::string& reason) {
    reason = CheckImage(image);
    if (!reason.empty()) {
        lastError = reason;
        return false;
    }
    ExtractGameName(romPath);
    const int number = MapperNumber(image);
    PPU::DisableCIRAM(image[6] & 0x08);
    mapper.reset();
    if (!IsSupportedBoard(number)) {
        reason = lastError = "board " + std::to_string(number) + " is not supported";
        return false;
    }
    mapper = CreateBoard(number, std::move(image));
    lastError.clear();
    return true;
}

void ExtractGameName(const char* romPath) {
    std::string s = romPath ? romPath : "";
    if (s.size() >= 4) s.resize(s.size() - 4);
    for (size_t p; (p = s.find('/')) != std::string::npos;) s = s.substr(p + 1);
    for (size_t p; (p = s.find('\\')) != std::string::npos;) s = s.substr(p + 1);
    gameName = s;
}

}  // namespace Cartridge
