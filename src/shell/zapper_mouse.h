// The mouse as the Zapper in port 2: the pointer over the game picture aims
// at the pixel under it, the left button pressed over the picture pulls the
// trigger, and the pointer is a crosshair there. The events are noted as they
// come; once a pass, between frames, the aim goes to the console.
#pragma once

#include <SDL.h>

#include <cstdint>

#include "shell/platform/toolkit.h"

namespace Shell {

// The picture pixel (0-255 across, 0-239 down) under a point of the window:
// (x, y) in window coordinates, the window `windowW` x `windowH` with an
// output of `outputW` x `outputH` pixels, the picture at `picture` in output
// pixels. False off the picture (or with no picture).
bool PicturePixel(int x, int y, int windowW, int windowH, int outputW, int outputH, const Platform::Rect& picture,
                  int& px, int& py);

class ZapperMouse {
public:
    // Any event; those of the main window's mouse are taken.
    void Event(const SDL_Event& e, uint32_t mainWindowId);

    struct Aim {
        int x = -1, y = -1;  // off the picture: -1
        bool trigger = false;
    };
    // This pass's aim. `uiHasMouse`: the controls are under the pointer (a
    // menu, the options window), which then neither aims nor shoots.
    Aim Take(int windowW, int windowH, int outputW, int outputH, const Platform::Rect& picture, bool uiHasMouse);
    // Whether the pointer was over the picture at the last Take.
    bool OverPicture() const { return over_; }
    void Clear() { *this = ZapperMouse(); }

private:
    int x_ = 0, y_ = 0;
    bool inWindow_ = false;
    bool held_ = false;     // the left button is down
    bool pressed_ = false;  // it went down since the last Take
    int pressX_ = 0, pressY_ = 0;
    bool trigger_ = false;  // the press that began over the picture is held
    bool over_ = false;
};

// The shell's one Zapper mouse: fed by the main loop's events, read with the
// keyboard, and the crosshair shown while it aims (ZapperCursor).
ZapperMouse& TheZapperMouse();
// Once a pass: with the Zapper in port 2 the aim and trigger go to the
// console and the cursor follows; otherwise the arrow stays.
void FeedZapper(SDL_Window* window, SDL_Renderer* renderer);
// Whether the pointer is shown as a crosshair now.
bool ZapperCursor();

}  // namespace Shell
