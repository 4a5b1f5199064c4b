#include "emulator/resources.h"

#include <SDL_image.h>
#include <SDL_ttf.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/file_io.h"
#include "emulator/files_config.h"

void FatalResourceError(const char* what) {
    std::fprintf(stderr, "Fatal: %s\n", what);
    std::fflush(stderr);
    // Nothing can be shown without it. Static objects are not torn down
    // under SDL's running threads: the status alone reports the fault.
    std::_Exit(EXIT_FAILURE);
}

namespace Files {

namespace {

uint32_t Big32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Big16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// The sfnt checks: version, a table directory inside the file, every table
// inside the file, and the tables a glyph renderer reads.
bool WellFormedFont(const std::vector<uint8_t>& font) {
    if (font.size() < 12) return false;
    const uint32_t version = Big32(font.data());
    // TrueType outlines (1.0 or Apple's 'true') or CFF ones ('OTTO').
    if (version != 0x00010000 && version != 0x74727565 && version != 0x4F54544F) return false;
    const size_t tables = Big16(font.data() + 4);
    if (tables == 0 || 12 + tables * 16 > font.size()) return false;
    bool cmap = false, head = false, hhea = false, hmtx = false, maxp = false, glyf = false, loca = false,
         cff = false;
    for (size_t i = 0; i < tables; i++) {
        const uint8_t* entry = font.data() + 12 + i * 16;
        const uint64_t offset = Big32(entry + 8), length = Big32(entry + 12);
        if (offset + length > font.size()) return false;
        const auto is = [entry](const char* tag) { return std::memcmp(entry, tag, 4) == 0; };
        cmap |= is("cmap");
        head |= is("head") && length >= 54;
        hhea |= is("hhea") && length >= 36;
        hmtx |= is("hmtx");
        maxp |= is("maxp") && length >= 6;
        glyf |= is("glyf");
        loca |= is("loca");
        cff |= is("CFF ");
    }
    return cmap && head && hhea && hmtx && maxp && ((glyf && loca) || cff);
}

// The first copy of `file` in the search order that reads as a picture.
SDL_Surface* LoadPicture(const std::string& file) {
    for (const std::string& folder : ResourceFolders()) {
        SDL_Surface* picture = IMG_Load((folder + file).c_str());
        if (picture && picture->w > 0 && picture->h > 0) return picture;
        if (picture) SDL_FreeSurface(picture);
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> ResourceFolders() {
    std::vector<std::string> folders;
    std::string first = Emulator::GetResourcesPath();
    if (first.empty()) {
        // Before SetDirectories: where it will look first.
        const std::string& data = Emulator::GetDataFolder();
        if (data.empty()) GetFolderPath(first, "/Resources/");
        else first = (data == "/" ? std::string() : data) + "/Resources/";
    }
    folders.push_back(first);
    const std::string beside = GetProgramFolder();
    if (!beside.empty()) {
        for (const std::string& folder : {beside + "Resources/", beside + QUILLMOTH_DATA_FROM_BIN "/Resources/"})
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    return folders;
}

bool IsUsableFont(const std::string& path) {
    // Far larger than any font the program ships or a player would drop in.
    constexpr size_t kMaxFont = 64 * 1024 * 1024;
    std::vector<uint8_t> font;
    if (ReadFileCapped(path, kMaxFont, font) != ReadResult::OK || !WellFormedFont(font)) return false;
    if (TTF_Init() < 0) return false;
    TTF_Font* opened = TTF_OpenFont(path.c_str(), 16);
    const bool usable = opened != nullptr;
    if (opened) TTF_CloseFont(opened);
    TTF_Quit();
    return usable;
}

std::string FindFont() {
    for (const std::string& folder : ResourceFolders())
        if (IsUsableFont(folder + "Sans.ttf")) return folder + "Sans.ttf";
    return {};
}

void LoadDisplayImage(SDL_Renderer* renderer, const char* imgName, DisplayImage* imageTo) {
    SDL_Surface* picture = LoadPicture(std::string(imgName) + ".quilpic");
    if (!picture) FatalResourceError("theImageResourceIsMissing");
    imageTo->texture = SDL_CreateTextureFromSurface(renderer, picture);
    SDL_FreeSurface(picture);
    imageTo->width = 0;
    imageTo->height = 0;
    if (imageTo->texture) SDL_QueryTexture(imageTo->texture, nullptr, nullptr, &imageTo->width, &imageTo->height);
}

bool LoadWindowIcon(SDL_Window* window) {
    SDL_Surface* icon = LoadPicture("icon.quilpic");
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
