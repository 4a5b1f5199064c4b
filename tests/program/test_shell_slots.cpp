// The save-state slots window as the player meets it: F6/F7 choose a slot and
// show the window, OPTIONS > "Save Slots..." opens and closes it, a saved slot
// shows the picture and the time it was saved beside its state file, and a
// missing or damaged picture leaves the slot shown without one.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>

#include "core/cart/cartridge.h"
#include "emulator/comforts.h"
#include "emulator/png.h"
#include "shell/slots_window.h"
#include "shell_window.h"

using namespace shell_window;

namespace {

class ShellSlots : public ::testing::Test {
protected:
    void SetUp() override {
        StartFresh();
        Emulator::emulatorPlayerPaused = false;
        Shell::SlotsWindow::SetOpen(false);
        PushDrop(Demo().string());
        Pass();
        ASSERT_TRUE(Emulator::IsLoaded());
        std::error_code ec;
        for (int slot = 0; slot < Emulator::kSaveSlots; ++slot) {
            fs::remove_all(Emulator::SaveSlotPath(slot), ec);
            fs::remove_all(Emulator::SlotPicturePath(slot), ec);
        }
        Passes(40);  // the demo's title is up
    }
    void TearDown() override {
        Shell::SlotsWindow::SetOpen(false);
        Emulator::SetSaveSlot(0);
        Emulator::Eject();
        Passes(2);
    }
    static void Tap(SDL_Scancode key) {
        PushTap(key);
        Passes(2);
    }
    static bool IsTime(const std::string& text) {
        return std::regex_match(text, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)"));
    }
};

TEST_F(ShellSlots, SlotKeysShowTheWindowAndASavedSlotHasItsPictureAndTime) {
    Tap(SDL_SCANCODE_F7);
    EXPECT_EQ(Emulator::GetSaveSlot(), 1);
    EXPECT_EQ(std::string(Emulator::GetMessage()->text), "SLOT 1") << "F7 still chooses the slot and says so";
    ASSERT_TRUE(Shell::SlotsWindow::IsOpen());
    for (int slot = 0; slot < Emulator::kSaveSlots; ++slot) {
        EXPECT_EQ(Shell::SlotsWindow::Caption(slot), "Empty") << slot;
        EXPECT_FALSE(Shell::SlotsWindow::HasPicture(slot)) << slot;
    }
    Tap(SDL_SCANCODE_P);  // paused: the picture shown stays the one saved
    Tap(SDL_SCANCODE_F5);
    EXPECT_EQ(std::string(Emulator::GetMessage()->text), "SAVED");
    const std::vector<uint32_t> shownThen(Emulator::LastFrame(), Emulator::LastFrame() + 256 * 240);
    EXPECT_TRUE(Shell::SlotsWindow::HasPicture(1)) << "the window follows a save while open";
    EXPECT_TRUE(IsTime(Shell::SlotsWindow::Caption(1))) << Shell::SlotsWindow::Caption(1);
    EXPECT_EQ(Shell::SlotsWindow::Caption(0), "Empty");

    // The picture is its own file beside the state, the frame that was shown.
    EXPECT_EQ(Emulator::SlotPicturePath(1), Emulator::SaveSlotPath(1) + ".png");
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    std::string error;
    ASSERT_TRUE(Png::Read(Emulator::SlotPicturePath(1), pixels, w, h, error)) << error;
    EXPECT_EQ(pixels, shownThen);
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels[0]), 256 * 240) << "a picture, not a blank";
    // ... and the state loads as before.
    Tap(SDL_SCANCODE_F9);
    EXPECT_EQ(std::string(Emulator::GetMessage()->text), "LOADED");

    Tap(SDL_SCANCODE_F6);
    EXPECT_EQ(Emulator::GetSaveSlot(), 0);
    EXPECT_EQ(std::string(Emulator::GetMessage()->text), "SLOT 0");
}

// Whatever is where the picture should be, the slot is shown with its time
// and no picture, and the program draws on.
TEST_F(ShellSlots, AMissingOrDamagedPictureShowsTheSlotWithoutOne) {
    Emulator::SetSaveSlot(3);
    Tap(SDL_SCANCODE_F5);
    ASSERT_EQ(std::string(Emulator::GetMessage()->text), "SAVED");
    const std::vector<uint8_t> good = [] {
        std::ifstream in(Emulator::SlotPicturePath(3), std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
    }();
    ASSERT_GT(good.size(), 100u);
    const std::string path = Emulator::SlotPicturePath(3);
    auto write = [&path](const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                      std::streamsize(bytes.size()));
    };
    std::vector<uint8_t> flipped = good;
    flipped[good.size() / 2] ^= 0xFF;
    const struct {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"missing", [&] { fs::remove(path); }},
        {"empty", [&] { write({}); }},
        {"truncated", [&] { write(std::vector<uint8_t>(good.begin(), good.begin() + long(good.size() / 2))); }},
        {"a byte changed", [&] { write(flipped); }},
        {"not a picture", [&] { write(std::vector<uint8_t>(5000, 'x')); }},
        {"a folder", [&] { fs::remove(path), fs::create_directory(path); }},
    };
    Shell::MainMenus();
    Platform::ToolStripItem& entry = *Shell::MainMenus().menu_Options->At(14);
    ASSERT_EQ(entry.text, "Save Slots...");
    for (const auto& c : cases) {
        c.damage();
        Shell::MainMenus().toolStrip.Click(entry);  // opened: the folder is read again
        ASSERT_TRUE(Shell::SlotsWindow::IsOpen()) << c.what;
        Passes(2);
        EXPECT_FALSE(Shell::SlotsWindow::HasPicture(3)) << c.what;
        EXPECT_TRUE(IsTime(Shell::SlotsWindow::Caption(3))) << c.what << ": " << Shell::SlotsWindow::Caption(3);
        Shell::MainMenus().toolStrip.Click(entry);
        EXPECT_FALSE(Shell::SlotsWindow::IsOpen()) << c.what;
        Passes(1);
        std::error_code ec;
        fs::remove_all(path, ec);
        write(good);
    }
    // The good picture, put back, is shown again.
    Shell::MainMenus().toolStrip.Click(entry);
    Passes(2);
    EXPECT_TRUE(Shell::SlotsWindow::HasPicture(3));
    Tap(SDL_SCANCODE_F9);
    EXPECT_EQ(std::string(Emulator::GetMessage()->text), "LOADED") << "the state never depended on its picture";
}

}  // namespace
