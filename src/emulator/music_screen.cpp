// The music player's screen, drawn in the game area in place of the picture
// while a music file plays, and its controls on player 1's buttons.
#include <cstdio>
#include <string>
#include <vector>

#include "core/boards/nsf/nsf_file.h"
#include "core/machine/joypad.h"
#include "core/machine/music_player.h"
#include "emulator/emulator.h"

namespace Emulator {

namespace {

// One line of text, rendered again only when it changes.
struct Line {
    std::string text;
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};
std::vector<Line> lines;

constexpr SDL_Color kTitle = {255, 236, 160, 255};
constexpr SDL_Color kText = {182, 218, 255, 255};
constexpr SDL_Color kDim = {110, 130, 160, 255};
// The font is rendered at 24 points and drawn at half that in the 256 x 240 area.
constexpr float kScale = 0.5f;

void DrawLine(SDL_Renderer* renderer, size_t index, const std::string& text, int y, SDL_Color colour) {
    if (lines.size() <= index) lines.resize(index + 1);
    Line& line = lines[index];
    if (line.text != text || !line.texture) {
        if (line.texture) SDL_DestroyTexture(line.texture);
        line.texture = nullptr;
        line.text = text;
        line.w = line.h = 0;
        if (!text.empty() && theFont) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(theFont, text.c_str(), SDL_Color{255, 255, 255, 255})) {
                line.texture = SDL_CreateTextureFromSurface(renderer, s);
                line.w = s->w;
                line.h = s->h;
                SDL_FreeSurface(s);
            }
        }
    }
    if (!line.texture) return;
    SDL_SetTextureColorMod(line.texture, colour.r, colour.g, colour.b);
    const int w = int(float(line.w) * kScale), h = int(float(line.h) * kScale);
    // Centred; a line wider than the area shows its start.
    const SDL_Rect place = {w < 248 ? (256 - w) / 2 : 4, y, w, h};
    SDL_RenderCopy(renderer, line.texture, nullptr, &place);
}

std::string Clock(double seconds) {
    const long s = long(seconds);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

std::string MissingChips(uint8_t bits) {
    static const struct {
        uint8_t bit;
        const char* name;
    } kNames[] = {{Nsf::CHIP_VRC6, "VRC6"}, {Nsf::CHIP_VRC7, "VRC7"}, {Nsf::CHIP_FDS, "FDS"},
                  {Nsf::CHIP_MMC5, "MMC5"}, {Nsf::CHIP_N163, "N163"}, {Nsf::CHIP_5B, "5B"}};
    std::string text;
    for (const auto& n : kNames) {
        if (!(bits & n.bit)) continue;
        text.append(text.empty() ? "No sound here for: " : ", ");
        text.append(n.name);
    }
    return text;
}

}  // namespace

void DrawMusicPlayer(SDL_Renderer* renderer) {
    const MusicPlayer::Status s = MusicPlayer::Now();
    const SDL_Rect area = {0, 0, 256, 240};
    SDL_SetRenderDrawColor(renderer, 16, 20, 44, 255);
    SDL_RenderFillRect(renderer, &area);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    DrawLine(renderer, 0, s.title.empty() ? "(no title)" : s.title, 36, kTitle);
    DrawLine(renderer, 1, s.artist, 58, kText);
    DrawLine(renderer, 2, s.copyright, 74, kDim);
    DrawLine(renderer, 3, "Track " + std::to_string(s.number) + " / " + std::to_string(s.count), 108, kTitle);
    DrawLine(renderer, 4, s.label, 126, kText);
    std::string time = Clock(s.seconds);
    if (s.length >= 0) time += " / " + Clock(s.length);
    if (IsPlayerPaused()) time += "  (paused)";
    DrawLine(renderer, 5, time, 146, kText);
    DrawLine(renderer, 6, MissingChips(s.missingChips), 172, kDim);
    DrawLine(renderer, 7, "Left/Right: track   Start/Space: pause", 202, kDim);
    DrawLine(renderer, 8, "Select/Up: restart the track", 216, kDim);
}

void MusicControls(const uint8_t* keys) {
    static uint8_t heldButtons = 0;
    static bool heldSpace = false;
    const uint8_t buttons = Joypad::input[0];
    const bool space = keys && keys[SDL_SCANCODE_SPACE];
    const uint8_t pressed = uint8_t(buttons & ~heldButtons);
    const bool spacePressed = space && !heldSpace;
    heldButtons = buttons;
    heldSpace = space;
    if (!IsLoaded() || !MusicPlayer::Active()) return;
    enum { SELECT = 0x04, START = 0x08, UP = 0x10, LEFT = 0x40, RIGHT = 0x80 };
    const bool wasPaused = IsPlayerPaused();
    if (pressed & RIGHT) MusicPlayer::Next();
    else if (pressed & LEFT) MusicPlayer::Previous();
    else if (pressed & (SELECT | UP)) MusicPlayer::Restart();
    else if ((pressed & START) || spacePressed) PlayerPause();
    // A track chosen while paused plays.
    if (wasPaused && (pressed & (RIGHT | LEFT | SELECT | UP))) PlayerPause();
}

}  // namespace Emulator
