// Alt+Enter in the shell: borderless fullscreen on the window's display with
// the picture placed by the usual rule, and back to the same size and place.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "shell/emulator_api.h"
#include "shell/fullscreen.h"
#include "shell/layout.h"
#include "shell/platform/compositor.h"
#include "shell/shell.h"
#include "shell_window.h"

namespace fs = std::filesystem;

namespace {

void PushAltEnter(SDL_Scancode key = SDL_SCANCODE_RETURN, uint16_t mod = KMOD_LALT) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = Shell::mainScreen.id;
    e.key.keysym.scancode = key;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
}

class ShellFullscreen : public ::testing::Test {
protected:
    void SetUp() override { shell_window::StartFresh(); }
    static SDL_Rect WindowRect() {
        SDL_Rect r{};
        SDL_GetWindowPosition(Shell::mainScreen.window, &r.x, &r.y);
        SDL_GetWindowSize(Shell::mainScreen.window, &r.w, &r.h);
        return r;
    }
};

TEST_F(ShellFullscreen, AltEnterRoundTripsTheWindow) {
    SDL_Window* window = Shell::mainScreen.window;
    ASSERT_NE(window, nullptr);
    SDL_SetWindowSize(window, 900, 700);
    SDL_SetWindowPosition(window, 40, 30);
    Shell::ProcessWindowEvents();
    const SDL_Rect before = WindowRect();

    PushAltEnter();
    Shell::ProcessWindowEvents();
    EXPECT_TRUE(Shell::IsFullscreen());
    SDL_Rect display{};
    SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &display);
    const SDL_Rect full = WindowRect();
    EXPECT_EQ(full.w, display.w);
    EXPECT_EQ(full.h, display.h);
    // The picture follows the placement rule for the new size: whole-number scale.
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(Shell::mainScreen.renderer, &w, &h);
    EXPECT_EQ(Platform::Compositor::Picture(), Layout::PlacePicture(w, h, Layout::kStripHeight, false));

    PushAltEnter(SDL_SCANCODE_KP_ENTER, KMOD_RALT);
    Shell::ProcessWindowEvents();
    EXPECT_FALSE(Shell::IsFullscreen());
    const SDL_Rect after = WindowRect();
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(after.x, before.x);
    EXPECT_EQ(after.y, before.y);
    SDL_GetRendererOutputSize(Shell::mainScreen.renderer, &w, &h);
    EXPECT_EQ(Platform::Compositor::Picture(), Layout::PlacePicture(w, h, Layout::kStripHeight, false));
}

TEST_F(ShellFullscreen, OnlyAltEnterSwitches) {
    PushAltEnter(SDL_SCANCODE_RETURN, KMOD_NONE);
    PushAltEnter(SDL_SCANCODE_RETURN, KMOD_LALT | KMOD_LCTRL);
    PushAltEnter(SDL_SCANCODE_A, KMOD_LALT);
    Shell::ProcessWindowEvents();
    EXPECT_FALSE(Shell::IsFullscreen());
}

}  // namespace

namespace {

// Escape leaves fullscreen and does nothing else; in a window it ejects, and
// with no game it quits, as before.
TEST_F(ShellFullscreen, EscapeLeavesFullscreenWithoutEjecting) {
    using namespace shell_window;
    PushDrop(Demo().string());
    Passes(2);
    ASSERT_TRUE(Emulator::IsLoaded());
    PushAltEnter();
    Passes(2);
    ASSERT_TRUE(Shell::IsFullscreen());
    PushTap(SDL_SCANCODE_ESCAPE);
    Passes(3);
    EXPECT_FALSE(Shell::IsFullscreen());
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_FALSE(Emulator::ToExit());
    PushTap(SDL_SCANCODE_ESCAPE);
    Passes(2);
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_FALSE(Emulator::ToExit());
}

}  // namespace
