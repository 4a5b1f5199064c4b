#include "shell/menus.h"

#include <filesystem>
#include <iterator>
#include <memory>

#include "core/apu/apu.h"
#include "shell/pacing.h"

namespace Shell {

using Platform::ToolStripItem;

namespace {
// AUDIO: the volume and mute entries, then one switch per sound channel, in
// the sound unit's order of channels.
constexpr const char* kAudioEntries[] = {"+Vol        +", "-Vol         -", "Mute All Sound"};
constexpr const char* kChannelEntries[] = {"Disable PulseA", "Disable PulseB", "Disable Triangle", "Disable Noise",
                                           "Disable Sample"};
constexpr int kFirstChannelEntry = int(std::size(kAudioEntries));
constexpr int kChannels = int(std::size(kChannelEntries));
constexpr const char* kNoRecentGames = "No Recent Games";
static_assert(kChannels == APU::kChannelCount, "one AUDIO entry per channel of the sound unit");
}  // namespace

Menus::Menus(Actions& actions) : actions_(actions) {
    toolStrip.backColor = Platform::Colors::CornflowerBlue;
    toolStrip.autoSize = false;
    toolStrip.height = 32;

    auto nes = std::make_unique<ToolStripItem>("NES");
    for (const char* text : {"Reset        F2", "Pause        P", "Eject        Esc", "Exit          Esc"}) nes->Add(text);

    // The sub-menus are built first and appended after OPTIONS' plain entries.
    auto debugDisplay = std::make_unique<ToolStripItem>("Debug Display");
    for (const char* text :
         {"Highlight Sprites", "Disable Background", "Disable Sprite Offset", "Disable Sprite Alpha", "Randomize Color"})
        debugDisplay->Add(text);
    auto speed = std::make_unique<ToolStripItem>("Emulator Speed");
    for (const char* text : {"0.25x", "0.5x", "1.0x", "1.5x", "2.0x"}) speed->Add(text);
    auto palette = std::make_unique<ToolStripItem>("Color Palette");
    for (const char* text : {"NES Composite", "NES RGB", "Game Boy", "Virtual Boy", "Commodore 64", "CGA DOS", "EGA DOS",
                             "Master System"})
        palette->Add(text);

    auto options = std::make_unique<ToolStripItem>("OPTIONS");
    for (const char* text :
         {"Display FPS", "Nametable Viewer", "PatternTable Viewer", "Draw Scanlines", "Allow Non-Integer Scaling"})
        options->Add(text);
    subMenu_DebugDisplay = options->Add(std::move(debugDisplay));
    subMenu_DebugSpeed = options->Add(std::move(speed));
    subMenu_Palette = options->Add(std::move(palette));
    // Latency and pacing: sync source, sound latency, run-ahead, the figure.
    auto pacing = std::make_unique<ToolStripItem>("Latency");
    int pacingCount = 0;
    const char* const* pacingEntries = PacingEntries(pacingCount);
    for (int i = 0; i < pacingCount; ++i) pacing->Add(pacingEntries[i]);
    subMenu_Pacing = options->Add(std::move(pacing));
    // Recordings of play, after it: start or stop one (F8), play the newest.
    auto recording = std::make_unique<ToolStripItem>("Recording");
    for (const char* text : {"Record Play  F8", "Play Recording"}) recording->Add(text);
    subMenu_Recording = options->Add(std::move(recording));
    // The program's own options, in a window of tabs.
    options->Add("Options...");
    options->Add("Debugger");
    // The games started last, to start again with a click.
    auto recent = std::make_unique<ToolStripItem>("Recent Games");
    recent->Add(kNoRecentGames);
    subMenu_Recent = options->Add(std::move(recent));
    // The game's cheat codes, in a window of their own.
    options->Add("Cheats...");
    // The save-state slots with their pictures (F6/F7 show them too).
    options->Add("Save Slots...");

    auto audio = std::make_unique<ToolStripItem>("AUDIO");
    for (const char* text : kAudioEntries) audio->Add(text);
    for (const char* text : kChannelEntries) audio->Add(text);

    menu_NES = toolStrip.Add(std::move(nes));
    toolStrip.Add(std::make_unique<ToolStripItem>("OPEN", true));
    toolStrip.Add(std::make_unique<ToolStripItem>("SAVE", true));
    toolStrip.Add(std::make_unique<ToolStripItem>("LOAD", true));
    menu_Options = toolStrip.Add(std::move(options));
    toolStrip.Add(std::make_unique<ToolStripItem>("INPUT", true));
    menu_Audio = toolStrip.Add(std::move(audio));

    toolStrip.itemClicked = [this](ToolStripItem& i) { toolStrip_ButtonClick(i); };
    menu_NES->dropDownItemClicked = [this](ToolStripItem& i) { menu_NES_ButtonClick(i); };
    menu_Options->dropDownItemClicked = [this](ToolStripItem& i) { menu_Options_ButtonClick(i); };
    subMenu_DebugDisplay->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_DebugDisplay_ButtonClick(i); };
    subMenu_DebugSpeed->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_DebugSpeed_ButtonClick(i); };
    subMenu_Palette->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_Palette_ButtonClick(i); };
    menu_Audio->dropDownItemClicked = [this](ToolStripItem& i) { menu_Audio_ButtonClick(i); };
    subMenu_Pacing->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_Pacing_ButtonClick(i); };
    subMenu_Recording->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_Recording_ButtonClick(i); };
    subMenu_Recent->dropDownItemClicked = [this](ToolStripItem& i) { subMenu_Recent_ButtonClick(i); };
    ShowPacingChoices();
}

