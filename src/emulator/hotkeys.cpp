// The emulator's hot keys: the fixed keys (Escape, P, F2, F5, F9, F11,
// keypad + and -), and rewind and palette cycling through each player's
// maps; after them the keys players expect besides (save-state slots,
// screenshot, fast-forward).
#include "core/ppu/palette.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"
#include "emulator/recording.h"

namespace Joypad {

namespace {

// Each hot key by what it does.
enum HotKey : int32_t {
    KEY_EJECT_OR_QUIT = SDL_SCANCODE_ESCAPE,
    KEY_PAUSE = SDL_SCANCODE_P,
    KEY_RESET = SDL_SCANCODE_F2,
    KEY_SAVE = SDL_SCANCODE_F5,
    KEY_LOAD = SDL_SCANCODE_F9,
    KEY_VERSION = SDL_SCANCODE_F11,
    KEY_LOUDER = SDL_SCANCODE_KP_PLUS,
    KEY_QUIETER = SDL_SCANCODE_KP_MINUS,
    // After the fixed keys: slot down and up, screenshot, fast-forward (held).
    KEY_SLOT_DOWN = SDL_SCANCODE_F6,
    KEY_SLOT_UP = SDL_SCANCODE_F7,
    KEY_SCREENSHOT = SDL_SCANCODE_F12,
    KEY_FAST_FORWARD = SDL_SCANCODE_TAB,
    // Recording play: start and stop.
    KEY_RECORD = SDL_SCANCODE_F8,
    // One frame while paused.
    KEY_FRAME_ADVANCE = SDL_SCANCODE_F3,
};

// The keys added to the chain after the fixed ones, tested last.
void RunComfortKeys(const uint8_t* state) {
    if (CheckButton(state, KEY_SLOT_DOWN)) {
        Emulator::ChangeSaveSlot(-1);
        Emulator::AskForSlots();
    } else if (CheckButton(state, KEY_SLOT_UP)) {
        Emulator::ChangeSaveSlot(+1);
        Emulator::AskForSlots();
    } else if (CheckButton(state, KEY_SCREENSHOT)) {
        if (Emulator::IsLoaded()) Emulator::TakeScreenshot();
    } else if (CheckButton(state, KEY_RECORD)) {
        if (Emulator::IsLoaded()) Emulator::ToggleRecording();
    } else if (CheckButton(state, KEY_FRAME_ADVANCE)) {
        Emulator::FrameAdvance();
    }
}

// The fixed keys after Escape: the first one pressed acts, the rest wait.
void RunKeyChain(const uint8_t* state) {
    if (CheckButton(state, KEY_PAUSE)) {
        if (Emulator::IsLoaded()) Emulator::PlayerPause();
    } else if (CheckButton(state, KEY_RESET)) {
        if (Emulator::IsLoaded()) {
            Emulator::ShowMessage("RESET");
            Emulator::Reset();
        }
    } else if (CheckButton(state, KEY_SAVE)) {
        if (Emulator::IsLoaded()) Emulator::Save();
    } else if (CheckButton(state, KEY_LOAD)) {
        if (Emulator::IsLoaded()) Emulator::Load();
    } else if (CheckButton(state, KEY_VERSION)) {
        Emulator::ShowMessage("Emulator Ver: " + Emulator::GetVersionNumber());
    } else if (CheckButton(state, KEY_LOUDER)) {
        Emulator::AdjustVolume(true);
    } else if (CheckButton(state, KEY_QUIETER)) {
        Emulator::AdjustVolume(false);
    } else {
        RunComfortKeys(state);
    }
}

}  // namespace

void ProcessEmulatorInput(const uint8_t* state) {
    if (CheckButton(state, KEY_EJECT_OR_QUIT)) {
        if (Emulator::IsLoaded()) {
            Emulator::Eject();
        } else {
            Emulator::ShutDown();
        }
    }

    RunKeyChain(state);

    bool rewinding = false;
    for (uint8_t p = 0; p < 2; p++) {
        if (IsButtonDown(state, keyboard[p].code[INPUT_REWIND])) rewinding = true;
        if (GetJoystickInput(INPUT_REWIND, p)) rewinding = true;
    }
    Emulator::Rewind(rewinding);
    Emulator::SetFastForward(IsButtonDown(state, KEY_FAST_FORWARD));

    // Every test runs each pass so that each keeps its edge memory current.
    bool cycle = false;
    cycle |= CheckButton(state, keyboard[0].code[INPUT_PALETTE]);
    cycle |= CheckButton(state, keyboard[1].code[INPUT_PALETTE]);
    cycle |= CheckJoypadButton(INPUT_PALETTE, 0);
    cycle |= CheckJoypadButton(INPUT_PALETTE, 1);
    if (cycle) Palette::CyclePalette();
}

}  // namespace Joypad
