// Run-ahead: the picture shown is the one the program would draw some frames
// later with the present input held, which takes that many frames off the
// time between a button and its picture.
//
// A pass runs the frame for real (its sound is heard, its state is kept),
// then runs `frames` more with the same input for the picture alone, and
// goes back to the kept state: the machine snapshot with its extension, the
// sound unit, the controllers' shift registers and strobe. The hidden frames
// hand on no samples, and only the last of them hands on its picture; the
// real frame hands on none (the screen shows the look ahead instead).
#pragma once

namespace RunAhead {

inline constexpr int kMostFrames = 4;

// One pass: with frames = 0 exactly CPU::RunFrame. Needs a loaded game.
void RunFrame(int frames);
// Whether the running board's state can be kept whole (its memory past the
// record fits the kept extension); when not, RunFrame runs plain frames.
bool Possible();

}  // namespace RunAhead
