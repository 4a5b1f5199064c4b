#include "shell/fullscreen.h"

#include <SDL.h>

#include "shell/shell.h"

namespace Shell {

namespace {
// The windowed size and place to go back to.
SDL_Rect windowed{0, 0, 0, 0};
}  // namespace

bool IsFullscreenKey(const SDL_Event& event) {
    if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
    const SDL_Scancode key = event.key.keysym.scancode;
    return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT) &&
           !(event.key.keysym.mod & (KMOD_CTRL | KMOD_GUI));
}

bool IsFullscreen() {
    return mainScreen.window && (SDL_GetWindowFlags(mainScreen.window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void ToggleFullscreen() {
    SDL_Window* window = mainScreen.window;
    if (!window) return;
    if (!IsFullscreen()) {
        SDL_GetWindowPosition(window, &windowed.x, &windowed.y);
        SDL_GetWindowSize(window, &windowed.w, &windowed.h);
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window, 0);
        // The window manager usually puts it back itself; saying so makes
        // sure of it where it does not.
        if (windowed.w > 0 && windowed.h > 0) {
            SDL_SetWindowSize(window, windowed.w, windowed.h);
            SDL_SetWindowPosition(window, windowed.x, windowed.y);
        }
    }
    AdjustGameWindow();
}

}  // namespace Shell
