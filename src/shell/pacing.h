// How the desktop program paces itself and what it adds to the delay
// between a button and its picture and sound: the sync source, the refresh
// it paces to, the sound latency, run-ahead, the latency figure shown after
// the frame rate, and the log of presented frames.
#pragma once

#include <cstdint>
#include <string>

#include "shell/pacer.h"

struct SDL_Renderer;
struct SDL_Window;

namespace Shell {

struct PacingSettings {
    Pacer::Sync sync = Pacer::Sync::DISPLAY;
    double refresh = 0;     // --refresh HZ; 0: the display's own
    int latency = 85;       // sound latency, milliseconds
    int runAhead = 0;       // 0-4
    std::string frameLog;   // --log-frames FILE: one line per presented frame
};

// The sound latency menu's steps, in milliseconds (the last is the default).
inline constexpr int kLatencySteps[] = {20, 30, 40, 60, 85};

PacingSettings& Pacing();
// Puts the settings into effect: the pacer, the renderer's vertical sync,
// the sound queue, run-ahead. The refresh is the display's unless given.
void ApplyPacing(Pacer& pacer, SDL_Renderer* renderer, SDL_Window* window);
// Between frames: when the console now runs at another frame rate (a PAL
// game loaded, the region option changed, a state of another region), the
// pacing follows it.
void FollowRegion();
// The pacing entries of the OPTIONS menu, in order, and a click on one.
const char* const* PacingEntries(int& count);
void PacingEntryClicked(int index);
// Whether the entry is the current choice (its colour in the menu).
bool PacingEntryChosen(int index);

// The main loop's moments: the input read for the frames about to run, and
// the picture presented.
void NoteInputRead();
void NotePresented(int framesRun);
// " IN>PIC 17 MS SND 64 MS": read to presented, and the sound queue's length.
std::string LatencyFigure();
bool ToggleLatencyFigure();

}  // namespace Shell

namespace Shell {
// The same choices as the Latency menu's entries, by value (the options
// window's lists): each puts the settings into effect at once.
void ChooseSync(Pacer::Sync sync);
void ChooseLatency(int milliseconds);
void ChooseRunAhead(int frames);
}  // namespace Shell