void Menus::subMenu_Recent_ButtonClick(ToolStripItem& item) {
    const int position = subMenu_Recent->IndexOf(&item);
    if (position < 0 || item.text == kNoRecentGames) return;
    if (actions_.openRecentGame) actions_.openRecentGame(position);
}

void Menus::ShowRecentGames(const std::vector<std::string>& paths) {
    std::vector<std::string> names;
    for (const std::string& p : paths) names.push_back(std::filesystem::path(p).filename().string());
    if (names.empty()) names.push_back(kNoRecentGames);
    const auto& entries = subMenu_Recent->DropDownItems();
    bool same = entries.size() == names.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = entries[i]->text == names[i];
    if (same) return;
    subMenu_Recent->Truncate(0);
    for (const std::string& name : names) subMenu_Recent->Add(name);
}

void Menus::subMenu_Pacing_ButtonClick(ToolStripItem& item) {
    PacingEntryClicked(subMenu_Pacing->IndexOf(&item));
    ShowPacingChoices();
    if (actions_.pacingChanged) actions_.pacingChanged();
}

void Menus::subMenu_Recording_ButtonClick(ToolStripItem& item) {
    const int position = subMenu_Recording->IndexOf(&item);
    auto& action = position == 0 ? actions_.toggleRecording : actions_.playRecording;
    if (position >= 0 && position < 2 && actions_.isLoaded() && action) action();
}

void Menus::ShowPacingChoices() {
    const auto& entries = subMenu_Pacing->DropDownItems();
    for (size_t i = 0; i < entries.size(); ++i) entries[i]->backColor = StateColor(PacingEntryChosen(int(i)));
}

void Menus::toolStrip_ButtonClick(ToolStripItem& item) {
    switch (toolStrip.IndexOf(&item)) {
        case 1:
            if (actions_.openROM) actions_.openROM();
            break;
        case 2:
            if (actions_.isLoaded()) actions_.save();
            break;
        case 3:
            if (actions_.isLoaded()) actions_.load();
            break;
        case 5:
            if (actions_.spawnOptionsWindow) actions_.spawnOptionsWindow();
            break;
        default:  // the drop-down menus open themselves
            break;
    }
}

void Menus::menu_NES_ButtonClick(ToolStripItem& item) {
    switch (menu_NES->IndexOf(&item)) {
        case 0:
            if (actions_.isLoaded()) {
                actions_.showMessage("RESET");
                actions_.reset();
            }
            break;
        case 1:
            if (actions_.isLoaded()) actions_.playerPause();
            break;
        case 2:
            actions_.eject();
            break;
        case 3:
            if (actions_.closeEmulator) actions_.closeEmulator();
            break;
        default:
            break;
    }
}

