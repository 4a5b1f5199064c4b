// The tool strip along the top of the main window, its three drop-down menus
// and their handlers. Every handler finds the command by the position of the
// chosen entry in its menu, and shows an entry's state by its background:
// LightSkyBlue on or chosen, White off. No entry is coloured at start.
#pragma once

#include <string>
#include <vector>

#include "shell/actions.h"
#include "shell/platform/toolkit.h"

namespace Shell {

struct Menus {
    Platform::ToolStrip toolStrip;
    Platform::ToolStripItem* menu_NES = nullptr;
    Platform::ToolStripItem* menu_Options = nullptr;
    Platform::ToolStripItem* menu_Audio = nullptr;
    Platform::ToolStripItem* subMenu_DebugDisplay = nullptr;
    Platform::ToolStripItem* subMenu_DebugSpeed = nullptr;
    Platform::ToolStripItem* subMenu_Palette = nullptr;
    Platform::ToolStripItem* subMenu_Pacing = nullptr;
    Platform::ToolStripItem* subMenu_Recording = nullptr;
    // The last ten games started (OPTIONS' last entry: NES keeps its four).
    Platform::ToolStripItem* subMenu_Recent = nullptr;
    Platform::ToolStripItem* subMenu_DebugSpeedPrev = nullptr;
    Platform::ToolStripItem* subMenu_PalettePrev = nullptr;

    // Builds the strip and the menus in order and attaches the handlers, which
    // issue their commands through `actions` (kept by reference).
    explicit Menus(Actions& actions);
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    void toolStrip_ButtonClick(Platform::ToolStripItem& item);
    void menu_NES_ButtonClick(Platform::ToolStripItem& item);
    void menu_Options_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_DebugDisplay_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_DebugSpeed_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_Palette_ButtonClick(Platform::ToolStripItem& item);
    void menu_Audio_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_Pacing_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_Recording_ButtonClick(Platform::ToolStripItem& item);
    void subMenu_Recent_ButtonClick(Platform::ToolStripItem& item);
    // "Recent Games" lists these games by their files' names, most recent
    // first ("No Recent Games" when there are none). Nothing changes when
    // they already match.
    void ShowRecentGames(const std::vector<std::string>& paths);
    // The pacing entries coloured by what is chosen now.
    void ShowPacingChoices();

    // AUDIO's channel entries for the channels there are now: the console's
    // five, then the cartridge sound chip's (`names`, from channel 5 on),
    // coloured by `muted`. Nothing changes when they already match.
    void ShowChannels(const std::vector<std::string>& names, const std::vector<bool>& muted);

    // A viewer closed by its own window's close box: its entry turns White.
    void ViewerClosedByWindow(int viewer);

private:
    Actions& actions_;
    void RadioChoose(Platform::ToolStripItem& item, Platform::ToolStripItem*& prev);
};

// The entry colour for a switch's new state.
inline Platform::Color StateColor(bool on) { return on ? Platform::Colors::LightSkyBlue : Platform::Colors::White; }

}  // namespace Shell
