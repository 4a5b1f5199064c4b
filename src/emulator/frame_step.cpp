// The frame step of the main loop, and fast-forward: while Tab is held the
// game runs as many frames as fit in a pass. Only the last picture of the
// pass is uploaded, and the sound is muted: queued, it would hold the game
// back to real time and then play behind it.
#include <SDL.h>

#include <cstring>

#include "core/cpu/cpu.h"
#include "core/debug/debugger.h"
#include "core/machine/host.h"
#include "core/machine/music_player.h"
#include "core/machine/run_ahead.h"
#include "emulator/comforts.h"
#include "emulator/emulator.h"
#include "emulator/recording.h"

namespace Emulator {

namespace {
bool fastForward = false;
int32_t framesLastPass = 0;
int32_t framesSinceTaken = 0;  // for the frame-rate display
bool advanceOne = false;       // frame advance asked for while paused
bool stepped = false;          // a frame was advanced during this pause
bool showFrames = true;
bool frameKept = false;
int32_t runAheadFrames = 0;
uint32_t lastFrame[256 * 240] = {};

// Frames run while fast-forwarding use at most this much of a pass, which
// leaves the rest of a 60 Hz pass for drawing and events.
constexpr double kFastForwardSeconds = 0.012;
constexpr int32_t kMostFramesPerPass = 100;

void RunFastForward() {
    const Host::SamplesHook sound = Host::outputSamples;
    Host::outputSamples = nullptr;
    showFrames = false;
    frameKept = false;
    const uint64_t start = SDL_GetPerformanceCounter();
    const double limit = kFastForwardSeconds * double(SDL_GetPerformanceFrequency());
    do {
        BeforeRecordedFrame();
        CPU::RunFrame();
        MusicPlayer::AfterFrame();
        framesLastPass++;
    } while (framesLastPass < kMostFramesPerPass && double(SDL_GetPerformanceCounter() - start) < limit);
    showFrames = true;
    Host::outputSamples = sound;
    if (frameKept) NewFrame(lastFrame);
}
}  // namespace

void SetFastForward(bool held) { fastForward = held; }
bool IsFastForwarding() { return fastForward; }
int32_t FramesLastPass() { return framesLastPass; }
int32_t TakeFramesRun() {
    const int32_t n = framesSinceTaken;
    framesSinceTaken = 0;
    return n;
}
void SetRunAhead(int32_t frames) { runAheadFrames = frames < 0 ? 0 : frames > RunAhead::kMostFrames ? RunAhead::kMostFrames : frames; }
int32_t RunAheadFrames() { return runAheadFrames; }

bool SteppingFrames() { return stepped && IsPlayerPaused(); }

void FrameAdvance() {
    if (IsLoaded() && IsPlayerPaused() && !emulatorRewindPaused) advanceOne = true;
}

void RunFrames() {
    framesLastPass = 0;
    // Paused, one frame asked for runs as a plain frame would (no
    // fast-forward), and the game stays paused after it.
    const bool advancing = advanceOne && IsLoaded() && IsPlayerPaused() && !emulatorRewindPaused;
    advanceOne = false;
    if (!IsPlayerPaused()) stepped = false;
    stepped = stepped || advancing;
    if (!IsLoaded() || (IsPaused() && !advancing)) return;
    // While the debugger holds the machine (a breakpoint, a step, a stop)
    // the frames are its own: one at a time, exact, no look-ahead.
    if (Debug::Engaged()) {
        if (Debug::RunFrame()) framesLastPass = 1;
        framesSinceTaken += framesLastPass;
        return;
    }
    if (fastForward && !advancing) {
        RunFastForward();
    } else {
        // Fast-forward runs plain frames: its pictures are skipped anyway. A
        // music file shows no picture to look ahead for.
        BeforeRecordedFrame();
        RunAhead::RunFrame(MusicPlayer::Active() ? 0 : runAheadFrames);
        MusicPlayer::AfterFrame();
        framesLastPass = 1;
    }
    Debug::frameNumber += uint64_t(framesLastPass);
    framesSinceTaken += framesLastPass;
}

bool KeepFrame(const uint32_t* pixels) {
    if (pixels != lastFrame) std::memcpy(lastFrame, pixels, sizeof lastFrame);
    frameKept = true;
    return showFrames;
}

const uint32_t* LastFrame() { return lastFrame; }

}  // namespace Emulator
