// The shell itself over SDL's dummy video and audio drivers: start-up, a
// dropped game, the viewers' windows and their close boxes, the main loop's
// exits, and closing twice.
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>
#include <optional>

#include "shell_window.h"

using namespace shell_window;

namespace {

class ShellProgram : public ::testing::Test {
protected:
    void SetUp() override { StartFresh(); }
};

TEST_F(ShellProgram, StartsWithItsWindowAndPicture) {
    ASSERT_NE(Shell::mainScreen.window, nullptr);
    ASSERT_NE(Shell::mainScreen.renderer, nullptr);
    EXPECT_EQ(Shell::mainScreen.name, "Quillmoth  2.5");
    EXPECT_STREQ(SDL_GetWindowTitle(Shell::mainScreen.window), "Quillmoth  2.5");
    int w = 0, h = 0;
    SDL_GetWindowSize(Shell::mainScreen.window, &w, &h);
    EXPECT_EQ(w, 768);
    EXPECT_EQ(h, 752);
    EXPECT_TRUE(SDL_GetWindowFlags(Shell::mainScreen.window) & SDL_WINDOW_RESIZABLE);
    EXPECT_EQ(Platform::Compositor::Picture(), (Platform::Rect{0, 32, 768, 720}));
    EXPECT_TRUE(Shell::displayBounds.empty());  // one display
    EXPECT_FALSE(Emulator::IsLoaded());
}

TEST_F(ShellProgram, ADroppedGameStartsAndAResizeMovesThePicture) {
    PushDrop((scratch / "Mōth demo.nes").string());
    Pass();
    EXPECT_TRUE(Emulator::IsLoaded());
    // A dropped folder or a missing file is not a game.
    Emulator::Eject();
    PushDrop(scratch.string());
    PushDrop((scratch / "gone.nes").string());
    Pass();
    EXPECT_FALSE(Emulator::IsLoaded());

    SDL_SetWindowSize(Shell::mainScreen.window, 984, 752);
    PushWindowEvent(Shell::mainScreen.id, SDL_WINDOWEVENT_SIZE_CHANGED);
    Pass();
    EXPECT_EQ(Platform::Compositor::Picture(), (Platform::Rect{108, 32, 768, 720}));
    SDL_SetWindowSize(Shell::mainScreen.window, 768, 752);
    PushWindowEvent(Shell::mainScreen.id, SDL_WINDOWEVENT_SIZE_CHANGED);
    Pass();
    EXPECT_EQ(Platform::Compositor::Picture(), (Platform::Rect{0, 32, 768, 720}));
}

TEST_F(ShellProgram, AGameGivenByPathMustBeAFile) {
    Emulator::Eject();
    // A pipe would never end when read: it is not opened at all, nor is a folder.
    const fs::path pipe = scratch / "pipe.nes";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Shell::OpenROMPath(pipe.string());
    Shell::OpenROMPath(scratch.string());
    EXPECT_FALSE(Emulator::IsLoaded());
    Shell::OpenROMPath((scratch / "Mōth demo.nes").string());
    EXPECT_TRUE(Emulator::IsLoaded());
    // A missing file reaches the loader, which fails: the game stops.
    Shell::OpenROMPath((scratch / "missing.nes").string());
    EXPECT_FALSE(Emulator::IsLoaded());
    fs::remove(pipe);
}

TEST_F(ShellProgram, ViewersOpenFromTheMenuAndCloseByTheirCloseBoxes) {
    Shell::Menus& menus = Shell::MainMenus();
    Platform::ToolStripItem& nametable = *menus.menu_Options->At(1);
    Platform::ToolStripItem& patterns = *menus.menu_Options->At(2);
    for (int round = 0; round < 2; ++round) {
        menus.toolStrip.Click(nametable);
        menus.toolStrip.Click(patterns);
        ASSERT_NE(Shell::ntScreen.window, nullptr);
        ASSERT_NE(Shell::ptScreen.window, nullptr);
        EXPECT_NE(Shell::ntScreen.renderer, nullptr);
        int w = 0, h = 0;
        SDL_GetWindowSize(Shell::ntScreen.window, &w, &h);
        EXPECT_EQ(w, 512);
        EXPECT_EQ(h, 480);
        EXPECT_STREQ(SDL_GetWindowTitle(Shell::ntScreen.window), "NameTable Viewer");
        EXPECT_STREQ(SDL_GetWindowTitle(Shell::ptScreen.window), "Pattern Table Viewer");
        EXPECT_TRUE(PPU::bDebugNametableViewer);
        EXPECT_TRUE(PPU::bDebugPatternTableViewer);
        EXPECT_EQ(nametable.backColor, std::optional<Platform::Color>(Platform::Colors::LightSkyBlue));
        Pass();

        // The close boxes: each viewer off, its window gone, its entry White.
        PushWindowEvent(Shell::ntScreen.id, SDL_WINDOWEVENT_CLOSE);
        PushWindowEvent(Shell::ptScreen.id, SDL_WINDOWEVENT_CLOSE);
        Pass();
        EXPECT_EQ(Shell::ntScreen.window, nullptr);
        EXPECT_EQ(Shell::ptScreen.renderer, nullptr);
        EXPECT_FALSE(PPU::bDebugNametableViewer);
        EXPECT_FALSE(PPU::bDebugPatternTableViewer);
        EXPECT_EQ(nametable.backColor, std::optional<Platform::Color>(Platform::Colors::White));
        EXPECT_EQ(patterns.backColor, std::optional<Platform::Color>(Platform::Colors::White));
        EXPECT_TRUE(Shell::runEmulator);
    }
}

TEST_F(ShellProgram, OptionsWindowOpensOnceFromInput) {
    Shell::Menus& menus = Shell::MainMenus();
    menus.toolStrip.Click(*menus.toolStrip.At(5));
    Platform::Form* form = Shell::Options().Form();
    ASSERT_NE(form, nullptr);
    menus.toolStrip.Click(*menus.toolStrip.At(5));
    EXPECT_EQ(Shell::Options().Form(), form);
    Pass();
    form->Close();
    EXPECT_EQ(Shell::Options().Form(), nullptr);
    EXPECT_FALSE(Joypad::IsRecordingInput());
}

TEST_F(ShellProgram, DebugDisplayEntrySwitchesTextureFiltering) {
    Shell::Menus& menus = Shell::MainMenus();
    Platform::ToolStripItem& filter = *menus.menu_Options->At(5);
    auto mode = [](SDL_Texture* t) {
        SDL_ScaleMode m = SDL_ScaleModeBest;
        SDL_GetTextureScaleMode(t, &m);
        return m;
    };
    ASSERT_NE(Emulator::gameTexture, nullptr);
    EXPECT_EQ(mode(Emulator::gameTexture), SDL_ScaleModeNearest);
    menus.toolStrip.Click(filter);
    EXPECT_EQ(filter.backColor, std::optional<Platform::Color>(Platform::Colors::LightSkyBlue));
    // The game picture is smoothed, with or without scanlines; the text over
    // it (textures made from now on) stays sharp.
    EXPECT_EQ(mode(Emulator::gameTexture), SDL_ScaleModeLinear);
    EXPECT_EQ(mode(Emulator::filteredTexture), SDL_ScaleModeLinear);
    SDL_Texture* t = SDL_CreateTexture(Shell::mainScreen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, 4, 4);
    EXPECT_EQ(mode(t), SDL_ScaleModeNearest);
    SDL_DestroyTexture(t);
    menus.toolStrip.Click(filter);
    EXPECT_EQ(mode(Emulator::gameTexture), SDL_ScaleModeNearest);
    EXPECT_EQ(filter.backColor, std::optional<Platform::Color>(Platform::Colors::White));
}

TEST_F(ShellProgram, ClicksOnTheDrawnControlsReachTheirHandlers) {
    Shell::Menus& menus = Shell::MainMenus();
    Pass();
    Pass();
    // The strip's items are drawn in order along the 32-pixel strip.
    int32_t lastRight = 0;
    for (const auto& item : menus.toolStrip.Items()) {
        EXPECT_GE(item->bounds.x, lastRight) << item->text;
        EXPECT_GE(item->bounds.y, 0);
        EXPECT_LE(item->bounds.y + item->bounds.h, 32) << item->text;
        lastRight = item->bounds.x + item->bounds.w;
    }
    EXPECT_LT(lastRight, 768);

    // INPUT opens the controls window; its "Keyboard" of player 2 starts a
    // capture. "Joypad" with no joystick plugged in says so and waits for
    // nothing (it used to wait for ever).
    ClickAt(menus.toolStrip.At(5)->bounds);
    Pass();
    Pass();
    Platform::Form* form = Shell::Options().Form();
    ASSERT_NE(form, nullptr);
    Pass();
    Platform::Button* joypad2 = form->buttons.at(3).get();
    ASSERT_EQ(joypad2->name, "3");
    ClickAt(joypad2->bounds);
    Pass();
    Pass();
    EXPECT_FALSE(Joypad::IsRecordingInput());
    EXPECT_STREQ(Emulator::GetMessage()->text, "NO JOYSTICK");
    Platform::Button* keyboard2 = form->buttons.at(2).get();
    ASSERT_EQ(keyboard2->name, "2");
    ClickAt(keyboard2->bounds);
    Pass();
    Pass();
    EXPECT_TRUE(Joypad::IsRecordingInput());
    EXPECT_EQ(Shell::Options().LabelInput()->top, 160);
    EXPECT_TRUE(Shell::Options().LabelInput()->visible);
    form->Close();
    EXPECT_FALSE(Joypad::IsRecordingInput());

    // NES, then its "Pause        P" entry, with a game running.
    PushDrop((scratch / "Mōth demo.nes").string());
    Pass();
    ASSERT_TRUE(Emulator::IsLoaded());
    ASSERT_FALSE(Emulator::IsPlayerPaused());
    ClickAt(menus.menu_NES->bounds);
    // A drop-down takes a frame to find its size before it is shown.
    for (int i = 0; i < 3; ++i) Pass();
    Platform::ToolStripItem& pause = *menus.menu_NES->At(1);
    ASSERT_GT(pause.bounds.y, 32);  // below the strip, in the open drop-down
    ClickAt(pause.bounds);
    Pass();
    Pass();
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    Emulator::PlayerPause();
    Emulator::Eject();

    // The "Debug Display" sub-menu's own entry is clickable: texture filtering.
    ClickAt(menus.menu_Options->bounds);
    for (int i = 0; i < 3; ++i) Pass();
    Platform::ToolStripItem& debugDisplay = *menus.menu_Options->At(5);
    ClickAt(debugDisplay.bounds);
    Pass();
    Pass();
    EXPECT_TRUE(Emulator::bEnableFiltering);
    EXPECT_EQ(debugDisplay.backColor, std::optional<Platform::Color>(Platform::Colors::LightSkyBlue));
    // The menu stays open; a second click switches it back.
    ClickAt(debugDisplay.bounds);
    Pass();
    Pass();
    EXPECT_FALSE(Emulator::bEnableFiltering);
    EXPECT_EQ(debugDisplay.backColor, std::optional<Platform::Color>(Platform::Colors::White));
}

// Events the file dialog receives while its own loop runs, sent from SDL's
// timer thread (pushing events is safe from any thread).
struct Typing {
    std::vector<SDL_Event> events;
    size_t next = 0;
};

Uint32 TypeNext(Uint32 interval, void* param) {
    auto* typing = static_cast<Typing*>(param);
    if (typing->next >= typing->events.size()) return 0;
    SDL_PushEvent(&typing->events[typing->next++]);
    return interval;
}

// Text events of at most 31 bytes, never splitting a character.
void AddText(Typing& typing, const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t n = std::min<size_t>(31, text.size() - i);
        while (i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) --n;
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = Shell::mainScreen.id;
        std::memcpy(e.text.text, text.data() + i, n);
        typing.events.push_back(e);
        i += n;
    }
}

