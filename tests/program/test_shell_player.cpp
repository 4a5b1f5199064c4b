// The program as a player meets it, driven through its event queue: an open
// menu takes the keyboard, short key taps count, the input recorder keeps the
// keys it takes.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "core/ppu/palette.h"
#include "emulator/gamepad.h"
#include "shell/fullscreen.h"
#include "shell/keys.h"
#include "shell/platform/ui.h"
#include "emulator/cheat_list.h"
#include "shell/cheats_window.h"
#include "shell/preferences.h"
#include "shell/settings_window.h"
#include "shell_window.h"

using namespace shell_window;

namespace {

class ShellPlayer : public ::testing::Test {
protected:
    void SetUp() override {
        StartFresh();
        Emulator::Eject();
        Emulator::emulatorPlayerPaused = false;
        Emulator::displayError = false;
        // The default controls, whatever an earlier test recorded.
        std::error_code ec;
        fs::remove(Joypad::GetConfigFilePath(), ec);
        Joypad::SetupConfig();
        Passes(2);
    }
    void TearDown() override {
        if (Platform::Form* form = Shell::Options().Form()) form->Close();
        Emulator::Eject();
        Passes(2);
    }
    static void StartGame() {
        PushDrop(Demo().string());
        Pass();
        ASSERT_TRUE(Emulator::IsLoaded());
    }
    // Opens a drop-down of the strip by clicking it, as the player does.
    static void OpenMenu(Platform::ToolStripItem& menu) {
        Passes(2);  // the strip is drawn and knows where its items are
        ClickAt(menu.bounds);
        Passes(3);  // a drop-down takes a frame to find its size
        ASSERT_TRUE(Platform::UI::MenuOpen());
    }
};

TEST_F(ShellPlayer, EscapeInAnOpenMenuClosesItAndDoesNothingElse) {
    Shell::Menus& menus = Shell::MainMenus();
    StartGame();
    OpenMenu(*menus.menu_NES);
    PushTap(SDL_SCANCODE_ESCAPE);
    Passes(2);
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_FALSE(Platform::UI::MenuOpen());
    // Any other key pressed while a menu is open is the menu's too.
    OpenMenu(*menus.menu_Options);
    PushTap(SDL_SCANCODE_P);
    Passes(2);
    EXPECT_FALSE(Emulator::IsPlayerPaused());
    EXPECT_TRUE(Platform::UI::MenuOpen());
    PushTap(SDL_SCANCODE_ESCAPE);
    Pass();
    EXPECT_FALSE(Platform::UI::MenuOpen());
    // With the menu closed, Escape is the hot key again: it ejects.
    PushTap(SDL_SCANCODE_ESCAPE);
    Pass();
    EXPECT_FALSE(Emulator::IsLoaded());

    // Without a game, Escape in a menu does not quit the program.
    OpenMenu(*menus.menu_Audio);
    PushTap(SDL_SCANCODE_ESCAPE);
    Passes(2);
    EXPECT_FALSE(Emulator::ToExit());
    EXPECT_TRUE(Shell::runEmulator);
    EXPECT_FALSE(Platform::UI::MenuOpen());
}

TEST_F(ShellPlayer, AKeyTappedBetweenTwoPassesCountsOnce) {
    StartGame();
    PushTap(SDL_SCANCODE_P);
    Pass();
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    Passes(3);  // once, not again on the following passes
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    PushTap(SDL_SCANCODE_P);
    Pass();
    EXPECT_FALSE(Emulator::IsPlayerPaused());

    // Two taps of different keys of the chain in one pass: the second acts on the next.
    PushTap(SDL_SCANCODE_F11);
    Pass();
    EXPECT_STREQ(Emulator::GetMessage()->text, "Emulator Ver: 2.5");

    // A player's button tapped is held for the next frame, then let go.
    PushTap(SDL_SCANCODE_Z);
    Pass();
    EXPECT_EQ(Joypad::input[0] & 0x01, 0x01);
    Pass();
    EXPECT_EQ(Joypad::input[0] & 0x01, 0x00);
    // Taps in a viewer window count as well: the keyboard is the program's.
    Shell::ntScreen.Spawn();
    PushTap(SDL_SCANCODE_P, Shell::ntScreen.id);
    Pass();
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    Shell::ntScreen.Destroy();
}

TEST_F(ShellPlayer, KeysTheRecorderTakesDoNotAct) {
    Shell::Menus& menus = Shell::MainMenus();
    StartGame();
    menus.toolStrip.Click(*menus.toolStrip.At(5));  // INPUT
    Platform::Form* form = Shell::Options().Form();
    ASSERT_NE(form, nullptr);
    Platform::Button& keyboard1 = *form->buttons.at(0);
    keyboard1.click(keyboard1);
    ASSERT_TRUE(Joypad::IsRecordingInput());
    const Palette::Colorspace palette = Palette::palette;
    // A as P (pause), B as F6 (slot down), ..., the palette input as End.
    const SDL_Scancode keys[] = {SDL_SCANCODE_P,    SDL_SCANCODE_F6,   SDL_SCANCODE_F2,   SDL_SCANCODE_F11,
                                 SDL_SCANCODE_UP,   SDL_SCANCODE_DOWN, SDL_SCANCODE_LEFT, SDL_SCANCODE_RIGHT,
                                 SDL_SCANCODE_KP_0, SDL_SCANCODE_END};
    for (SDL_Scancode k : keys) {
        PushTap(k);
        Pass();
    }
    EXPECT_FALSE(Joypad::IsRecordingInput());
    for (int i = 0; i < Joypad::kInputCount; ++i) EXPECT_EQ(Joypad::keyboard[0].code[i], int32_t(keys[i])) << i;
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_FALSE(Emulator::IsPlayerPaused());
    EXPECT_EQ(Palette::palette, palette);
    EXPECT_STRNE(Emulator::GetMessage()->text, "RESET");
    EXPECT_EQ(Joypad::input[0], 0);  // nor as the players' buttons just recorded
    // Once let go, each is itself again: End now cycles the colours.
    PushTap(SDL_SCANCODE_END);
    Pass();
    EXPECT_NE(Palette::palette, palette);
    Palette::SetPalette(palette);
}

// Escape while a capture runs cancels it: the controls stay as they were
// (Escape is never a button), the game stays in, and the next Escape is the
// hot key again.
TEST_F(ShellPlayer, EscapeCancelsACaptureAndKeepsTheControls) {
    Shell::Menus& menus = Shell::MainMenus();
    StartGame();
    menus.toolStrip.Click(*menus.toolStrip.At(5));  // INPUT
    Platform::Form* form = Shell::Options().Form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->text, "Controls");
    const Joypad::InputConfig before = Joypad::keyboard[0];
    Platform::Button& keyboard1 = *form->buttons.at(0);
    keyboard1.click(keyboard1);
    PushTap(SDL_SCANCODE_Q);
    Pass();
    ASSERT_EQ(Joypad::assignInput.buttonIndex, 1);
    PushTap(SDL_SCANCODE_ESCAPE);
    Pass();
    EXPECT_FALSE(Joypad::IsRecordingInput());
    EXPECT_TRUE(Emulator::IsLoaded());
    EXPECT_EQ(std::memcmp(&Joypad::keyboard[0], &before, sizeof before), 0);
    EXPECT_STREQ(Emulator::GetMessage()->text, "CONTROLS UNCHANGED");
    EXPECT_FALSE(fs::exists(Joypad::GetConfigFilePath()));
    Pass();
    EXPECT_FALSE(Shell::Options().LabelInput()->visible);
    PushTap(SDL_SCANCODE_ESCAPE);
    Pass();
    EXPECT_FALSE(Emulator::IsLoaded());
}

