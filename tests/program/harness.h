// Runs the emulator layer as the desktop program does, on a software renderer
// over SDL's dummy drivers, in a scratch working directory.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/cpu/cpu.h"
#include "emulator/comforts.h"
#include "emulator/dev.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"
#include "emulator/resources.h"
#include "unit/helpers.h"

namespace program {

// Set up once by the test program's main.
extern SDL_Renderer* renderer;
extern SDL_Surface* screen;
extern std::string workDir;
// Where set-up sent the finished audio samples (the tests then drop them).
extern Host::SamplesHook soundAfterSetup;

// SDL scancodes the tests press.
enum Key : int {
    KEY_A = 4, KEY_S = 22, KEY_X = 27, KEY_Z = 29, KEY_P = 19, KEY_ESCAPE = 41,
    KEY_F2 = 59, KEY_F5 = 62, KEY_F9 = 66, KEY_F11 = 68,
    KEY_END = 77, KEY_PAGEDOWN = 78, KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81, KEY_UP = 82,
    KEY_KP_DIVIDE = 84, KEY_KP_MULTIPLY = 85, KEY_KP_MINUS = 86, KEY_KP_PLUS = 87, KEY_KP_4 = 92,
};

// A keyboard snapshot in SDL's layout: one byte per scancode.
struct Keys {
    std::array<uint8_t, 512> state{};
    Keys() = default;
    Keys(std::initializer_list<int> down) {
        for (int k : down) state[size_t(k)] = 1;
    }
    const uint8_t* data() const { return state.data(); }
};

// Back to a fresh program: no game, no pauses, no message, default maps,
// pass counter 0, no configuration file.
void ResetProgram();

// One pass of the main loop: frame, redraw, input and hot keys, bookkeeping.
void Pass(const Keys& keys = Keys());
void Passes(int count, const Keys& keys = Keys());

// A cartridge whose NMI handler counts frames in $10/$11 of CPU RAM; written
// to the scratch folder, its path returned.
std::string WriteCountingRom(const std::string& name = "counter.nes", int mapper = 0);
// The 16-bit frame counter of that cartridge.
int FrameCounter();

std::string MessageText();
int MessageTimer();

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool Exists(const std::string& path);

// The colour (0xRRGGBB) of one logical pixel of the game window.
uint32_t PixelAt(int x, int y);

}  // namespace program
