// Resource pictures and the folders the program keeps its files in.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

// A picture loaded as a texture, with its size.
struct DisplayImage {
    SDL_Texture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

namespace Files {

// Loads resource folder + imgName + ".quilpic" as a texture on `renderer`.
// A missing or unreadable picture is fatal (theImageResourceIsMissing).
void LoadDisplayImage(SDL_Renderer* renderer, const char* imgName, DisplayImage* imageTo);
// Sets the window icon from the resource picture "icon"; without it the
// window keeps the system's icon.
bool LoadWindowIcon(SDL_Window* window);
// The folder holding the program's executable, ending in "/", or empty.
std::string GetProgramFolder();

}  // namespace Files

// Reports a fatal start-up fault by name on standard error and stops.
[[noreturn]] void FatalResourceError(const char* what);