// One binding recorded alone from the window's list, through the window as
// drawn and clicked; the list then names the new key, the others unchanged.
TEST_F(ShellPlayer, OneInputRecordedAloneFromTheBindingsList) {
    Shell::Menus& menus = Shell::MainMenus();
    StartGame();
    menus.toolStrip.Click(*menus.toolStrip.At(5));  // INPUT
    Passes(3);
    Platform::Button* start = Shell::Options().Binding(Joypad::INPUT_START);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text, "START: S");
    ClickAt(start->bounds);
    Passes(2);
    ASSERT_TRUE(Joypad::IsRecordingInput());
    EXPECT_EQ(start->text, "START: press...");
    PushTap(SDL_SCANCODE_Z);  // also A's key: one input may share it
    Passes(2);
    EXPECT_FALSE(Joypad::IsRecordingInput());
    EXPECT_EQ(Joypad::keyboard[0].code[Joypad::INPUT_START], int32_t(SDL_SCANCODE_Z));
    EXPECT_EQ(Joypad::keyboard[0].code[Joypad::INPUT_A], int32_t(SDL_SCANCODE_Z));
    EXPECT_EQ(Joypad::keyboard[0].code[Joypad::INPUT_SELECT], int32_t(SDL_SCANCODE_A));
    EXPECT_EQ(start->text, "START: Z");
    EXPECT_TRUE(fs::exists(Joypad::GetConfigFilePath()));
    EXPECT_EQ(Joypad::input[0], 0) << "the key recorded does not press the button at once";
}

