// Resource pictures and the folders the program keeps its files in.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

// A picture loaded as a texture, with its size.
struct DisplayImage {
    SDL_Texture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

namespace Files {

// The folders a resource is looked for in, in order, each ending in "/": the
// resource folder (the data or working folder's Resources/, or where
// SetDirectories found the font), then the copy beside the program, then
// the installed one (PREFIX/share/quillmoth beside PREFIX/bin).
std::vector<std::string> ResourceFolders();
// Whether path holds a font both the messages (SDL_ttf) and the desktop's
// toolkit can use: a regular file with an sfnt header whose table directory
// fits in the file and names the tables a renderer needs, which SDL_ttf
// opens. The toolkit stops the program on a font it cannot read, so no font
// reaches it unchecked.
bool IsUsableFont(const std::string& path);
// The first usable copy of the font "Sans.ttf" in the search order, or empty.
std::string FindFont();

// Loads imgName + ".quilpic" from the first folder of the search order whose
// copy reads as a picture, as a texture on `renderer`. Without a usable copy
// anywhere it is fatal (theImageResourceIsMissing).
void LoadDisplayImage(SDL_Renderer* renderer, const char* imgName, DisplayImage* imageTo);
// Sets the window icon from the resource picture "icon"; without a usable
// copy the window keeps the system's icon.
bool LoadWindowIcon(SDL_Window* window);
// The folder holding the program's executable, ending in "/", or empty.
std::string GetProgramFolder();

}  // namespace Files

// Reports a fatal start-up fault by name on standard error and ends the
// program with exit status 1 (a missing resource is not a crash: no abort).
[[noreturn]] void FatalResourceError(const char* what);
