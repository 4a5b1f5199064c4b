// The emulator's hot keys: seven fixed keys, and rewind and palette cycling
// through each player's maps; after them the keys players expect besides
// (save-state slots, screenshot, fast-forward).
#include "core/ppu/palette.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/joypad_input.h"

namespace Joypad {

namespace {

enum HotKey : int32_t {
    KEY_ESCAPE = 41,
    KEY_P = 19,
    KEY_F2 = 59,
    KEY_F5 = 62,
    KEY_F9 = 66,
    KEY_F11 = 68,
    KEY_KEYPAD_PLUS = 87,
    KEY_KEYPAD_MINUS = 86,
    // Beyond the seven: slot down and up, screenshot, fast-forward (held).
    KEY_F6 = 63,
    KEY_F7 = 64,
    KEY_F12 = 69,
    KEY_TAB = 43,
};

// The keys added to the chain after the seven, tested last.
void RunComfortKeys(const uint8_t* state) {
    if (CheckButton(state, KEY_F6)) {
        Emulator::ChangeSaveSlot(-1);
    } else if (CheckButton(state, KEY_F7)) {
        Emulator::ChangeSaveSlot(+1);
    } else if (CheckButton(state, KEY_F12)) {
        if (Emulator::IsLoaded()) Emulator::TakeScreenshot();
    }
}

// The fixed keys after Escape: the first one pressed acts, the rest wait.
void RunKeyChain(const uint8_t* state) {
    if (CheckButton(state, KEY_P)) {
        if (Emulator::IsLoaded()) Emulator::PlayerPause();
    } else if (CheckButton(state, KEY_F2)) {
        if (Emulator::IsLoaded()) {
            Emulator::ShowMessage("RESET");
            Emulator::Reset();
        }
    } else if (CheckButton(state, KEY_F5)) {
        if (Emulator::IsLoaded()) Emulator::Save();
    } else if (CheckButton(state, KEY_F9)) {
        if (Emulator::IsLoaded()) Emulator::Load();
    } else if (CheckButton(state, KEY_F11)) {
        Emulator::ShowMessage("Emulator Ver: " + Emulator::GetVersionNumber());
    } else if (CheckButton(state, KEY_KEYPAD_PLUS)) {
        Emulator::AdjustVolume(true);
    } else if (CheckButton(state, KEY_KEYPAD_MINUS)) {
        Emulator::AdjustVolume(false);
    } else {
        RunComfortKeys(state);
    }
}

}  // namespace

void ProcessEmulatorInput(const uint8_t* state) {
    if (CheckButton(state, KEY_ESCAPE)) {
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
    Emulator::SetFastForward(IsButtonDown(state, KEY_TAB));

    // Every test runs each pass so that each keeps its edge memory current.
    bool cycle = false;
    cycle |= CheckButton(state, keyboard[0].code[INPUT_PALETTE]);
    cycle |= CheckButton(state, keyboard[1].code[INPUT_PALETTE]);
    cycle |= CheckJoypadButton(INPUT_PALETTE, 0);
    cycle |= CheckJoypadButton(INPUT_PALETTE, 1);
    if (cycle) Palette::CyclePalette();
}

}  // namespace Joypad