TEST_F(ShellProgram, OpenDialogTakesATypedPathAndEscapeCancels) {
    Emulator::Eject();
    // Escape: nothing starts, and the next OPEN is allowed again.
    Typing cancel;
    cancel.events = {Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE), Key(SDL_KEYUP, SDL_SCANCODE_ESCAPE)};
    SDL_TimerID t = SDL_AddTimer(100, TypeNext, &cancel);
    Shell::OpenROM();
    SDL_RemoveTimer(t);
    EXPECT_FALSE(Emulator::IsLoaded());
    EXPECT_FALSE(Shell::openingROM);

    // A path with a space and a non-ASCII letter typed into the name field, then Enter.
    Typing typing;
    AddText(typing, (scratch / "Mōth demo.nes").string());
    typing.events.push_back(Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN));
    typing.events.push_back(Key(SDL_KEYUP, SDL_SCANCODE_RETURN));
    t = SDL_AddTimer(100, TypeNext, &typing);
    const int32_t before = Emulator::GetFrameCount(1);
    Shell::OpenROM();
    SDL_RemoveTimer(t);
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_FALSE(Shell::openingROM);
    // No pass of the loop ran while the dialog was up.
    EXPECT_EQ(Emulator::GetFrameCount(1), before);
    Emulator::Eject();
}

TEST_F(ShellProgram, AQuitRequestEndsTheLoopAndClosingTwiceIsHarmless) {
    PushDrop((scratch / "Mōth demo.nes").string());
    Pass();
    ASSERT_TRUE(Emulator::IsLoaded());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    Shell::RunEmulator();  // returns after the pass that saw the request
    EXPECT_FALSE(Shell::runEmulator);
    EXPECT_EQ(Shell::mainScreen.window, nullptr);
    EXPECT_EQ(Shell::mainScreen.renderer, nullptr);
    EXPECT_EQ(Shell::ntScreen.window, nullptr);
    Shell::CloseEmulator();
    EXPECT_FALSE(Shell::runEmulator);
    EXPECT_FALSE(Platform::Compositor::Attached());
}

}  // namespace
