// Alt+Enter: the main window between windowed and borderless fullscreen on
// its display, and back to the size and place it had.
#pragma once

union SDL_Event;

namespace Shell {

// A press of Alt+Enter (either Enter key, not a key repeat).
bool IsFullscreenKey(const SDL_Event& event);
void ToggleFullscreen();
bool IsFullscreen();

}  // namespace Shell