void Menus::menu_Options_ButtonClick(ToolStripItem& item) {
    const int position = menu_Options->IndexOf(&item);
    switch (position) {
        case 0:
            item.backColor = StateColor(actions_.toggleDisplayFPS());
            break;
        case 1:
        case 2: {
            const int viewer = position - 1;
            auto& toggle = viewer == 0 ? actions_.toggleNametableViewer : actions_.togglePatternTableViewer;
            const bool open = actions_.viewerOpen && actions_.viewerOpen(viewer);
            if (!open) {
                toggle(true);
                if (actions_.spawnViewer) actions_.spawnViewer(viewer);
            } else {
                toggle(false);
                if (actions_.destroyViewer) actions_.destroyViewer(viewer);
            }
            item.backColor = StateColor(!open);
            break;
        }
        case 3:
            item.backColor = StateColor(actions_.toggleDrawScanlines());
            break;
        case 4:
            item.backColor = StateColor(actions_.toggleAllowNonIntegerScaling());
            if (actions_.adjustGameWindow) actions_.adjustGameWindow();
            break;
        case 5:
            if (actions_.setScreenFilter) item.backColor = StateColor(actions_.setScreenFilter());
            break;
        case 10:  // "Options...", after the Latency and Recording sub-menus
            if (actions_.spawnSettingsWindow) actions_.spawnSettingsWindow();
            break;
        case 11:  // "Debugger", after "Options..."

            if (actions_.toggleDebugger) item.backColor = StateColor(actions_.toggleDebugger());
            break;
        case 13:  // "Cheats...", after "Recent Games"
            if (actions_.toggleCheats) item.backColor = StateColor(actions_.toggleCheats());
            break;
        case 14:  // "Save Slots...", after "Cheats..."
            if (actions_.toggleSlots) item.backColor = StateColor(actions_.toggleSlots());
            break;
        default:  // the other sub-menus' own entries
            break;
    }
}

void Menus::subMenu_DebugDisplay_ButtonClick(ToolStripItem& item) {
    std::function<bool()>* toggles[] = {&actions_.toggleHighlightSprites, &actions_.toggleDisableBackground,
                                        &actions_.toggleDisableSpriteOffset, &actions_.toggleFillSprites,
                                        &actions_.toggleRandomizeColor};
    const int position = subMenu_DebugDisplay->IndexOf(&item);
    if (position < 0 || position >= 5) return;
    item.backColor = StateColor((*toggles[position])());
}

void Menus::RadioChoose(ToolStripItem& item, ToolStripItem*& prev) {
    item.backColor = Platform::Colors::LightSkyBlue;
    if (prev) prev->backColor = Platform::Colors::White;
    prev = &item;
}

void Menus::subMenu_DebugSpeed_ButtonClick(ToolStripItem& item) {
    static constexpr double speeds[] = {0.25, 0.5, 1.0, 1.5, 2.0};
    const int position = subMenu_DebugSpeed->IndexOf(&item);
    if (position < 0 || position >= 5) return;
    RadioChoose(item, subMenu_DebugSpeedPrev);
    actions_.adjustSpeed(speeds[position]);
}

void Menus::subMenu_Palette_ButtonClick(ToolStripItem& item) {
    const int position = subMenu_Palette->IndexOf(&item);
    if (position < 0 || position >= 8) return;
    RadioChoose(item, subMenu_PalettePrev);
    actions_.setPalette(position);
}

void Menus::menu_Audio_ButtonClick(ToolStripItem& item) {
    const int position = menu_Audio->IndexOf(&item);
    // The console's channels, then a cartridge chip's while there is one.
    if (position >= kFirstChannelEntry) {
        item.backColor = StateColor(actions_.toggleOneChannel(position - kFirstChannelEntry));
        return;
    }
    switch (position) {
        case 0:
            actions_.adjustVolume(true);
            break;
        case 1:
            actions_.adjustVolume(false);
            break;
        case 2:
            item.backColor = StateColor(actions_.toggleMuteAudio());
            break;
        default:
            break;
    }
}

void Menus::ShowChannels(const std::vector<std::string>& names, const std::vector<bool>& muted) {
    const size_t first = size_t(kFirstChannelEntry + kChannels);
    const auto& entries = menu_Audio->DropDownItems();
    bool same = entries.size() == first + names.size();
    for (size_t i = 0; same && i < names.size(); ++i) same = entries[first + i]->text == "Disable " + names[i];
    if (same) return;
    menu_Audio->Truncate(first);
    for (size_t i = 0; i < names.size(); ++i) {
        ToolStripItem* entry = menu_Audio->Add("Disable " + names[i]);
        if (i < muted.size() && muted[i]) entry->backColor = StateColor(true);
    }
}

void Menus::ViewerClosedByWindow(int viewer) {
    if (ToolStripItem* entry = menu_Options->At(size_t(1 + viewer))) entry->backColor = Platform::Colors::White;
}

}  // namespace Shell
