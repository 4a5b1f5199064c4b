#include "emulator/files.h"

#include <cstdio>

#include "core/cartridge.h"
#include "core/host.h"

namespace Files {

bool ReadROMFile(const char* romPath, std::vector<uint8_t>& image) {
    FILE* f = std::fopen(romPath, "rb");
    if (!f) return false;
    image.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) image.insert(image.end(), chunk, chunk + got);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

}  // namespace Files

namespace Cartridge {

bool LoadROM(const char* romPath) {
    std::vector<uint8_t> image;
    if (!Files::ReadROMFile(romPath, image)) {
        Host::ShowMessage("Error Grabbing ROM");
        return false;
    }
    std::string reason;
    return LoadImage(std::move(image), romPath, reason);
}

}  // namespace Cartridge
