// The nametable and pattern-table debug pictures.
#pragma once

#include <cstdint>

namespace Viewer {

extern uint32_t nameTableBuffer[512 * 480];
extern uint32_t patternTableBuffer[256 * 256];

void DrawNametableViewer();
void DrawPatternTableViewer();
void Reset();

}  // namespace Viewer
