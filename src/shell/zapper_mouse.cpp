#include "shell/zapper_mouse.h"

#include <imgui.h>

#include "core/machine/joypad.h"
#include "shell/platform/compositor.h"

namespace Shell {

bool PicturePixel(int x, int y, int windowW, int windowH, int outputW, int outputH, const Platform::Rect& picture,
                  int& px, int& py) {
    if (windowW <= 0 || windowH <= 0 || picture.w <= 0 || picture.h <= 0) return false;
    // The pixel's centre in output pixels (a dense display has more of them
    // than window coordinates).
    const double ox = (x + 0.5) * outputW / windowW - picture.x;
    const double oy = (y + 0.5) * outputH / windowH - picture.y;
    if (ox < 0 || oy < 0 || ox >= picture.w || oy >= picture.h) return false;
    px = int(ox * 256 / picture.w);
    py = int(oy * 240 / picture.h);
    return px >= 0 && px < 256 && py >= 0 && py < 240;
}

void ZapperMouse::Event(const SDL_Event& e, uint32_t mainWindowId) {
    switch (e.type) {
        case SDL_MOUSEMOTION:
            if (e.motion.windowID != mainWindowId) return;
            x_ = e.motion.x;
            y_ = e.motion.y;
            inWindow_ = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID != mainWindowId || e.button.button != SDL_BUTTON_LEFT) return;
            x_ = pressX_ = e.button.x;
            y_ = pressY_ = e.button.y;
            inWindow_ = held_ = pressed_ = true;
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button != SDL_BUTTON_LEFT) return;
            held_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != mainWindowId) return;
            if (e.window.event == SDL_WINDOWEVENT_LEAVE) inWindow_ = false;
            if (e.window.event == SDL_WINDOWEVENT_ENTER) inWindow_ = true;
            break;
        default:
            break;
    }
}

ZapperMouse::Aim ZapperMouse::Take(int windowW, int windowH, int outputW, int outputH,
                                   const Platform::Rect& picture, bool uiHasMouse) {
    Aim aim;
    int px = 0, py = 0;
    over_ = inWindow_ && !uiHasMouse && PicturePixel(x_, y_, windowW, windowH, outputW, outputH, picture, px, py);
    if (over_) {
        aim.x = px;
        aim.y = py;
    }
    // A press counts when it began over the picture (not on the strip or a
    // window of the controls), however short: a click between two passes
    // still pulls the trigger for one.
    if (pressed_)
        trigger_ = !uiHasMouse && PicturePixel(pressX_, pressY_, windowW, windowH, outputW, outputH, picture, px, py);
    else if (!held_)
        trigger_ = false;
    aim.trigger = trigger_;
    if (!held_) trigger_ = false;
    pressed_ = false;
    return aim;
}

namespace {
ZapperMouse mouse;
SDL_Cursor* crosshair = nullptr;
bool crosshairShown = false;

void ShowCrosshair(bool on) {
    if (on && !crosshair) crosshair = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_CROSSHAIR);
    crosshairShown = on;
    // The controls' toolkit sets the arrow when it changes its own cursor:
    // ours is set again whenever it is not the one shown.
    SDL_Cursor* want = on ? crosshair : SDL_GetDefaultCursor();
    if (want && SDL_GetCursor() != want) SDL_SetCursor(want);
}
}  // namespace

ZapperMouse& TheZapperMouse() { return mouse; }

bool ZapperCursor() { return crosshairShown; }

void FeedZapper(SDL_Window* window, SDL_Renderer* renderer) {
    if (Joypad::port2 != Joypad::Port2::ZAPPER || !window || !renderer) {
        if (crosshairShown) ShowCrosshair(false);
        mouse.Take(0, 0, 0, 0, {}, true);  // presses made meanwhile do not wait for the Zapper
        return;
    }
    int w = 0, h = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &w, &h);
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    const bool uiHasMouse = ImGui::GetCurrentContext() && ImGui::GetIO().WantCaptureMouse;
    const ZapperMouse::Aim aim = mouse.Take(w, h, ow, oh, Platform::Compositor::Picture(), uiHasMouse);
    Joypad::zapper = {aim.x, aim.y, aim.trigger};
    if (mouse.OverPicture() != crosshairShown || mouse.OverPicture()) ShowCrosshair(mouse.OverPicture());
}

}  // namespace Shell
