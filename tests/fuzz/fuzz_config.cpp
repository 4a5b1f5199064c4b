// Any file found as the input configuration: loaded through the file code,
// then used to sample the controllers and the hot keys, with every key it
// names held down (except those that would end or pause the program).
#include <SDL.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <zlib.h>

#include "emulator/emulator.h"
#include "emulator/files_config.h"
#include "emulator/joypad_input.h"

namespace {
std::string configFile;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) != 0) std::abort();
    // A scratch working folder that sees the build's resources.
    std::string scratch = (std::filesystem::temp_directory_path() / "quillmoth-fuzz-config-XXXXXX").string();
    if (!mkdtemp(scratch.data()) || chdir(scratch.c_str()) != 0) std::abort();
    std::filesystem::create_directory_symlink(QUILLMOTH_RESOURCES, "Resources");
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, 256, 240, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(screen);
    Emulator::Setup(renderer);
    configFile = Joypad::GetConfigFilePath();
    // With QUILLMOTH_WRITE_SEEDS=DIR: the files our own code writes, the
    // default maps and one with key codes past the 512 scancodes.
    if (const char* dir = std::getenv("QUILLMOTH_WRITE_SEEDS")) {
        Joypad::DefaultAll();
        Joypad::SaveConfig();
        std::filesystem::copy_file(configFile, std::string(dir) + "/defaults",
                                   std::filesystem::copy_options::overwrite_existing);
        Joypad::keyboard[0].code[Joypad::INPUT_A] = 70000;
        Joypad::keyboard[1].code[Joypad::INPUT_B] = -5;
        Joypad::SaveConfig();
        std::filesystem::copy_file(configFile, std::string(dir) + "/hostile_codes",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return 0;
}

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

// Half of the mutations work on the inflated contents and compress them
// again, so the maps themselves get explored; the other half damage the
// compressed stream.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned int seed) {
    if (seed & 1) return LLVMFuzzerMutate(data, size, maxSize);
    uint8_t raw[960];
    uLongf rawSize = sizeof raw;
    if (uncompress(raw, &rawSize, data, uLong(size)) != Z_OK) return LLVMFuzzerMutate(data, size, maxSize);
    rawSize = LLVMFuzzerMutate(raw, rawSize, sizeof raw);
    uLongf packedSize = uLongf(maxSize);
    if (compress(data, &packedSize, raw, rawSize) != Z_OK) return LLVMFuzzerMutate(data, size, maxSize);
    return packedSize;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::ofstream(configFile, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), std::streamsize(size));
    Joypad::DefaultAll();
    Joypad::SetupConfig();

    uint8_t state[Joypad::kKeyCount] = {};
    for (int p = 0; p < 2; p++)
        for (int i = 0; i < Joypad::kInputCount; i++) {
            const int32_t code = Joypad::keyboard[p].code[i];
            if (code >= 0 && code < Joypad::kKeyCount) state[code] = 1;
        }
    for (SDL_Scancode quits : {SDL_SCANCODE_ESCAPE, SDL_SCANCODE_P, SDL_SCANCODE_F2, SDL_SCANCODE_F5, SDL_SCANCODE_F9})
        state[quits] = 0;
    for (int pass = 0; pass < 3; pass++) Joypad::ProcessPlayerInput(state);
    return 0;
}
