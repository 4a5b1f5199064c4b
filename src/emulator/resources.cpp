#include "emulator/resources.h"

#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

#include "emulator/emulator.h"

void FatalResourceError(const char* what) {
    std::fprintf(stderr, "Fatal: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

namespace Files {

void LoadDisplayImage(SDL_Renderer* renderer, const char* imgName, DisplayImage* imageTo) {
    std::string path = Emulator::GetResourcesPath() + imgName + ".quilpic";
    SDL_Surface* picture = IMG_Load(path.c_str());
    if (!picture) FatalResourceError("theImageResourceIsMissing");
    imageTo->texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    imageTo->width = 0;
    imageTo->height = 0;
    if (imageTo->texture) SDL_QueryTexture(imageTo->texture, nullptr, nullptr, &imageTo->width, &imageTo->height);
}

bool LoadWindowIcon(SDL_Window* window) {
    std::string path = Emulator::GetResourcesPath() + "icon.quilpic";
    SDL_Surface* icon = IMG_Load(path.c_str());
    if (!icon) return false;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
    return true;
}

std::string GetProgramFolder() {
    char* base = SDL_GetBasePath();
    if (!base) return std::string();
    std::string folder = base;
    SDL_free(base);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace Files
