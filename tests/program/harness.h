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

// The keys the tests press, by SDL's scancode names (the numbers the
// keyboard state and the configuration file hold).
enum Key : int {
    KEY_A = SDL_SCANCODE_A,
    KEY_S = SDL_SCANCODE_S,
    KEY_X = SDL_SCANCODE_X,
    KEY_Z = SDL_SCANCODE_Z,
    KEY_P = SDL_SCANCODE_P,
    KEY_ESCAPE = SDL_SCANCODE_ESCAPE,
    KEY_TAB = SDL_SCANCODE_TAB,
    KEY_F2 = SDL_SCANCODE_F2,
    KEY_F5 = SDL_SCANCODE_F5,
    KEY_F6 = SDL_SCANCODE_F6,
    KEY_F7 = SDL_SCANCODE_F7,
    KEY_F9 = SDL_SCANCODE_F9,
    KEY_F11 = SDL_SCANCODE_F11,
    KEY_F12 = SDL_SCANCODE_F12,
    KEY_END = SDL_SCANCODE_END,
    KEY_PAGEDOWN = SDL_SCANCODE_PAGEDOWN,
    KEY_RIGHT = SDL_SCANCODE_RIGHT,
    KEY_LEFT = SDL_SCANCODE_LEFT,
    KEY_DOWN = SDL_SCANCODE_DOWN,
    KEY_UP = SDL_SCANCODE_UP,
    KEY_KP_DIVIDE = SDL_SCANCODE_KP_DIVIDE,
    KEY_KP_MULTIPLY = SDL_SCANCODE_KP_MULTIPLY,
    KEY_KP_MINUS = SDL_SCANCODE_KP_MINUS,
    KEY_KP_PLUS = SDL_SCANCODE_KP_PLUS,
    KEY_KP_ENTER = SDL_SCANCODE_KP_ENTER,
    KEY_KP_0 = SDL_SCANCODE_KP_0,
    KEY_KP_1 = SDL_SCANCODE_KP_1,
    KEY_KP_2 = SDL_SCANCODE_KP_2,
    KEY_KP_3 = SDL_SCANCODE_KP_3,
    KEY_KP_4 = SDL_SCANCODE_KP_4,
    KEY_KP_5 = SDL_SCANCODE_KP_5,
    KEY_KP_6 = SDL_SCANCODE_KP_6,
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
