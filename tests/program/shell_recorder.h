// A table of actions that records what the shell's handlers ask for, with
// switches whose state the tests can read back.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "shell/actions.h"

struct Recorder {
    Shell::Actions actions;
    std::vector<std::string> calls;
    bool loaded = false;
    bool recording = false;
    bool joysticks = true;
    int32_t recordingOne = -1;
    std::map<std::string, bool> switches;
    bool viewerOpen[2] = {false, false};

    Recorder() {
        auto log = [this](std::string s) { calls.push_back(std::move(s)); };
        auto toggle = [this, log](const char* name) {
            return [this, log, name] {
                const bool on = !switches[name];
                switches[name] = on;
                log(std::string(name) + (on ? " on" : " off"));
                return on;
            };
        };
        Shell::Actions& a = actions;
        a.isLoaded = [this] { return loaded; };
        a.save = [log] { log("save"); };
        a.load = [log] { log("load"); };
        a.reset = [log] { log("reset"); };
        a.playerPause = [log] { log("pause"); };
        a.eject = [log] { log("eject"); };
        a.showMessage = [log](const std::string& t) { log("message " + t); };
        a.adjustVolume = [log](bool louder) { log(louder ? "volume up" : "volume down"); };
        a.toggleDisplayFPS = toggle("fps");
        a.toggleDrawScanlines = toggle("scanlines");
        a.toggleAllowNonIntegerScaling = toggle("nonInteger");
        a.toggleHighlightSprites = toggle("highlightSprites");
        a.toggleDisableBackground = toggle("disableBackground");
        a.toggleDisableSpriteOffset = toggle("disableSpriteOffset");
        a.toggleFillSprites = toggle("fillSprites");
        a.toggleRandomizeColor = toggle("randomizeColor");
        a.toggleNametableViewer = [log](bool on) { log(on ? "nametable on" : "nametable off"); };
        a.togglePatternTableViewer = [log](bool on) { log(on ? "patterntable on" : "patterntable off"); };
        a.adjustSpeed = [log](double s) { log("speed " + std::to_string(s).substr(0, 4)); };
        a.setPalette = [log](int32_t cs) { log("palette " + std::to_string(cs)); };
        a.toggleMuteAudio = toggle("mute");
        a.toggleOneChannel = [this, log](int32_t ch) {
            const std::string name = "channel" + std::to_string(ch);
            const bool off = !switches[name];
            switches[name] = off;
            log(name + (off ? " off" : " on"));
            return off;
        };
        a.setRecordMode = [log](int32_t mode, int32_t player) {
            log("record " + std::to_string(mode) + " " + std::to_string(player));
        };
        a.isRecordingInput = [this] { return recording; };
        a.getCurrentRecording = [] { return std::string("Button: Up"); };
        a.assignPlayerInput = [log](const uint8_t* state) { log(std::string("assign ") + (state ? "state" : "null")); };
        a.defaultAll = [log] { log("defaultAll"); };
        a.saveConfig = [log] { log("saveConfig"); };
        a.hasJoystick = [this](int32_t) { return joysticks; };
        a.recordOne = [log](int32_t mode, int32_t player, int32_t input) {
            log("record one " + std::to_string(mode) + " " + std::to_string(player) + " " + std::to_string(input));
        };
        a.recordingOne = [this] { return recordingOne; };
        a.bindingName = [](int32_t mode, int32_t player, int32_t input) {
            return "m" + std::to_string(mode) + "p" + std::to_string(player) + "i" + std::to_string(input);
        };
        a.openROM = [log] { log("open"); };
        a.spawnOptionsWindow = [log] { log("options window"); };
        a.closeEmulator = [log] { log("close"); };
        a.adjustGameWindow = [log] { log("adjust"); };
        a.setScreenFilter = toggle("filter");
        a.viewerOpen = [this](int v) { return viewerOpen[v]; };
        a.spawnViewer = [this, log](int v) {
            viewerOpen[v] = true;
            log("spawn " + std::to_string(v));
        };
        a.destroyViewer = [this, log](int v) {
            viewerOpen[v] = false;
            log("destroy " + std::to_string(v));
        };
    }
    // The calls since the last look, then forgets them.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
};
