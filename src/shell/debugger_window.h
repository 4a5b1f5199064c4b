// The debugger window (OPTIONS > Debugger): the code around the PC with the
// program's labels and source lines, the controls (pause, continue, steps,
// run to the line under the cursor, next frame or scanline), breakpoints,
// registers, memory views and the frame's events. Drawn with the main
// window's controls; the machine itself is held by core/debug.
#pragma once

#include <string>

namespace Shell::DebuggerWindow {

bool IsOpen();
void SetOpen(bool open);
// A game was started from this file: its symbols (NAME.dbg, else NAME.lbl
// beside it) and its breakpoints (kept per game in Config/) are loaded.
void GameStarted(const std::string& romPath);
// The game is going: its breakpoints are written back.
void SaveBreakpoints();
// Draws the window inside the current Dear ImGui frame.
void Draw();

}  // namespace Shell::DebuggerWindow
