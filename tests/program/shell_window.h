// The shell's own windows over SDL's dummy drivers, built afresh for every
// test of the suites that drive the program through its event queue: events
// are pushed as the window system would deliver them, and each Pass is one
// pass of the main loop.
#pragma once

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/emulator_api.h"
#include "shell/platform/compositor.h"
#include "shell/platform/ui.h"
#include "shell/shell.h"

namespace shell_window {

namespace fs = std::filesystem;

inline fs::path scratch, oldDir;

// A fresh program for the test about to run, in a scratch folder (made once
// per process) holding a copy of the demo game: whatever windows an earlier
// test left are closed first, so the tests run alike in any order.
inline void StartFresh() {
    if (scratch.empty()) {
        oldDir = fs::current_path();
        scratch = fs::temp_directory_path() / ("quillmoth-shell-" + std::to_string(::getpid()));
        fs::create_directories(scratch);
        // A game file with a space and a non-ASCII letter in its name.
        fs::copy_file(QUILLMOTH_DEMO, scratch / "Mōth demo.nes", fs::copy_options::overwrite_existing);
    }
    fs::current_path(scratch);
    if (Emulator::IsLoaded()) Emulator::Eject();
    if (Shell::mainScreen.window) Shell::CloseEmulator();
    Platform::UI::Shutdown();
    Shell::runEmulator = true;
    Shell::SetupWinForms();
    if (!Shell::SpawnMainWindow()) ADD_FAILURE() << "no window: " << SDL_GetError();
    Emulator::Setup(Shell::mainScreen.renderer);
    Shell::DetectMonitors();
    Joypad::SetupConfig();
}

// After the last test: the program closed, the scratch folder gone.
class CloseAtTheEnd : public ::testing::Environment {
public:
    void TearDown() override {
        if (scratch.empty()) return;
        Shell::CloseEmulator();
        Platform::UI::Shutdown();
        fs::current_path(oldDir);
        std::error_code ec;
        fs::remove_all(scratch, ec);
    }
};
inline ::testing::Environment* const closeAtTheEnd = ::testing::AddGlobalTestEnvironment(new CloseAtTheEnd);

inline fs::path Demo() { return scratch / "Mōth demo.nes"; }

// One pass of the main loop, as RunEmulator makes it.
inline void Pass() {
    if (Emulator::IsLoaded() && !Emulator::IsPaused()) CPU::RunFrame();
    Platform::Compositor::BeginGameDrawing();
    Emulator::RenderScreen(Shell::mainScreen.renderer, Shell::ntScreen.renderer, Shell::ptScreen.renderer);
    Shell::ProcessInputsAndEvents();
}
inline void Passes(int n) {
    for (int i = 0; i < n; ++i) Pass();
}

inline void PushWindowEvent(uint32_t windowId, uint8_t what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = windowId;
    e.window.event = what;
    SDL_PushEvent(&e);
}

inline void PushDrop(const std::string& path) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.file = SDL_strdup(path.c_str());
    e.drop.windowID = Shell::mainScreen.id;
    SDL_PushEvent(&e);
}

inline SDL_Event Key(Uint32 type, SDL_Scancode code, uint32_t windowId = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = windowId ? windowId : Shell::mainScreen.id;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = code;
    e.key.keysym.sym = SDL_GetKeyFromScancode(code);
    return e;
}

// A key pressed and let go before the next pass: only its events tell (the
// dummy driver's key state never changes).
inline void PushTap(SDL_Scancode code, uint32_t windowId = 0) {
    SDL_Event down = Key(SDL_KEYDOWN, code, windowId), up = Key(SDL_KEYUP, code, windowId);
    SDL_PushEvent(&down);
    SDL_PushEvent(&up);
}

// A click as the user makes it: the pointer moves there, the button goes down
// and up; the next passes draw the controls and run what was clicked.
inline void ClickAt(const Platform::Rect& r) {
    ASSERT_GT(r.w, 0);
    ASSERT_GT(r.h, 0);
    const int x = r.x + r.w / 2, y = r.y + r.h / 2;
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Shell::mainScreen.id;
    e.motion.x = x;
    e.motion.y = y;
    SDL_PushEvent(&e);
    for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
        SDL_Event b{};
        b.type = type;
        b.button.windowID = Shell::mainScreen.id;
        b.button.button = SDL_BUTTON_LEFT;
        b.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        b.button.clicks = 1;
        b.button.x = x;
        b.button.y = y;
        SDL_PushEvent(&b);
    }
}

// The colour (0xRRGGBB) of one pixel of the main window as last presented.
inline uint32_t WindowPixel(int x, int y) {
    uint32_t pixel = 0;
    SDL_Rect one = {x, y, 1, 1};
    SDL_RenderReadPixels(Shell::mainScreen.renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    return pixel & 0xFFFFFF;
}

}  // namespace shell_window
