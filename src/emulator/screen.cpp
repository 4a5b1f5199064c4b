// What the windows show: the game picture (plain or with scanlines, dimmed
// while paused), the backdrop, the error picture, the viewer pictures and the
// timed on-screen messages.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/machine/music_player.h"
#include "emulator/comforts.h"
#include "emulator/dev.h"
#include "emulator/emulator.h"
#include "emulator/files.h"
#include "emulator/resources.h"

namespace Emulator {

bool drawScanlines = false;
bool bEnableFiltering = false;
bool bAllowNonIntegerScaling = false;
float backdropScroll = 120.0f;
uint32_t filterPixels[512 * 480];
SDL_Texture* gameTexture = nullptr;
SDL_Texture* filteredTexture = nullptr;
SDL_Texture* nametableTexture = nullptr;
SDL_Texture* patterntableTexture = nullptr;
TTF_Font* theFont = nullptr;
const SDL_Color WHITE = {182, 218, 255, 255};
const SDL_Color BLACK = {0, 0, 0, 255};

namespace {

DisplayImage img_backdrop;
DisplayImage img_error_mapper;
DispMessage menuMessage;

// The error picture says why the game did not start for as long as it is up:
// besides the board picture, one per fault of the file itself.
struct ErrorPicture {
    Files::RomFault fault;
    const char* name;
    DisplayImage image;
};
ErrorPicture errorPictures[] = {
    {Files::RomFault::UNREADABLE, "error_unreadable", {}},
    {Files::RomFault::NOT_INES, "error_not_ines", {}},
    {Files::RomFault::TRUNCATED, "error_truncated", {}},
    {Files::RomFault::NO_PROGRAM, "error_no_program", {}},
    {Files::RomFault::BAD_HEADER, "error_bad_header", {}},
};

const ErrorPicture* PictureForFault(Files::RomFault fault) {
    for (const ErrorPicture& p : errorPictures)
        if (p.fault == fault) return &p;
    return nullptr;
}

constexpr SDL_Rect kLogicalArea = {0, 0, 256, 240};

SDL_Texture* StreamingTexture(SDL_Renderer* renderer, int width, int height) {
    return SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
}

}  // namespace

void DispMessage::Release() {
    if (texture) SDL_DestroyTexture(texture);
    if (shadowTexture) SDL_DestroyTexture(shadowTexture);
    if (surface) SDL_FreeSurface(surface);
    if (shadowSurface) SDL_FreeSurface(shadowSurface);
    texture = shadowTexture = nullptr;
    surface = shadowSurface = nullptr;
}

void DispMessage::UpdateText(const std::string& newText) {
    if (!font) return;
    timer = kMessagePasses;
    size_t count = std::min(newText.size(), sizeof text - 1);
    std::memcpy(text, newText.data(), count);
    text[count] = '\0';
    length = int32_t(std::strlen(text));  // an embedded NUL ends the text

    Release();
    // An empty text renders no glyphs: the record then draws nothing.
    if (length > 0) {
        surface = TTF_RenderText_Solid(font, text, WHITE);
        shadowSurface = TTF_RenderText_Solid(font, text, BLACK);
        if (renderer && surface) texture = SDL_CreateTextureFromSurface(renderer, surface);
        if (renderer && shadowSurface) shadowTexture = SDL_CreateTextureFromSurface(renderer, shadowSurface);
    }
    rect = SDL_Rect{x, y, (fontSize / 2) * length, fontSize};
    shadowRect = SDL_Rect{x - 1, y + 1, rect.w, rect.h};
}

void Initialize(SDL_Renderer* renderer) {
    filteredTexture = StreamingTexture(renderer, 512, 480);
    gameTexture = StreamingTexture(renderer, 256, 240);
}

void DebugInitialize(SDL_Renderer* renderer, int32_t windowType) {
    if (windowType == 1) nametableTexture = StreamingTexture(renderer, 512, 480);
    if (windowType == 2) patterntableTexture = StreamingTexture(renderer, 256, 256);
}

void DebugRelease(int32_t windowType) {
    if (windowType == 1) nametableTexture = nullptr;
    if (windowType == 2) patterntableTexture = nullptr;
}

void LoadResources(SDL_Renderer* renderer) {
    Files::LoadDisplayImage(renderer, "backdrop", &img_backdrop);
    Files::LoadDisplayImage(renderer, "error_mapper", &img_error_mapper);
    for (ErrorPicture& p : errorPictures) Files::LoadDisplayImage(renderer, p.name, &p.image);
}

const char* ErrorPictureName() {
    const ErrorPicture* p = PictureForFault(Files::LastRomFault());
    return p ? p->name : "error_mapper";
}

namespace {
// Whether a frame has finished since start-up: switching scanlines on or off
// then shows the last one at once, also while paused (no new frame comes).
bool haveFrame = false;

void UploadPicture(const uint32_t* pixels) {
    if (drawScanlines) {
        CreateScanlines(pixels);
        if (filteredTexture) SDL_UpdateTexture(filteredTexture, nullptr, filterPixels, 512 * 4);
    } else if (gameTexture) {
        SDL_UpdateTexture(gameTexture, nullptr, pixels, 256 * 4);
    }
}
}  // namespace

void NewFrame(const uint32_t* pixels) {
    if (!KeepFrame(pixels)) return;  // fast-forward uploads only a pass's last picture
    haveFrame = true;
    UploadPicture(pixels);
}

void NewDebugFrame(const uint32_t* pixels, bool isNametable) {
    if (isNametable) {
        if (nametableTexture) SDL_UpdateTexture(nametableTexture, nullptr, pixels, 512 * 4);
    } else if (patterntableTexture) {
        SDL_UpdateTexture(patterntableTexture, nullptr, pixels, 256 * 4);
    }
}

void CreateScanlines(const uint32_t* pixels) {
    for (int r = 0; r < 240; r++) {
        const uint32_t* source = pixels + r * 256;
        uint32_t* dark = filterPixels + (2 * r) * 512;
        uint32_t* lit = dark + 512;
        for (int c = 0; c < 256; c++) {
            uint32_t p = source[c];
            uint32_t d = p & kScanlineMask;
            lit[2 * c] = lit[2 * c + 1] = p;
            dark[2 * c] = dark[2 * c + 1] = d;
        }
    }
}

void CopyToRenderer(SDL_Renderer* renderer, SDL_Renderer* ntRenderer, SDL_Renderer* ptRenderer) {
    SDL_Texture* picture = drawScanlines ? filteredTexture : gameTexture;
    if (picture) {
        if (IsPlayerPaused()) {
            SDL_SetTextureColorMod(picture, 32, 32, 128);
        } else {
            SDL_SetTextureColorMod(picture, 255, 255, 255);
        }
        SDL_RenderCopy(renderer, picture, nullptr, &kLogicalArea);
    }
    const SDL_Rect viewerArea = {0, 0, 512, 480};
    if (ntRenderer && nametableTexture) SDL_RenderCopy(ntRenderer, nametableTexture, nullptr, &viewerArea);
    if (ptRenderer && patterntableTexture) SDL_RenderCopy(ptRenderer, patterntableTexture, nullptr, &viewerArea);
}

namespace {
PresentHook presentHook = SDL_RenderPresent;
}  // namespace

void SetPresentHook(PresentHook hook) { presentHook = hook ? hook : SDL_RenderPresent; }

void RenderScreen(SDL_Renderer* renderer, SDL_Renderer* ntRenderer, SDL_Renderer* ptRenderer) {
    SDL_RenderClear(renderer);
    if (ntRenderer) SDL_RenderClear(ntRenderer);
    if (ptRenderer) SDL_RenderClear(ptRenderer);

    if (displayError) {
        const ErrorPicture* p = PictureForFault(Files::LastRomFault());
        SDL_RenderCopy(renderer, p ? p->image.texture : img_error_mapper.texture, nullptr, &kLogicalArea);
    } else if (!IsLoaded()) {
        const SDL_Rect place = {0, -int(backdropScroll), 256, 240};
        SDL_RenderCopy(renderer, img_backdrop.texture, nullptr, &place);
        if (backdropScroll > 0) {
            backdropScroll = backdropScroll - Dev::GetDeltaTime();
        } else {
            backdropScroll = 0;
        }
    } else if (MusicPlayer::Active()) {
        DrawMusicPlayer(renderer);
    } else {
        CopyToRenderer(renderer, ntRenderer, ptRenderer);
    }

    DisplayText(GetMessage());
    DisplayText(Dev::GetMessage());

    presentHook(renderer);
    if (ntRenderer) presentHook(ntRenderer);
    if (ptRenderer) presentHook(ptRenderer);
}

bool ToggleDrawScanlines() {
    drawScanlines = !drawScanlines;
    if (haveFrame) UploadPicture(LastFrame());
    return drawScanlines;
}
bool ToggleScreenFilter() { return bEnableFiltering = !bEnableFiltering; }
bool ToggleAllowNonIntegerScaling() { return bAllowNonIntegerScaling = !bAllowNonIntegerScaling; }
bool IsNonIntegerScalingAllowed() { return bAllowNonIntegerScaling; }

void SetupText() {
    if (TTF_Init() < 0) {
        std::fprintf(stderr, "Couldn't initialize TTF: %s\n", SDL_GetError());
        SDL_Quit();
        // Nothing can be shown any more: let the main loop end the program.
        ShutDown();
        return;
    }
    if (!theFont) {
        const std::string path = Files::FindFont();
        if (!path.empty()) theFont = TTF_OpenFont(path.c_str(), 24);
        if (!theFont) FatalResourceError("theFontResourceIsMissing");
    }
    menuMessage.font = theFont;
    Dev::GetMessage()->font = theFont;
}

void ShowMessage(const std::string& text) { GetMessage()->UpdateText(text); }

DispMessage* GetMessage() { return &menuMessage; }

bool DisplayText(DispMessage* msg) {
    if (msg->timer > 0) {
        msg->timer--;
        RenderText(msg);
        return true;
    }
    return false;
}

void RenderText(DispMessage* msg) {
    if (!msg->renderer) return;
    if (msg->shadowTexture) SDL_RenderCopy(msg->renderer, msg->shadowTexture, nullptr, &msg->shadowRect);
    if (msg->texture) SDL_RenderCopy(msg->renderer, msg->texture, nullptr, &msg->rect);
}

}  // namespace Emulator