// Turbo A recorded from the bindings list: held, it presses A for two
// passes and lets go for two (15 a second), and at 30 a second every other
// pass; the binding is kept in the settings file, not the input file.
TEST_F(ShellPlayer, TurboARecordedInTheListPressesAtTheChosenRate) {
    Shell::Menus& menus = Shell::MainMenus();
    Shell::LoadPreferences((scratch / "Config" / "Settings.cfg").string());
    Shell::ApplyPreferences();
    StartGame();
    menus.toolStrip.Click(*menus.toolStrip.At(5));  // INPUT
    Passes(3);
    Platform::Button* turbo = Shell::Options().Binding(Joypad::kTurboA);
    ASSERT_NE(turbo, nullptr);
    EXPECT_EQ(turbo->text, "TURBO A: -");
    ClickAt(turbo->bounds);
    Passes(2);
    ASSERT_TRUE(Joypad::IsRecordingInput());
    PushTap(SDL_SCANCODE_Q);
    Passes(2);
    EXPECT_FALSE(Joypad::IsRecordingInput());
    EXPECT_EQ(turbo->text, "TURBO A: Q");
    EXPECT_EQ(Joypad::keyboard[0].code[Joypad::INPUT_A], int32_t(SDL_SCANCODE_Z)) << "A keeps its own key";
    std::ifstream settings(scratch / "Config" / "Settings.cfg");
    const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("turbo_a_1_key = 20"), std::string::npos) << text;

    // Held over passes (the dummy driver's key state never changes, so the
    // sampling is given the keys as a held key leaves them).
    auto held = [](int passes) {
        uint8_t keys[512] = {};
        keys[SDL_SCANCODE_Q] = 1;
        std::string seen;
        for (int i = 0; i < passes; ++i) {
            Joypad::ProcessPlayerInput(keys);
            seen += (Joypad::input[0] & 1) ? '1' : '0';
        }
        keys[SDL_SCANCODE_Q] = 0;
        Joypad::ProcessPlayerInput(keys);
        return seen;
    };
    EXPECT_EQ(held(8), "11001100");
    EXPECT_EQ(Joypad::input[0] & 1, 0) << "let go, A is up";
    Joypad::turboRate = 30;
    EXPECT_EQ(held(6), "101010");
    Joypad::turboRate = 15;
    Joypad::ClearTurbo();
}

// OPTIONS > "Cheats..." opens the window; a code typed there is the game's
// (in its file) and a bad one says why, under the line.
TEST_F(ShellPlayer, TheCheatsWindowAddsCodesToTheGamesList) {
    Shell::Menus& menus = Shell::MainMenus();
    Platform::ToolStripItem& entry = *menus.menu_Options->At(13);
    ASSERT_EQ(entry.text, "Cheats...");
    Shell::CheatsWindow::Submit("SXIOPO");
    EXPECT_NE(Shell::CheatsWindow::LastError().find("No game"), std::string::npos);
    StartGame();
    std::remove(Emulator::CheatFilePath().c_str());
    Emulator::LoadCheats();
    menus.toolStrip.Click(entry);
    EXPECT_TRUE(Shell::CheatsWindow::IsOpen());
    Passes(2);
    Shell::CheatsWindow::Submit("sxiopq");
    EXPECT_NE(Shell::CheatsWindow::LastError().find("'Q' is not a Game Genie letter"), std::string::npos);
    Shell::CheatsWindow::Submit("sxiopo");
    EXPECT_EQ(Shell::CheatsWindow::LastError(), "");
    ASSERT_EQ(Emulator::CheatList().size(), 1u);
    EXPECT_EQ(Emulator::CheatList()[0].text, "SXIOPO");
    EXPECT_TRUE(Cheats::romCodesOn);
    std::ifstream file(Emulator::CheatFilePath());
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(line, "on SXIOPO");
    menus.toolStrip.Click(entry);
    EXPECT_FALSE(Shell::CheatsWindow::IsOpen());
    Emulator::Eject();
    EXPECT_FALSE(Cheats::romCodesOn) << "the codes go with the game";
    std::remove(Emulator::CheatFilePath().c_str());
}

