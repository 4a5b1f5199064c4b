#include "core/cart/cartridge.h"

#include <algorithm>
#include <cstring>

#include "core/cart/mirroring.h"

namespace Cartridge {

std::unique_ptr<Mapper> mapper;
std::string gameName;

namespace {
std::string lastError;
}

const std::string& LastError() { return lastError; }
void SetLastError(const std::string& reason) { lastError = reason; }

int MapperNumber(const std::vector<uint8_t>& image) {
    RomHeader header;
    std::string reason;
    ReadHeader(image, header, reason);
    return header.mapper;
}

size_t TrainerSize(const std::vector<uint8_t>& image) { return image[6] & 0x04 ? kTrainerSize : 0; }

namespace {

// Takes the 512-byte trainer out of an image that has one, so the board
// finds PRG ROM right after the header, and returns it (empty without one).
std::vector<uint8_t> TakeTrainer(std::vector<uint8_t>& image) {
    if (!TrainerSize(image)) return {};
    std::vector<uint8_t> trainer(image.begin() + 16, image.begin() + 16 + kTrainerSize);
    image.erase(image.begin() + 16, image.begin() + 16 + kTrainerSize);
    image[6] &= uint8_t(~0x04);
    return trainer;
}

}  // namespace

std::string CheckImage(const std::vector<uint8_t>& image) {
    if (image.size() < 16 || std::memcmp(image.data(), "NES\x1A", 4) != 0) {
        return "not an iNES image (no \"NES\" $1A signature)";
    }
    RomHeader header;
    std::string reason;
    if (!ReadHeader(image, header, reason)) return reason;
    if (header.prgRomSize == 0) return "the image has no PRG ROM";
    const size_t needed = 16 + TrainerSize(image) + size_t(header.prgRomSize) + size_t(header.chrRomSize);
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
    PPU::DisableCIRAM(image[6] & 0x08);  // the four-screen bit, in both header forms
    mapper.reset();
    if (!IsSupportedBoard(number)) {
        reason = lastError = "board " + std::to_string(number) + " is not supported";
        return false;
    }
    const std::vector<uint8_t> trainer = TakeTrainer(image);
    mapper = CreateBoard(number, std::move(image));
    // The trainer lives at $7000-$71FF, in the board's PRG RAM.
    if (!trainer.empty() && mapper->prgRam.size() >= 0x1000 + kTrainerSize) {
        std::copy(trainer.begin(), trainer.end(), mapper->prgRam.begin() + 0x1000);
    }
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
