#include "shell/platform/compositor.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace Platform::Compositor {

namespace {
SDL_Renderer* mainRenderer = nullptr;
SDL_Texture* picture = nullptr;
Color background;
Rect pictureRect;
float pictureScale = 1.0f;
bool drawing = false;
std::function<void(SDL_Renderer*)> overlay;

void CreatePicture() {
    if (picture) SDL_DestroyTexture(picture);
    picture = nullptr;
    if (!mainRenderer) return;
    const int w = std::max(pictureRect.w, 1), h = std::max(pictureRect.h, 1);
    picture = SDL_CreateTexture(mainRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (picture) SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
}
}  // namespace

void Attach(SDL_Renderer* renderer, Color formColor) {
    mainRenderer = renderer;
    background = formColor;
    CreatePicture();
}

void Detach() {
    if (drawing && mainRenderer) SDL_SetRenderTarget(mainRenderer, nullptr);
    drawing = false;
    if (picture) SDL_DestroyTexture(picture);
    picture = nullptr;
    mainRenderer = nullptr;
}

bool Attached() { return mainRenderer != nullptr; }

void SetPicture(const Rect& rect, float scale) {
    const bool resize = rect.w != pictureRect.w || rect.h != pictureRect.h || !picture;
    pictureRect = rect;
    pictureScale = scale;
    if (resize && mainRenderer) {
        if (drawing) SDL_SetRenderTarget(mainRenderer, nullptr);
        drawing = false;
        CreatePicture();
    }
}

const Rect& Picture() { return pictureRect; }

void SetOverlay(std::function<void(SDL_Renderer*)> fn) { overlay = std::move(fn); }

void BeginGameDrawing() {
    if (!mainRenderer || !picture) return;
    SDL_SetRenderTarget(mainRenderer, picture);
    // The emulator draws in logical pixels; a 0 x 0 picture still gets a sane scale.
    const float s = pictureScale > 0.0f ? pictureScale : 1.0f / 256.0f;
    SDL_RenderSetScale(mainRenderer, s, s);
    drawing = true;
}

void Present() {
    if (!mainRenderer) return;
    if (drawing) SDL_SetRenderTarget(mainRenderer, nullptr);
    drawing = false;
    SDL_RenderSetScale(mainRenderer, 1.0f, 1.0f);
    Uint8 r, g, b, a;
    SDL_GetRenderDrawColor(mainRenderer, &r, &g, &b, &a);
    SDL_SetRenderDrawColor(mainRenderer, background.r, background.g, background.b, background.a);
    SDL_RenderClear(mainRenderer);
    SDL_SetRenderDrawColor(mainRenderer, r, g, b, a);
    if (picture && pictureRect.w > 0 && pictureRect.h > 0) {
        const SDL_Rect dst{pictureRect.x, pictureRect.y, pictureRect.w, pictureRect.h};
        SDL_RenderCopy(mainRenderer, picture, nullptr, &dst);
    }
    if (overlay) overlay(mainRenderer);
    PresentDirect(mainRenderer);
}

void PresentDirect(SDL_Renderer* renderer) { SDL_RenderPresent(renderer); }

void PresentRenderer(SDL_Renderer* renderer) {
    if (renderer && renderer == mainRenderer) {
        Present();
    } else {
        PresentDirect(renderer);
    }
}

}  // namespace Platform::Compositor