// The whole picture fits the window both ways, centred below the strip; the
// window cannot be made too small to reach every item of the strip.
TEST_F(ShellPlayer, ThePictureFitsTheWindowBothWays) {
    StartGame();
    struct Case {
        int w, h;
        Platform::Rect picture;
    };
    const Case cases[] = {
        {900, 1000, {66, 156, 768, 720}},
        {1600, 400, {672, 96, 256, 240}},
        {768, 752, {0, 32, 768, 720}},  // the start-up size
    };
    for (const Case& c : cases) {
        SDL_SetWindowSize(Shell::mainScreen.window, c.w, c.h);
        PushWindowEvent(Shell::mainScreen.id, SDL_WINDOWEVENT_SIZE_CHANGED);
        Passes(2);
        const Platform::Rect r = Platform::Compositor::Picture();
        EXPECT_EQ(r, c.picture) << c.w << " x " << c.h;
        // Its four corners are the game's, not the form's colour.
        for (int x : {r.x, r.x + r.w - 1})
            for (int y : {r.y, r.y + r.h - 1}) EXPECT_NE(WindowPixel(x, y), 0x004848u) << c.w << " x " << c.h;
        EXPECT_EQ(WindowPixel(c.w - 4, 16), 0x6495EDu) << "the strip runs across the window";
    }

    SDL_SetWindowSize(Shell::mainScreen.window, 100, 100);
    PushWindowEvent(Shell::mainScreen.id, SDL_WINDOWEVENT_SIZE_CHANGED);
    Passes(2);
    int w = 0, h = 0;
    SDL_GetWindowSize(Shell::mainScreen.window, &w, &h);
    EXPECT_GE(h, 32 + 319);
    EXPECT_GE(Platform::Compositor::Picture().w, 256);
    for (const auto& item : Shell::MainMenus().toolStrip.Items())
        EXPECT_LE(item->bounds.x + item->bounds.w, w) << item->text << " is out of reach at " << w << " x " << h;
    SDL_SetWindowSize(Shell::mainScreen.window, 768, 752);
    PushWindowEvent(Shell::mainScreen.id, SDL_WINDOWEVENT_SIZE_CHANGED);
    Pass();
}

// The picture's brightness over its rectangle in the main window, sampled.
double PictureBrightness() {
    const Platform::Rect r = Platform::Compositor::Picture();
    double sum = 0;
    int n = 0;
    for (int y = r.y; y < r.y + r.h; y += 7)
        for (int x = r.x; x < r.x + r.w; x += 7, ++n) {
            const uint32_t p = WindowPixel(x, y);
            sum += double((p >> 16) & 0xFF) + double((p >> 8) & 0xFF) + double(p & 0xFF);
        }
    return sum / n;
}

// Scanlines switched on and off from the menu while paused: the paused,
// dimmed picture stays, with scanlines and without.
TEST_F(ShellPlayer, ScanlinesSwitchedWhilePausedKeepThePicture) {
    Shell::Menus& menus = Shell::MainMenus();
    StartGame();
    Passes(30);  // the demo's title is up
    PushTap(SDL_SCANCODE_P);
    Passes(2);
    ASSERT_TRUE(Emulator::IsPlayerPaused());
    const double paused = PictureBrightness();
    ASSERT_GT(paused, 3.0);
    Platform::ToolStripItem& scanlines = *menus.menu_Options->At(3);
    ASSERT_EQ(scanlines.text, "Draw Scanlines");
    for (bool on : {true, false}) {
        OpenMenu(*menus.menu_Options);
        ClickAt(scanlines.bounds);
        Passes(4);  // the click closes the menu; two passes later the picture shows it gone
        ASSERT_EQ(Emulator::drawScanlines, on);
        ASSERT_FALSE(Platform::UI::MenuOpen());
        // Every other source row darkened: dimmer, far from black.
        const double now = PictureBrightness();
        EXPECT_GT(now, paused * (on ? 0.4 : 0.99)) << (on ? "on" : "off");
        EXPECT_LT(now, paused * 1.01) << (on ? "on" : "off");
    }
    EXPECT_TRUE(Emulator::IsPlayerPaused());
    EXPECT_TRUE(Emulator::IsLoaded());
}

