#include "shell/pacing.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <iterator>

#include "core/apu/apu.h"
#include "core/cpu/cpu.h"
#include "emulator/comforts.h"
#include "emulator/dev.h"
#include "emulator/sound_queue.h"

namespace Shell {

namespace {

PacingSettings settings;
Pacer* activePacer = nullptr;
SDL_Renderer* activeRenderer = nullptr;
SDL_Window* activeWindow = nullptr;
uint64_t inputAt = 0;
double lastLatencyMs = 0;
FILE* frameLog = nullptr;
uint64_t logStart = 0;

constexpr const char* kEntries[] = {"Sync To Display", "Sync To Sound",   "Sound Latency 20 ms", "Sound Latency 30 ms",
                                    "Sound Latency 40 ms", "Sound Latency 60 ms", "Sound Latency 85 ms", "Run-Ahead 0",
                                    "Run-Ahead 1",     "Run-Ahead 2",     "Run-Ahead 3",         "Run-Ahead 4",
                                    "Show Latency"};
constexpr int kFirstLatency = 2, kFirstRunAhead = 7, kShowLatency = 12;
static_assert(std::size(kEntries) == kShowLatency + 1);
bool showLatency = false;

double DisplayRefresh(SDL_Window* window) {
    SDL_DisplayMode mode{};
    const int display = window ? SDL_GetWindowDisplayIndex(window) : 0;
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        // Displays report whole hertz: 59 is 59.94.
        return mode.refresh_rate == 59 ? 59.94 : double(mode.refresh_rate);
    }
    return 0;
}

double Milliseconds(uint64_t ticks) { return 1000.0 * double(ticks) / double(SDL_GetPerformanceFrequency()); }

}  // namespace

PacingSettings& Pacing() { return settings; }

void FollowRegion() {
    if (activePacer && activePacer->frameRate() != CPU::TimingOf(CPU::region).frameRate)
        ApplyPacing(*activePacer, activeRenderer, activeWindow);
}

void ApplyPacing(Pacer& pacer, SDL_Renderer* renderer, SDL_Window* window) {
    activePacer = &pacer;
    activeRenderer = renderer;
    activeWindow = window;
    const double refresh = settings.refresh > 0 ? settings.refresh : DisplayRefresh(window);
    pacer.Configure(settings.sync, refresh, CPU::TimingOf(CPU::region).frameRate);
    // Paced by the sound, the device is the one clock: presentation must not
    // hold the loop to the display as well. A refresh given on the command
    // line is paced by the clock, without the display's.
    if (renderer) SDL_RenderSetVSync(renderer, settings.sync == Pacer::Sync::DISPLAY && settings.refresh <= 0 ? 1 : 0);
    RestartSoundOutput(settings.latency, settings.sync == Pacer::Sync::DISPLAY);
    Emulator::SetRunAhead(settings.runAhead);
    if (!settings.frameLog.empty() && !frameLog) {
        frameLog = std::fopen(settings.frameLog.c_str(), "w");
        if (!frameLog) std::fprintf(stderr, "quillmoth: cannot write %s\n", settings.frameLog.c_str());
        logStart = SDL_GetPerformanceCounter();
    }
    Dev::frameRateSuffix = showLatency ? LatencyFigure : nullptr;
}

const char* const* PacingEntries(int& count) {
    count = int(std::size(kEntries));
    return kEntries;
}

bool PacingEntryChosen(int index) {
    if (index < kFirstLatency) return int(settings.sync) == (index == 0 ? int(Pacer::Sync::DISPLAY) : int(Pacer::Sync::SOUND));
    if (index < kFirstRunAhead) return settings.latency == kLatencySteps[index - kFirstLatency];
    if (index < kShowLatency) return settings.runAhead == index - kFirstRunAhead;
    return showLatency;
}

void PacingEntryClicked(int index) {
    if (index < 0 || index > kShowLatency) return;
    if (index < kFirstLatency) settings.sync = index == 0 ? Pacer::Sync::DISPLAY : Pacer::Sync::SOUND;
    else if (index < kFirstRunAhead) settings.latency = kLatencySteps[index - kFirstLatency];
    else if (index < kShowLatency) settings.runAhead = index - kFirstRunAhead;
    else showLatency = !showLatency;
    if (activePacer) ApplyPacing(*activePacer, activeRenderer, activeWindow);
}

bool ToggleLatencyFigure() {
    showLatency = !showLatency;
    Dev::frameRateSuffix = showLatency ? LatencyFigure : nullptr;
    return showLatency;
}

void NoteInputRead() { inputAt = SDL_GetPerformanceCounter(); }

void NotePresented(int framesRun) {
    const uint64_t now = SDL_GetPerformanceCounter();
    if (framesRun > 0) lastLatencyMs = Milliseconds(now - inputAt);
    if (frameLog && framesRun > 0) std::fprintf(frameLog, "%.3f %d\n", Milliseconds(now - logStart), framesRun);
}

std::string LatencyFigure() {
    const Sound_Queue* queue = StartSoundOutput();
    const double sound = queue ? 1000.0 * queue->queued() / double(APU::kSampleRate) : 0.0;
    char text[48];
    std::snprintf(text, sizeof text, "  IN>PIC %d MS  SND %d MS", int(std::lround(lastLatencyMs)), int(std::lround(sound)));
    return text;
}

}  // namespace Shell

namespace Shell {

namespace {
void Reapply() {
    if (activePacer) ApplyPacing(*activePacer, activeRenderer, activeWindow);
}
}  // namespace

void ChooseSync(Pacer::Sync sync) {
    settings.sync = sync;
    Reapply();
}

void ChooseLatency(int milliseconds) {
    if (milliseconds < 20 || milliseconds > 85) return;
    settings.latency = milliseconds;
    Reapply();
}

void ChooseRunAhead(int frames) {
    if (frames < 0 || frames > 4) return;
    settings.runAhead = frames;
    Reapply();
}

}  // namespace Shell
