// The tool strip along the top of the main window, its three drop-down menus
// and their handlers. Every handler finds the command by the position of the
// chosen entry in its menu, and shows an entry's state by its background:
// LightSkyBlue on or chosen, White off. No entry is coloured at start.
#pragma once

#include "shell/actions.h"
#include "shell/platform/toolkit.h"

namespace Shell {

struct Menus {
    Platform::ToolStrip toolStrip;
    // The drop-down menus and OPTIONS' three sub-menus.
    Platform::ToolStripItem* nesMenu = nullptr;
    Platform::ToolStripItem* optionsMenu = nullptr;
    Platform::ToolStripItem* audioMenu = nullptr;
    Platform::ToolStripItem* debugDisplayMenu = nullptr;
    Platform::ToolStripItem* speedMenu = nullptr;
    Platform::ToolStripItem* paletteMenu = nullptr;
    // The speed and the colour set chosen last (light blue), none at start.
    Platform::ToolStripItem* chosenSpeed = nullptr;
    Platform::ToolStripItem* chosenPalette = nullptr;

    // Builds the strip and the menus in order and attaches the handlers, which
    // issue their commands through `actions` (kept by reference).
    explicit Menus(Actions& actions);
    Menus(const Menus&) = delete;
    Menus& operator=(const Menus&) = delete;

    // The click handlers, each given the clicked entry: the strip's own
    // buttons (OPEN, SAVE, LOAD, INPUT), then the entries of each menu.
    void OnStripButton(Platform::ToolStripItem& item);
    void OnNesMenuItem(Platform::ToolStripItem& item);
    void OnOptionsMenuItem(Platform::ToolStripItem& item);
    void OnDebugDisplayItem(Platform::ToolStripItem& item);
    void OnSpeedItem(Platform::ToolStripItem& item);
    void OnPaletteItem(Platform::ToolStripItem& item);
    void OnAudioMenuItem(Platform::ToolStripItem& item);

    // A viewer closed by its own window's close box: its entry turns White.
    void ViewerClosedByWindow(int viewer);

private:
    Actions& actions_;
    void RadioChoose(Platform::ToolStripItem& item, Platform::ToolStripItem*& prev);
};

// The entry colour for a switch's new state.
inline Platform::Color StateColor(bool on) { return on ? Platform::Colors::LightSkyBlue : Platform::Colors::White; }

}  // namespace Shell
