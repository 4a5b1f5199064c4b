// The tool strip and its menus: the tree's exact texts, dispatch by position,
// and the entry colours the handlers set.
#include <gtest/gtest.h>

#include <optional>

#include "shell/menus.h"
#include "shell_recorder.h"

using Platform::Color;
using Platform::ToolStripItem;
namespace Colors = Platform::Colors;
using Calls = std::vector<std::string>;

namespace {

struct MenusTest : ::testing::Test {
    Recorder rec;
    Shell::Menus menus{rec.actions};

    ToolStripItem& Item(size_t i) { return *menus.toolStrip.At(i); }
    ToolStripItem& Nes(size_t i) { return *menus.menu_NES->At(i); }
    ToolStripItem& Opt(size_t i) { return *menus.menu_Options->At(i); }
    ToolStripItem& Speed(size_t i) { return *menus.subMenu_DebugSpeed->At(i); }
    ToolStripItem& Pal(size_t i) { return *menus.subMenu_Palette->At(i); }
    ToolStripItem& Dbg(size_t i) { return *menus.subMenu_DebugDisplay->At(i); }
    ToolStripItem& Audio(size_t i) { return *menus.menu_Audio->At(i); }
    void Click(ToolStripItem& item) { menus.toolStrip.Click(item); }
    static std::vector<std::string> Texts(const ToolStripItem& menu) {
        std::vector<std::string> out;
        for (const auto& e : menu.DropDownItems()) out.push_back(e->text);
        return out;
    }
};

TEST_F(MenusTest, TreeHasTheExactTextsInOrder) {
    std::vector<std::string> strip;
    for (const auto& i : menus.toolStrip.Items()) strip.push_back(i->text);
    EXPECT_EQ(strip, (Calls{"NES", "OPEN", "SAVE", "LOAD", "OPTIONS", "INPUT", "AUDIO"}));
    EXPECT_EQ(Texts(*menus.menu_NES),
              (Calls{"Reset        F2", "Pause        P", "Eject        Esc", "Exit          Esc"}));
    EXPECT_EQ(Texts(*menus.menu_Options),
              (Calls{"Display FPS", "Nametable Viewer", "PatternTable Viewer", "Draw Scanlines",
                     "Allow Non-Integer Scaling", "Debug Display", "Emulator Speed", "Color Palette", "Latency",
                     "Recording", "Options...", "Debugger", "Recent Games", "Cheats...",
                     "Save Slots..."}));
    EXPECT_EQ(Texts(*menus.subMenu_Recent), (Calls{"No Recent Games"}));
    EXPECT_EQ(Texts(*menus.subMenu_Recording), (Calls{"Record Play  F8", "Play Recording"}));
    EXPECT_EQ(Texts(*menus.subMenu_Pacing),
              (Calls{"Sync To Display", "Sync To Sound", "Sound Latency 20 ms", "Sound Latency 30 ms",
                     "Sound Latency 40 ms", "Sound Latency 60 ms", "Sound Latency 85 ms", "Run-Ahead 0", "Run-Ahead 1",
                     "Run-Ahead 2", "Run-Ahead 3", "Run-Ahead 4", "Show Latency"}));
    EXPECT_EQ(Texts(*menus.subMenu_DebugDisplay), (Calls{"Highlight Sprites", "Disable Background",
                                                         "Disable Sprite Offset", "Disable Sprite Alpha",
                                                         "Randomize Color"}));
    EXPECT_EQ(Texts(*menus.subMenu_DebugSpeed), (Calls{"0.25x", "0.5x", "1.0x", "1.5x", "2.0x"}));
    EXPECT_EQ(Texts(*menus.subMenu_Palette), (Calls{"NES Composite", "NES RGB", "Game Boy", "Virtual Boy",
                                                    "Commodore 64", "CGA DOS", "EGA DOS", "Master System"}));
    EXPECT_EQ(Texts(*menus.menu_Audio), (Calls{"+Vol        +", "-Vol         -", "Mute All Sound", "Disable PulseA",
                                               "Disable PulseB", "Disable Triangle", "Disable Noise",
                                               "Disable Sample"}));
    // Buttons and menus are told apart; the strip is the blue 32-pixel bar.
    for (size_t i : {1u, 2u, 3u, 5u}) EXPECT_TRUE(Item(i).isButton && !Item(i).HasDropDown()) << i;
    for (size_t i : {0u, 4u, 6u}) EXPECT_TRUE(!Item(i).isButton && Item(i).HasDropDown()) << i;
    EXPECT_EQ(menus.toolStrip.backColor, Colors::CornflowerBlue);
    EXPECT_EQ(menus.toolStrip.height, 32);
    EXPECT_FALSE(menus.toolStrip.autoSize);
}

TEST_F(MenusTest, NoEntryIsColouredAtStart) {
    for (ToolStripItem* menu : {menus.menu_NES, menus.menu_Options, menus.menu_Audio, menus.subMenu_DebugDisplay,
                                menus.subMenu_DebugSpeed, menus.subMenu_Palette})
        for (const auto& e : menu->DropDownItems()) EXPECT_FALSE(e->backColor.has_value()) << e->text;
}

TEST_F(MenusTest, StripButtonsDependOnALoadedGame) {
    struct Case {
        size_t item;
        bool loaded;
        Calls expected;
    };
    const Case cases[] = {
        {0, true, {}},           {1, false, {"open"}},   {2, false, {}},       {2, true, {"save"}},
        {3, false, {}},          {3, true, {"load"}},    {4, true, {}},        {5, false, {"options window"}},
        {6, true, {}},
    };
    for (const Case& c : cases) {
        rec.loaded = c.loaded;
        Click(Item(c.item));
        EXPECT_EQ(rec.Take(), c.expected) << "item " << c.item << " loaded " << c.loaded;
    }
}

TEST_F(MenusTest, NesEntriesActOnlyWithAGameWhereTheyMust) {
    struct Case {
        size_t entry;
        bool loaded;
        Calls expected;
    };
    const Case cases[] = {
        {0, false, {}},          {0, true, {"message RESET", "reset"}},
        {1, false, {}},          {1, true, {"pause"}},
        {2, false, {"eject"}},   {2, true, {"eject"}},
        {3, false, {"close"}},   {3, true, {"close"}},
    };
    for (const Case& c : cases) {
        rec.loaded = c.loaded;
        Click(Nes(c.entry));
        EXPECT_EQ(rec.Take(), c.expected) << "entry " << c.entry << " loaded " << c.loaded;
        EXPECT_FALSE(Nes(c.entry).backColor.has_value());
    }
}

TEST_F(MenusTest, DispatchIsByPositionNotByText) {
    // Renaming entries changes nothing: the position selects the command.
    Nes(3).text = "Pause        P";
    Opt(3).text = "Display FPS";
    Audio(0).text = "-Vol         -";
    Click(Nes(3));
    Click(Opt(3));
    Click(Audio(0));
    EXPECT_EQ(rec.Take(), (Calls{"close", "scanlines on", "volume up"}));
    // An entry that belongs to no menu here does nothing.
    ToolStripItem stray("Exit          Esc");
    menus.menu_NES_ButtonClick(stray);
    menus.toolStrip_ButtonClick(stray);
    EXPECT_TRUE(rec.Take().empty());
}

TEST_F(MenusTest, SwitchEntriesAreColouredByTheirNewState) {
    struct Case {
        ToolStripItem* entry;
        const char* on;
    };
    const Case cases[] = {
        {&Opt(0), "fps on"},
        {&Opt(3), "scanlines on"},
        {&Opt(4), "nonInteger on"},
        {&Opt(5), "filter on"},
        {&Dbg(0), "highlightSprites on"},
        {&Dbg(1), "disableBackground on"},
        {&Dbg(2), "disableSpriteOffset on"},
        {&Dbg(3), "fillSprites on"},
        {&Dbg(4), "randomizeColor on"},
        {&Audio(2), "mute on"},
        {&Audio(3), "channel0 off"},
        {&Audio(4), "channel1 off"},
        {&Audio(5), "channel2 off"},
        {&Audio(6), "channel3 off"},
        {&Audio(7), "channel4 off"},
    };
    for (const Case& c : cases) {
        Click(*c.entry);
        Calls calls = rec.Take();
        ASSERT_FALSE(calls.empty()) << c.entry->text;
        EXPECT_EQ(calls[0], c.on) << c.entry->text;
        EXPECT_EQ(c.entry->backColor, std::optional<Color>(Colors::LightSkyBlue)) << c.entry->text;
        Click(*c.entry);
        rec.Take();
        EXPECT_EQ(c.entry->backColor, std::optional<Color>(Colors::White)) << c.entry->text;
    }
}

TEST_F(MenusTest, NonIntegerScalingReplacesThePicture) {
    Click(Opt(4));
    EXPECT_EQ(rec.Take(), (Calls{"nonInteger on", "adjust"}));
}

TEST_F(MenusTest, VolumeEntriesStayUncoloured) {
    Click(Audio(0));
    Click(Audio(1));
    EXPECT_EQ(rec.Take(), (Calls{"volume up", "volume down"}));
    EXPECT_FALSE(Audio(0).backColor.has_value());
    EXPECT_FALSE(Audio(1).backColor.has_value());
}

TEST_F(MenusTest, SubMenusOwnEntries) {
    // "Debug Display" itself switches texture filtering; the other two do nothing.
    Click(Opt(6));
    Click(Opt(7));
    EXPECT_TRUE(rec.Take().empty());
    EXPECT_FALSE(Opt(6).backColor.has_value());
    EXPECT_FALSE(Opt(7).backColor.has_value());
    Click(Opt(5));
    EXPECT_EQ(rec.Take(), (Calls{"filter on"}));
    EXPECT_EQ(Opt(5).backColor, std::optional<Color>(Colors::LightSkyBlue));
    // Its own entries are not affected by it.
    for (size_t i = 0; i < 5; ++i) EXPECT_FALSE(Dbg(i).backColor.has_value());
}

TEST_F(MenusTest, SpeedEntriesBehaveLikeRadioButtons) {
    Click(Speed(3));
    Click(Speed(4));
    EXPECT_EQ(Speed(3).backColor, std::optional<Color>(Colors::White));
    EXPECT_EQ(Speed(4).backColor, std::optional<Color>(Colors::LightSkyBlue));
    // Another menu's entry in between leaves the choice alone.
    rec.loaded = true;
    Click(Nes(1));
    EXPECT_EQ(Speed(4).backColor, std::optional<Color>(Colors::LightSkyBlue));
    // Choosing the coloured entry again leaves none coloured; the speed is still set.
    Click(Speed(4));
    for (size_t i = 0; i < 5; ++i) EXPECT_NE(Speed(i).backColor, std::optional<Color>(Colors::LightSkyBlue)) << i;
    EXPECT_EQ(rec.Take(), (Calls{"speed 1.50", "speed 2.00", "pause", "speed 2.00"}));
    EXPECT_EQ(menus.subMenu_DebugSpeedPrev, &Speed(4));
}

TEST_F(MenusTest, EverySpeedAndPaletteEntrySelectsItsValue) {
    const char* speeds[] = {"speed 0.25", "speed 0.50", "speed 1.00", "speed 1.50", "speed 2.00"};
    for (size_t i = 0; i < 5; ++i) {
        Click(Speed(i));
        EXPECT_EQ(rec.Take(), Calls{speeds[i]});
    }
    for (size_t i = 0; i < 8; ++i) {
        Click(Pal(i));
        EXPECT_EQ(rec.Take(), Calls{"palette " + std::to_string(i)});
        EXPECT_EQ(Pal(i).backColor, std::optional<Color>(Colors::LightSkyBlue));
        if (i > 0) {
            EXPECT_EQ(Pal(i - 1).backColor, std::optional<Color>(Colors::White));
        }
    }
    // The two radio groups do not share their last choice.
    EXPECT_EQ(Speed(4).backColor, std::optional<Color>(Colors::LightSkyBlue));
}

TEST_F(MenusTest, ViewerEntriesOpenAndCloseTheirWindows) {
    Click(Opt(1));
    EXPECT_EQ(rec.Take(), (Calls{"nametable on", "spawn 0"}));
    EXPECT_EQ(Opt(1).backColor, std::optional<Color>(Colors::LightSkyBlue));
    Click(Opt(1));
    EXPECT_EQ(rec.Take(), (Calls{"nametable off", "destroy 0"}));
    EXPECT_EQ(Opt(1).backColor, std::optional<Color>(Colors::White));

    Click(Opt(2));
    EXPECT_EQ(rec.Take(), (Calls{"patterntable on", "spawn 1"}));
    // Closed by its own close box: the entry turns White, and choosing it opens it afresh.
    rec.viewerOpen[1] = false;
    menus.ViewerClosedByWindow(1);
    EXPECT_EQ(Opt(2).backColor, std::optional<Color>(Colors::White));
    EXPECT_EQ(Opt(1).backColor, std::optional<Color>(Colors::White));
    Click(Opt(2));
    EXPECT_EQ(rec.Take(), (Calls{"patterntable on", "spawn 1"}));
    EXPECT_EQ(Opt(2).backColor, std::optional<Color>(Colors::LightSkyBlue));
}

}  // namespace