// The pass's keys: snapshot or a press since the last pass, less swallowed keys.
TEST(PassKeys, TapsCountOnceAndSwallowedKeysWaitForRelease) {
    Shell::PassKeys keys;
    constexpr int kP = SDL_SCANCODE_P;
    uint8_t snapshot[Shell::PassKeys::kKeys] = {};
    keys.KeyDown(kP);
    keys.KeyUp(kP);
    EXPECT_EQ(keys.Take(snapshot)[kP], 1);
    EXPECT_EQ(keys.Take(snapshot)[kP], 0);
    snapshot[kP] = 1;  // held
    EXPECT_EQ(keys.Take(snapshot)[kP], 1);
    // Swallowed while held, whatever events come meanwhile.
    keys.Consume(kP);
    keys.KeyDown(kP);
    EXPECT_EQ(keys.Take(snapshot)[kP], 0);
    // Let go and pressed again before the next pass: a new press.
    keys.KeyUp(kP);
    keys.KeyDown(kP);
    EXPECT_EQ(keys.Take(snapshot)[kP], 1);
    // A swallowed key whose key-up went elsewhere is free once seen up.
    keys.Consume(kP);
    snapshot[kP] = 0;
    EXPECT_EQ(keys.Take(snapshot)[kP], 0);
    snapshot[kP] = 1;
    EXPECT_EQ(keys.Take(snapshot)[kP], 1);
    // Consume clears the key from the pass already taken.
    const uint8_t* now = keys.Take(snapshot);
    keys.Consume(kP);
    EXPECT_EQ(now[kP], 0);
    // Codes outside the 512 scancodes are ignored.
    keys.KeyDown(-1);
    keys.KeyDown(512);
    keys.Consume(600);
}

// A controller SDL knows, plugged in while the game runs (SDL's virtual
// joystick stands in for it): the shell's own event loop picks it up, and its
// buttons reach the game and the hot keys by the controller's layout, even
// while no window of the program has the keyboard (started from a terminal
// that kept it, as here under the dummy driver).
TEST_F(ShellPlayer, AControllerPluggedInWhileRunningPlaysByItsLayout) {
    StartGame();
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 1);
    ASSERT_GE(device, 0) << SDL_GetError();
    Passes(2);
    ASSERT_NE(Joypad::joystick[0], nullptr);
    EXPECT_TRUE(Joypad::UsesLayout(0));
    ASSERT_EQ(SDL_GetKeyboardFocus(), nullptr) << "none of the program's windows has the keyboard";
    auto press = [](SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(Joypad::joystick[0], button, down ? 1 : 0);
        Passes(2);
    };
    press(SDL_CONTROLLER_BUTTON_START, true);
    EXPECT_EQ(Joypad::input[0], 0x08) << "Start";
    press(SDL_CONTROLLER_BUTTON_START, false);
    EXPECT_EQ(Joypad::input[0], 0x00);
    const Palette::Colorspace before = Palette::palette;
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    EXPECT_NE(Palette::palette, before) << "the right shoulder changes the colour set";
    Palette::SetPalette(before);

    SDL_JoystickDetachVirtual(device);
    Passes(2);
    EXPECT_EQ(Joypad::joystick[0], nullptr);
    EXPECT_TRUE(Emulator::IsLoaded());
}

// Alt+Enter is the window's command: its Enter is not also a button, even
// for a player who put Start on Enter.
TEST_F(ShellPlayer, AltEnterIsNotAlsoTheButtonOnEnter) {
    StartGame();
    Joypad::keyboard[0].code[Joypad::INPUT_START] = SDL_SCANCODE_RETURN;
    auto altEnter = [] {
        SDL_Event down = Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN), up = Key(SDL_KEYUP, SDL_SCANCODE_RETURN);
        down.key.keysym.mod = up.key.keysym.mod = KMOD_LALT;
        SDL_PushEvent(&down);
        SDL_PushEvent(&up);
        Pass();
    };
    altEnter();
    EXPECT_TRUE(Shell::IsFullscreen());
    EXPECT_EQ(Joypad::input[0] & 0x08, 0) << "Start was not pressed";
    altEnter();
    EXPECT_FALSE(Shell::IsFullscreen());
    // Enter alone is still Start.
    PushTap(SDL_SCANCODE_RETURN);
    Pass();
    EXPECT_EQ(Joypad::input[0] & 0x08, 0x08);
}

}  // namespace