TEST(ToolkitEvents, ClicksWaitForTheEventStepAndRunInOrder) {
    Platform::DiscardPending();
    std::vector<int> ran;
    Platform::QueueClick([&] {
        ran.push_back(1);
        // A handler that causes another click: it waits for the next step.
        Platform::QueueClick([&] { ran.push_back(3); });
    });
    Platform::QueueClick([&] { ran.push_back(2); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Platform::PendingCount(), 2u);
    Platform::DispatchPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(Platform::PendingCount(), 1u);
    Platform::DispatchPending();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    Platform::QueueClick([&] { ran.push_back(4); });
    Platform::DiscardPending();
    Platform::DispatchPending();
    EXPECT_EQ(ran.size(), 3u);
}

TEST(ToolkitEvents, AStripClickGoesToTheMenuThatHoldsTheEntry) {
    Platform::ToolStrip strip;
    std::vector<std::string> seen;
    auto menu = std::make_unique<ToolStripItem>("MENU");
    ToolStripItem* sub = menu->Add(std::make_unique<ToolStripItem>("SUB"));
    ToolStripItem* leaf = sub->Add("LEAF");
    ToolStripItem* top = strip.Add(std::move(menu));
    strip.itemClicked = [&](ToolStripItem& i) { seen.push_back("strip " + i.text); };
    top->dropDownItemClicked = [&](ToolStripItem& i) { seen.push_back("menu " + i.text); };
    sub->dropDownItemClicked = [&](ToolStripItem& i) { seen.push_back("sub " + i.text); };
    strip.Click(*top);
    strip.Click(*sub);
    strip.Click(*leaf);
    ToolStripItem loose("LOOSE");
    strip.Click(loose);  // held by nothing here: no event
    EXPECT_EQ(seen, (Calls{"strip MENU", "menu SUB", "sub LEAF"}));
    EXPECT_EQ(top->IndexOf(sub), 0);
    EXPECT_EQ(top->IndexOf(leaf), -1);
    EXPECT_EQ(sub->Owner(), top);
}

namespace {

// The last OPTIONS entry opens and closes the debugger window, coloured while open.
TEST_F(MenusTest, DebuggerEntryOpensAndClosesTheWindow) {
    bool open = false;
    rec.actions.toggleDebugger = [&] { return open = !open; };
    ToolStripItem& entry = Opt(11);
    Click(entry);
    EXPECT_TRUE(open);
    EXPECT_EQ(entry.backColor, Colors::LightSkyBlue);
    Click(entry);
    EXPECT_FALSE(open);
    EXPECT_EQ(entry.backColor, Colors::White);
}

}  // namespace
